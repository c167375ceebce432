// The control base: click sequences, capture, disabled controls and hit-testing edges.
#include "Recorder.h"
#include "kt/window/ktControl.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <utility>

namespace qx {
namespace {

using namespace win32;
using testing::Recorder;
using testing::seen;

class Probe : public ktControl {
public:
    Probe(const ktRect& r, ktWindow* parent) : ktControl(r, parent, "probe", 42) { create(); }
    int redraws = 0;
    void redraw() override {
        ++redraws;
        ktControl::redraw();
    }
};

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDesktop();
        seen().clear();
        parent = std::make_unique<Recorder>("parent", ktRect(0, 0, 200, 150), nullptr);
        control = std::make_unique<Probe>(ktRect(20, 20, 60, 40), parent.get());
        driver::pumpMessages();
        seen().clear();
    }
    void TearDown() override {
        control.reset();
        parent.reset();
        resetDesktop();
    }
    // The notifications the parent received, as (id, value).
    std::vector<std::pair<int32_t, int32_t>> notices() {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const auto& s : seen()) {
            if (s.handler == "command") out.emplace_back(s.id, s.value);
        }
        return out;
    }
    std::unique_ptr<Recorder> parent;
    std::unique_ptr<Probe> control;
};

using Notices = std::vector<std::pair<int32_t, int32_t>>;

TEST_F(ControlTest, OneClickNotifiesOnceAndLeavingAfterItReleasesTheCapture) {
    EXPECT_EQ(control->id(), 42);
    driver::clickClient(control->handle(), 5, 5);
    driver::pumpMessages();
    EXPECT_EQ(notices(), (Notices{{42, 0}}));
    // Released inside, the control keeps the capture for its hover until the pointer leaves, also when the pointer
    // leaves straight away (the release cleared the hover, so the leave alone would not let it go, and the next
    // press anywhere would click this control).
    EXPECT_EQ(GetCapture(), control->handle());
    EXPECT_FALSE(control->isPressed());
    driver::mouseMoveClient(control->handle(), 100, 100);
    driver::pumpMessages();
    EXPECT_EQ(GetCapture(), nullptr);
    // So a click elsewhere is that window's.
    driver::clickClient(parent->handle(), 150, 100);
    driver::pumpMessages();
    EXPECT_EQ(notices(), (Notices{{42, 0}}));
}

TEST_F(ControlTest, DoubleClickWithoutAMoveLeavesTheSecondReleaseSilent) {
    driver::clickClient(control->handle(), 5, 5);
    driver::mouseDown(); // at the same place, within the double-click time: WM_LBUTTONDBLCLK
    driver::mouseUp();
    driver::pumpMessages();
    EXPECT_EQ(notices(), (Notices{{42, 0}, {42, 1}}));
}

TEST_F(ControlTest, DoubleClickWithAMoveInBetweenNotifiesTheSecondRelease) {
    driver::clickClient(control->handle(), 5, 5);
    driver::clickClient(control->handle(), 5, 5); // its move re-enters the control
    driver::pumpMessages();
    EXPECT_EQ(notices(), (Notices{{42, 0}, {42, 1}, {42, 0}}));
}

TEST_F(ControlTest, PressMoveOutReleaseSendsNothingAndReleasesTheCapture) {
    // Input is routed when it is queued: each step is dispatched before the next, so the capture it sets routes
    // what follows.
    driver::mouseMoveClient(control->handle(), 5, 5);
    driver::pumpMessages();
    driver::mouseDown();
    driver::pumpMessages();
    driver::mouseMoveClient(control->handle(), 80, 5);
    driver::pumpMessages();
    EXPECT_TRUE(control->isPressed());
    EXPECT_FALSE(control->isHilited());
    EXPECT_EQ(GetCapture(), control->handle()); // held: the capture stays
    driver::mouseUp();
    driver::pumpMessages();
    EXPECT_TRUE(notices().empty());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ControlTest, ADisabledControlTracksAndRedrawsButSendsNothing) {
    control->disable();
    EXPECT_TRUE(control->isDisabled());
    int before = control->redraws;
    driver::clickClient(control->handle(), 5, 5);
    driver::pumpMessages();
    EXPECT_TRUE(notices().empty());
    EXPECT_GT(control->redraws, before);
    control->enable();
    EXPECT_FALSE(control->isDisabled());
    driver::mouseMoveClient(control->handle(), 100, 100);
    driver::pumpMessages();
    driver::advanceTime(1000); // not a double click
    driver::clickClient(control->handle(), 6, 6);
    driver::pumpMessages();
    EXPECT_EQ(notices(), (Notices{{42, 0}}));
}

TEST_F(ControlTest, HilitedAndPressedFollowThePointerWhileHeld) {
    // Input is routed when it is queued: each step is dispatched before the next, so the capture it sets routes
    // what follows.
    driver::mouseMoveClient(control->handle(), 5, 5);
    driver::pumpMessages();
    driver::mouseDown();
    driver::pumpMessages();
    driver::pumpMessages();
    EXPECT_TRUE(control->isHilitedAndPressed());
    driver::mouseMoveClient(control->handle(), 80, 5);
    driver::pumpMessages();
    EXPECT_FALSE(control->isHilitedAndPressed());
    driver::mouseMoveClient(control->handle(), 6, 6);
    driver::pumpMessages();
    EXPECT_TRUE(control->isHilitedAndPressed());
    driver::mouseUp();
    driver::pumpMessages();
    EXPECT_EQ(notices(), (Notices{{42, 0}}));
}

TEST_F(ControlTest, NativeHitTestStopsAtTheClientAreaAndAtChildren) {
    EXPECT_TRUE(control->hitTest(ktPoint(39, 19)));
    // The rectangle takes its right and bottom edges, but the system's child lookup does not: outside the client
    // area is a miss.
    EXPECT_FALSE(control->hitTest(ktPoint(40, 20)));
    EXPECT_FALSE(control->hitTest(ktPoint(41, 5)));
    HWND covering = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, control->handle(), nullptr,
                                    nullptr, nullptr);
    ASSERT_NE(covering, nullptr);
    EXPECT_FALSE(control->hitTest(ktPoint(5, 5)));
    EXPECT_TRUE(control->hitTest(ktPoint(15, 15)));
}

TEST(WindowlessControlTest, HitTestTakesTheEdgesHoverDoesNot) {
    resetDesktop();
    seen().clear();
    Recorder root("root", ktRect(0, 0, 100, 100), nullptr, true);
    Probe c(ktRect(10, 10, 30, 30), &root);
    ASSERT_TRUE(c.isWindowless());
    EXPECT_TRUE(c.hitTest(ktPoint(30, 30)));
    ktEvent atEdge(&c, WM_MOUSEMOVE, 0, MAKELPARAM(30, 30));
    c.onMouseMove(atEdge);
    EXPECT_FALSE(c.isHilited());
    ktEvent inside(&c, WM_MOUSEMOVE, 0, MAKELPARAM(29, 29));
    c.onMouseMove(inside);
    EXPECT_TRUE(c.isHilited());
    // A click on a windowless control reaches its windowless parent whole.
    ktEvent down(&c, WM_LBUTTONDOWN, 0, MAKELPARAM(29, 29));
    ktEvent up(&c, WM_LBUTTONUP, 0, MAKELPARAM(29, 29));
    c.onMouseDown(down);
    c.onMouseUp(up);
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].id, 42);
    EXPECT_EQ(seen()[0].type, ktEvent::Command);
    resetDesktop();
}

} // namespace
} // namespace qx
