#include <cstdint>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "io/NumberText.h"

TEST(WithThousands, GroupsDigitsByThreeWithCommas) {
    struct Case {
        int64_t value;
        const char* text;
    };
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
