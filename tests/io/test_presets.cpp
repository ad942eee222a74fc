// Presets: the controls' fields by name in a JSON file; checked, clamped as the window clamps, and
// written so that save, load, save gives the same bytes.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "IoTestSupport.h"
#include "io/Presets.h"

using namespace iotest;

namespace {

// Every field the controls edit, away from its default and with digits that do not round neatly.
PlanetSettings unusualSettings() {
    // Every value that has a range must lie inside it, such as noiseLayers 3 in 1 to 10: a load
    // would clamp any other, and the second save would then differ from the first. Fields of one
    // type hold different values, so that a key tied to the wrong field is noticed.
    PlanetSettings s;
    s.meshDetail = 123;
    s.planetRadius = 2.5f;
    s.noiseScale = 0.1f / 3.0f;
    s.noiseRoughnessBase = 333.3f;
    s.noiseRoughnessScalar = 7.0f / 3.0f;
    s.noiseLayers = 3;
    s.noisePersistence = 0.123456789f;
    // The three items try a repeating fraction, a value small enough to be written with an
    // exponent, and a plain one, so the array form has to keep each float exactly too.
    s.noiseOffset = {-1.0f / 3.0f, 1e-7f, 9.5f};
    s.mountainOffset = {-9999.9f, 0.0f, 1234.5678f};
    s.detailLevel = 2;
    s.detailPersistence = 0.7f;
    s.detailLacunarity = 4.9f;
    s.mountainFrequency = 0.01f;
    s.mountainHeight = 49.99f;
    s.mountainPower = 3.14159265f;
    s.mountainGain = 1.1f;
    s.mountainBaseHeight = -1.75f;
    s.maskOffset = {1.0f, -2.0f, 3.0f};
    s.mountainRoughness = 2.2f;
    s.showMountainMask = true;
    s.maxFlatHeight = 0.9f;
    s.shoreHeight = 1.05f;
    s.shoreBlend = 0.001f;
    s.steepThreshold = 0.66f;
    s.oceanBlend = 0.09f;
    s.grassCol = {0.1f, 0.2f, 0.3f};
    s.shoreCol = {1.0f, 1.5f, 254.0f}; // the window allows components up to 255
    s.steepCol = {0.0f, 1.0f / 255.0f, 0.5f};
    s.deepOceanCol = {0.25f, 0.5f, 0.75f};
    s.shallowOceanCol = {0.9f, 0.8f, 0.7f};
    s.seed = 123456789;
    s.erosionRadius = 4.5f;
    s.maxDropletLifetime = 77;
    s.inertia = 1.0f / 3.0f;
    s.sedimentCapacityFactor = 9.75f;
    s.minSedimentCapacity = 0.003f;
    s.erodeSpeed = 0.5f;
    s.depositSpeed = 0.125f;
    s.evaporateSpeed = 0.99f;
    s.gravity = 12.0f;
    s.initialSpeed = 0.0f;
    s.initialWater = 2.5f;
    s.dropletsPerBatch = 5000;
    s.maxErosionDroplets = 1234567;
    return s;
}

TEST(Presets, NameEveryControlledFieldInTheWindowsOrder) {
    const PlanetSettings s = unusualSettings();
    // ordered_json keeps the keys in the order of the text; the plain json type would sort them by
    // name and the order could not be checked.
    const auto json = nlohmann::ordered_json::parse(presetToJson(s));
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    // Comparing whole lists catches a missing key, an extra one and a changed order. The list has
    // 44 names, the same 44 that the messages checked in later tests count, so a new setting means
    // changing both.
    EXPECT_EQ(keys,
              (std::vector<std::string>{
                  "meshDetail", "planetRadius", "noiseScale", "noiseRoughnessBase", "noiseRoughnessScalar",
                  "noiseLayers", "noisePersistence", "noiseOffset", "mountainOffset", "detailLevel",
                  "detailPersistence", "detailLacunarity", "mountainFrequency", "mountainHeight",
                  "mountainPower", "mountainGain", "mountainBaseHeight", "maskOffset", "mountainRoughness",
                  "showMountainMask", "maxFlatHeight", "shoreHeight", "shoreBlend", "steepThreshold",
                  "oceanBlend", "grassCol", "shoreCol", "steepCol", "deepOceanCol", "shallowOceanCol",
                  // erosion, in the order of its section of Planet Tools
                  "seed", "erosionRadius", "maxDropletLifetime", "inertia", "sedimentCapacityFactor",
                  "minSedimentCapacity", "erodeSpeed", "depositSpeed", "evaporateSpeed", "gravity",
                  "initialSpeed", "initialWater", "dropletsPerBatch", "maxErosionDroplets"}));

    // Each key carries its own field, read here by an ordinary JSON reader.
    auto vec3 = [&](const char* key) {
        // The key has to exist: json is const here, so its operator[] cannot add a missing one.
        return glm::vec3(json[key][0].get<float>(), json[key][1].get<float>(), json[key][2].get<float>());
    };
    EXPECT_EQ(json["meshDetail"].get<int>(), s.meshDetail);
    // The reader holds the number as a double and get<float> narrows it; the result must still
    // equal the field exactly, with no tolerance.
    EXPECT_EQ(json["planetRadius"].get<float>(), s.planetRadius);
    EXPECT_EQ(json["noiseScale"].get<float>(), s.noiseScale);
    EXPECT_EQ(json["noiseRoughnessBase"].get<float>(), s.noiseRoughnessBase);
    EXPECT_EQ(json["noiseRoughnessScalar"].get<float>(), s.noiseRoughnessScalar);
    EXPECT_EQ(json["noiseLayers"].get<int>(), s.noiseLayers);
    EXPECT_EQ(json["noisePersistence"].get<float>(), s.noisePersistence);
    EXPECT_EQ(vec3("noiseOffset"), s.noiseOffset);
    EXPECT_EQ(vec3("mountainOffset"), s.mountainOffset);
    EXPECT_EQ(json["detailLevel"].get<int>(), s.detailLevel);
    EXPECT_EQ(json["detailPersistence"].get<float>(), s.detailPersistence);
    EXPECT_EQ(json["detailLacunarity"].get<float>(), s.detailLacunarity);
    EXPECT_EQ(json["mountainFrequency"].get<float>(), s.mountainFrequency);
    EXPECT_EQ(json["mountainHeight"].get<float>(), s.mountainHeight);
    EXPECT_EQ(json["mountainPower"].get<float>(), s.mountainPower);
    EXPECT_EQ(json["mountainGain"].get<float>(), s.mountainGain);
    EXPECT_EQ(json["mountainBaseHeight"].get<float>(), s.mountainBaseHeight);
    EXPECT_EQ(vec3("maskOffset"), s.maskOffset);
    EXPECT_EQ(json["mountainRoughness"].get<float>(), s.mountainRoughness);
    EXPECT_EQ(json["showMountainMask"].get<bool>(), s.showMountainMask);
    EXPECT_EQ(json["maxFlatHeight"].get<float>(), s.maxFlatHeight);
    EXPECT_EQ(json["shoreHeight"].get<float>(), s.shoreHeight);
    EXPECT_EQ(json["shoreBlend"].get<float>(), s.shoreBlend);
    EXPECT_EQ(json["steepThreshold"].get<float>(), s.steepThreshold);
    EXPECT_EQ(json["oceanBlend"].get<float>(), s.oceanBlend);
    EXPECT_EQ(vec3("grassCol"), s.grassCol);
    EXPECT_EQ(vec3("shoreCol"), s.shoreCol);
    EXPECT_EQ(vec3("steepCol"), s.steepCol);
    EXPECT_EQ(vec3("deepOceanCol"), s.deepOceanCol);
    EXPECT_EQ(vec3("shallowOceanCol"), s.shallowOceanCol);
}

TEST(Presets, SaveLoadSaveGivesTheSameBytesAndTheSameFloats) {
    ScratchDir dir;
    // The defaults are mostly short numbers and the unusual settings mostly long ones. Both rounds
    // use the same two file names, the second replacing the files of the first.
    for (const PlanetSettings& original : {PlanetSettings{}, unusualSettings()}) {
        ASSERT_TRUE(savePreset(dir / "a.json", original).ok);
        PlanetSettings loaded; // defaults, then everything from the file
        // 7 is the value of neither original, so the Mesh Detail compared below can only have come
        // from the file.
        loaded.meshDetail = 7;
        const FileResult result = loadPreset(dir / "a.json", loaded);
        ASSERT_TRUE(result.ok) << result.message;
        // "all" tells that no setting fell back to its default, which the file comparison alone
        // would not say when the defaults themselves are saved.
        EXPECT_NE(result.message.find("all 44 settings"), std::string::npos) << result.message;
        EXPECT_EQ(loaded.meshDetail, original.meshDetail);
        EXPECT_EQ(loaded.noiseOffset, original.noiseOffset);
        EXPECT_EQ(loaded.shallowOceanCol, original.shallowOceanCol);
        ASSERT_TRUE(savePreset(dir / "b.json", loaded).ok);
        // The three fields above are samples of the loaded struct; the bytes stand for all the
        // settings, since each is written to both files.
        EXPECT_EQ(readFile(dir / "a.json"), readFile(dir / "b.json"));
    }
}

TEST(Presets, FloatsAreWrittenWithTheFewestDigitsThatReadBackExactly) {
    const std::string text = presetToJson(PlanetSettings{});
    // The searched text includes the indent, the comma and the line end, so the layout is held as
    // well as the digits. A float printed as the double it widens to would give
    // 0.07000000029802322 for noiseScale, and whole floats keep their point, as in the last item
    // of grassCol.
    EXPECT_NE(text.find("    \"meshDetail\": 300,\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    \"noiseScale\": 0.07,\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    \"maskOffset\": [65.4541, 65.4541, 65.4541],\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    \"showMountainMask\": false,\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    \"grassCol\": [0.07450981, 0.4627451, 0.0],\n"), std::string::npos) << text;
}

TEST(Presets, EverySettingLeftOutTakesItsDefaultWhateverWasSetBefore) {
    PlanetSettings s = unusualSettings(); // edited, randomized, another preset loaded: all the same
    const FileResult result = parsePreset(R"({"noiseScale": 0.1, "seed": 5})", s);
    ASSERT_TRUE(result.ok) << result.message;
    // The first number counts the settings the text names, here noiseScale and seed, and the
    // message says what became of the other 42.
    EXPECT_NE(result.message.find("2 of 44 settings; the others their defaults"), std::string::npos)
        << result.message;
    PlanetSettings expected;
    expected.noiseScale = 0.1f;
    expected.seed = 5;
    // Comparing the two as preset text covers all 44 settings in one step, and a failure prints
    // both in full.
    EXPECT_EQ(presetToJson(s), presetToJson(expected));

    PlanetSettings fromDefaults;
    ASSERT_TRUE(parsePreset(R"({"noiseScale": 0.1, "seed": 5})", fromDefaults).ok);
    EXPECT_EQ(presetToJson(fromDefaults), presetToJson(s)) << "the same planet from any start";
}

TEST(Presets, DefaultsKeepOnlyWhatNoPresetNames) {
    PlanetSettings s = unusualSettings();
    s.steepBlend = 0.4f; // hidden: no preset key, no widget
    // Returning a plain PlanetSettings{} would pass the next check but lose steepBlend, so the
    // defaults have to be laid over the settings passed in.
    const PlanetSettings defaults = presetDefaults(s);
    EXPECT_EQ(presetToJson(defaults), presetToJson(PlanetSettings{}));
    EXPECT_EQ(defaults.steepBlend, 0.4f);
    PlanetSettings loaded = s;
    ASSERT_TRUE(parsePreset("{}", loaded).ok);
    EXPECT_EQ(presetToJson(loaded), presetToJson(defaults)) << "an empty preset is the defaults";
}

// Batch mode builds finer planets than the window can show: its presets may reach Mesh Detail 8192, the
// window's stop at 1000, and the rest are held alike.
TEST(Presets, MeshDetailIsHeldToTheRangeOfItsUse) {
    // given is 64 bits wide to hold 10000000000, which an int32_t cannot. Narrowed before the
    // range check, it would become 1410065408; the clamp would still end at 8192, but the note
    // would quote a number the user did not write.
    struct Case {
        int64_t given;
        SettingsUse use;
        int32_t held;
        const char* note; // "" when within range
    };
    // The rows stand on both sides of each upper limit. 1001 is clamped for the window and kept
    // for batch, which shows that the use alone makes the difference.
    const Case cases[] = {
        {1000, SettingsUse::Window, 1000, ""},
        {1001, SettingsUse::Window, 1000, R"("meshDetail" 1001 is outside 2 to 1000; using 1000)"},
        {1001, SettingsUse::Batch, 1001, ""},
        {8192, SettingsUse::Batch, 8192, ""},
        {8193, SettingsUse::Batch, 8192, R"("meshDetail" 8193 is outside 2 to 8192; using 8192)"},
        {1, SettingsUse::Batch, 2, R"("meshDetail" 1 is outside 2 to 8192; using 2)"},
        {10000000000, SettingsUse::Batch, 8192,
         R"("meshDetail" 10000000000 is outside 2 to 8192; using 8192)"},
    };
    for (const Case& c : cases) {
        const std::string where =
            std::to_string(c.given) + (c.use == SettingsUse::Batch ? " batch" : " window");
        PlanetSettings s;
        std::vector<std::string> clamped;
        // noiseScale 5 goes along in every row: its note must be the same for both uses, as only
        // the range of Mesh Detail depends on the use.
        const std::string text = R"({"meshDetail": )" + std::to_string(c.given) + R"(, "noiseScale": 5})";
        ASSERT_TRUE(parsePreset(text, s, &clamped, c.use).ok) << where;
        EXPECT_EQ(s.meshDetail, c.held) << where;
        std::vector<std::string> expected;
        // The note for meshDetail comes first because its key does in the text; a value within
        // range adds none.
        if (*c.note != '\0') expected.push_back(c.note);
        expected.push_back(R"("noiseScale" 5 is outside 0.01 to 0.2; using 0.2)");
        EXPECT_EQ(clamped, expected) << where;
    }
}

TEST(Presets, ValuesAreClampedAsTheWindowDoesAndNoted) {
    PlanetSettings s = unusualSettings();
    std::vector<std::string> clamped;
    // Eight of these eleven values are out of range. The other three must pass without a note:
    // shoreHeight has no range, showMountainMask is a bool, and 4.0 is a whole number in spite of
    // its point.
    const FileResult result = parsePreset(R"({
        "meshDetail": 5000, "noiseScale": 0.001, "noiseLayers": -3, "planetRadius": 20,
        "mountainBaseHeight": -2.5, "grassCol": [-1, 0.5, 300], "noiseOffset": [50, -50, 1e30],
        "shoreHeight": 5, "showMountainMask": false, "detailLevel": 4.0, "erosionRadius": 3.5e38
    })",
                                          s, &clamped);
    ASSERT_TRUE(result.ok) << result.message;
    // The notes follow the order of the text and not that of a saved preset, where planetRadius
    // would come second. An array is clamped item by item but noted once, with all its items: [-1,
    // 0.5, 300] becomes [0.0, 0.5, 255.0]. A single value used is written short, as 10, while
    // array items keep their point.
    EXPECT_EQ(
        clamped,
        (std::vector<std::string>{
            R"("meshDetail" 5000 is outside 2 to 1000; using 1000)",
            R"("noiseScale" 0.001 is outside 0.01 to 0.2; using 0.01)",
            R"("noiseLayers" -3 is outside 1 to 10; using 1)",
            R"("planetRadius" 20 is outside 0.5 to 10; using 10)",
            R"("mountainBaseHeight" -2.5 is outside -2 to 2; using -2)",
            R"("grassCol" [-1,0.5,300] is outside 0 to 255 for each item; using [0.0, 0.5, 255.0])",
            R"("noiseOffset" [50,-50,1e+30] is outside -100000 to 100000 for each item; using [50.0, -50.0, 100000.0])",
            R"("erosionRadius" 3.5e+38 is outside 1 to 8; using 8)",
        }));
    // Clamped values count as settings read, so the number is that of the keys in the text, not of
    // the values taken unchanged.
    EXPECT_NE(result.message.find("11 of 44"), std::string::npos) << result.message;
    EXPECT_EQ(s.meshDetail, 1000);
    EXPECT_EQ(s.noiseScale, 0.01f);
    EXPECT_EQ(s.noiseLayers, 1);
    EXPECT_EQ(s.planetRadius, 10.0f);
    EXPECT_EQ(s.mountainBaseHeight, -2.0f);
    EXPECT_EQ(s.grassCol, glm::vec3(0.0f, 0.5f, 255.0f));
    EXPECT_EQ(s.noiseOffset, glm::vec3(50.0f, -50.0f, 1e5f));
    EXPECT_EQ(s.shoreHeight, 5.0f) << "the colouring sliders have no clamp";
    EXPECT_FALSE(s.showMountainMask);
    EXPECT_EQ(s.detailLevel, 4);
    // 3.5e38 is just above the largest float, about 3.4e38, but fits the double the reader holds.
    // As erosionRadius has a range, it ends at 8; an unclamped setting has nowhere to go with such
    // a number and is refused, as the 1e300 case further down shows.
    EXPECT_EQ(s.erosionRadius, 8.0f) << "a number beyond any float is clamped as any other";
}

