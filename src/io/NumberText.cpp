#include "io/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

std::string withThousands(int64_t value) {
    // The magnitude in unsigned arithmetic: -value would overflow for the most negative value.
    const uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    const std::string digits = std::to_string(magnitude);
    std::string text = value < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

std::string fixedText(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string floatJsonText(float value) {
    for (int digits = 1; digits <= 9; ++digits) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*g", digits, double(value));
        const double read = std::strtod(text, nullptr);
        if (float(read) == value) return nlohmann::json(read).dump();
    }
    return nlohmann::json(double(value)).dump(); // not reached for finite floats: 9 digits always suffice
}

std::string shortestText(float value) {
    std::string text = floatJsonText(value);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    return text;
}

namespace {

std::string fromTo(const std::string& lo, const std::string& hi) {
    return lo + " to " + hi;
}

std::string roundedText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

} // namespace

std::string rangeText(Range<int32_t> range) {
    return fromTo(std::to_string(range.lo), std::to_string(range.hi));
}

std::string rangeWithThousands(Range<int32_t> range) {
    return fromTo(withThousands(range.lo), withThousands(range.hi));
}

std::string rangeText(Range<float> range) {
    return fromTo(shortestText(range.lo), shortestText(range.hi));
}

std::string roundedRangeText(Range<float> range) {
    return fromTo(roundedText(range.lo), roundedText(range.hi));
}

std::string clockText(double seconds) {
    const int64_t total = int64_t(seconds + 0.5);
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", (long long)(total / 3600),
                      (long long)(total / 60 % 60), (long long)(total % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", (long long)(total / 60), (long long)(total % 60));
    return text;
}

std::string megabytesText(double bytes) {
    return fixedText(bytes / 1e6, 0) + " MB";
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isGroupMark(char c) {
    return c == ',' || c == '_';
}

// The text without its grouping marks, or "" when a mark does not follow a digit and precede a group of
// exactly three digits ("1,5" is not fifteen: it may be meant as one and a half).
std::string withoutGrouping(std::string_view text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!isGroupMark(text[i])) {
            plain += text[i];
            continue;
        }
        size_t digitsAfter = 0;
        while (i + 1 + digitsAfter < text.size() && isDigit(text[i + 1 + digitsAfter])) ++digitsAfter;
        if (i == 0 || !isDigit(text[i - 1]) || digitsAfter != 3) return "";
    }
    return plain;
}

// [+-] digits [. digits] [e [+-] digits], and nothing else: what strtod alone would also take ("inf",
// "0x10", leading spaces) is not a number a user means here.
bool isPlainNumber(std::string_view text) {
    size_t i = 0;
    auto digits = [&] {
        const size_t start = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        return i > start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool any = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        any |= digits();
    }
    if (!any) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == text.size();
}

} // namespace

std::optional<double> readNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const std::string plain = withoutGrouping(text);
    if (!isPlainNumber(plain)) return std::nullopt;
    const double value = std::strtod(plain.c_str(), nullptr);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}
