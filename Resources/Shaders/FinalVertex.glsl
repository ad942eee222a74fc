#version 440 core
// Composite vertex stage: the full-screen quad, passed through.

layout(location = 0) in vec2 quadPosition;
layout(location = 1) in vec2 quadTexCoord;

out vec2 texCoord;

void main() {
    texCoord = quadTexCoord;
    gl_Position = vec4(quadPosition, 0.0, 1.0);
}
