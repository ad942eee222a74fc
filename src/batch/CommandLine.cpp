#include "batch/CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "batch/OutputChecks.h"
#include "batch/SettingOptions.h"
#include "io/ErosionMapExport.h"
#include "io/Export.h"
#include "io/ImageTiles.h"
#include "io/NumberText.h"
#include "io/Presets.h"
#include "io/SurfaceMaps.h"
#include "planet/SettingsTable.h"
#include "planet/WorkerCount.h"

namespace {

// Serves the help and the error text only; parseWorkerCount decides which counts are accepted.
constexpr Range<int32_t> kThreadCounts{1, int32_t(kMostWorkers)};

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
    // Starting from a std::string is what lets + join the pieces, since two char pointers cannot
    // be added.
    return std::string("Example:\n") +
           (batch ? "  geodrome-batch --preset planet.json --detail 200 --glb planet.glb \\\n"
                    "                 --heightmap planet.png --heightmap-width 4096\n"
                  : "  geodrome --headless --preset planet.json --detail 200 --glb planet.glb \\\n"
                    "           --heightmap planet.png --heightmap-width 4096\n") +
           "\nExit status: 0 when every file was written; 1 when a file could not be written or the\n"
           "planet could not be built; 2 for a bad option, value or preset; 130, 143 or 129 when SIGINT,\n"
           "SIGTERM or SIGHUP stopped it (the unfinished files removed).";
}

CLI::App& describe(CLI::App& app, BatchEntry entry) {
    app.footer(footer(entry));
    app.get_formatter()->column_width(28);
    app.allow_extras(); // reported after parsing, with a word about --headless
    app.set_version_flag("--version",
                         std::string(entry == BatchEntry::GeodromeBatch ? "geodrome-batch " : "geodrome ") +
                             GEODROME_VERSION);
    // Handing back the same app lets the call sit inside the call to addRunOptions.
    return app;
}

// A usage error: the problem, the pointer to --help, and the status that says so.
std::nullopt_t usageError(std::ostream& err, int& exitCode, const std::string& problem) {
    err << problem << "\nRun with --help for more information." << std::endl;
    exitCode = kExitUsage;
    // nullopt converts to an empty optional, so parseCommandLine can report a problem and return
    // in one statement.
    return std::nullopt;
}

// One setting's option: the table field it sets, the words typed for it, and CLI11's handle that
// tells whether it was given. CLI11 keeps a reference to `typed`, so an element must not move once
// its option is added.
struct SettingOption {
    const SettingField* field;
    std::vector<std::string> typed;
    CLI::Option* option = nullptr;
};

// The options as typed, before they are checked, and what CLI11 made of them.
struct Typed {
    bool headless = false;
    // Kept as text because CLI11's own number parsing would not read forms such as 5,000,000, and
    // because the error messages repeat the words as typed.
    std::string detail, droplets, dropletsPerPoint, width, threads, normalSpace, faceSize, printSize, up,
        tiles, tile;
    // The app owns the options behind these handles, so they are good only as long as it lives.
    CLI::Option* preset = nullptr;
    CLI::Option* widthOption = nullptr;
    CLI::Option* faceSizeOption = nullptr;
    // Each entry points at a path inside the HeadlessOptions being filled, which therefore must
    // neither move nor go before the checks are done.
    std::vector<OutputOption> outputs;
    std::vector<CLI::Option*> outputOptions; // one an output, in the same order
    OutputOption erosionGeoTiffs{};          // written when --erosion-maps and --geotiff are both given
    std::vector<SettingOption> settings;
};

