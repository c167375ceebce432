// The light editor: the edited light's values on its controls and back (hundredths, 16-bit channels, whole
// softness), "Ambient" with its shadow controls off, renames that must be edits of free, allowed names, one undo
// level per slider drag, the bin's scroll range and click selection, the bin menu's commands and their files.
#include "bins/pages/LightEditTab.h"

#include "bins/QuendLightManager.h"
#include "bins/QuendLightStyle.h"
#include "bins/StyleBin.h"
#include "bins/SwatchDock.h"
#include "bins/pages/LightsTab.h"
#include "kt/controls/ktCheckbox.h"
#include "kt/controls/ktColorControl.h"
#include "kt/controls/ktEditField.h"
#include "kt/controls/ktMenu.h"
#include "kt/controls/ktScrollbar.h"
#include "kt/controls/ktSlider.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Win32.h"
#include "scene/camera/LightX.h"
#include "tests/bins/pages/GoldenPage.h"
#include "tests/bins/pages/PageFixture.h"
#include "tests/setup/kit/KitModalScript.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace qx::test {
namespace {

namespace driver = win32::driver;

// The two pages are built without being handed to each other. The tests pick a light on the lights
// tab and read the editor, so the choice has to reach it through state the pages share.
class LightEditor : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        lightsTab_ = std::make_unique<LightsTab>(ktRect(0, 0, 300, 140), nullptr);
        editor_ = std::make_unique<LightEditTab>(ktRect(0, 0, 320, 400), nullptr);
    }
    void TearDown() override {
        // Both pages go before the base fixture is torn down. Left to the unique_ptr members, they
        // would live until the fixture object itself is destroyed, which is after TearDown.
        editor_.reset();
        lightsTab_.reset();
        PageFixture::TearDown();
    }
    // Plays the part of a control reporting a command. The event carries only an id and a value,
    // so a test has to put the control in its new state first. The editor is expected to return
    // false for each of these commands.
    void send(int32_t id, int32_t value) {
        ktEvent e = commandEvent(editor_.get(), id, value);
        EXPECT_FALSE(editor_->onCommand(e));
    }
    // Skips onCommand and calls the bin menu's handler directly; the menu item travels as the
    // event's value.
    void binCommand(int32_t value) {
        ktEvent e = commandEvent(editor_.get(), 10305, value);
        editor_->doBinCommand(e);
    }
    // The menu is refilled first so that it matches the lights now in the scene, and a light is
    // selected by its index there. The ASSERT at the end leaves only this helper, so the calling
    // test still runs on after a failed pick.
    void pick(const char* name) {
        lightsTab_->fillLightMenu();
        for (int32_t i = 0; i < scene().lightCount(); ++i)
            if (std::string(scene().light(i)->name()) == name) lightsTab_->selectLight(i);
        ASSERT_STREQ(lightsTab_->currentLight()->name(), name);
    }
    // A value of 0 reports that the text was edited and 1 commits it. Both are sent because a
    // commit with no edit before it is ignored.
    void typeName(const std::string& text) {
        editor_->nameField()->setText(text.c_str());
        send(LightEditTab::kNameFieldId, 0);
        send(LightEditTab::kNameFieldId, 1);
    }
    // A bin whose swatches fill rows 0 .. rows - 1 at column 0.
    void fillRows(int32_t rows) {
        for (int32_t r = 0; r < rows; ++r) lights().addLight(scene().findLight("Light 1"), r, 0);
    }

    std::unique_ptr<LightsTab> lightsTab_;
    std::unique_ptr<LightEditTab> editor_;
};

