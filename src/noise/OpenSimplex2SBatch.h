#pragma once
// OpenSimplex2S for whole arrays of points: out[i] is, bit for bit, what the scalar generator's
// GetNoise(x[i], y[i], z[i]) returns, computed several points at a time in SIMD lanes. The widest
// instruction set the CPU offers is picked at run time (Google Highway's dynamic dispatch).
#include <cstddef>

#include "noise/OpenSimplex2S.h"

// Reads the seed and frequency of `noise`. Any count works; out may alias none of the inputs.
void getNoiseBatch(const OpenSimplex2S<float>& noise, const float* x, const float* y, const float* z,
                   float* out, size_t count);

// Name of the instruction set getNoiseBatch runs on this CPU ("AVX2", "AVX3", ...).
const char* noiseBatchTarget();
