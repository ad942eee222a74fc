#include "ui/PlanetControls.h"

#include <imgui.h>

#include "planet/Planet.h"

// (Placeholder: the full window comes with the controls.)
bool drawPlanetControls(PlanetSettings&) {
    ImGui::Begin("Planet Controls");
    ImGui::End();
    return false;
}

void Planet::drawControls() { regenerate |= drawPlanetControls(*this); }
