// The hand-drawn check box: layout, the click rules of both looks and the pixels of the box.
#include "../window/Recorder.h"
#include "kt/controls/ktCheckbox.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace qx {
namespace {

using namespace win32;
using testing::Recorder;
using testing::seen;
using Notices = std::vector<std::pair<int32_t, int32_t>>;

std::array<int32_t, 4> sides(const ktRect& r) {
    return {r.left(), r.top(), r.right(), r.bottom()};
}

class CheckboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDesktop();
        seen().clear();
        parent = std::make_unique<Recorder>("parent", ktRect(0, 0, 300, 200), nullptr);
        driver::pumpMessages();
    }
    void TearDown() override {
        boxes.clear();
        parent.reset();
        resetDesktop();
    }
    ktCheckbox* make(const ktRect& r, bool boxOnLeft = true, bool round = false) {
        boxes.push_back(std::make_unique<ktCheckbox>(r, parent.get(), "Label", 7, boxOnLeft, round));
        driver::pumpMessages();
        seen().clear();
        return boxes.back().get();
    }
    Notices notices() {
        Notices out;
        for (const auto& s : seen())
            if (s.handler == "command") out.emplace_back(s.id, s.value);
        return out;
    }
    void click(ktCheckbox* box, int x = 5, int y = 10) {
        driver::advanceTime(1000); // never a double click with the previous one
        driver::clickClient(box->handle(), x, y);
        driver::pumpMessages();
    }
    std::unique_ptr<Recorder> parent;
    std::vector<std::unique_ptr<ktCheckbox>> boxes;
};

TEST_F(CheckboxTest, LayoutOfTheBoxAndTheLabel) {
    struct Case {
        ktRect rect;
        bool boxOnLeft;
        ktRect box, label;
    };
    const Case cases[] = {
        {ktRect(0, 0, 100, 20), true, ktRect(0, 4, 13, 17), ktRect(15, 0, 100, 20)},  // rows 4..16
        {ktRect(0, 30, 100, 42), true, ktRect(0, 1, 13, 14), ktRect(15, 0, 100, 12)}, // (12 - 13) / 2 is 0
        {ktRect(0, 50, 100, 70), false, ktRect(87, 4, 100, 17), ktRect(0, 0, 85, 20)},
    };
    for (const Case& c : cases) {
        ktCheckbox* box = make(c.rect, c.boxOnLeft);
        EXPECT_EQ(sides(box->boxRect()), sides(c.box));
        EXPECT_EQ(sides(box->labelRect()), sides(c.label));
        EXPECT_STREQ(box->label(), "Label");
        EXPECT_STREQ(box->title(), ""); // the text lives in the label only
        EXPECT_FALSE(box->isChecked());
    }
}

TEST_F(CheckboxTest, SquareBoxTogglesAtEveryClickReleasedInside) {
    ktCheckbox* box = make(ktRect(10, 10, 110, 30));
    click(box);
    EXPECT_TRUE(box->isChecked());
    click(box);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(notices(), (Notices{{7, 0}, {7, 0}}));

    // Out and released outside: nothing; out and back in before the release: a toggle.
    seen().clear();
    driver::mouseMoveClient(box->handle(), 5, 10);
    driver::mouseDown(VK_LBUTTON);
    driver::mouseMoveClient(parent->handle(), 200, 150);
    driver::mouseUp(VK_LBUTTON);
    driver::pumpMessages();
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(notices().empty());
    driver::advanceTime(1000);
    driver::mouseMoveClient(box->handle(), 5, 10);
    driver::mouseDown(VK_LBUTTON);
    driver::mouseMoveClient(parent->handle(), 200, 150);
    driver::mouseMoveClient(box->handle(), 6, 10);
    driver::mouseUp(VK_LBUTTON);
    driver::pumpMessages();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(notices(), (Notices{{7, 0}}));

    // A fast double click toggles once; check and uncheck tell nobody.
    seen().clear();
    driver::advanceTime(1000);
    driver::mouseMoveClient(box->handle(), 5, 10);
    for (int i = 0; i < 2; ++i) {
        driver::mouseDown(VK_LBUTTON); // the second press arrives as the double click
        driver::mouseUp(VK_LBUTTON);
    }
    driver::pumpMessages();
    EXPECT_FALSE(box->isChecked());
    box->check();
    box->uncheck();
    driver::pumpMessages();
    EXPECT_EQ(notices(), (Notices{{7, 0}}));
}

