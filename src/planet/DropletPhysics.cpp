#include "planet/DropletPhysics.h"

#include <cstdlib>
#include <iostream>

void stopOnBrokenHeights() {
    std::cout << "Error in calculating heights!" << std::flush;
    std::exit(EXIT_FAILURE);
}

// The terrain can no longer be trusted.
void stopOnBrokenDroplet() {
    std::exit(EXIT_FAILURE);
}