// Adds the options of the run as a whole. Only --headless and --preset are stored in their final
// form here; the numbers wait as text for readRunNumbers. The ranges and defaults in the help are
// taken from the same constants and default settings the program runs with, so the help follows
// when they change.
void addRunOptions(CLI::App& app, HeadlessOptions& options, Typed& typed) {
    const Range<int32_t> details = batchMeshDetails();
    app.add_flag("--headless", typed.headless, "Build, erode and export with no window and no GPU");
    typed.preset = app.add_option("--preset", options.preset,
                                  "Start from this preset: a file, a shipped preset's name, or default "
                                  "(every setting a preset leaves out takes its default)")
                       ->type_name("FILE");
    app.add_option("--detail", typed.detail,
                   "Mesh Detail, " + rangeText(details) + " (default: the preset's, or " +
                       std::to_string(PlanetSettings{}.meshDetail) + ")")
        ->type_name("N");
    app.add_option("--droplets", typed.droplets,
                   "Erosion budget in droplets (default " +
                       withThousands(PlanetSettings{}.maxErosionDroplets) +
                       "; 5e6 and 5,000,000 are read too)")
        ->type_name("N");
    app.add_option("--droplets-per-point", typed.dropletsPerPoint,
                   "Erosion budget as droplets a grid point, a number above 0: that many times the 6 N^2 "
                   "points at Mesh Detail N, rounded, within the budget's range (the default budget is " +
                       fixedText(defaultDropletsPerPoint(), 2) + " a point at detail " +
                       std::to_string(PlanetSettings{}.meshDetail) + "); not with --droplets")
        ->type_name("X");
    app.add_option("--threads", typed.threads,
                   "Threads to work on, " + rangeText(kThreadCounts) +
                       " (default: every core it may use, or GEODROME_THREADS); the planet is the same with "
                       "any number")
        ->type_name("N");
}

// Adds an output's option, with its help, and keeps it for the checks. A file's help ends with the
// extension the option takes: "(FILE.glb)".
void addOutput(CLI::App& app, Typed& typed, const OutputOption& output, const std::string& help) {
    // The two lists grow together, one entry each, because outputsProblem pairs them by index. An
    // output added to one alone would shift the given marks of those after it.
    typed.outputs.push_back(output);
    const std::string named = output.extension ? help + " (FILE" + output.extension + ")" : help;
    // An output without an extension takes a prefix from which several file names are made, so its
    // help shows PREFIX instead of FILE.
    typed.outputOptions.push_back(
        app.add_option(output.name, *output.path, named)->type_name(output.extension ? "FILE" : "PREFIX"));
}

// The raw heightmap and its side file.
std::string raw16File(const std::string& path, int file) {
    // Number 0 is the raw file itself and any other number its JSON description; the --raw16
    // option is listed with 2 files.
    return file == 0 ? path : raw16DescriptionPath(path);
}

