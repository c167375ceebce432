#include "scene/member/FrameValues.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(FrameValues, CurrentFrameStaysInsideTheCount) {
    resetFrameValues();
    EXPECT_EQ(frameCount(), 30);
    EXPECT_EQ(currentFrame(), 0);
    struct Case {
        int32_t set, expect;
    } cases[] = {{29, 29}, {30, 29}, {-1, 29}, {0, 0}, {12, 12}};
    for (const Case& c : cases) {
        setCurrentFrame(c.set);
        EXPECT_EQ(currentFrame(), c.expect) << c.set;
    }
    setFrameCount(5);
    setCurrentFrame(12);
    EXPECT_EQ(currentFrame(), 12); // a shorter count does not move a frame already set
    setCurrentFrame(4);
    EXPECT_EQ(currentFrame(), 4);
    resetFrameValues();
}

} // namespace
} // namespace qx
