#include "planet/ComputePath.h"

#include <cstdlib>
#include <cstring>

namespace {

ComputePath initialPath() {
    const char* chosen = std::getenv("GEODROME_COMPUTE_PATH");
    return chosen && std::strcmp(chosen, "reference") == 0 ? ComputePath::Reference : ComputePath::Fast;
}

ComputePath gPath = initialPath();

} // namespace

ComputePath computePath() {
    return gPath;
}
void setComputePath(ComputePath path) {
    gPath = path;
}
