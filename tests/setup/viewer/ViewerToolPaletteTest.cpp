/*
 * Drives the scene view's palette of mode, texture and tool buttons, by command, by mouse click
 * and by pointer movement. A command goes from the palette to its controller, which keeps the mode
 * and tool, and to the viewer services for what concerns the surrounding window, such as panes,
 * selection and fitting. The services here record those calls so the tests can count them. The
 * mode decides which tool buttons are enabled, so many tests choose a mode before they press a
 * tool.
 */
#include "setup/viewer/ViewerToolPalette.h"

#include "kt/window/ktEvent.h"
#include "platform/win32/Desktop.h"
#include "setup/viewer/QuendViewerWindow.h"
#include "setup/viewer/ViewerController.h"
#include "tests/setup/kit/SceneFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace qx {
namespace {

// Records each request with its arguments, so a test can check the number of calls as well as the
// last one. The texture switch isn't overridden: its state comes from the base class.
class PaletteServices : public ViewerWindowServices {
public:
    void showMode(int32_t mode, bool paneFlag) override { panes.emplace_back(mode, paneFlag); }
    void selectAllVisible() override { ++selectAlls; }
    void updateSelection() override { ++updates; }
    void fitAll(bool withUndo) override { fits.push_back(withUndo); }
    // Answers from the flag a test sets, independently of whether the controller under test was
    // built for the panel.
    bool hasPanel() override { return panel; }
    void panelSelectSet(int32_t set) override { sets.push_back(set); }

    std::vector<std::pair<int32_t, bool>> panes;
    std::vector<bool> fits;
    std::vector<int32_t> sets;
    int32_t selectAlls = 0, updates = 0;
    bool panel = false;
};

// SetUp builds no controller: every test that needs the palette calls make first, since palette is
// null until then.
class ToolPaletteTest : public testing::Test {
protected:
    void SetUp() override {
        win32::resetDesktop();
    }
    void TearDown() override {
        // Destroys the palette's windows before the desktop under them is reset.
        controller.reset();
        win32::resetDesktop();
    }
    // Builds a controller with the real window factory and attaches the scene. Without a parent
    // the fixture's root is used. The palette pointer is renewed here, as the former one dies with
    // its controller.
    void make(bool inPanel, ktWindow* parent = nullptr) {
        controller = std::make_unique<ViewerController>(ktRect(0, 0, test::kViewWidth, test::kViewHeight),
                                                        ktRect(0, 200, 320, 222), parent != nullptr ? parent : &root,
                                                        inPanel,
                                                        ViewerPorts{&factory, &services});
        controller->attachScene(v.scene.get());
        // The unchecked cast relies on the factory port given above, which makes the controller
        // build a real tool palette.
        palette = static_cast<ViewerToolPalette*>(controller->toolPalette());
    }
    bool enabled(int32_t id) const { return palette->button(id)->enabled; }
    bool on(int32_t id) const { return palette->button(id)->on; }

