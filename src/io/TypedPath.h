#pragma once
// A file name as typed into a text field: what the user meant by it.
#include <string>

// Without the spaces around it, and with a leading "~" or "~/" standing for the home directory ($HOME;
// left as typed when it is not set). "" when nothing but spaces was typed.
std::string typedPath(const std::string& typed);
