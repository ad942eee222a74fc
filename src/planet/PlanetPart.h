#pragma once
// Part of an uneroded planet: the vertices a set of grid points needs, built bit for bit as the whole
// planet builds them, and no others. A point's position, height and normal are pure functions of its place
// on the grid and of its neighbours', so a process that writes one tile of an image builds only the
// points the tile reads (and their neighbours, for the normals), in a grid array of the whole planet's
// size whose untouched pages cost nothing (SparseArray.h). Erosion needs the whole planet: it is not
// run on a part.
#include <vector>

#include "planet/GridBoxes.h"
#include "planet/PlanetSettings.h"
#include "planet/SparseArray.h"
#include "planet/Vertex.h"
#include "planet/VertexRange.h"

struct PlanetPart {
    SparseArray<Vertex> vertices;   // 6 N^2, the whole grid's indexing
    std::vector<VertexRange> built; // the runs that hold vertices (position, height, colour)
    // Among them, the runs whose normals are set too: the points asked for.
    std::vector<VertexRange> withNormals;
};

// The points of `wanted` (a box a face on the grid of settings.meshDetail) with their positions, heights
// and normals, the same bits as PlanetModel::generate gives them, and what they need besides: their
// neighbours, and the neighbours of the other copies of the edge points among them (whose faces add to
// their normals). Throws std::bad_alloc when memory runs out. Preconditions: the fast path's settings
// (meshDetail at least 2), `wanted` of that detail.
PlanetPart buildPlanetPart(const PlanetSettings& settings, const GridBoxes& wanted);
