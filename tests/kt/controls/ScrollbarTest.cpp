// The scroll bar's clamping and what it hands the native control.
#include "../window/Recorder.h"
#include "kt/controls/ktScrollbar.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <memory>

namespace qx {
namespace {

using namespace win32;
using testing::Recorder;

// Checks that the scroll bar keeps its position inside its range and hands both to the native
// control. The fixture builds a vertical bar with id 3 and its numbers at 0 in a Recorder window.
// Tests change it through setters and steps, then read the object's own position or, through
// native, that of the control. The Recorder's log is used by the last test, where a click must
// reach the parent.
class ScrollbarTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDesktop();
        top = std::make_unique<Recorder>("bin", ktRect(0, 0, 200, 200), nullptr);
        bar = std::make_unique<ktScrollbar>(ktRect(180, 0, 196, 200), top.get(), 3, true, 0, 0, 0);
    }
    void TearDown() override {
        bar.reset();
        top.reset();
        resetDesktop();
    }
    // The native control's range and position.
    void native(int& minimum, int& maximum, int& position) {
        // SB_CTL asks for the range of the scroll bar control itself, not of a bar in a window's
        // border.
        GetScrollRange(bar->handle(), SB_CTL, &minimum, &maximum);
        position = GetScrollPos(bar->handle(), SB_CTL);
    }
    std::unique_ptr<Recorder> top;
    std::unique_ptr<ktScrollbar> bar;
};

TEST_F(ScrollbarTest, SetAllClampsThePositionAndTheMinimumWinsAReversedRange) {
    struct Case {
        int32_t minimum, maximum, position, expected;
    };
    // In the reversed case 5 to 2, position 0 ends at 5. The minimum has to be applied last:
    // raising 0 to 5 first and then cutting to the maximum would give 2.
    for (Case c : {Case{0, 10, 15, 10}, Case{5, 2, 0, 5}, Case{0, 10, -3, 0}, Case{0, 10, 4, 4}}) {
        bar->setAll(c.minimum, c.maximum, c.position);
        EXPECT_EQ(bar->position(), c.expected);
        int minimum = -1, maximum = -1, position = -1;
        native(minimum, maximum, position);
        // The control receives the range as given, even reversed; only the position is clamped.
        EXPECT_EQ(minimum, c.minimum);
        EXPECT_EQ(maximum, c.maximum);
        EXPECT_EQ(position, c.expected);
    }
}

TEST_F(ScrollbarTest, StepsMoveByLinesAndPagesWithinTheRange) {
    bar->setRange(0, 20);
    // The page step is still 0, so one page moves nothing.
    bar->scrollPages(1); // no page step yet
    EXPECT_EQ(bar->position(), 0);
    bar->scrollBy(-1);
    EXPECT_EQ(bar->position(), 0);
    bar->setPageStep(8);
    bar->scrollPages(2);
    EXPECT_EQ(bar->position(), 16);
    // 16 plus a page of 8 would be 24, so the position stops at the maximum of 20.
    bar->scrollPages(1);
    EXPECT_EQ(bar->position(), 20);
    bar->scrollBy(-3);
    EXPECT_EQ(bar->position(), 17);
    bar->setPageStep(2000000000);
    // Two pages of 2000000000 make 4000000000, more than an int32 holds, so the sum must be
    // clamped before it is narrowed.
    bar->scrollPages(2); // no overflow past the int32 range
    EXPECT_EQ(bar->position(), 20);
    bar->scrollPages(-2);
    EXPECT_EQ(bar->position(), 0);
}

TEST_F(ScrollbarTest, SettersClampAsTheyGo) {
    bar->setMaximum(10);
    bar->setPosition(12);
    EXPECT_EQ(bar->position(), 10);
    // Raising the minimum above the maximum leaves the maximum at 10 and moves the position up to
    // 11.
    bar->setMinimum(11);
    EXPECT_EQ(bar->minimum(), 11);
    EXPECT_EQ(bar->maximum(), 10);
    EXPECT_EQ(bar->position(), 11);
}

TEST_F(ScrollbarTest, TheBarIsANativeScrollBarOfItsDirection) {
    char name[32];
    GetClassNameA(bar->handle(), name, sizeof name);
    EXPECT_STREQ(name, "SCROLLBAR");
    EXPECT_EQ(GetWindowLongA(bar->handle(), GWL_STYLE) & SBS_VERT, SBS_VERT);
    bar->typeName(name);
    // The bar reports the name ktControl, so typeName cannot tell it from a plain control.
    EXPECT_STREQ(name, "ktControl");
    ktScrollbar across(ktRect(0, 180, 180, 196), top.get(), 4, false, 0, 10, 5);
    // SBS_HORZ is 0 and has no bit of its own, so a horizontal bar is known by the missing
    // SBS_VERT.
    EXPECT_EQ(GetWindowLongA(across.handle(), GWL_STYLE) & SBS_VERT, 0);
    EXPECT_EQ(GetScrollPos(across.handle(), SB_CTL), 5);
    ktEvent e(top.get());
    EXPECT_FALSE(across.onCommand(e));
}

TEST_F(ScrollbarTest, TheParentHearsLineStepsWithTheBarsId) {
    testing::seen().clear();
    // A click on the lower arrow: a line down reaches the parent with the bar's id.
    driver::clickClient(bar->handle(), 8, 195);
    driver::pumpMessages();
    bool lineDown = false;
    // The loop looks for one matching entry and does not count, so other commands from the same
    // click are allowed.
    for (const auto& s : testing::seen()) {
        if (s.handler == "command" && s.type == ktEvent::ScrollLineDown && s.id == 3) lineDown = true;
    }
    EXPECT_TRUE(lineDown);
}

} // namespace
} // namespace qx
