#pragma once
// Two ways to compute the same planet. Reference: the straightforward code, one scalar step at a time.
// Fast: batched SIMD noise, work spread over the cores, compact brush, incremental normals. Both give the
// same vertices, normals, brush and erosion, bit for bit (docs/design.md, "Determinism"); tests and
// benchmarks compare them. A PlanetModel is made for one of them and keeps it.
enum class ComputePath { Reference, Fast };

// The path the programs use: Reference when the environment holds GEODROME_COMPUTE_PATH=reference,
// Fast otherwise.
ComputePath computePathFromEnvironment();
