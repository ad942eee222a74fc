#include "batch/Headless.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

#include "io/CubeFaceFiles.h"
#include "io/ErosionMapExport.h"
#include "io/NumberText.h"
#include "io/PlanetFiles.h"
#include "io/Presets.h"
#include "io/ResourceFolders.h"
#include "planet/ComputePath.h"
#include "planet/OutOfMemory.h"
#include "planet/PlanetModel.h"
#include "planet/SettingsTable.h"
#include "planet/WorkerCount.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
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
           "planet could not be built; 2 for a bad option, value or preset; 130, 143 or 129 when SIGINT,\n"
           "SIGTERM or SIGHUP stopped it (the unfinished files removed).";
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

// "Writing h.png [######..................]  25.0%  0:12 left", redrawn in place.
class WritingBar {
public:
    WritingBar(std::ostream& err, std::string path) : mErr(err), mPath(std::move(path)) {}

    void update(int64_t rows, int64_t height) {
        const bool last = rows >= height;
        const auto now = Clock::now();
        if (!last && now - mLastDrawn < kRedrawInterval) return;
        mLastDrawn = now;
        const double fraction = height > 0 ? double(rows) / double(height) : 1.0;
        const int filled = int(fraction * kBarWidth);
        const double seconds = secondsSince(mStart);
        std::string line = "Writing " + mPath + " [" + std::string(size_t(filled), '#') +
                           std::string(size_t(kBarWidth - filled), '.') + "] " +
                           fixedText(fraction * 100.0, 1) + "%";
        if (last)
            line += "  " + clockText(seconds) + " taken";
        else if (fraction > 0.0)
            line += "  " + clockText(seconds / fraction - seconds) + " left";
        mErr << '\r' << line << (last ? "\n" : "") << std::flush;
    }

private:
    static constexpr int kBarWidth = 24;
    std::ostream& mErr;
    std::string mPath;
    Clock::time_point mStart = Clock::now();
    Clock::time_point mLastDrawn{};
};

bool buildPlanet(PlanetModel& planet, const HeadlessOptions& options, std::ostream& out, std::ostream& err) {
    const auto start = Clock::now();
    if (!ranWithinMemory([&] { planet.generate(); })) {
        // Roughly what the arrays and the brush need, so the message can say why: a 60-byte vertex and
        // six indices each, and the brush (a list a vertex on the reference path, compact on the fast).
        const double vertices = 6.0 * double(planet.meshDetail) * planet.meshDetail;
        const double bytesPerVertex = computePath() == ComputePath::Fast ? 85.0 : 300.0;
        err << "Not enough memory to build the planet at Mesh Detail " << planet.meshDetail << " (about "
            << megabytesText(vertices * bytesPerVertex) << ")." << std::endl;
        return false;
    }
    if (!options.quiet)
        out << "Built the planet at Mesh Detail " << planet.meshDetail << ": "
            << withThousands(int64_t(planet.vertices.size())) << " vertices, in "
            << fixedText(secondsSince(start), 3) << " s" << std::endl;
    return true;
}

// False when memory ran out on the way (a droplet's scratch, a worker thread, the normals).
bool erode(PlanetModel& planet, const HeadlessOptions& options, std::ostream& out, std::ostream& err,
           bool showProgress) {
    // Where the batches end changes nothing (simulateBatch): this size only keeps the bar moving.
    const int32_t perFrame = planet.dropletsPerBatch;
    planet.dropletsPerBatch = PlanetSettings{}.dropletsPerBatch;
    const int64_t budget = planet.maxErosionDroplets;
    const bool barShown = showProgress && !options.quiet && budget > 0;
    ProgressBar bar(err, barShown, budget);
    const auto start = Clock::now();
    const bool ran = ranWithinMemory([&] {
        while (planet.simulateBatch()) bar.update(planet.dropletsSimulated);
        planet.dropletsPerBatch = perFrame;
        bar.update(planet.dropletsSimulated, true);
        // Normals do not steer the droplets, so computing them once at the end gives what every batch
        // would.
        planet.computeNormals();
    });
    if (!ran) {
        err << (barShown ? "\n" : "") << "Not enough memory to erode the planet at Mesh Detail "
            << planet.meshDetail << " (after " << withThousands(planet.dropletsSimulated)
            << " droplets); nothing was written." << std::endl;
        return false;
    }
    if (options.quiet) return true;
    const double seconds = secondsSince(start);
    out << "Eroded " << withThousands(planet.dropletsSimulated) << " droplets in " << fixedText(seconds, 2)
        << " s";
    if (planet.dropletsSimulated > 0 && seconds > 0.0)
        out << " (" << withThousands(int64_t(planet.dropletsSimulated / seconds)) << " droplets per second)";
    out << std::endl;
    return true;
}

} // namespace

