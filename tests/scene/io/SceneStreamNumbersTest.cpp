// Numbers in scene text: whatever the token says, a value that is not finite never reaches the scene.
#include "scene/io/SceneStream.h"
#include "tests/scene/io/MemorySceneStream.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

} // namespace
} // namespace qx
