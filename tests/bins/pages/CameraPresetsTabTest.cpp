// The camera presets page: its menus as built, the views and lenses they apply (with their undo levels), the
// "Other..." focal length through the lens dialog, the lens names it shows, the render settings it hands to the
// project's render view without undo, and "Save View..." with its replace question.
#include "bins/pages/CameraPresetsTab.h"

#include "kt/controls/ktButton.h"
#include "kt/controls/ktCheckbox.h"
#include "kt/controls/ktColorControl.h"
#include "kt/controls/ktEditField.h"
#include "kt/controls/ktMenu.h"
#include "kt/window/ktEvent.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Win32.h"
#include "scene/camera/CameraX.h"
#include "setup/dialogs/QuendLensDialog.h"
#include "tests/bins/pages/GoldenPage.h"
#include "tests/bins/pages/PageFixture.h"
#include "tests/setup/kit/KitModalScript.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace qx::test {
namespace {

namespace driver = win32::driver;

// Drives the page both ways. In one direction a test sets a control, sends the page that control's
// command and compares the viewer's camera, the saved views, the render view and the undo levels
// with what is expected. In the other it changes the camera or renderer, calls updateFromScene and
// reads the controls. Dialogs run inside the command, so their answers must be prepared before it
// is sent. Tests that read the lens menu's chosen item after a command put the menu on the picked
// item first.
class CameraPresets : public PageFixture {
protected:
    // Lists text and value in menu order, separators included, so a single comparison checks the
    // wording, the values and the order.
    std::vector<std::pair<std::string, int32_t>> items(ktMenu& menu) {
        std::vector<std::pair<std::string, int32_t>> out;
        for (int32_t i = 0; i < menu.itemCount(); ++i) {
            char text[ktMenu::kTextEntrySize];
            menu.itemText(i, text);
            out.emplace_back(text, menu.valueAt(i));
        }
        return out;
    }
    // Reads the item at the current index, which is separate from label(): a face text such as
    // "135 mm" can cover the chosen item.
    std::string chosenText(ktMenu& menu) {
        char text[ktMenu::kTextEntrySize];
        menu.itemText(menu.currentIndex(), text);
        return text;
    }
    // Hands the command straight to the page. The expected answer is false for each command sent
    // here, whichever control it comes from.
    void choose(CameraPresetsTab& tab, int32_t id, int32_t value) {
        ktEvent e = commandEvent(&tab, id, value);
        EXPECT_FALSE(tab.onCommand(e));
    }
    CameraX& camera() { return *controller().viewerCamera(); }
};

// The lens dialog open in the modal loop now.
QuendLensDialog* openLensDialog() {
    // Null when the active window is not a lens dialog. It is of use only while the dialog's modal
    // loop runs, which is why the tests call it from a whenIdle callback.
    return dynamic_cast<QuendLensDialog*>(windowOf(win32::GetActiveWindow()));
}

TEST_F(CameraPresets, MenusAsBuilt) {
    CameraPresetsTab tab(ktRect(0, 0, 300, 140), nullptr);
    // A lens item's value is 10503 plus its preset, but the separator takes an index without
    // taking a preset. "Normal (50mm)" is thus preset 3 with value 10506, yet sits at index 4.
    const std::vector<std::pair<std::string, int32_t>> lenses = {
        {"Orthographic", 10503},      {"-", ktMenu::kSeparatorValue}, {"Fisheye (12mm)", 10504},
        {"Wide Angle (28mm)", 10505}, {"Normal (50mm)", 10506},       {"Portrait (85mm)", 10507},
        {"Telephoto (200mm)", 10508}, {"Wildlife (1000mm)", 10509},   {"Other...", 10510}};
    EXPECT_EQ(items(*tab.lensMenu()), lenses);
    EXPECT_EQ(chosenText(*tab.lensMenu()), "Normal (50mm)");
    EXPECT_EQ(items(*tab.renderMethodMenu()),
              (std::vector<std::pair<std::string, int32_t>>{{"Quendrix Renderer", 1}, {"Hi-Quality OpenGL", 2}}));
    // Levels count from 1 while indexes count from 0, so the seventeen items run from value 1 at
    // index 0 to value 17 at index 16.
    ASSERT_EQ(tab.antiAliasMenu()->itemCount(), 17);
    EXPECT_EQ(items(*tab.antiAliasMenu())[0], (std::pair<std::string, int32_t>{"No AntiAliasing", 1}));
    EXPECT_EQ(items(*tab.antiAliasMenu())[16], (std::pair<std::string, int32_t>{"5x5 +1.5", 17}));
    EXPECT_EQ(chosenText(*tab.antiAliasMenu()), "3x3 +0.6");
    EXPECT_TRUE(tab.alphaBox()->isChecked());
    EXPECT_STREQ(tab.viewsMenu()->label(), "Views...");
    EXPECT_FALSE(tab.viewsMenu()->showsMarks());
    // Building the page is enough to make it known to the view list.
    EXPECT_EQ(views().pages(), &tab);
    char type[64];
    tab.typeName(type);
    EXPECT_STREQ(type, "QuendTabBase");
}

TEST_F(CameraPresets, SavedViewsSitBetweenSeparatorsAndApplyByIndex) {
    // The current camera takes slot 0, which the menu does not list, so the named views get slots
    // 1 and 2.
    views().saveCurrentCamera();
    views().addView("Close");
    camera().setDistance(333);
    views().addView("Far");
    CameraPresetsTab tab(ktRect(0, 0, 300, 140), nullptr);
    // A saved view's value is 10523 plus its slot: "Close" in slot 1 has 10524 and "Far" in slot 2
    // has 10525. That keeps them clear of the fixed items, which end at 10522.
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"Front", 10512},    {"High Right", 10513},   {"High Left", 10514},   {"Low Right", 10515},
        {"Low Left", 10516}, {"Right", 10517},        {"Left", 10518},        {"Top", 10519},
        {"-", 9999},         {"Close", 10524},        {"Far", 10525},         {"-", 9999},
        {"Fit All", 10520},  {"Fit Selected", 10521}, {"Save View...", 10522}};
    EXPECT_EQ(items(*tab.viewsMenu()), expected);
    // Moves the camera off the saved distance, so that the 333 below can only come from applying
    // the view.
    camera().setDistance(10);
    choose(tab, CameraPresetsTab::kViewsMenuId, 10525);
    EXPECT_DOUBLE_EQ(camera().distance(), 333);
}

