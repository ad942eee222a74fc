#pragma once
// A run of consecutive vertices, [first, end): what changed, and what a ranged upload sends.
#include <cstdint>

struct VertexRange {
    int32_t first = 0;
    int32_t end = 0;
};