void addOutputOptions(CLI::App& app, HeadlessOptions& o, Typed& typed) {
    addOutput(app, typed, {"--glb", &o.glb, ".glb"}, "Write the mesh as glTF 2.0 binary");
    addOutput(app, typed, {"--obj", &o.obj, ".obj"}, "Write the mesh as Wavefront OBJ with vertex colours");
    addOutput(app, typed, {"--ply", &o.ply, ".ply"}, "Write the mesh as binary PLY with vertex colours");
    addOutput(app, typed, {"--stl", &o.stl, ".stl"},
              "Write the mesh as binary STL, welded into one closed surface");
    addOutput(app, typed, {"--heightmap", &o.heightmap, ".png"}, "Write a 16-bit equirectangular heightmap");
    addOutput(app, typed, {"--geotiff", &o.geotiff, ".tif"},
              "Write the heights as a Float32 GeoTIFF on the heightmap's grid, georeferenced on a sphere of "
              "Planet Radius (with --erosion-maps, the erosion maps too: PREFIX_flow.tif, _wear.tif, "
              "_deposit.tif)");
    addOutput(
        app, typed, {"--raw16", &o.raw16, ".raw", raw16File, 2},
        "Write the heightmap's 16-bit values as raw little-endian numbers for terrain importers, top row "
        "first, no header, with their size and scale in FILE.json");
    addOutput(app, typed, {"--cube-faces", &o.cubeFaces, nullptr, cubeFacePath},
              "Write the six cube faces as PREFIX_face0.png ... _face5.png");
    addOutput(app, typed, {"--colour-map", &o.colourMap, ".png"},
              "Write the planet's colours, unlit, as an 8-bit sRGB equirectangular map");
    addOutput(app, typed, {"--normal-map", &o.normalMap, ".png"},
              "Write the surface normals as an 8-bit equirectangular map");
    addOutput(app, typed, {"--colour-faces", &o.colourFaces, nullptr, colourFacePath},
              "Write the colours as six cube faces, PREFIX_colour_face0.png ... _face5.png");
    addOutput(app, typed, {"--normal-faces", &o.normalFaces, nullptr, normalFacePath},
              "Write the normals as six cube faces, PREFIX_normal_face0.png ... _face5.png");
    addOutput(app, typed, {"--erosion-maps", &o.erosionMaps, nullptr, erosionMapPath, kErosionMapCount},
              "Record where the droplets went and write 16-bit equirectangular maps of it: PREFIX_flow.png "
              "(water that flowed), PREFIX_wear.png (material worn away), PREFIX_deposit.png (material laid "
              "down)");
    typed.erosionGeoTiffs = {"--erosion-maps", &o.erosionMaps, nullptr, erosionGeoTiffPath, kErosionMapCount};
    typed.widthOption =
        app.add_option(
               "--heightmap-width", typed.width,
               "Width of the heightmap, the GeoTIFF, the raw heightmap, the colour and normal maps and "
               "the erosion maps (and of the --textured meshes' maps), " +
                   rangeText(kHeightmapWidthRange) + " (default " +
                   std::to_string(HeadlessOptions{}.heightmapWidth) + "); their height is half")
            ->type_name("W");
    app.add_option("--normal-space", typed.normalSpace,
                   "The frame of the --normal-map and --normal-faces normals: object (the planet's own, "
                   "the default) or tangent (the sphere's tangent frame at each pixel, OpenGL's green up, "
                   "as engines and Blender's normal-map node read)")
        ->type_name("tangent|object");
    typed.faceSizeOption =
        app.add_option("--face-size", typed.faceSize,
                       "Pixels across each image of --cube-faces, --colour-faces and --normal-faces, " +
                           rangeText(kCubeFaceSizeRange) +
                           ", the surface sampled at each pixel's centre as the maps are (default: a pixel "
                           "a vertex, as many across as the Mesh Detail)")
            ->type_name("N");
    app.add_option("--tiles", typed.tiles,
                   "Write the equirectangular images (--heightmap, --geotiff, --raw16, --colour-map, "
                   "--normal-map, --erosion-maps) as COLS x ROWS tiles, each " +
                       rangeText(kTileCountRange) +
                       " and at least a pixel: NAME_r0_c0.png ... (row r from the top, column c from the "
                       "left). Column c covers pixels floor(c W / COLS) to floor((c + 1) W / COLS) - 1, rows "
                       "likewise, so tiles differ by a pixel at most. All tiles are written or none. The "
                       "meshes and cube faces are written whole")
        ->type_name("COLSxROWS");
    app.add_option("--tile", typed.tile,
                   "With --tiles and --droplets 0: write tile R,C alone (row R, column C), building only the "
                   "points of the planet it reads, so that processes can share one planet's tiles; its "
                   "pixels are the whole run's. Writes --geotiff, --colour-map and --normal-map only (the "
                   "heightmap's greys need the whole planet's height range)")
        ->type_name("R,C");
    app.add_flag("--weld", o.weld,
                 "Weld the --glb, --obj and --ply meshes into one closed surface (--stl always is)");
    app.add_option("--print-size", typed.printSize,
                   "Scale every mesh so that its largest bounding-box extent, the object's size a slicer "
                   "shows, is MM millimetres, " +
                       rangeText(kPrintSizeRange) +
                       " (a GLB in metres, as glTF measures; default: the planet's own units, Planet Radius "
                       "times the unit sphere)")
        ->type_name("MM");
    app.add_option("--up", typed.up,
                   "The axis the pole runs along in the --obj, --ply and --stl meshes: y, the planet's own "
                   "frame (default), or z, up for slicers and for Blender's PLY and STL importers. A GLB "
                   "is always y, as glTF requires: z with --glb is refused")
        ->type_name("y|z");
    app.add_flag("--textured", o.textured,
                 "Give the --glb, --obj and --ply meshes texture coordinates and their maps: the colour map "
                 "and the tangent-space normal map, --heightmap-width wide (embedded in the GLB; beside "
                 "the OBJ, with its .mtl, and the PLY as STEM_colour.png and STEM_normal.png). --stl stays "
                 "untextured");
    app.add_flag("-q,--quiet", o.quiet, "Print only problems: no progress, no summaries");
}

