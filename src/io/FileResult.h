#pragma once
// The outcome of writing or reading a file: the written path, or a clear message that names the problem.
#include <string>

struct FileResult {
    bool ok = false;
    // "Saved preset to planet.json", or what went wrong, e.g. "Could not load planet.json: not valid JSON
    // at line 3, column 18: ..."; shown to the user as is.
    std::string message;
};
