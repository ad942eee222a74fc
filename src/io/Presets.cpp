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
#include <fcntl.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>
#include <vector>

#include "io/AtomicFile.h"
#include "io/NumberText.h"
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

std::string valueText(const SettingField& field, const PlanetSettings& s) {
    return std::visit(Overloaded{
                          [&](int32_t S::*m) { return std::to_string(s.*m); },
                          [&](float S::*m) { return floatJsonText(s.*m); },
                          [&](glm::vec3 S::*m) {
                              const glm::vec3 v = s.*m;
                              std::string text = "[";
                              text += floatJsonText(v.x);
                              text += ", ";
                              text += floatJsonText(v.y);
                              text += ", ";
                              text += floatJsonText(v.z);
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

// A JSON number as a float, or the problem. A bounded field's number is brought near its range as a
// double first, so that a value beyond the largest float is clamped like any other value outside the
// range; an unbounded field's must fit in a float.
std::string readFloat(const json& value, const std::optional<Range<float>>& clamp, float& read) {
    if (!value.is_number()) return "expected a number, found " + describe(value);
    double v = value.get<double>();
    // Still outside the range when it was, so that the clamp after notes it.
    if (clamp)
        v = std::clamp(v, clamp->lo - std::abs(clamp->lo) - 1.0, clamp->hi + std::abs(clamp->hi) + 1.0);
    read = float(v);
    if (!std::isfinite(read))
        return value.dump() + " is beyond the largest number a setting can hold (about 3.4e38)";
    return {};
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
                          [&](float S::*m) -> std::string { return readFloat(value, field.clamp, s.*m); },
                          [&](glm::vec3 S::*m) -> std::string {
                              if (!value.is_array() || value.size() != 3)
                                  return "expected an array of 3 numbers, found " + describe(value);
                              glm::vec3 read;
                              for (int i = 0; i < 3; ++i)
                                  if (const std::string problem =
                                          readFloat(value[size_t(i)], field.clamp, read[i]);
                                      !problem.empty())
                                      return "item " + std::to_string(i) + ": " + problem;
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

// The value a field holds, for a message.
std::string usedText(const SettingField& field, const PlanetSettings& s) {
    if (const auto* m = std::get_if<float S::*>(&field.member)) return shortestText(s.**m);
    return valueText(field, s);
}

// "0.01 to 0.2"
std::string clampText(const SettingField& field) {
    return rangeText(*field.clamp) +
           (std::holds_alternative<glm::vec3 S::*>(field.member) ? " for each item" : "");
}

// Reads `value` into the field of `s` and holds it to the field's clamp: "" or the problem. `note` says
// what was used instead when the value lay outside the clamp ("is outside 0 to 1; using 1").
std::string readClamped(const SettingField& field, const json& value, PlanetSettings& s, std::string& note) {
    const std::string problem = readField(field, value, s);
    if (!problem.empty()) return problem;
    const PlanetSettings unclamped = s;
    clampSetting(field, s);
    const bool intOutside = value.is_number() && field.clamp &&
                            std::holds_alternative<int32_t S::*>(field.member) &&
                            (value.get<double>() < field.clamp->lo || value.get<double>() > field.clamp->hi);
    if (fieldDiffers(field, unclamped, s) || intOutside)
        note = "is outside " + clampText(field) + "; using " + usedText(field, s);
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

// A preset is an object of numbers and arrays of numbers (two levels); anything far deeper is not a
// preset, and a value nested deeply enough would exhaust the stack of whatever walks it.
constexpr int kDeepestNesting = 16;
struct TooDeep {};

// Every key the document leaves out takes its default; see Presets.h.
FileResult parsePreset(std::string_view text, PlanetSettings& settings, std::vector<std::string>* clamped,
                       SettingsUse use) {
    json document;
    std::string duplicate;
    std::set<std::string> seen;
    const json::parser_callback_t check = [&](int depth, json::parse_event_t event, json& parsed) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= kDeepestNesting)
            throw TooDeep{};
        // The library keeps the last of two equal keys silently; a preset that names a field twice is a
        // mistake worth reporting.
        if (event == json::parse_event_t::key && depth == 1 &&
            !seen.insert(parsed.get<std::string>()).second && duplicate.empty())
            duplicate = parsed.get<std::string>();
        return true;
    };
    try {
        document = json::parse(text.begin(), text.end(), check);
    } catch (const TooDeep&) {
        return {false, "nested more than " + std::to_string(kDeepestNesting) +
                           " levels deep; a preset is one object of settings"};
    } catch (const json::parse_error& e) {
        return {false, parseProblem(text, e)};
    } catch (const json::exception& e) { // a number too large for any float: the library gives no place
        return {false, "not valid JSON: " + withoutExceptionTag(e.what())};
    }
    if (!document.is_object())
        return {false, "expected a JSON object {...} of settings, found " + describe(document)};
    if (!duplicate.empty()) return {false, "the key \"" + duplicate + "\" appears more than once"};

    // A preset pins its planet: what it leaves out takes its default, not the value at hand, so that it
    // gives the same planet whatever was loaded, randomized or edited before it.
    PlanetSettings read = presetDefaults(settings);
    for (const auto& [key, value] : document.items()) {
        const SettingField* field = findField(key);
        if (field == nullptr)
            return {false, "unknown key \"" + key + "\": not a setting of the Planet Controls"};
        std::string note;
        const std::string problem = readClamped(settingFor(*field, use), value, read, note);
        if (!problem.empty()) return {false, "\"" + key + "\": " + problem};
        if (clamped && !note.empty()) clamped->push_back("\"" + key + "\" " + value.dump() + " " + note);
    }
    settings = read;
    const size_t count = document.size();
    const size_t total = presetFields().size();
    return {true, count == total ? "all " + std::to_string(count) + " settings"
                                 : std::to_string(count) + " of " + std::to_string(total) +
                                       " settings; the others their defaults"};
}

PlanetSettings presetDefaults(const PlanetSettings& settings) {
    PlanetSettings defaults;
    for (const SettingField& field : settingFields())
        if (!inPresets(field)) std::visit([&](auto m) { defaults.*m = settings.*m; }, field.member);
    return defaults;
}

FileResult savePreset(const std::string& path, const PlanetSettings& settings) {
    AtomicFile out(path);
    if (const char* field = nonFiniteField(settings))
        return out.abandon(std::string(field) + " is not a finite number, which a preset cannot hold");
    out.write(presetToJson(settings));
    return out.finish("Saved preset to " + path);
}

namespace {

// "a directory", "a FIFO", ... : what a path is when it is not a plain file.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// The whole of a preset file, or the problem. Opened without blocking and looked at before it is
// read: a FIFO or a device given by mistake would otherwise wait for a writer or read for ever.
std::optional<std::string> readPresetText(const std::string& path, std::string& problem) {
    constexpr size_t kMaxPresetBytes = 1 << 20;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = "cannot open it (" + std::string(std::strerror(errno)) + ")";
        return std::nullopt;
    }
    struct stat info {};
    std::string text;
    if (::fstat(fd, &info) != 0) {
        problem = "cannot read it (" + std::string(std::strerror(errno)) + ")";
    } else if (!S_ISREG(info.st_mode)) {
        problem = std::string("it is ") + kindOf(info.st_mode) + ", not a preset file";
    } else {
        text.resize(kMaxPresetBytes + 1);
        size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n == 0) break;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                problem = "cannot read it (" + std::string(std::strerror(errno)) + ")";
                break;
            }
            got += size_t(n);
        }
        if (problem.empty() && got > kMaxPresetBytes) problem = "too large for a preset";
        text.resize(got);
    }
    ::close(fd);
    if (!problem.empty()) return std::nullopt;
    return text;
}

} // namespace

FileResult loadPreset(const std::string& path, PlanetSettings& settings, std::vector<std::string>* clamped,
                      SettingsUse use) {
    if (path.empty()) return {false, "Could not load a preset: no file name given"};
    std::string problem;
    const std::optional<std::string> text = readPresetText(path, problem);
    if (!text) return {false, "Could not load " + path + ": " + problem};

    const FileResult parsed = parsePreset(*text, settings, clamped, use);
    if (!parsed.ok) return {false, "Could not load " + path + ": " + parsed.message};
    return {true, "Loaded preset " + path + " (" + parsed.message + ")"};
}
