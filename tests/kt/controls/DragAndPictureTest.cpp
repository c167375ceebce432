// Drag control hooks and outline, picture button looks and fallbacks, and the dropper's screen sampling.
#include "../window/Recorder.h"
#include "kt/controls/ktColorControl.h"
#include "kt/controls/ktDropper.h"
#include "kt/controls/ktPictureButton.h"
#include "kt/draw/PictureResource.h"
#include "platform/win32/Snapshot.h"
#include "platform/win32/Win32.h"
#include "resources/ModuleResources.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace qx {
namespace {

using namespace win32;
using testing::Recorder;
using testing::seen;
using Log = std::vector<std::string>;

// Drives a draggable picture button, the pictures of its states and a colour dropper with scripted
// mouse input, and checks the hook calls, the pixels and the command notices that follow. In the
// drag tests the pointer moves in the top window's coordinates while two targets append their hook
// calls to one shared log, so the order of its entries shows the course of the drag. The picture
// and dropper fixtures build on the drag fixture for its windows. The dropper tests feed a script
// of polled pointer states to a pick that runs inside a single call.
constexpr int32_t kButtonId = 12;
// Any value but zero would do to make the button draggable; a payload of zero turns dragging off.
constexpr int32_t kPayload = 7;

// A drop target that records the hooks it is asked.
class Target : public ktWindow {
public:
    // Holds the log by reference, so the log must outlive the target. The fixture ensures this by
    // resetting its targets in TearDown, while its members still exist.
    Target(const char* name, const ktRect& r, ktWindow* parent, Log& log, bool accepts)
        : ktWindow(r, parent, name, true, false, false), log_(log), accepts_(accepts) {
        create();
    }
    // Set by a test to make dragOver hide the outline while the target still accepts the drag.
    bool clearOutline = false;
    // The answer decides what follows: a target that refuses here hears no over, leave or drop for
    // this visit.
    bool dragEnter(ktWindow*, ktEvent&) override {
        log_.push_back(std::string(title()) + " enter");
        return accepts_;
    }
    bool dragLeave(ktWindow*, ktEvent&) override {
        log_.push_back(std::string(title()) + " leave");
        return true;
    }
    // The outline flag is written only to hide the outline; otherwise the caller's value stands.
    // The point is kept so that a test can check its coordinates.
    bool dragOver(ktWindow*, ktEvent& e, bool* outline) override {
        log_.push_back(std::string(title()) + " over");
        lastOver = e.point;
        if (clearOutline) *outline = false;
        return true;
    }
    bool drop(ktWindow* dragged, ktEvent& e) override {
        log_.push_back(std::string(title()) + " drop");
        // The cast is not checked at run time. It holds because the only control dragged onto a
        // target here is the fixture's picture button.
        droppedPayload = static_cast<ktDragCtl*>(dragged)->dragPayload();
        dropPoint = e.point;
        return true;
    }
    ktPoint lastOver;
    ktPoint dropPoint;
    int32_t droppedPayload = 0;

private:
    Log& log_;
    bool accepts_;
};

class DragTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDesktop();
        seen().clear();
        top = std::make_unique<Recorder>("palette", ktRect(0, 0, 400, 200), nullptr);
        button = std::make_unique<ktPictureButton>(ktRect(10, 10, 40, 40), top.get(), kButtonId, kPayload);
        // A accepts and B refuses. A gap of 50 pixels separates them, and both lie clear of the
        // button.
        a = std::make_unique<Target>("A", ktRect(100, 10, 200, 110), top.get(), log, true);
        b = std::make_unique<Target>("B", ktRect(250, 10, 350, 110), top.get(), log, false);
        driver::pumpMessages();
        seen().clear();
    }
    void TearDown() override {
        // The targets and the button were built on the top window's raw pointer, so that window
        // goes last.
        a.reset();
        b.reset();
        button.reset();
        top.reset();
        resetDesktop();
    }
    // Pointer moves and button changes, at points of the top window's client area.
    void moveTo(int x, int y) {
        // Pumping after each move lets the button handle that position before the next one; the
        // tests rely on this when they count the over entries.
        driver::mouseMoveClient(top->handle(), x, y);
        driver::pumpMessages();
    }
    void press(int x, int y) {
        moveTo(x, y);
        driver::mouseDown();
        driver::pumpMessages();
    }
    void release() {
        driver::mouseUp();
        driver::pumpMessages();
    }
    int clicks() {
        int n = 0;
        // The condition adds 1 or 0. Only value 0 counts, so a notice with another value is not
        // taken for a click.
        for (const auto& s : seen()) n += s.handler == "command" && s.id == kButtonId && s.value == 0;
        return n;
    }
    std::unique_ptr<Recorder> top;
    std::unique_ptr<ktPictureButton> button;
    std::unique_ptr<Target> a, b;
    Log log;
};

