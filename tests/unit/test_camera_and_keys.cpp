/*
 * Pins the numbers of the fixed camera and of keyboard navigation. The first tests compare the
 * view and projection matrices with worked-out entries and with glm. The keyboard tests pass held
 * keys, a time step and a nearest z to applyNavigationKeys, then read the position and rotation it
 * changed in place. The last group covers the limit itself: nearestPlanetZ turns the planet's
 * reach into the z that the S key and keepPlanetBeyond both work against.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <utility>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "app/Camera.h"

namespace {

TEST(Camera, ViewIsTheTranslationAwayFromTheFixedCamera) {
    const glm::mat4 view = computeViewMatrix({0, 0, 5}, {0, 0, -1}, {0, 1, 0});
    glm::mat4 expected(1.0f);
    // glm indexes columns first, so expected[3] is the translation column: a camera at z = 5
    // shifts the world by -5.
    expected[3] = glm::vec4(0, 0, -5, 1);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(view[c][r], expected[c][r], 1e-7f) << c << "," << r;
}

TEST(Camera, ProjectionEntriesAtCreationSize) {
    const glm::mat4 p = computeProjectionMatrix(90.0f, 1900, 1000, 0.1f, 100.0f);
    // The aspect is 1900 / 1000 = 1.9 and the tangent of half of 90 degrees is 1, so the x term is
    // 1 / 1.9 = 0.5263158 and the y term 1.
    EXPECT_NEAR(p[0][0], 0.5263158f, 1e-6f);
    EXPECT_NEAR(p[1][1], 1.0f, 1e-6f);
    // With near 0.1 and far 100 this is -(100.1 / 99.9) = -1.002002, and p[3][2] is -(2 * 100 *
    // 0.1) / 99.9 = -0.2002002.
    EXPECT_NEAR(p[2][2], -1.002002f, 1e-6f);
    EXPECT_FLOAT_EQ(p[2][3], -1.0f);
    EXPECT_NEAR(p[3][2], -0.2002002f, 1e-6f);
    // Every other entry is zero.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            const bool used = (c == r && c < 3) || (c == 2 && r == 3) || (c == 3 && r == 2);
            if (!used) {
                EXPECT_EQ(p[c][r], 0.0f) << c << "," << r;
            }
        }
}

TEST(Camera, ProjectionIsGlmsRightHandedPerspective) {
    // EXPECT_EQ asks for identical floats, so even a slightly different degree to radian factor
    // can fail here.
    for (auto [w, h] : {std::pair{1900, 1000}, std::pair{800, 600}, std::pair{1, 3000}})
        EXPECT_EQ(computeProjectionMatrix(90.0f, w, h, 0.1f, 100.0f),
                  glm::perspectiveRH_NO(90.0f * 0.017453292f, float(w) / float(h), 0.1f, 100.0f));
}

TEST(Camera, ResizeChangesOnlyTheAspectTermAndMinimiseIsHarmless) {
    const glm::mat4 wide = computeProjectionMatrix(90.0f, 1900, 1000, 0.1f, 100.0f);
    const glm::mat4 square = computeProjectionMatrix(90.0f, 800, 800, 0.1f, 100.0f);
    EXPECT_NEAR(square[0][0], 1.0f, 1e-6f);
    // The field of view is vertical, so a resize must leave the y and depth terms exactly as they
    // were.
    EXPECT_EQ(square[1][1], wide[1][1]);
    EXPECT_EQ(square[2][2], wide[2][2]);
    EXPECT_EQ(square[3][2], wide[3][2]);
    const glm::mat4 minimised = computeProjectionMatrix(90.0f, 0, 0, 0.1f, 100.0f); // 0/0: must not trap
    EXPECT_FALSE(std::isfinite(minimised[0][0]));
}

struct KeyCase {
    const char* name;
    NavigationKeys keys;
    glm::vec3 position, rotation; // after one second
};

// Builds the held set from letters; a letter without a case below is ignored, and a repeated one
// changes nothing.
NavigationKeys keys(std::initializer_list<char> held) {
    NavigationKeys k;
    for (char c : held) {
        switch (c) {
        case 'w':
            k.w = true;
            break;
        case 's':
            k.s = true;
            break;
        case 'a':
            k.a = true;
            break;
        case 'd':
            k.d = true;
            break;
        case 'x':
            k.x = true;
            break;
        case 'z':
            k.z = true;
            break;
        case 'q':
            k.q = true;
            break;
        case 'e':
            k.e = true;
            break;
        case 'c':
            k.c = true;
            break;
        case 'v':
            k.v = true;
            break;
        case 'r':
            k.r = true;
            break;
        case 'f':
            k.f = true;
            break;
        }
    }
    return k;
}

constexpr float kFarAway = 100.0f; // a nearest place the cases never reach

class Keyboard : public testing::TestWithParam<KeyCase> {};

TEST_P(Keyboard, OneSecondOfHeldKeys) {
    const KeyCase& c = GetParam();
    glm::vec3 position(0.0f), rotation(0.0f);
    applyNavigationKeys(c.keys, 1.0f, kFarAway, position, rotation);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(position[i], c.position[i], 1e-5f) << "position " << i;
        EXPECT_NEAR(rotation[i], c.rotation[i], 1e-4f) << "rotation " << i;
    }
}

// In one second a key moves 3 units or turns 60 degrees. The pairs fix precedence: Q with X and E
// with Z move along y instead of turning, and W wins over S. The names become part of the test
// names, so they must be unique, with no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, Keyboard,
    testing::Values(KeyCase{"WMovesAway", keys({'w'}), {0, 0, -3}, {0, 0, 0}},
                    KeyCase{"SMovesNearer", keys({'s'}), {0, 0, 3}, {0, 0, 0}},
                    KeyCase{"AAndDMoveSideways", keys({'a'}), {-3, 0, 0}, {0, 0, 0}},
                    KeyCase{"EUnrelatedToSpeedOfFrames", keys({'e'}), {0, 0, 0}, {0, 60, 0}},
                    KeyCase{"XWithQMovesDownWithoutTurning", keys({'x', 'q'}), {0, -3, 0}, {0, 0, 0}},
                    KeyCase{"ZBeforeE", keys({'z', 'e'}), {0, 3, 0}, {0, 0, 0}},
                    KeyCase{"WAndDTogether", keys({'w', 'd'}), {3, 0, -3}, {0, 0, 0}},
                    KeyCase{"WBeatsS", keys({'w', 's'}), {0, 0, -3}, {0, 0, 0}},
                    KeyCase{"CVAndRFTurn", keys({'v', 'r'}), {0, 0, 0}, {60, 0, -60}},
                    KeyCase{"AllGroupsAtOnce", keys({'s', 'd', 'q', 'c', 'f'}), {3, 0, 3}, {-60, -60, 60}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST(Keyboard, SpeedIsPerSecondWhateverTheFrameRate) {
    glm::vec3 slow(0.0f), fast(0.0f), r(0.0f);
    // 10 steps of 0.1 s and 100 of 0.01 s both add up to 3 units; the tolerance absorbs the
    // rounding of repeated float additions.
    for (int i = 0; i < 10; ++i) applyNavigationKeys(keys({'w'}), 0.1f, kFarAway, slow, r);
    for (int i = 0; i < 100; ++i) applyNavigationKeys(keys({'w'}), 0.01f, kFarAway, fast, r);
    EXPECT_NEAR(slow.z, -3.0f, 1e-4f);
    EXPECT_NEAR(fast.z, -3.0f, 1e-4f);
}

TEST(Keyboard, AnglesAreNotWrapped) {
    glm::vec3 p(0.0f), r(0.0f);
    // 12 s at 60 degrees a second is 720; wrapping at 360 would give 0.
    applyNavigationKeys(keys({'e'}), 12.0f, kFarAway, p, r);
    EXPECT_NEAR(r.y, 720.0f, 1e-3f);
}

// The nearest place: the highest terrain a margin past the near plane from the camera, whatever the radius.
TEST(NearestPlanetZ, KeepsTheHighestTerrainPastTheNearPlane) {
    for (const float reach : {0.5f, 1.0f, 1.2f, 3.0f, 11.0f}) {
        const float nearest = nearestPlanetZ(reach);
        const float gap = kCameraPosition.z - nearest - reach; // camera to the highest point
        EXPECT_GT(gap, kNearPlane) << reach;
        EXPECT_NEAR(gap, kSurfaceMargin, 1e-5f) << reach;
    }
}

// Close enough that the planet fills the window's height: seen from the nearest place, a unit sphere
// with terrain up to 10 % higher spans more than the 90 degrees of the field of view.
TEST(NearestPlanetZ, LetsTheSurfaceFillTheWindow) {
    for (const float radius : {0.5f, 1.0f, 10.0f}) {
        const float distance = kCameraPosition.z - nearestPlanetZ(radius * 1.1f);
        // The arcsine is half the angle the sphere spans, so the distance must stay under about
        // 1.414 radii. Radius 0.5 is the tightest case: 0.707 less a reach of 0.55 leaves about
        // 0.157 for the margin.
        EXPECT_GT(std::asin(radius / distance), 45.0f * 0.017453292f) << radius;
    }
}

TEST(NearestPlanetZ, TheSKeyStopsThereAndNeverPullsAPlanetBack) {
    const float nearest = nearestPlanetZ(1.05f);
    struct Case {
        float z;
        float expected;
    };
    // S adds 3 in this second. From nearest - 1 that would overshoot by 2, so it is cut to
    // nearest; from nearest + 0.5 a plain clamp would pull the planet back, which the last case
    // forbids.
    const Case cases[] = {
        {0.0f, 3.0f},                     // a second of S
        {nearest - 1.0f, nearest},        // stops at the nearest place
        {nearest, nearest},               // and stays there
        {nearest + 0.5f, nearest + 0.5f}, // already nearer (a radius just raised): left to the push
    };
    for (const Case& c : cases) {
        glm::vec3 position(0.0f, 0.0f, c.z), rotation(0.0f);
        applyNavigationKeys(keys({'s'}), 1.0f, nearest, position, rotation);
        EXPECT_FLOAT_EQ(position.z, c.expected) << c.z;
    }
}

TEST(NearestPlanetZ, ARaisedRadiusPushesAZoomedInPlanetBackOut) {
    glm::vec3 position(0.3f, -0.2f, nearestPlanetZ(1.05f));
    keepPlanetBeyond(nearestPlanetZ(1.05f), position);
    EXPECT_FLOAT_EQ(position.z, nearestPlanetZ(1.05f)) << "at the limit already: stays";
    // The gap to the camera is constant, so a reach grown from 1.05 to 3.15 lowers the limit by
    // 2.1, and z must follow.
    keepPlanetBeyond(nearestPlanetZ(3.0f * 1.05f), position); // the radius tripled
    EXPECT_FLOAT_EQ(position.z, nearestPlanetZ(3.0f * 1.05f));
    EXPECT_EQ(position.x, 0.3f);
    EXPECT_EQ(position.y, -0.2f);
    keepPlanetBeyond(nearestPlanetZ(1.05f), position); // back down: the planet stays where it is
    EXPECT_FLOAT_EQ(position.z, nearestPlanetZ(3.0f * 1.05f));
}

} // namespace
