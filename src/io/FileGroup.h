#pragma once
// Files that belong together (the six faces of a cube, the three erosion maps): all of them put in
// place, or none.
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "io/FileResult.h"

class AtomicFile;

// Opens each of `paths`, writes them all with `write(files)` (which returns "" or the problem), seals every
// one, and only then renames them all, with their directories locked: a failure leaves every target as it
// was, and of two processes writing the same set at once the later puts its whole set over the other's.
// {true, successMessage} when all are in place.
FileResult writeFileGroup(const std::vector<std::string>& paths,
                          const std::function<std::string(std::span<AtomicFile* const> files)>& write,
                          const std::string& successMessage);