TEST_F(DragTest, MovingInsideStartsNothingLeavingEntersTheTargetOnceAndReleaseDrops) {
    press(20, 20);
    // Still inside the button, which spans 10 to 40 both ways, so no drag may begin.
    moveTo(30, 35);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(button->isDragging());
    moveTo(120, 30);
    moveTo(130, 40);
    moveTo(140, 50);
    // The move that enters A logs an enter and an over together, so three moves give one enter and
    // three overs.
    EXPECT_EQ(log, (Log{"A enter", "A over", "A over", "A over"}));
    EXPECT_TRUE(button->isDragging());
    // The target sees the pointer in its own coordinates.
    EXPECT_EQ(a->lastOver.x(), 40);
    EXPECT_EQ(a->lastOver.y(), 40);
    release();
    EXPECT_EQ(log.back(), "A drop");
    EXPECT_EQ(a->droppedPayload, kPayload);
    // The drop point stays in the dragged control's coordinates.
    EXPECT_EQ(a->dropPoint.x(), 130);
    // The button's corner is at (10, 10), so the release at (140, 50) gives (130, 40); in A's
    // coordinates it would be (40, 40).
    EXPECT_EQ(a->dropPoint.y(), 40);
    EXPECT_EQ(clicks(), 0);
    EXPECT_FALSE(button->isDragging());
    EXPECT_EQ(button->dropTarget(), nullptr);
}

// A drop lets the capture go at once: the next press anywhere belongs to what is under the pointer, even when the
// pointer moved only once (or not at all) since the release.
TEST_F(DragTest, ADropLetsTheCaptureGoAtOnce) {
    press(20, 20);
    moveTo(120, 30);
    EXPECT_TRUE(button->isCaptured());
    release();
    ASSERT_EQ(log.back(), "A drop");
    // The control's own state and the system's capture are checked separately, since one could be
    // cleared without the other.
    EXPECT_FALSE(button->isCaptured());
    EXPECT_EQ(GetCapture(), nullptr);
    press(130, 40);
    release();
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(log.back(), "A drop"); // the press on the target is the target's, not a new drag
}

TEST_F(DragTest, LeavingATargetCallsDragLeaveOnlyWhenItHadAccepted) {
    press(20, 20);
    moveTo(260, 30); // B refuses
    moveTo(120, 30); // A: no leave for B
    moveTo(270, 30); // back to B: A accepted, so it hears the leave
    // B refused, so it gets neither an over nor a leave, and it is asked afresh when the pointer
    // comes back.
    EXPECT_EQ(log, (Log{"B enter", "A enter", "A over", "A leave", "B enter"}));
    release(); // over a refusing target: a click, no drop
    EXPECT_EQ(log.back(), "B enter");
    EXPECT_EQ(clicks(), 1);
}

TEST_F(DragTest, ReleasingBackInsideTheControlStillDropsOnTheLastAcceptingTarget) {
    press(20, 20);
    moveTo(120, 30);
    // Over the button again, A remains the current target: it hears no leave, and the release
    // drops on it instead of counting as a click.
    moveTo(25, 25);
    release();
    EXPECT_EQ(log, (Log{"A enter", "A over", "A drop"}));
    EXPECT_EQ(clicks(), 0);
}