TEST_F(LightEditor, ControlsShowTheLight) {
    LightX* light = scene().findLight("Light 2");
    // The values go on the light before the pick, because picking it is what loads the controls.
    light->setIntensity(1.0);
    light->setShadowDarkness(0.8);
    light->setShadowSoftness(6);
    light->setColor(ColorRGBA(1.0f, 0.5f, 0.0f, 1.0f));
    light->setCastsShadow(true);
    pick("Light 2");
    EXPECT_EQ(editor_->intensitySlider()->value(), 100);
    EXPECT_EQ(editor_->darknessSlider()->value(), 80);
    EXPECT_EQ(editor_->softnessSlider()->value(), 6);
    EXPECT_EQ(editor_->colorControl()->color().r(), 65535);
    // Half of 65535 is 32767.5, so the expected 32768 holds the conversion to rounding up;
    // truncation would give 32767.
    EXPECT_EQ(editor_->colorControl()->color().g(), 32768);
    EXPECT_EQ(editor_->colorControl()->color().b(), 0);
    EXPECT_TRUE(editor_->shadowBox()->isChecked());
    EXPECT_FALSE(editor_->darknessSlider()->isDisabled());
    char name[64];
    editor_->nameField()->getText(name);
    EXPECT_STREQ(name, "Light 2");
    ASSERT_NE(editor_->editedSwatch(), nullptr);
    EXPECT_EQ(editor_->editedSwatch()->light(), light);
    EXPECT_EQ(editor_->bigDock()->item(), editor_->editedSwatch());
    // Neither the setters above nor loading the light into the editor may take its default mark
    // away.
    EXPECT_TRUE(light->isDefaultObject());

    // Back from the controls: a channel of 32768 reads 32768 / 65535; 65535 reads 1.0.
    send(LightEditTab::kColorId, 0);
    EXPECT_FLOAT_EQ(light->color().r, 1.0f);
    // The way back is not exact: 32768 / 65535 is about 0.500008, far enough from the original 0.5
    // that a comparison with 0.5 would fail.
    EXPECT_FLOAT_EQ(light->color().g, 32768 / 65535.0f);
}

TEST_F(LightEditor, SlidersWriteHundredthsAndWholeSoftness) {
    pick("Light 1");
    LightX* light = lightsTab_->currentLight();
    // Intensity and darkness are divided by 100, so 45 becomes 0.45. Softness drops its fraction:
    // 12.7 has to give 12, where rounding would give 13.
    const struct {
        int32_t id;
        double value;
        double expected;
    } cases[] = {{LightEditTab::kIntensityId, 45, 0.45},
                 {LightEditTab::kDarknessId, 30, 0.30},
                 {LightEditTab::kSoftnessId, 12.7, 12}};
    eachCase(cases, [&](const auto& c) {
        ktSlider* slider = c.id == LightEditTab::kIntensityId  ? editor_->intensitySlider()
                           : c.id == LightEditTab::kDarknessId ? editor_->darknessSlider()
                                                               : editor_->softnessSlider();
        // The shadow sliders may be disabled, depending on whether the picked light casts shadows.
        // Enabling each one keeps the cases independent of that.
        slider->enable();
        slider->setValue(c.value);
        send(c.id, 0);
        const double stored = c.id == LightEditTab::kIntensityId  ? light->intensity()
                              : c.id == LightEditTab::kDarknessId ? light->shadowDarkness()
                                                                  : light->shadowSoftness();
        EXPECT_DOUBLE_EQ(stored, c.expected);
    });
}

TEST_F(LightEditor, AmbientLeavesOnlyIntensityAndColour) {
    pick("Ambient");
    EXPECT_TRUE(editor_->shadowBox()->isDisabled());
    EXPECT_FALSE(editor_->shadowBox()->isChecked());
    EXPECT_TRUE(editor_->darknessSlider()->isDisabled());
    EXPECT_TRUE(editor_->softnessSlider()->isDisabled());
    EXPECT_FALSE(editor_->intensitySlider()->isDisabled());
    EXPECT_FALSE(editor_->colorControl()->isDisabled());
    // The name field's state is read from its window handle, unlike the other controls. A disabled
    // window takes no typing, so this light cannot be renamed here.
    EXPECT_FALSE(win32::IsWindowEnabled(editor_->nameField()->handle()));
}

