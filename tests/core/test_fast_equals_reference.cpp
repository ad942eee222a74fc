// The fast path against the reference path, bit for bit: positions and normals after generate, the brush
// of every vertex, and the terrain after 50 erosion batches, over several details and parameter sets.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <variant>

#include "planet/ComputePath.h"
#include "planet/PlanetModel.h"
#include "planet/Random.h"
#include "support/SameBytes.h"

namespace {

// One parameter set: the name becomes the test's suffix, and configure edits the settings after
// the detail is set and before generate() runs.
struct Case {
    std::string name;
    int32_t detail;
    void (*configure)(PlanetSettings&);
};

void defaults(PlanetSettings&) {}
// The roughness matters as much as the height: it scales the position at which the mask is
// sampled, so at 0 the whole planet would share one mask value.
void mountains(PlanetSettings& s) {
    s.mountainHeight = 20.0f;
    s.mountainRoughness = 1.5f;
}
// It starts from the mountains so that the mask on show varies over the planet.
void mountainMask(PlanetSettings& s) {
    mountains(s);
    s.showMountainMask = true;
}
void bigOffsets(PlanetSettings& s) {
    mountains(s);
    s.noiseOffset = {91234.5f, -40000.25f, 1.5e6f};
    s.mountainOffset = {-2.5e5f, 777.75f, 3.0e4f};
    s.maskOffset = {1.0e7f, -65.4541f, 5.0e5f};
}

// The first vertex whose bytes differ, for the failure message.
std::string firstDifference(const std::vector<Vertex>& reference, const std::vector<Vertex>& fast) {
    if (reference.size() != fast.size()) return "sizes differ";
    // Bytes are compared rather than values, so 0 and -0 count as different, and so does a
    // difference in a field that the message leaves out. If the printed positions and normals
    // agree, look at the other fields of Vertex.
    for (size_t i = 0; i < reference.size(); ++i)
        if (std::memcmp(&reference[i], &fast[i], sizeof(Vertex)) != 0) {
            std::ostringstream out;
            // Nine significant digits are enough to tell any two different floats apart.
            out.precision(9);
            const Vertex &r = reference[i], &f = fast[i];
            out << "vertex " << i << ": position " << r.position.x << ' ' << r.position.y << ' '
                << r.position.z << " vs " << f.position.x << ' ' << f.position.y << ' ' << f.position.z
                << ", normal " << r.normal.x << ' ' << r.normal.y << ' ' << r.normal.z << " vs " << f.normal.x
                << ' ' << f.normal.y << ' ' << f.normal.z;
            return out.str();
        }
    return "none";
}

class FastEqualsReference : public testing::TestWithParam<Case> {
protected:
    // Both paths go through the same steps with the same settings, so the compute path is the one
    // thing that differs between the two planets of a test.
    std::unique_ptr<PlanetModel> generated(ComputePath path) {
        auto planet = std::make_unique<PlanetModel>(path);
        planet->settings.meshDetail = GetParam().detail;
        GetParam().configure(planet->settings);
        planet->generate();
        return planet;
    }

