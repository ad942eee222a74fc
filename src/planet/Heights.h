#pragma once
// Terrain heights: layered continents plus ridged mountains that a clamped noise mask lets rise.
// Templates over the noise source (anything with `float GetNoise(float, float, float) const`), so a
// test can feed known noise values.
//
// This is the reference arithmetic: every step is single precision in the order written here (the
// one exception is marked), and a faster path must reproduce it bit for bit (docs/design.md,
// "Determinism").
#include <algorithm>
#include <cmath>
#include <span>

#include <glm/geometric.hpp>

#include "noise/NoiseGenerator.h"
#include "planet/PlanetSettings.h"
#include "planet/Vertex.h"

// Configures the shared generator as the planet needs it (seed 1337, frequency 0.01, OpenSimplex2S).
void configureNoiseGenerator(NoiseGenerator& noise);

template <class Noise>
float continentElevation(const PlanetSettings& s, const Noise& noise, const glm::vec3& p);
template <class Noise>
float mountainElevation(const PlanetSettings& s, const Noise& noise, const glm::vec3& q);
// Moves every vertex to 1 + its elevation along its direction and zeroes its normal.
template <class Noise>
void applyHeights(std::span<Vertex> vertices, const PlanetSettings& s, const Noise& noise);

// Offset added to every axis of the mountain sample point, so mountains and continents decorrelate.
inline constexpr float kMountainSampleShift = 15.51f;
inline constexpr float kMountainFrequencyFactor = 70.0f;
inline constexpr float kMaskCoordinateFactor = 50.0f;
inline constexpr float kMaxMask = 0.05f;

template <class Noise>
float continentElevation(const PlanetSettings& s, const Noise& noise, const glm::vec3& p) {
    float sum = 0.0f;
    float amplitude = 1.0f;
    float scale = s.noiseRoughnessBase;
    for (int32_t layer = 0; layer < s.noiseLayers; ++layer) {
        const float n = noise.GetNoise(p.x * scale + s.noiseOffset.x, p.y * scale + s.noiseOffset.y,
                                       p.z * scale + s.noiseOffset.z);
        sum = sum + n * amplitude;
        scale = scale * s.noiseRoughnessScalar;
        amplitude = amplitude * s.noisePersistence;
    }
    // Oceans reach three times as deep as land rises from the same noise.
    if (sum < 0.0f) sum = sum * 3.0f;
    return sum * s.noiseScale;
}

template <class Noise>
float mountainElevation(const PlanetSettings& s, const Noise& noise, const glm::vec3& q) {
    float scale = s.mountainFrequency * kMountainFrequencyFactor;
    float sum = 0.0f;
    float amplitude = 1.0f;
    float weight = 1.0f;
    for (int32_t octave = 0; octave < s.detailLevel; ++octave) {
        const float n = noise.GetNoise(q.x * scale + s.mountainOffset.x, q.y * scale + s.mountainOffset.y,
                                       q.z * scale + s.mountainOffset.z);
        float ridge = powf(std::fabs(1.0f - std::fabs(n)), s.mountainPower);
        ridge = ridge * weight;
        weight = ridge * s.mountainGain;
        // Written so that NaN falls to 0 as well.
        if (!(weight > 0.0f))
            weight = 0.0f;
        else if (weight >= 1.0f)
            weight = 1.0f;
        sum = sum + ridge * amplitude;
        scale = scale * s.detailLacunarity;
        amplitude = amplitude * s.detailPersistence;
    }
    // The product is float; the scaling by 0.1 and the base height are added in double.
    const float product = sum * s.mountainHeight;
    return float(double(product) * 0.1 + double(s.mountainBaseHeight));
}

template <class Noise>
void applyHeights(std::span<Vertex> vertices, const PlanetSettings& s, const Noise& noise) {
    for (Vertex& v : vertices) {
        // Sampled where the vertex is, unnormalised: the grid already put it on the unit sphere.
        const glm::vec3 p = v.position;
        const float continent = continentElevation(s, noise, p);
        const float maskNoise =
            noise.GetNoise(p.x * s.mountainRoughness * kMaskCoordinateFactor + s.maskOffset.x,
                           p.y * s.mountainRoughness * kMaskCoordinateFactor + s.maskOffset.y,
                           p.z * s.mountainRoughness * kMaskCoordinateFactor + s.maskOffset.z);
        const glm::vec3 q{p.x + kMountainSampleShift, p.y + kMountainSampleShift, p.z + kMountainSampleShift};
        const float mountain = mountainElevation(s, noise, q);

        float mask = maskNoise * s.noiseScale;
        if (mask < 0.0f)
            mask = 0.0f;
        else if (mask > kMaxMask)
            mask = kMaxMask;

        const float h = s.showMountainMask ? mask : continent + std::max(0.0f, mountain) * mask;
        v.position = (p / glm::length(p)) * (1.0f + h);
        v.normal = glm::vec3(0.0f);
    }
}
