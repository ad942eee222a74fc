#include "io/NumberText.h"

#include <cmath>
#include <cstdlib>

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
