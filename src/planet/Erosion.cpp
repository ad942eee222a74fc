#include "planet/Erosion.h"

// (Placeholder: implemented with the erosion.)
HeightAndGradient sampleHeightAndGradient(std::span<const Vertex>, int32_t, float, float, int32_t) { return {}; }
void depositSediment(std::span<Vertex>, int32_t, int32_t, float, float, float) {}
void setVertexHeight(std::span<Vertex>, int32_t, float) {}
void simulateDroplets(std::span<Vertex>, int32_t, const BrushIndices&, const BrushWeights&, const PlanetSettings&,
                      Random15&, int32_t) {}
