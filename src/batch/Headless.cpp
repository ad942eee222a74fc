#include "batch/Headless.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <limits>
#include <unistd.h>

#include "io/NumberText.h"
#include "io/PlanetFiles.h"
#include "io/Presets.h"
#include "planet/ComputePath.h"
#include "planet/OutOfMemory.h"
#include "planet/PlanetModel.h"
#include "planet/SettingsTable.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// "0:07", "12:45", "3:02:10"
std::string clockTime(double seconds) {
    const int64_t total = int64_t(seconds + 0.5);
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", (long long)(total / 3600),
                      (long long)(total / 60 % 60), (long long)(total % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", (long long)(total / 60), (long long)(total % 60));
    return text;
}

const char* description(BatchEntry entry) {
    if (entry == BatchEntry::GeodromeBatch)
        return "geodrome-batch builds a planet from noise, wears it down with hydraulic erosion and writes\n"
               "the files asked for. It needs no display, no GPU and no GL libraries, and takes the options\n"
               "of geodrome --headless (--headless itself is accepted and changes nothing).";
    return "Geodrome builds a planet from noise and wears it down with hydraulic erosion.\n"
           "With no arguments it opens its window. With --headless it builds the planet, runs the whole "
           "erosion\n"
           "budget and writes the files asked for, with no window and no GPU.";
}

std::string footer(BatchEntry entry) {
    const bool batch = entry == BatchEntry::GeodromeBatch;
    return std::string("Example:\n") +
           (batch ? "  geodrome-batch --preset planet.json --detail 200 --glb planet.glb \\\n"
                    "                 --heightmap planet.png --heightmap-width 4096\n"
                  : "  geodrome --headless --preset planet.json --detail 200 --glb planet.glb \\\n"
                    "           --heightmap planet.png --heightmap-width 4096\n") +
           "\nExit status: 0 when every file was written; 1 when a file could not be written or the\n"
           "planet could not be built; 2 for a bad option, value or preset.";
}

// "2 to 1000"
std::string rangeText(Range<int32_t> range) {
    return std::to_string(range.lo) + " to " + std::to_string(range.hi);
}

class ProgressBar {
public:
    ProgressBar(std::ostream& err, bool shown, int64_t budget) : mErr(err), mShown(shown), mBudget(budget) {}

    void update(int64_t done, bool last = false) {
        if (!mShown) return;
        const auto now = Clock::now();
        if (!last && now - mLastDrawn < kRedrawInterval) return;
        mLastDrawn = now;
        mErr << '\r' << progressLine(done, mBudget, secondsSince(mStart)) << (last ? "\n" : "") << std::flush;
    }

private:
    std::ostream& mErr;
    bool mShown;
    int64_t mBudget;
    Clock::time_point mStart = Clock::now();
    Clock::time_point mLastDrawn{};
};

std::string mb(double bytes) {
    return fixed(bytes / 1e6, 0) + " MB";
}

bool buildPlanet(PlanetModel& planet, const HeadlessOptions& options, std::ostream& out, std::ostream& err) {
    const auto start = Clock::now();
    if (!ranWithinMemory([&] { planet.generate(); })) {
        // Roughly what the arrays and the brush need, so the message can say why: a 60-byte vertex and
        // six indices each, and the brush (a list a vertex on the reference path, compact on the fast).
        const double vertices = 6.0 * double(planet.meshDetail) * planet.meshDetail;
        const double bytesPerVertex = computePath() == ComputePath::Fast ? 85.0 : 300.0;
        err << "Not enough memory to build the planet at Mesh Detail " << planet.meshDetail << " (about "
            << mb(vertices * bytesPerVertex) << ")." << std::endl;
        return false;
    }
    if (!options.quiet)
        out << "Built the planet at Mesh Detail " << planet.meshDetail << ": "
            << withThousands(int64_t(planet.vertices.size())) << " vertices, in "
            << fixed(secondsSince(start), 3) << " s" << std::endl;
    return true;
}

void erode(PlanetModel& planet, const HeadlessOptions& options, std::ostream& out, std::ostream& err,
           bool showProgress) {
    // The window's batch size, so the droplets run in the window's order; only the last batch is cut
    // short, so the budget is met exactly.
    const int32_t batch = PlanetSettings{}.dropletsPerBatch;
    const int64_t budget = planet.maxErosionDroplets;
    ProgressBar bar(err, showProgress && !options.quiet && budget > 0, budget);
    const auto start = Clock::now();
    planet.dropletsSimulated = 0;
    while (planet.dropletsSimulated < budget) {
        planet.dropletsPerBatch = int32_t(std::min<int64_t>(batch, budget - planet.dropletsSimulated));
        if (!planet.simulateBatch()) break;
        bar.update(planet.dropletsSimulated);
    }
    bar.update(planet.dropletsSimulated, true);
    // Normals do not steer the droplets, so computing them once at the end gives what every batch would.
    planet.computeNormals();
    if (options.quiet) return;
    const double seconds = secondsSince(start);
    out << "Eroded " << withThousands(planet.dropletsSimulated) << " droplets in " << fixed(seconds, 2)
        << " s";
    if (planet.dropletsSimulated > 0 && seconds > 0.0)
        out << " (" << withThousands(int64_t(planet.dropletsSimulated / seconds)) << " droplets per second)";
    out << std::endl;
}

} // namespace