std::string progressLine(int64_t done, int64_t budget, double seconds) {
    constexpr int kBarWidth = 24;
    const double fraction = budget > 0 ? std::clamp(double(done) / double(budget), 0.0, 1.0) : 1.0;
    const int filled = int(fraction * kBarWidth);
    std::string line = "Eroding [" + std::string(size_t(filled), '#') +
                       std::string(size_t(kBarWidth - filled), '.') + "] " + withThousands(done) + " / " +
                       withThousands(budget) + "  " + fixedText(fraction * 100.0, 1) + "%";
    const double rate = seconds > 0.0 ? double(done) / seconds : 0.0;
    if (rate > 0.0) {
        line += "  " + withThousands(int64_t(rate)) + "/s  ";
        line += done >= budget ? clockText(seconds) + " taken"
                               : clockText(double(budget - done) / rate) + " left";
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

namespace {

// One whole-number option as the user typed it, read into `value` if it is a whole number within
// `range`; "" or the problem.
std::string readWholeOption(const char* name, const std::string& typed, Range<int32_t> range,
                            int32_t& value) {
    const std::string expected = "expected a whole number from " + rangeWithThousands(range);
    const std::optional<double> number = readNumber(typed);
    if (!number || std::floor(*number) != *number) return std::string(name) + " " + typed + ": " + expected;
    if (*number < range.lo || *number > range.hi) return std::string(name) + " " + typed + ": " + expected;
    value = int32_t(*number);
    return {};
}

// A setting's option: its name in kebab case, "erosionRadius" -> "--erosion-radius".
std::string optionName(const SettingField& field) {
    std::string name = "--";
    for (const char c : std::string_view(field.name)) {
        if (std::isupper(static_cast<unsigned char>(c))) {
            name += '-';
            name += char(std::tolower(static_cast<unsigned char>(c)));
        } else {
            name += c;
        }
    }
    return name;
}

// The setting fields with an option of their own: all a preset holds but Mesh Detail and the droplet
// budget, which have --detail and --droplets.
bool hasSettingOption(const SettingField& field) {
    return inPresets(field) && field.name != std::string_view("meshDetail") &&
           field.name != std::string_view("maxErosionDroplets");
}

std::string settingHelp(const SettingField& field) {
    std::string help = field.label;
    if (field.clamp) help += ", " + roundedRangeText(*field.clamp);
    return help;
}

// What a user typed for a setting's option, as the JSON a preset would hold, or the problem.
std::string settingJson(const SettingField& field, const std::vector<std::string>& typed, std::string& json) {
    auto number = [&](const std::string& text, std::string& out) -> bool {
        const std::optional<double> value = readNumber(text);
        if (!value) return false;
        char digits[40];
        std::snprintf(digits, sizeof digits, "%.17g", *value);
        out = digits;
        return true;
    };
    const std::string given = [&] {
        std::string all;
        for (const std::string& text : typed) all += (all.empty() ? "" : " ") + text;
        return all;
    }();
    return std::visit(
        Overloaded{
            [&](bool PlanetSettings::*) -> std::string {
                static const std::map<std::string, const char*> kWords = {
                    {"true", "true"},   {"on", "true"},   {"yes", "true"}, {"1", "true"},
                    {"false", "false"}, {"off", "false"}, {"no", "false"}, {"0", "false"}};
                std::string word = given;
                for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
                const auto found = kWords.find(word);
                if (found == kWords.end()) return "expected true or false";
                json = found->second;
                return {};
            },
            [&](glm::vec3 PlanetSettings::*) -> std::string {
                json = "[";
                for (const std::string& text : typed) {
                    std::string one;
                    if (!number(text, one)) return "expected three numbers";
                    json += (json.size() > 1 ? "," : "") + one;
                }
                json += "]";
                return {};
            },
            [&](auto) -> std::string { return number(given, json) ? std::string() : "expected a number"; },
        },
        field.member);
}

struct OutputOption {
    const char* name;
    std::string* path;
    const char* extension;         // nullptr: a prefix, which names several files
    FacePathOf facePath = nullptr; // those files' names
    int fileCount = kCubeFaceCount;
};

bool endsWithIgnoringCase(const std::string& text, const std::string& ending) {
    if (text.size() < ending.size()) return false;
    for (size_t i = 0; i < ending.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - ending.size() + i])) != ending[i])
            return false;
    return true;
}

