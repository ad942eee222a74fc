// Batch mode's command line and run, in process: options, their errors, the progress line, and a small
// planet built, eroded and written with no GL context.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "batch/Headless.h"
#include "batch/SettingOptions.h"
#include "batch/TerminalProgress.h"
#include "support/SameBytes.h"

namespace {

// What one call of parseCommandLine left behind: the options if it took the line, its exit code
// and the text of both streams. exitCode starts at -1, so a test that expects 0 also shows that
// the parser set it.
struct Parsed {
    std::optional<HeadlessOptions> options;
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the parser in process on the arguments after the program name, which is put in front here.
// The vector is taken by value, so the caller's list keeps its own indices; the strings behind the
// pointers must live until the call returns.
Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "geodrome");
    std::ostringstream out, err;
    Parsed parsed;
    parsed.options = parseCommandLine(int(args.size()), args.data(), out, err, parsed.exitCode);
    parsed.out = out.str();
    parsed.err = err.str();
    return parsed;
}

// Puts many options on one line, which also shows that they can stand together, and then parses a
// line with a single output to pin the defaults of the rest.
TEST(HeadlessCommandLine, TakesEveryOption) {
    const Parsed p = parse({"--headless",
                            "--preset",
                            "p.json",
                            "--detail",
                            "20",
                            "--droplets",
                            "20000",
                            "--glb",
                            "a.glb",
                            "--obj",
                            "a.obj",
                            "--ply",
                            "a.ply",
                            "--heightmap",
                            "h.png",
                            "--heightmap-width",
                            "300",
                            "--cube-faces",
                            "faces",
                            "--quiet",
                            "--threads",
                            "3",
                            "--colour-map",
                            "c.png",
                            "--normal-map",
                            "n.png",
                            "--normal-space",
                            "tangent",
                            "--colour-faces",
                            "cf",
                            "--normal-faces",
                            "nf",
                            "--face-size",
                            "1,000",
                            "--stl",
                            "a.stl",
                            "--weld",
                            "--erosion-maps",
                            "em",
                            "--geotiff",
                            "g.tif",
                            "--raw16",
                            "r.raw",
                            "--print-size",
                            "60",
                            "--up",
                            "y"});
    // ASSERT rather than EXPECT, because the next line dereferences the optional and must not run
    // when the line was refused.
    ASSERT_TRUE(p.options) << p.err;
    const HeadlessOptions& o = *p.options;
    EXPECT_EQ(o.preset, "p.json");
    EXPECT_EQ(o.detail, 20);
    EXPECT_EQ(o.droplets, 20000);
    EXPECT_EQ(o.glb, "a.glb");
    EXPECT_EQ(o.obj, "a.obj");
    EXPECT_EQ(o.ply, "a.ply");
    EXPECT_EQ(o.stl, "a.stl");
    EXPECT_TRUE(o.weld);
    EXPECT_EQ(o.heightmap, "h.png");
    EXPECT_EQ(o.heightmapWidth, 300);
    EXPECT_EQ(o.cubeFaces, "faces");
    EXPECT_TRUE(o.quiet);
    EXPECT_EQ(o.threads, 3u);
    EXPECT_EQ(o.colourMap, "c.png");
    EXPECT_EQ(o.normalMap, "n.png");
    EXPECT_TRUE(o.tangentNormals);
    EXPECT_EQ(o.colourFaces, "cf");
    EXPECT_EQ(o.normalFaces, "nf");
    // The line gave this as 1,000: the comma groups digits and is not a decimal mark.
    EXPECT_EQ(o.faceSize, 1000);
    EXPECT_EQ(o.erosionMaps, "em");
    EXPECT_EQ(o.geotiff, "g.tif");
    EXPECT_EQ(o.raw16, "r.raw");
    EXPECT_EQ(o.meshLayout.printSize, 60.0f);
    EXPECT_EQ(o.meshLayout.up, UpAxis::Y); // z is refused with --glb

    const Parsed defaults = parse({"--headless", "--glb", "a.glb"});
    ASSERT_TRUE(defaults.options);
    EXPECT_FALSE(defaults.options->detail);
    // No value means that the option was not given, which differs from --droplets 0. That one is a
    // real budget of no droplets, and --tile insists on it.
    EXPECT_FALSE(defaults.options->droplets);
    EXPECT_FALSE(defaults.options->threads);
    EXPECT_FALSE(defaults.options->weld);
    EXPECT_EQ(defaults.options->meshLayout.printSize, 0.0f) << "the planet's own units";
    EXPECT_EQ(defaults.options->meshLayout.up, UpAxis::Y);
    EXPECT_FALSE(defaults.options->tangentNormals);
    EXPECT_EQ(defaults.options->heightmapWidth, 2048);
    EXPECT_EQ(defaults.options->faceSize, kFaceSizeOfMesh);
}

TEST(HeadlessCommandLine, HelpListsEveryOptionAndEndsWithStatusZero) {
    const Parsed p = parse({"--help"});
    // Help is a success with nothing to run, so the caller gets no options and exit code 0. A
    // refused line also gives no options, and the exit code is what tells the two apart.
    EXPECT_FALSE(p.options);
    EXPECT_EQ(p.exitCode, 0);
    // The space after "--heightmap" keeps the longer "--heightmap-width" from satisfying the
    // search in its place.
    for (const char* option : {"--headless",
                               "--preset",
                               "--detail",
                               "--droplets",
                               "--glb",
                               "--obj",
                               "--ply",
                               "--stl",
                               "--weld",
                               "--heightmap ",
                               "--heightmap-width",
                               "--cube-faces",
                               "--colour-map",
                               "--normal-map",
                               "--normal-space",
                               "--colour-faces",
                               "--normal-faces",
                               "--face-size",
                               "--erosion-maps",
                               "--geotiff",
                               "--raw16",
                               "--print-size",
                               "--up ",
                               "--quiet",
                               "Exit status"})
        EXPECT_NE(p.out.find(option), std::string::npos) << option << " missing from\n" << p.out;
}

// Returns the help text of one entry point. The program name is "geodrome" for both, so a
// difference between two of these texts comes from the entry argument.
std::string helpOf(BatchEntry entry) {
    const std::vector<const char*> args = {"geodrome", "--help"};
    std::ostringstream out, err;
    int exitCode = -1;
    EXPECT_FALSE(parseCommandLine(int(args.size()), args.data(), out, err, exitCode, entry));
    return out.str();
}

// An option as the help lists it: "  --glb FILE    Write the mesh ... (FILE.glb)".
struct ListedOption {
    std::string name;
    std::string value; // "FILE", "N", "X Y Z x 3", ... ; "" for a flag
    std::string help;  // the rest of the line, or the next line when the name fills the column
};

// Reads the help back into options by its layout alone. A line that starts with two spaces and a
// dash opens an option; its help starts at the help column of the same line, or on the next line
// if that one is blank up to the column. Headings and other lines are skipped.
std::vector<ListedOption> listedOptions(const std::string& help) {
    constexpr size_t kColumn = 28; // where the help begins, as parseCommandLine sets it
    std::vector<std::string> lines;
    std::istringstream text(help);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    std::vector<ListedOption> listed;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // rfind with position 0 can match at the start alone, so this is a "starts with" test.
        if (line.rfind("  -", 0) != 0) continue;
        // A name and value too wide for the column have the help on the next line.
        const bool helpBelow = i + 1 < lines.size() && lines[i + 1].rfind(std::string(kColumn, ' '), 0) == 0;
        // The first two characters are the indent. With the help on the same line the head ends at
        // the help column, so a long line gives 28 - 2 = 26 characters, while a line of 20 gives
        // its remaining 18. The test above guarantees at least three characters, so the
        // subtraction cannot wrap.
        const std::string head =
            helpBelow ? line.substr(2) : line.substr(2, std::min(line.size(), kColumn) - 2);
        const std::string help = helpBelow               ? lines[i + 1].substr(kColumn)
                                 : line.size() > kColumn ? line.substr(kColumn)
                                                         : "";
        std::string name = head.substr(0, head.find(' '));
        // A short and a long name may share one word: "-q,--quiet" becomes "--quiet", the spelling
        // the tests look for.
        if (const size_t comma = name.find(','); comma != std::string::npos) name = name.substr(comma + 1);
        // The value is what follows the first space of the head. It still carries the padding up
        // to the help column, which is trimmed next; a flag ends up with an empty value.
        std::string value = head.find(' ') == std::string::npos ? "" : head.substr(head.find(' ') + 1);
        while (!value.empty() && value.back() == ' ') value.pop_back();
        listed.push_back({name, value, help});
    }
    return listed;
}