// One preset text that must be refused, with pieces of the message it must cause. Checking pieces
// leaves the rest of the wording free to change.
struct Malformed {
    std::string text;
    std::vector<const char*> said; // each appears in the message
};

class MalformedPreset : public testing::TestWithParam<Malformed> {};

TEST_P(MalformedPreset, IsRefusedWithAMessageThatNamesTheProblemAndChangesNothing) {
    // The stream below is a temporary, so the file is flushed and closed at the end of that
    // statement, before loadPreset opens it.
    ScratchDir dir;
    { std::ofstream(dir / "bad.json") << GetParam().text; }
    PlanetSettings s = unusualSettings();
    s.erosionRadius = 5.0f;
    // Taken as text before the load, so that any setting changed by a refused preset shows. The
    // case with "meshDetial" relies on this: its planetRadius 2 is valid and comes before the
    // unknown key, yet the 2.5 set here must remain.
    const std::string before = presetToJson(s);
    const FileResult result = loadPreset(dir / "bad.json", s);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find(dir / "bad.json"), std::string::npos) << result.message;
    for (const char* part : GetParam().said)
        EXPECT_NE(result.message.find(part), std::string::npos) << result.message;
    EXPECT_EQ(presetToJson(s), before);
    EXPECT_EQ(s.erosionRadius, 5.0f);
}

