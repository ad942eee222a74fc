#pragma once
// The mouse's effect on the planet's transform: a left-button drag turns it, the wheel brings it nearer
// or farther. The same `position` and `rotation` as the navigation keys.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "app/Camera.h"

// What the mouse did this frame. The cursor is in window pixels, y downwards.
struct MouseInput {
    glm::dvec2 cursor{0.0, 0.0};
    bool leftHeld = false;
    float wheel = 0.0f;                    // notches this frame, positive away from the user
    bool guiWantsMouse = false;            // the GUI is under the cursor or owns the press
    float nearestZ = nearestPlanetZ(1.0f); // where the wheel stops bringing the planet nearer
};

// Kept between frames: a drag lasts from a press outside the GUI until the button is released.
struct MouseOrbit {
    bool held = false; // the left button was down last frame
    bool dragging = false;
    glm::dvec2 lastCursor{0.0, 0.0};
};

constexpr float kDegreesPerPixel = 0.25f;
constexpr float kUnitsPerNotch = 0.25f;
// The wheel takes the planet's centre no farther than this, well inside the far plane at z = -95.
constexpr float kFarthestZ = -45.0f;

// Horizontal drag turns about y, vertical about x (dragging right or down moves the front of the planet
// right or down). The wheel moves position.z within [kFarthestZ, input.nearestZ], never pulling back a
// planet that is already nearer (the frame loop pushes it out) nor bringing one from beyond the far end.
void applyMouseOrbit(MouseOrbit& orbit, const MouseInput& input, glm::vec3& position, glm::vec3& rotation);
