// The profile-editing palette: the splits switch and the profile editor's display bits, the edit tool that always
// shows the splits, the camera tools, the double click on zoom that fits the profiles, which palette tools
// setToolButton shows, the menu's commands, and its picture.
#include "setup/viewer/ViewerCommandPalette.h"

#include "kt/controls/ktMenu.h"
#include "kt/controls/ktPictureButton.h"
#include "kt/window/ktEvent.h"
#include "platform/win32/Desktop.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Snapshot.h"
#include "setup/selection/SelectionState.h"
#include "setup/strings/UIStrings.h"
#include "setup/viewer/ProfileEditor.h"
#include "setup/viewer/QuendViewerWindow.h"
#include "setup/viewer/ViewerController.h"
#include "tests/setup/kit/ProfileViewFixture.h"
#include "tests/setup/kit/SceneFixtures.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace qx {
namespace {

// The palette's menu commands as the pages would answer them: the splits through a selection state.
class LoggedCommands : public PaletteCommands {
public:
    // Logs before forwarding, so the call is recorded even while no selection is lent and nothing
    // in a scene changes.
    void clearAllSplits() override {
        log.push_back("clear");
        if (selection != nullptr) selection->clearAllSplits();
    }
    void swapMaterials() override { log.push_back("swap"); }
    void deleteSelectedMaterials() override { log.push_back("delete"); }

    // Borrowed, never deleted here. While it is null, clearAllSplits only logs.
    SelectionState* selection = nullptr;
    std::vector<std::string> log;
};

// Runs the palette inside a real controller. The factory port makes the controller build its
// actual windows, and the commands port catches what the menu asks of the pages. Both are declared
// before the controller, so they outlive it.
class CommandPaletteTest : public testing::Test {
protected:
    // The order matters: the desktop is reset before the root window is created on it, the extra
    // camera joins the scene before the scene is attached, and the scene is attached before the
    // view is switched.
    void SetUp() override {
        win32::resetDesktop();
        ASSERT_TRUE(v.ready());
        root.create();
        new CameraX(v.scene.get(), "dflt_cam");
        controller = std::make_unique<ViewerController>(ktRect(0, 0, test::kViewWidth, test::kViewHeight),
                                                        ktRect(0, 200, 320, 222), &root, false,
                                                        ViewerPorts{&factory, nullptr, &commands});
        controller->attachScene(v.scene.get());
        // The controller may refuse this view without reporting it, and a second call would switch
        // back, so the kind is asserted before the palette is used.
        controller->setViewKind(ViewerController::kMaterialSetupView);
        ASSERT_EQ(controller->viewKind(), ViewerController::kMaterialSetupView);
        // The checked cast gives null if the controller made some other kind of palette, which
        // stops the test here instead of at a later call.
        palette = dynamic_cast<ViewerCommandPalette*>(controller->commandPalette());
        ASSERT_NE(palette, nullptr);
    }
    // The controller goes first because its windows live under the root window, on the desktop
    // that is reset next.
    void TearDown() override {
        controller.reset();
        win32::resetDesktop();
    }
    // Builds the event a palette button sends: id names the button, value is 0 for a click and 1
    // for a double click. Each command is also expected to return false.
    void send(int32_t id, int32_t value) {
        ktEvent e(palette);
        e.setType(ktEvent::Command);
        e.id = id;
        e.value = value;
        EXPECT_FALSE(palette->onCommand(e));
    }
    // Keeps the two lowest display bits, which the splits switch sets and clears together: 3 with
    // the splits shown, 0 with them hidden. Other bits may change without disturbing the tests.
    int32_t splitBits() { return controller->profileEditor()->displayFlags() & 3; }
    bool on(int32_t id) { return palette->button(id)->isOn(); }

