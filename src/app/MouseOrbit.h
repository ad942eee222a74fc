#pragma once
// The mouse's effect on the planet's transform: a left-button drag turns it, the wheel brings it nearer
// or farther. The same `position` and `rotation` as the navigation keys.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

// What the mouse did this frame. The cursor is in window pixels, y downwards.
struct MouseInput {
    glm::dvec2 cursor{0.0, 0.0};
    bool leftHeld = false;
    float wheel = 0.0f;         // notches this frame, positive away from the user
    bool guiWantsMouse = false; // the GUI is under the cursor or owns the press
};

// Kept between frames: a drag lasts from a press outside the GUI until the button is released.
struct MouseOrbit {
    bool held = false; // the left button was down last frame
    bool dragging = false;
    glm::dvec2 lastCursor{0.0, 0.0};
};

constexpr float kDegreesPerPixel = 0.25f;
constexpr float kUnitsPerNotch = 0.25f;
// The camera stands at z = 5 looking down -z; the wheel stops the planet's centre short of it and
// well inside the far plane at z = -95.
constexpr float kNearestZ = 3.5f;
constexpr float kFarthestZ = -45.0f;

// Horizontal drag turns about y, vertical about x (dragging right or down moves the front of the planet
// right or down). The wheel moves position.z within [kFarthestZ, kNearestZ], never pulling back a planet
// that the keys already brought nearer.
void applyMouseOrbit(MouseOrbit& orbit, const MouseInput& input, glm::vec3& position, glm::vec3& rotation);