TEST_F(LightEditor, RenamesNeedAnEditOfAFreeAllowedName) {
    pick("Light 1");
    LightX* light = lightsTab_->currentLight();
    const int32_t before = undoLevels();
    const std::string longName(80, 'x');
    // Each row types a name that must be turned down, so the light keeps "Light 1" throughout;
    // "Light 2" already belongs to another light. The rows work on the same light, so one name
    // wrongly accepted also makes the rows after it fail.
    const struct {
        std::string typed;
        const char* result;
    } refused[] = {{"Light 2", "Light 1"}, {"dflt_cam", "Light 1"},      {"defaultMtl", "Light 1"},
                   {"", "Light 1"},        {"|QUEND_GROUP5", "Light 1"}, {"ends\\", "Light 1"}};
    eachCase(refused, [&](const auto& c) {
        typeName(c.typed);
        EXPECT_STREQ(light->name(), c.result) << c.typed;
    });
    // Read once after all the refusals: a refused name may not leave an undo level behind either.
    EXPECT_EQ(undoLevels(), before);

    // A commit without an edit (a click into the field and out) does nothing.
    editor_->loadLight(light);
    send(LightEditTab::kNameFieldId, 1);
    EXPECT_STREQ(light->name(), "Light 1");
    EXPECT_EQ(undoLevels(), before);

    typeName("Key");
    EXPECT_STREQ(light->name(), "Key");
    EXPECT_EQ(undoLevels(), before + 1);
    char item[256];
    // The menu was filled by pick under the old name and is not refilled here, so the rename
    // itself has to relabel the entry.
    lightsTab_->lightMenu()->itemText(1, item);
    EXPECT_STREQ(item, "Key");

    // A name longer than a field hands out stays whole.
    typeName(longName);
    EXPECT_EQ(std::string(light->name()), longName);
    editor_->loadLight(light);
    // No edit was reported since the reload, so this commit may not write the field's text back
    // over the 80 stored characters.
    send(LightEditTab::kNameFieldId, 1);
    EXPECT_EQ(std::string(light->name()), longName);
}

TEST_F(LightEditor, ASliderDragRecordsOneUndoLevel) {
    pick("Light 1");
    // Room for 20 levels keeps the depth limit from holding down the counts compared below.
    setUndoDepth(scene(), 20);
    const int32_t before = undoLevels();
    driver::mouseDown();
    // With the button held, every command belongs to one drag, although each one changes the
    // light.
    for (double v : {10.0, 20.0, 30.0}) {
        editor_->intensitySlider()->setValue(v);
        send(LightEditTab::kIntensityId, 0);
    }
    driver::mouseUp();
    // The value sent just after the release still closes the same drag: 10, 20, 30 and 35 make one
    // level, and the light ends at 0.35.
    editor_->intensitySlider()->setValue(35);
    send(LightEditTab::kIntensityId, 0);
    EXPECT_EQ(undoLevels(), before + 1);
    EXPECT_DOUBLE_EQ(lightsTab_->currentLight()->intensity(), 0.35);
    // The next gesture is a level of its own; an unchanged value none.
    editor_->intensitySlider()->setValue(50);
    send(LightEditTab::kIntensityId, 0);
    // The slider still stands at 50, so this second command changes nothing and the count stops at
    // before + 2.
    send(LightEditTab::kIntensityId, 0);
    EXPECT_EQ(undoLevels(), before + 2);
}

TEST_F(LightEditor, ShadowCastingSwitchesTheSlidersAndRestylesThePopup) {
    pick("Light 1");
    LightX* light = lightsTab_->currentLight();
    // Starting from a light without shadows makes the tick a real change. The flag is set behind
    // the editor's back, so the light has to be loaded again for the controls to follow.
    light->setCastsShadow(false);
    editor_->loadLight(light);
    const int32_t before = undoLevels();
    editor_->shadowBox()->check();
    send(LightEditTab::kShadowBoxId, 0);
    EXPECT_TRUE(light->castsShadow());
    EXPECT_FALSE(editor_->softnessSlider()->isDisabled());
    // The menu belongs to the other page and is not refilled, so the shadow command has to reach
    // across and set the entry bold.
    EXPECT_TRUE(lightsTab_->lightMenu()->styleForValue(10606)->bold);
    EXPECT_EQ(undoLevels(), before + 1);
}

