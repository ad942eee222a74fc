#pragma once
// --tile: one tile's part of an uneroded planet, built for the exports of that tile alone.
#include <optional>
#include <ostream>

#include "batch/HeadlessOptions.h"
#include "planet/PlanetPart.h"
#include "planet/PlanetSettings.h"

// The points the tile of options.tiling->only reads at options.heightmapWidth, built (PlanetPart.h) and
// said as the whole planet's building is; nullopt, said on `err`, when memory ran out. Preconditions:
// options.tiling->only set and within the layout, checked by the command line, as is the layout against
// the width.
std::optional<PlanetPart> buildTilePart(const PlanetSettings& settings, const HeadlessOptions& options,
                                        std::ostream& out, std::ostream& err);
