#pragma once
// The planet the window shows: the model (settings, CPU arrays, erosion) and its GPU copy, what the
// windows ask of it (rebuild, restart, pause, finish), and the per-frame update. Everything the window
// does to the planet is here, its GL and its controls included; the model knows nothing of either.
#include <chrono>
#include <optional>

#include "gpu/Mesh.h"
#include "planet/PlanetModel.h"

class ShaderProgram;

class PlanetView {
public:
    explicit PlanetView(ComputePath path, const PlanetSettings& settings = PlanetSettings{});

    // Once a frame: a rebuild or restart asked for, then a batch of droplets (or a slice of Finish now).
    // A droplet that faults ends the program, with "Error in calculating heights!" for broken heights.
    void update();
    // Draws the "Planet Controls" window; a terrain change asks for a rebuild.
    void drawControls();
    // The display radius and the colouring to the planet shader: every setting that acts through it.
    void setUniforms(ShaderProgram& shader) const;

    // erodeArrays (for `seconds` while finishing), then the vertex buffer (whole, or the changed runs)
    // and the model matrix.
    void erodeBatch(double seconds = 0.0);
    // The timed regeneration of update: generate, upload, model matrix, "Time Taken: ".
    void rebuildAndUpload();

    PlanetModel model;
    Mesh mesh;
    bool regenerate = true;
    bool restart = false;       // start erosion over from the uneroded terrain at the next update
    bool erosionPaused = false; // no droplets until resumed
    bool finishing = false;     // run the rest of the budget as fast as the frames allow
    // The length of the longest vertex of the last regeneration: the highest terrain of a planet of
    // radius 1 (erosion lowers more than it raises, and never by much).
    float largestVertexLength = 1.0f;
    // How far the highest terrain lies from the centre as the planet is shown.
    float surfaceReach() const { return model.settings.planetRadius * largestVertexLength; }

private:
    bool fastPath() const { return model.path() == ComputePath::Fast; }
    void uploadMesh();
    void finishSlice(); // one frame of Finish now; says how long it took once the budget is spent

    struct FinishStart {
        std::chrono::steady_clock::time_point start;
        int32_t droplets;
    };
    std::optional<FinishStart> finishingFrom;
};
