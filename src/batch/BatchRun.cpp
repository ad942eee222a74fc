#include "batch/BatchRun.h"

#include <chrono>
#include <memory>
#include <ostream>
#include <system_error>
#include <utility>

#include "batch/MemoryFit.h"
#include "batch/OutputChecks.h"
#include "batch/SettingOptions.h"
#include "batch/StartPreset.h"
#include "batch/TerminalProgress.h"
#include "batch/TilePart.h"
#include "io/ErosionMapExport.h"
#include "io/NumberText.h"
#include "io/PlanetFiles.h"
#include "io/Presets.h"
#include "io/SurfaceMaps.h"
#include "planet/ComputePath.h"
#include "planet/OutOfMemory.h"
#include "planet/PlanetModel.h"
#include "planet/SettingsTable.h"
#include "planet/WorkerCount.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The options over the preset: Mesh Detail, the budget, the erosion maps' record and each setting given,
// with a note for each value pulled into its range. False when the preset cannot be loaded.
bool applyOptions(PlanetModel& planet, const HeadlessOptions& options, std::ostream& out, std::ostream& err) {
    if (!options.preset.empty() && !loadStartPreset(options.preset, planet.settings,
                                                    options.quiet ? nullptr : &out, err, SettingsUse::Batch))
        return false;
    if (options.detail) {
        const Range<int32_t> range = batchMeshDetails();
        planet.settings.meshDetail = clampToRange(*options.detail, range);
        if (planet.settings.meshDetail != *options.detail)
            err << "--detail "
                << (options.detailTyped.empty() ? std::to_string(*options.detail) : options.detailTyped)
                << " is outside " << rangeText(range) << "; using " << planet.settings.meshDetail
                << ", as the controls would." << std::endl;
    }
    if (options.droplets) planet.settings.maxErosionDroplets = *options.droplets;
    if (options.dropletsPerPoint) {
        bool limited = false;
        const int32_t n = planet.settings.meshDetail;
        planet.settings.maxErosionDroplets = dropletBudgetOfPoints(*options.dropletsPerPoint, n, limited);
        if (limited)
            err << "--droplets-per-point " << options.dropletsPerPointTyped << " at Mesh Detail " << n
                << " is beyond the budget's "
                << rangeText(intClamp(settingOf(&PlanetSettings::maxErosionDroplets))) << "; using "
                << withThousands(planet.settings.maxErosionDroplets) << "." << std::endl;
    }
    planet.recordErosionMaps = !options.erosionMaps.empty();
    for (const HeadlessOptions::Setting& setting : options.settings) {
        const SettingField& field = *findSetting(setting.name);
        std::string note;
        readSettingValue(field, setting.json, planet.settings,
                         note); // checked when the command line was read
        if (!note.empty())
            err << optionName(field) << " " << (setting.typed.empty() ? setting.json : setting.typed) << " "
                << note << ", as the controls would." << std::endl;
    }
    return true;
}

bool buildPlanet(PlanetModel& planet, const HeadlessOptions& options, std::ostream& out, std::ostream& err) {
    const auto start = Clock::now();
    if (!ranWithinMemory([&] { planet.generate(); })) {
        // What the run was expected to need (MemoryFit.h), so the message can say why.
        err << "Not enough memory to build the planet at Mesh Detail " << planet.settings.meshDetail
            << " (about "
            << megabytesText(expectedPeakBytes(options, planet.settings.meshDetail, planet.path())) << ")."
            << std::endl;
        return false;
    }
    if (!options.quiet)
        out << "Built the planet at Mesh Detail " << planet.settings.meshDetail << ": "
            << withThousands(int64_t(planet.pointCount())) << " vertices, in "
            << fixedText(secondsSince(start), 3) << " s" << std::endl;
    return true;
}

