// Numbers in scene text: whatever the token says, a value that is not finite never reaches the scene.
#include "scene/core/Diagnostics.h"
#include "scene/io/SceneStream.h"
#include "scene/io/SceneValueRanges.h"
#include "tests/scene/io/MemorySceneStream.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace qx {
namespace {

struct NumberCase {
    const char* token;
    bool asDouble; // readDouble takes it
    bool asFloat;  // readFloats takes it (single precision)
};

const NumberCase kNumbers[] = {
    {"1.5", true, true},        {"-2e3", true, true},       {"1e308", true, false},   {"1e39", true, false},
    {"1e-400", true, true},     {"1e400", false, false},    {"-1e400", false, false}, {"inf", false, false},
    {"-INF", false, false},     {"infinity", false, false}, {"nan", false, false},    {"-NaN", false, false},
    {"nan(123)", false, false},
};

TEST(SceneStreamNumbers, NonFiniteNumbersAreBadNumbers) {
    test::eachCase(kNumbers, [](const NumberCase& c) {
        SCOPED_TRACE(c.token);
        test::MemorySceneStream doubles(nullptr, c.token);
        double d = 7;
        EXPECT_EQ(doubles.readDouble(d), c.asDouble ? 0 : -1);
        EXPECT_TRUE(std::isfinite(d));
        if (!c.asDouble) {
            EXPECT_EQ(d, 7) << "a refused number changed the value";
        }

        test::MemorySceneStream floats(nullptr, std::string("0 ") + c.token + " 0");
        float f[3] = {1, 2, 3};
        EXPECT_EQ(floats.readFloats(f, 3), c.asFloat ? 0 : -1);
        for (float v : f) EXPECT_TRUE(std::isfinite(v));
    });
}

TEST(SceneStreamNumbers, ANonFiniteCoordinateFailsTheWholeVector) {
    struct V {
        double x, y, z;
    };
    for (const char* text : {"1 2 1e400", "nan 2 3", "1 -inf 3"}) {
        test::MemorySceneStream s(nullptr, text);
        V v{0, 0, 0};
        EXPECT_EQ(s.readVector3(v), -1) << text;
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << text;
    }
}

// A byte flipped inside a number must not pass as the shorter number it cuts off: the value before it is taken, as
// the reader always did, but the text is noted as damaged, as a token that is no number at all is.
TEST(SceneStreamNumbers, BytesANumberDoesNotUseAreNotedAsDamage) {
    const struct {
        const char* token;
        bool integer;   // read with readBool, else readDouble
        int32_t result; // the reader's code
        double value;   // the value read (the old value 9 when refused)
        bool noted;
    } cases[] = {
        {"-1\xe0" "4.900393", false, 0, -1, true},
        {"4x0.000000", false, 0, 4, true},
        {"4.5", false, 0, 4.5, false},
        {"abc", false, -1, 9, true},
        {"abc", true, -1, 9, true},
        {"7x", true, 0, 7, true},
        {"12", true, 0, 12, false},
        {"on", true, 0, 1, false},
    };
    test::eachCase(cases, [](const auto& c) {
        SCOPED_TRACE(c.token);
        test::MemorySceneStream s(nullptr, c.token);
        double d = 9;
        int32_t i = 9;
        EXPECT_EQ(c.integer ? s.readBool(i) : s.readDouble(d), c.result);
        EXPECT_EQ(c.integer ? double(i) : d, c.value);
        EXPECT_EQ(s.hasProblem(), c.noted) << s.problem();
        if (c.noted) {
            EXPECT_NE(std::string(s.problem()).find("is not a number"), std::string::npos) << s.problem();
        }
    });
}

// Each numeric field of a member's text is held within its range as the command reads it, each number in its place on
// the line, and the hold is said; fields the table does not name, and commands of other classes, read as they stand.
TEST(SceneStreamNumbers, FieldsAreHeldWithinTheirRangesAndSaySo) {
    const struct {
        const char* className;
        const char* keyword;
        const char* text;
        double expected[2];
        const char* says; // "" for no hold
    } cases[] = {
        {"ObjectX", "flatRender", "1e-10", {0.01, 0}, "a flatRender below 0.01 is held at 0.01."},
        {"ObjectX", "flatRender", "-3", {0.01, 0}, "a flatRender below 0.01 is held at 0.01."},
        {"ObjectX", "flatRender", "0.5", {0.5, 0}, ""},
        {"ObjectXStyle", "frontFaceOffset", "1e-30", {0, 0}, "a frontFaceOffset nearer 0 than 1e-06 is held at 0."},
        {"ObjectXStyle", "frontFaceOffset", "-1e30", {-10, 0}, "a frontFaceOffset beyond 10 is held at 10."},
        {"ObjectXStyle", "frontFaceOffset", "0.00001", {0.00001, 0}, ""},
        {"ObjectXStyle", "spikeAngle", "400", {359, 0}, "a spikeAngle beyond 359 is held at 359."},
        {"MaterialX", "specular", "5000 7", {1000, 1}, "a specular beyond 1000 is held at 1000."},
        {"CameraX", "clip", "0 1e30", {0.001, 1e7}, "a clip below 0.001 is held at 0.001."},
        {"LightX", "angles", "-5 1e9", {0, 90}, "a angles below 0 is held at 0."},
        {"ObjectX", "bogus", "1e30 -1e30", {1e30, -1e30}, ""},
        {"SceneX", "flatRender", "1e-10", {1e-10, 0}, ""},
    };
    test::eachCase(cases, [](const auto& c) {
        SCOPED_TRACE(std::string(c.className) + " " + c.keyword + " " + c.text);
        DiagnosticsCapture capture;
        test::MemorySceneStream s(nullptr, c.text);
        s.beginCommand(c.className, c.keyword);
        double v[2] = {0, 0};
        for (double& d : v) {
            if (s.canRead() != 0) {
                ASSERT_EQ(s.readDouble(d), 0);
            }
        }
        s.endCommand();
        EXPECT_EQ(v[0], c.expected[0]);
        EXPECT_EQ(v[1], c.expected[1]);
        if (c.says[0] != '\0') {
            EXPECT_NE(capture.errors().find(c.says), std::string::npos) << capture.errors();
        } else {
            EXPECT_EQ(capture.errors(), "");
        }
    });
}

// A number line is written as printf's "%.6f" writes each number in the "C" locale, and a line longer than the line
// buffer is cut at the buffer's end.
TEST(SceneStreamNumbers, NumberLinesAreWrittenAsPrintfWritesThem) {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = current ? current : "C";
    std::setlocale(LC_NUMERIC, "C");
    struct LineCase {
        std::vector<double> values;
        const char* lineEnd;
    };
    const double big = std::numeric_limits<double>::max();
    const LineCase cases[] = {
        {{-0.0, 0.0, -1e-7}, "\n"},
        {{0.0000005, 0.0000015, -0.0000025}, "\n"}, // halfway in decimal, not in binary
        {{1e-300, std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::min()}, ""},
        {{1e20, -123456789.125, 2.0 / 3.0}, "\n"},
        {{std::nan(""), -std::nan(""), HUGE_VAL, -HUGE_VAL}, "\n"},
        {{big, -big, big}, "\n"},
        {std::vector<double>(14, -big), "\n"}, // longer than the line buffer
    };
    test::eachCase(cases, [](const LineCase& c) {
        std::string whole = "vn";
        for (double v : c.values) {
            char number[400];
            std::snprintf(number, sizeof number, " %.6f", v);
            whole += number;
        }
        whole += c.lineEnd;
        const std::string expected = whole.substr(0, SceneStream::kLineBufferSize - 1) + "\n";
        test::MemorySceneStream stream(nullptr);
        stream.pop();
        ASSERT_EQ(stream.writeNumbersLine("vn", c.values.data(), static_cast<int32_t>(c.values.size()), c.lineEnd), 0);
        EXPECT_EQ(stream.out, expected);
    });
    std::setlocale(LC_NUMERIC, saved.c_str());
}

} // namespace
} // namespace qx
