#include "planet/fast/Heights.h"

#include <algorithm>
#include <vector>

#include "noise/fast/OpenSimplex2S.h"
#include "planet/Heights.h"
#include "planet/ParallelFor.h"

namespace fast {

// A block of vertices has all its sample points written out, is evaluated in one batched noise call,
// and then goes through the reference applyHeights itself, which receives the precomputed values in
// the order it asks for them. So the octave sums, the mountain's weight chain, the double-precision
// step and the mask clamp are the reference's own code, and only the sampling is new.

namespace {

// About this many samples a block: plenty of full SIMD vectors, and the four buffers (16 bytes a
// sample) stay within the core's own cache.
constexpr size_t kSamplesPerBlock = 2048;
// Fewer vertices than this are not worth a thread.
constexpr size_t kMinVerticesPerThread = 4096;

// Returns, call by call, the noise values of the points the reference would have sampled.
struct ReplayNoise {
    mutable const float* next;
    float GetNoise(float, float, float) const { return *next++; }
};

// The settings the reference replays with: octaves that cannot change any vertex are dropped, so
// they are neither sampled nor combined.
PlanetSettings withoutIdleOctaves(PlanetSettings s) {
    if (s.showMountainMask) {
        // The elevation is the mask alone.
        s.noiseLayers = 0;
        s.detailLevel = 0;
    } else if (s.mountainHeight == 0.0f && !(s.mountainBaseHeight > 0.0f)) {
        // Then sum * mountainHeight is +-0 or NaN for any octave sum, the mountain height is +-0, a
        // negative base height or NaN, and max(0, mountain) is +0 in every case: as with no octaves.
        s.detailLevel = 0;
    }
    return s;
}

// Where each vertex's samples go: the continent octaves, the mask, the mountain octaves, in the
// order the reference samples them.
struct SamplePlan {
    std::vector<float> continentScales, mountainScales; // per octave, chained as the reference does
    size_t perVertex = 0;
};

SamplePlan planSamples(const PlanetSettings& s) {
    SamplePlan plan;
    float scale = s.noiseRoughnessBase;
    for (int32_t layer = 0; layer < s.noiseLayers; ++layer) {
        plan.continentScales.push_back(scale);
        scale = scale * s.noiseRoughnessScalar;
    }
    scale = s.mountainFrequency * kMountainFrequencyFactor;
    for (int32_t octave = 0; octave < s.detailLevel; ++octave) {
        plan.mountainScales.push_back(scale);
        scale = scale * s.detailLacunarity;
    }
    plan.perVertex = plan.continentScales.size() + 1 + plan.mountainScales.size();
    return plan;
}

struct SampleBuffers {
    std::vector<float> x, y, z, noise;
    explicit SampleBuffers(size_t count) : x(count), y(count), z(count), noise(count) {}
};

// The sample points of one vertex from `at` on, with the reference's expressions.
void writeSamplePoints(const glm::vec3& p, const PlanetSettings& s, const SamplePlan& plan, SampleBuffers& b,
                       size_t at) {
    for (const float scale : plan.continentScales) {
        b.x[at] = p.x * scale + s.noiseOffset.x;
        b.y[at] = p.y * scale + s.noiseOffset.y;
        b.z[at] = p.z * scale + s.noiseOffset.z;
        ++at;
    }
    b.x[at] = p.x * s.mountainRoughness * kMaskCoordinateFactor + s.maskOffset.x;
    b.y[at] = p.y * s.mountainRoughness * kMaskCoordinateFactor + s.maskOffset.y;
    b.z[at] = p.z * s.mountainRoughness * kMaskCoordinateFactor + s.maskOffset.z;
    ++at;
    const glm::vec3 q{p.x + kMountainSampleShift, p.y + kMountainSampleShift, p.z + kMountainSampleShift};
    for (const float scale : plan.mountainScales) {
        b.x[at] = q.x * scale + s.mountainOffset.x;
        b.y[at] = q.y * scale + s.mountainOffset.y;
        b.z[at] = q.z * scale + s.mountainOffset.z;
        ++at;
    }
}

} // namespace

void applyHeightsBatched(std::span<Vertex> vertices, const PlanetSettings& settings,
                         const NoiseGenerator& noise) {
    const PlanetSettings s = withoutIdleOctaves(settings);
    const SamplePlan plan = planSamples(s);
    const size_t blockVertices = std::max<size_t>(1, kSamplesPerBlock / plan.perVertex);
    SampleBuffers buffers(blockVertices * plan.perVertex);
    for (size_t begin = 0; begin < vertices.size(); begin += blockVertices) {
        const std::span<Vertex> block =
            vertices.subspan(begin, std::min(blockVertices, vertices.size() - begin));
        for (size_t v = 0; v < block.size(); v++)
            writeSamplePoints(block[v].position, s, plan, buffers, v * plan.perVertex);
        getNoise(noise, buffers.x.data(), buffers.y.data(), buffers.z.data(), buffers.noise.data(),
                 block.size() * plan.perVertex);
        const ReplayNoise replay{buffers.noise.data()};
        ::applyHeights(block, s, replay);
    }
}

void applyHeights(std::span<Vertex> vertices, const PlanetSettings& settings, const NoiseGenerator& noise) {
    parallelFor(vertices.size(), kMinVerticesPerThread, [&](size_t begin, size_t end) {
        applyHeightsBatched(vertices.subspan(begin, end - begin), settings, noise);
    });
}

} // namespace fast