// What the help says an output option's file ends in: ".glb" for "... (FILE.glb)"; "" for a prefix.
std::string extensionNamed(const std::string& help) {
    const size_t at = help.find("(FILE.");
    // Skipping five characters passes "(FILE" and lands on the dot. In "(FILE.glb)" the closing
    // bracket is at 9, so 9 - 0 - 5 = 4 characters are taken, ".glb".
    return at == std::string::npos ? "" : help.substr(at + 5, help.find(')', at) - at - 5);
}

// The help is written beside each option where it is added: every option it lists must be one the
// command line takes, with a value of the kind the help names, and each output must take the files its
// help names and refuse others.
TEST(HeadlessCommandLine, EveryOptionTheHelpListsParsesAsItsHelpSays) {
    // mkdtemp writes the real name over the X's, so it needs a writable array and not a string
    // literal.
    char name[] = "/tmp/geodrome-help-XXXXXX";
    // The parser refuses an output whose folder does not exist, so the file names tried below need
    // a real folder even though nothing is written there.
    const std::string dir = ::mkdtemp(name);
    const std::vector<ListedOption> listed = listedOptions(helpOf(BatchEntry::GeodromeBatch));
    size_t outputs = 0;
    for (const ListedOption& option : listed) {
        // These two end the parse without options by design, so they would fail the check made of
        // the others.
        if (option.name == "--help" || option.name == "--version") continue;
        EXPECT_FALSE(option.help.empty()) << option.name << " has no help";
        // Each option gets a line of its own: --headless, its name, a value chosen by the kind the
        // help shows, and then whatever else the parser wants before it accepts the line.
        std::vector<std::string> args = {"--headless", option.name};
        const std::string extension = extensionNamed(option.help);
        if (option.value == "FILE" && option.name == "--preset")
            args.push_back("default");
        else if (option.value == "FILE" || option.value == "PREFIX")
            args.push_back(dir + "/out" + extension);
        else if (option.value == "X Y Z x 3")
            args.insert(args.end(), {"1", "1", "1"});
        else if (option.value.find('|') != std::string::npos) // a choice: "y|z"
            args.push_back(option.value.substr(option.value.rfind('|') + 1));
        else if (option.value == "COLSxROWS")
            args.push_back("2x1");
        else if (option.value == "R,C") // a tile of an uneroded planet, of the images it can write
            args.insert(args.end(), {"0,1", "--tiles", "2x1", "--droplets", "0", "--geotiff", "g.tif"});
        else if (!option.value.empty())
            args.push_back(option.value == "W"            ? "256"
                           : option.name == "--face-size" ? std::to_string(kCubeFaceSizeRange.lo)
                                                          : "1");
        // --preset also takes a FILE, but it reads that file, so it is not counted as an output.
        const bool isOutput =
            option.name != "--preset" && (option.value == "FILE" || option.value == "PREFIX");
        if (isOutput) ++outputs;
        // The remaining options are refused when there is nothing for them to act on: --weld wants
        // a mesh, --heightmap-width an image, --face-size a set of faces, --normal-space a normal
        // map. These four outputs cover such needs. --tile has its own output from above, since a
        // tile cannot be written as a mesh or a heightmap PNG.
        if (!isOutput && option.name != "--tile")
            args.insert(args.end(), {"--ply", "a.ply", "--heightmap", "h.png", "--cube-faces", "f",
                                     "--normal-map", "n.png"});
        // The pointers refer into `args`, which must not grow or change from here on.
        std::vector<const char*> argv;
        for (const std::string& arg : args) argv.push_back(arg.c_str());
        const Parsed p = parse(argv);
        EXPECT_TRUE(p.options) << option.name << ": " << p.err;
        // A PREFIX has no ending to check, so the wrong name is tried with FILE outputs alone.
        if (option.value == "FILE" && isOutput) {
            EXPECT_FALSE(extension.empty())
                << option.name << " names no FILE.ext in its help: " << option.help;
            // Index 2 is the value: the list holds --headless, the option's name and then its
            // value, and parse adds the program name to its own copy.
            argv[2] = "out.wrong";
            EXPECT_NE(parse(argv).err.find("the name must end in " + extension), std::string::npos)
                << option.name;
        }
    }
    // The count also guards the loop itself. If the help's layout changed and listedOptions found
    // nothing, the checks above would pass without having looked at a single option.
    EXPECT_EQ(outputs, 13u) << "the thirteen outputs of the message 'Nothing to write'";
    std::filesystem::remove_all(dir);
}

// Compares the two programs' lists in order, not just as sets, and then goes through the settings
// table, so that a setting added to presets without an option of its own fails here.
TEST(HeadlessCommandLine, BothProgramsListTheSameOptionsAndEverySettingAPresetHolds) {
    std::vector<std::string> batch, geodrome;
    for (const ListedOption& option : listedOptions(helpOf(BatchEntry::GeodromeBatch)))
        batch.push_back(option.name);
    for (const ListedOption& option : listedOptions(helpOf(BatchEntry::GeodromeHeadless)))
        geodrome.push_back(option.name);
    EXPECT_EQ(batch, geodrome);
    for (const SettingField& field : settingFields()) {
        // A setting that presets leave out needs no option.
        if (!inPresets(field)) continue;
        const std::string_view name = field.name;
        // Two settings go by shorter names on the command line; the others get theirs from
        // optionName.
        const std::string option = name == "meshDetail"           ? "--detail"
                                   : name == "maxErosionDroplets" ? "--droplets"
                                                                  : optionName(field);
        EXPECT_NE(std::find(batch.begin(), batch.end(), option), batch.end()) << option << " for " << name;
    }
}

// A command line that must be refused, with words its message must contain. The words are searched
// for anywhere in the error text, so a row can quote just the part that matters to it.
struct BadLine {
    std::vector<const char*> args;
    const char* said;
};

class HeadlessBadCommandLine : public testing::TestWithParam<BadLine> {};

// A refusal has three marks: no options, the usage status and the reason on the error stream. A
// row that fails prints the message that was given instead.
TEST_P(HeadlessBadCommandLine, IsExplainedAndEndsWithTheUsageStatus) {
    const Parsed p = parse(GetParam().args);
    EXPECT_FALSE(p.options);
    EXPECT_EQ(p.exitCode, kExitUsage);
    EXPECT_NE(p.err.find(GetParam().said), std::string::npos) << p.err;
}

