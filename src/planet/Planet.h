#pragma once
// The planet the window shows: the PlanetModel (settings, CPU arrays, brush, erosion progress) with its
// GPU copy (a Mesh), the regenerate flag the controls raise, and the per-frame update.
#include "gpu/Mesh.h"
#include "planet/PlanetModel.h"

class ShaderProgram;

class Planet : public Mesh, public PlanetModel {
public:
    Planet();
    ~Planet() override = default;

    virtual void update();
    virtual void drawControls();

    void erodeBatch(); // erodeArrays, then the vertex buffer (whole, or the changed runs) and model matrix
    // The timed regeneration of update: generate, upload, model matrix, "Time Taken: ".
    void rebuildAndUpload();
    void setUniforms(ShaderProgram& shader);

    bool regenerate = true;

private:
    void uploadMesh();
};
