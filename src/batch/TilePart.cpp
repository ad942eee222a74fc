/*
 * Builds just the vertices one map tile will sample, then reports their number and the time taken.
 * The tile's pixel window selects the grid, the grid selects the points, and the part is built
 * under a memory guard that turns exhaustion into a message and nullopt.
 */
#include "batch/TilePart.h"

#include <chrono>

#include "io/Equirectangular.h"
#include "io/NumberText.h"
#include "io/TileSampling.h"
#include "planet/OutOfMemory.h"

std::optional<PlanetPart> buildTilePart(const PlanetSettings& settings, const HeadlessOptions& options,
                                        std::ostream& out, std::ostream& err) {
    const auto start = std::chrono::steady_clock::now();
    const int32_t width = options.heightmapWidth;
    const TilePlace place = *options.tiling->only;
    // The full map is half as high as it is wide, which places the tile's rows.
    const PixelWindow window = tileWindow(width, width / 2, options.tiling->layout, place);
    std::optional<PlanetPart> part;
    const bool built = ranWithinMemory([&] {
        part = buildPlanetPart(settings,
                               pointsSampledBy(equirectangularGrid(width, window), settings.meshDetail));
    });
    // Multiplied as doubles, because a detail of 20000 gives 2,400,000,000, more than a signed
    // 32-bit integer holds.
    const double points = 6.0 * double(settings.meshDetail) * settings.meshDetail;
    if (!built) {
        err << "Not enough memory to build tile " << place.row << "," << place.column
            << "'s part of the planet at Mesh Detail " << settings.meshDetail << "." << std::endl;
        return std::nullopt;
    }
    int64_t count = 0;
    // `end` is exclusive: a run from 10 to 15 adds 5.
    for (const VertexRange& run : part->built) count += run.end - run.first;
    if (!options.quiet)
        out << "Built tile " << place.row << "," << place.column << "'s part of the planet at Mesh Detail "
            << settings.meshDetail << ": " << withThousands(count) << " of " << withThousands(int64_t(points))
            << " vertices, in "
            << fixedText(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3)
            << " s" << std::endl;
    return part;
}
