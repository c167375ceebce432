// The colour swatch: its frame and fill, and the colour chooser it runs with the custom colours every swatch shares.
#include "../window/Recorder.h"
#include "kt/controls/ktColorControl.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace qx {
namespace {

using namespace win32;
using testing::Recorder;
using testing::seen;
using Notices = std::vector<std::pair<int32_t, int32_t>>;

// Drives one colour swatch with scripted clicks and checks the colour it holds, the command
// notices its parent records and the pixels it paints. Each test queues an answer for the modal
// colour chooser before it clicks, and the answer confirms a colour, cancels or edits the custom
// colours. The notices gather in one global list and the custom colours in one array shared by the
// swatches, so SetUp resets both to keep the tests apart.
class ColorControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDesktop();
        ktColorControl::resetCustomColors();
        seen().clear();
        parent = std::make_unique<Recorder>("parent", ktRect(0, 0, 300, 200), nullptr);
        swatch = std::make_unique<ktColorControl>(ktRect(10, 10, 50, 30), parent.get(), "", 21,
                                                  ktColor(0x12FF, 0x3400, 0x56AB));
        driver::pumpMessages();
        // Drops whatever creating the windows recorded, so a test counts only the notices it
        // causes itself.
        seen().clear();
    }
    void TearDown() override {
        // The swatch was built on the parent's raw pointer, so it goes first.
        swatch.reset();
        parent.reset();
        resetDesktop();
    }
    Notices notices() {
        Notices out;
        for (const auto& s : seen())
            if (s.handler == "command") out.emplace_back(s.id, s.value);
        return out;
    }
    // Clicks the swatch; the chooser shows `offered` and answers with `chosen`, or cancels without one.
    void clickAndChoose(ktColorControl& control, COLORREF* offered, const COLORREF* chosen) {
        // The handler copies the two pointers, not what they point to, so both targets must stay
        // alive until the chooser has run.
        driver::expectModal(driver::ModalKind::ColorChooser, [=](const driver::ModalEntry& e) -> LONG_PTR {
            auto* cc = static_cast<CHOOSECOLORA*>(e.data);
            if (offered) *offered = cc->rgbResult;
            EXPECT_EQ(cc->Flags, 0x103u);
            // Compares addresses, not contents: the chooser must edit the shared array itself, or
            // a colour defined there would be lost to the other swatches.
            EXPECT_EQ(cc->lpCustColors, ktColorControl::customColors());
            EXPECT_EQ(GetCapture(), nullptr); // the swatch let the mouse go before the chooser opened
            if (!chosen) return IDCANCEL;
            cc->rgbResult = *chosen;
            return IDOK;
        });
        driver::advanceTime(1000);
        driver::clickClient(control.handle(), 5, 5);
        driver::pumpMessages();
        // Nothing left in the script proves that the chooser opened; otherwise the checks inside
        // the handler could be skipped unnoticed.
        EXPECT_EQ(driver::scriptStepsLeft(), 0);
    }
    std::unique_ptr<Recorder> parent;
    std::unique_ptr<ktColorControl> swatch;
};

TEST_F(ColorControlTest, AConfirmedColourIsTakenPaintedAndTold) {
    COLORREF offered = 0;
    const COLORREF violet = RGB(171, 0, 255);
    clickAndChoose(*swatch, &offered, &violet);
    EXPECT_EQ(offered, RGB(0x12, 0x34, 0x56)); // the high byte of each channel
    // A chosen byte becomes the high byte of a 16-bit channel and the low byte is zero: 171 is
    // 0xAB, so red reads 0xAB00.
    EXPECT_EQ(swatch->color().r(), 0xAB00);
    EXPECT_EQ(swatch->color().g(), 0);
    EXPECT_EQ(swatch->color().b(), 0xFF00);
    EXPECT_EQ(notices(), (Notices{{21, 0}}));
    UpdateWindow(swatch->handle());
    Image shot = snapshot(swatch->handle());
    // Snapshot pixels are 0xRRGGBB, while a COLORREF keeps red in its lowest byte: the same violet
    // is 0xFF00AB there.
    EXPECT_EQ(shot.at(20, 10), 0xAB00FFu);
    // The next chooser shows the colour taken.
    clickAndChoose(*swatch, &offered, nullptr);
    EXPECT_EQ(offered, violet);
}

