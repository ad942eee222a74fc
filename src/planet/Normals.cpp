#include "planet/Normals.h"

// (Placeholder: implemented with the terrain.)
void computeNormals(std::span<Vertex>, std::span<const uint32_t>, int32_t) {}