TEST_F(LightEditor, ScrollRangeFollowsTheRows) {
    pick("Light 1");
    // The docks show three rows, and the range leaves one empty row at the end: the maximum is
    // rows - 2, but not below 0. So 2 rows give 0, 3 give 1 and 7 give 5.
    const struct {
        int32_t rows;
        int32_t maximum;
    } cases[] = {{0, 0}, {2, 0}, {3, 1}, {7, 5}};
    eachCase(cases, [&](const auto& c) {
        // The bin is emptied for each case so that the rows do not add up. The last case leaves
        // its 7 rows in place for the scrolling below.
        lights().deleteItems(false);
        fillRows(c.rows);
        editor_->refreshBin(false);
        EXPECT_EQ(editor_->scrollBar()->minimum(), 0);
        EXPECT_EQ(editor_->scrollBar()->maximum(), c.maximum);
    });
    // At 5 of a 7-row bin the docks show rows 5 and 6 and an empty row.
    ktEvent thumb = commandEvent(editor_.get(), LightEditTab::kScrollBarId, 5);
    thumb.setType(ktEvent::ScrollThumb);
    editor_->onCommand(thumb);
    EXPECT_EQ(editor_->binScrollRow(), 5);
    // A dock shows the bin row equal to its own row plus the scroll row. Dock row 2 would need row
    // 7, which the bin does not have.
    EXPECT_EQ(editor_->binDock(0, 0)->item(), lights().bin().itemAt(5, 0));
    EXPECT_EQ(editor_->binDock(1, 0)->item(), lights().bin().itemAt(6, 0));
    EXPECT_EQ(editor_->binDock(2, 0)->item(), nullptr);
    ktEvent down = commandEvent(editor_.get(), LightEditTab::kScrollBarId, 0);
    down.setType(ktEvent::ScrollPageDown);
    editor_->onCommand(down);
    // Row 5 is already the maximum, so a page down stays there instead of running past the end.
    EXPECT_EQ(editor_->binScrollRow(), 5);
    // The same event is used again with another type. Its value is still 0, yet the result is 4,
    // so line steps count from the present row and do not use the value.
    down.setType(ktEvent::ScrollLineUp);
    editor_->onCommand(down);
    EXPECT_EQ(editor_->binScrollRow(), 4);
}

TEST_F(LightEditor, ShiftClicksAddToTheSelection) {
    pick("Light 1");
    for (int32_t c = 0; c < 3; ++c) lights().addLight(scene().findLight("Light 2"), 0, c);
    editor_->refreshBin(false);
    for (int32_t c = 0; c < 3; ++c) {
        ktEvent click = commandEvent(editor_.get(), LightEditTab::kFirstBinDockId + c, 0);
        // Shift is held even for the first click, when nothing is selected yet. That swatch still
        // becomes the first selected, with state 1, and the later ones get state 2.
        click.shift = true;
        editor_->onCommand(click);
    }
    StyleBin& bin = lights().bin();
    EXPECT_EQ(bin.itemAt(0, 0)->selectionState(), 1);
    EXPECT_EQ(bin.itemAt(0, 1)->selectionState(), 2);
    EXPECT_EQ(bin.itemAt(0, 2)->selectionState(), 2);
    EXPECT_EQ(bin.selectedCount(), 3);
    // A click without shift replaces the selection: the middle swatch goes from 2 to 1 and the
    // other two are dropped.
    send(LightEditTab::kFirstBinDockId + 1, 0);
    EXPECT_EQ(bin.itemAt(0, 0)->selectionState(), 0);
    EXPECT_EQ(bin.itemAt(0, 1)->selectionState(), 1);
    EXPECT_EQ(bin.selectedCount(), 1);
}

TEST_F(LightEditor, ApplySwatchUsesOnlyTheFirstSelected) {
    pick("Light 1");
    LightX* edited = lightsTab_->currentLight();
    LightX* source = scene().findLight("Light 5");
    source->setIntensity(0.33);
    QuendLightStyle* swatch = lights().addLight(source, -2, -2);
    // Adding the swatch this way does not make it the first selected, so Apply finds nothing to
    // use and the intensity stays. Only select() below gives it that place.
    swatch->addToSelection();
    const double before = edited->intensity();
    binCommand(LightEditTab::kApplyItem);
    EXPECT_EQ(edited->intensity(), before);
    swatch->select();
    binCommand(LightEditTab::kApplyItem);
    EXPECT_EQ(edited->intensity(), 0.33);
    // Apply has to reload the controls as well as change the light: 0.33 shows as 33.
    EXPECT_EQ(editor_->intensitySlider()->value(), 33);
}

TEST_F(LightEditor, SaveLightDuplicateDeleteAndClear) {
    pick("Light 1");
    // Save Light comes from the commands menu under its own id, so it goes through onCommand
    // rather than the bin helper.
    ktEvent save = commandEvent(editor_.get(), LightEditTab::kCommandsMenuId, LightEditTab::kSaveLightItem);
    editor_->onCommand(save);
    ASSERT_EQ(lights().bin().count(), 1);
    EXPECT_NE(editor_->binDock(0, 0)->item(), nullptr);
    lights().bin().item(0)->select();
    binCommand(LightEditTab::kDuplicateItem);
    ASSERT_EQ(lights().bin().count(), 2);
    // The copy lands one column to the right and is not selected, so the Delete that follows
    // removes one swatch and not both.
    EXPECT_EQ(lights().bin().item(1)->selectionState(), 0);
    EXPECT_EQ(lights().bin().item(1)->column(), 1);
    binCommand(LightEditTab::kDeleteItem);
    EXPECT_EQ(lights().bin().count(), 1);
    binCommand(LightEditTab::kClearBinItem);
    EXPECT_EQ(lights().bin().count(), 0);
    // Clearing has to empty the docks too, or they would go on pointing at deleted swatches.
    EXPECT_EQ(editor_->binDock(0, 0)->item(), nullptr);
}

