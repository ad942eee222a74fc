#include "planet/HeightsFast.h"

#include "planet/Heights.h"

// (Placeholder: the reference until the batched version lands.)
void applyHeightsFast(std::span<Vertex> vertices, const PlanetSettings& settings,
                      const NoiseGenerator& noise) {
    applyHeights(vertices, settings, noise);
}