// Each row breaks one rule, often just past a limit: 16385 for a face size that ends at 16,384,
// 1001 for a print size that ends at 1000, or 51 tile rows for an image of width 100, which is 50
// pixels high. Clashes count the files an option writes beside its own name, so --textured with
// p.obj collides with a colour map called p_colour.png. The row with README.md/e uses a relative
// path: the tests must run in a folder that holds a file README.md and has no folder "nowhere".
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessBadCommandLine,
    testing::Values(
        BadLine{{"--glb", "a.glb"}, "\"--glb\" needs --headless"},
        BadLine{{"--detail", "20"}, "\"--detail\" needs --headless"},
        BadLine{{"planet.json"}, "\"planet.json\" needs --headless"},
        BadLine{{"--headless"}, "Nothing to write"},
        BadLine{{"--headless", "--glb", "a.glb", "--bogus"}, "Unexpected argument \"--bogus\""},
        BadLine{{"--headless", "--glb", "a.glb", "--detail", "many"}, "many"},
        BadLine{{"--headless", "--glb", "a.glb", "--droplets", "-5"}, "--droplets"},
        BadLine{{"--headless", "--glb", "a.glb", "--droplets", "3000000000"}, "--droplets"},
        BadLine{{"--headless", "--glb", "a.glb", "--heightmap-width", "512"},
                "--heightmap-width needs --heightmap, --geotiff, --raw16, --colour-map, --normal-map, "
                "--erosion-maps or --textured"},
        BadLine{{"--headless", "--stl", "a.stl", "--textured"}, "--textured needs a mesh to texture"},
        BadLine{{"--headless", "--obj", "p.obj", "--textured", "--colour-map", "p_colour.png"},
                "--colour-map and --obj would both write p_colour.png"},
        BadLine{{"--headless", "--ply", "p.ply", "--textured", "--normal-map", "p_normal.png"},
                "--normal-map and --ply would both write p_normal.png"},
        BadLine{{"--headless", "--geotiff", "h.tiff"}, "--geotiff h.tiff: the name must end in .tif"},
        BadLine{{"--headless", "--raw16", "h.r16"}, "--raw16 h.r16: the name must end in .raw"},
        BadLine{{"--headless", "--geotiff", "p_flow.tif", "--erosion-maps", "p"},
                "--geotiff and --erosion-maps would both write p_flow.tif"},
        BadLine{{"--headless", "--geotiff", "nowhere/h.tif"}, "--geotiff nowhere/h.tif: the folder nowhere"},
        BadLine{{"--headless", "--raw16", "nowhere/h.raw"}, "--raw16 nowhere/h.raw: the folder nowhere"},
        BadLine{{"--headless", "--colour-faces", "p", "--heightmap-width", "512"}, "needs --heightmap"},
        BadLine{{"--headless", "--normal-map", "n.png", "--heightmap-width", "70000"}, "--heightmap-width"},
        BadLine{{"--headless", "--heightmap", "h.png", "--heightmap-width", "1"}, "--heightmap-width"},
        BadLine{{"--headless", "--glb", "a.glb", "--face-size", "64"},
                "--face-size needs --cube-faces, --colour-faces or --normal-faces"},
        BadLine{{"--headless", "--colour-faces", "p", "--face-size", "1"},
                "--face-size 1: expected a whole number from 2 to 16,384"},
        BadLine{{"--headless", "--cube-faces", "p", "--face-size", "0"}, "--face-size 0"},
        BadLine{{"--headless", "--normal-faces", "p", "--face-size", "16385"}, "--face-size 16385"},
        BadLine{{"--headless", "--glb"}, "--glb"},
        BadLine{{"--preset", "p.json", "--glb", "a.glb"}, "\"--glb\" needs --headless"},
        BadLine{{"--headless", "--glb", "out.stl"}, "--glb out.stl: the name must end in .glb"},
        BadLine{{"--headless", "--heightmap", "hm.jpg"}, "--heightmap hm.jpg: the name must end in .png"},
        BadLine{{"--headless", "--ply", "same.obj", "--obj", "same.obj"}, "must end in .ply"},
        BadLine{{"--headless", "--stl", "a.ply"}, "--stl a.ply: the name must end in .stl"},
        BadLine{{"--headless", "--ply", "same.stl", "--stl", "same.stl"},
                "--ply same.stl: the name must end in .ply"},
        BadLine{{"--headless", "--stl", "a.stl", "--stl", "b.stl"}, "--stl"},
        BadLine{{"--headless", "--heightmap", "h.png", "--weld"}, "--weld needs a mesh to weld"},
        BadLine{{"--headless", "--heightmap", "h.png", "--print-size", "50"},
                "--print-size needs a mesh to place: --glb, --obj, --ply or --stl"},
        BadLine{{"--headless", "--heightmap", "h.png", "--up", "z"}, "--up needs a mesh to place"},
        BadLine{{"--headless", "--heightmap", "h.png", "--droplets-per-point", "0"},
                "--droplets-per-point 0: expected a number above 0"},
        BadLine{{"--headless", "--heightmap", "h.png", "--droplets-per-point", "-2"},
                "--droplets-per-point -2: expected a number above 0"},
        BadLine{{"--headless", "--heightmap", "h.png", "--droplets-per-point", "nan"},
                "--droplets-per-point nan: expected a number above 0"},
        BadLine{{"--headless", "--heightmap", "h.png", "--droplets-per-point", "inf"},
                "--droplets-per-point inf: expected a number above 0"},
        BadLine{{"--headless", "--heightmap", "h.png", "--droplets-per-point", "lots"},
                "--droplets-per-point lots: expected a number above 0"},
        BadLine{{"--headless", "--heightmap", "h.png", "--droplets-per-point", "2", "--droplets", "100"},
                "--droplets-per-point and --droplets both give the erosion budget: give one of them."},
        BadLine{{"--headless", "--stl", "a.stl", "--print-size", "0"},
                "--print-size 0: expected millimetres from 1 to 1000"},
        BadLine{{"--headless", "--stl", "a.stl", "--print-size", "-20"}, "--print-size -20: expected"},
        BadLine{{"--headless", "--stl", "a.stl", "--print-size", "0.5"}, "--print-size 0.5: expected"},
        BadLine{{"--headless", "--stl", "a.stl", "--print-size", "1001"}, "--print-size 1001: expected"},
        BadLine{{"--headless", "--stl", "a.stl", "--print-size", "nan"}, "--print-size nan: expected"},
        BadLine{{"--headless", "--stl", "a.stl", "--print-size", "inf"}, "--print-size inf: expected"},
        BadLine{{"--headless", "--stl", "a.stl", "--print-size", "1e999"}, "--print-size 1e999: expected"},
        BadLine{{"--headless", "--stl", "a.stl", "--print-size", "50mm"}, "--print-size 50mm: expected"},
        BadLine{{"--headless", "--stl", "a.stl", "--up", "x"}, "--up x: expected y or z"},
        BadLine{{"--headless", "--stl", "a.stl", "--up", "Z"}, "--up Z: expected y or z"},
        BadLine{{"--headless", "--stl", "a.stl", "--glb", "a.glb", "--up", "z"},
                "--up z with --glb: a GLB file is always y-up, as glTF requires"},
        BadLine{{"--headless", "--normal-map", "n.png", "--normal-space", "world"},
                "--normal-space world: expected tangent or object"},
        BadLine{{"--headless", "--colour-map", "c.png", "--normal-space", "tangent"},
                "--normal-space needs --normal-map or --normal-faces"},
        BadLine{{"--headless", "--heightmap", "p_face2.png", "--cube-faces", "p"},
                "--heightmap and --cube-faces would both write p_face2.png"},
        BadLine{{"--headless", "--colour-map", "c.tif"}, "--colour-map c.tif: the name must end in .png"},
        BadLine{{"--headless", "--normal-map", "n"}, "--normal-map n: the name must end in .png"},
        BadLine{{"--headless", "--colour-map", "m.png", "--normal-map", "m.png"},
                "--colour-map and --normal-map would both write m.png"},
        BadLine{{"--headless", "--cube-faces", "p_colour", "--colour-faces", "p"},
                "--cube-faces and --colour-faces would both write p_colour_face0.png"},
        BadLine{{"--headless", "--normal-map", "p_normal_face5.png", "--normal-faces", "p"},
                "--normal-map and --normal-faces would both write p_normal_face5.png"},
        BadLine{{"--headless", "--normal-faces", ""}, "--normal-faces: the file name is empty"},
        BadLine{{"--headless", "--erosion-maps", "p", "--heightmap", "p_deposit.png"},
                "--heightmap and --erosion-maps would both write p_deposit.png"},
        BadLine{{"--headless", "--ply", "a.ply", "--glb", ""}, "--glb: the file name is empty"},
        BadLine{{"--headless", "--ply", "a.ply", "--droplets", "1e10"},
                "--droplets 1e10: expected a whole number from 0 to 2,000,000,000"},
        BadLine{{"--headless", "--ply", "a.ply", "--droplets", "1,5"},
                "--droplets 1,5: expected a whole number"},
        BadLine{{"--headless", "--ply", "a.ply", "--detail", "2.5"}, "--detail 2.5: expected a whole number"},
        BadLine{{"--headless", "--ply", "a.ply", "--inertia", "lots"}, "--inertia lots: expected a number"},
        BadLine{{"--headless", "--ply", "a.ply", "--seed", "2.5"}, "--seed 2.5: expected a whole number"},
        BadLine{{"--headless", "--ply", "a.ply", "--show-mountain-mask", "maybe"},
                "--show-mountain-mask maybe: expected true or false"},
        BadLine{{"--headless", "--ply", "a.ply", "--noise-offset", "1", "x", "3"},
                "--noise-offset 1 x 3: expected three numbers"},
        BadLine{{"--headless", "--ply", "a.ply", "--threads", "0"},
                "--threads 0: expected a whole number from 1 to 256"},
        BadLine{{"--headless", "--ply", "a.ply", "--threads", "two"},
                "--threads two: expected a whole number from 1 to 256"},
        BadLine{{"--headless", "--ply", "a.ply", "--preset", ""}, "--preset: the name is empty"},
        BadLine{{"--preset", ""}, "--preset: the name is empty"},
        // Where a file cannot go is found before any work.
        BadLine{{"--headless", "--heightmap", "nowhere/h.png"},
                "--heightmap nowhere/h.png: the folder nowhere does not exist"},
        BadLine{{"--headless", "--cube-faces", "nowhere/p"}, "--cube-faces nowhere/p: the folder nowhere"},
        BadLine{{"--headless", "--erosion-maps", "README.md/e"}, "README.md is not a folder"},
        BadLine{{"--headless", "--heightmap", "/proc/h.png"}, "cannot write into the folder /proc"},
        // Tiles: the layout, the tile, and what a tile's part of a planet can write.
        BadLine{{"--headless", "--glb", "a.glb", "--tiles", "2x2"}, "--tiles needs an equirectangular image"},
        BadLine{{"--headless", "--heightmap", "h.png", "--tiles", "4*2"}, "--tiles 4*2: expected COLSxROWS"},
        BadLine{{"--headless", "--heightmap", "h.png", "--tiles", "0x2"}, "--tiles 0x2: the tiles across"},
        BadLine{{"--headless", "--heightmap", "h.png", "--tiles", "65x1"}, "from 1 to 64, not 65 and 1"},
        BadLine{{"--headless", "--heightmap", "h.png", "--heightmap-width", "100", "--tiles", "1x51"},
                "would leave a tile without a pixel (--heightmap-width 100)"},
        BadLine{{"--headless", "--geotiff", "g.tif", "--droplets", "0", "--tile", "0,0"},
                "--tile needs --tiles"},
        BadLine{{"--headless", "--geotiff", "g.tif", "--droplets", "0", "--tiles", "4x2", "--tile", "2,0"},
                "--tile 2,0: --tiles 4x2 has rows 0 to 1 and columns 0 to 3"},
        BadLine{{"--headless", "--geotiff", "g.tif", "--droplets", "0", "--tiles", "4x2", "--tile", "1;1"},
                "--tile 1;1: expected R,C"},
        BadLine{{"--headless", "--geotiff", "g.tif", "--tiles", "4x2", "--tile", "1,1"},
                "--tile needs --droplets 0"},
        BadLine{{"--headless", "--geotiff", "g.tif", "--droplets", "10", "--tiles", "4x2", "--tile", "1,1"},
                "--tile needs --droplets 0"},
        BadLine{{"--headless", "--heightmap", "h.png", "--droplets", "0", "--tiles", "4x2", "--tile", "1,1"},
                "--tile with --heightmap: one tile's part of the planet writes --geotiff, --colour-map and "
                "--normal-map alone"},
        BadLine{{"--headless", "--geotiff", "g.tif", "--raw16", "r.raw", "--droplets", "0", "--tiles", "4x2",
                 "--tile", "1,1"},
                "--tile with --raw16"},
        BadLine{{"--headless", "--geotiff", "g.tif", "--glb", "a.glb", "--droplets", "0", "--tiles", "4x2",
                 "--tile", "1,1"},
                "--tile with --glb"},
        BadLine{{"--headless", "--colour-map", "c.png", "--erosion-maps", "e", "--droplets", "0", "--tiles",
                 "4x2", "--tile", "1,1"},
                "--tile with --erosion-maps"}));

