#pragma once
// The noise the planet's heights are made of.
#include "noise/OpenSimplex2S.h"

using NoiseGenerator = OpenSimplex2S<float>;