TEST_F(LightEditor, LibraryCommandsGoThroughTheFileDialogsAndSayWhatFailed) {
    pick("Light 1");
    lights().addLight(scene().findLight("Light 1"), 0, 0);
    // The process id in the folder name keeps test runs going on at the same time out of each
    // other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qx-light-editor-lib-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "mine.ktl").string();
    {
        // Each dialog is scripted before the command that opens it, in the order they appear.
        // Leftovers at the end would mean that an expected dialog never came up.
        kit::KitModalScript script;
        // No message box is scripted after the cancel: giving up a save is not an error and has to
        // pass silently.
        script.cancelFile(LightEditTab::kSavePrompt, LightEditTab::kLightLibraryFiles);
        binCommand(LightEditTab::kSaveBinItem);
        script.saveFile(LightEditTab::kSavePrompt, LightEditTab::kLightLibraryFiles, file);
        binCommand(LightEditTab::kSaveBinItem);
        // The folder in this path was never created, so the file cannot be written and the user
        // must be told.
        script.saveFile(LightEditTab::kSavePrompt, LightEditTab::kLightLibraryFiles,
                        (folder / "no/such/x.ktl").string());
        script.messageBox(LightEditTab::kUnsavedLibrary);
        binCommand(LightEditTab::kSaveBinItem);
        script.openFile(LightEditTab::kOpenPrompt, LightEditTab::kLightLibraryFiles, file);
        binCommand(LightEditTab::kAppendItem);
        script.openFile(LightEditTab::kOpenPrompt, LightEditTab::kLightLibraryFiles, (folder / "missing.ktl").string());
        script.messageBox(LightEditTab::kUnreadableLibrary);
        binCommand(LightEditTab::kLoadItem);
        EXPECT_TRUE(script.leftovers().empty());
    }
    EXPECT_TRUE(std::filesystem::exists(file));
    // One swatch was there and Append added the one saved in the file, making two. The failed Load
    // came last, so the count also shows that an unreadable file leaves the bin as it was.
    EXPECT_EQ(lights().bin().count(), 2);
    // The appended swatch was saved at row 0, which is taken, so it is placed in the row below.
    EXPECT_EQ(lights().bin().item(1)->row(), 1);
    std::filesystem::remove_all(folder);
}

TEST_F(LightEditor, NoLightLeavesTheControlsDisabled) {
    while (scene().lightCount() > 0) delete scene().light(0);
    // Refilling the menu from the empty scene is what tells the editor that its light is gone.
    lightsTab_->fillLightMenu();
    EXPECT_EQ(editor_->editedSwatch(), nullptr);
    EXPECT_TRUE(editor_->intensitySlider()->isDisabled());
    EXPECT_TRUE(editor_->colorControl()->isDisabled());
    // With no light to write to, these two commands must simply do nothing; the test passes if
    // they return.
    send(LightEditTab::kIntensityId, 0);
    binCommand(LightEditTab::kApplyItem);
}

