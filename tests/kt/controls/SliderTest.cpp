// The slider: thumb geometry, drags driven by polling scripts, snap, the power curve, typed values and the texts it
// shows.
#include "../window/Recorder.h"
#include "kt/controls/ktSlider.h"
#include "platform/win32/Snapshot.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace qx {
namespace {

using namespace win32;
using testing::Recorder;

constexpr int32_t kSliderId = 5;

class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDesktop();
        top = std::make_unique<Recorder>("editor", ktRect(0, 0, 1100, 200), nullptr);
        top->onCommandHook = [this](ktEvent& e) {
            if (e.id == kSliderId && slider) values.push_back(slider->value());
        };
    }
    void TearDown() override {
        slider.reset();
        top.reset();
        resetDesktop();
    }
    // A slider without title, so that its track runs from x 0 to width - 10, painted once to fix the label width.
    void make(int32_t width, double minimum, double maximum, double value, bool curved = false,
              bool numberField = false, int32_t decimals = 0, const char* title = "") {
        slider = std::make_unique<ktSlider>(title, ktRect(0, 0, width, 40), top.get(), kSliderId, minimum, maximum,
                                            value, decimals, 0, numberField, curved);
        driver::pumpMessages();
        values.clear();
    }
    // Drags with the polling frames (x in the slider's client coordinates, the left button held, Shift as given)
    // after a press at pressX. The top window is hidden meanwhile, so that the repaints do not read the key state
    // in between: each frame is then one step of the loop.
    void drag(int32_t pressX, const std::vector<std::pair<int32_t, bool>>& steps) {
        ShowWindow(top->handle(), SW_HIDE);
        POINT origin{0, 0};
        ClientToScreen(slider->handle(), &origin);
        std::vector<driver::PollFrame> frames;
        for (auto [x, shift] : steps) {
            frames.emplace_back(origin.x + x, origin.y + 20, true,
                                shift ? std::vector<int>{VK_SHIFT} : std::vector<int>{});
        }
        driver::pollScript(frames);
        ktEvent press(slider.get(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pressX, 20));
        slider->onMouseDown(press);
        EXPECT_EQ(driver::pollFramesLeft(), 0);
        ShowWindow(top->handle(), SW_SHOW);
    }
    std::unique_ptr<Recorder> top;
    std::unique_ptr<ktSlider> slider;
    std::vector<double> values; // the slider's value at each notification
};

TEST_F(SliderTest, TrackAndThumbGeometry) {
    make(210, 0.0, 100.0, 50.0);
    EXPECT_EQ(slider->labelWidth(), 0);
    EXPECT_EQ(slider->trackLeft(), 0);
    EXPECT_EQ(slider->trackRight(), 200);
    EXPECT_EQ(slider->trackWidth(), 200);
    EXPECT_EQ(slider->trackY(), 33);
    EXPECT_EQ(slider->thumbCenter(), 100);
    EXPECT_EQ(slider->thumbLeft(), 94);
    EXPECT_EQ(slider->thumbRight(), 106);
    EXPECT_EQ(slider->thumbBottom(), 39);
    slider->setValue(-20.0);
    EXPECT_EQ(slider->thumbCenter(), 0);
    slider->setValue(250.0);
    EXPECT_EQ(slider->thumbCenter(), 200);
    slider->setValue(1e300); // far outside the int32 range: still pinned, no overflow
    EXPECT_EQ(slider->thumbCenter(), 200);
}

TEST_F(SliderTest, AClickOffTheThumbJumpsToThePointerAndOnTheThumbKeepsTheGrabOffset) {
    make(210, 0.0, 100.0, 50.0);
    drag(20, {{20, false}});
    EXPECT_DOUBLE_EQ(slider->value(), 10.5); // thumb x = pointer + 1
    EXPECT_EQ(values, (std::vector<double>{10.5}));

    slider->setValue(50.0); // thumb centre 100
    drag(103, {{103, false}, {113, false}});
    // Grabbed 3 to the right of the centre: the thumb follows the pointer's movement (and the one pixel).
    EXPECT_DOUBLE_EQ(slider->value(), 55.5);
}

TEST_F(SliderTest, DraggingBeyondTheEndsPinsToMinimumAndMaximumExactly) {
    make(210, 0.0, 100.0, 50.0);
    drag(100, {{-50, false}});
    EXPECT_EQ(slider->value(), 0.0);
    drag(100, {{500, false}});
    EXPECT_EQ(slider->value(), 100.0);
}

