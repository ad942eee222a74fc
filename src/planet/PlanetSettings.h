#pragma once
// Every parameter of the planet with its default: terrain, colouring and erosion.
// Plain data; the controls window edits it in place and the algorithms read it.
#include <cstdint>
#include <glm/vec3.hpp>

struct PlanetSettings {
    float planetRadius = 1.0f; // display radius; applied by the planet shader only
    int32_t meshDetail = 300;  // N: vertices per edge of each cube face

    // Continents
    int32_t noiseLayers = 8;
    float noiseScale = 0.07f;
    float noiseRoughnessBase = 100.0f;
    float noiseRoughnessScalar = 2.0f;
    glm::vec3 noiseOffset{0.0f, 0.0f, 0.0f};
    float noisePersistence = 0.5f;

    // Mountains and their mask
    glm::vec3 mountainOffset{0.0f, 0.0f, 0.0f};
    int32_t detailLevel = 8;
    float detailPersistence = 0.5f;
    float detailLacunarity = 4.0f;
    float mountainFrequency = 1.5f;
    float mountainHeight = 0.0f;
    float mountainPower = 2.2f;
    float mountainGain = 0.8f;
    float mountainBaseHeight = 0.0f;
    glm::vec3 maskOffset{65.4541f, 65.4541f, 65.4541f};
    float mountainRoughness = 0.0f;
    bool showMountainMask = false;

    // Surface colouring (shader only)
    float maxFlatHeight = 0.5f;
    float shoreHeight = 1.015f;
    float shoreBlend = 0.025f;
    float steepThreshold = 0.2f;
    float steepBlend = 0.15f;
    float oceanBlend = 0.0f;
    glm::vec3 shallowOceanCol{5.0f / 255.0f, 98.0f / 255.0f, 237.0f / 255.0f};
    glm::vec3 deepOceanCol{0.0f / 255.0f, 20.0f / 255.0f, 50.0f / 255.0f};
    glm::vec3 shoreCol{250.0f / 255.0f, 255.0f / 255.0f, 170.0f / 255.0f};
    glm::vec3 grassCol{19.0f / 255.0f, 118.0f / 255.0f, 0.0f / 255.0f};
    glm::vec3 steepCol{38.0f / 255.0f, 17.0f / 255.0f, 0.0f / 255.0f};

    // Hydraulic erosion
    int32_t seed = 0; // starts the droplets' random sequence at every regeneration and restart
    float erosionRadius = 3.0f;
    int32_t maxErosionDroplets = 5000000;
    int32_t dropletsPerBatch = 2000;
    float initialSpeed = 1.0f;
    float initialWater = 1.0f;
    int32_t maxDropletLifetime = 30;
    float inertia = 0.05f;
    float sedimentCapacityFactor = 4.0f;
    float minSedimentCapacity = 0.01f;
    float evaporateSpeed = 0.3f;
    float depositSpeed = 0.06f;
    float erodeSpeed = 0.02f;
    float gravity = 4.0f;

    int32_t erosionTest = 0; // sent to the planet shader; nothing changes it

    bool operator==(const PlanetSettings&) const = default;
};
