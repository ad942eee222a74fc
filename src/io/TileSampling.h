#pragma once
// Which grid points an equirectangular window reads: what a process writing one tile builds of the planet
// (PlanetPart.h).
#include <cstdint>

#include "io/Equirectangular.h"
#include "planet/GridBoxes.h"

// A box a face holding every corner of every grid cell the window's pixels fall in (CubeSampling.h's
// gridCellOf), on the grid of detail n. Precondition: n at least 2.
GridBoxes pointsSampledBy(const EquirectangularGrid& grid, int32_t n);
