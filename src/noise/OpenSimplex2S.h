#pragma once
// Our 3-D OpenSimplex2S gradient noise. It returns, value for value, what FastNoise Lite returns for
// NoiseType_OpenSimplex2S with RotationType3D_None and no fractal (DomainWarpProgressive acts as none
// in GetNoise), including the library's default 3-D coordinate transform and its frequency multiply.
// Float is the scalar type, as the library's float/double switch: the program uses float.
//
// (Placeholder: implemented in the noise module.)
#include <cstdint>

enum class NoiseType { OpenSimplex2S };
enum class RotationType3D { None };
enum class FractalType { None, DomainWarpProgressive };

template <typename Float> class OpenSimplex2S {
public:
    void SetSeed(int32_t seed) { mSeed = seed; }
    void SetFrequency(Float frequency) { mFrequency = frequency; }
    void SetNoiseType(NoiseType) {}
    void SetRotationType3D(RotationType3D) {}
    void SetFractalType(FractalType type) { mFractalType = type; }
    void SetFractalOctaves(int32_t octaves) { mOctaves = octaves; }
    void SetFractalLacunarity(Float lacunarity) { mLacunarity = lacunarity; }
    void SetFractalGain(Float gain) { mGain = gain; }
    void SetFractalWeightedStrength(Float strength) { mWeightedStrength = strength; }
    void SetFractalPingPongStrength(Float strength) { mPingPongStrength = strength; }

    Float GetNoise(Float x, Float y, Float z) const { return Float(0) * x * y * z; }

private:
    int32_t mSeed = 1337;
    Float mFrequency = Float(0.01);
    FractalType mFractalType = FractalType::None;
    int32_t mOctaves = 3;
    Float mLacunarity = Float(2), mGain = Float(0.5), mWeightedStrength = Float(0), mPingPongStrength = Float(2);
};