std::string progressLine(int64_t done, int64_t budget, double seconds) {
    constexpr int kBarWidth = 24;
    const double fraction = budget > 0 ? std::clamp(double(done) / double(budget), 0.0, 1.0) : 1.0;
    const int filled = int(fraction * kBarWidth);
    std::string line = "Eroding [" + std::string(size_t(filled), '#') +
                       std::string(size_t(kBarWidth - filled), '.') + "] " + withThousands(done) + " / " +
                       withThousands(budget) + "  " + fixed(fraction * 100.0, 1) + "%";
    const double rate = seconds > 0.0 ? double(done) / seconds : 0.0;
    if (rate > 0.0) {
        line += "  " + withThousands(int64_t(rate)) + "/s  ";
        line += done >= budget ? clockTime(seconds) + " taken"
                               : clockTime(double(budget - done) / rate) + " left";
    } else {
        line += "  --/s  --:-- left";
    }
    return line;
}

// A usage error: the problem, the pointer to --help, and the status that says so.
std::nullopt_t usageError(std::ostream& err, int& exitCode, const std::string& problem) {
    err << problem << "\nRun with --help for more information." << std::endl;
    exitCode = kExitUsage;
    return std::nullopt;
}

std::optional<HeadlessOptions> parseCommandLine(int argc, const char* const* argv, std::ostream& out,
                                                std::ostream& err, int& exitCode, BatchEntry entry) {
    HeadlessOptions options;
    CLI::App app(description(entry), entry == BatchEntry::GeodromeBatch ? "geodrome-batch" : "geodrome");
    app.footer(footer(entry));
    app.get_formatter()->column_width(28);
    app.allow_extras(); // reported below, with a word about --headless

    // Without a description the range would be printed into every option's type name.
    const auto inRange = [](int32_t lo, int32_t hi) { return CLI::Range(lo, hi).description(""); };
    bool headless = false;
    app.add_flag("--headless", headless, "Build, erode and export with no window and no GPU");
    app.add_option("--preset", options.preset, "Start from this preset (keys left out keep their defaults)")
        ->type_name("FILE");
    const Range<int32_t> details = intClamp(settingOf(&PlanetSettings::meshDetail));
    app.add_option("--detail", options.detail,
                   "Mesh Detail, " + rangeText(details) + " (default: the preset's, or " +
                       std::to_string(PlanetSettings{}.meshDetail) + ")")
        ->type_name("N");
    app.add_option("--droplets", options.droplets, "Erosion budget in droplets (default 5,000,000)")
        ->type_name("N")
        ->check(inRange(0, std::numeric_limits<int32_t>::max()));
    app.add_option("--glb", options.glb, "Write the mesh as glTF 2.0 binary")->type_name("FILE");
    app.add_option("--obj", options.obj, "Write the mesh as Wavefront OBJ (with vertex colours)")
        ->type_name("FILE");
    app.add_option("--ply", options.ply, "Write the mesh as binary PLY (with vertex colours)")
        ->type_name("FILE");
    app.add_option("--heightmap", options.heightmap, "Write a 16-bit equirectangular heightmap PNG")
        ->type_name("FILE");
    CLI::Option* width = app.add_option("--heightmap-width", options.heightmapWidth,
                                        "Heightmap width, " + rangeText(kHeightmapWidthRange) +
                                            " (default 2048); its height is half")
                             ->type_name("W")
                             ->check(inRange(kHeightmapWidthRange.lo, kHeightmapWidthRange.hi));
    app.add_option("--cube-faces", options.cubeFaces,
                   "Write the six cube faces as PREFIX_face0.png ... _face5.png")
        ->type_name("PREFIX");
    app.add_flag("-q,--quiet", options.quiet, "Print only problems: no progress, no summaries");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        exitCode = app.exit(e, out, err) == 0 ? 0 : kExitUsage;
        return std::nullopt;
    }
    const std::vector<std::string> extras = app.remaining();
    if (!headless && entry == BatchEntry::GeodromeHeadless) {
        std::string given = extras.empty() ? std::string() : extras.front();
        for (const CLI::Option* option : app.get_options())
            if (given.empty() && option->count() > 0) given = option->get_name();
        return usageError(err, exitCode,
                          "\"" + given +
                              "\" needs --headless: with arguments geodrome runs in batch mode, "
                              "with none it opens its window.");
    }
    if (!extras.empty()) return usageError(err, exitCode, "Unexpected argument \"" + extras.front() + "\".");
    if (width->count() > 0 && options.heightmap.empty())
        return usageError(err, exitCode, "--heightmap-width needs --heightmap, the file to write.");
    for (const std::string* path :
         {&options.glb, &options.obj, &options.ply, &options.heightmap, &options.cubeFaces})
        if (!path->empty()) return options;
    return usageError(
        err, exitCode,
        "Nothing to write: give at least one of --glb, --obj, --ply, --heightmap, --cube-faces.");
}

int runHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err, bool showProgress) {
    PlanetModel planet;
    if (!options.preset.empty()) {
        const FileResult loaded = loadPreset(options.preset, planet);
        if (!loaded.ok) {
            err << loaded.message << std::endl;
            return kExitUsage;
        }
        if (!options.quiet) out << loaded.message << std::endl;
    }
    if (options.detail) {
        const Range<int32_t> range = intClamp(settingOf(&PlanetSettings::meshDetail));
        planet.meshDetail = clampToRange(*options.detail, range);
        if (planet.meshDetail != *options.detail)
            err << "--detail " << *options.detail << " is outside " << rangeText(range) << "; using "
                << planet.meshDetail << ", as the controls would." << std::endl;
    }
    if (options.droplets) planet.maxErosionDroplets = *options.droplets;

    if (!buildPlanet(planet, options, out, err)) return kExitFailed;
    erode(planet, options, out, err, showProgress);

    int status = kExitWritten;
    auto report = [&](const FileResult& result) {
        if (!result.ok) {
            err << result.message << std::endl;
            status = kExitFailed;
        } else if (!options.quiet) {
            out << result.message << std::endl;
        }
    };
    if (!options.glb.empty()) report(writeMesh(planet, options.glb, MeshFormat::Glb));
    if (!options.obj.empty()) report(writeMesh(planet, options.obj, MeshFormat::Obj));
    if (!options.ply.empty()) report(writeMesh(planet, options.ply, MeshFormat::Ply));
    if (!options.heightmap.empty()) report(writeHeightmap(planet, options.heightmap, options.heightmapWidth));
    if (!options.cubeFaces.empty()) report(writeCubeFaces(planet, options.cubeFaces));
    return status;
}

int runCommandLine(int argc, char** argv, BatchEntry entry) {
    int exitCode = 0;
    const std::optional<HeadlessOptions> options =
        parseCommandLine(argc, argv, std::cout, std::cerr, exitCode, entry);
    if (!options) return exitCode;
    return runHeadless(*options, std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0);
}
