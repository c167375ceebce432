// The preferences dialog: its controls open on the preferences, every change reaches the preferences and the live
// renderer, undo history and default hard-shading angle at once, and "Restore" puts the factory settings back and
// writes the start-up file.
#include "setup/pages/QuendPrefsDialog.h"

#include "platform/win32/User.h"
#include "setup/pages/ObjectTab.h"

#include "kt/window/ModalLoop.h"
#include "kt/window/ktEvent.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "scene/material/ThumbnailModes.h"
#include "scene/member/MappedObject.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/prefs/QuendPreferences.h"
#include "tests/setup/pages/PagesFixture.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qx::test {
namespace {

// These tests play the user's part without a mouse: they put a value into a control, send the
// dialog the notification that control would send, and then read the preferences, the renderer,
// the undo history and the default angle. Preferences that a test wants to see shown have to be
// set before open(), because the dialog fills its controls when it opens. send() and type() need
// an open dialog. The last tests run the dialog in its modal loop and end it with a real click on
// "OK".
class PrefsDialogTest : public PagesFixture {
protected:
    // The dialog goes before the angle is put back, so nothing it does on closing can overwrite
    // the restored value. The base fixture's application is still alive at this point.
    ~PrefsDialogTest() override {
        dialog.reset();
        MappedObject::setDefaultHardShadingAngle(savedAngle);
    }

    // A test may call this once per case. The new dialog is built while the previous one still
    // exists, and the assignment then destroys the old one, so a reference from an earlier call
    // must not be kept.
    QuendPrefsDialog& open() {
        dialog = std::make_unique<QuendPrefsDialog>(ktRect(0, 0, 370, 490), "User Preferences");
        return *dialog;
    }
    // The notification a control sends: (id, value).
    void send(int32_t id, int32_t value) {
        // The dialog must report each notification as handled, including those whose value it
        // rejects, such as an undo depth of 50.
        ktEvent e(dialog.get());
        e.id = id;
        e.value = value;
        EXPECT_TRUE(dialog->handleEvent(&e));
    }
    // Text typed into a field, one notification per character, then the end of editing.
    void type(ktEditField* field, const std::string& text) {
        // The whole text is in the field before the first notification, so the dialog never sees a
        // partial number. "7.5" gives three notifications with value 0 and one with value 1; an
        // empty text gives only the last one.
        field->setText(text.c_str());
        for (size_t i = 0; i < text.size(); ++i) send(field->id(), 0);
        send(field->id(), 1);
    }
    static std::string text(ktEditField* field) {
        char t[ktEditField::kTextLimit + 1];
        field->getText(t);
        return t;
    }
    // A fixed title hides the selected item, so it is looked at first; only a menu with an empty
    // label shows the text of its current item.
    static std::string shown(ktMenu* menu) {
        if (menu->label()[0] != '\0') return menu->label();
        char t[ktMenu::kTextEntrySize];
        menu->selectionText(t, menu->currentIndex(), menu->submenuIndex());
        return t;
    }
    QuendPreferences& prefs() { return app.preferences(); }
    RenderViewPort& renderer() { return app.document().renderView(); }
    // Resetting a transform needs a current object, so the cube is selected and the state updated
    // first. Adding and selecting the cube record nothing themselves: the history ends up with
    // exactly one level.
    void makeUndoLevel() {
        ObjectP* cube = addCube("cube");
        scene().select(cube);
        state.update();
        state.resetTransform();
    }