TEST_F(ColorControlTest, TheChooserBelongsToTheTopWindowAndADoubleClickIsToldAsOne) {
    // The first release opens the chooser and tells a click (value 0); the double click opens it again and tells
    // value 1. Each chooser is owned by the swatch's top window.
    std::vector<HWND> owners;
    const COLORREF colours[2] = {RGB(10, 20, 30), RGB(40, 50, 60)};
    for (const COLORREF chosen : colours) {
        driver::expectModal(driver::ModalKind::ColorChooser,
                            [&owners, chosen](const driver::ModalEntry& e) -> LONG_PTR {
                                auto* cc = static_cast<CHOOSECOLORA*>(e.data);
                                owners.push_back(cc->hwndOwner);
                                cc->rgbResult = chosen;
                                return IDOK;
                            });
    }
    driver::advanceTime(1000);
    driver::clickClient(swatch->handle(), 5, 5);
    driver::mouseDown(); // at the same place, within the double-click time
    driver::mouseUp();
    driver::pumpMessages();
    EXPECT_EQ(driver::scriptStepsLeft(), 0);
    EXPECT_EQ(owners, (std::vector<HWND>{parent->handle(), parent->handle()}));
    EXPECT_EQ(notices(), (Notices{{21, 0}, {21, 1}}));
    // The second chooser's answer is the one that stays: 40 << 8 is 0x2800, where the first would
    // have left 10 << 8.
    EXPECT_EQ(swatch->color().r(), 40 << 8);
}

TEST_F(ColorControlTest, CancelChangesAndSendsNothing) {
    clickAndChoose(*swatch, nullptr, nullptr);
    // The low bytes FF and AB survive, so a cancel must not write back the 8-bit colour that was
    // offered; that would leave 0x1200 in red.
    EXPECT_EQ(swatch->color().r(), 0x12FF);
    EXPECT_EQ(swatch->color().b(), 0x56AB);
    EXPECT_TRUE(notices().empty());
}

TEST_F(ColorControlTest, CustomColoursLastFromOneSwatchToTheNext) {
    // A local, so it is destroyed when the test body ends, before TearDown destroys the parent it
    // sits on.
    ktColorControl other(ktRect(60, 10, 100, 30), parent.get(), "", 22, ktColor(0));
    driver::pumpMessages();
    driver::expectModal(driver::ModalKind::ColorChooser, [](const driver::ModalEntry& e) -> LONG_PTR {
        // The entry must last although this chooser is then cancelled: a cancel drops the chosen
        // colour, not the custom ones.
        static_cast<CHOOSECOLORA*>(e.data)->lpCustColors[3] = RGB(1, 2, 3); // defined by the user
        return IDCANCEL;
    });
    driver::clickClient(swatch->handle(), 5, 5);
    driver::pumpMessages();
    COLORREF seenThere = 0;
    driver::expectModal(driver::ModalKind::ColorChooser, [&](const driver::ModalEntry& e) -> LONG_PTR {
        seenThere = static_cast<CHOOSECOLORA*>(e.data)->lpCustColors[3];
        return IDCANCEL;
    });
    driver::advanceTime(1000);
    driver::clickClient(other.handle(), 5, 5);
    driver::pumpMessages();
    EXPECT_EQ(seenThere, RGB(1, 2, 3));
}

TEST_F(ColorControlTest, ADisabledSwatchStillChoosesButTellsNobody) {
    swatch->disable();
    const COLORREF green = RGB(0, 200, 0);
    // The helper insists that the chooser opens, so this also fails if a disabled swatch ignores
    // the click.
    clickAndChoose(*swatch, nullptr, &green);
    EXPECT_EQ(swatch->color().g(), 200 << 8);
    EXPECT_TRUE(notices().empty());
}

TEST_F(ColorControlTest, FrameOnTheOutermostPixelsAndTheColourInside) {
    // Red must not show in the snapshot: setColor replaces it before UpdateWindow, which paints
    // only when something has been invalidated.
    swatch->setColorQuiet(ktColor(0xFFFF, 0, 0)); // no repaint yet
    swatch->setColor(ktColor(0, 0, 0xFFFF));
    UpdateWindow(swatch->handle());
    Image shot = snapshot(swatch->handle());
    struct Case {
        int x, y;
        uint32_t expected;
    };
    // The swatch is 40 by 20, so its last column is 39 and its last row 19. Blue at (1, 1) and
    // (38, 18) limits the black frame to one pixel.
    const Case cases[] = {{0, 0, 0},  {39, 0, 0},       {0, 19, 0},         {39, 19, 0},       {20, 0, 0},
                          {0, 10, 0}, {1, 1, 0x0000FF}, {38, 18, 0x0000FF}, {20, 10, 0x0000FF}};
    for (const Case& c : cases) EXPECT_EQ(shot.at(c.x, c.y), c.expected) << c.x << "," << c.y;
}

} // namespace
} // namespace qx
