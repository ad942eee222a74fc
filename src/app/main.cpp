#include <cstdlib>

#include "app/Application.h"

int main() {
    static Application* application = new Application();
    if (!application->initialised) return EXIT_FAILURE; // start-up failed: no frame loop, no teardown
    application->run();
    delete application;
    return 0;
}