// The files an output writes.
std::vector<std::string> filesOf(const OutputOption& output) {
    if (output.extension) return {*output.path};
    std::vector<std::string> files;
    for (int k = 0; k < output.fileCount; ++k) files.push_back(output.facePath(*output.path, k));
    return files;
}

// "" when `file` can be written where it is named: its folder exists and takes new files, its name fits
// the file system, and it is not a folder. Looked at before any work, so that a mistyped folder costs
// nothing.
std::string placeProblem(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path target(file);
    // A link is written through to the file it points at: that file's folder is the one that matters.
    if (fs::is_symlink(target, error)) target = fs::weakly_canonical(target, error);
    if (fs::is_directory(target, error)) return "it is a folder";
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (!fs::exists(folder, error)) return "the folder " + folder.string() + " does not exist";
    if (!fs::is_directory(folder, error)) return folder.string() + " is not a folder";
    // Trying is the one sure test (permissions, a read-only mount, a file system that takes no files).
    const fs::path probe = folder / (".geodrome-probe-" + std::to_string(::getpid()) + ".tmp");
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST)
        return "cannot write into the folder " + folder.string() + " (" + std::strerror(errno) + ")";
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
    }
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (longest > 0 && target.filename().string().size() > size_t(longest))
        return "the name is longer than the file system allows (" + std::to_string(longest) + " bytes)";
    return {};
}

// "" when every output given has a name, the extension its option writes, a file of its own and a
// place it can be written.
std::string outputProblem(const std::vector<OutputOption>& outputs, const std::vector<bool>& given) {
    std::map<std::string, const char*> writers; // a file's absolute, normal form -> the option writing it
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (!given[i]) continue;
        const OutputOption& output = outputs[i];
        if (output.path->empty()) return std::string(output.name) + ": the file name is empty";
        if (output.extension && !endsWithIgnoringCase(*output.path, output.extension))
            return std::string(output.name) + " " + *output.path + ": the name must end in " +
                   output.extension + ", the format this option writes";
        for (const std::string& file : filesOf(output)) {
            if (const std::string problem = placeProblem(file); !problem.empty())
                return std::string(output.name) + " " + *output.path + ": " + problem;
            const std::string key = std::filesystem::absolute(file).lexically_normal().string();
            const auto [at, added] = writers.emplace(key, output.name);
            if (!added)
                return std::string(at->second) + " and " + output.name + " would both write " + file +
                       "; give each output a file of its own";
        }
    }
    return {};
}

} // namespace

