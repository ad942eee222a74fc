/*
 * Words the failures of start-up: one function prints a GLFW error itself, while the other only
 * builds its text and leaves the printing to the caller.
 */
#include "app/StartupErrors.h"

#include <iostream>

void reportGlfwError(int code, const char* description) {
    std::cerr << "GLFW error " << code << ": " << (description ? description : "(no description)")
              << std::endl;
}

std::string noDisplayMessage(const char* display) {
    // A DISPLAY that is set but empty counts as not set.
    const std::string why = display && *display ? "could not open the X display \"" + std::string(display) +
                                                      "\" that DISPLAY names"
                                                : "needs an X display for its window, and DISPLAY is not set";
    return "Geodrome " + why +
           ". Start it on a desktop, or build planets without a window: geodrome --headless (see --help).";
}