// Columns count from 1 and point to the end of the token that could not be accepted: in the second
// case 0.1 ends at column 18, in the third the brace is character 19. Array items count from 0, so
// "item 1" is the "x". 1e300 is valid JSON that no float holds, while 1e999 is beyond a double and
// fails in the parser. 20 and 80000 brackets must meet the same depth limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedPreset,
    testing::Values(
        Malformed{"", {"not valid JSON at line 1, column 1", "unexpected end of input"}},
        Malformed{"{\n  \"meshDetail\": 30,\n  \"noiseScale\" 0.1\n}",
                  {"not valid JSON at line 3, column 18", "expected ':'"}},
        Malformed{"{\"meshDetail\": 30,}", {"not valid JSON at line 1, column 19"}},
        Malformed{"[1, 2, 3]", {"expected a JSON object", "an array of 3"}},
        Malformed{"{\"planetRadius\": 2, \"meshDetial\": 30}", {"unknown key \"meshDetial\""}},
        Malformed{"{\"meshDetail\": \"300\"}",
                  {"\"meshDetail\"", "expected a whole number", "a string (\"300\")"}},
        Malformed{"{\"meshDetail\": 30.5}", {"\"meshDetail\"", "expected a whole number", "30.5"}},
        Malformed{"{\"noiseScale\": null}", {"\"noiseScale\"", "expected a number", "null"}},
        Malformed{"{\"shoreHeight\": 1e300}", {"\"shoreHeight\"", "1e+300 is beyond the largest number"}},
        Malformed{"{\"noiseOffset\": " + std::string(20, '[') + std::string(20, ']') + "}",
                  {"nested more than 16 levels deep"}},
        Malformed{std::string(80000, '[') + std::string(80000, ']'), {"nested more than 16 levels deep"}},
        Malformed{"{\"noiseScale\": 1e999}", {"not valid JSON", "1e999"}},
        Malformed{"{\"noiseOffset\": [1, 2]}",
                  {"\"noiseOffset\"", "expected an array of 3 numbers", "an array of 2"}},
        Malformed{"{\"grassCol\": [0.1, \"x\", 0.3]}", {"\"grassCol\"", "item 1", "a string"}},
        Malformed{"{\"grassCol\": {\"r\": 1}}", {"\"grassCol\"", "an object"}},
        Malformed{"{\"showMountainMask\": 1}", {"\"showMountainMask\"", "expected true or false", "found 1"}},
        Malformed{"{\"noiseLayers\": 3, \"noiseLayers\": 4}", {"\"noiseLayers\" appears more than once"}}));

