#include "io/TileSampling.h"

#include "io/CubeSampling.h"

GridBoxes pointsSampledBy(const EquirectangularGrid& grid, int32_t n) {
    GridBoxes boxes{n, {}};
    for (int32_t y = 0; y < grid.window.height; ++y)
        forEachDirectionOfRow(grid, y, [&](size_t, glm::vec3 direction) {
            const GridCell cell = gridCellOf(direction, n);
            // The cell's corners share a face: its first and last bound it.
            includePoint(boxes, placeOf(n, int32_t(cell.corners[0])));
            includePoint(boxes, placeOf(n, int32_t(cell.corners[3])));
        });
    return boxes;
}