TEST(HeadlessCommandLine, ANameTooLongOrAFolderInTheWayIsRefusedBeforeAnyWork) {
    const std::string longest = "/tmp/" + std::string(251, 'a') + ".ply"; // 255 bytes: fits
    // One letter more makes the last part of the path 256 bytes, the shortest name that must be
    // refused.
    const std::string tooLong = "/tmp/" + std::string(252, 'a') + ".ply";
    char name[] = "/tmp/geodrome-folder-XXXXXX";
    // The folder is named like an OBJ file, so the ending passes the check and the refusal has to
    // come from what already stands at that path.
    const std::string folder = std::string(::mkdtemp(name)) + "/in-the-way.obj";
    std::filesystem::create_directory(folder);
    // The side file of a raw heightmap, and an erosion map's GeoTIFF beside --geotiff, are checked too.
    const std::string there = std::filesystem::path(folder).parent_path().string();
    const std::string raw = there + "/h.raw", prefix = there + "/e", geotiff = there + "/g.tif";
    // A folder stands where the side file would go, so --raw16 must be refused although h.raw
    // itself is free.
    std::filesystem::create_directory(raw + ".json");
    std::filesystem::create_directory(prefix + "_deposit.tif");
    // This is the counterpart of the last case below. The same prefix passes here and is refused
    // once --geotiff is added, because that is when e_deposit.tif would be written.
    EXPECT_TRUE(parse({"--headless", "--erosion-maps", prefix.c_str()}).options) << "no GeoTIFFs asked for";
    EXPECT_TRUE(parse({"--headless", "--ply", longest.c_str()}).options);
    // The argument lists point into the strings above, which must stay alive and unchanged until
    // the loop is done.
    const std::pair<std::vector<const char*>, std::string> cases[] = {
        {{"--headless", "--ply", tooLong.c_str()},
         "the name is longer than the file system allows (255 bytes)"},
        {{"--headless", "--obj", folder.c_str()}, "in-the-way.obj: it is a folder"},
        {{"--headless", "--raw16", raw.c_str()}, "h.raw: " + raw + ".json: it is a folder"},
        {{"--headless", "--erosion-maps", prefix.c_str(), "--geotiff", geotiff.c_str()},
         "--erosion-maps " + prefix + ": it is a folder"},
    };
    for (const auto& [args, said] : cases) {
        const Parsed p = parse(args);
        EXPECT_EQ(p.exitCode, kExitUsage);
        EXPECT_NE(p.err.find(said), std::string::npos) << p.err;
    }
    // Removing the parent takes the blocking folders with it, since they were all made inside the
    // one temporary folder.
    std::filesystem::remove_all(std::filesystem::path(folder).parent_path());
}

