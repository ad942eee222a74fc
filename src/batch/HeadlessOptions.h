#pragma once
// What a batch-mode command line asks for, read by CommandLine.h and run by BatchRun.h, and the exit
// statuses that end it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/Export.h"
#include "io/ImageTiles.h"
#include "io/MeshPlacement.h"

// Which program reads the command line: geodrome needs --headless before it runs in batch mode,
// geodrome-batch accepts --headless and ignores it.
enum class BatchEntry { GeodromeHeadless, GeodromeBatch };

struct HeadlessOptions {
    std::string preset; // a preset to start from; "" for the defaults
    std::optional<int32_t> detail;
    std::string detailTyped; // --detail as the user wrote it, for the note when it is pulled into range
    std::optional<int32_t> droplets; // the erosion budget; the planet's own when not given
    // The erosion budget as droplets a grid point (above 0), made a count at the run's Mesh Detail; not
    // given together with `droplets`.
    std::optional<double> dropletsPerPoint;
    std::string dropletsPerPointTyped; // as the user wrote it, for the note when the count is limited
    std::optional<unsigned> threads;   // how many threads the work spreads over (workerCount)
    std::string glb;
    std::string obj;
    std::string ply;
    std::string stl;       // always welded
    bool weld = false;     // the GLB, OBJ and PLY meshes as one closed surface
    MeshLayout meshLayout; // every mesh's size (--print-size) and up axis (--up)
    // The GLB, OBJ and PLY with texture coordinates and the colour and tangent-space normal maps,
    // heightmapWidth wide
    bool textured = false;
    std::string heightmap;
    std::string geotiff; // the heights as Float32, with the erosion maps' too when they are written
    std::string raw16;   // the heightmap's greys as raw numbers, and their side file
    int32_t heightmapWidth = 2048;
    std::string cubeFaces; // path prefix of the six face images
    std::string colourMap; // equirectangular, heightmapWidth wide, as the heightmap
    std::string normalMap;
    bool tangentNormals = false; // --normal-space tangent: the normal map and faces in tangent space
    std::string colourFaces;     // path prefixes of six face images each
    std::string normalFaces;
    int32_t faceSize = kFaceSizeOfMesh; // pixels across each face image of the three sets above
    std::string erosionMaps;            // path prefix of the three erosion maps; recorded only when given
    // --tiles: the equirectangular images above written as tiles; with --tile, one of them alone, of a
    // planet built only where that tile reads it (PlanetPart.h).
    std::optional<ImageTiling> tiling;
    bool quiet = false;
    bool openWindow = false; // `geodrome --preset FILE`: the window, started from the preset
    // Settings given as options (--inertia 0.1), each as the JSON a preset would hold for it, applied
    // over the preset in this order.
    struct Setting {
        std::string name;
        std::string json;
        std::string typed = {}; // as the user wrote it, for a note ("1e30 1e30 1e30")
    };
    std::vector<Setting> settings;
};

// Exit statuses.
inline constexpr int kExitWritten = 0;
inline constexpr int kExitFailed = 1; // a file could not be written, or the planet could not be built
inline constexpr int kExitUsage = 2;  // a bad option, value or preset
