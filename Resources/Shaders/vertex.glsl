#version 440 core
// Planet vertex stage: the mesh is built at unit radius; planetRadius scales it here and only here.

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 colour;
layout(location = 2) in vec2 texCoord;
layout(location = 3) in vec3 normal;

uniform mat4 modelMatrix;
uniform mat4 viewMatrix;
uniform mat4 projectionMatrix;
uniform float planetRadius;

out vec3 worldPosition;
out vec3 worldNormal;
out vec3 vertexColour;
out float surfaceHeight; // distance from the centre on the unit-radius scale (1.0 = undisplaced sphere)

void main() {
    vec4 world = modelMatrix * vec4(position * planetRadius, 1.0);
    worldPosition = world.xyz;
    // The model matrix may scale unevenly; the inverse transpose keeps normals perpendicular.
    worldNormal = mat3(transpose(inverse(modelMatrix))) * normal;
    vertexColour = colour;
    surfaceHeight = length(position);
    gl_Position = projectionMatrix * viewMatrix * world;
}