TEST_F(CameraPresets, StandardViewsApplyTheirPresetWithAnUndoLevel) {
    CameraPresetsTab tab(ktRect(0, 0, 300, 140), nullptr);
    // The twin gets the preset directly and so supplies the expected angles and distance without
    // any written-out numbers.
    auto* twin = new CameraX(&scene(), "twin");
    // Menu values do not follow the preset order, so the pairs are spelled out: 10514 is preset 6,
    // while its neighbour 10515 is preset 5.
    const struct {
        int32_t value;
        int32_t preset;
    } cases[] = {{10514, 6}, {10515, 5}, {10517, 1}, {10512, 0}, {10519, 3}};
    eachCase(cases, [&](const auto& c) {
        setUndoDepth(scene(), 20);
        // Copied before the command, so that both cameras start from the same state, namely the
        // one the previous case left.
        twin->assign(camera());
        applyCameraViewPreset(twin, c.preset);
        // Read after the undo depth is set, so only what the command adds is counted.
        const int32_t before = undoLevels();
        choose(tab, CameraPresetsTab::kViewsMenuId, c.value);
        EXPECT_EQ(undoLevels(), before + 1);
        EXPECT_DOUBLE_EQ(camera().tumbleLeftRight(), twin->tumbleLeftRight());
        EXPECT_DOUBLE_EQ(camera().tumbleUpDown(), twin->tumbleUpDown());
        EXPECT_DOUBLE_EQ(camera().distance(), twin->distance());
        EXPECT_STREQ(views().view(0)->name, CameraViewList::kCurrentViewName);
    });
}

