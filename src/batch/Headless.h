#pragma once
// Batch mode: `geodrome --headless ...` or `geodrome-batch ...` builds a planet, runs its whole erosion
// budget and writes the requested files, with no window and no GL. Every geodrome command line with
// arguments comes here (with none the program opens its window as always), and every geodrome-batch one.
// This library links no GL, GLFW, GLEW or X11, so geodrome-batch starts where those are absent.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "planet/PlanetSettings.h"

// Which program reads the command line: geodrome needs --headless before it runs in batch mode,
// geodrome-batch accepts --headless and ignores it.
enum class BatchEntry { GeodromeHeadless, GeodromeBatch };

struct HeadlessOptions {
    std::string preset; // a preset to start from; "" for the defaults
    std::optional<int32_t> detail;
    std::string detailTyped; // --detail as the user wrote it, for the note when it is pulled into range
    std::optional<int32_t> droplets; // the erosion budget; the planet's own when not given
    std::optional<unsigned> threads; // how many threads the work spreads over (workerCount)
    std::string glb;
    std::string obj;
    std::string ply;
    std::string stl;   // always welded
    bool weld = false; // the GLB, OBJ and PLY meshes as one closed surface
    std::string heightmap;
    int32_t heightmapWidth = 2048;
    std::string cubeFaces; // path prefix of the six face images
    std::string colourMap; // equirectangular, heightmapWidth wide, as the heightmap
    std::string normalMap;
    std::string colourFaces; // path prefixes of six face images each
    std::string normalFaces;
    std::string erosionMaps; // path prefix of the three erosion maps; recorded only when given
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

// Reads the command line. Returns the options to run with, or nothing when the program should end at
// once with `exitCode` (0 after --help or --version; kExitUsage after a usage error, which is explained
// on `err`). Outputs are checked before anything runs: each has a name, the extension its option writes
// and a file of its own.
std::optional<HeadlessOptions> parseCommandLine(int argc, const char* const* argv, std::ostream& out,
                                                std::ostream& err, int& exitCode,
                                                BatchEntry entry = BatchEntry::GeodromeHeadless);

// Builds, erodes and exports. Outcomes go to `out`, problems to `err`; the progress bar, redrawn in
// place, goes to `err` only when `showProgress` is set (a terminal is watching).
int runHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err, bool showProgress);

// Loads what a --preset argument names into `settings`: a file, a shipped preset's name, or "default"
// (every setting at its default), in that order. Says what was loaded on `out` when given, and each
// value pulled into its range on `err`. False, with the problem on `err` and `settings` unchanged, when
// it cannot be loaded.
bool loadStartPreset(const std::string& given, PlanetSettings& settings, std::ostream* out,
                     std::ostream& err);

// main's entry for a command line with arguments: parse, then run.
int runCommandLine(int argc, char** argv, BatchEntry entry);

// One redraw of the erosion progress bar, without the leading carriage return.
std::string progressLine(int64_t done, int64_t budget, double seconds);
