#include "batch/MemoryFit.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/resource.h>

#include "io/NumberText.h"

namespace {

// The model, in bytes a grid point, measured with `/usr/bin/time -v` (maximum resident set size) of
// geodrome-batch at details 1000, 2048, 4096 and 8192 (README, "Memory"): what each stage holds at its
// peak, taken a little above the measured figure. The fast path keeps positions alone until a file needs
// vertex records (PlanetModel::positionsOnly).
constexpr double kFixedBytes = 64e6; // the program, its libraries and threads: 44 MB measured
// Positions, the droplets' marks and brush: 19.7 a point with a heightmap (below) at details 1000 to 8192.
constexpr double kErosionPerPoint = 18.0;
// The reference path keeps vertex records, the index array and a brush list a vertex.
constexpr double kReferencePerPoint = 300.0;
// Recording the erosion maps: the flow and deposit, and the uneroded positions their wear is measured from.
constexpr double kRecordedMapsPerPoint = 20.0;
// The heights the equirectangular images and sampled faces read (2048: 1.8 a point above the cube faces).
constexpr double kHeightsPerPoint = 2.5;
// The erosion maps' point values (flow, wear, deposit) while they are written: 29.6 measured at 2048 with
// the recorded maps.
constexpr double kMapValuesPerPoint = 12.0;
// The vertex records made for the files that need normals, with each mesh writer's own arrays: 72 a point
// measured at detail 1000 for the GLB, OBJ, PLY and STL, welded or not (the writers stream the grid's
// triangles and its welded surface), and for the colour and normal maps and faces; 195 textured, 253
// textured and welded (the textured copy is held whole).
constexpr double kMeshPerPoint = 86.0;
constexpr double kTexturedMeshPerPoint = 200.0;
constexpr double kTexturedWeldedMeshPerPoint = 280.0;
constexpr double kSurfaceMapPerPoint = 90.0;
// Bytes an image pixel where a writer holds more than a row: the GeoTIFF (90 MB measured for 8192 x 4096
// at detail 2048) and the erosion maps (40 MB for the same).
constexpr double kGeoTiffPerPixel = 4.0;
constexpr double kErosionMapsPerPixel = 2.0;
// A textured mesh's colour and tangent-space normal maps (at most 16 a pixel measured at detail 600 with
// 2400 x 1200 maps, welded).
constexpr double kTextureMapsPerPixel = 24.0;

bool given(const std::string& path) {
    return !path.empty();
}

// The largest of what the files asked for add to the planet's arrays, in bytes a point, and per pixel of
// the equirectangular images.
struct FilesNeed {
    double perPoint = 0.0;
    double perPixel = 0.0;
};

FilesNeed filesNeed(const HeadlessOptions& o, double held) {
    FilesNeed need;
    auto atLeast = [&](double perPoint) { need.perPoint = std::max(need.perPoint, perPoint); };
    if (given(o.heightmap) || given(o.raw16) || given(o.geotiff) || given(o.cubeFaces))
        atLeast(held + kHeightsPerPoint);
    if (given(o.geotiff)) need.perPixel = std::max(need.perPixel, kGeoTiffPerPixel);
    if (given(o.erosionMaps)) {
        atLeast(held + kMapValuesPerPoint + kHeightsPerPoint);
        need.perPixel = std::max(need.perPixel, kErosionMapsPerPixel);
    }
    const double maps = given(o.erosionMaps) ? kRecordedMapsPerPoint : 0.0;
    const double mesh =
        o.textured ? (o.weld ? kTexturedWeldedMeshPerPoint : kTexturedMeshPerPoint) : kMeshPerPoint;
    if (given(o.glb) || given(o.obj) || given(o.ply)) {
        atLeast(maps + mesh);
        if (o.textured) need.perPixel = std::max(need.perPixel, kTextureMapsPerPixel);
    }
    if (given(o.stl)) atLeast(maps + kMeshPerPoint);
    if (given(o.colourMap) || given(o.normalMap) || given(o.colourFaces) || given(o.normalFaces))
        atLeast(maps + kSurfaceMapPerPoint);
    return need;
}

// A number of bytes from a "Name:   1234 kB" line of a /proc file; nullopt when it is not there.
std::optional<double> procKilobytes(const char* path, const std::string& name) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string key;
        double value = 0.0;
        if (words >> key >> value && key == name + ":") return value * 1024.0;
    }
    return std::nullopt;
}

// The room a limit leaves above what the process holds of it; nullopt when it is not set.
std::optional<double> roomUnderLimit(int resource, const char* heldName) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    const double held = procKilobytes("/proc/self/status", heldName).value_or(0.0);
    return std::max(0.0, double(limit.rlim_cur) - held);
}

} // namespace

double expectedPeakBytes(const HeadlessOptions& options, int32_t detail, ComputePath path) {
    const double points = 6.0 * double(detail) * double(detail);
    const double maps = given(options.erosionMaps) ? kRecordedMapsPerPoint : 0.0;
    const double erosion = (path == ComputePath::Fast ? kErosionPerPoint : kReferencePerPoint) + maps;
    const FilesNeed files = filesNeed(options, erosion);
    const double width = double(options.heightmapWidth);
    return kFixedBytes + points * std::max(erosion, files.perPoint) + width * (width / 2.0) * files.perPixel;
}

std::optional<double> availableBytes() {
    std::optional<double> room = procKilobytes("/proc/meminfo", "MemAvailable");
    for (const std::optional<double> limited :
         {roomUnderLimit(RLIMIT_AS, "VmSize"), roomUnderLimit(RLIMIT_DATA, "VmData")})
        if (limited) room = room ? std::min(*room, *limited) : *limited;
    return room;
}

std::string memoryFitProblem(double needed, std::optional<double> available, int32_t detail) {
    if (!available || needed <= *available) return {};
    return "Not enough memory for Mesh Detail " + std::to_string(detail) +
           " and the files asked for: it needs about " + megabytesText(needed) + ", and " +
           megabytesText(*available) + " is available; nothing was built or written.";
}