TEST_F(CameraPresets, LensItemsApplyPresetsAndShowTheChosenItem) {
    CameraPresetsTab tab(ktRect(0, 0, 300, 140), nullptr);
    for (int32_t preset = 0; preset <= 6; ++preset) {
        // Puts a face text over the menu before each pick; the empty label afterwards shows that
        // the command took it away.
        tab.lensMenu()->setLabel("99 mm", false);
        choose(tab, CameraPresetsTab::kLensMenuId, 10503 + preset);
        // The camera keeps the preset as a decimal text: item 10506 is preset 3 and gives "3".
        EXPECT_EQ(std::string(camera().lensType()), std::to_string(preset));
        EXPECT_STREQ(tab.lensMenu()->label(), "");
        EXPECT_TRUE(tab.lensMenu()->showsMarks());
    }
    // The first pass picks the Orthographic item, so the later lens items must leave the camera in
    // perspective.
    EXPECT_EQ(camera().projection(), CameraBase::kPerspective);
}

TEST_F(CameraPresets, OtherLensAsksWithTheTruncatedLengthAndShowsTheAcceptedOne) {
    CameraPresetsTab tab(ktRect(0, 0, 300, 140), nullptr);
    // The name says 35 but the length is then set to 35.7, so the dialog's "35" shows that the
    // length is cut, not rounded to 36.
    applyLensByName(&camera(), "#35");
    (void)camera().setLens(35.7);
    char shown[64] = {};
    // Queued before the command, because choose does not return until the dialog is closed; the
    // callback runs inside its modal loop.
    driver::whenIdle([&] {
        QuendLensDialog* dialog = openLensDialog();
        ASSERT_NE(dialog, nullptr);
        win32::GetWindowTextA(dialog->lengthField()->handle(), shown, sizeof shown);
        dialog->lengthField()->setText("135");
        driver::clickClient(dialog->okButton()->handle(), 5, 5);
    });
    // Puts the menu on "Other..." as a person's pick would, since the command event is made by
    // hand.
    tab.lensMenu()->selectIndex(CameraPresetsTab::kOtherLensIndex);
    choose(tab, CameraPresetsTab::kLensMenuId, CameraPresetsTab::kOtherLensItem);
    EXPECT_STREQ(shown, "35");
    // The accepted length is stored as a name with "#" in front, set as the lens, shown on the
    // menu's face and recorded in slot 0 of the view list.
    EXPECT_STREQ(camera().lensType(), "#135");
    EXPECT_DOUBLE_EQ(camera().lens(), 135);
    EXPECT_STREQ(tab.lensMenu()->label(), "135 mm");
    EXPECT_FALSE(tab.lensMenu()->showsMarks());
    EXPECT_STREQ(views().view(0)->lensType, "#135");

    // Picking a standard item must remove the "135 mm" face, which would otherwise go on hiding
    // the chosen item.
    tab.lensMenu()->selectIndex(CameraPresetsTab::kNormalLensIndex);
    choose(tab, CameraPresetsTab::kLensMenuId, 10506);
    EXPECT_STREQ(tab.lensMenu()->label(), "");
    EXPECT_EQ(chosenText(*tab.lensMenu()), "Normal (50mm)");
    EXPECT_STREQ(camera().lensType(), "3");
}

TEST_F(CameraPresets, CancelledOtherLensChangesNothingAndTheMenuNamesTheCamerasLensAgain) {
    CameraPresetsTab tab(ktRect(0, 0, 300, 140), nullptr);
    applyLensPreset(&camera(), 4);
    // A face text that must be gone after the cancel. With the menu also left on "Other..." below,
    // "Portrait (85mm)" can only come from reading the camera's preset 4 again.
    tab.lensMenu()->setLabel("85 mm", false);
    const int32_t before = undoLevels();
    std::string title;
    driver::whenIdle([&] {
        // The title is copied while the dialog is open and compared after choose returns, when the
        // dialog has been closed.
        char text[64] = {};
        win32::GetWindowTextA(openLensDialog()->handle(), text, sizeof text);
        title = text;
        driver::clickClient(openLensDialog()->cancelButton()->handle(), 5, 5);
    });
    tab.lensMenu()->selectIndex(CameraPresetsTab::kOtherLensIndex);
    choose(tab, CameraPresetsTab::kLensMenuId, CameraPresetsTab::kOtherLensItem);
    EXPECT_EQ(title, CameraPresetsTab::kLensDialogTitle);
    EXPECT_STREQ(camera().lensType(), "4");
    EXPECT_STREQ(tab.lensMenu()->label(), "");
    EXPECT_EQ(chosenText(*tab.lensMenu()), "Portrait (85mm)");
    EXPECT_EQ(undoLevels(), before);
}

