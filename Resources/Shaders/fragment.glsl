#version 440 core
// Planet fragment stage: colour from height and steepness, then lit by one point light.
//
// Heights are on the unit-radius scale of the mesh: 1.0 is sea level. Below it lies water, shading from
// the shallow colour at the coast to the deep colour offshore; above it a sandy band up to shoreHeight,
// then grass on flat ground, the mountain colour on steep slopes and on high ground above the flat limit.

in vec3 worldPosition;
in vec3 worldNormal;
in vec3 vertexColour;
in float surfaceHeight;

out vec4 fragColour;

struct Material {
    vec3 ambient;
    vec3 diffuse;
    vec3 specular;
};

uniform Material material;
uniform vec3 lightPos0;
uniform vec3 cameraPos;
uniform vec3 planetPos;

uniform float planetRadius;
uniform float maxFlatHeight;
uniform float shoreHeight;
uniform float shoreBlend;
uniform float steepThreshold;
uniform float steepBlend;
uniform float oceanBlend;
uniform vec3 grassCol;
uniform vec3 shoreCol;
uniform vec3 steepCol;
uniform vec3 deepOceanCol;
uniform vec3 shallowOceanCol;
uniform int erosionTest;

const float kSeaLevel = 1.0;
const float kDeepWater = 0.08;      // depth below sea level at which water is fully the deep colour
const float kFlatHeightScale = 0.2; // maxFlatHeight 1.0 puts the flat limit 0.2 above sea level

// A smoothstep that degrades to a hard step when its width is zero.
float blendStep(float edge, float width, float x) {
    if (width <= 0.0) return x >= edge ? 1.0 : 0.0;
    return smoothstep(edge - width, edge + width, x);
}

vec3 waterColour(float depth) {
    float t = clamp(depth / kDeepWater, 0.0, 1.0);
    return mix(shallowOceanCol, deepOceanCol, sqrt(t));
}

vec3 landColour(float height, float steepness) {
    vec3 colour = mix(shoreCol, grassCol, blendStep(shoreHeight, shoreBlend * 0.5, height));
    float flatLimit = kSeaLevel + maxFlatHeight * kFlatHeightScale;
    colour = mix(colour, steepCol, blendStep(flatLimit, steepBlend * kFlatHeightScale * 0.5, height));
    float steep = blendStep(steepThreshold, steepBlend * 0.5, steepness);
    // Sand stays on gentle beaches; the steep colour wins on slopes whatever the height.
    return mix(colour, steepCol, steep);
}

void main() {
    vec3 n = normalize(worldNormal);
    vec3 up = normalize(worldPosition - planetPos);
    float steepness = 1.0 - clamp(dot(n, up), 0.0, 1.0);

    float waterWeight = 1.0 - blendStep(kSeaLevel, oceanBlend * 0.5, surfaceHeight);
    vec3 surface = mix(landColour(surfaceHeight, steepness), waterColour(kSeaLevel - surfaceHeight), waterWeight);
    if (erosionTest != 0) surface = vec3(steepness);

    // Water is a smooth sphere for the light: it ignores the sea-floor relief and shines.
    vec3 shadingNormal = normalize(mix(n, up, waterWeight));
    vec3 toLight = normalize(lightPos0 - worldPosition);
    vec3 toCamera = normalize(cameraPos - worldPosition);
    float diffuse = max(dot(shadingNormal, toLight), 0.0);
    vec3 halfway = normalize(toLight + toCamera);
    float shininess = mix(8.0, 64.0, waterWeight);
    float specular = pow(max(dot(shadingNormal, halfway), 0.0), shininess) * mix(0.04, 0.5, waterWeight);
    if (diffuse <= 0.0) specular = 0.0;

    vec3 lit = material.ambient * surface + material.diffuse * diffuse * surface + material.specular * specular;
    fragColour = vec4(lit * vertexColour, 1.0);
}