std::optional<HeadlessOptions> parseCommandLine(int argc, const char* const* argv, std::ostream& out,
                                                std::ostream& err, int& exitCode, BatchEntry entry) {
    HeadlessOptions options;
    CLI::App app(description(entry), entry == BatchEntry::GeodromeBatch ? "geodrome-batch" : "geodrome");
    app.footer(footer(entry));
    app.get_formatter()->column_width(28);
    app.allow_extras(); // reported below, with a word about --headless
    app.set_version_flag("--version",
                         std::string(entry == BatchEntry::GeodromeBatch ? "geodrome-batch " : "geodrome ") +
                             GEODROME_VERSION);

    bool headless = false;
    std::string detail, droplets, width, threads;
    const Range<int32_t> details = intClamp(settingOf(&PlanetSettings::meshDetail));
    const Range<int32_t> budgets = intClamp(settingOf(&PlanetSettings::maxErosionDroplets));
    app.add_flag("--headless", headless, "Build, erode and export with no window and no GPU");
    CLI::Option* preset =
        app.add_option("--preset", options.preset,
                       "Start from this preset: a file, a shipped preset's name, or default "
                       "(every setting a preset leaves out takes its default)")
            ->type_name("FILE");
    app.add_option("--detail", detail,
                   "Mesh Detail, " + rangeText(details) + " (default: the preset's, or " +
                       std::to_string(PlanetSettings{}.meshDetail) + ")")
        ->type_name("N");
    app.add_option("--droplets", droplets,
                   "Erosion budget in droplets (default 5,000,000; 5e6 and 5,000,000 are read too)")
        ->type_name("N");
    app.add_option("--threads", threads,
                   "Threads to work on, 1 to " + std::to_string(kMostWorkers) +
                       " (default: every core, or GEODROME_THREADS); the planet is the same with any number")
        ->type_name("N");
    std::vector<OutputOption> outputs = {
        {"--glb", &options.glb, ".glb"},
        {"--obj", &options.obj, ".obj"},
        {"--ply", &options.ply, ".ply"},
        {"--stl", &options.stl, ".stl"},
        {"--heightmap", &options.heightmap, ".png"},
        {"--cube-faces", &options.cubeFaces, nullptr, cubeFacePath},
        {"--colour-map", &options.colourMap, ".png"},
        {"--normal-map", &options.normalMap, ".png"},
        {"--colour-faces", &options.colourFaces, nullptr, colourFacePath},
        {"--normal-faces", &options.normalFaces, nullptr, normalFacePath},
        {"--erosion-maps", &options.erosionMaps, nullptr, erosionMapPath, kErosionMapCount},
    };
    const char* help[] = {
        "Write the mesh as glTF 2.0 binary (FILE.glb)",
        "Write the mesh as Wavefront OBJ with vertex colours (FILE.obj)",
        "Write the mesh as binary PLY with vertex colours (FILE.ply)",
        "Write the mesh as binary STL, welded into one closed surface (FILE.stl)",
        "Write a 16-bit equirectangular heightmap (FILE.png)",
        "Write the six cube faces as PREFIX_face0.png ... _face5.png",
        "Write the planet's colours, unlit, as an 8-bit sRGB equirectangular map (FILE.png)",
        "Write the surface normals as an 8-bit equirectangular map (FILE.png)",
        "Write the colours as six cube faces, PREFIX_colour_face0.png ... _face5.png",
        "Write the normals as six cube faces, PREFIX_normal_face0.png ... _face5.png",
        "Record where the droplets went and write 16-bit equirectangular maps of it: PREFIX_flow.png (water "
        "that flowed), PREFIX_wear.png (material worn away), PREFIX_deposit.png (material laid down)"};
    std::vector<CLI::Option*> outputOptions;
    for (size_t i = 0; i < outputs.size(); ++i)
        outputOptions.push_back(app.add_option(outputs[i].name, *outputs[i].path, help[i])
                                    ->type_name(outputs[i].extension ? "FILE" : "PREFIX"));
    CLI::Option* widthOption =
        app.add_option("--heightmap-width", width,
                       "Width of the heightmap, the colour and normal maps and the erosion maps, " +
                           rangeText(kHeightmapWidthRange) + " (default 2048); their height is half")
            ->type_name("W");
    app.add_flag("--weld", options.weld,
                 "Weld the --glb, --obj and --ply meshes into one closed surface (--stl always is)");
    app.add_flag("-q,--quiet", options.quiet, "Print only problems: no progress, no summaries");

    struct SettingOption {
        const SettingField* field;
        std::vector<std::string> typed;
        CLI::Option* option = nullptr;
    };
    std::vector<SettingOption> settingOptions;
    for (const SettingField& field : settingFields())
        if (hasSettingOption(field)) settingOptions.push_back({&field, {}});
    for (SettingOption& setting : settingOptions) {
        const bool vec3 = std::holds_alternative<glm::vec3 PlanetSettings::*>(setting.field->member);
        setting.option =
            app.add_option(optionName(*setting.field), setting.typed, settingHelp(*setting.field))
                ->group("Settings, over the preset's (as in the windows; see the README)")
                ->type_name(vec3 ? "X Y Z" : "VALUE")
                ->expected(vec3 ? 3 : 1);
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        exitCode = app.exit(e, out, err) == 0 ? 0 : kExitUsage;
        return std::nullopt;
    }
    if (preset->count() > 0 && options.preset.empty())
        return usageError(err, exitCode,
                          "--preset: the name is empty; give a preset file, a shipped preset's name or "
                          "\"default\".");
    const std::vector<std::string> extras = app.remaining();
    bool onlyPreset = preset->count() > 0 && extras.empty();
    for (const CLI::Option* option : app.get_options())
        if (option != preset && option->count() > 0) onlyPreset = false;
    if (!headless && entry == BatchEntry::GeodromeHeadless) {
        if (onlyPreset) { // geodrome --preset FILE: the window, started from the preset
            options.openWindow = true;
            return options;
        }
        std::string given = extras.empty() ? std::string() : extras.front();
        for (const CLI::Option* option : app.get_options())
            if (given.empty() && option != preset && option->count() > 0) given = option->get_name();
        return usageError(err, exitCode,
                          "\"" + given +
                              "\" needs --headless: with arguments geodrome runs in batch mode, "
                              "with none it opens its window (--preset FILE alone opens it from a preset).");
    }
    if (!extras.empty()) return usageError(err, exitCode, "Unexpected argument \"" + extras.front() + "\".");

    int32_t number = 0;
    if (app.count("--detail") > 0) {
        // Outside the slider's range is pulled in later with a word, as the controls would; only what is
        // not a whole number is refused here.
        const std::optional<double> typed = readNumber(detail);
        if (!typed || std::floor(*typed) != *typed)
            return usageError(err, exitCode, "--detail " + detail + ": expected a whole number");
        options.detailTyped = detail;
        options.detail = int32_t(std::clamp(*typed, double(std::numeric_limits<int32_t>::lowest()),
                                            double(std::numeric_limits<int32_t>::max())));
    }
    if (app.count("--droplets") > 0) {
        const std::string problem = readWholeOption("--droplets", droplets, budgets, number);
        if (!problem.empty()) return usageError(err, exitCode, problem);
        options.droplets = number;
    }
    if (app.count("--threads") > 0) {
        const unsigned count = parseWorkerCount(threads.c_str());
        if (count == 0)
            return usageError(err, exitCode,
                              "--threads " + threads + ": expected a whole number from 1 to " +
                                  std::to_string(kMostWorkers));
        options.threads = count;
    }
    if (widthOption->count() > 0) {
        if (app.count("--heightmap") + app.count("--colour-map") + app.count("--normal-map") +
                app.count("--erosion-maps") ==
            0)
            return usageError(
                err, exitCode,
                "--heightmap-width needs --heightmap, --colour-map, --normal-map or --erosion-maps, "
                "the files to write.");
        const std::string problem = readWholeOption("--heightmap-width", width, kHeightmapWidthRange, number);
        if (!problem.empty()) return usageError(err, exitCode, problem);
        options.heightmapWidth = number;
    }
    if (options.weld &&
        app.count("--glb") + app.count("--obj") + app.count("--ply") + app.count("--stl") == 0)
        return usageError(err, exitCode, "--weld needs a mesh to weld: --glb, --obj, --ply or --stl.");

    for (const SettingOption& setting : settingOptions) {
        if (setting.option->count() == 0) continue;
        std::string json;
        std::string problem = settingJson(*setting.field, setting.typed, json);
        PlanetSettings scratch;
        std::string note;
        if (problem.empty()) problem = readSettingValue(*setting.field, json, scratch, note);
        std::string typed;
        for (const std::string& text : setting.typed) typed += (typed.empty() ? "" : " ") + text;
        if (!problem.empty())
            return usageError(err, exitCode, optionName(*setting.field) + " " + typed + ": " + problem);
        options.settings.push_back({setting.field->name, json, typed});
    }

    std::vector<bool> given;
    for (const CLI::Option* option : outputOptions) given.push_back(option->count() > 0);
    if (std::find(given.begin(), given.end(), true) == given.end())
        return usageError(
            err, exitCode,
            "Nothing to write: give at least one of --glb, --obj, --ply, --stl, --heightmap, --cube-faces, "
            "--colour-map, --normal-map, --colour-faces, --normal-faces, --erosion-maps.");
    if (const std::string problem = outputProblem(outputs, given); !problem.empty())
        return usageError(err, exitCode, problem + ".");
    return options;
}