void addSettingOptions(CLI::App& app, Typed& typed) {
    // The list is filled completely before any option is bound to it. Binding in this loop would
    // leave CLI11 with references to freed memory as soon as push_back moved the elements to a
    // larger block.
    for (const SettingField& field : settingFields())
        if (hasSettingOption(field)) typed.settings.push_back({&field, {}});
    for (SettingOption& setting : typed.settings) {
        // The type of the member decides how many words the option takes: three for a vec3, one
        // for everything else. The count has to be fixed, because CLI11 lets an option bound to a
        // vector take as many words as follow it.
        const bool vec3 = std::holds_alternative<glm::vec3 PlanetSettings::*>(setting.field->member);
        setting.option =
            app.add_option(optionName(*setting.field), setting.typed, settingHelp(*setting.field))
                ->group("Settings, over the preset's (as in the windows; see the README)")
                ->type_name(vec3 ? "X Y Z" : "VALUE")
                ->expected(vec3 ? 3 : 1);
    }
}

// geodrome runs in batch mode only with --headless; with --preset FILE alone it opens its window from
// the preset (`openWindow`). "" or the problem.
std::string headlessProblem(const CLI::App& app, const Typed& typed, BatchEntry entry, bool& openWindow) {
    const std::vector<std::string> extras = app.remaining();
    // The window opens only for --preset with nothing beside it: one unknown word or one other
    // option makes this false.
    bool onlyPreset = typed.preset->count() > 0 && extras.empty();
    for (const CLI::Option* option : app.get_options())
        if (option != typed.preset && option->count() > 0) onlyPreset = false;
    // This comes before the window is considered, so geodrome-batch with --preset alone stays in
    // batch mode and is later refused for having nothing to write.
    if (typed.headless || entry != BatchEntry::GeodromeHeadless) return {};
    if (onlyPreset) {
        openWindow = true;
        return {};
    }
    // The message names the first unknown word, or else the first option given other than
    // --preset. Options are searched in the order they were added, not as typed: "geodrome --glb
    // a.glb --detail 200" names --detail.
    std::string given = extras.empty() ? std::string() : extras.front();
    for (const CLI::Option* option : app.get_options())
        if (given.empty() && option != typed.preset && option->count() > 0) given = option->get_name();
    return "\"" + given +
           "\" needs --headless: with arguments geodrome runs in batch mode, "
           "with none it opens its window (--preset FILE alone opens it from a preset).";
}

// One whole-number option as the user typed it, read into `value` if it is a whole number within
// `range`; "" or the problem.
std::string readWholeOption(const char* name, const std::string& typed, Range<int32_t> range,
                            int32_t& value) {
    const std::string expected = "expected a whole number from " + rangeWithThousands(range);
    const std::optional<double> number = readNumber(typed);
    // A value such as 5e6 passes because it is whole, while 2.5 is refused. NaN is refused too, as
    // it is not equal to itself.
    if (!number || std::floor(*number) != *number) return std::string(name) + " " + typed + ": " + expected;
    // The range is tested on the double, before the conversion: turning 3e9 into an int32_t first
    // would be undefined. `value` is left untouched when there is a problem.
    if (*number < range.lo || *number > range.hi) return std::string(name) + " " + typed + ": " + expected;
    value = int32_t(*number);
    return {};
}