    std::unique_ptr<QuendPrefsDialog> dialog;
    // Process-wide: the dialog's changes must not reach the tests after this one.
    double savedAngle = MappedObject::defaultHardShadingAngle();
};

TEST_F(PrefsDialogTest, ShadowPopupOpensOnTheFirstSizeAtLeastTheOneSet) {
    // The labels are rounded names of the sizes, so 256 shows as "250" and 512 as "500". A quality
    // of 700 takes the next size up, "1000", while 5000 is above the largest size and falls back
    // to the first item.
    const struct {
        int32_t quality;
        const char* shown;
    } cases[] = {{256, "250"}, {512, "500"}, {700, "1000"}, {4096, "4000"}, {5000, "250"}, {16, "250"}};
    eachCase(cases, [&](const auto& c) {
        prefs().shadowQuality = c.quality;
        open();
        EXPECT_EQ(shown(dialog->shadowPopup()), c.shown);
        // Opening only displays: a quality of 700 shown as "1000" stays 700 until the user picks
        // an item.
        EXPECT_EQ(prefs().shadowQuality, c.quality);
    });
}

TEST_F(PrefsDialogTest, SetNumberPopupShowsADefaultGroupOutsideItsItemsAsTheNearestOne) {
    // The fixture allows nine sets, so the items run from 0 to 8: 12 shows as "8" and -3 as "0".
    const struct {
        int32_t group;
        const char* shown;
    } cases[] = {{0, "0"}, {1, "1"}, {8, "8"}, {12, "8"}, {-3, "0"}};
    eachCase(cases, [&](const auto& c) {
        prefs().defaultGroup = c.group;
        open();
        EXPECT_EQ(shown(dialog->setNumberPopup()), c.shown);
        EXPECT_EQ(dialog->setNumberPopup()->itemCount(), 9);
    });
    // The popup's values count from 1 while the groups count from 0, so value 5 stores group 4.
    // The dialog still open is that of the last case.
    send(QuendPrefsDialog::kSetNumber, 5);
    EXPECT_EQ(prefs().defaultGroup, 4);
}

TEST_F(PrefsDialogTest, FieldsOpenOnTheWholeNumbersOfThePreferences) {
    // The fraction is dropped, not rounded: 20.9 would round to 21 but has to show as "20".
    prefs().hardShadingAngle = 20.9;
    prefs().duplicationOffset[0] = 12.4;
    prefs().numberUndos = 7;
    prefs().groundOffset = -30;
    open();
    EXPECT_EQ(text(dialog->hardShadingField()), "20");
    EXPECT_EQ(text(dialog->offsetField(0)), "12");
    // This offset was not set above, so the field shows its factory value.
    EXPECT_EQ(text(dialog->offsetField(1)), "-50");
    EXPECT_EQ(text(dialog->undoField()), "7");
    EXPECT_EQ(text(dialog->groundOffsetField()), "-30");
    EXPECT_TRUE(dialog->groundBox()->isChecked());
    EXPECT_TRUE(dialog->hideRenderWindowsBox()->isChecked());
    EXPECT_FALSE(dialog->advancedLightingBox()->isChecked());
    EXPECT_EQ(shown(dialog->saveFormatPopup()), "Binary");
}

TEST_F(PrefsDialogTest, UndoFieldSetsADepthOnlyWhenAnEditEndsOnANewNumberFrom0To49) {
    makeUndoLevel();
    ASSERT_EQ(undoLevels(), 1);
    open();
    // Out of range: nothing changes and the field keeps what was typed.
    type(dialog->undoField(), "50");
    EXPECT_EQ(prefs().numberUndos, 5);
    EXPECT_EQ(text(dialog->undoField()), "50");
    EXPECT_EQ(undoLevels(), 1);
    // Clicking in and out, or ending on the same number, keeps the history.
    type(dialog->undoField(), "5");
    EXPECT_EQ(undoLevels(), 1);
    // An empty undo field is ignored at the end of the edit, unlike the ground offset field, where
    // empty means 0.
    type(dialog->undoField(), "");
    EXPECT_EQ(prefs().numberUndos, 5);
    EXPECT_EQ(undoLevels(), 1);
    // Typing alone sets nothing; the end of the edit does.
    dialog->undoField()->setText("0");
    send(QuendPrefsDialog::kUndos, 0);
    EXPECT_EQ(prefs().numberUndos, 5);
    send(QuendPrefsDialog::kUndos, 1);
    EXPECT_EQ(prefs().numberUndos, 0);
    EXPECT_EQ(undoLevels(), 0);
    // With a depth of 0 a command still runs but leaves no level behind.
    state.resetTransform();
    EXPECT_EQ(undoLevels(), 0);
}

TEST_F(PrefsDialogTest, FieldsAndBoxesWriteThePreferencesAndTheRendererAtOnce) {
    open();
    type(dialog->offsetField(2), "7.5");
    // Only the component whose field was edited may change; the first one keeps its factory 50.
    EXPECT_DOUBLE_EQ(prefs().duplicationOffset[0], 50.0);
    EXPECT_DOUBLE_EQ(prefs().duplicationOffset[2], 7.5);
    type(dialog->groundOffsetField(), "25");
    EXPECT_EQ(prefs().groundOffset, 25);
    EXPECT_FLOAT_EQ(renderer().drawState.groundHeight, 25.0f);
    // A cleared field stores 0 at once.
    dialog->groundOffsetField()->setText("");
    send(QuendPrefsDialog::kGroundOffset, 0);
    EXPECT_EQ(prefs().groundOffset, 0);
    EXPECT_FLOAT_EQ(renderer().drawState.groundHeight, 0.0f);
    dialog->groundBox()->uncheck();
    send(QuendPrefsDialog::kGround, 0);
    EXPECT_EQ(prefs().groundPlane, 0);
    EXPECT_EQ(renderer().drawState.groundPlane, 0);
    // The field accepts a fraction when typed into, although it shows whole numbers when it opens.
    type(dialog->hardShadingField(), "33.5");
    EXPECT_DOUBLE_EQ(prefs().hardShadingAngle, 33.5);
    EXPECT_DOUBLE_EQ(MappedObject::defaultHardShadingAngle(), 33.5);
    // The notification carries the size itself and not its label, so 2048 goes unchanged into both
    // the preference and the renderer.
    send(QuendPrefsDialog::kShadow, 2048);
    EXPECT_EQ(prefs().shadowQuality, 2048);
    EXPECT_EQ(renderer().settings.shadowMapSize, 2048);
    dialog->advancedLightingBox()->check();
    send(QuendPrefsDialog::kAdvancedLighting, 0);
    EXPECT_EQ(prefs().advancedGLLighting, 1);
    // The renderer keeps this option as the bit of value 4 among its texture flags, so only that
    // bit is tested.
    EXPECT_NE(renderer().drawState.textureFlags & 4, 0);
    const struct {
        ktCheckbox* box;
        int32_t id;
        uint8_t* field;
    } boxes[] = {{dialog->texturesSetupBox(), QuendPrefsDialog::kTexturesSetup, &prefs().showTexturesSetup},
                 {dialog->texturesEcwBox(), QuendPrefsDialog::kTexturesEcw, &prefs().showTexturesECW},
                 {dialog->texturesCompBox(), QuendPrefsDialog::kTexturesComp, &prefs().showTexturesComp}};
    for (const auto& b : boxes) {
        b.box->check();
        send(b.id, 0);
        EXPECT_EQ(*b.field, 1);
    }
    dialog->hideRenderWindowsBox()->uncheck();
    send(QuendPrefsDialog::kHideRenderWindows, 0);
    EXPECT_EQ(prefs().hideGLRenderWindows, 0);
}

TEST_F(PrefsDialogTest, AsciiThenRestoreShowsBinaryAndRestoresEveryFactoryValue) {
    // The preferences are moved off their factory values before the dialog opens, and one undo
    // level is recorded, so that everything Restore has to reset starts out different.
    makeUndoLevel();
    prefs().defaultGroup = 4;
    prefs().numberUndos = 9;
    prefs().advancedGLLighting = 1;
    prefs().showTexturesComp = 1;
    prefs().hideGLRenderWindows = 0;
    prefs().hardShadingAngle = 45.0;
    MaterialX* material = scene().findMaterial("defaultMtl");
    ASSERT_NE(material, nullptr);
    material->setReflectivity(0.75);
    open();
    // The format values count from 1 and the save mode from 0: value 2 is ASCII, stored as mode 1.
    send(QuendPrefsDialog::kSaveFormat, 2);
    EXPECT_EQ(shown(dialog->saveFormatPopup()), "ASCII");
    EXPECT_EQ(prefs().saveMode, 1);
    EXPECT_EQ(thumbnailSaveMode(), 1);
    // The start-up file must be absent here, or finding it at the end would not prove that Restore
    // wrote it.
    ASSERT_FALSE(app.plugin().exists(QuendSceneManager::kStartupFileName));

    send(QuendPrefsDialog::kRestore, 0);
    EXPECT_EQ(shown(dialog->saveFormatPopup()), "Binary");
    EXPECT_EQ(prefs().saveMode, 0);
    EXPECT_EQ(thumbnailSaveMode(), 0);
    EXPECT_EQ(prefs().defaultGroup, 1);
    EXPECT_EQ(shown(dialog->setNumberPopup()), "1");
    EXPECT_EQ(shown(dialog->shadowPopup()), "500");
    EXPECT_EQ(prefs().numberUndos, 5);
    EXPECT_EQ(text(dialog->undoField()), "5");
    // Putting the undo depth back also empties the history, so the level recorded at the start is
    // gone.
    EXPECT_EQ(undoLevels(), 0);
    EXPECT_EQ(text(dialog->hardShadingField()), "20");
    EXPECT_DOUBLE_EQ(MappedObject::defaultHardShadingAngle(), 20.0);
    EXPECT_EQ(text(dialog->offsetField(1)), "-50");
    EXPECT_EQ(prefs().showTexturesComp, 0);
    EXPECT_FALSE(dialog->texturesCompBox()->isChecked());
    EXPECT_EQ(prefs().hideGLRenderWindows, 1);
    EXPECT_TRUE(dialog->hideRenderWindowsBox()->isChecked());
    // Advanced lighting: box, preference and renderer all follow the factory value, off.
    EXPECT_FALSE(dialog->advancedLightingBox()->isChecked());
    EXPECT_EQ(prefs().advancedGLLighting, 0);
    EXPECT_EQ(renderer().drawState.textureFlags & 4, 0);
    EXPECT_EQ(renderer().getAntiAliasLevel(), 7);
    EXPECT_EQ(renderer().settings.shadowMapSize, 512);
    // A fresh material reset to its defaults supplies the expected reflectivity, so the test holds
    // no copy of that number. The check against 0.75 rules out that the default merely equals the
    // changed value.
    auto* probe = new MaterialX(&scene(), "probe");
    probe->resetDefaults();
    EXPECT_DOUBLE_EQ(material->reflectivity(), probe->reflectivity());
    EXPECT_NE(material->reflectivity(), 0.75);
    EXPECT_TRUE(app.plugin().exists(QuendSceneManager::kStartupFileName));
}

TEST_F(PrefsDialogTest, OkEndsTheModalLoop) {
    open();
    // The click has to be queued before the loop starts, because runModal() does not return until
    // the dialog is closed.
    win32::driver::whenIdle([&] { win32::driver::clickClient(dialog->button(QuendPrefsDialog::kOk)->handle(), 5, 5); });
    (void)runModal(dialog->handle());
    EXPECT_FALSE(isInModalLoop());
}

// "User Prefs" on the object page: the dialog runs modally until its "OK", then goes, and the viewer redraws.
TEST_F(PrefsDialogTest, UserPrefsRunsTheDialogUntilOkAndRedrawsTheViewer) {
    ObjectTab page(&root, &links);
    std::string title;
    // The page creates this dialog inside runCommand(), so the test has no pointer to it and finds
    // it as the active window. The title is copied out because the window is gone when it is
    // checked.
    win32::driver::whenIdle([&] {
        win32::HWND shown = win32::GetActiveWindow();
        char text[64] = {};
        win32::GetWindowTextA(shown, text, sizeof text);
        title = text;
        win32::driver::clickClient(win32::GetDlgItem(shown, QuendPrefsDialog::kOk), 5, 5);
    });
    // The count is taken after the page is built, so only the redraws of the command itself enter
    // the comparison: exactly two.
    const int32_t redraws = links.redraws;
    page.runCommand(ObjectTab::kUserPrefs, 0);
    EXPECT_EQ(title, "User Preferences");
    EXPECT_FALSE(isInModalLoop());
    EXPECT_EQ(links.redraws, redraws + 2);
}

TEST_F(PrefsDialogTest, DialogLooksAsTheCheckedInImage) {
    open();
    expectGolden(dialog->handle(), "prefs-dialog.png");
}

} // namespace
} // namespace qx::test
