#pragma once
// The planet the window shows: the PlanetModel (settings, CPU arrays, brush, erosion progress) with its
// GPU copy (a Mesh), the regenerate flag the controls raise, and the per-frame update.
#include <chrono>
#include <optional>

#include "gpu/Mesh.h"
#include "planet/PlanetModel.h"

class ShaderProgram;

class Planet : public Mesh, public PlanetModel {
public:
    Planet();
    ~Planet() override = default;

    virtual void update();
    virtual void drawControls();

    // erodeArrays (for `seconds` while finishing), then the vertex buffer (whole, or the changed runs)
    // and the model matrix.
    void erodeBatch(double seconds = 0.0);
    // The timed regeneration of update: generate, upload, model matrix, "Time Taken: ".
    void rebuildAndUpload();
    void setUniforms(ShaderProgram& shader);

    bool regenerate = true;
    bool restart = false;       // start erosion over from the uneroded terrain at the next update
    bool erosionPaused = false; // no droplets until resumed
    bool finishing = false;     // run the rest of the budget as fast as the frames allow
    // The length of the longest vertex of the last regeneration: the highest terrain of a planet of
    // radius 1 (erosion lowers more than it raises, and never by much).
    float largestVertexLength = 1.0f;
    // How far the highest terrain lies from the centre as the planet is shown.
    float surfaceReach() const { return planetRadius * largestVertexLength; }

private:
    void uploadMesh();
    void finishSlice(); // one frame of Finish now; says how long it took once the budget is spent

    struct FinishStart {
        std::chrono::steady_clock::time_point start;
        int32_t droplets;
    };
    std::optional<FinishStart> finishingFrom;
};