TEST_F(CameraPresets, TheLensMenuNamesTheLensTheCameraHas) {
    struct Case {
        const char* lensType;
        int32_t projection;
        double lens;
        const char* face;   // the menu's face text, empty when it shows its chosen item
        const char* chosen; // the chosen item, when the face is empty
    };
    // A preset's item shows only when the length agrees with its name: "3" at 50 is Normal, but
    // "3" at 100 shows "100 mm". Orthographic projection wins over the name, and "0" in
    // perspective falls back to the length. Lengths show at most one decimal here, so 37.52887
    // becomes "37.5 mm".
    const Case cases[] = {
        {"3", CameraBase::kPerspective, 50, "", "Normal (50mm)"},
        {"3", CameraBase::kPerspective, 37.52887, "37.5 mm", nullptr}, // scene text pairs the name with any length
        {"3", CameraBase::kPerspective, 100, "100 mm", nullptr},
        {"4", CameraBase::kPerspective, 85, "", "Portrait (85mm)"},
        {"1", CameraBase::kPerspective, 12, "", "Fisheye (12mm)"},
        {"#135", CameraBase::kPerspective, 135, "135 mm", nullptr},
        {"#135", CameraBase::kPerspective, 90, "90 mm", nullptr},
        {"3", CameraBase::kOrthographic, 50, "", "Orthographic"},
        {"0", CameraBase::kPerspective, 50, "50 mm", nullptr},
    };
    CameraPresetsTab tab(ktRect(0, 0, 300, 140), nullptr);
    qx::test::eachCase(cases, [&](const Case& c) {
        SCOPED_TRACE(std::string(c.lensType) + " " + std::to_string(c.lens));
        camera().setLensType(c.lensType);
        camera().setProjection(c.projection);
        (void)camera().setLens(c.lens);
        // Clears the face and parks the menu on "Other...", an item no case expects, so nothing
        // left from the case before can pass for a right answer.
        tab.lensMenu()->setLabel("", true);
        tab.lensMenu()->selectIndex(CameraPresetsTab::kOtherLensIndex);
        tab.updateFromScene();
        EXPECT_STREQ(tab.lensMenu()->label(), c.face);
        if (c.chosen != nullptr) {
            EXPECT_EQ(chosenText(*tab.lensMenu()), c.chosen);
        }
    });
}

TEST_F(CameraPresets, ShowLensByName) {
    CameraPresetsTab tab(ktRect(0, 0, 300, 140), nullptr);
    // A "#" name shows its length as the face. The number cases fit one rule: 0 is index 0, and
    // any other n is index n + 1 because of the separator, so "1" gives index 2, Fisheye, and "-1"
    // gives index 0, Orthographic. Numbers landing outside the menu, such as "8" or "-2", end at
    // "Other...", and text without a number counts as 0.
    const struct {
        const char* name;
        const char* face; // the face text, or null when the chosen item shows
        const char* item;
    } cases[] = {
        {"#85", "85 mm", nullptr},
        {"#10000", "10000 mm", nullptr},
        {"3", nullptr, "Normal (50mm)"},
        {"0", nullptr, "Orthographic"},
        {"junk", nullptr, "Orthographic"},
        {"", nullptr, "Orthographic"},
        {"1", nullptr, "Fisheye (12mm)"},
        {"6", nullptr, "Wildlife (1000mm)"},
        {"-1", nullptr, "Orthographic"},
        {"7", nullptr, "Other..."},
        {"8", nullptr, "Other..."},
        {"-2", nullptr, "Other..."},
        {"99999999999", nullptr, "Other..."},
    };
    eachCase(cases, [&](const auto& c) {
        // Starts each case from a face text with the marks off, so the cases that expect an item
        // also prove that both are put back.
        tab.showLens("#12");
        tab.showLens(c.name);
        if (c.face != nullptr) {
            EXPECT_STREQ(tab.lensMenu()->label(), c.face);
            EXPECT_FALSE(tab.lensMenu()->showsMarks());
        } else {
            EXPECT_STREQ(tab.lensMenu()->label(), "");
            EXPECT_TRUE(tab.lensMenu()->showsMarks());
            EXPECT_EQ(chosenText(*tab.lensMenu()), c.item);
        }
    });
}