// --detail, --droplets and --threads into `options`; "" or the problem.
std::string readRunNumbers(const CLI::App& app, const Typed& typed, HeadlessOptions& options) {
    // CLI11 throws OptionNotFound when asked to count a name that was never added, so an option
    // renamed where it is added must be renamed in these calls as well.
    if (app.count("--detail") > 0) {
        // Outside the slider's range is pulled in later with a word, as the controls would; only what is
        // not a whole number is refused here.
        const std::optional<double> number = readNumber(typed.detail);
        if (!number || std::floor(*number) != *number)
            return "--detail " + typed.detail + ": expected a whole number";
        options.detailTyped = typed.detail;
        // Limits the number to what an int32_t can hold, so that the conversion is defined: 9e12
        // becomes 2147483647. The batch run then pulls that into the detail range and quotes
        // detailTyped, the text the user knows, in its note.
        options.detail = int32_t(std::clamp(*number, double(std::numeric_limits<int32_t>::lowest()),
                                            double(std::numeric_limits<int32_t>::max())));
    }
    if (app.count("--droplets") > 0) {
        // The range is that of the setting itself. Unlike --detail, a budget outside it is refused
        // here and not pulled in.
        const Range<int32_t> budgets = intClamp(settingOf(&PlanetSettings::maxErosionDroplets));
        int32_t number = 0;
        const std::string problem = readWholeOption("--droplets", typed.droplets, budgets, number);
        if (!problem.empty()) return problem;
        options.droplets = number;
    }
    if (app.count("--droplets-per-point") > 0) {
        if (app.count("--droplets") > 0)
            return "--droplets-per-point and --droplets both give the erosion budget: give one of them.";
        const std::optional<double> number = readNumber(typed.dropletsPerPoint);
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // numbers; infinity needs the separate test.
        if (!number || !(*number > 0.0) || !std::isfinite(*number))
            return "--droplets-per-point " + typed.dropletsPerPoint + ": expected a number above 0";
        // Only the ratio is kept, because the Mesh Detail may still come from the preset, which is
        // loaded later. At detail 200 there are 6 x 200 x 200 = 240,000 points, so 2 droplets a
        // point will mean a budget of 480,000.
        options.dropletsPerPoint = *number;
        options.dropletsPerPointTyped = typed.dropletsPerPoint;
    }
    if (app.count("--threads") > 0) {
        // A result of 0 is taken to mean that the text is no usable count, so 0 can never be
        // passed on as a number of threads.
        const unsigned count = parseWorkerCount(typed.threads.c_str());
        if (count == 0)
            return "--threads " + typed.threads + ": expected a whole number from " +
                   rangeText(kThreadCounts);
        options.threads = count;
    }
    return {};
}

// --print-size and --up into `layout`, when `meshes` are written; "" or the problem.
std::string readMeshLayout(const CLI::App& app, const Typed& typed, bool meshes, MeshLayout& layout) {
    // Asked before the values are read, so a placement option without a mesh is reported as such
    // even when its value is wrong too.
    for (const char* name : {"--print-size", "--up"})
        if (app.count(name) > 0 && !meshes)
            return std::string(name) + " needs a mesh to place: --glb, --obj, --ply or --stl.";
    if (app.count("--print-size") > 0) {
        const std::optional<double> number = readNumber(typed.printSize);
        // Fractions are welcome here, unlike in the whole-number options. The test is put as "not
        // inside the range" so that NaN, which fails both comparisons, is refused.
        if (!number || !(*number >= kPrintSizeRange.lo && *number <= kPrintSizeRange.hi))
            return "--print-size " + typed.printSize + ": expected millimetres from " +
                   rangeText(kPrintSizeRange);
        layout.printSize = float(*number);
    }
    if (app.count("--up") > 0) {
        const std::optional<UpAxis> up = upAxisNamed(typed.up);
        if (!up) return "--up " + typed.up + ": expected y or z";
        layout.up = *up;
        // glbUpProblem judges the axis alone, and its answer counts only when a GLB is written: z
        // passes with --stl and is refused once --glb is there.
        if (const std::string problem = glbUpProblem(*up); !problem.empty() && app.count("--glb") > 0)
            return "--up " + typed.up + " with --glb: " + problem + ".";
    }
    return {};
}