TEST_F(DragTest, TheOutlineFollowsThePointerAndNeverStaysAfterTheRelease) {
    // The reference image for both checks: which pixels the outline changes during the drag, and
    // that none stay changed after it.
    Image before = snapshot(top->handle());
    press(20, 20);
    moveTo(120, 30);
    EXPECT_TRUE(button->isOutlineShown());
    EXPECT_NE(compareImages(before, snapshot(top->handle())).differingPixels, 0);
    // A dotted frame of the control's size (30 x 30), centred on the pointer: (105, 15) to (134, 44) in the top
    // window's client area. The pixels it inverted span exactly that frame.
    {
        Image during = snapshot(top->handle());
        RECT frame{};
        GetWindowRect(top->handle(), &frame);
        POINT origin{0, 0};
        ClientToScreen(top->handle(), &origin);
        // The snapshot begins at the corner of the whole window, so dx and dy, the offset of the
        // client area, are taken off to get client coordinates.
        const int dx = origin.x - frame.left, dy = origin.y - frame.top;
        // The bounds start inside out, the minimums above any pixel position and the maximums
        // below, so the first differing pixel sets all four.
        int left = 1 << 20, topmost = 1 << 20, right = -1, bottom = -1;
        for (int y = 0; y < during.height; ++y) {
            for (int x = 0; x < during.width; ++x) {
                if (during.at(x, y) == before.at(x, y)) continue;
                left = std::min(left, x - dx);
                right = std::max(right, x - dx);
                topmost = std::min(topmost, y - dy);
                bottom = std::max(bottom, y - dy);
            }
        }
        // The frame starts half its size before the pointer: 120 - 15 = 105 and 30 - 15 = 15. The
        // far bounds are the last changed pixels, so right is 105 + 30 - 1 = 134.
        EXPECT_EQ(left, 105);
        EXPECT_EQ(topmost, 15);
        EXPECT_EQ(right, 134);
        EXPECT_EQ(bottom, 44);
    }
    // The target acts on the flag only in dragOver, so each change needs another move before the
    // outline follows it.
    a->clearOutline = true;
    moveTo(130, 40);
    EXPECT_FALSE(button->isOutlineShown());
    a->clearOutline = false;
    moveTo(140, 50);
    EXPECT_TRUE(button->isOutlineShown());
    release();
    driver::pumpMessages();
    ImageDifference d = compareImages(before, snapshot(top->handle()));
    EXPECT_TRUE(d.sameSize);
    EXPECT_EQ(d.differingPixels, 0);
}

TEST_F(DragTest, AltAtThePressIsKeptForTheTarget) {
    driver::keyDown(VK_MENU);
    press(20, 20);
    driver::keyUp(VK_MENU);
    driver::pumpMessages();
    // Alt is already up by now, so a true answer must come from the state stored at the press.
    EXPECT_TRUE(button->altAtPress());
    release();
}

TEST_F(DragTest, APayloadOfZeroMakesAnOrdinaryButton) {
    ktPictureButton plain(ktRect(10, 60, 40, 90), top.get(), 13, 0);
    driver::pumpMessages();
    moveTo(20, 70);
    driver::mouseDown();
    driver::pumpMessages();
    // This point lies inside A, which would have logged an enter if the button could be dragged.
    moveTo(120, 30);
    EXPECT_TRUE(log.empty());
    release();
    EXPECT_TRUE(log.empty());
    driver::clickClient(plain.handle(), 5, 5);
    driver::pumpMessages();
    int n = 0;
    // Counts from the fixture's setup on, so a total of 1 also shows that the first press,
    // released outside the button, told nothing.
    for (const auto& s : seen()) n += s.handler == "command" && s.id == 13;
    EXPECT_EQ(n, 1);
}

