/*
 * Checks the conversions between numbers and text: grouped integers, numbers as typed, floats in
 * JSON and short form, ranges, clock times and fixed decimals. Nearly all the tests compare exact
 * text, mostly from tables whose rows are checked with EXPECT, so one wrong row does not hide the
 * next. The float test also sweeps many magnitudes and reads each text back. The tests share no
 * state and can run in any order.
 */
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "io/NumberText.h"

TEST(WithThousands, GroupsDigitsByThreeWithCommas) {
    struct Case {
        int64_t value;
        const char* text;
    };
    // The lowest int64_t has no positive counterpart in its type, so grouping must not rest on
    // negating the value as an int64_t. The sign stands outside the groups: -1234567 is
    // "-1,234,567", with no comma after the minus.
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {5000000, "5,000,000"},
        {-1234567, "-1,234,567"},
        {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases) EXPECT_EQ(withThousands(c.value), c.text) << c.value;
}

TEST(ReadNumber, TakesNumbersAsUsersWriteThemAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Commas must part exact groups of three, so "12,345.5" is read while "1,5" and "1,0000" are
    // refused instead of guessed at. Hex, "inf" and "nan", which strtod would take, are refused
    // too, and 1e999 is refused for not fitting a double.
    const Case cases[] = {
        {"5000000", 5000000},
        {"5,000,000", 5000000},
        {"5_000_000", 5000000},
        {"1e9", 1e9},
        {"2.5e6", 2.5e6},
        {"-3", -3},
        {" 7 ", 7},
        {"0.5", 0.5},
        {".5", 0.5},
        {"1E+3", 1000},
        {"lots", std::nullopt},
        {"", std::nullopt},
        {"1,00,", std::nullopt},
        {",5", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e", std::nullopt},
        {"1e999", std::nullopt},
        {"3 4", std::nullopt},
        {".", std::nullopt},
        {"--3", std::nullopt},
        {"1,5", std::nullopt},
        {"1,0000", std::nullopt},
        {"12,345.5", 12345.5},
    };
    for (const Case& c : cases) EXPECT_EQ(readNumber(c.text), c.value) << c.text;
}

TEST(FloatText, IsTheFewestDigitsThatReadBackAsTheSameFloat) {
    struct Case {
        float value;
        const char* json;
        const char* shortest;
    };
    // The JSON form keeps ".0" on a whole float, so 2 is "2.0" there and "2" in the short form. An
    // exponent needs no point: 1e-05 is the same in both.
    const Case cases[] = {
        {0.1f, "0.1", "0.1"},
        {2.0f, "2.0", "2"},
        {-0.5f, "-0.5", "-0.5"},
        {1e-5f, "1e-05", "1e-05"},
        {0.0f, "0.0", "0"},
        {100000.0f, "100000.0", "100000"},
        {2e9f, "2000000000.0", "2000000000"},
        {1.0f / 3.0f, "0.33333334", "0.33333334"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(floatJsonText(c.value), c.json) << c.json;
        EXPECT_EQ(shortestText(c.value), c.shortest) << c.json;
    }
    // Save, load, save gives the same bytes only if every float reads back as itself.
    for (float value = 1e-7f; value < 1e9f; value *= 1.37f) {
        // The factor 1.37 gives some 117 values between 1e-7 and 1e9. strtof rounds the text
        // straight to a float, so the comparison can be exact.
        EXPECT_EQ(std::strtof(floatJsonText(value).c_str(), nullptr), value) << floatJsonText(value);
        EXPECT_EQ(std::strtof(floatJsonText(-value).c_str(), nullptr), -value) << floatJsonText(-value);
    }
}

TEST(RangeText, ReadsFromLowToHighInEachForm) {
    EXPECT_EQ(rangeText(Range<int32_t>{2, 1000}), "2 to 1000");
    EXPECT_EQ(rangeText(Range<int32_t>{-5, 65536}), "-5 to 65536");
    EXPECT_EQ(rangeWithThousands(Range<int32_t>{1, 50000000}), "1 to 50,000,000");
    EXPECT_EQ(rangeText(Range<float>{0.01f, 0.2f}), "0.01 to 0.2");
    EXPECT_EQ(rangeText(Range<float>{0.0f, 2e9f}), "0 to 2000000000");
    // The rounded form goes over to an exponent where rangeText writes every digit: 2e9 is "2e+09"
    // here, while -100000, with six digits, stays in full.
    EXPECT_EQ(roundedRangeText(Range<float>{0.0f, 2e9f}), "0 to 2e+09");
    EXPECT_EQ(roundedRangeText(Range<float>{-100000.0f, 0.99f}), "-100000 to 0.99");
}

TEST(ClockText, RoundsToTheSecondAndAddsHoursOnlyWhenThereAreAny) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Rounding comes before the split into units, or 59.5 would read "0:60" instead of "1:00".
    // Hours do not roll over into days: 360000 / 3600 is 100 hours.
    const Case cases[] = {
        {0.0, "0:00"},        {0.49, "0:00"},          {0.5, "0:01"},     {7.0, "0:07"},
        {59.5, "1:00"},       {765.0, "12:45"},        {3599.4, "59:59"}, {3599.5, "1:00:00"},
        {10930.0, "3:02:10"}, {360000.0, "100:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(clockText(c.seconds), c.text) << c.seconds;
}

TEST(FixedText, RoundsToTheDecimalsAsked) {
    EXPECT_EQ(fixedText(3.14159, 2), "3.14");
    // Rounding may carry into a new digit, and the decimals asked for are still written. Below, a
    // megabyte is 1,000,000 bytes, so 499999 bytes round down to 0.
    EXPECT_EQ(fixedText(99.96, 1), "100.0");
    EXPECT_EQ(fixedText(0.0, 3), "0.000");
    EXPECT_EQ(megabytesText(1.5e9), "1500 MB");
    EXPECT_EQ(megabytesText(499999.0), "0 MB");
}