bool loadStartPreset(const std::string& given, PlanetSettings& settings, std::ostream* out,
                     std::ostream& err) {
    std::error_code error;
    if (given == kDefaultPresetName && !std::filesystem::exists(given, error)) {
        settings = presetDefaults(settings);
        if (out) *out << "Every setting at its default" << std::endl;
        return true;
    }
    std::vector<std::string> clamped;
    const FileResult loaded = loadPreset(presetFileFor(given), settings, &clamped);
    if (!loaded.ok) {
        // The shipped names help only when what was given is not there at all.
        err << loaded.message << (std::filesystem::exists(given, error) ? "" : shippedPresetsNote())
            << std::endl;
        return false;
    }
    if (out) *out << loaded.message << std::endl;
    for (const std::string& note : clamped)
        err << given << ": " << note << ", as the controls would." << std::endl;
    return true;
}

namespace {

int runStages(const HeadlessOptions& options, std::ostream& out, std::ostream& err, bool showProgress) {
    if (options.threads) setWorkerCount(*options.threads);
    PlanetModel planet;
    if (!options.preset.empty() &&
        !loadStartPreset(options.preset, planet, options.quiet ? nullptr : &out, err))
        return kExitUsage;
    if (options.detail) {
        const Range<int32_t> range = intClamp(settingOf(&PlanetSettings::meshDetail));
        planet.meshDetail = clampToRange(*options.detail, range);
        if (planet.meshDetail != *options.detail)
            err << "--detail "
                << (options.detailTyped.empty() ? std::to_string(*options.detail) : options.detailTyped)
                << " is outside " << rangeText(range) << "; using " << planet.meshDetail
                << ", as the controls would." << std::endl;
    }
    if (options.droplets) planet.maxErosionDroplets = *options.droplets;
    planet.recordErosionMaps = !options.erosionMaps.empty();
    for (const HeadlessOptions::Setting& setting : options.settings) {
        const SettingField& field = *findSetting(setting.name);
        std::string note;
        readSettingValue(field, setting.json, planet, note); // checked when the command line was read
        if (!note.empty())
            err << optionName(field) << " " << (setting.typed.empty() ? setting.json : setting.typed) << " "
                << note << ", as the controls would." << std::endl;
    }

    if (!buildPlanet(planet, options, out, err)) return kExitFailed;
    if (!erode(planet, options, out, err, showProgress)) return kExitFailed;

    int status = kExitWritten;
    auto report = [&](const FileResult& result) {
        if (!result.ok) {
            err << result.message << std::endl;
            status = kExitFailed;
        } else if (!options.quiet) {
            out << result.message << std::endl;
        }
    };
    const ExportSource source = exportSourceOf(planet);
    // A bar for the images, which can take minutes at their largest; meshes are written in seconds.
    auto imageProgress = [&](const std::string& path) -> PngProgress {
        if (!showProgress || options.quiet) return nullptr;
        auto bar = std::make_shared<WritingBar>(err, path);
        return [bar](int32_t rows, int32_t height) { bar->update(rows, height); };
    };
    if (!options.glb.empty()) report(writeMesh(source, options.glb, MeshFormat::Glb, options.weld));
    if (!options.obj.empty()) report(writeMesh(source, options.obj, MeshFormat::Obj, options.weld));
    if (!options.ply.empty()) report(writeMesh(source, options.ply, MeshFormat::Ply, options.weld));
    if (!options.stl.empty()) report(writeMesh(source, options.stl, MeshFormat::Stl));
    if (!options.heightmap.empty())
        report(writeHeightmap(source, options.heightmap, options.heightmapWidth,
                              imageProgress(options.heightmap)));
    if (!options.cubeFaces.empty())
        report(writeCubeFaces(source, options.cubeFaces, imageProgress(options.cubeFaces + "_face*.png")));
    for (const auto& [path, map] : {std::pair{&options.colourMap, SurfaceMap::Colour},
                                    std::pair{&options.normalMap, SurfaceMap::Normal}})
        if (!path->empty())
            report(writeSurfaceMap(source, *path, map, options.heightmapWidth, imageProgress(*path)));
    for (const auto& [prefix, map] : {std::pair{&options.colourFaces, SurfaceMap::Colour},
                                      std::pair{&options.normalFaces, SurfaceMap::Normal}})
        if (!prefix->empty())
            report(writeSurfaceFaces(source, *prefix, map,
                                     imageProgress(surfaceFacePath(map)(*prefix, 0) + " ...")));
    if (!options.erosionMaps.empty())
        report(writeErosionMaps(source, options.erosionMaps, options.heightmapWidth,
                                imageProgress(erosionMapPath(options.erosionMaps, 0) + " ...")));
    return status;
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

int runCommandLine(int argc, char** argv, BatchEntry entry) {
    int exitCode = 0;
    const std::optional<HeadlessOptions> options =
        parseCommandLine(argc, argv, std::cout, std::cerr, exitCode, entry);
    if (!options) return exitCode;
    return runHeadless(*options, std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0);
}
