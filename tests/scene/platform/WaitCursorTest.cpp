/*
 * Checks which frames a wait cursor shows, then probes free memory and the module path.
 * RecordingSink stores each cursor id in order. It is registered before the cursor is made,
 * because a cursor shown at once sends a frame from its constructor.
 */
#include "scene/platform/WaitCursor.h"

#include "scene/platform/ModulePath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

class RecordingSink : public CursorSink {
public:
    void showCursor(int32_t id) override { shown.push_back(id); }
    // 0 stands for the arrow; the frames expected below run from 209 to 216, so the two cannot be
    // confused.
    void showArrow() override { shown.push_back(0); }
    std::vector<int32_t> shown;
};

TEST(WaitCursor, FrameSequences) {
    struct Case {
        const char* what;
        bool show;
        std::vector<int32_t> directions;
        std::vector<int32_t> frames;
    } cases[] = {
        {"not shown at first",
         false,
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         {209, 210, 211, 212, 213, 214, 215, 216, 209, 210}},
        {"shown at once", true, {1, 1, 1}, {209, 209, 210, 211}},
        {"backwards", false, {-1, -1, -1, -1}, {209, 216, 215, 214}},
        {"back and forth", true, {1, 1, -1, -1, -1}, {209, 209, 210, 211, 210, 209}},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        setCursorSink(&sink);
        WaitCursor cursor(c.show);
        // A step shows the current frame and only then moves: from 209 the directions 1, 1, -1
        // show 209, 210, 211.
        for (int32_t d : c.directions) cursor.step(d);
        WaitCursor::restoreArrowCursor();
        std::vector<int32_t> expected = c.frames;
        expected.push_back(0);
        EXPECT_EQ(sink.shown, expected) << c.what;
        EXPECT_TRUE(cursor.shown());
    }
    // The last sink died with its loop body, so its pointer is cleared before another cursor is
    // made.
    setCursorSink(nullptr);
    WaitCursor quiet(true); // no sink: nothing to show on, nothing breaks
    quiet.step(1);
}

TEST(SystemProbes, MemoryAndModule) {
    EXPECT_GT(freeMemoryProbe(), 0u);
    EXPECT_NE(moduleHandle(), nullptr);
    char path[4096];
    ASSERT_EQ(loadedModulePath(path, sizeof path), 0);
    EXPECT_NE(std::string(path).find("test_scene"), std::string::npos) << path;
    char tiny[2];
    EXPECT_EQ(loadedModulePath(tiny, sizeof tiny), -1);
}

} // namespace
} // namespace qx