// --heightmap-width, --normal-space, --textured, --face-size, --weld, --print-size and --up, each with the
// outputs it applies to; "" or the problem.
std::string readOutputModifiers(const CLI::App& app, const Typed& typed, HeadlessOptions& options) {
    if (typed.widthOption->count() > 0) {
        // The sum is 0 only when none of them was given. --textured is among them because the maps
        // of a textured mesh are made at this width, even when no map is written for its own sake.
        if (app.count("--heightmap") + app.count("--geotiff") + app.count("--raw16") +
                app.count("--colour-map") + app.count("--normal-map") + app.count("--erosion-maps") +
                app.count("--textured") ==
            0)
            return "--heightmap-width needs --heightmap, --geotiff, --raw16, --colour-map, --normal-map, "
                   "--erosion-maps or --textured, the files to write.";
        int32_t number = 0;
        const std::string problem =
            readWholeOption("--heightmap-width", typed.width, kHeightmapWidthRange, number);
        if (!problem.empty()) return problem;
        options.heightmapWidth = number;
    }
    if (app.count("--normal-space") > 0) {
        if (typed.normalSpace != "tangent" && typed.normalSpace != "object")
            return "--normal-space " + typed.normalSpace + ": expected tangent or object";
        if (app.count("--normal-map") + app.count("--normal-faces") == 0)
            return "--normal-space needs --normal-map or --normal-faces, the maps to write.";
        // Only "object" and "tangent" get this far, so anything that is not tangent is the
        // planet's own frame.
        options.tangentNormals = typed.normalSpace == "tangent";
    }
    // CLI11 has already stored the flag in the options; what is left to check is that a mesh that
    // can carry a texture is written. --stl alone does not count.
    if (options.textured && app.count("--glb") + app.count("--obj") + app.count("--ply") == 0)
        return "--textured needs a mesh to texture: --glb, --obj or --ply (--stl is never textured).";
    if (typed.faceSizeOption->count() > 0) {
        if (app.count("--cube-faces") + app.count("--colour-faces") + app.count("--normal-faces") == 0)
            return "--face-size needs --cube-faces, --colour-faces or --normal-faces, the files to write.";
        int32_t number = 0;
        const std::string problem =
            readWholeOption("--face-size", typed.faceSize, kCubeFaceSizeRange, number);
        if (!problem.empty()) return problem;
        options.faceSize = number;
    }
    // --stl counts as a mesh here, so --weld beside --stl alone is accepted although it changes
    // nothing, the STL being welded anyway.
    const bool meshes = app.count("--glb") + app.count("--obj") + app.count("--ply") + app.count("--stl") > 0;
    if (options.weld && !meshes) return "--weld needs a mesh to weld: --glb, --obj, --ply or --stl.";
    return readMeshLayout(app, typed, meshes, options.meshLayout);
}

// --tiles and --tile into `options`, with what they apply to; "" or the problem.
std::string readTiling(const CLI::App& app, const Typed& typed, HeadlessOptions& options) {
    // The outputs that --tiles cuts up. The meshes and cube faces are missing because they are
    // written whole, so they cannot justify --tiles by themselves.
    const char* const images[] = {"--heightmap",  "--geotiff",    "--raw16",
                                  "--colour-map", "--normal-map", "--erosion-maps"};
    if (app.count("--tiles") == 0) {
        if (app.count("--tile") > 0) return "--tile needs --tiles, the layout it is a tile of.";
        return {};
    }
    if (std::none_of(std::begin(images), std::end(images),
                     [&](const char* name) { return app.count(name) > 0; }))
        return "--tiles needs an equirectangular image to cut: --heightmap, --geotiff, --raw16, "
               "--colour-map, "
               "--normal-map or --erosion-maps.";
    const std::optional<TileLayout> layout = readTileLayout(typed.tiles);
    if (!layout) return "--tiles " + typed.tiles + ": expected COLSxROWS, the tiles across and down (4x2)";
    // Needs the final width, so readOutputModifiers has to run first; before that the default
    // width would be tested. The height is half the width: 4096 gives 4096 x 2048, which --tiles
    // 4x2 cuts into tiles of 1024 x 1024.
    if (const std::string problem =
            tileLayoutProblem(*layout, options.heightmapWidth, options.heightmapWidth / 2);
        !problem.empty())
        return "--tiles " + typed.tiles + ": " + problem + " (--heightmap-width " +
               std::to_string(options.heightmapWidth) + ")";
    // An empty second member means that every tile is written.
    ImageTiling tiling{*layout, std::nullopt};
    if (app.count("--tile") > 0) {
        const std::optional<TilePlace> place = readTilePlace(typed.tile);
        if (!place) return "--tile " + typed.tile + ": expected R,C, the tile's row and column (1,3)";
        // Rows and columns count from 0, and the two options name them in opposite orders. With
        // --tiles 4x2 there are 4 columns and 2 rows, so 1,3 is the last tile and 2,0 is refused.
        if (place->row >= layout->rows || place->column >= layout->columns)
            return "--tile " + typed.tile + ": --tiles " + typed.tiles + " has rows 0 to " +
                   std::to_string(layout->rows - 1) + " and columns 0 to " +
                   std::to_string(layout->columns - 1);
        // An optional without a value is unequal to 0, so leaving --droplets out is refused as
        // well, and so is --droplets-per-point. The budget must be typed as 0, and readRunNumbers
        // must already have stored it.
        if (options.droplets != 0)
            return "--tile needs --droplets 0: a tile's part of a planet is built uneroded (the droplets "
                   "need "
                   "the whole planet).";
        // Everything but --geotiff, --colour-map and --normal-map is listed. --textured needs no
        // entry, since it is refused without a mesh and the meshes are refused here. A new output
        // that reads the whole planet has to be added.
        for (const char* name : {"--glb", "--obj", "--ply", "--stl", "--heightmap", "--raw16", "--cube-faces",
                                 "--colour-faces", "--normal-faces", "--erosion-maps"})
            if (app.count(name) > 0)
                return std::string("--tile with ") + name +
                       ": one tile's part of the planet writes --geotiff, --colour-map and --normal-map "
                       "alone "
                       "(the heightmap's greys need the whole planet's height range, the others the whole "
                       "planet).";
        tiling.only = place;
    }
    // Stored only after every check has passed, so the options never hold a tiling that was
    // refused.
    options.tiling = tiling;
    return {};
}