TEST_F(SliderTest, WithShiftHeldEveryStepNotifies) {
    make(210, 0.0, 100.0, 50.0);
    // The notifications read the key state too, so each step is given in three frames: whichever of them a query
    // meets, the step is the same.
    std::vector<std::pair<int32_t, bool>> steps;
    for (int32_t x : {-50, 500, 90}) {
        for (int copy = 0; copy < 3; ++copy) steps.emplace_back(x, true);
    }
    drag(100, steps);
    EXPECT_EQ(values, (std::vector<double>{0.0, 100.0, 45.5, 45.5}));
}

TEST_F(SliderTest, EveryReleaseNotifiesOnceEvenWithoutChange) {
    make(210, 0.0, 100.0, 50.0);
    drag(100, {{100, false}, {100, false}});
    EXPECT_EQ(values, (std::vector<double>{50.0}));
    drag(30, {});
    EXPECT_EQ(values.size(), 2u);
}

TEST_F(SliderTest, ADisabledSliderIgnoresThePress) {
    make(210, 0.0, 100.0, 50.0);
    slider->disable();
    drag(20, {});
    EXPECT_TRUE(values.empty());
    EXPECT_DOUBLE_EQ(slider->value(), 50.0);
}

TEST_F(SliderTest, SnapTakesValuesWithinThreeOfIt) {
    make(1010, 0.0, 100.0, 0.0); // value = thumb x / 10
    slider->setSnap(50);
    struct Case {
        int32_t x;
        double value;
    };
    for (Case c : {Case{528, 50.0}, Case{529, 53.0}, Case{471, 50.0}, Case{469, 47.0}, Case{499, 50.0}}) {
        SCOPED_TRACE(c.x);
        drag(0, {{c.x, false}});
        EXPECT_NEAR(slider->value(), c.value, 1e-9);
    }
}

TEST_F(SliderTest, TheCurveGivesTheLowerValuesMostOfTheTrack) {
    make(1010, 2.0, 200.0, 2.0, true);
    ASSERT_NE(slider->curve(), nullptr);
    EXPECT_NEAR(slider->curve()->exponent(), std::sqrt(10.0), 1e-12);
    // The middle value 21.8 sits at half the curve.
    EXPECT_NEAR(slider->curve()->map(0.5), 2.0 + 198.0 * std::pow(0.5, std::sqrt(10.0)), 1e-12);
    EXPECT_NEAR(slider->curve()->unmap(slider->curve()->map(0.3)), 0.3, 1e-12);
    drag(0, {{499, false}}); // thumb x 500 of a 1000-pixel track
    EXPECT_NEAR(slider->value(), 24.1, 0.05);
    drag(0, {{-5, false}});
    EXPECT_DOUBLE_EQ(slider->value(), 2.0);
    slider->setValue(24.1);
    EXPECT_NEAR(slider->thumbCenter(), 500, 1);
    slider->setValue(1.0); // below the minimum: the track's left end
    EXPECT_EQ(slider->thumbCenter(), 0);
}

TEST_F(SliderTest, ACurvedSliderFromZeroUsesTheMiddleValueOne) {
    make(1010, 0.0, 100.0, 0.0, true);
    // sqrt(100 / (1 - 0)) = 10.
    EXPECT_NEAR(slider->curve()->exponent(), 10.0, 1e-12);
    EXPECT_NEAR(slider->curve()->map(0.5), 100.0 * std::pow(0.5, 10.0), 1e-12);
}

TEST_F(SliderTest, AnEmptyRangeOrTrackKeepsTheThumbLeftAndGivesTheMinimum) {
    make(210, 5.0, 5.0, 5.0);
    EXPECT_EQ(slider->thumbCenter(), 0);
    drag(0, {{80, false}});
    EXPECT_DOUBLE_EQ(slider->value(), 5.0);
    slider.reset();
    make(10, 0.0, 100.0, 50.0, true); // track width 0
    EXPECT_EQ(slider->trackWidth(), 0);
    EXPECT_EQ(slider->thumbCenter(), 0);
    drag(0, {{3, false}});
    EXPECT_DOUBLE_EQ(slider->value(), 0.0);
}