TEST(HeadlessCommandLine, TakesEverySettingAsAnOptionNamedAfterIt) {
    // The options come in another order than the list expected below, so the test shows that the
    // settings table decides the order and not the command line.
    const Parsed p = parse({"--headless", "--ply", "a.ply", "--seed", "1,234", "--erosion-radius", "4.5",
                            "--evaporate-speed", "0.1", "--noise-offset", "-1", "2", "3e2",
                            "--show-mountain-mask", "on", "--grass-col", "0", "0.5", "1"});
    ASSERT_TRUE(p.options) << p.err;
    using Setting = std::tuple<std::string, std::string, std::string>;
    std::vector<Setting> settings;
    // Tuples compare member by member, so the whole list can be checked in one EXPECT_EQ.
    for (const HeadlessOptions::Setting& s : p.options->settings)
        settings.emplace_back(s.name, s.json, s.typed);
    // Each entry holds the name, the JSON value and the typed text. "3e2" is stored as 300, "on"
    // as true and "1,234" as 1234. The 0.1 is written with 17 significant digits, which is enough
    // to read the same double back.
    EXPECT_EQ(settings, (std::vector<Setting>{{"noiseOffset", "[-1,2,300]", "-1 2 3e2"},
                                              {"showMountainMask", "true", "on"},
                                              {"grassCol", "[0,0.5,1]", "0 0.5 1"},
                                              {"seed", "1234", "1,234"},
                                              {"erosionRadius", "4.5", "4.5"},
                                              {"evaporateSpeed", "0.10000000000000001", "0.1"}}))
        << "in the table's order, as JSON a preset would hold, and as typed";

    const Parsed help = parse({"--help"});
    for (const char* option : {"--seed", "--inertia", "--gravity", "--erosion-radius", "--evaporate-speed",
                               "--max-droplet-lifetime", "--droplets-per-batch", "--noise-scale"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST(HeadlessCommandLine, ReadsNumbersAsUsersWriteThem) {
    // Exponents, commas and underscores are all taken in whole numbers: 1e9, 1,000 and 4_096. A
    // comma has to group digits properly, as "1,5" is refused among the bad lines. The upper-case
    // h.PNG shows that the ending is compared without regard to case.
    const Parsed p = parse({"--headless", "--ply", "a.ply", "--droplets", "1e9", "--detail", "1,000",
                            "--heightmap", "h.PNG", "--heightmap-width", "4_096"});
    ASSERT_TRUE(p.options) << p.err;
    EXPECT_EQ(p.options->droplets, 1000000000);
    EXPECT_EQ(p.options->detail, 1000);
    EXPECT_EQ(p.options->heightmapWidth, 4096);

    // The maps take the width too, without a heightmap.
    for (const char* map : {"--colour-map", "--normal-map"}) {
        const Parsed alone = parse({"--headless", map, "m.png", "--heightmap-width", "1,024"});
        ASSERT_TRUE(alone.options) << alone.err;
        EXPECT_EQ(alone.options->heightmapWidth, 1024);
    }
}

TEST(HeadlessCommandLine, VersionAndTheWindowFromAPreset) {
    const Parsed version = parse({"--version"});
    EXPECT_FALSE(version.options);
    EXPECT_EQ(version.exitCode, 0);
    // Checks the start of the text alone, so the test does not have to change with the version
    // number.
    EXPECT_EQ(version.out.rfind("geodrome ", 0), 0u) << version.out;

    // A preset is accepted without --headless because the window can start from it. This is the
    // case where options come back with openWindow set; an output without --headless is refused
    // instead.
    const Parsed window = parse({"--preset", "alpine.json"});
    ASSERT_TRUE(window.options) << window.err;
    EXPECT_TRUE(window.options->openWindow);
    EXPECT_EQ(window.options->preset, "alpine.json");
}

// The batch entry point implies --headless. Giving it anyway must be harmless, so both lines have
// to lead to the same options.
TEST(HeadlessCommandLine, GeodromeBatchNeedsNoHeadlessAndTakesIt) {
    for (const std::vector<const char*>& args :
         {std::vector<const char*>{"geodrome-batch", "--ply", "a.ply"},
          std::vector<const char*>{"geodrome-batch", "--headless", "--ply", "a.ply"}}) {
        std::ostringstream out, err;
        int exitCode = -1;
        const auto options =
            parseCommandLine(int(args.size()), args.data(), out, err, exitCode, BatchEntry::GeodromeBatch);
        ASSERT_TRUE(options) << err.str();
        EXPECT_FALSE(options->openWindow);
        EXPECT_EQ(options->ply, "a.ply");
    }
}

TEST(HeadlessProgress, ShowsTheShareTheRateAndTheTimeLeft) {
    // A fifth of the 24 cells is 4.8, and the bar rounds down to 4. One million droplets in 2
    // seconds make 500,000 a second, so the 4,000,000 left need 8 seconds.
    EXPECT_EQ(progressLine(1000000, 5000000, 2.0),
              "Eroding [####....................] 1,000,000 / 5,000,000  20.0%  500,000/s  0:08 left");
    // With no time passed there is no rate to divide by, so the rate and the time left are shown
    // as dashes.
    EXPECT_EQ(progressLine(0, 5000000, 0.0),
              "Eroding [........................] 0 / 5,000,000  0.0%  --/s  --:-- left");
    // When the budget is spent the line gives the time taken instead of the time left: 3725
    // seconds are 1:02:05, and 5,000,000 / 3725 is about 1,342 a second.
    EXPECT_EQ(progressLine(5000000, 5000000, 3725.0),
              "Eroding [########################] 5,000,000 / 5,000,000  100.0%  1,342/s  1:02:05 taken");
}

TEST(HeadlessProgress, AFileBeingWrittenShowsTheShareAndTheTimeLeftThenTaken) {
    struct Case {
        int64_t rows, height;
        double seconds;
        const char* line;
    };
    // A quarter written in 3 seconds leaves 9. At 2047 of 2048 rows the share of 99.95% prints as
    // 100.0%, yet the bar stays one cell short and the time still reads "left": it says "taken"
    // only when the last row is done. An image of height 0 counts as finished, which avoids
    // dividing by zero.
    const Case cases[] = {
        {0, 2048, 0.0, "Writing h.png [........................] 0.0%"},
        {512, 2048, 3.0, "Writing h.png [######..................] 25.0%  0:09 left"},
        {2047, 2048, 100.0, "Writing h.png [#######################.] 100.0%  0:00 left"},
        {2048, 2048, 3725.0, "Writing h.png [########################] 100.0%  1:02:05 taken"},
        {0, 0, 1.0, "Writing h.png [########################] 100.0%  0:01 taken"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(writingLine("h.png", c.rows, c.height, c.seconds), c.line) << c.rows;
}

// Gives each test an empty temporary folder of its own and runs the batch in process, without
// starting a program. run replaces `out` and `err` at each call, so a test has to look at them
// before it runs again.
class HeadlessRun : public testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/geodrome-headless-XXXXXX";
        dir = ::mkdtemp(name);
    }
    // GoogleTest calls this after a failed ASSERT as well, so a failing test leaves no folder
    // behind.
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Returns the status and checks nothing itself, because several tests expect a run to fail.
    int run(const HeadlessOptions& options) {
        std::ostringstream o, e;
        const int status = runHeadless(options, o, e, false);
        out = o.str();
        err = e.str();
        return status;
    }
    std::filesystem::path dir;
    std::string out, err;
};

TEST_F(HeadlessRun, BuildsErodesAndWritesEachFileSayingWhere) {
    HeadlessOptions options;
    options.detail = 12;
    options.droplets = 3000; // one full batch and a short one
    options.glb = (dir / "p.glb").string();
    options.heightmap = (dir / "h.png").string();
    options.heightmapWidth = 64;
    // The three sets of faces share the prefix "p" on purpose. Their files still differ, as
    // p_face0.png, p_colour_face0.png and p_normal_face0.png.
    options.cubeFaces = (dir / "p").string();
    options.colourMap = (dir / "c.png").string();
    options.normalMap = (dir / "n.png").string();
    options.colourFaces = (dir / "p").string();
    options.normalFaces = (dir / "p").string();
    EXPECT_EQ(run(options), kExitWritten) << err;
    // The error stream must stay empty: a note about a value pulled into range would show up here
    // even though the status is kExitWritten.
    EXPECT_EQ(err, "");
    EXPECT_NE(out.find("Mesh Detail 12"), std::string::npos) << out;
    EXPECT_NE(out.find("Eroded 3,000 droplets"), std::string::npos) << out;
    EXPECT_NE(out.find("64 x 32 colour map"), std::string::npos) << "at the heightmap's width\n" << out;
    // Faces 0 and 5 stand for the set of six; a loop that starts or stops one off would miss one
    // of them.
    for (const char* file :
         {"p.glb", "h.png", "p_face0.png", "p_face5.png", "c.png", "n.png", "p_colour_face0.png",
          "p_colour_face5.png", "p_normal_face0.png", "p_normal_face5.png"}) {
        EXPECT_TRUE(std::filesystem::exists(dir / file)) << file;
        // The full path is looked for, not just the file name, so the output has to tell the user
        // where each file went.
        EXPECT_NE(out.find((dir / file).string()), std::string::npos) << file << " not named in\n" << out;
    }
}

// Detail 8: 6 * 8^2 = 384 grid vertices and 12 * 8^2 - 4 triangles, seams included; welded,
// 6 * 6^2 + 12 * 6 + 8 = 296 points and 2 * 296 - 4 triangles.
TEST_F(HeadlessRun, WeldWritesTheMeshesWeldedAndStlIsWeldedAlways) {
    const struct {
        bool weld;
        const char* ply;
    } cases[] = {{false, "p.ply: 384 vertices, 764 triangles\n"},
                 {true, "p.ply: 296 vertices, 588 triangles (welded)\n"}};
    // The expected texts end in a line break. An unwelded count would therefore not match a line
    // that goes on with "(welded)", and the two cases cannot be mistaken for each other.
    for (const auto& c : cases) {
        HeadlessOptions options;
        options.detail = 8;
        options.droplets = 1000;
        options.weld = c.weld;
        options.ply = (dir / "p.ply").string();
        options.stl = (dir / "p.stl").string();
        EXPECT_EQ(run(options), kExitWritten) << err;
        EXPECT_NE(out.find(c.ply), std::string::npos) << out;
        EXPECT_NE(out.find("p.stl: 296 vertices, 588 triangles (welded)\n"), std::string::npos) << out;
        // A binary STL has 84 bytes before its triangles and 50 bytes for each: 84 + 50 * 588 =
        // 29,484. The exact size shows that the count in the message is the count in the file.
        EXPECT_EQ(std::filesystem::file_size(dir / "p.stl"), 84u + 50u * 588u);
    }
}

// --textured: the meshes at the heightmap's width with their maps, STL untouched; --normal-space tangent:
// the normal map in tangent space. The GLB's maps are the files' bytes inside it.
TEST_F(HeadlessRun, TexturedAndTangentNormalsWriteTheMapsAtTheHeightmapWidth) {
    HeadlessOptions options;
    options.detail = 8;
    options.droplets = 1000;
    options.textured = true;
    options.tangentNormals = true;
    options.heightmapWidth = 64;
    options.glb = (dir / "p.glb").string();
    options.obj = (dir / "p.obj").string();
    options.ply = (dir / "p.ply").string();
    options.stl = (dir / "p.stl").string();
    options.normalMap = (dir / "n.png").string();
    EXPECT_EQ(run(options), kExitWritten) << err;
    for (const char* mesh : {"p.glb: ", "p.obj with p.mtl, p_colour.png and p_normal.png: ",
                             "p.ply with p_colour.png and p_normal.png: "})
        EXPECT_NE(out.find(std::string(mesh)), std::string::npos) << mesh << " in\n" << out;
    // Counts how often the phrase occurs, moving one character past each find. Three are expected,
    // for the GLB, the OBJ and the PLY; a fourth would mean that the STL was textured too.
    size_t textured = 0;
    for (size_t at = out.find("textured with 64 x 32 maps"); at != std::string::npos;
         at = out.find("textured with 64 x 32 maps", at + 1))
        ++textured;
    EXPECT_EQ(textured, 3u) << out;
    EXPECT_NE(out.find("p.stl: 296 vertices, 588 triangles (welded)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("64 x 32 tangent-space normal map"), std::string::npos) << out;
    const std::string glb = readFile((dir / "p.glb").string());
    // Looks for the complete PNG file inside the GLB. The strings hold raw bytes, zeros included,
    // so find compares all of the image.
    EXPECT_NE(glb.find(readFile((dir / "p_colour.png").string())), std::string::npos);
    EXPECT_EQ(readFile((dir / "p_normal.png").string()), readFile((dir / "n.png").string()))
        << "the mesh's normal map is --normal-space tangent's";
}

// Recording the erosion maps changes nothing on the planet: the same mesh, byte for byte.
// The largest bounding-box extent of a binary STL's corners, as a slicer shows the object's size.
float stlSize(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    // The bounds start beyond any coordinate of a planet, so the first corner replaces them. A
    // file without triangles would leave them crossed, give a size of about -2e30 and fail the
    // caller's comparison.
    std::vector<float> lo(3, 1e30f), hi(3, -1e30f);
    // Triangles start after the 84 bytes of header and count. The bound needs all 50 bytes of a
    // record to be present, so a last record that was cut short is not read.
    for (size_t at = 84; at + 50 <= bytes.size(); at += 50)
        for (size_t corner = 0; corner < 3; ++corner)
            for (size_t axis = 0; axis < 3; ++axis) {
                float value;
                // A record holds a normal of 12 bytes, three corners of 12 bytes each and 2 more
                // bytes. The z of the last corner is at 12 + 12 * 2 + 4 * 2 = 44. memcpy is needed
                // because records 50 bytes apart do not keep their floats aligned to 4.
                std::memcpy(&value, bytes.data() + at + 12 + 12 * corner + 4 * axis, 4);
                lo[axis] = std::min(lo[axis], value);
                hi[axis] = std::max(hi[axis], value);
            }
    return std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
}

// --print-size is every mesh's: the STL and the OBJ of one run are the same size, whatever the radius.
TEST_F(HeadlessRun, PrintSizeScalesEveryMeshOfTheRun) {
    const std::string stl = (dir / "p.stl").string(), obj = (dir / "p.obj").string();
    // Starts from a command line and not from HeadlessOptions, so the test follows the print size
    // from its typed text to the files.
    const Parsed p =
        parse({"--headless", "--detail", "12", "--droplets", "500", "--planet-radius", "7", "--stl",
               stl.c_str(), "--obj", obj.c_str(), "--print-size", "42.5", "--up", "z", "-q"});
    ASSERT_TRUE(p.options) << p.err;
    EXPECT_EQ(p.options->meshLayout.up, UpAxis::Z);
    EXPECT_EQ(run(*p.options), kExitWritten) << err;
    // The tolerance is relative, one part in 100,000 or 0.000425 here, which leaves room for the
    // rounding of float coordinates.
    EXPECT_NEAR(stlSize(dir / "p.stl"), 42.5f, 42.5f * 1e-5f);
    std::ifstream in(obj);
    std::vector<float> lo(3, 1e30f), hi(3, -1e30f);
    for (std::string line; std::getline(in, line);) {
        float v[3];
        // Only vertex positions give three numbers. On a line that starts with "vn" or "vt" the
        // letter after the v stops the first %f, so normals and texture coordinates are passed
        // over.
        if (std::sscanf(line.c_str(), "v %f %f %f", &v[0], &v[1], &v[2]) != 3) continue;
        for (int axis = 0; axis < 3; ++axis) {
            lo[size_t(axis)] = std::min(lo[size_t(axis)], v[axis]);
            hi[size_t(axis)] = std::max(hi[size_t(axis)], v[axis]);
        }
    }
    // Repeats the STL's check on the OBJ's own coordinates. Both files must come out at 42.5
    // independently, so a scale applied to one format alone would show.
    EXPECT_NEAR(std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]}), 42.5f, 42.5f * 1e-5f);
}

TEST_F(HeadlessRun, ErosionMapsAreWrittenAndLeaveTheMeshAsItWas) {
    std::string meshes[2];
    // The flag also serves as the index: meshes[0] is the run without maps and meshes[1] the one
    // with them. Both runs write the same p.ply, so each mesh is read back before the next run
    // overwrites it.
    for (const bool maps : {false, true}) {
        HeadlessOptions options;
        options.detail = 24;
        options.droplets = 8000;
        options.ply = (dir / "p.ply").string();
        if (maps) options.erosionMaps = (dir / "e").string();
        options.heightmapWidth = 64;
        EXPECT_EQ(run(options), kExitWritten) << err;
        std::ifstream in(dir / "p.ply", std::ios::binary);
        meshes[maps] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(meshes[0], meshes[1]);
    // `out` holds the text of the last run, which is the one that recorded the maps.
    EXPECT_NE(out.find("64 x 32 erosion maps"), std::string::npos) << out;
    for (const char* file : {"e_flow.png", "e_wear.png", "e_deposit.png"})
        EXPECT_TRUE(std::filesystem::exists(dir / file)) << file;
}

// The GeoTIFF and the raw heightmap at the heightmap's width, and the erosion maps' GeoTIFFs beside their
// PNGs when both are asked for.
TEST_F(HeadlessRun, GeoTiffsAndTheRawHeightmapAreWrittenSayingWhere) {
    HeadlessOptions options;
    options.detail = 16;
    options.droplets = 3000;
    options.heightmapWidth = 64;
    options.geotiff = (dir / "h.tif").string();
    options.raw16 = (dir / "h.raw").string();
    options.erosionMaps = (dir / "e").string();
    EXPECT_EQ(run(options), kExitWritten) << err;
    // Nothing may be noted on the error stream, so width 64 and the other options must be accepted
    // as they are.
    EXPECT_EQ(err, "");
    for (const char* said :
         {"h.tif: 64 x 32 Float32 GeoTIFF, heights ", "h.raw: 64 x 32 raw 16-bit heightmap",
          "e_deposit.tif: 64 x 32 Float32 GeoTIFF erosion maps"})
        EXPECT_NE(out.find(said), std::string::npos) << said << " not in\n" << out;
    // Asking for one raw heightmap gives two files, h.raw and its h.raw.json, and each erosion map
    // comes as both PNG and GeoTIFF because `geotiff` is set as well.
    for (const char* file :
         {"h.tif", "h.raw", "h.raw.json", "e_flow.png", "e_flow.tif", "e_wear.tif", "e_deposit.tif"})
        EXPECT_TRUE(std::filesystem::exists(dir / file)) << file;
    // Two bytes a pixel and nothing else: 2 * 64 * 32 = 4096. A header or padding would break the
    // exact size.
    EXPECT_EQ(std::filesystem::file_size(dir / "h.raw"), 2u * 64u * 32u);
}

// A file that cannot be written when its turn comes ends the run with status 1 and leaves nothing.
TEST_F(HeadlessRun, AGeoTiffOrRawHeightmapThatCannotBeWrittenEndsWithStatusOne) {
    // Folders with the names of two outputs make those files impossible to write. The options go
    // straight to runHeadless, past parseCommandLine, which would have refused such names before
    // any work; that is how the failure is put off until the writing.
    std::filesystem::create_directory(dir / "e_wear.tif");
    std::filesystem::create_directory(dir / "h.raw.json");
    HeadlessOptions options;
    options.detail = 8;
    options.droplets = 500;
    options.heightmapWidth = 32;
    options.quiet = true;
    // The folder "missing" is never created, so this output fails for a reason of its own.
    options.geotiff = (dir / "missing" / "h.tif").string();
    options.raw16 = (dir / "h.raw").string();
    options.erosionMaps = (dir / "e").string();
    // One run meets all three failures and must name each of them, so it has to carry on after the
    // first.
    EXPECT_EQ(run(options), kExitFailed);
    for (const char* said : {"Could not write ", "missing/h.tif", "h.raw.json", "e_wear.tif"})
        EXPECT_NE(err.find(said), std::string::npos) << said << " not in\n" << err;
    // Files that belong together are kept or dropped together: h.raw goes because its JSON file
    // failed, and the flow and deposit GeoTIFFs go because the wear one did.
    for (const char* file : {"h.raw", "e_flow.tif", "e_deposit.tif"})
        EXPECT_FALSE(std::filesystem::exists(dir / file)) << file;
    EXPECT_TRUE(std::filesystem::exists(dir / "e_flow.png")) << "the PNGs are a group of their own";
}

// --tiles cuts every equirectangular image and leaves the meshes and cube faces whole; --tile writes its
// tile alone, the same bytes.
TEST_F(HeadlessRun, TilesCutTheImagesAndATileAloneIsTheSameBytes) {
    HeadlessOptions options;
    options.detail = 20;
    // A single tile can be built only for an uneroded planet, so the full run has to be uneroded
    // as well if their bytes are to match.
    options.droplets = 0;
    options.stl = (dir / "p.stl").string();
    options.cubeFaces = (dir / "p").string();
    options.geotiff = (dir / "g.tif").string();
    options.colourMap = (dir / "c.png").string();
    options.heightmapWidth = 64;
    // Four columns by two rows make 8 tiles. The empty second member asks for all of them; the
    // later run sets it to a single place.
    options.tiling = ImageTiling{{4, 2}, std::nullopt};
    ASSERT_EQ(run(options), kExitWritten) << err;
    EXPECT_NE(out.find("Wrote 8 tiles, " + (dir / "g_r0_c0.tif").string() + " to " +
                       (dir / "g_r1_c3.tif").string()),
              std::string::npos)
        << out;
    // Lists the whole folder instead of asking for single files, so an uncut g.tif or c.png left
    // beside the tiles would fail the test too.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename());
    // A directory is listed in no particular order, so both lists are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected{"p.stl"};
    for (int face = 0; face < 6; ++face) expected.push_back("p_face" + std::to_string(face) + ".png");
    for (const char* stem : {"c", "g"})
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c)
                expected.push_back(std::string(stem) + "_r" + std::to_string(r) + "_c" + std::to_string(c) +
                                   (stem[0] == 'c' ? ".png" : ".tif"));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);

    const std::filesystem::path alone = dir / "alone";
    std::filesystem::create_directory(alone);
    // The copy keeps the detail, the width and the layout, on which the bytes depend. The STL and
    // the cube faces are cleared because one tile's part of the planet cannot write them.
    HeadlessOptions one = options;
    one.stl.clear();
    one.cubeFaces.clear();
    one.geotiff = (alone / "g.tif").string();
    one.colourMap = (alone / "c.png").string();
    // The row comes first and the column second, which is why the files below are named r1_c2.
    one.tiling->only = TilePlace{1, 2};
    ASSERT_EQ(run(one), kExitWritten) << err;
    EXPECT_NE(out.find("Built tile 1,2's part of the planet at Mesh Detail 20"), std::string::npos) << out;
    // Two files and no more: the tile of each image. The other seven places of the layout must not
    // be written.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(alone), {}), 2);
    EXPECT_TRUE(sameFileBytes((alone / "g_r1_c2.tif").string(), (dir / "g_r1_c2.tif").string()));
    EXPECT_TRUE(sameFileBytes((alone / "c_r1_c2.png").string(), (dir / "c_r1_c2.png").string()));
}

TEST_F(HeadlessRun, ErosionMapsWithNoDropletsAreWrittenAllZero) {
    HeadlessOptions options;
    options.detail = 12;
    // No droplets is a valid budget and not an error: the run ends with kExitWritten, the three
    // maps are written, and the largest value of each is reported as 0.
    options.droplets = 0;
    options.erosionMaps = (dir / "e").string();
    options.heightmapWidth = 32;
    EXPECT_EQ(run(options), kExitWritten) << err;
    EXPECT_NE(out.find("largest flow 0, wear 0, deposit 0"), std::string::npos) << out;
    for (const char* file : {"e_flow.png", "e_wear.png", "e_deposit.png"})
        EXPECT_TRUE(std::filesystem::exists(dir / file)) << file;
}

// A preset pins its planet: loaded after anything else, it gives what it gives from a fresh start.
TEST(HeadlessPreset, EveryShippedPresetGivesTheSameSettingsWhateverCameBefore) {
    const std::vector<std::string> names = {"alpine", "archipelago", "desert", "waterworld", "default"};
    std::ostringstream said;
    // Loads a preset on top of the settings passed in and returns the result. `start` is a copy,
    // so `edited` stays the same for each use, and a failed load is reported here with the text in
    // `said`.
    auto loaded = [&](const std::string& name, PlanetSettings start) {
        EXPECT_TRUE(loadStartPreset(name, start, nullptr, said, SettingsUse::Batch)) << said.str();
        return start;
    };
    // Settings a user may have changed before loading. A preset that leaves one of these out would
    // let the edited value through and differ from its fresh load.
    PlanetSettings edited;
    edited.noiseOffset = {123.0f, -45.0f, 6.0f}; // as Randomize leaves it
    edited.grassCol = {0.0f, 0.0f, 0.0f};
    edited.inertia = 0.5f;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const PlanetSettings fresh = loaded(name, PlanetSettings{});
        EXPECT_EQ(loaded(name, edited), fresh);
        // Tries each preset after each of the five, itself included, which makes 25 pairs, all
        // starting from the edited settings.
        for (const std::string& before : names)
            EXPECT_EQ(loaded(name, loaded(before, edited)), fresh) << before;
    }
    // The default preset must agree with the defaults in the code, so changing one without the
    // other fails here.
    EXPECT_EQ(loaded("default", edited), PlanetSettings{});
    // One stream gathers the words of all the loads above, so this shows that no shipped preset
    // holds a value that has to be pulled into range.
    EXPECT_EQ(said.str(), "");
}