TEST(Presets, FileProblemsAreReportedWithThePath) {
    ScratchDir dir;
    PlanetSettings s;
    const FileResult missing = loadPreset(dir / "none.json", s);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.message.find("none.json"), std::string::npos);
    EXPECT_NE(missing.message.find("No such file"), std::string::npos) << missing.message;

    // JSON has no way to write infinity, so the save must fail and name the setting, or the file
    // could not be loaded again.
    s.shoreHeight = std::numeric_limits<float>::infinity(); // typed into an unclamped slider
    const FileResult unsaved = savePreset(dir / "inf.json", s);
    EXPECT_FALSE(unsaved.ok);
    EXPECT_NE(unsaved.message.find("shoreHeight"), std::string::npos) << unsaved.message;
    // Holds for both calls: the failed load made no file, and the refused save left neither
    // inf.json nor a temporary.
    EXPECT_TRUE(dir.entries().empty());
}

// What is not a file is refused at once, unread: a FIFO would wait for a writer for ever.
TEST(Presets, WhatIsNotAFileIsRefusedWithoutReadingIt) {
    ScratchDir dir;
    // Asserted, because without the FIFO the load would fail as a missing file and say nothing
    // about how a FIFO is treated.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    // The messages name the kind of thing found, so each must be told apart before reading.
    // /dev/zero has no end, and a load that read it would not finish. The empty name gets a
    // message of its own, having no path to show.
    const std::pair<std::string, const char*> cases[] = {
        {dir / "fifo", "it is a FIFO, not a preset file"},
        {dir / "folder", "it is a directory, not a preset file"},
        {"/dev/zero", "it is a device, not a preset file"},
        {"", "no file name given"},
    };
    for (const auto& [path, said] : cases) {
        PlanetSettings s = unusualSettings();
        const FileResult result = loadPreset(path, s);
        EXPECT_FALSE(result.ok) << path;
        EXPECT_NE(result.message.find(said), std::string::npos) << result.message;
        // A refusal leaves the settings as they were; it does not reset them to the defaults, as
        // loading an empty preset does.
        EXPECT_EQ(presetToJson(s), presetToJson(unusualSettings()));
    }
}

} // namespace
