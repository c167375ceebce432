#include "scene/core/NumberText.h"
#include "scene/core/String.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>

namespace qx {
namespace {

TEST(FormatFixed, MatchesPrintfInTheCLocale) {
    // The oracle is printf itself, so it must run in the "C" locale whatever locale the test process has.
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = current ? current : "C";
    std::setlocale(LC_NUMERIC, "C");
    const double values[] = {0.0,           -0.0,      1.5,       -0.25, 0.1,        2.0 / 3.0, 1e-7,     -1e-7,
                             123456789.125, 0.0000005, 0.0000015, 1e20,  -3.1415927, HUGE_VAL,  -HUGE_VAL};
    for (double v : values) {
        for (int32_t precision : {0, 1, 6, 10}) {
            char expected[512];
            std::snprintf(expected, sizeof expected, "%.*f", precision, v);
            char got[512];
            int32_t n = formatFixed(got, sizeof got, v, precision);
            EXPECT_STREQ(got, expected) << v << " " << precision;
            EXPECT_EQ(n, static_cast<int32_t>(std::string(expected).size()));
            String s;
            appendFixed(s, v, precision);
            EXPECT_EQ(s, std::string_view(expected));
        }
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(FormatFixed, CutsToTheBufferAndIgnoresTheProcessLocale) {
    char small[5];
    EXPECT_EQ(formatFixed(small, sizeof small, 12.5, 3), 6);
    EXPECT_STREQ(small, "12.5");
    // Under a decimal-comma locale (when the machine has one) the text keeps its point.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        char got[32];
        formatFixed(got, sizeof got, 0.5, 2);
        EXPECT_STREQ(got, "0.50");
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

} // namespace
} // namespace qx
