#pragma once
// A problem that keeps the program from doing its work (the shaders missing), shown in a window of its
// own in the middle of the screen, where the picture would be. Needs a Dear ImGui frame begun.
#include <string>

void drawProblem(const std::string& message);
