#pragma once
// The "Planet Tools" window: erosion progress, Randomize, presets, exports and screenshots. Needs a Dear
// ImGui context with a frame begun, and no GL: a screenshot is only requested here, and the Application
// takes it once the frame is drawn.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "io/Export.h"
#include "io/FileResult.h"
#include "io/MeshPlacement.h"
#include "planet/PlanetSettings.h"
#include "planet/SettingsTable.h"
#include "ui/ExportJob.h"

class PlanetView;

struct ScreenshotRequest {
    bool pending = false;
    bool withGui = true;
    std::string path;
};

struct PlanetToolsState {
    static constexpr int kPathSize = 512;
    char presetPath[kPathSize] = "planet.json";
    char meshPath[kPathSize] = "planet.glb";
    bool weldSeams = false;    // the mesh as one closed surface (STL always is)
    bool texturedMesh = false; // texture coordinates and maps at the Heightmap Width (never STL)
    bool printSized = false;   // off: the mesh at its Planet Radius
    float printSize = 100.0f;  // millimetres, within kPrintSizeRange: the mesh's largest extent when on
    UpAxis meshUp = UpAxis::Y;
    char heightmapPath[kPathSize] = "heightmap.png";
    char geotiffPath[kPathSize] = "heightmap.tif";
    char raw16Path[kPathSize] = "heightmap.raw";
    int heightmapWidth = 2048;
    char cubeFacePrefix[kPathSize] = "planet";
    int faceSize = kFaceSizeOfMesh;       // of the height faces and the maps' cube faces
    char mapPrefix[kPathSize] = "planet"; // <prefix>_colour.png, <prefix>_normal.png
    bool mapsAsCubeFaces = false;
    bool tangentNormals = false; // the normal map in tangent space rather than the planet's frame
    // "Set budget": the Droplet Budget as droplets a grid point (above 0)
    float dropletsPerPoint = float(defaultDropletsPerPoint());
    char screenshotPath[kPathSize] = "screenshot.png";

    std::string status; // the last outcome, shown at the bottom of the window
    bool statusOk = true;
    ScreenshotRequest screenshot;
    ExportJob exportJob;                     // the export being written, if any, and those queued
    std::vector<std::string> shippedPresets; // the "Presets" list, read once
    bool shippedPresetsRead = false;

    // Only Randomize draws from it; the erosion keeps its own generator.
    std::mt19937 random{std::random_device{}()};
};

void drawPlanetTools(PlanetView& planet, PlanetToolsState& state);

// The size and up axis the fields ask of a mesh file.
MeshLayout meshLayoutOf(const PlanetToolsState& state);

// Shows the outcome in the window's status line and prints it as one line on standard output.
void reportOutcome(PlanetToolsState& state, const FileResult& result);

// "1,234,000 / 5,000,000 droplets (24.6%)", or "Erosion done: 5,000,000 droplets" once the budget is spent.
std::string erosionProgressText(int64_t dropletsSimulated, int64_t maxErosionDroplets);

// New offsets for the continents, the mountains and the mask, each within its slider's range.
void randomizeOffsets(PlanetSettings& settings, std::mt19937& random);