TEST_F(CameraPresets, RenderSettingsReachTheProjectRenderViewWithoutUndo) {
    CameraPresetsTab tab(ktRect(0, 0, 300, 140), nullptr);
    const int32_t before = undoLevels();
    // One command has to set both the level and the grid that follows from it: level 7 gives a
    // grid of 3.
    choose(tab, CameraPresetsTab::kAntiAliasId, 7);
    EXPECT_EQ(renderView().getAntiAliasLevel(), 7);
    EXPECT_EQ(renderView().settings.aaGrid, 3);
    choose(tab, CameraPresetsTab::kRenderMethodId, 2);
    EXPECT_EQ(renderView().method, 2);
    // Both alpha commands carry the value 0, so the mode must come from the box itself: unchecked
    // gives 3, checked gives 4.
    tab.alphaBox()->uncheck();
    choose(tab, CameraPresetsTab::kAlphaBoxId, 0);
    EXPECT_EQ(renderView().settings.alphaMode, 3);
    tab.alphaBox()->check();
    choose(tab, CameraPresetsTab::kAlphaBoxId, 0);
    EXPECT_EQ(renderView().settings.alphaMode, 4);
    // Channels run from 0 to 65535 and reach the renderer divided by 65535, so 32768 arrives just
    // above one half. Alpha arrives as 1.
    tab.backgroundColorControl()->setColorQuiet(ktColor(65535, 0, 32768));
    choose(tab, CameraPresetsTab::kBackgroundId, 0);
    EXPECT_FLOAT_EQ(renderView().drawState.background.r, 1.0f);
    EXPECT_FLOAT_EQ(renderView().drawState.background.g, 0.0f);
    EXPECT_FLOAT_EQ(renderView().drawState.background.b, 32768 / 65535.0f);
    EXPECT_FLOAT_EQ(renderView().drawState.background.a, 1.0f);
    EXPECT_EQ(undoLevels(), before);
}

TEST_F(CameraPresets, UpdateFromSceneShowsTheCameraAndRenderer) {
    CameraPresetsTab tab(ktRect(0, 0, 300, 140), nullptr);
    applyLensByName(&camera(), "#85");
    renderView().setAntiAliasLevel(12);
    renderView().method = 2;
    renderView().settings.alphaMode = 3;
    renderView().setBackgroundColour(ColorRGBA(0.5f, 0.25f, 1.0f, 1.0f));
    tab.updateFromScene();
    EXPECT_STREQ(tab.lensMenu()->label(), "85 mm");
    EXPECT_EQ(tab.antiAliasMenu()->currentValue(), 12);
    EXPECT_EQ(tab.renderMethodMenu()->currentValue(), 2);
    EXPECT_FALSE(tab.alphaBox()->isChecked());
    // Channels are rounded to the nearest step: 0.5 * 65535 is 32767.5 and gives 32768, and 0.25 *
    // 65535 is 16383.75 and gives 16384. Cutting the fraction off would give one less in both.
    EXPECT_EQ(tab.backgroundColorControl()->color().r(), 32768);
    EXPECT_EQ(tab.backgroundColorControl()->color().g(), 16384);
    EXPECT_EQ(tab.backgroundColorControl()->color().b(), 65535);
    // The swatch shows the scene's colour without giving it back to the renderer.
    EXPECT_FLOAT_EQ(renderView().drawState.background.g, 0.25f);

    // A render method no item carries leaves the menu as it was.
    renderView().method = 5;
    tab.updateFromScene();
    EXPECT_EQ(tab.renderMethodMenu()->currentValue(), 2);
}