    // `batches` erosion batches, the droplets' sequence started from the planet's seed by generate().
    static void erode(PlanetModel& planet, int batches) {
        std::vector<VertexRange> changed;
        // A failed ASSERT_TRUE returns from this helper but not from the test that called it,
        // which then goes on to its comparisons. A false result here means that the batch budget
        // ran out too early.
        for (int b = 0; b < batches; ++b) ASSERT_TRUE(planet.erodeArrays(changed));
    }
};

TEST_P(FastEqualsReference, GenerateGivesTheSameVerticesIndicesAndBrush) {
    const auto reference = generated(ComputePath::Reference);
    const auto fast = generated(ComputePath::Fast);
    EXPECT_TRUE(sameBytes(reference->vertices, fast->vertices))
        << firstDifference(reference->vertices, fast->vertices);
    EXPECT_EQ(reference->indices, fast->indices);

    EXPECT_TRUE(std::holds_alternative<fast::CompactBrush>(fast->brush))
        << "the fast path keeps no list per vertex";
    for (int32_t v = 0; v < int32_t(reference->vertices.size()); ++v) {
        // The two planets store their brushes differently; brushOf turns each into a plain list of
        // entries, so that order, vertices and weights can be compared one by one.
        const std::vector<fast::BrushEntry> expected = reference->brushOf(v), actual = fast->brushOf(v);
        // The sizes must agree before the loop below, which indexes both lists by the length of
        // the first.
        ASSERT_EQ(expected.size(), actual.size()) << "vertex " << v;
        for (size_t k = 0; k < expected.size(); ++k) {
            ASSERT_EQ(expected[k].vertex, actual[k].vertex) << "vertex " << v << " entry " << k;
            ASSERT_EQ(std::memcmp(&expected[k].weight, &actual[k].weight, sizeof(float)), 0)
                << "vertex " << v << " entry " << k;
        }
    }
}

TEST_P(FastEqualsReference, FiftyErosionBatchesGiveTheSameTerrain) {
    const auto reference = generated(ComputePath::Reference);
    const auto fast = generated(ComputePath::Fast);
    erode(*reference, 50);
    erode(*fast, 50);
    EXPECT_TRUE(sameBytes(reference->vertices, fast->vertices))
        << firstDifference(reference->vertices, fast->vertices);
    // Equal terrain alone could hide a path that drew a number too many at the end; comparing the
    // generator's state catches that before a later batch would show it.
    EXPECT_EQ(std::memcmp(&reference->erosionRandom, &fast->erosionRandom, sizeof(Random15)), 0)
        << "both paths drew the same numbers";
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// A failure then prints the case's name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// The cycle around the algorithms: regenerating in place, what a batch reports changed.
class FastPathCycle : public testing::Test {
protected:
    static std::unique_ptr<PlanetModel> planetAt(int32_t detail, ComputePath path = ComputePath::Fast) {
        auto planet = std::make_unique<PlanetModel>(path);
        planet->settings.meshDetail = detail;
        return planet;
    }
    static void erode(PlanetModel& planet, int batches) {
        std::vector<VertexRange> changed;
        for (int b = 0; b < batches; ++b) ASSERT_TRUE(planet.erodeArrays(changed));
    }
};

TEST_F(FastPathCycle, RegeneratingInPlaceAfterErosionGivesAFreshPlanet) {
    auto fast = planetAt(24);
    ASSERT_TRUE(fast->generateKeepingPreviousOnFailure());
    // The pointer is kept to compare addresses after the second generation; it is not read
    // through.
    const Vertex* storage = fast->vertices.data();
    erode(*fast, 5);
    // Changing the settings as well makes stale terrain visible: heights left over from the first
    // planet could not match the mountains generated by the reference.
    mountains(fast->settings);
    ASSERT_TRUE(fast->generateKeepingPreviousOnFailure());
    EXPECT_EQ(fast->vertices.data(), storage) << "the same detail reuses the arrays";

    auto reference = planetAt(24, ComputePath::Reference);
    mountains(reference->settings);
    reference->generate();
    EXPECT_TRUE(sameBytes(reference->vertices, fast->vertices))
        << firstDifference(reference->vertices, fast->vertices);

    // The fast planet had already run 5 batches before it was regenerated and the reference none,
    // so equal terrain after 10 more shows that the droplets started again from the seed.
    erode(*reference, 10);
    erode(*fast, 10);
    EXPECT_TRUE(sameBytes(reference->vertices, fast->vertices))
        << firstDifference(reference->vertices, fast->vertices);
}

// The check goes one way: a run may include vertices that did not change, but a changed vertex
// outside the runs is a failure.
TEST_F(FastPathCycle, ChangedRunsCoverEveryChangedVertex) {
    auto planet = planetAt(30);
    planet->generate();
    std::vector<VertexRange> changed;
    for (int batch = 0; batch < 6; ++batch) {
        const std::vector<Vertex> before = planet->vertices;
        ASSERT_TRUE(planet->erodeArrays(changed));
        // The runs are half-open, from first up to but not including end, and are spread into one
        // flag per vertex, so their order or overlap makes no difference.
        std::vector<bool> inRun(before.size(), false);
        for (const VertexRange& r : changed)
            for (int32_t v = r.first; v < r.end; ++v) inRun[size_t(v)] = true;
        for (size_t v = 0; v < before.size(); ++v) {
            if (std::memcmp(&before[v], &planet->vertices[v], sizeof(Vertex)) != 0) {
                ASSERT_TRUE(inRun[v]) << "batch " << batch << " vertex " << v;
            }
        }
    }
}

// The small details are the extreme grids: at 2 each face is just its four corners, and at 3 it
// has a single inner point. Names must be unique and made of letters and digits, since they become
// test names.
const Case kCases[] = {
    {"Detail2", 2, defaults},
    {"Detail3", 3, mountains},
    {"Detail5", 5, defaults},
    {"Detail17", 17, defaults},
    {"Detail17Mountains", 17, mountains},
    {"Detail17MountainMask", 17, mountainMask},
    {"Detail17BigOffsets", 17, bigOffsets},
    {"Detail64", 64, defaults},
    {"Detail64Mountains", 64, mountains},
    {"Detail64MountainMask", 64, mountainMask},
    {"Detail64BigOffsets", 64, bigOffsets},
};

INSTANTIATE_TEST_SUITE_P(DetailsAndParameters, FastEqualsReference, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