// The budget as droplets a grid point: that many times 6 N^2, rounded to nearest, held to the budget's
// range (the product may be far beyond int32), with a word when it is held.
TEST_F(HeadlessRun, DropletsPerPointMakeTheBudgetAtTheRunsDetail) {
    struct Case {
        double perPoint;
        int32_t detail;
        int32_t budget;
        bool limited;
    };
    // At detail 3 there are 6 * 9 = 54 points, so 0.25 a point gives 13.5 and rounds to 14. At
    // detail 300 there are 540,000, and 9.26 a point gives 5,000,400. A tiny share may round to 0
    // without counting as limited; only a product above 2,000,000,000 is held and flagged.
    const Case cases[] = {
        {1.0, 20, 2400, false},      {0.25, 3, 14, false}, // 13.5, to nearest
        {0.2, 3, 11, false},                               // 10.8
        {1e-9, 20, 0, false},        {9.26, 300, 5000400, false}, {9.26, 8192, 2000000000, true}, // 3.7e9
        {1e30, 2, 2000000000, true},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a true left by one case cannot be taken for the answer to
        // the next.
        bool limited = false;
        EXPECT_EQ(dropletBudgetOfPoints(c.perPoint, c.detail, limited), c.budget)
            << c.perPoint << " " << c.detail;
        EXPECT_EQ(limited, c.limited) << c.perPoint << " " << c.detail;
    }

    const std::string h = (dir / "h.png").string();
    const Parsed p = parse({"--headless", "--detail", "6", "--droplets-per-point", "2.5", "--heightmap",
                            h.c_str(), "--heightmap-width", "16"});
    ASSERT_TRUE(p.options) << p.err;
    EXPECT_EQ(run(*p.options), kExitWritten) << err;
    // The same sum through a whole run: detail 6 has 6 * 36 = 216 points, and 2.5 droplets for
    // each make 540.
    EXPECT_NE(out.find("Eroded 540 droplets"), std::string::npos) << out;
}