TEST_F(SliderTest, TypedValuesIgnoreTheRangeButNotTheLimits) {
    make(260, 0.0, 100.0, 10.0, false, true);
    ASSERT_NE(slider->numberField(), nullptr);
    ktEditField* field = slider->numberField();
    ktRect r;
    field->getRect(r);
    EXPECT_EQ(r.left(), 210);
    EXPECT_EQ(r.width(), 40);
    EXPECT_EQ(r.height(), 16);
    EXPECT_TRUE(field->isNumericOnly());

    auto type = [&](const char* text) {
        SetFocus(field->handle());
        field->setText("");
        driver::typeText(text);
        driver::pumpMessages();
    };
    type("250\r");
    EXPECT_DOUBLE_EQ(slider->value(), 250.0);
    EXPECT_EQ(slider->thumbCenter(), slider->trackRight());
    // Enter ends the editing twice (focus loss, then Enter itself): two notifications.
    EXPECT_EQ(values, (std::vector<double>{250.0, 250.0}));
    slider->setHighLimit(100.0);
    type("250\r");
    EXPECT_DOUBLE_EQ(slider->value(), 100.0);
    slider->setLowLimit(20.0);
    type("-5\r");
    EXPECT_DOUBLE_EQ(slider->value(), 20.0);
    slider->setValue(42.0);
    type("-\r"); // no number: the value stays
    EXPECT_DOUBLE_EQ(slider->value(), 42.0);
}

TEST_F(SliderTest, DecimalsAreTrimmedInTheFieldButNotInTheLabel) {
    make(260, 0.0, 10.0, 1.5, false, true, 2, "Gain");
    char text[64];
    slider->fieldText(text, sizeof text);
    EXPECT_STREQ(text, "1.5");
    char shown[64];
    slider->numberField()->getText(shown);
    EXPECT_STREQ(shown, "1.5");
    slider->labelText(text, sizeof text);
    EXPECT_STREQ(text, "Gain: 1.50");
    struct Case {
        double value;
        int32_t decimals;
        const char* field;
        const char* label;
    };
    for (Case c : {Case{3.0, 2, "3", "Gain: 3.00"}, Case{2.5, 0, "2", "Gain: 2"}, Case{-2.7, 0, "-2", "Gain: -2"},
                   Case{0.125, 3, "0.125", "Gain: 0.125"}, Case{10.0, 1, "10", "Gain: 10.0"}}) {
        ktSlider s("Gain", ktRect(0, 50, 260, 90), top.get(), 9, 0.0, 10.0, c.value, c.decimals, 0, false, false);
        s.fieldText(text, sizeof text);
        EXPECT_STREQ(text, c.field);
        s.labelText(text, sizeof text);
        EXPECT_STREQ(text, c.label);
    }
    // A title is shown as it is, never read as a format.
    ktSlider odd("100%s %d", ktRect(0, 50, 260, 90), top.get(), 9, 0.0, 10.0, 4.0, 0, 0, false, false);
    odd.labelText(text, sizeof text);
    EXPECT_STREQ(text, "100%s %d: 4");
}

TEST_F(SliderTest, DrawingShowsTheTrackAndTheThumbOnWhite) {
    make(210, 0.0, 100.0, 50.0);
    Image image = snapshot(slider->handle());
    ASSERT_EQ(image.width, 210);
    ASSERT_EQ(image.height, 40);
    const uint32_t white = 0xFFFFFF, black = 0x000000;
    EXPECT_EQ(image.at(5, 5), white);
    for (int x : {0, 50, 150, 199}) EXPECT_EQ(image.at(x, 33), black) << x;
    EXPECT_EQ(image.at(200, 33), white); // the line leaves out its end point
    EXPECT_EQ(image.at(100, 33), black); // the apex
    EXPECT_EQ(image.at(100, 36), white); // the thumb is framed, not filled
    // Its base runs along row 40 - 7 + 6 + 1 = 40, below the client area; the sides are framed.
    bool side = false;
    for (int x = 93; x < 100; ++x) side = side || image.at(x, 37) == black;
    EXPECT_TRUE(side);
    slider->disable();
    driver::pumpMessages();
    image = snapshot(slider->handle());
    EXPECT_EQ(image.at(100, 33), black); // the track stays
    bool thumb = false;
    for (int x = 93; x < 108; ++x) thumb = thumb || image.at(x, 37) == black;
    EXPECT_FALSE(thumb);
}

TEST_F(SliderTest, ATitleMovesTheTrackByItsWidthAndTenPixels) {
    make(300, 0.0, 100.0, 0.0, false, false, 0, "Light Intensity");
    HDC dc = GetDC(slider->handle());
    DWORD extent = GetTabbedTextExtentA(dc, "Light Intensity", 15, 0, nullptr);
    ReleaseDC(slider->handle(), dc);
    EXPECT_EQ(slider->labelWidth(), LOWORD(extent) + 10);
    EXPECT_GT(slider->labelWidth(), 10);
    ktSlider styled("Light", ktRect(0, 50, 300, 90), top.get(), 9, 0.0, 1.0, 0.0, 0, 1, false, false);
    driver::pumpMessages();
    EXPECT_EQ(styled.labelWidth(), 10);
}

} // namespace
} // namespace qx
