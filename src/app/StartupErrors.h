#pragma once
// What start-up says when the window cannot be had. Errors go to standard error; standard output keeps
// the program's own lines.
#include <string>

// GLFW's error callback: one line on standard error for every GLFW error, with GLFW's own description.
void reportGlfwError(int code, const char* description);

// The line written when GLFW cannot start (no X display to talk to). `display` is the value of DISPLAY,
// or null when it is not set. Names DISPLAY and points to batch mode, which needs no display.
std::string noDisplayMessage(const char* display);
