/*
 * Picks the compute path from an environment variable.
 */
#include "planet/ComputePath.h"

#include <cstdlib>
#include <cstring>

ComputePath computePathFromEnvironment() {
    const char* chosen = std::getenv("GEODROME_COMPUTE_PATH");
    // An unset variable gives null, which strcmp must not receive; matching is case-sensitive.
    return chosen && std::strcmp(chosen, "reference") == 0 ? ComputePath::Reference : ComputePath::Fast;
}
