#pragma once
// The "Planet Controls" window. Needs a Dear ImGui context with a frame begun.
#include "planet/PlanetSettings.h"

// Draws the window, edits `settings` in place and clamps the bounded fields (every frame, even when
// collapsed). Returns true when a terrain-shaping widget changed, i.e. the planet must be rebuilt.
bool drawPlanetControls(PlanetSettings& settings);
