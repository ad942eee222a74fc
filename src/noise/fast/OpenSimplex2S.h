#pragma once
// The fast path of OpenSimplex2S.h: OpenSimplex2S for whole arrays of points. out[i] is, bit for bit,
// what the scalar generator's GetNoise(x[i], y[i], z[i]) returns, computed several points at a time in
// SIMD lanes. The widest instruction set the CPU offers is picked at run time (Google Highway's dynamic
// dispatch).
#include <cstddef>

#include "noise/OpenSimplex2S.h"

namespace fast {

// Reads the seed and frequency of `noise`. Any count works; out may alias none of the inputs.
void getNoise(const OpenSimplex2S<float>& noise, const float* x, const float* y, const float* z, float* out,
              size_t count);

// Name of the instruction set getNoise runs on this CPU ("AVX2", "AVX3", ...).
const char* noiseTarget();

} // namespace fast
