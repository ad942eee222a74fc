// A preset is one JSON object holding the fields of the "Planet Controls" window (SettingsTable.cpp) by
// their field names, in the window's order. Integers and floats are plain numbers, offsets and colours are
// arrays of three numbers (colours 0 to 1, as stored), "showMountainMask" is true or false. Floats are
// written with the fewest digits that read back as the same float, so save, load, save gives the same bytes.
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
#include <vector>

#include "io/AtomicFile.h"
#include "planet/SettingsTable.h"

namespace {

using json = nlohmann::ordered_json;

using S = PlanetSettings;

// The table's fields that a preset holds, in the table's order.
std::vector<const SettingField*> presetFields() {
    std::vector<const SettingField*> fields;
    for (const SettingField& field : settingFields())
        if (inPresets(field)) fields.push_back(&field);
    return fields;
}

const SettingField* findField(const std::string& name) {
    const SettingField* field = findSetting(name);
    return field != nullptr && inPresets(*field) ? field : nullptr;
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

std::string valueText(const SettingField& field, const PlanetSettings& s) {
    return std::visit(Overloaded{
                          [&](int32_t S::*m) { return std::to_string(s.*m); },
                          [&](float S::*m) { return floatText(s.*m); },
                          [&](glm::vec3 S::*m) {
                              const glm::vec3 v = s.*m;
                              std::string text = "[";
                              text += floatText(v.x);
                              text += ", ";
                              text += floatText(v.y);
                              text += ", ";
                              text += floatText(v.z);
                              return text + "]";
                          },
                          [&](bool S::*m) { return std::string(s.*m ? "true" : "false"); },
                      },
                      field.member);
}

// The first field holding a float that is not finite (JSON has no way to write it), or nullptr.
const char* nonFiniteField(const PlanetSettings& s) {
    for (const SettingField* field : presetFields()) {
        const bool finite =
            std::visit(Overloaded{
                           [&](float S::*m) { return std::isfinite(s.*m); },
                           [&](glm::vec3 S::*m) {
                               const glm::vec3 v = s.*m;
                               return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
                           },
                           [](const auto&) { return true; },
                       },
                       field->member);
        if (!finite) return field->name;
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

// Reads `value` into the field of `s`: "" or the problem. An int is already held to its clamp (a whole
// number beyond int32 must not wrap); the other kinds are clamped by the caller.
std::string readField(const SettingField& field, const json& value, PlanetSettings& s) {
    return std::visit(Overloaded{
                          [&](int32_t S::*m) -> std::string {
                              if (!value.is_number())
                                  return "expected a whole number, found " + describe(value);
                              const double v = value.get<double>();
                              if (std::floor(v) != v)
                                  return "expected a whole number, found " + describe(value);
                              // Clamped as a double: a whole number beyond int32 must not wrap first.
                              const Range<int32_t> range = intClamp(field);
                              s.*m = int32_t(std::clamp(v, double(range.lo), double(range.hi)));
                              return {};
                          },
                          [&](float S::*m) -> std::string {
                              const std::optional<float> v = finiteFloat(value);
                              if (!v) {
                                  if (value.is_number())
                                      return "expected a finite number, found " + describe(value);
                                  return "expected a number, found " + describe(value);
                              }
                              s.*m = *v;
                              return {};
                          },
                          [&](glm::vec3 S::*m) -> std::string {
                              if (!value.is_array() || value.size() != 3)
                                  return "expected an array of 3 numbers, found " + describe(value);
                              glm::vec3 read;
                              for (int i = 0; i < 3; ++i) {
                                  const std::optional<float> v = finiteFloat(value[size_t(i)]);
                                  if (!v)
                                      return "item " + std::to_string(i) +
                                             ": expected a finite number, found " +
                                             describe(value[size_t(i)]);
                                  read[i] = *v;
                              }
                              s.*m = read;
                              return {};
                          },
                          [&](bool S::*m) -> std::string {
                              if (!value.is_boolean())
                                  return "expected true or false, found " + describe(value);
                              s.*m = value.get<bool>();
                              return {};
                          },
                      },
                      field.member);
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
    const std::vector<const SettingField*> fields = presetFields();
    std::string text = "{\n";
    for (size_t i = 0; i < fields.size(); ++i) {
        text += "    \"" + std::string(fields[i]->name) + "\": " + valueText(*fields[i], settings);
        text += i + 1 < fields.size() ? ",\n" : "\n";
    }
    return text + "}\n";
}

namespace {

// A number in a message: 2, not JSON's 2.0.
std::string shortText(float value) {
    std::string text = floatText(value);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    return text;
}

// The value a field holds, for a message.
std::string usedText(const SettingField& field, const PlanetSettings& s) {
    if (const auto* m = std::get_if<float S::*>(&field.member)) return shortText(s.**m);
    return valueText(field, s);
}

// "0.01 to 0.2"
std::string clampText(const SettingField& field) {
    return shortText(field.clamp->lo) + " to " + shortText(field.clamp->hi) +
           (std::holds_alternative<glm::vec3 S::*>(field.member) ? " for each item" : "");
}

// Reads `value` into the field of `s` and holds it to the field's clamp: "" or the problem. `note` says
// what was used instead when the value lay outside the clamp ("2 is outside 0 to 1; using 1").
std::string readClamped(const SettingField& field, const json& value, PlanetSettings& s, std::string& note) {
    const std::string problem = readField(field, value, s);
    if (!problem.empty()) return problem;
    const PlanetSettings unclamped = s;
    clampSetting(field, s);
    const bool intOutside = value.is_number() && field.clamp &&
                            std::holds_alternative<int32_t S::*>(field.member) &&
                            (value.get<double>() < field.clamp->lo || value.get<double>() > field.clamp->hi);
    if (fieldDiffers(field, unclamped, s) || intOutside)
        note = value.dump() + " is outside " + clampText(field) + "; using " + usedText(field, s);
    return {};
}

} // namespace

std::string readSettingValue(const SettingField& field, const std::string& jsonValue,
                             PlanetSettings& settings, std::string& clampNote) {
    json value;
    try {
        value = json::parse(jsonValue);
    } catch (const json::exception&) {
        return "not a value this setting can hold";
    }
    return readClamped(field, value, settings, clampNote);
}

// Missing keys keep their current value; see Presets.h.
FileResult parsePreset(std::string_view text, PlanetSettings& settings, std::vector<std::string>* clamped) {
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
    // The erosion settings a preset leaves out take their defaults, not the values at hand: a preset
    // written before they were kept erodes as it did then, whatever was set since.
    const PlanetSettings defaults;
    bool erosionDefaulted = false;
    for (const SettingField& field : settingFields())
        if (field.section == SettingSection::Erosion && !document.contains(field.name)) {
            std::visit([&](auto m) { read.*m = defaults.*m; }, field.member);
            erosionDefaulted = true;
        }
    for (const auto& [key, value] : document.items()) {
        const SettingField* field = findField(key);
        if (field == nullptr)
            return {false, "unknown key \"" + key + "\": not a setting of the Planet Controls"};
        std::string note;
        const std::string problem = readClamped(*field, value, read, note);
        if (!problem.empty()) return {false, "\"" + key + "\": " + problem};
        if (clamped && !note.empty()) clamped->push_back("\"" + key + "\" " + note);
    }
    settings = read;
    const size_t count = document.size();
    const size_t total = presetFields().size();
    return {true, count == total ? "all " + std::to_string(count) + " settings"
                                 : std::to_string(count) + " of " + std::to_string(total) +
                                       " settings; the others kept their values" +
                                       (erosionDefaulted ? ", the erosion's their defaults" : "")};
}

FileResult savePreset(const std::string& path, const PlanetSettings& settings) {
    AtomicFile out(path);
    if (const char* field = nonFiniteField(settings))
        return out.abandon(std::string(field) + " is not a finite number, which a preset cannot hold");
    out.write(presetToJson(settings));
    return out.finish("Saved preset to " + path);
}

FileResult loadPreset(const std::string& path, PlanetSettings& settings, std::vector<std::string>* clamped) {
    constexpr std::streamsize kMaxPresetBytes = 1 << 20;
    std::ifstream in(path, std::ios::binary);
    if (!in) return {false, "Could not load " + path + ": cannot open it (" + std::strerror(errno) + ")"};
    std::string text(size_t(kMaxPresetBytes) + 1, '\0');
    in.read(text.data(), kMaxPresetBytes + 1);
    if (in.bad())
        return {false, "Could not load " + path + ": cannot read it (" + std::strerror(errno) + ")"};
    if (in.gcount() > kMaxPresetBytes) return {false, "Could not load " + path + ": too large for a preset"};
    text.resize(size_t(in.gcount()));

    const FileResult parsed = parsePreset(text, settings, clamped);
    if (!parsed.ok) return {false, "Could not load " + path + ": " + parsed.message};
    return {true, "Loaded preset " + path + " (" + parsed.message + ")"};
}