// False when memory ran out on the way (a droplet's scratch, a worker thread, the normals).
bool erode(PlanetModel& planet, const HeadlessOptions& options, std::ostream& out, std::ostream& err,
           bool showProgress) {
    // Where the batches end changes nothing (simulateBatch): this size only keeps the bar moving.
    const int32_t perFrame = planet.settings.dropletsPerBatch;
    planet.settings.dropletsPerBatch = PlanetSettings{}.dropletsPerBatch;
    const int64_t budget = planet.settings.maxErosionDroplets;
    const bool barShown = showProgress && !options.quiet && budget > 0;
    TerminalBar bar(err, barShown);
    auto update = [&](bool last) {
        bar.update(last,
                   [&](double seconds) { return progressLine(planet.dropletsSimulated, budget, seconds); });
    };
    const auto start = Clock::now();
    const bool ran = ranWithinMemory([&] {
        // A tenth of a second of batches at a time: the bar moves as often as it is drawn.
        while (planet.simulateBatchesFor(0.1)) update(false);
        if (planet.fault) return; // nothing more is said of a terrain that can't be trusted
        planet.settings.dropletsPerBatch = perFrame;
        update(true);
        // Normals do not steer the droplets, so computing them once at the end gives what every batch
        // would.
        planet.computeNormals();
    });
    if (!ran) {
        err << (barShown ? "\n" : "") << "Not enough memory to erode the planet at Mesh Detail "
            << planet.settings.meshDetail << " (after " << withThousands(planet.dropletsSimulated)
            << " droplets); nothing was written." << std::endl;
        return false;
    }
    if (options.quiet || planet.fault) return true;
    const double seconds = secondsSince(start);
    out << "Eroded " << withThousands(planet.dropletsSimulated) << " droplets in " << fixedText(seconds, 2)
        << " s";
    if (planet.dropletsSimulated > 0 && seconds > 0.0)
        out << " (" << withThousands(int64_t(planet.dropletsSimulated / seconds)) << " droplets per second)";
    out << std::endl;
    return true;
}

// True when a file asked for needs the vertex records' normals (the meshes, the colour and normal maps),
// not the heights alone.
bool needsVertices(const HeadlessOptions& options) {
    for (const std::string* path :
         {&options.glb, &options.obj, &options.ply, &options.stl, &options.colourMap, &options.normalMap,
          &options.colourFaces, &options.normalFaces})
        if (!path->empty()) return true;
    return false;
}

// The erosion is over: its brush and scratch go, and a planet of positions alone gets its vertex records
// once when a file needs them (else each such file would make its own). Without the memory for them each
// file still tries for itself, and says so if it cannot.
void readyForFiles(PlanetModel& planet, const HeadlessOptions& options) {
    planet.releaseErosionScratch();
    if (needsVertices(options)) ranWithinMemory([&] { planet.makeVertices(); });
}

