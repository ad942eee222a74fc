/*
 * Turns one frame's mouse input into changes of the planet's rotation and distance, with the drag
 * state carried between calls.
 */
#include "app/MouseOrbit.h"

#include <algorithm>

static void applyWheel(float wheel, float nearestZ, float& z) {
    if (wheel == 0.0f) return;
    const float moved = z + wheel * kUnitsPerNotch;
    // The inner bound stops the move at the limit, the outer one leaves a z already past it: with
    // nearestZ 3.85, one notch takes 3.75 to 3.85 but leaves 4 at 4.
    if (wheel > 0.0f)
        z = std::max(z, std::min(moved, nearestZ));
    else
        z = std::min(z, std::max(moved, kFarthestZ));
}

void applyMouseOrbit(MouseOrbit& orbit, const MouseInput& input, glm::vec3& position, glm::vec3& rotation) {
    const bool pressed = input.leftHeld && !orbit.held;
    orbit.held = input.leftHeld;
    if (pressed) {
        // A press that lands on the GUI belongs to the GUI for as long as the button is held.
        orbit.dragging = !input.guiWantsMouse;
        orbit.lastCursor = input.cursor;
    } else if (!input.leftHeld) {
        orbit.dragging = false;
    } else if (orbit.dragging) {
        const glm::dvec2 delta = input.cursor - orbit.lastCursor;
        orbit.lastCursor = input.cursor;
        rotation.y += float(delta.x) * kDegreesPerPixel;
        rotation.x += float(delta.y) * kDegreesPerPixel;
    }

    if (!input.guiWantsMouse) applyWheel(input.wheel, input.nearestZ, position.z);
}
