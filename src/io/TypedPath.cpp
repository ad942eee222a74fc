/*
 * Trims spaces and tabs at both ends, then puts $HOME in place of a leading tilde.
 */
#include "io/TypedPath.h"

#include <cstdlib>

std::string typedPath(const std::string& typed) {
    const size_t first = typed.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    std::string path = typed.substr(first, typed.find_last_not_of(" \t") - first + 1);
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset, and "~name/x" stays as typed.
    if (home != nullptr && *home != '\0' && (path == "~" || path.rfind("~/", 0) == 0))
        path = std::string(home) + path.substr(1);
    return path;
}