TEST_F(HeadlessRun, ANoteQuotesTheNumberAsItWasTyped) {
    const std::string h = (dir / "h.png").string();
    // The number does not fit in 32 bits, yet the parser takes it, since it is a whole number. The
    // run then pulls it to the lower bound of 2 and must quote the text as typed, not a value that
    // was cut on the way.
    const Parsed p = parse({"--headless", "--detail", "-9999999999", "--droplets", "0", "--heightmap",
                            h.c_str(), "--heightmap-width", "16", "-q"});
    ASSERT_TRUE(p.options) << p.err;
    EXPECT_EQ(run(*p.options), kExitWritten) << err;
    // Compares the whole error text, so a second note or any other word would fail. It also shows
    // that -q does not silence notes.
    EXPECT_EQ(err, "--detail -9999999999 is outside 2 to 8192; using 2, as the controls would.\n");
}

TEST_F(HeadlessRun, TheSameSeedGivesTheSameFileAndAnotherSeedAnother) {
    // Erodes a small planet into a file of its own and returns the file's bytes. The seed is
    // passed as JSON text; a null pointer leaves the setting out, which is how the default is
    // tested.
    auto meshFor = [&](const char* name, const char* seed) {
        HeadlessOptions options;
        options.detail = 16;
        options.droplets = 5000;
        options.quiet = true;
        options.ply = (dir / name).string();
        if (seed) options.settings = {{"seed", seed}};
        EXPECT_EQ(run(options), kExitWritten) << err;
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string defaults = meshFor("a.ply", nullptr), zero = meshFor("b.ply", "0");
    const std::string seven = meshFor("c.ply", "7"), sevenAgain = meshFor("d.ply", "7");
    EXPECT_EQ(defaults, zero) << "the default seed is 0";
    // Equal bytes from two separate runs mean that nothing but the settings decides the result: no
    // clock, no leftover state and no order of threads.
    EXPECT_EQ(seven, sevenAgain);
    // Without this line the test would also pass if the seed were ignored.
    EXPECT_NE(seven, defaults);
}

TEST_F(HeadlessRun, ABadPresetOrAnUnwritableFileEndsWithAStatusAndTheProblem) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the run reads it. The value is text where a number belongs, which makes the preset
    // unusable rather than out of range.
    std::ofstream(dir / "bad.json") << "{\"meshDetail\": \"fine\"}";
    HeadlessOptions options;
    options.preset = (dir / "bad.json").string();
    options.glb = (dir / "p.glb").string();
    options.droplets = 0;
    // A preset that cannot be used ends the run before anything is built, so the GLB must not
    // exist afterwards.
    EXPECT_EQ(run(options), kExitUsage);
    EXPECT_NE(err.find("\"meshDetail\""), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(dir / "p.glb"));

    // Values a preset holds outside the controls' ranges are pulled in with a word.
    std::ofstream(dir / "wide.json") << "{\"noiseScale\": 5}";
    options.preset = (dir / "wide.json").string();
    options.quiet = true;
    EXPECT_EQ(run(options), kExitWritten) << err;
    // The exact text is expected: the preset's path, the setting, its value, the range and the
    // value used instead. It appears although quiet is set, since quiet holds back the progress
    // and not the notes.
    EXPECT_EQ(err, options.preset +
                       ": \"noiseScale\" 5 is outside 0.01 to 0.2; using 0.2, as the controls would.\n");

    // The same options object is used again with its earlier outputs, so the GLB is asked for here
    // as well, next to an OBJ whose folder does not exist.
    options.preset.clear();
    options.detail = 1; // below the range: the controls' lower bound, and a note
    options.droplets = 0;
    options.obj = (dir / "missing" / "p.obj").string();
    options.quiet = true;
    EXPECT_EQ(run(options), kExitFailed);
    // One run gives both kinds of message: the note about detail 1, which does not stop it, and
    // the unwritable file, which sets the status.
    EXPECT_NE(err.find("using 2"), std::string::npos) << err;
    EXPECT_NE(err.find("missing/p.obj"), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::exists(dir / "p.glb")) << "the other outputs are still written";

    // A setting's option outside its range: the same word.
    options.detail = 8;
    // The OBJ has to go, or its missing folder would fail this run too.
    options.obj.clear();
    // The setting is given as a name and a JSON value without typed text, and the note must still
    // quote the 2.
    options.settings = {{"inertia", "2"}};
    EXPECT_EQ(run(options), kExitWritten) << err;
    EXPECT_EQ(err, "--inertia 2 is outside 0 to 1; using 1, as the controls would.\n");
    EXPECT_EQ(out, "") << "quiet";
}

} // namespace
