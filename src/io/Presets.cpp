// A preset is one JSON object holding the 30 fields of the "Planet Controls" window by their field
// names, in the window's order. Integers and floats are plain numbers, offsets and colours are arrays of
// three numbers (colours 0 to 1, as stored), "showMountainMask" is true or false. Floats are written
// with the fewest digits that read back as the same float, so save, load, save gives the same bytes.
#include "io/Presets.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <variant>

#include "io/AtomicFile.h"
#include "planet/SettingsLimits.h"

namespace {

using json = nlohmann::ordered_json;

struct IntField {
    int32_t PlanetSettings::*member;
    Range<int32_t> range;
};
struct FloatField {
    float PlanetSettings::*member;
    std::optional<Range<float>> range;
};
struct Vec3Field {
    glm::vec3 PlanetSettings::*member;
    std::optional<Range<float>> componentRange;
};
struct BoolField {
    bool PlanetSettings::*member;
};
struct PresetField {
    const char* name;
    std::variant<IntField, FloatField, Vec3Field, BoolField> field;
};

using S = PlanetSettings;
const PresetField kPresetFields[] = {
    {"meshDetail", IntField{&S::meshDetail, kMeshDetailRange}},
    {"planetRadius", FloatField{&S::planetRadius, kPlanetRadiusRange}},
    {"noiseScale", FloatField{&S::noiseScale, kNoiseScaleRange}},
    {"noiseRoughnessBase", FloatField{&S::noiseRoughnessBase, kNoiseRoughnessBaseRange}},
    {"noiseRoughnessScalar", FloatField{&S::noiseRoughnessScalar, kNoiseRoughnessScalarRange}},
    {"noiseLayers", IntField{&S::noiseLayers, kNoiseLayersRange}},
    {"noisePersistence", FloatField{&S::noisePersistence, kNoisePersistenceRange}},
    {"noiseOffset", Vec3Field{&S::noiseOffset, std::nullopt}},
    {"mountainOffset", Vec3Field{&S::mountainOffset, std::nullopt}},
    {"detailLevel", IntField{&S::detailLevel, kDetailLevelRange}},
    {"detailPersistence", FloatField{&S::detailPersistence, kDetailPersistenceRange}},
    {"detailLacunarity", FloatField{&S::detailLacunarity, kDetailLacunarityRange}},
    {"mountainFrequency", FloatField{&S::mountainFrequency, kMountainFrequencyRange}},
    {"mountainHeight", FloatField{&S::mountainHeight, kMountainHeightRange}},
    {"mountainPower", FloatField{&S::mountainPower, kMountainPowerRange}},
    {"mountainGain", FloatField{&S::mountainGain, kMountainGainRange}},
    {"mountainBaseHeight", FloatField{&S::mountainBaseHeight, kMountainBaseHeightRange}},
    {"maskOffset", Vec3Field{&S::maskOffset, std::nullopt}},
    {"mountainRoughness", FloatField{&S::mountainRoughness, kMountainRoughnessRange}},
    {"showMountainMask", BoolField{&S::showMountainMask}},
    {"maxFlatHeight", FloatField{&S::maxFlatHeight, std::nullopt}},
    {"shoreHeight", FloatField{&S::shoreHeight, std::nullopt}},
    {"shoreBlend", FloatField{&S::shoreBlend, std::nullopt}},
    {"steepThreshold", FloatField{&S::steepThreshold, std::nullopt}},
    {"oceanBlend", FloatField{&S::oceanBlend, std::nullopt}},
    {"grassCol", Vec3Field{&S::grassCol, kColourComponentRange}},
    {"shoreCol", Vec3Field{&S::shoreCol, kColourComponentRange}},
    {"steepCol", Vec3Field{&S::steepCol, kColourComponentRange}},
    {"deepOceanCol", Vec3Field{&S::deepOceanCol, kColourComponentRange}},
    {"shallowOceanCol", Vec3Field{&S::shallowOceanCol, kColourComponentRange}},
};

template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

const PresetField* findField(const std::string& name) {
    for (const PresetField& field : kPresetFields)
        if (name == field.name) return &field;
    return nullptr;
}

// --- Writing ---

// The fewest significant digits that read back as the same float, formatted by the JSON library.
std::string floatText(float value) {
    for (int digits = 1; digits <= 9; ++digits) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*g", digits, double(value));
        const double read = std::strtod(text, nullptr);
        if (float(read) == value) return json(read).dump();
    }
    return json(double(value)).dump(); // not reached for finite floats: 9 digits always suffice
}