TEST_F(CameraPresets, SaveViewUnderATakenNameAsksFirst) {
    CameraPresetsTab tab(ktRect(0, 0, 300, 140), nullptr);
    views().saveCurrentCamera();
    views().addView("A");
    views().addView("B");
    // Differs from the distance stored in "A", so the checks below can tell whether the view was
    // replaced.
    camera().setDistance(123);
    {
        // The answers must be queued before the command, in the order the questions come. Empty
        // leftovers prove that every one of them was asked for.
        kit::KitModalScript script;
        script.inputText("name this view", "A");
        // Answer 2 keeps the stored view, while answer 1 in the next block replaces it.
        script.alert(2, "That name is in use");
        choose(tab, CameraPresetsTab::kViewsMenuId, CameraViewList::kSaveViewItem);
        EXPECT_TRUE(script.leftovers().empty());
    }
    ASSERT_EQ(views().count(), 3);
    EXPECT_STREQ(views().view(1)->name, "A");
    EXPECT_NE(views().view(1)->distance, 123);
    {
        kit::KitModalScript script;
        script.inputText("name this view", "A");
        script.alert(1, "That name is in use");
        choose(tab, CameraPresetsTab::kViewsMenuId, CameraViewList::kSaveViewItem);
        EXPECT_TRUE(script.leftovers().empty());
    }
    ASSERT_EQ(views().count(), 3);
    // Replacing removes the old view and adds the new one at the end, so the order A, B becomes B,
    // A and the count stays 3.
    EXPECT_STREQ(views().view(1)->name, "B");
    EXPECT_STREQ(views().view(2)->name, "A");
    EXPECT_DOUBLE_EQ(views().view(2)->distance, 123);
    // Eight standard views and a separator fill indexes 0 to 8, so "B" is at 9 and "A" at 10. "A"
    // is now in slot 2, hence 10523 + 2.
    EXPECT_EQ(tab.viewsMenu()->valueAt(10), 10525);
    EXPECT_EQ(app().requests.back(), SetupRequest::kPanelRefillViews);
}

TEST_F(CameraPresets, SaveViewCancelledOrRefusedKeepsTheViews) {
    CameraPresetsTab tab(ktRect(0, 0, 300, 140), nullptr);
    views().saveCurrentCamera();
    {
        // A cancelled name ends the command with no further question.
        kit::KitModalScript script;
        script.cancelInput("name this view");
        choose(tab, CameraPresetsTab::kViewsMenuId, CameraViewList::kSaveViewItem);
        EXPECT_TRUE(script.leftovers().empty());
    }
    {
        kit::KitModalScript script;
        // This name is turned down with a message box instead of the replace question, and no view
        // is added.
        script.inputText("name this view", "|QUEND_GROUP2");
        script.messageBox(CameraPresetsTab::kRefusedViewName);
        choose(tab, CameraPresetsTab::kViewsMenuId, CameraViewList::kSaveViewItem);
        EXPECT_TRUE(script.leftovers().empty());
    }
    // Only the current camera in slot 0 is left, so neither attempt stored anything.
    EXPECT_EQ(views().count(), 1);
}

TEST_F(CameraPresets, LooksLikeTheCheckedInPicture) {
    // The page is drawn inside a real parent window, but only the page itself is compared.
    ktWindow window(ktRect(0, 0, 310, 150), nullptr, "", true, false, false);
    window.create();
    CameraPresetsTab tab(ktRect(4, 6, 304, 146), &window);
    window.redraw();
    // Dispatches the waiting paints, so that the picture is taken of a finished page. At 300 by
    // 140 pixels the comparison lets 420 of them differ, by up to 48 in a channel.
    driver::pumpMessages();
    expectLooksLikeGolden(tab.handle(), "camera-presets-tab.png");
}

} // namespace
} // namespace qx::test
