#include <cstdint>
#include <limits>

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