std::string valueText(const PresetField& field, const PlanetSettings& s) {
    return std::visit(Overloaded{
                          [&](const IntField& f) { return std::to_string(s.*f.member); },
                          [&](const FloatField& f) { return floatText(s.*f.member); },
                          [&](const Vec3Field& f) {
                              const glm::vec3 v = s.*f.member;
                              std::string text = "[";
                              text += floatText(v.x);
                              text += ", ";
                              text += floatText(v.y);
                              text += ", ";
                              text += floatText(v.z);
                              return text + "]";
                          },
                          [&](const BoolField& f) { return std::string(s.*f.member ? "true" : "false"); },
                      },
                      field.field);
}

// The first field holding a float that is not finite (JSON has no way to write it), or nullptr.
const char* nonFiniteField(const PlanetSettings& s) {
    for (const PresetField& field : kPresetFields) {
        const bool finite =
            std::visit(Overloaded{
                           [&](const FloatField& f) { return std::isfinite(s.*f.member); },
                           [&](const Vec3Field& f) {
                               const glm::vec3 v = s.*f.member;
                               return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
                           },
                           [](const auto&) { return true; },
                       },
                       field.field);
        if (!finite) return field.name;
    }
    return nullptr;
}

// --- Reading ---

// "a string (\"300\")", "an array of 2", ... for messages.
std::string describe(const json& value) {
    std::string shown = value.dump();
    if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
    switch (value.type()) {
    case json::value_t::string:
        return "a string (" + shown + ")";
    case json::value_t::array:
        return "an array of " + std::to_string(value.size());
    case json::value_t::object:
        return "an object";
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return shown;
    default:
        return shown; // a number
    }
}