// Each setting given, as the JSON a preset would hold, into `options`; "" or the problem.
std::string readSettings(const Typed& typed, HeadlessOptions& options) {
    for (const SettingOption& setting : typed.settings) {
        // A setting that was not typed is left out altogether, so the preset's value or the
        // default stands.
        if (setting.option->count() == 0) continue;
        std::string json;
        std::string problem = settingJson(*setting.field, setting.typed, json);
        // A trial reading into throwaway settings, to find a bad value before any work starts. The
        // value and its note are dropped; the batch run reads the same JSON again over the loaded
        // preset and prints the note then.
        PlanetSettings scratch;
        std::string note;
        if (problem.empty()) problem = readSettingValue(*setting.field, json, scratch, note);
        const std::string given = typedText(setting.typed);
        if (!problem.empty()) return optionName(*setting.field) + " " + given + ": " + problem;
        // The name comes from the settings table, which matters because the batch run looks it up
        // again and uses the result without a test. Settings are applied in the table's order, not
        // in the order typed.
        options.settings.push_back({setting.field->name, json, given});
    }
    return {};
}

// At least one output, and each of them writable; "" or the problem.
std::string outputsProblem(const Typed& typed, const HeadlessOptions& options) {
    std::vector<bool> given;
    // Entry i says whether output i was given. Whatever is appended to `outputs` below must be
    // appended here too, or the pairs no longer match.
    for (const CLI::Option* option : typed.outputOptions) given.push_back(option->count() > 0);
    // A textured OBJ or PLY writes its maps (and the OBJ its .mtl) beside it: files of its own too.
    std::vector<OutputOption> outputs = typed.outputs;
    // A file written beside a mesh. It owns its path, because an OutputOption only points at one
    // and these names exist nowhere in the options.
    struct Companion {
        const char* option;
        std::string path;
        const char* extension;
    };
    std::vector<Companion> companions;
    if (options.textured)
        for (const auto& [name, path] :
             {std::pair{"--obj", &options.obj}, std::pair{"--ply", &options.ply}}) {
            if (path->empty()) continue;
            const TextureFiles files = textureFilesOf(*path);
            // Only an OBJ has a material file. For planet.obj and planet.ply together the list
            // ends up with three entries and not five: the .mtl, the colour map and the normal
            // map.
            if (path == &options.obj) companions.push_back({name, files.material, ".mtl"});
            // An OBJ and a PLY of one stem share their maps, the same bytes: written by both, checked once.
            for (const std::string& map : {files.colourMap, files.normalMap})
                if (std::none_of(companions.begin(), companions.end(),
                                 [&](const Companion& c) { return c.path == map; }))
                    companions.push_back({name, map, ".png"});
        }
    // A separate loop after the list is complete, since it takes the address of each path: another
    // push_back on `companions` could move the strings and leave those pointers dangling. The loop
    // variable must be a reference for the same reason.
    for (Companion& companion : companions) {
        outputs.push_back({companion.option, &companion.path, companion.extension});
        given.push_back(true);
    }
    if (std::find(given.begin(), given.end(), true) == given.end()) {
        std::string names;
        // Goes through the options' own list and not `outputs`, so that a companion file is never
        // offered as something to ask for.
        for (const OutputOption& output : typed.outputs)
            names += (names.empty() ? "" : ", ") + std::string(output.name);
        return "Nothing to write: give at least one of " + names + ".";
    }
    // The erosion maps' GeoTIFFs, when both options ask for them, are checked like any other output.
    const auto givenNamed = [&](const std::string& name) {
        // The first match wins. Companions repeat the name of their mesh option, but they stand
        // after the real options and so do not hide them. The bool(...) turns the proxy of
        // vector<bool> into a plain bool, so that both returns have the same type.
        for (size_t i = 0; i < outputs.size(); ++i)
            if (outputs[i].name == name) return bool(given[i]);
        return false;
    };
    const bool erosionGeoTiffs = givenNamed("--erosion-maps") && givenNamed("--geotiff");
    // Added even when it does not apply, with its mark set to false, which keeps the two lists
    // equally long.
    outputs.push_back(typed.erosionGeoTiffs);
    given.push_back(erosionGeoTiffs);
    const std::string problem = outputProblem(outputs, given);
    // The full stop is added only to a real problem; on an empty string it would turn success into
    // a failure.
    return problem.empty() ? problem : problem + ".";
}

} // namespace

