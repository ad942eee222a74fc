#include "planet/SettingsLimits.h"

#include <cmath>

glm::vec3 clampColour(glm::vec3 colour) {
    for (int i = 0; i < 3; ++i) colour[i] = clampToRange(colour[i], kColourComponentRange);
    return colour;
}

float finiteOr(float typed, float before) {
    return std::isfinite(typed) ? typed : before;
}

glm::vec3 finiteOr(glm::vec3 typed, glm::vec3 before) {
    return {finiteOr(typed.x, before.x), finiteOr(typed.y, before.y), finiteOr(typed.z, before.z)};
}

void clampDetailAndRadius(PlanetSettings& s) {
    s.meshDetail = clampToRange(s.meshDetail, kMeshDetailRange);
    s.planetRadius = clampToRange(s.planetRadius, kPlanetRadiusRange);
}

void clampContinents(PlanetSettings& s) {
    s.noiseScale = clampToRange(s.noiseScale, kNoiseScaleRange);
    s.noiseRoughnessBase = clampToRange(s.noiseRoughnessBase, kNoiseRoughnessBaseRange);
    s.noiseRoughnessScalar = clampToRange(s.noiseRoughnessScalar, kNoiseRoughnessScalarRange);
    s.noiseLayers = clampToRange(s.noiseLayers, kNoiseLayersRange);
    s.noisePersistence = clampToRange(s.noisePersistence, kNoisePersistenceRange);
}

void clampMountains(PlanetSettings& s) {
    s.detailLevel = clampToRange(s.detailLevel, kDetailLevelRange);
    s.detailPersistence = clampToRange(s.detailPersistence, kDetailPersistenceRange);
    s.detailLacunarity = clampToRange(s.detailLacunarity, kDetailLacunarityRange);
    s.mountainFrequency = clampToRange(s.mountainFrequency, kMountainFrequencyRange);
    s.mountainHeight = clampToRange(s.mountainHeight, kMountainHeightRange);
    s.mountainPower = clampToRange(s.mountainPower, kMountainPowerRange);
    s.mountainGain = clampToRange(s.mountainGain, kMountainGainRange);
    s.mountainBaseHeight = clampToRange(s.mountainBaseHeight, kMountainBaseHeightRange);
    s.mountainRoughness = clampToRange(s.mountainRoughness, kMountainRoughnessRange);
}

void clampColours(PlanetSettings& s) {
    s.grassCol = clampColour(s.grassCol);
    s.shoreCol = clampColour(s.shoreCol);
    s.steepCol = clampColour(s.steepCol);
    s.deepOceanCol = clampColour(s.deepOceanCol);
    s.shallowOceanCol = clampColour(s.shallowOceanCol);
}

void clampSettings(PlanetSettings& s) {
    clampDetailAndRadius(s);
    clampContinents(s);
    clampMountains(s);
    clampColours(s);
}