// A JSON number as a finite float, or the problem.
std::optional<float> finiteFloat(const json& value) {
    if (!value.is_number()) return std::nullopt;
    const float f = float(value.get<double>());
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

// Reads `value` into the field of `s`, clamped as the window clamps it. "" or the problem.
std::string readField(const PresetField& field, const json& value, PlanetSettings& s) {
    return std::visit(Overloaded{
                          [&](const IntField& f) -> std::string {
                              if (!value.is_number())
                                  return "expected a whole number, found " + describe(value);
                              const double v = value.get<double>();
                              if (std::floor(v) != v)
                                  return "expected a whole number, found " + describe(value);
                              s.*f.member = int32_t(std::clamp(v, double(f.range.lo), double(f.range.hi)));
                              return {};
                          },
                          [&](const FloatField& f) -> std::string {
                              const std::optional<float> v = finiteFloat(value);
                              if (!v) {
                                  if (value.is_number())
                                      return "expected a finite number, found " + describe(value);
                                  return "expected a number, found " + describe(value);
                              }
                              s.*f.member = f.range ? clampToRange(*v, *f.range) : *v;
                              return {};
                          },
                          [&](const Vec3Field& f) -> std::string {
                              if (!value.is_array() || value.size() != 3)
                                  return "expected an array of 3 numbers, found " + describe(value);
                              glm::vec3 read;
                              for (int i = 0; i < 3; ++i) {
                                  const std::optional<float> v = finiteFloat(value[size_t(i)]);
                                  if (!v)
                                      return "item " + std::to_string(i) +
                                             ": expected a finite number, found " +
                                             describe(value[size_t(i)]);
                                  read[i] = f.componentRange ? clampToRange(*v, *f.componentRange) : *v;
                              }
                              s.*f.member = read;
                              return {};
                          },
                          [&](const BoolField& f) -> std::string {
                              if (!value.is_boolean())
                                  return "expected true or false, found " + describe(value);
                              s.*f.member = value.get<bool>();
                              return {};
                          },
                      },
                      field.field);
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest names the problem.
std::string withoutExceptionTag(const std::string& message) {
    const size_t end = message.find("] ");
    return end == std::string::npos ? message : message.substr(end + 2);
}

// "line 3, column 18" of the character at 1-based `byte` (the last one the parser read). The library
// names a place of its own, which can be a column 0 when a newline followed the token.
std::string placeOf(std::string_view text, size_t byte) {
    const size_t at = std::min(byte > 0 ? byte - 1 : 0, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < at; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1);
}

std::string parseProblem(std::string_view text, const json::parse_error& e) {
    std::string reason = withoutExceptionTag(e.what());
    const size_t place = reason.find(": ");
    if (reason.rfind("parse error", 0) == 0 && place != std::string::npos) reason = reason.substr(place + 2);
    return "not valid JSON at " + placeOf(text, e.byte) + ": " + reason;
}

} // namespace

std::string presetToJson(const PlanetSettings& settings) {
    std::string text = "{\n";
    const size_t count = std::size(kPresetFields);
    for (size_t i = 0; i < count; ++i) {
        text +=
            "    \"" + std::string(kPresetFields[i].name) + "\": " + valueText(kPresetFields[i], settings);
        text += i + 1 < count ? ",\n" : "\n";
    }
    return text + "}\n";
}

// Missing keys keep their current value; see Presets.h.
FileResult parsePreset(std::string_view text, PlanetSettings& settings) {
    json document;
    std::string duplicate;
    std::set<std::string> seen;
    // The library keeps the last of two equal keys silently; a preset that names a field twice is a
    // mistake worth reporting.
    const json::parser_callback_t noteDuplicates = [&](int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::key && depth == 1 &&
            !seen.insert(parsed.get<std::string>()).second && duplicate.empty())
            duplicate = parsed.get<std::string>();
        return true;
    };
    try {
        document = json::parse(text.begin(), text.end(), noteDuplicates);
    } catch (const json::parse_error& e) {
        return {false, parseProblem(text, e)};
    } catch (const json::exception& e) { // a number too large for any float: the library gives no place
        return {false, "not valid JSON: " + withoutExceptionTag(e.what())};
    }
    if (!document.is_object())
        return {false, "expected a JSON object {...} of settings, found " + describe(document)};
    if (!duplicate.empty()) return {false, "the key \"" + duplicate + "\" appears more than once"};

    PlanetSettings read = settings;
    for (const auto& [key, value] : document.items()) {
        const PresetField* field = findField(key);
        if (field == nullptr)
            return {false, "unknown key \"" + key + "\": not a setting of the Planet Controls"};
        const std::string problem = readField(*field, value, read);
        if (!problem.empty()) return {false, "\"" + key + "\": " + problem};
    }
    settings = read;
    const size_t count = document.size();
    return {true, count == std::size(kPresetFields)
                      ? "all " + std::to_string(count) + " settings"
                      : std::to_string(count) + " of " + std::to_string(std::size(kPresetFields)) +
                            " settings; the others kept their values"};
}

FileResult savePreset(const std::string& path, const PlanetSettings& settings) {
    AtomicFile out(path);
    if (const char* field = nonFiniteField(settings))
        return out.abandon(std::string(field) + " is not a finite number, which a preset cannot hold");
    out.write(presetToJson(settings));
    return out.finish("Saved preset to " + path);
}

FileResult loadPreset(const std::string& path, PlanetSettings& settings) {
    constexpr std::streamsize kMaxPresetBytes = 1 << 20;
    std::ifstream in(path, std::ios::binary);
    if (!in) return {false, "Could not load " + path + ": cannot open it (" + std::strerror(errno) + ")"};
    std::string text(size_t(kMaxPresetBytes) + 1, '\0');
    in.read(text.data(), kMaxPresetBytes + 1);
    if (in.bad())
        return {false, "Could not load " + path + ": cannot read it (" + std::strerror(errno) + ")"};
    if (in.gcount() > kMaxPresetBytes) return {false, "Could not load " + path + ": too large for a preset"};
    text.resize(size_t(in.gcount()));

    const FileResult parsed = parsePreset(text, settings);
    if (!parsed.ok) return {false, "Could not load " + path + ": " + parsed.message};
    return {true, "Loaded preset " + path + " (" + parsed.message + ")"};
}
