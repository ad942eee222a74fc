// The mouse's maths: a drag outside the GUI turns the planet, the wheel moves it along z within bounds
// that follow the planet's size.
#include <glm/vec4.hpp>
#include <gtest/gtest.h>

#include "app/MouseOrbit.h"
#include "gpu/ModelMatrix.h"

namespace {

class MouseOrbitTest : public ::testing::Test {
protected:
    // One frame with the cursor at (x, y).
    void frame(double x, double y, bool held, bool gui = false, float wheel = 0.0f,
               float nearestZ = nearestPlanetZ(1.0f)) {
        MouseInput input;
        input.nearestZ = nearestZ;
        input.cursor = {x, y};
        input.leftHeld = held;
        input.guiWantsMouse = gui;
        input.wheel = wheel;
        applyMouseOrbit(orbit, input, position, rotation);
    }

    MouseOrbit orbit;
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
};

TEST_F(MouseOrbitTest, DragTurnsByTheCursorsTravelSincePress) {
    frame(100, 100, true); // the press itself turns nothing
    EXPECT_EQ(rotation, glm::vec3(0.0f));
    frame(120, 100, true);
    frame(140, 80, true);
    EXPECT_FLOAT_EQ(rotation.y, 40.0f * kDegreesPerPixel);
    EXPECT_FLOAT_EQ(rotation.x, -20.0f * kDegreesPerPixel);
    EXPECT_EQ(rotation.z, 0.0f);
    EXPECT_EQ(position, glm::vec3(0.0f));
}

TEST_F(MouseOrbitTest, DraggingRightOrDownMovesTheFrontOfThePlanetThatWay) {
    const glm::vec4 front(0.0f, 0.0f, 1.0f, 1.0f);
    frame(500, 500, true);
    frame(540, 500, true);
    const glm::vec4 right = composeModelMatrix(position, rotation, glm::vec3(1.0f)) * front;
    EXPECT_GT(right.x, 0.1f);

    rotation = glm::vec3(0.0f);
    frame(540, 540, true);
    const glm::vec4 down = composeModelMatrix(position, rotation, glm::vec3(1.0f)) * front;
    EXPECT_LT(down.y, -0.1f);
}

TEST_F(MouseOrbitTest, APressOnTheGuiNeverTurnsEvenWhenTheCursorLeavesIt) {
    frame(100, 100, true, true);
    frame(300, 300, true, false);
    frame(500, 200, true, false);
    EXPECT_EQ(rotation, glm::vec3(0.0f));
}

TEST_F(MouseOrbitTest, ADragStartedOnThePlanetGoesOnOverTheGui) {
    frame(100, 100, true);
    frame(140, 100, true, true);
    EXPECT_FLOAT_EQ(rotation.y, 40.0f * kDegreesPerPixel);
}

TEST_F(MouseOrbitTest, ReleaseEndsTheDragSoTheNextPressDoesNotJump) {
    frame(100, 100, true);
    frame(110, 100, true);
    frame(110, 100, false);
    frame(900, 700, false); // moving without the button turns nothing
    frame(900, 700, true);
    frame(900, 704, true);
    EXPECT_FLOAT_EQ(rotation.y, 10.0f * kDegreesPerPixel);
    EXPECT_FLOAT_EQ(rotation.x, 4.0f * kDegreesPerPixel);
}

struct WheelCase {
    float z;
    float wheel;
    bool gui;
    float expected;
};

TEST_F(MouseOrbitTest, WheelMovesAlongZWithinItsBounds) {
    const float nearest = nearestPlanetZ(1.05f);
    const WheelCase cases[] = {
        {0.0f, 1.0f, false, kUnitsPerNotch},           // nearer
        {0.0f, -2.0f, false, -2.0f * kUnitsPerNotch},  // farther
        {nearest - 0.1f, 1.0f, false, nearest},        // stops short of the camera
        {nearest + 0.5f, 1.0f, false, nearest + 0.5f}, // nearer already (a radius just raised): left
        {nearest + 0.5f, -1.0f, false, nearest + 0.5f - kUnitsPerNotch}, // but taken away
        {kFarthestZ + 0.1f, -1.0f, false, kFarthestZ},                   // stops before the far plane
        {kFarthestZ - 5.0f, -1.0f, false, kFarthestZ - 5.0f},
        {0.0f, 1.0f, true, 0.0f}, // over the GUI the wheel scrolls the GUI
    };
    for (const WheelCase& c : cases) {
        position = glm::vec3(0.5f, -0.5f, c.z);
        rotation = glm::vec3(0.0f);
        frame(10, 10, false, c.gui, c.wheel, nearest);
        EXPECT_FLOAT_EQ(position.z, c.expected) << "z " << c.z << " wheel " << c.wheel << " gui " << c.gui;
        EXPECT_EQ(position.x, 0.5f);
        EXPECT_EQ(position.y, -0.5f);
        EXPECT_EQ(rotation, glm::vec3(0.0f));
    }
}

// The wheel stops where the keys do, for the planet as large as it is shown: a planet of radius 4 is
// stopped farther out, with its highest terrain still a margin from the camera.
TEST_F(MouseOrbitTest, TheWheelsStopFollowsThePlanetsSize) {
    for (const float reach : {0.55f, 1.05f, 4.2f, 10.5f}) {
        position = glm::vec3(0.0f, 0.0f, kFarthestZ);
        for (int notch = 0; notch < 250; ++notch) frame(10, 10, false, false, 1.0f, nearestPlanetZ(reach));
        EXPECT_FLOAT_EQ(position.z, nearestPlanetZ(reach)) << reach;
        EXPECT_GT(kCameraPosition.z - position.z - reach, kNearPlane) << reach;
    }
}

} // namespace
