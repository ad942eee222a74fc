#pragma once
// The outcome of writing or reading a file: the written path, or a clear message that names the problem.
#include <string>

struct FileResult {
    bool ok = false;
    std::string message; // "Saved preset to planet.json" or "planet.json: line 3: ..." — shown to the user as is
};