    // The factory, the services and the root are declared before the controller that uses them, so
    // they are destroyed after it.
    ViewerWindowFactory factory;
    PaletteServices services;
    test::ViewerScene v;
    ktWindow root{ktRect(0, 0, 400, 300), nullptr, "root", true, false, true};
    std::unique_ptr<ViewerController> controller;
    ViewerToolPalette* palette = nullptr;
};

// The seven tool buttons, without the mode buttons and the texture switch, for checks on which of
// them a mode leaves enabled.
constexpr int32_t kTools[] = {ViewerToolPalette::kTumbleButton, ViewerToolPalette::kRollButton,
                              ViewerToolPalette::kTrackButton,  ViewerToolPalette::kDollyButton,
                              ViewerToolPalette::kScaleButton,  ViewerToolPalette::kPickButton,
                              ViewerToolPalette::kZoomButton};

TEST_F(ToolPaletteTest, StartsOnCameraAndTumbleWithTexturesOff) {
    make(false);
    EXPECT_EQ(palette->currentModeButton(), ViewerToolPalette::kCameraButton);
    EXPECT_EQ(palette->currentToolButton(), ViewerToolPalette::kTumbleButton);
    EXPECT_TRUE(on(ViewerToolPalette::kCameraButton));
    EXPECT_TRUE(on(ViewerToolPalette::kTumbleButton));
    EXPECT_FALSE(on(ViewerToolPalette::kTexturesButton));
    // The tumble button begins at x 122, so 130 falls on it. 80 lies in the gap before the texture
    // switch, which begins at 85, and a gap gives 0.
    EXPECT_EQ(palette->buttonAt(130, 10), ViewerToolPalette::kTumbleButton);
    EXPECT_EQ(palette->buttonAt(80, 10), 0);
}

TEST_F(ToolPaletteTest, EachButtonShowsThePictureOfItsState) {
    make(false);
    // The state at the start: CAMERA and TUMBLE are on, SCALE is disabled by the camera mode and
    // the rest are off.
    const std::pair<int32_t, int32_t> shown[] = {
        {ViewerToolPalette::kCameraButton, 103}, {ViewerToolPalette::kLightButton, 110},
        {ViewerToolPalette::kObjectButton, 109}, {ViewerToolPalette::kTexturesButton, 114},
        {ViewerToolPalette::kTumbleButton, 115}, {ViewerToolPalette::kScaleButton, 124},
        {ViewerToolPalette::kZoomButton, 170}};
    for (const auto& [id, picture] : shown) EXPECT_EQ(palette->pictureShown(id), picture) << id;
    palette->handleCommand(ViewerToolPalette::kLightButton, 0);
    // One click changes three looks: LIGHT goes on, CAMERA goes off, and ROLL becomes disabled
    // because the light mode leaves only TUMBLE.
    EXPECT_EQ(palette->pictureShown(ViewerToolPalette::kLightButton), 108);
    EXPECT_EQ(palette->pictureShown(ViewerToolPalette::kCameraButton), 104);
    EXPECT_EQ(palette->pictureShown(ViewerToolPalette::kRollButton), 121);
    palette->handleCommand(ViewerToolPalette::kTexturesButton, 0);
    EXPECT_EQ(palette->pictureShown(ViewerToolPalette::kTexturesButton), 208);
    // The panel's OBJECT button has its own looks.
    controller.reset();
    // The old controller was reset first, because make builds the new one before its assignment
    // would release the old, and both would share the root for a moment.
    make(true);
    EXPECT_EQ(palette->pictureShown(ViewerToolPalette::kObjectButton), 313);
}

// Under the pointer a button shows its hilited look (an on button the on look, the textures switch its own on and
// hilited look), and its usual look again once the pointer leaves.
TEST_F(ToolPaletteTest, ButtonsShowTheirLookUnderThePointer) {
    // The Set-Up window's palette: buttons of windows of their own, which follow the pointer.
    ktWindow window(ktRect(0, 0, 400, 300), nullptr, "window", true, false, false);
    // The window must exist before make, as the palette's windows are created inside it.
    window.create();
    make(false, &window);
    // Moves the pointer in the palette's own coordinates, then handles the messages this causes.
    // Without the second step the look would be read before the button had noticed the pointer.
    auto pointAt = [&](int32_t x) {
        win32::driver::mouseMoveClient(palette->handle(), x, 10);
        win32::driver::pumpMessages();
    };
    // Written as the button's left edge plus 5. The tool buttons stand 24 apart from 122 on, so
    // ROLL begins at 146.
    pointAt(146 + 5);
    EXPECT_EQ(palette->pictureShown(ViewerToolPalette::kRollButton), 203);
    pointAt(122 + 5);
    EXPECT_EQ(palette->pictureShown(ViewerToolPalette::kRollButton), 122);
    EXPECT_EQ(palette->pictureShown(ViewerToolPalette::kTumbleButton), 115) << "on, and no look of its own for that";
    pointAt(85 + 5);
    EXPECT_EQ(palette->pictureShown(ViewerToolPalette::kTexturesButton), 196);
    // Switched while the pointer is still on it, so the look must go straight from 196 to 310.
    // After the pointer leaves it is the plain on look, 208.
    palette->handleCommand(ViewerToolPalette::kTexturesButton, 0);
    EXPECT_EQ(palette->pictureShown(ViewerToolPalette::kTexturesButton), 310);
    // Goes to the gap left of the switch, so no other button comes under the pointer.
    pointAt(80);
    EXPECT_EQ(palette->pictureShown(ViewerToolPalette::kTexturesButton), 208);
    EXPECT_EQ(palette->pictureShown(ViewerToolPalette::kTumbleButton), 115);
    // A disabled button keeps its disabled look under the pointer.
    pointAt(218 + 5);
    EXPECT_EQ(palette->pictureShown(ViewerToolPalette::kScaleButton), 124);
    controller.reset(); // before the window it lives in
}

TEST_F(ToolPaletteTest, ButtonsAndToolsPairUp) {
    // Tools 0 to 3 are the id less 10407, but the last three are out of step: 6 belongs to 10411,
    // 4 to 10412 and 5 to 10413. An offset can't replace the lookup.
    const std::pair<int32_t, int32_t> pairs[] = {{0, 10407}, {1, 10408}, {2, 10409}, {3, 10410},
                                                 {4, 10412}, {5, 10413}, {6, 10411}};
    for (const auto& [tool, id] : pairs) {
        EXPECT_EQ(ViewerToolPalette::buttonOfTool(tool), id);
        EXPECT_EQ(ViewerToolPalette::toolOfButton(id), tool);
    }
}

TEST_F(ToolPaletteTest, LightForcesTumbleAndDisablesTheOthers) {
    make(false);
    // Object mode allows TRACK, which gives the light mode a tool to replace. Starting on TUMBLE
    // would prove nothing.
    palette->handleCommand(ViewerToolPalette::kObjectButton, 0);
    palette->handleCommand(ViewerToolPalette::kTrackButton, 0);
    EXPECT_EQ(controller->tool(), ViewerController::kTrack);
    palette->handleCommand(ViewerToolPalette::kLightButton, 0);
    EXPECT_EQ(controller->mode(), ViewerController::kLightMode);
    EXPECT_EQ(controller->tool(), ViewerController::kTumble);
    for (int32_t id : kTools) EXPECT_EQ(enabled(id), id == ViewerToolPalette::kTumbleButton) << id;
    EXPECT_EQ(services.panes.back(), std::make_pair(int32_t{ViewerController::kLightMode}, false));

    // A click on the pressed LIGHT button does nothing; a double click applies it again with the pane flag.
    const size_t paneCalls = services.panes.size();
    palette->handleCommand(ViewerToolPalette::kLightButton, 0);
    EXPECT_EQ(services.panes.size(), paneCalls);
    palette->handleCommand(ViewerToolPalette::kLightButton, 1);
    EXPECT_EQ(services.panes.back(), std::make_pair(int32_t{ViewerController::kLightMode}, true));

    // Takes effect at once in light mode and disables even TUMBLE, the one tool that was left.
    palette->setLightsAllowed(false);
    for (int32_t id : kTools) EXPECT_FALSE(enabled(id)) << id;
}

TEST_F(ToolPaletteTest, CameraDisablesScaleAndKeepsItAsTheTool) {
    make(false);
    // SCALE can be chosen only outside camera mode, so the test starts from OBJECT.
    palette->handleCommand(ViewerToolPalette::kObjectButton, 0);
    palette->handleCommand(ViewerToolPalette::kScaleButton, 0);
    ASSERT_EQ(controller->tool(), ViewerController::kScale);
    palette->handleCommand(ViewerToolPalette::kCameraButton, 0);
    EXPECT_EQ(controller->mode(), ViewerController::kCameraMode);
    EXPECT_FALSE(enabled(ViewerToolPalette::kScaleButton));
    EXPECT_EQ(controller->tool(), ViewerController::kScale);
    // The button is disabled and on at the same time: going to camera mode blocks SCALE but
    // doesn't choose another tool.
    EXPECT_TRUE(on(ViewerToolPalette::kScaleButton));
    // A key asking for SCALE with the check changes nothing; TUMBLE is taken.
    palette->setButtons(-1, ViewerController::kScale, true, false);
    EXPECT_EQ(controller->tool(), ViewerController::kScale);
    // A mode of -1 leaves the mode as it is. Tool 9 has no button, and the palette falls back to
    // TUMBLE, whereas the controller's own setTool would end in kNoTool.
    palette->setButtons(-1, 9, false, false);
    EXPECT_EQ(controller->tool(), ViewerController::kTumble);

    palette->setCameraAllowed(false);
    for (int32_t id : kTools) EXPECT_FALSE(enabled(id)) << id;
    // Allowed again before the change to OBJECT, so the next call really changes the flag while
    // object mode is on.
    palette->setCameraAllowed(true);
    palette->handleCommand(ViewerToolPalette::kObjectButton, 0);
    palette->setCameraAllowed(false); // in object mode only the flag is stored
    for (int32_t id : kTools) EXPECT_TRUE(enabled(id)) << id;
}

TEST_F(ToolPaletteTest, DoubleClicksOnPickAndZoom) {
    make(false);
    // Outside the panel a double click on PICK selects everything visible, updates the selection
    // and asks for a redraw.
    palette->handleCommand(ViewerToolPalette::kPickButton, 1);
    EXPECT_EQ(services.selectAlls, 1);
    EXPECT_EQ(services.updates, 1);
    EXPECT_TRUE(controller->dirty());
    palette->handleCommand(ViewerToolPalette::kZoomButton, 1);
    ASSERT_EQ(services.fits.size(), 1u);
    // The fit from a double click is requested with undo.
    EXPECT_TRUE(services.fits[0]);
    palette->handleCommand(ViewerToolPalette::kPickButton, 0);
    EXPECT_EQ(controller->tool(), ViewerController::kPick);
}

TEST_F(ToolPaletteTest, InThePanelADoubleClickOnPickOnlySelectsTheToolAndObjectShowsTheSet) {
    // The services' flag and the argument of make are separate: one says that a panel exists, the
    // other that this controller belongs to it.
    services.panel = true;
    make(true);
    palette->handleCommand(ViewerToolPalette::kPickButton, 1);
    EXPECT_EQ(services.selectAlls, 0);
    EXPECT_EQ(controller->tool(), ViewerController::kPick);
    // Set before the click, because OBJECT passes the controller's current set number on to the
    // panel.
    controller->setSetNumber(3);
    palette->handleCommand(ViewerToolPalette::kObjectButton, 0);
    ASSERT_EQ(services.sets.size(), 1u);
    EXPECT_EQ(services.sets[0], 3);
}

TEST_F(ToolPaletteTest, TheTexturesSwitchFlipsTheDisplayAndRedraws) {
    make(false);
    palette->handleCommand(ViewerToolPalette::kTexturesButton, 0);
    EXPECT_TRUE(services.showTextures());
    EXPECT_TRUE(on(ViewerToolPalette::kTexturesButton));
    EXPECT_TRUE(controller->dirty());
    // The second click takes the switch back, so the command flips the state instead of setting
    // it.
    palette->handleCommand(ViewerToolPalette::kTexturesButton, 0);
    EXPECT_FALSE(services.showTextures());
}

TEST_F(ToolPaletteTest, AClickOnADisabledButtonDoesNothing) {
    make(false);
    ktEvent click(nullptr);
    // SCALE begins at 218, four steps of 24 after TUMBLE at 122, so x 220 is just inside it.
    click.point.set(220, 10); // SCALE, disabled in camera mode
    palette->onMouseDown(click);
    EXPECT_EQ(controller->tool(), ViewerController::kTumble);
    // TRACK begins at 170, two steps after TUMBLE. Pressing the mouse is enough to choose it; no
    // release is sent.
    click.point.set(172, 10); // TRACK
    palette->onMouseDown(click);
    EXPECT_EQ(controller->tool(), ViewerController::kTrack);
}

} // namespace
} // namespace qx