TEST_F(LightEditor, LooksLikeTheCheckedInPicture) {
    ktWindow window(ktRect(0, 0, 330, 410), nullptr, "", true, false, false);
    window.create();
    LightEditTab page(ktRect(4, 4, 324, 404), &window);
    lightsTab_.reset();
    lightsTab_ = std::make_unique<LightsTab>(ktRect(0, 0, 300, 140), nullptr);
    editor_.reset();
    lights().addLight(scene().findLight("Light 1"), 0, 0);
    lights().addLight(scene().findLight("Light 3"), 1, 2);
    lightsTab_->fillLightMenu();
    window.redraw();
    // Lets the waiting window messages run, so that the page is painted before its picture is
    // taken.
    driver::pumpMessages();
    expectLooksLikeGolden(page.handle(), "light-editor.png");

    // The picture holds the page's layout: the four frame lines round the shadow controls are one colour along
    // their length, apart from the page behind them just outside; "Shadow Casting" stands over the top line's start.
    const win32::Image shot = win32::snapshot(page.handle());
    // The pixel reads below go as far as x 310 and y 387, so a smaller picture has to stop the
    // test here.
    ASSERT_GE(shot.width, 320);
    ASSERT_GE(shot.height, 400);
    // The lines share their corners: the top and right lines meet at (170, 312), the right and
    // bottom ones at (170, 386), and the bottom and left ones at (16, 386).
    struct Line {
        int32_t left, top, width, height;
    } lines[] = {{100, 312, 70, 1}, {170, 312, 1, 75}, {16, 386, 155, 1}, {16, 322, 1, 65}};
    const uint32_t lineColour = shot.at(130, 312);
    // The check box covers x 10 to 101 and y 305 to 319, so it hides the top line's first two
    // pixels, 100 and 101. The left line starts at y 322, just below it.
    auto underTheBox = [](int32_t x, int32_t y) { return x < 10 + 92 && y >= 305 && y < 305 + 15; };
    for (const Line& l : lines)
        for (int32_t y = l.top; y < l.top + l.height; ++y)
            for (int32_t x = l.left; x < l.left + l.width; ++x)
                if (!underTheBox(x, y)) {
                    ASSERT_EQ(shot.at(x, y), lineColour) << x << ", " << y;
                }
    // These four points lie one pixel outside the top, right, bottom and left lines, so a line
    // drawn thicker or shifted is noticed.
    EXPECT_NE(shot.at(130, 311), lineColour);
    EXPECT_NE(shot.at(171, 350), lineColour);
    EXPECT_NE(shot.at(100, 387), lineColour);
    EXPECT_NE(shot.at(15, 350), lineColour);
    // The divider runs across the page under the bin, from its left edge (it starts 2 left of the page).
    EXPECT_NE(shot.at(0, 182), shot.at(0, 300));
    EXPECT_NE(shot.at(310, 182), shot.at(310, 300));
}

// Every control where the page's layout puts it, relative to the page (left, top, width x height), with its id.
TEST_F(LightEditor, ControlsStandWhereTheLayoutPutsThem) {
    // The ids are written as plain numbers, so a changed constant in the page fails here instead
    // of changing the expectation with it.
    struct Place {
        ktWindow* control;
        int32_t id, left, top, width, height;
    } places[] = {
        {editor_->scrollBar(), 10710, 300, 0, 16, 180},      {editor_->commandsMenu(), 10701, 181, 191, 121, 17},
        {editor_->nameField(), 10704, 6, 191, 140, 18},      {editor_->bigDock(), 10703, 205, 215, 60, 60},
        {editor_->colorControl(), 10705, 57, 217, 28, 20},   {editor_->intensitySlider(), 10706, 18, 260, 148, 28},
        {editor_->shadowBox(), 10709, 10, 305, 92, 15},      {editor_->darknessSlider(), 10707, 18, 326, 148, 24},
        {editor_->softnessSlider(), 10708, 18, 350, 148, 24},
    };
    std::vector<Place> all(std::begin(places), std::end(places));
    // Docks are numbered row by row: row 2, column 4 has id 10715 + 14 = 10729 and stands at 240,
    // 120. It ends at x 300, where the scroll bar begins.
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 5; ++column)
            all.push_back({editor_->binDock(row, column), 10715 + 5 * row + column, 60 * column, 60 * row, 60, 60});
    for (const Place& p : all) {
        ASSERT_NE(p.control, nullptr) << p.id;
        EXPECT_EQ(p.control->id(), p.id);
        ktRect r;
        p.control->getRect(r);
        EXPECT_EQ(r.left(), p.left) << p.id;
        EXPECT_EQ(r.top(), p.top) << p.id;
        EXPECT_EQ(r.right() - r.left(), p.width) << p.id;
        EXPECT_EQ(r.bottom() - r.top(), p.height) << p.id;
    }
    // The values the sliders stand at until a light is loaded.
    EXPECT_EQ(editor_->intensitySlider()->value(), 100);
    EXPECT_EQ(editor_->darknessSlider()->value(), 70);
    EXPECT_EQ(editor_->softnessSlider()->value(), 8);
}

} // namespace
} // namespace qx::test