// An empty result means the program should end with `exitCode`: 0 after --help or --version,
// kExitUsage after a mistake. When options are returned, `exitCode` has not been touched.
std::optional<HeadlessOptions> parseCommandLine(int argc, const char* const* argv, std::ostream& out,
                                                std::ostream& err, int& exitCode, BatchEntry entry) {
    HeadlessOptions options;
    CLI::App app(description(entry), entry == BatchEntry::GeodromeBatch ? "geodrome-batch" : "geodrome");
    Typed typed;
    addRunOptions(describe(app, entry), options, typed);
    addOutputOptions(app, options, typed);
    addSettingOptions(app, typed);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version arrive here as exceptions too. app.exit prints what belongs to the
        // exception and returns 0 for those two; CLI11's various error numbers are all replaced by
        // the one usage status.
        exitCode = app.exit(e, out, err) == 0 ? 0 : kExitUsage;
        return std::nullopt;
    }
    // An empty name must stop here: the batch run takes an empty path as "no preset" and would
    // silently use the defaults, and headlessProblem would count it as a request for the window.
    if (typed.preset->count() > 0 && options.preset.empty())
        return usageError(err, exitCode,
                          "--preset: the name is empty; give a preset file, a shipped preset's name or "
                          "\"default\".");
    // Comes before the check for unexpected words, so that "geodrome planet.json" is told about
    // --headless and not merely that the word is unknown.
    if (std::string problem = headlessProblem(app, typed, entry, options.openWindow); !problem.empty())
        return usageError(err, exitCode, problem);
    // The window writes no files, so the checks below, which insist on at least one output, are
    // skipped.
    if (options.openWindow) return options;
    if (const std::vector<std::string> extras = app.remaining(); !extras.empty())
        return usageError(err, exitCode, "Unexpected argument \"" + extras.front() + "\".");
    // The order is needed: readTiling uses the droplets stored by the first function and the width
    // stored by the second. The three must keep the same signature to be listed like this.
    for (auto read : {readRunNumbers, readOutputModifiers, readTiling})
        if (std::string problem = read(app, typed, options); !problem.empty())
            return usageError(err, exitCode, problem);
    if (std::string problem = readSettings(typed, options); !problem.empty())
        return usageError(err, exitCode, problem);
    if (std::string problem = outputsProblem(typed, options); !problem.empty())
        return usageError(err, exitCode, problem);
    return options;
}
