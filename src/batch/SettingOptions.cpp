/*
 * Turns entries of the settings table into command-line text, and typed words back into JSON. A
 * field's name gives its option, its label and clamp give the help, and settingJson picks a parser
 * by the type of the member the field points to. It returns an empty string on success; otherwise
 * it returns the problem to show and leaves `json` as it was.
 */
#include "batch/SettingOptions.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <string_view>
#include <variant>

#include "io/NumberText.h"

std::string optionName(const SettingField& field) {
    std::string name = "--";
    for (const char c : std::string_view(field.name)) {
        // The casts matter: passing a negative char to the character functions is undefined
        // behaviour.
        if (std::isupper(static_cast<unsigned char>(c))) {
            name += '-';
            name += char(std::tolower(static_cast<unsigned char>(c)));
        } else {
            name += c;
        }
    }
    return name;
}

bool hasSettingOption(const SettingField& field) {
    return inPresets(field) && field.name != std::string_view("meshDetail") &&
           field.name != std::string_view("maxErosionDroplets");
}

std::string settingHelp(const SettingField& field) {
    std::string help = field.label;
    if (field.clamp) help += ", " + roundedRangeText(*field.clamp);
    return help;
}

std::string typedText(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

namespace {

// A number as a user writes it, as JSON holds it with every digit a double keeps; false if it is none.
bool jsonNumber(const std::string& text, std::string& json) {
    const std::optional<double> value = readNumber(text);
    if (!value) return false;
    char digits[40];
    // Seventeen significant digits bring any finite double back unchanged, so 0.1 is written as
    // 0.10000000000000001; the longest such text has 24 characters and fits the buffer.
    std::snprintf(digits, sizeof digits, "%.17g", *value);
    json = digits;
    return true;
}

std::string jsonBool(const std::string& given, std::string& json) {
    static const std::map<std::string, const char*> kWords = {
        {"true", "true"},   {"on", "true"},   {"yes", "true"}, {"1", "true"},
        {"false", "false"}, {"off", "false"}, {"no", "false"}, {"0", "false"}};
    // Lower-cased first, so "ON" finds "on"; an empty text, or joined words such as "on off",
    // match no key and are refused.
    std::string word = given;
    for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
    const auto found = kWords.find(word);
    if (found == kWords.end()) return "expected true or false";
    json = found->second;
    return {};
}

std::string jsonVector(const std::vector<std::string>& typed, std::string& json) {
    // Collected apart from `json`, which is touched only once every word has parsed: 1 2 3 becomes
    // [1,2,3].
    std::vector<std::string> numbers(typed.size());
    for (size_t i = 0; i < typed.size(); ++i)
        if (!jsonNumber(typed[i], numbers[i])) return "expected three numbers";
    json.assign(1, '[');
    for (size_t i = 0; i < numbers.size(); ++i) json.append(i > 0 ? "," : "").append(numbers[i]);
    json.push_back(']');
    return {};
}

} // namespace

std::string settingJson(const SettingField& field, const std::vector<std::string>& typed, std::string& json) {
    const std::string given = typedText(typed);
    // The exact bool and vec3 overloads win over the generic one, which reads every remaining
    // member type as a number.
    return std::visit(Overloaded{
                          [&](bool PlanetSettings::*) { return jsonBool(given, json); },
                          [&](glm::vec3 PlanetSettings::*) { return jsonVector(typed, json); },
                          [&](auto) -> std::string {
                              return jsonNumber(given, json) ? std::string() : "expected a number";
                          },
                      },
                      field.member);
}

Range<int32_t> batchMeshDetails() {
    return intClamp(settingFor(settingOf(&PlanetSettings::meshDetail), SettingsUse::Batch));
}