// Picture button looks.
class PictureButtonTest : public DragTest {
protected:
    // Whether the button's pixels are the resource's, from the top-left corner.
    bool shows(ktPictureButton& button, int32_t id) {
        auto picture = pictureFromResource(button.instance(), id);
        Image image = snapshot(button.handle());
        // Compares every third pixel both ways, and only where picture and window overlap, so a
        // picture larger than the button is judged by the part that fits.
        for (int y = 0; y < picture->height() && y < image.height; y += 3) {
            for (int x = 0; x < picture->width() && x < image.width; x += 3) {
                const uint8_t* p = picture->pixel(x, y);
                // The picture stores its bytes as blue, green, red; they are put together as
                // 0xRRGGBB to match the snapshot.
                uint32_t expected = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
                if (image.at(x, y) != expected) return false;
            }
        }
        return true;
    }
};

TEST_F(PictureButtonTest, EachStateShowsItsPicture) {
    // The payload of 0 keeps the press below from starting a drag.
    ktPictureButton tool(ktRect(10, 120, 28, 136), top.get(), 20, 0);
    tool.setNormalPicture(327);
    tool.setHoverPicture(329);
    tool.setPressedPicture(330);
    tool.setOnPicture(328);
    tool.setOnHoverPicture(338);
    tool.setDisabledPicture(355);
    driver::pumpMessages();
    EXPECT_EQ(tool.currentLook(), ktPictureButton::Normal);
    EXPECT_TRUE(shows(tool, 327));
    tool.enableHoverRedraw();
    driver::mouseMoveClient(tool.handle(), 5, 5);
    driver::pumpMessages();
    EXPECT_EQ(tool.currentLook(), ktPictureButton::Hover);
    EXPECT_TRUE(shows(tool, 329));
    driver::mouseDown();
    driver::pumpMessages();
    EXPECT_EQ(tool.currentLook(), ktPictureButton::Pressed);
    EXPECT_TRUE(shows(tool, 330));
    driver::mouseUp();
    driver::pumpMessages();
    tool.setOn();
    EXPECT_TRUE(tool.isOn());
    // Still inside the tool, so the on state and the pointer together select OnHover, not On.
    driver::mouseMoveClient(tool.handle(), 6, 6);
    driver::pumpMessages();
    EXPECT_EQ(tool.currentLook(), ktPictureButton::OnHover);
    EXPECT_TRUE(shows(tool, 338));
    // An empty part of the top window, below both targets, which end at row 110. Leaving the tool
    // ends the hover and keeps the on state.
    driver::mouseMoveClient(top->handle(), 300, 180);
    driver::pumpMessages();
    EXPECT_EQ(tool.currentLook(), ktPictureButton::On);
    EXPECT_TRUE(shows(tool, 328));
    tool.toggle();
    EXPECT_FALSE(tool.isOn());
    tool.disable();
    driver::pumpMessages();
    EXPECT_TRUE(shows(tool, 355));
    EXPECT_NE(tool.disabledPicture(), nullptr);
    tool.deletePictures();
    EXPECT_EQ(tool.normalPicture(), nullptr);
}

TEST_F(PictureButtonTest, OnlyANormalPictureServesEveryStateAndNoPictureGivesTheCross) {
    ktPictureButton tool(ktRect(10, 120, 28, 136), top.get(), 20, 0);
    tool.setNormalPicture(327);
    driver::pumpMessages();
    // No on picture was set, so the tool must fall back to the normal one here, and again once it
    // is disabled.
    tool.setOn();
    EXPECT_TRUE(shows(tool, 327));
    tool.disable();
    EXPECT_TRUE(shows(tool, 327));

    ktPictureButton bare(ktRect(50, 120, 70, 140), top.get(), 21, 0);
    driver::pumpMessages();
    EXPECT_EQ(bare.shownPicture(), nullptr);
    Image image = snapshot(bare.handle());
    // The mirrored column 19 - i below is right only for a width of 20, so a wrong width ends the
    // test here.
    ASSERT_EQ(image.width, 20);
    // Two pixels wide from corner to corner, both ways.
    for (int i : {2, 10, 17}) {
        EXPECT_EQ(image.at(i, i), 0x000000u) << i;
        EXPECT_EQ(image.at(19 - i, i), 0x000000u) << i;
    }
    // In row 2 the arms of the cross are near columns 2 and 17. Column 10 lies between them and
    // must not be black, which rules out a solid fill.
    EXPECT_NE(image.at(10, 2), 0x000000u);
}

