#version 440 core
// Composite fragment stage: the scene where the planet was drawn, and a starfield wherever the depth
// texture still holds the cleared 1.0. Stars are placed by hashing cells of the render target's texel
// grid, so they stay put from frame to frame: no flicker, no crawling.

in vec2 texCoord;
out vec4 fragColour;

uniform sampler2D colourTexture;
uniform sampler2D depthTexture;


// Integer hash (PCG-style): well distributed and identical on every GPU.
uvec3 hash3(uvec3 v) {
    v = v * 1664525u + 1013904223u;
    v.x += v.y * v.z; v.y += v.z * v.x; v.z += v.x * v.y;
    v ^= v >> 16u;
    v.x += v.y * v.z; v.y += v.z * v.x; v.z += v.x * v.y;
    return v;
}

vec3 random3(vec2 cell, uint layer) {
    uvec3 h = hash3(uvec3(ivec2(cell) + ivec2(4096), layer));
    return vec3(h) * (1.0 / 4294967295.0);
}

// Star colours from cool red through white to blue-white, mostly near white.
vec3 starTint(float t) {
    vec3 warm = vec3(1.0, 0.78, 0.58);
    vec3 white = vec3(1.0, 0.97, 0.94);
    vec3 cool = vec3(0.68, 0.80, 1.0);
    return t < 0.5 ? mix(warm, white, smoothstep(0.0, 0.5, t)) : mix(white, cool, smoothstep(0.5, 1.0, t));
}

vec3 starLayer(vec2 pixel, float cellSize, float density, float size, float brightness, uint layer) {
    vec2 cell = floor(pixel / cellSize);
    vec3 r = random3(cell, layer);
    if (r.z > density) return vec3(0.0);
    // Keep the star away from the cell border so its glow is never cut by the neighbour cell.
    vec2 centre = (cell + 0.25 + 0.5 * r.xy) * cellSize;
    float d = length(pixel - centre);
    vec3 extra = random3(cell + 17.0, layer + 7u);
    float magnitude = pow(extra.x, 6.0); // many faint stars, few bright ones
    float radius = size * (0.55 + 1.1 * magnitude);
    float core = exp(-d * d / (radius * radius));
    return starTint(extra.y) * core * brightness * (0.25 + 0.75 * magnitude + 0.25 * extra.z);
}

// Soft value noise for a faint band of interstellar haze.
float valueNoise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    float a = random3(i, 90u).x, b = random3(i + vec2(1, 0), 90u).x;
    float c = random3(i + vec2(0, 1), 90u).x, d = random3(i + vec2(1, 1), 90u).x;
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

vec3 starfield(vec2 pixel) {
    vec3 sky = vec3(0.0);
    float haze = 0.0;
    for (int octave = 0; octave < 4; ++octave) {
        float scale = 260.0 / float(1 << octave);
        haze += valueNoise(pixel / scale + float(octave) * 11.3) / float(2 << octave);
    }
    float band = exp(-pow((pixel.y - 0.35 * pixel.x - 150.0) / 260.0, 2.0));
    sky += vec3(0.05, 0.035, 0.09) * smoothstep(0.35, 0.9, haze) * (0.25 + 0.75 * band);

    sky += starLayer(pixel, 7.0, 0.28, 0.55, 0.55, 1u);
    sky += starLayer(pixel, 13.0, 0.35, 0.7, 0.8, 2u);
    sky += starLayer(pixel, 31.0, 0.45, 0.9, 1.1, 3u);
    sky += starLayer(pixel, 83.0, 0.35, 1.3, 1.6, 4u);
    return sky;
}

void main() {
    float depth = texture(depthTexture, texCoord).r;
    if (depth < 1.0) {
        fragColour = vec4(texture(colourTexture, texCoord).rgb, 1.0);
        return;
    }
    vec2 targetSize = vec2(textureSize(colourTexture, 0)); // the window's framebuffer size
    vec3 colour = starfield(floor(texCoord * targetSize) + 0.5);
    fragColour = vec4(min(colour, vec3(1.0)), 1.0);
}