TEST_F(CheckboxTest, RoundBoxIsCheckedByAClickAndUncheckedOnlyByTheProgram) {
    ktCheckbox* box = make(ktRect(10, 10, 110, 30), true, true);
    click(box);
    EXPECT_TRUE(box->isChecked());
    click(box);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(notices(), (Notices{{7, 0}}));
    box->uncheck();
    EXPECT_FALSE(box->isChecked());
}

TEST_F(CheckboxTest, DisabledBoxIgnoresTheMouse) {
    ktCheckbox* box = make(ktRect(10, 10, 110, 30));
    box->disable();
    driver::mouseMoveClient(box->handle(), 5, 10);
    driver::mouseDown(VK_LBUTTON);
    EXPECT_FALSE(box->isPressed());
    driver::mouseUp(VK_LBUTTON);
    driver::pumpMessages();
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(notices().empty());
}

// Pixels of the looks, read from the box's own part of the parent's framebuffer.
class CheckboxPixelsTest : public CheckboxTest {
protected:
    uint32_t at(ktCheckbox* box, int x, int y) {
        UpdateWindow(box->handle());
        Image shot = snapshot(box->handle());
        return shot.at(x, y);
    }
};

TEST_F(CheckboxPixelsTest, SquareLookUncheckedCheckedAndDisabled) {
    ktCheckbox* box = make(ktRect(10, 10, 110, 30));
    // Box rows 4..16, columns 0..12: sunken edges, white inside. The lines leave their end points unpainted, so two
    // corners keep the background.
    struct Case {
        int x, y;
        uint32_t unchecked;
    };
    const Case edges[] = {
        {0, 4, 0x808080},  {11, 4, 0x808080}, {0, 15, 0x808080},  {0, 16, 0xFFFFFF},  {12, 16, 0xFFFFFF},
        {12, 4, 0xE9E7E3}, {1, 5, 0x000000},  {10, 5, 0x000000},  {1, 15, 0xEEEEEE},  {11, 15, 0xEEEEEE},
        {11, 5, 0xE9E7E3}, {2, 6, 0xFFFFFF},  {10, 14, 0xFFFFFF}, {13, 10, 0xE9E7E3}, {5, 2, 0xE9E7E3},
    };
    for (const Case& c : edges) EXPECT_EQ(at(box, c.x, c.y), c.unchecked) << c.x << "," << c.y;
    box->check();
    // The check mark's corner: from (3, 9) down to (5, 13) and up to (10, 7), two pixels wide.
    EXPECT_EQ(at(box, 4, 11), 0x000000u);
    EXPECT_EQ(at(box, 8, 9), 0x000000u);
    EXPECT_EQ(at(box, 9, 13), 0xFFFFFFu);
    // Label text: black enabled, grey 128 disabled.
    // The label's darkest pixel (its text is smoothed): black enabled, grey 128 disabled.
    auto darkestLabelPixel = [&] {
        Image shot = snapshot(box->handle());
        uint32_t darkest = 0xFFFFFF;
        for (int y = 0; y < 20; ++y)
            for (int x = 15; x < 100; ++x) darkest = std::min(darkest, shot.at(x, y));
        return darkest;
    };
    UpdateWindow(box->handle());
    EXPECT_EQ(darkestLabelPixel(), 0x000000u);
    box->disable();
    UpdateWindow(box->handle());
    EXPECT_EQ(darkestLabelPixel(), 0x808080u);
}

TEST_F(CheckboxPixelsTest, RoundLookHalvesAndDot) {
    ktCheckbox* box = make(ktRect(10, 10, 110, 30), true, true);
    // Centre (6, 10), radius 6.
    EXPECT_EQ(at(box, 0, 8), 0x808080u); // the upper-left outer half is grey 128, as a square box's edge
    EXPECT_EQ(at(box, 3, 4), 0x808080u);
    EXPECT_EQ(at(box, 1, 9), 0x000000u);   // its inner half black
    EXPECT_EQ(at(box, 12, 10), 0xFFFFFFu); // the lower-right outer half white
    EXPECT_EQ(at(box, 6, 16), 0xFFFFFFu);
    EXPECT_EQ(at(box, 6, 10), 0xFFFFFFu); // white inside
    EXPECT_EQ(at(box, 0, 4), 0xE9E7E3u);  // the background around it
    box->check();
    EXPECT_EQ(at(box, 6, 10), 0x000000u); // the dot
}

} // namespace
} // namespace qx