TEST_F(PictureButtonTest, SettingTheSameIdKeepsThePictureAndZeroRemovesIt) {
    ktPictureButton tool(ktRect(10, 120, 28, 136), top.get(), 20, 0);
    tool.setNormalPicture(327);
    ktPicture* first = tool.normalPicture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), 18);
    tool.setNormalPicture(327);
    EXPECT_EQ(tool.pictureId(ktPictureButton::Normal), 327);
    tool.setNormalPicture(0);
    EXPECT_EQ(tool.normalPicture(), nullptr);
    std::unique_ptr<ktPicture> loose = std::make_unique<ktPicture>(2, 2, 24);
    // Takes the address of the owning pointer, so the call can free the picture and leave the
    // caller's pointer null as well.
    tool.deletePicture(&loose);
    EXPECT_EQ(loose, nullptr);
}

// The dropper.
// The colour control beside it, keeping every colour it is given.
struct Swatch : ktColorControl {
    explicit Swatch(ktWindow* parent) : ktColorControl(ktRect(40, 120, 60, 140), parent, "", 31, ktColor(6)) {}
    std::vector<std::tuple<uint16_t, uint16_t, uint16_t>> colours;
    // Records each colour and then passes it on, so the control still takes it. The initial colour
    // is not in the list: while the base constructor runs, a virtual call cannot reach this
    // override.
    void setColor(const ktColor& c) override {
        colours.emplace_back(c.r(), c.g(), c.b());
        ktColorControl::setColor(c);
    }
};

class DropperTest : public DragTest {
protected:
    void SetUp() override {
        // Must come first, since the swatch is created on the top window that the base fixture
        // makes.
        DragTest::SetUp();
        swatch = std::make_unique<Swatch>(top.get());
        // Three patches on a window of their own, read back from the screen.
        art = std::make_unique<Recorder>("art", ktRect(0, 0, 90, 30), nullptr);
        driver::pumpMessages();
        // Painted straight onto the window, after the pump has handled its pending messages; a
        // later repaint of the window could wipe the patches out.
        HDC dc = GetDC(art->handle());
        const COLORREF colours[3] = {RGB(171, 0, 255), RGB(10, 200, 30), RGB(255, 255, 0)};
        for (int i = 0; i < 3; ++i) {
            RECT r{i * 30, 0, i * 30 + 30, 30};
            HBRUSH brush = CreateSolidBrush(colours[i]);
            FillRect(dc, &r, brush);
            DeleteObject(brush);
        }
        ReleaseDC(art->handle(), dc);
        for (int i = 0; i < 3; ++i) {
            // The middle of each patch, at x 15, 45 and 75, turned into screen coordinates because
            // the poll frames give the pointer's place on the screen.
            patch[i] = POINT{i * 30 + 15, 15};
            ClientToScreen(art->handle(), &patch[i]);
        }
    }
    void TearDown() override {
        // The dropper holds a raw pointer to the swatch as its colour target, so it goes before
        // the swatch, and both go before the top window.
        dropper.reset();
        swatch.reset();
        art.reset();
        DragTest::TearDown();
    }
    driver::PollFrame frame(int i, bool down) { return driver::PollFrame(patch[i].x, patch[i].y, down); }
    std::unique_ptr<Recorder> art;
    std::unique_ptr<ktDropper> dropper;
    POINT patch[3];
    std::unique_ptr<Swatch> swatch;
};

