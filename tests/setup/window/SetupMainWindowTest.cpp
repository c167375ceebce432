// The Set-Up main window outside a run: its pages and strips at first, the tab strips and mode switches, the
// palette, the keys, undo and redo with the refresh of what they changed, and the bin menus.
#include "kt/controls/ktButton.h"
#include "kt/controls/ktCheckbox.h"
#include "kt/controls/ktMenu.h"
#include "kt/controls/ktTabs.h"
#include "platform/win32/Constants.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/User.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/object/ObjectP.h"
#include "shapes/object/ObjectX.h"
#include "setup/app/SetupSide.h"
#include "setup/viewer/ViewerController.h"
#include "setup/window/SetupMainWindow.h"
#include "tests/setup/kit/KitScenes.h"
#include "tests/setup/window/SetupFixture.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

namespace qx::test {

namespace {

using W = SetupMainWindow;

// Drives the main window through its own entry points (onCommand, onKeyDown, the mode switches and
// installScene) without entering a run, and reads the outcome from the window's slots, tabs and
// boxes, from the hidden state of its pages and from the fixture's page log, the list of calls
// that reached the pages. Events are built by small helpers and handed straight to the handlers.
// Each test begins with startInstance, before which pages can be left out with withoutPages. The
// table tests share one window between their cases, so a case first clears or sets the state it
// depends on.
bool visible(SetupMainWindow& w, SetupPageSlot slot) {
    SetupPage* page = w.page(slot);
    // A slot without a registered page reads as not visible instead of being followed through a
    // null pointer.
    return page != nullptr && !page->window()->isHidden();
}

// The modifiers travel in the event itself, so the driver's keyboard state is neither read nor
// changed here.
ktEvent key(SetupMainWindow& w, int32_t code, bool ctrl, bool shift = false) {
    ktEvent e(&w);
    e.key = code;
    e.ctrl = ctrl;
    e.shift = shift;
    return e;
}

// Asks the native control for its caption, so a label changed only inside the ktButton would not
// pass. The buffer holds 63 characters and the terminator; longer captions are cut.
std::string label(ktButton& b) {
    char text[64] = {};
    win32::GetWindowTextA(b.handle(), text, sizeof text);
    return text;
}

// The id names the control and value carries its detail, such as the tab number for
// kObjectAreaTabs or the item value for a bin menu. The handler's answer is dropped: callers judge
// by the state left behind.
void command(SetupMainWindow& w, int32_t id, int32_t value) {
    ktEvent e(&w);
    e.id = id;
    e.value = value;
    (void)w.onCommand(e);
}

} // namespace

TEST_F(SetupWindowTest, FirstOpenShowsTheCameraPresetsAndShapePagesWithoutABinMenu) {
    startInstance();
    SetupMainWindow& w = window();
    EXPECT_EQ(w.currentLowerSlot(), SetupPageSlot::kCameraPresets);
    EXPECT_EQ(w.currentRightSlot(), SetupPageSlot::kShape);
    EXPECT_EQ(w.objectAreaTabs()->current(), 0);
    EXPECT_TRUE(w.scenePreviewBox()->isChecked());
    EXPECT_FALSE(w.materialSetUpBox()->isChecked());
    EXPECT_EQ(w.currentBinMenu(), nullptr);
    // The menus are checked with the window shown, where one opened by mistake would not be masked
    // by a hidden window.
    w.show();
    for (int32_t id : {W::kLightBinMenu, W::kLightingStyleBinMenu, W::kObjectStyleBinMenu, W::kMaterialBinMenu})
        EXPECT_TRUE(w.binMenu(id)->isHidden()) << id;
    w.hide();
    EXPECT_EQ(w.objectAreaPage(), 0);
    // Both areas share one page numbering: 3 is the imported object page, 4 the light editor and 5
    // the lighting styles. Light tab 0 is therefore page 4 and light tab 1 page 5.
    EXPECT_EQ(w.lightAreaPage(), 4);
    EXPECT_FALSE(w.okShowsTest());
    EXPECT_FALSE(w.hasBackup());
    EXPECT_TRUE(w.isHidden());
}

TEST_F(SetupWindowTest, FirstOpenShowsTheCameraPresetsAndShapePagesOnly) {
    startInstance();
    SetupMainWindow& w = window();
    w.show();
    // Goes through every slot and not just the two expected ones, so any page that opens in
    // addition is caught.
    for (int32_t i = 0; i < kSetupPageSlotCount; ++i) {
        const auto slot = static_cast<SetupPageSlot>(i);
        const bool shown = slot == SetupPageSlot::kCameraPresets || slot == SetupPageSlot::kShape;
        EXPECT_EQ(visible(w, slot), shown) << i;
    }
    EXPECT_FALSE(w.objectAreaTabs()->isHidden());
    EXPECT_TRUE(w.lightAreaTabs()->isHidden());
}

TEST_F(SetupWindowTest, AnAreaWithoutARegisteredPageStaysEmpty) {
    withoutPages({SetupPageSlot::kShape, SetupPageSlot::kLights});
    startInstance();
    window().show();
    SetupMainWindow& w = window();
    EXPECT_EQ(w.page(SetupPageSlot::kShape), nullptr);
    EXPECT_EQ(w.page(SetupPageSlot::kLights), nullptr);
    // The switch has to get past the null kLights page, and the object mode after it must still
    // find its own lower page.
    w.showLightMode(false);
    w.showObjectMode(true);
    EXPECT_EQ(w.currentLowerSlot(), SetupPageSlot::kObject);
    EXPECT_TRUE(visible(w, SetupPageSlot::kObject));
}

// Tab 0 stands for two pages, and the current object decides between them at the click: the cube,
// an ObjectP, brings the imported page, the text, an ObjectX, the shape page.
TEST_F(SetupWindowTest, TheObjectTabShowsThePageOfTheCurrentObject) {
    startInstance();
    window().show();
    // The text object is built from this font, so an empty path ends the test before it is tried.
    const std::string font = kit::kitFont("dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(font.empty());
    ObjectP* imported = kit::addCube(scene(), "cube", 20);
    ObjectX* extruded = kit::addTextObject(scene(), "title", "Qx", font);
    ASSERT_NE(extruded, nullptr);
    struct Case {
        const char* what;
        SceneMember* current;
        SetupPageSlot expected;
    };
    const Case cases[] = {
        {"an imported object", imported, SetupPageSlot::kImportedObject},
        {"an extruded object", extruded, SetupPageSlot::kShape},
    };
    eachCase(cases, [&](const Case& c) {
        SetupMainWindow& w = window();
        scene().clearSelection();
        scene().addToSelection(c.current);
        // Comes after the scene's selection is changed and before the tab is clicked, so the click
        // meets the new current object.
        side().selection().update();
        // Leaving tab 0 makes the next click a real switch, and lets the case show that the
        // material page and its bin menu go away again.
        command(w, W::kObjectAreaTabs, 1); // the material editor first
        EXPECT_EQ(w.currentRightSlot(), SetupPageSlot::kMaterialEdit);
        EXPECT_EQ(w.currentBinMenu(), w.binMenu(W::kMaterialBinMenu));
        command(w, W::kObjectAreaTabs, 0);
        EXPECT_EQ(w.currentRightSlot(), c.expected) << c.what;
        EXPECT_TRUE(visible(w, c.expected)) << c.what;
        EXPECT_FALSE(visible(w, SetupPageSlot::kMaterialEdit)) << c.what;
        EXPECT_EQ(w.currentBinMenu(), nullptr) << c.what;
        EXPECT_EQ(w.objectAreaTabs()->current(), 0) << c.what;
    });
}

TEST_F(SetupWindowTest, TheShapePageSwitchesToTheImportedPageAndBack) {
    startInstance();
    SetupMainWindow& w = window();
    // Value 3 chooses a page that has no tab of its own: the strip stays on tab 0 while
    // objectAreaPage() answers 3.
    command(w, W::kObjectAreaTabs, 3);
    EXPECT_EQ(w.currentRightSlot(), SetupPageSlot::kImportedObject);
    EXPECT_EQ(w.objectAreaTabs()->current(), 0);
    EXPECT_EQ(w.objectAreaPage(), 3);
    command(w, W::kObjectAreaTabs, 0);
    EXPECT_EQ(w.currentRightSlot(), SetupPageSlot::kShape);
}

TEST_F(SetupWindowTest, LightModeShowsItsStripAndLastPageAndObjectModeBringsTheLastObjectPageBack) {
    startInstance();
    window().show();
    SetupMainWindow& w = window();
    // Puts the object area on a page other than its first, so that its return below can be told
    // from a reset to tab 0.
    command(w, W::kObjectAreaTabs, 2); // object styles with their bin menu
    // Cleared after the tab command, so the first entry checked below belongs to the switch to
    // light mode.
    pageLog().clear();
    w.showLightMode(false);
    EXPECT_TRUE(w.objectAreaTabs()->isHidden());
    EXPECT_FALSE(w.lightAreaTabs()->isHidden());
    EXPECT_EQ(w.currentRightSlot(), SetupPageSlot::kLightEdit);
    EXPECT_EQ(w.currentLowerSlot(), SetupPageSlot::kLights);
    EXPECT_EQ(w.currentBinMenu(), w.binMenu(W::kLightBinMenu));
    EXPECT_FALSE(w.binMenu(W::kLightBinMenu)->isHidden());
    EXPECT_TRUE(w.binMenu(W::kObjectStyleBinMenu)->isHidden());
    // The trackball re-reads its light through the Set-Up viewer's camera first.
    ASSERT_FALSE(pageLog().empty());
    EXPECT_EQ(pageLog().front(), "lights modeEntered camera");

    command(w, W::kLightAreaTabs, 1);
    EXPECT_EQ(w.currentRightSlot(), SetupPageSlot::kLightingStyles);
    EXPECT_EQ(w.lightAreaPage(), 5);
    EXPECT_EQ(w.currentBinMenu(), w.binMenu(W::kLightingStyleBinMenu));

    // Each area keeps its own last page: object page 2 and its bin menu return although light tab
    // 1 was clicked in between.
    w.showObjectMode(false);
    EXPECT_EQ(w.currentRightSlot(), SetupPageSlot::kObjectStyles);
    EXPECT_EQ(w.currentBinMenu(), w.binMenu(W::kObjectStyleBinMenu));
    EXPECT_FALSE(w.binMenu(W::kObjectStyleBinMenu)->isHidden());
    EXPECT_FALSE(w.objectAreaTabs()->isHidden());
    EXPECT_TRUE(w.lightAreaTabs()->isHidden());

    // The light area remembers too: page 5 comes back, not the light editor shown at the first
    // entry.
    w.showLightMode(false);
    EXPECT_EQ(w.currentRightSlot(), SetupPageSlot::kLightingStyles);
    // Camera mode changes the lower page to the presets, while on the right it brings back the
    // last object page, as object mode does.
    w.showCameraMode(false);
    EXPECT_EQ(w.currentLowerSlot(), SetupPageSlot::kCameraPresets);
    EXPECT_EQ(w.currentRightSlot(), SetupPageSlot::kObjectStyles);
}

// The argument of the mode switch decides. With false a shown palette stays and the mode's lower
// page is not taken up; with true the palette goes, its box is unchecked and the mode's page
// appears.
TEST_F(SetupWindowTest, ThePaletteStaysOverAModeSwitchUnlessForced) {
    startInstance();
    window().show();
    SetupMainWindow& w = window();
    w.showPalette(true);
    EXPECT_TRUE(w.paletteBox()->isChecked());
    EXPECT_TRUE(visible(w, SetupPageSlot::kMaterialPalette));
    EXPECT_FALSE(visible(w, SetupPageSlot::kCameraPresets));
    w.showObjectMode(false);
    EXPECT_TRUE(visible(w, SetupPageSlot::kMaterialPalette));
    EXPECT_FALSE(visible(w, SetupPageSlot::kObject));
    // The palette covers the lower area without becoming its current slot, so the slot still names
    // the presets underneath. The unforced switch has not put kObject there either.
    EXPECT_EQ(w.currentLowerSlot(), SetupPageSlot::kCameraPresets);
    w.showObjectMode(true);
    EXPECT_FALSE(w.paletteBox()->isChecked());
    EXPECT_FALSE(visible(w, SetupPageSlot::kMaterialPalette));
    EXPECT_TRUE(visible(w, SetupPageSlot::kObject));
    EXPECT_EQ(w.currentLowerSlot(), SetupPageSlot::kObject);
}

// The boxes behave like radio buttons: clicking the checked one again leaves it checked. Three
// clicks on Material Set-Up therefore still give view kind 1, as one does, where a toggling box
// would pass the two-click case differently.
TEST_F(SetupWindowTest, TheViewBoxesActAsAPairOverTheViewTheViewerShows) {
    startInstance();
    window().show();
    const std::string font = kit::kitFont("dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(font.empty());
    ObjectX* extruded = kit::addTextObject(scene(), "title", "Qx", font);
    ASSERT_NE(extruded, nullptr);
    struct Case {
        const char* what;
        bool styleSelected;           // without a selected style there is no material set-up to show
        std::vector<int32_t> clicks;  // the boxes clicked, in order
        int32_t viewKind;             // what the viewer shows afterwards, which the boxes and the palette follow
    };
    const Case cases[] = {
        {"Material Set-Up", true, {W::kMaterialSetUpBox}, 1},
        {"Material Set-Up twice", true, {W::kMaterialSetUpBox, W::kMaterialSetUpBox}, 1},
        {"Material Set-Up three times", true, {W::kMaterialSetUpBox, W::kMaterialSetUpBox, W::kMaterialSetUpBox}, 1},
        {"and back", true, {W::kMaterialSetUpBox, W::kScenePreviewBox}, 0},
        {"Scene Preview twice", true, {W::kScenePreviewBox, W::kScenePreviewBox}, 0},
        {"no style to set up", false, {W::kMaterialSetUpBox}, 0},
    };
    eachCase(cases, [&](const Case& c) {
        SCOPED_TRACE(c.what);
        SetupMainWindow& w = window();
        // The case before may have left the viewer on kind 1 with the palette open, so every case
        // starts from the scene view.
        command(w, W::kScenePreviewBox, 0);
        scene().clearSelection();
        if (c.styleSelected) scene().addToSelection(extruded);
        side().selection().update();
        for (int32_t box : c.clicks) command(w, box, 0);
        EXPECT_EQ(w.viewer()->viewKind(), c.viewKind);
        // Both boxes are compared with the same view kind, so exactly one is checked. In the case
        // without a style the click leaves kind 0: Scene Preview stays checked and the palette
        // closed.
        EXPECT_EQ(w.materialSetUpBox()->isChecked(), c.viewKind == 1);
        EXPECT_EQ(w.scenePreviewBox()->isChecked(), c.viewKind == 0);
        EXPECT_EQ(w.paletteShown(), c.viewKind == 1);
    });
    // Going back to the scene view must also uncover the lower page that the palette had hidden.
    command(window(), W::kScenePreviewBox, 0);
    EXPECT_TRUE(visible(window(), SetupPageSlot::kCameraPresets));
}

TEST_F(SetupWindowTest, KeysReachTheObjectPage) {
    startInstance();
    SetupMainWindow& w = window();
    struct Case {
        const char* what;
        int32_t code;
        bool ctrl;
        // The one line the key may leave in the page log: the page, then the command's id and
        // value.
        const char* logged;
    };
    const Case cases[] = {
        {"Ctrl+A selects every visible object", 'A', true, "object command 11016 1002"},
        {"Ctrl+a too", 'a', true, "object command 11016 1002"},
        {"Delete", win32::VK_DELETE, false, "object command 11008 0"},
        {"Backspace", win32::VK_BACK, false, "object command 11008 0"},
    };
    eachCase(cases, [&](const Case& c) {
        pageLog().clear();
        ktEvent e = key(w, c.code, c.ctrl);
        // The answer is false although the object page gets its command, so the return value does
        // not tell whether a key was acted on.
        EXPECT_FALSE(w.onKeyDown(e));
        EXPECT_EQ(pageLog(), std::vector<std::string>{c.logged}) << c.what;
    });
}

// Select-all must not depend on the object page being there to take the command.
TEST_F(SetupWindowTest, CtrlASelectsEveryVisibleObjectWithoutAnObjectPage) {
    withoutPages({SetupPageSlot::kObject});
    startInstance();
    ObjectP* a = kit::addCube(scene(), "a", 10);
    ObjectP* b = kit::addCube(scene(), "b", 10);
    ObjectP* hidden = kit::addCube(scene(), "hidden", 10);
    // This flag is what makes an object count as not visible, so Ctrl+A passes over it.
    hidden->setFlags(true, TransformNode::kFlagDisabled);
    ktEvent e = key(window(), 'a', true);
    (void)window().onKeyDown(e);
    EXPECT_TRUE(scene().isSelected(a));
    EXPECT_TRUE(scene().isSelected(b));
    EXPECT_FALSE(scene().isSelected(hidden));
}

TEST_F(SetupWindowTest, UndoAndRedoWithoutHistoryOnlyBeep) {
    startInstance();
    SetupMainWindow& w = window();
    const std::string before = projectText();
    for (auto [code, shift] : {std::pair{'Z', false}, std::pair{'Y', false}, std::pair{'Z', true}}) {
        ktEvent e = key(w, code, true, shift);
        (void)w.onKeyDown(e);
    }
    command(w, W::kUndoButton, 0);
    command(w, W::kRedoButton, 0);
    // One beep for each attempt: three keys (Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z) and two buttons make
    // five.
    EXPECT_EQ(win32::driver::beeps(), std::vector<win32::UINT>(5, win32::MB_ICONEXCLAMATION));
    EXPECT_TRUE(pageLog().empty());
    EXPECT_EQ(projectText(), before);
}

TEST_F(SetupWindowTest, UndoRedoRefreshesThePagesOfTheKindTheyChanged) {
    startInstance();
    SetupMainWindow& w = window();
    struct Case {
        int32_t kind;
        // The pages that must be told, in this order. Kinds 0 and 4 go to the object page, 2 to
        // the lights, 5 and 7 to the material page and then the palette; 3, 6 and -1 reach none.
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {0, {"object sceneChanged 0"}},
        {4, {"object sceneChanged 4"}},
        {2, {"lights sceneChanged 2"}},
        {3, {}},
        {7, {"material sceneChanged 7", "palette sceneChanged 7"}},
        {5, {"material sceneChanged 5", "palette sceneChanged 5"}},
        {6, {}},
        {-1, {}},
    };
    eachCase(cases, [&](const Case& c) {
        pageLog().clear();
        // Called directly with the kind, so no undo step of each kind has to be built first.
        w.installScene(c.kind);
        EXPECT_EQ(pageLog(), c.logged) << c.kind;
    });
}

TEST_F(SetupWindowTest, CtrlShiftZRedoesLikeCtrlY) {
    startInstance();
    SetupMainWindow& w = window();
    ObjectP* cube = kit::addCube(scene(), "cube", 10);
    // The step is saved before the flag changes, which gives the history one state to go back to.
    saveUndoObject(cube, true);
    cube->setFlags(true, TransformNode::kFlagDisabled);
    // Undo, redo, undo, redo, each redo with a different key. The undo count runs 1, 0, 1, 0, 1
    // and the redo count 0, 1, 0, 1, 0.
    for (auto [code, shift] : {std::pair{'Z', false}, std::pair{'Z', true}, std::pair{'Z', false},
                               std::pair{'Y', false}}) {
        ktEvent e = key(w, code, true, shift);
        (void)w.onKeyDown(e);
    }
    int32_t undos = 0;
    int32_t redos = 0;
    getUndoState(scene(), undos, redos);
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(redos, 0);
    // The counts alone would not prove the key: if Ctrl+Shift+Z were taken for an undo, the second
    // and third keys would find nothing to undo, and the last redo would still end at 1 and 0.
    // Only the beeps would differ.
    EXPECT_TRUE(win32::driver::beeps().empty());
}

TEST_F(SetupWindowTest, BinMenusHoldTheirItemsAndGoWholeToTheirPages) {
    startInstance();
    SetupMainWindow& w = window();
    struct Case {
        int32_t menu;
        int32_t items;
        const char* first;
        // The page whose log line must show the command, written as the log names it.
        const char* owner;
    };
    const Case cases[] = {
        {W::kLightBinMenu, 9, "Apply Swatch to Light", "lightEdit"},
        {W::kLightingStyleBinMenu, 10, "Save Lighting Style", "lightingStyles"},
        {W::kObjectStyleBinMenu, 12, "Save Object Style", "objectStyles"},
        {W::kMaterialBinMenu, 8, "Duplicate Selected Materials", "material"},
    };
    eachCase(cases, [&](const Case& c) {
        ktMenu* menu = w.binMenu(c.menu);
        ASSERT_NE(menu, nullptr);
        EXPECT_STREQ(menu->label(), "Swatch/Library...");
        EXPECT_EQ(menu->itemCount(), c.items) << c.menu;
        char text[ktMenu::kTextEntrySize] = {};
        // The entry is found by its value and not by its position, as the menus differ in length;
        // 10319 must mean the same in all four.
        ASSERT_TRUE(menu->textOfValue(10319, text));
        EXPECT_STREQ(text, "Clear Bin");
        pageLog().clear();
        command(w, c.menu, 10316);
        // The log must hold this single line, with the menu's id and the item's value both passed
        // on unchanged. The owner page can then tell which menu and which item was meant.
        EXPECT_EQ(pageLog(), std::vector<std::string>{std::string(c.owner) + " command " + std::to_string(c.menu) +
                                                      " 10316"});
    });
}

TEST_F(SetupWindowTest, TheOkLabelReadsTestWhileCtrlIsHeld) {
    startInstance();
    SetupMainWindow& w = window();
    win32::driver::keyDown(win32::VK_CONTROL);
    // The label follows the keyboard state and not a key event. It is brought up to date in
    // onIdle, so each change of the key needs an idle pass before the check.
    w.onIdle();
    EXPECT_TRUE(w.okShowsTest());
    EXPECT_EQ(label(*w.button(W::kOkButton)), "Test");
    win32::driver::keyUp(win32::VK_CONTROL);
    w.onIdle();
    EXPECT_FALSE(w.okShowsTest());
    EXPECT_EQ(label(*w.button(W::kOkButton)), "Ok");
}

} // namespace qx::test