// Writes every file asked for, in the order of the options' help, each outcome said as it ends.
// Returns kExitFailed when any could not be written.
int writeFiles(const ExportSource& source, const HeadlessOptions& options, std::ostream& out,
               std::ostream& err, bool showProgress) {
    int status = kExitWritten;
    auto report = [&](const FileResult& result) {
        if (!result.ok) {
            err << result.message << std::endl;
            status = kExitFailed;
        } else if (!options.quiet) {
            out << result.message << std::endl;
        }
    };
    // A bar for the images, which can take minutes at their largest; meshes are written in seconds.
    auto imageProgress = [&](const std::string& path) -> PngProgress {
        if (!showProgress || options.quiet) return nullptr;
        auto bar = std::make_shared<TerminalBar>(err, true);
        return [bar, path](int32_t rows, int32_t height) {
            bar->update(rows >= height,
                        [&](double seconds) { return writingLine(path, rows, height, seconds); });
        };
    };
    const MeshLayout& layout = options.meshLayout;
    const int32_t textureWidth = options.textured ? options.heightmapWidth : 0;
    if (!options.glb.empty())
        report(writeMesh(source, options.glb, MeshFormat::Glb, options.weld, layout, textureWidth));
    if (!options.obj.empty())
        report(writeMesh(source, options.obj, MeshFormat::Obj, options.weld, layout, textureWidth));
    if (!options.ply.empty())
        report(writeMesh(source, options.ply, MeshFormat::Ply, options.weld, layout, textureWidth));
    if (!options.stl.empty()) report(writeMesh(source, options.stl, MeshFormat::Stl, false, layout));
    if (!options.heightmap.empty())
        report(writeHeightmap(source, options.heightmap, options.heightmapWidth,
                              imageProgress(options.heightmap), options.tiling));
    if (!options.geotiff.empty())
        report(writeGeoTiff(source, options.geotiff, options.heightmapWidth, imageProgress(options.geotiff),
                            options.tiling));
    if (!options.raw16.empty())
        report(writeRaw16(source, options.raw16, options.heightmapWidth, imageProgress(options.raw16),
                          options.tiling));
    if (!options.cubeFaces.empty())
        report(writeCubeFaces(source, options.cubeFaces, options.faceSize,
                              imageProgress(options.cubeFaces + "_face*.png")));
    const SurfaceMap normalMap = options.tangentNormals ? SurfaceMap::TangentNormal : SurfaceMap::Normal;
    for (const auto& [path, map] :
         {std::pair{&options.colourMap, SurfaceMap::Colour}, std::pair{&options.normalMap, normalMap}})
        if (!path->empty())
            report(writeSurfaceMap(source, *path, map, options.heightmapWidth, imageProgress(*path),
                                   options.tiling));
    for (const auto& [prefix, map] :
         {std::pair{&options.colourFaces, SurfaceMap::Colour}, std::pair{&options.normalFaces, normalMap}})
        if (!prefix->empty())
            report(writeSurfaceFaces(source, *prefix, map, options.faceSize,
                                     imageProgress(surfaceFacePath(map)(*prefix, 0) + " ...")));
    if (!options.erosionMaps.empty())
        report(writeErosionMaps(source, options.erosionMaps, options.heightmapWidth,
                                imageProgress(erosionMapPath(options.erosionMaps, 0) + " ..."),
                                options.tiling));
    if (!options.erosionMaps.empty() && !options.geotiff.empty())
        report(writeErosionGeoTiffs(source, options.erosionMaps, options.heightmapWidth,
                                    imageProgress(erosionGeoTiffPath(options.erosionMaps, 0) + " ..."),
                                    options.tiling));
    return status;
}

// The terrain can no longer be trusted: nothing is written.
int stopOnDropletFault(DropletFault fault, std::ostream& out) {
    if (fault == DropletFault::BrokenHeights) out << "Error in calculating heights!" << std::flush;
    return kExitFailed;
}

int runStages(const HeadlessOptions& options, std::ostream& out, std::ostream& err, bool showProgress) {
    if (options.threads) setWorkerCount(*options.threads);
    PlanetModel planet(computePathFromEnvironment());
    // Batch mode never shows the planet: on the fast path it is kept as positions alone until a file
    // needs more.
    planet.positionsOnly = true;
    if (!applyOptions(planet, options, out, err)) return kExitUsage;
    // Before any work: the detail is the one the planet will have, the preset's included.
    if (const std::string problem = meshLimitProblem(options, planet.settings.meshDetail); !problem.empty()) {
        err << problem << std::endl;
        return kExitFailed;
    }
    if (options.tiling && options.tiling->only) {
        // One tile of an uneroded planet: the points it reads alone.
        const std::optional<PlanetPart> part = buildTilePart(planet.settings, options, out, err);
        if (!part) return kExitFailed;
        return writeFiles(exportSourceOf(planet.settings, *part), options, out, err, showProgress);
    }
    const std::string tooBig =
        memoryFitProblem(expectedPeakBytes(options, planet.settings.meshDetail, planet.path()),
                         availableBytes(), planet.settings.meshDetail);
    if (!tooBig.empty()) {
        err << tooBig << std::endl;
        return kExitUsage;
    }
    if (!buildPlanet(planet, options, out, err)) return kExitFailed;
    if (!erode(planet, options, out, err, showProgress)) return kExitFailed;
    if (planet.fault) return stopOnDropletFault(*planet.fault, out);
    readyForFiles(planet, options);
    return writeFiles(exportSourceOf(planet), options, out, err, showProgress);
}

} // namespace

int runHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err, bool showProgress) {
    // Every stage says what ran out of memory in its own words; this is the last line for any other
    // allocation on the way, so that running out never ends in an abort.
    try {
        return runStages(options, out, err, showProgress);
    } catch (const std::bad_alloc&) {
    } catch (const std::system_error&) {
    }
    err << "Not enough memory to go on; the files not yet written were not written." << std::endl;
    return kExitFailed;
}
