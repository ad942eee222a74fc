/*
 * Puts a noise generator into the one fixed state that the elevation templates sample.
 */
#include "planet/Heights.h"

void configureNoiseGenerator(NoiseGenerator& noise) {
    // A constant seed, so variation comes from the offsets in PlanetSettings.
    noise.SetSeed(1337);
    noise.SetFrequency(0.01f);
    noise.SetNoiseType(NoiseType::OpenSimplex2S);
    noise.SetRotationType3D(RotationType3D::None);
    noise.SetFractalType(FractalType::DomainWarpProgressive);
    noise.SetFractalOctaves(3);
    noise.SetFractalLacunarity(2.0f);
    noise.SetFractalGain(0.5f);
    noise.SetFractalWeightedStrength(0.0f);
    noise.SetFractalPingPongStrength(2.0f);
}
