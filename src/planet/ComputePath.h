#pragma once
// Two ways to compute the same planet. Reference: the straightforward code, one scalar step at a time.
// Fast (the default): batched SIMD noise, work spread over the cores, compact brush, incremental normals.
// Both give the same vertices, normals, brush and erosion, bit for bit; tests and benchmarks compare them.
// GEODROME_COMPUTE_PATH=reference in the environment selects the reference path at start-up.
enum class ComputePath { Reference, Fast };

ComputePath computePath();
void setComputePath(ComputePath path);