    std::shared_ptr<void> strings = installUIStrings();
    ViewerWindowFactory factory;
    LoggedCommands commands;
    test::ProfileView v;
    ktWindow root{ktRect(0, 0, 400, 300), nullptr, "root", true, false, false};
    std::unique_ptr<ViewerController> controller;
    // Belongs to the controller, so it must not be used after the controller is reset.
    ViewerCommandPalette* palette = nullptr;
};

TEST_F(CommandPaletteTest, StartsWithTheSplitsShownAndTheEditTool) {
    EXPECT_TRUE(palette->splitsShown());
    EXPECT_EQ(palette->currentButton(), palette->button(ViewerCommandPalette::kEditButton));
    EXPECT_TRUE(on(ViewerCommandPalette::kEditButton));
    EXPECT_FALSE(on(ViewerCommandPalette::kTrackButton));
    EXPECT_STREQ(palette->menu()->label(), "Palette Commands...");
    struct Item {
        int32_t index, value;
        const char* text;
    };
    // The separator takes an index of its own, so Swap Materials is at 3, not 2. The values are
    // not consecutive either: 10416 is no item of this menu.
    const Item items[] = {{0, 10415, "Clear all Splits"},
                          {1, 10417, "Fit All"},
                          {2, ktMenu::kSeparatorValue, nullptr},
                          {3, 10418, "Swap Materials"},
                          {4, 10419, "Delete Selected Materials"}};
    for (const Item& item : items) {
        EXPECT_EQ(palette->menu()->valueAt(item.index), item.value) << item.index;
        char text[ktMenu::kTextEntrySize] = {};
        // A separator has a value but no text to compare.
        if (item.text == nullptr) continue;
        ASSERT_TRUE(palette->menu()->itemText(item.index, text));
        EXPECT_STREQ(text, item.text);
    }
}

TEST_F(CommandPaletteTest, TheEditToolTurnsTheSplitsBackOn) {
    // Both bits must be set at the start, or the 0 after the click below would prove nothing.
    ASSERT_EQ(splitBits(), 3);
    send(ViewerCommandPalette::kSplitsButton, 0);
    EXPECT_FALSE(palette->splitsShown());
    EXPECT_EQ(splitBits(), 0);
    send(ViewerCommandPalette::kTrackButton, 0);
    EXPECT_EQ(controller->currentPaletteTool(), 4);
    EXPECT_FALSE(palette->splitsShown()) << "a camera tool leaves the switch";
    // Picking the edit tool does two things: it gives the controller tool 0 and sets the switch
    // again, taking the bits from 0 back to 3.
    send(ViewerCommandPalette::kEditButton, 0);
    EXPECT_TRUE(palette->splitsShown());
    EXPECT_EQ(splitBits(), 3);
    EXPECT_EQ(controller->currentPaletteTool(), 0);
    EXPECT_TRUE(on(ViewerCommandPalette::kEditButton));
    EXPECT_FALSE(on(ViewerCommandPalette::kTrackButton));
    // The S key picks the edit tool too, through the controller.
    send(ViewerCommandPalette::kSplitsButton, 0);
    // No button event is sent here, so the controller itself has to reach the palette for the bits
    // to return.
    controller->setPaletteTool(0);
    EXPECT_EQ(splitBits(), 3);
}

TEST_F(CommandPaletteTest, ADoubleClickOnZoomFitsTheProfiles) {
    CameraX* camera = v.scene->findCamera("profile_cam");
    ASSERT_NE(camera, nullptr);
    // Far wider than the fitted view, so a width below 200 afterwards can only come from the fit.
    camera->setOrthoWidth(1000);
    send(ViewerCommandPalette::kZoomButton, 0);
    EXPECT_EQ(controller->currentPaletteTool(), 5);
    EXPECT_EQ(palette->currentButton(), palette->button(ViewerCommandPalette::kZoomButton));
    EXPECT_DOUBLE_EQ(camera->orthoWidth(), 1000) << "a single click only picks zoom";
    send(ViewerCommandPalette::kZoomButton, 1);
    EXPECT_LT(camera->orthoWidth(), 200);
    // Widened again so that the menu command has to do its own fit and can't pass on the result of
    // the double click.
    camera->setOrthoWidth(1000);
    ktEvent fit(palette);
    // doMenuCommand is called directly and picks the item by value, so neither type nor id is set
    // on this event.
    fit.value = ViewerCommandPalette::kFitAllItem;
    palette->doMenuCommand(fit);
    EXPECT_LT(camera->orthoWidth(), 200);
}

TEST_F(CommandPaletteTest, SetToolButtonShowsWithoutChanging) {
    struct Case {
        int32_t tool, button;
    };
    // Tools 1 and 2 each follow a camera tool, so the edit button really has to be shown anew. The
    // out-of-range 9 and -1 come while it is already shown and must leave it so.
    const Case cases[] = {{3, ViewerCommandPalette::kDollyButton}, {4, ViewerCommandPalette::kTrackButton},
                          {5, ViewerCommandPalette::kZoomButton},  {1, ViewerCommandPalette::kEditButton},
                          {4, ViewerCommandPalette::kTrackButton}, {2, ViewerCommandPalette::kEditButton},
                          {9, ViewerCommandPalette::kEditButton},  {-1, ViewerCommandPalette::kEditButton}};
    test::eachCase(cases, [&](const Case& c) {
        const int32_t tool = controller->currentPaletteTool();
        palette->setToolButton(c.tool);
        EXPECT_EQ(palette->currentButton(), palette->button(c.button));
        EXPECT_EQ(controller->currentPaletteTool(), tool) << "the controller's tool stays";
        // Exactly one of the four buttons may be on, so the former one has to be released as well.
        for (int32_t id : {ViewerCommandPalette::kEditButton, ViewerCommandPalette::kTrackButton,
                           ViewerCommandPalette::kDollyButton, ViewerCommandPalette::kZoomButton})
            EXPECT_EQ(on(id), id == c.button) << id;
    });
    // Tool 0 also shows the splits; 1 and 2 leave the switch.
    send(ViewerCommandPalette::kSplitsButton, 0);
    // The switch was just turned off, so a tool that touched it would be noticed here.
    palette->setToolButton(1);
    EXPECT_FALSE(palette->splitsShown());
    palette->setToolButton(0);
    EXPECT_TRUE(palette->splitsShown());
    EXPECT_EQ(splitBits(), 3);
}

TEST_F(CommandPaletteTest, ClearAllSplitsResetsTheIntervalSetsWithOneUndoLevel) {
    SelectionState selection;
    // The selection needs the scene and an update before it has a current style. The assert makes
    // sure it is the style whose sets are split below.
    selection.setScene(v.scene.get());
    selection.update();
    ASSERT_EQ(selection.currentStyle(), v.style);
    commands.selection = &selection;
    // Two different sets are split, so the single undo level checked below has to cover both.
    test::ProfileView::splitSet(v.outsideSet(), 0.5, 1, 2);
    test::ProfileView::splitSet(v.holeSet(), 0.25, 3, 4);
    setUndoDepth(*v.scene, 10);
    // Read after the splits are made, so the difference of 1 belongs to the menu command alone.
    const int32_t before = v.undoLevels();
    ktEvent e(palette);
    // Takes the whole path of a menu choice, through onCommand with the menu's id, while other
    // tests call doMenuCommand directly.
    e.setType(ktEvent::Command);
    e.id = ViewerCommandPalette::kMenuId;
    e.value = ViewerCommandPalette::kClearSplitsItem;
    EXPECT_FALSE(palette->onCommand(e));
    EXPECT_EQ(v.undoLevels(), before + 1);
    // Clearing leaves one interval with material 0 in each set, not an empty set.
    for (MtlIntervalSet* set : {&v.outsideSet(), &v.holeSet()}) {
        ASSERT_EQ(set->count(), 1);
        EXPECT_EQ(set->interval(0).material, 0);
    }
    EXPECT_EQ(palette->menu()->currentIndex(), 0);
    (void)undo(*v.scene);
    // Looked up by name again instead of through v.style, so the check holds even if undo puts
    // another object in its place.
    auto* restored = dynamic_cast<ObjectXStyle*>(v.scene->findObjectStyle("edges"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->perimProperty(0)->count(), 2) << "one undo brings the splits back";
}

TEST_F(CommandPaletteTest, TheMaterialCommandsGoToThePalette) {
    // 10416 and 10420 are neither of the two material commands and must add nothing to the log.
    for (int32_t item : {ViewerCommandPalette::kSwapItem, ViewerCommandPalette::kDeleteItem, 10416, 10420}) {
        ktEvent e(palette);
        e.value = item;
        palette->doMenuCommand(e);
    }
    EXPECT_EQ(commands.log, (std::vector<std::string>{"swap", "delete"}));
}

TEST_F(CommandPaletteTest, LooksLikeTheCheckedInPicture) {
    // Moves off the edit tool shown at the start, so the picture also covers a changed button
    // state.
    send(ViewerCommandPalette::kTrackButton, 0);
    ktWindow* window = palette;
    window->redraw();
    // Handles the waiting messages, so that painting is finished before the snapshot is taken.
    win32::driver::pumpMessages();
    win32::Image shot = win32::snapshot(window->handle());
    const std::string name = "command-palette.png";
    // With the variable set, the new shot is written to that directory first. The comparison still
    // runs, against the picture in the test data.
    if (const char* dir = std::getenv("QX_WRITE_GOLDENS")) {
        EXPECT_TRUE(win32::writePng(std::string(dir) + "/" + name, shot));
    }
    win32::Image golden;
    std::string error;
    ASSERT_TRUE(win32::readPng(std::string(QX_TEST_DATA) + "/setup/viewer/" + name, golden, error)) << error;
    const win32::ImageDifference d = win32::compareImages(shot, golden);
    EXPECT_TRUE(d.sameSize);
    // Small drawing differences are allowed, within two limits that must both hold: no channel off
    // by more than 48, and at most one pixel in a hundred different. The division drops the
    // remainder, so a 320 by 22 shot may differ in 70 pixels.
    EXPECT_LE(d.largestChannelDifference, 48);
    EXPECT_LE(d.differingPixels, shot.width * shot.height / 100);
}

} // namespace
} // namespace qx