TEST_F(DropperTest, TheDropperIsNotDraggableAndShowsItsPictures) {
    dropper = std::make_unique<ktDropper>(ktRect(10, 120, 30, 140), top.get(), 30, swatch.get());
    EXPECT_EQ(dropper->dragPayload(), 0);
    char text[32];
    GetWindowTextA(dropper->handle(), text, sizeof text);
    EXPECT_STREQ(text, "Dropper");
    for (auto look : {ktPictureButton::Normal, ktPictureButton::Hover, ktPictureButton::Pressed,
                      ktPictureButton::Disabled, ktPictureButton::OnHover})
        EXPECT_EQ(dropper->pictureId(look), 323);
    // On is the only look checked here with a picture of its own; the five above share one.
    EXPECT_EQ(dropper->pictureId(ktPictureButton::On), 324);
    EXPECT_EQ(dropper->colorTarget(), swatch.get());
}

TEST_F(DropperTest, APickWaitsForAPressThenSamplesUntilBothButtonsAreUp) {
    dropper = std::make_unique<ktDropper>(ktRect(10, 120, 30, 140), top.get(), 30, swatch.get());
    driver::pumpMessages();
    seen().clear();
    // Each frame is given three times: the repaints read the key state too, and whichever copy a query meets,
    // the frame is the same.
    std::vector<driver::PollFrame> frames;
    auto add = [&](driver::PollFrame f) {
        for (int i = 0; i < 3; ++i) frames.push_back(f);
    };
    add(frame(2, false)); // released after the click: waiting, nothing sampled over the yellow patch
    add(frame(0, true));
    driver::PollFrame right = frame(1, false);
    right.right = true; // the right button samples too
    add(right);
    driver::pollScript(frames);
    // The whole pick runs inside this call and reads the scripted frames, so the script has to be
    // set beforehand.
    dropper->TrackPick(0, kControlNotify);
    EXPECT_EQ(driver::pollFramesLeft(), 0);
    // front and back are undefined on an empty vector, so an empty list must end the test here.
    ASSERT_FALSE(swatch->colours.empty());
    using C = std::tuple<uint16_t, uint16_t, uint16_t>;
    // The first sample comes from patch 0 and the last from patch 1, the one under the right
    // button. Each byte moves to the high half of its channel: 200 is 0xC8, so green reads 0xC800.
    EXPECT_EQ(swatch->colours.front(), (C{0xAB00, 0, 0xFF00}));
    EXPECT_EQ(swatch->colours.back(), (C{0x0A00, 0xC800, 0x1E00}));
    EXPECT_EQ(C(swatch->color().r(), swatch->color().g(), swatch->color().b()), swatch->colours.back());
    for (const C& c : swatch->colours) EXPECT_NE(c, (C{0xFF00, 0xFF00, 0})) << "sampled before the press";
    EXPECT_FALSE(dropper->isOn());
    int notices = 0;
    for (const auto& s : seen()) notices += s.handler == "command" && s.id == 30;
    // The pick tells its parent once as a whole, however many samples it took.
    EXPECT_EQ(notices, 1);
}

TEST_F(DropperTest, AShortPressSamplesOnce) {
    dropper = std::make_unique<ktDropper>(ktRect(10, 120, 30, 140), top.get(), 30, swatch.get());
    driver::pumpMessages();
    // A single frame with the button down: the pick must take its sample from that frame and then
    // end by itself.
    driver::pollScript({frame(1, true)});
    dropper->TrackPick(0, kControlNotify);
    ASSERT_EQ(swatch->colours.size(), 1u);
    // Element 1 is green, the 200 of the middle patch as 0xC800.
    EXPECT_EQ(std::get<1>(swatch->colours[0]), 0xC800);
}

TEST_F(DropperTest, APointOffTheScreenGivesNoColour) {
    dropper = std::make_unique<ktDropper>(ktRect(10, 120, 30, 140), top.get(), 30, swatch.get());
    driver::pumpMessages();
    // The button is down, so only the position can keep the dropper from giving the swatch a
    // colour.
    driver::pollScript({driver::PollFrame(-20, -20, true)});
    dropper->TrackPick(0, kControlNotify);
    EXPECT_TRUE(swatch->colours.empty());
}

} // namespace
} // namespace qx
