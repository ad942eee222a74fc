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

// As writeFileGroup, for sets too large to hold open at once (thousands of tiles): the members are opened,
// written and sealed `perTurn` at a time, `write(turn, files)` writing members [turn * perTurn, (turn + 1)
// * perTurn) (a turn's files side by side, as the three erosion maps of one tile), and only when every
// turn has written its files are they all put in place; a failure in any turn leaves every target as it
// was. At most `perTurn` files are open at once. Precondition: perTurn above 0 and paths.size() a
// multiple of it.
FileResult writeFileGroupInTurns(
    const std::vector<std::string>& paths, size_t perTurn,
    const std::function<std::string(size_t turn, std::span<AtomicFile* const> files)>& write,
    const std::string& successMessage);
