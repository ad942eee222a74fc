#pragma once
// The one process-wide noise generator shared by the planet's operations.
#include "noise/OpenSimplex2S.h"

using NoiseGenerator = OpenSimplex2S<float>;
extern NoiseGenerator noiseGenerator;
