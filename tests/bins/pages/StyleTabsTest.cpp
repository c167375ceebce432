// The two style tabs: five rows from the scroll bar's position (range 0 .. rows - 4), selection by docks and fields,
// renames and descriptions on commit with the whole text, the out-of-date marker, and the bin menus' commands.
#include "bins/QuendLightingStyle.h"
#include "bins/QuendLightingStyleManager.h"
#include "bins/QuendObjectStyle.h"
#include "bins/QuendObjectStyleManager.h"
#include "bins/StyleBin.h"
#include "bins/StyleTexts.h"
#include "bins/SwatchDock.h"
#include "bins/pages/LightingStylesTab.h"
#include "bins/pages/ObjectStylesTab.h"
#include "bins/pages/PageRequests.h"
#include "kt/controls/ktEditField.h"
#include "kt/controls/ktPictureButton.h"
#include "kt/controls/ktScrollbar.h"
#include "kt/geometry/ktPoint.h"
#include "kt/geometry/ktRect.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Win32.h"
#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/style/ObjectXStyle.h"
#include "setup/selection/SelectionState.h"
#include "shapes/object/ObjectX.h"
#include "tests/bins/BinFixtures.h"
#include "tests/bins/MaterialFixtures.h"
#include "tests/bins/pages/GoldenPage.h"
#include "tests/bins/pages/MaterialPageFixture.h"
#include "tests/setup/kit/KitModalScript.h"
#include "tests/setup/kit/KitScenes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace qx::test {
namespace {

// Builds the command a control sends to its page. For an edit field, value 0 reports a change of
// its text and value 1 the commit, by Enter or by losing the focus; for the docks and markers
// these tests send 0 as a click.
ktEvent notice(ktWindow* page, int32_t id, int32_t value, bool shift = false) {
    ktEvent e(page);
    e.setType(ktEvent::Command);
    e.id = id;
    e.value = value;
    e.shift = shift;
    return e;
}

// The kit is built with the selection-only Set-Up side, so the managers and the selection state
// are the current application's own. The helpers put styles straight into the bins, past the tabs;
// a tab made earlier needs refreshRows before its rows show them. Each test makes its own tab.
class StyleTabs : public testing::Test {
protected:
    SceneX& scene() { return kit.scene(); }
    QuendLightingStyleManager& lighting() { return *currentLightingStyleManager(); }
    QuendObjectStyleManager& objects() { return *currentObjectStyleManager(); }
    // The style records the scene as it stands at this moment, lights included. Tests that need
    // different styles change a light between two calls.
    QuendLightingStyle* lightingStyle(int32_t row, const char* description = "") {
        auto* style = new QuendLightingStyle(&scene(), &scene());
        style->setDescription(description);
        // placeItem answers false when it cannot place the item. EXPECT is used because ASSERT
        // cannot stand in a function that returns a value.
        EXPECT_TRUE(lighting().bin().placeItem(style, row, 0));
        return style;
    }
    QuendObjectStyle* objectStyle(const char* name, int32_t row) {
        // Column 0 is the one the tabs list, so the row given here is the style's place in the
        // tab's scrolled list.
        auto* s =
            new QuendObjectStyle(&scene(), new ObjectXStyle(&scene(), name, ObjectXStyle::kAllParts), CopyMode::kReuse);
        EXPECT_TRUE(objects().bin().placeItem(s, row, 0));
        return s;
    }
    int32_t undoLevels() {
        int32_t undos = 0, redos = 0;
        // Both counts are filled in by the one call; the redo count is not needed here.
        getUndoState(scene(), undos, redos);
        return undos;
    }
    // Types text into the field (one notice per character) and commits it.
    void type(ktWindow& tab, ktEditField* field, const std::string& text, bool shift = false) {
        // The field is set before each notice because the notice itself carries no text. "Ab"
        // gives a change with "A", a change with "Ab" and then the commit. An empty text sends the
        // commit alone, as if the field were left untouched.
        std::string shown;
        for (char c : text) {
            shown.push_back(c);
            field->setText(shown.c_str());
            ktEvent e = notice(&tab, field->id(), 0, shift);
            tab.onCommand(e);
        }
        // The commit goes out without Shift, whatever was held while typing.
        ktEvent done = notice(&tab, field->id(), 1);
        tab.onCommand(done);
    }

    // Members are built in this order and destroyed in reverse, so the capture is in place before
    // the kit starts and outlasts its end.
    DiagnosticsCapture quiet;
    kit::KitApplication kit{selectionSideOptions()};
    TempFolder folder;
};

TEST_F(StyleTabs, TheScrollRangeLetsOneEmptyRowBelowTheLastStyle) {
    LightingStylesTab tab(ktRect(0, 0, 316, 415), nullptr);
    struct Case {
        int32_t styles;
        int32_t maximum;
    };
    // The maximum is the number of styles less 4, but not below 0: 3 styles give 0 and 9 give 5.
    for (const Case& c : {Case{3, 0}, Case{9, 5}}) {
        SCOPED_TRACE(c.styles);
        // Empties the bin of the case before, so the count starts from nothing.
        lighting().deleteItems(false);
        for (int32_t i = 0; i < c.styles; ++i) lightingStyle(i);
        tab.refreshRows(false);
        EXPECT_EQ(tab.scrollBar()->minimum(), 0);
        EXPECT_EQ(tab.scrollBar()->maximum(), c.maximum);
    }
    // At the last position the fourth row shows the last style and the fifth is empty.
    ktEvent thumb = notice(&tab, LightingStylesTab::kScrollBarId, 5);
    thumb.setType(ktEvent::ScrollThumb);
    tab.onCommand(thumb);
    EXPECT_EQ(tab.scrollRow(), 5);
    // From position 5 the five docks show rows 5 to 9. Nine styles end at row 8, so dock 3 has the
    // last one and dock 4 nothing.
    EXPECT_EQ(tab.dock(3)->item(), lighting().bin().itemAt(8, 0));
    EXPECT_EQ(tab.dock(4)->item(), nullptr);
    EXPECT_STREQ(tab.dock(4)->item() == nullptr ? "" : "x", "");

    lighting().deleteItems(false);
    for (int32_t i = 0; i < 3; ++i) lightingStyle(i, "lit");
    // The request names no tab; it must find the open one by itself. Three styles shrink the range
    // to 0, so the old position 5 has to fall back with it.
    ASSERT_TRUE(answerPageRequest(SetupRequest::kLightingStylesRefreshBin, 1));
    EXPECT_EQ(tab.scrollRow(), 0);
    char text[64] = {};
    // The text is read from the window itself, so the check covers what the user would see.
    win32::GetWindowTextA(tab.descriptionField(2)->handle(), text, sizeof text);
    EXPECT_STREQ(text, "lit");
    win32::GetWindowTextA(tab.nameField(3)->handle(), text, sizeof text);
    EXPECT_STREQ(text, "");
}

TEST_F(StyleTabs, ANoticeOfANameFieldSelectsTheRowAsItsDockDoesAndShiftThereNeverToggles) {
    LightingStylesTab tab(ktRect(0, 0, 316, 415), nullptr);
    QuendLightingStyle* a = lightingStyle(0);
    QuendLightingStyle* b = lightingStyle(1);
    tab.refreshRows(false);
    // With nothing selected yet, a Shift click still makes its style the primary one.
    ktEvent click = notice(&tab, LightingStylesTab::kFirstDockId, 0, true);
    tab.onCommand(click);
    ktEvent shiftClick = notice(&tab, LightingStylesTab::kFirstDockId + 1, 0, true);
    tab.onCommand(shiftClick);
    EXPECT_EQ(a->selectionState(), 1);
    EXPECT_EQ(b->selectionState(), 2);
    // Typing capitals into the second row's name: the row alone is selected, whatever Shift says.
    type(tab, tab.nameField(1), "DAWN", true);
    EXPECT_EQ(a->selectionState(), 0);
    EXPECT_EQ(b->selectionState(), 1);
    EXPECT_EQ(lighting().bin().selectedCount(), 1);
    // A click on an empty row deselects everything.
    ktEvent empty = notice(&tab, LightingStylesTab::kFirstNameId + 3, 0);
    tab.onCommand(empty);
    EXPECT_EQ(lighting().bin().selectedCount(), 0);
}

TEST_F(StyleTabs, TypingRenamesOnceOnCommitWithTheWholeText) {
    LightingStylesTab tab(ktRect(0, 0, 316, 415), nullptr);
    QuendLightingStyle* style = lightingStyle(0);
    tab.refreshRows(false);
    type(tab, tab.nameField(0), "Dusk");
    EXPECT_STREQ(style->name(), "Dusk");
    // A lighting style keeps a scene of its own, and the rename has to reach that one as well.
    EXPECT_STREQ(style->scene()->name(), "Dusk");
    // A name longer than a field hands out stays whole.
    const std::string longName(80, 'n');
    tab.nameField(0)->setText(longName.c_str());
    ktEvent typed = notice(&tab, tab.nameField(0)->id(), 0);
    tab.onCommand(typed);
    ktEvent done = notice(&tab, tab.nameField(0)->id(), 1);
    tab.onCommand(done);
    EXPECT_EQ(std::string(style->name()), longName);
    // A name the scene holds is refused; a commit without typing changes nothing.
    type(tab, tab.nameField(0), "Light 1");
    EXPECT_EQ(std::string(style->name()), longName);
    // This commit follows no change notice, which is what a field sends when the focus merely
    // passes through it.
    ktEvent focusLost = notice(&tab, tab.nameField(0)->id(), 1);
    tab.onCommand(focusLost);
    EXPECT_EQ(std::string(style->name()), longName);
}

TEST_F(StyleTabs, DescriptionsKeepLongTextsAndAnEmptiedFieldKeepsTheOld) {
    ObjectStylesTab tab(ktRect(0, 0, 316, 415), nullptr);
    QuendObjectStyle* s = objectStyle("gold", 0);
    tab.refreshRows(false);
    const std::string seventy(70, 'd');
    type(tab, tab.descriptionField(0), seventy);
    EXPECT_EQ(s->description(), seventy);
    // With an empty text this sends just a commit, so it checks a field left untouched. The
    // notices after it do the real emptying, a change to no text and then the commit, and the old
    // description must outlive both.
    type(tab, tab.descriptionField(0), "");
    ktEvent cleared = notice(&tab, tab.descriptionField(0)->id(), 0);
    tab.descriptionField(0)->setText("");
    tab.onCommand(cleared);
    ktEvent done = notice(&tab, tab.descriptionField(0)->id(), 1);
    tab.onCommand(done);
    EXPECT_EQ(s->description(), seventy);
    // The line break becomes a single space and the backslash is dropped, so the stored
    // description is one plain line.
    tab.descriptionField(0)->setText("two\r\nlines\\");
    // The two events hold just an id and a value, so they serve again for the new text.
    tab.onCommand(cleared);
    tab.onCommand(done);
    EXPECT_EQ(s->description(), "two lines");
}

TEST_F(StyleTabs, SaveLightingStyleTwiceGivesTwoRowsTheSecondSelected) {
    LightingStylesTab tab(ktRect(0, 0, 316, 415), nullptr);
    tab.doBinCommand(LightingStylesTab::kSaveItem);
    tab.doBinCommand(LightingStylesTab::kSaveItem);
    StyleBin& bin = lighting().bin();
    ASSERT_EQ(bin.count(), 2);
    ASSERT_NE(bin.itemAt(0, 0), nullptr);
    ASSERT_NE(bin.itemAt(1, 0), nullptr);
    // Both saves take the same scene, so the second must find itself another name.
    EXPECT_STRNE(bin.itemAt(0, 0)->name(), bin.itemAt(1, 0)->name());
    // The second save takes the selection over from the first; were it added instead, the new
    // style would have state 2 and the count would be 2.
    EXPECT_EQ(bin.itemAt(0, 0)->selectionState(), 0);
    EXPECT_EQ(bin.itemAt(1, 0)->selectionState(), 1);
    EXPECT_EQ(bin.selectedCount(), 1);
    // No refreshRows is called here: the command itself has to bring the rows up to date.
    EXPECT_EQ(tab.dock(1)->item(), bin.itemAt(1, 0));
}

TEST_F(StyleTabs, ApplyUsesTheStyleSelectedFirst) {
    LightingStylesTab tab(ktRect(0, 0, 316, 415), nullptr);
    LightX* light = scene().light(1);
    // The first style records 0.25 and the second 0.75, so the intensity found at the end tells
    // which of them was applied.
    light->setIntensity(0.25);
    QuendLightingStyle* first = lightingStyle(0);
    light->setIntensity(0.75);
    QuendLightingStyle* second = lightingStyle(1);
    StyleBin& bin = lighting().bin();
    // The style in the lower row is clicked first and becomes the primary one. Apply must go by
    // that order and not by the rows.
    bin.clickSelect(second, true);
    bin.clickSelect(first, true);
    ASSERT_EQ(second->selectionState(), 1);
    // A value that neither style holds, so that a command doing nothing would be noticed.
    light->setIntensity(1.0);
    tab.doBinCommand(LightingStylesTab::kApplyItem);
    // The light is looked up again in the scene, so the check holds even if applying put another
    // object in its place.
    EXPECT_DOUBLE_EQ(scene().light(1)->intensity(), 0.75);
}

TEST_F(StyleTabs, DuplicateLightingStyleCopiesEachSelectedStyleIntoTheNextFreeRows) {
    LightingStylesTab tab(ktRect(0, 0, 316, 415), nullptr);
    StyleBin& bin = lighting().bin();
    QuendLightingStyle* a = lightingStyle(0, "first");
    (void)lightingStyle(1);
    QuendLightingStyle* c = lightingStyle(2, "third");
    // The middle style is left out of the selection. The count of 5 below, three styles and two
    // copies, shows that it is not copied.
    bin.clickSelect(a, true);
    bin.clickSelect(c, true);
    tab.doBinCommand(LightingStylesTab::kDuplicateItem);
    ASSERT_EQ(bin.count(), 5);
    // Rows 0 to 2 are taken, so the copies land in rows 3 and 4 in the order of their originals.
    // The bin hands out items of the base type, hence the casts.
    auto* copyA = dynamic_cast<QuendLightingStyle*>(bin.itemAt(3, 0));
    auto* copyC = dynamic_cast<QuendLightingStyle*>(bin.itemAt(4, 0));
    ASSERT_NE(copyA, nullptr);
    ASSERT_NE(copyC, nullptr);
    // The copy cannot share its original's name, so a number is put after it.
    EXPECT_EQ(std::string(copyA->name()), std::string(a->name()) + "1");
    EXPECT_EQ(copyA->description(), "first");
    EXPECT_EQ(copyC->description(), "third");
    EXPECT_EQ(tab.dock(3)->item(), copyA);
}

TEST_F(StyleTabs, ClearBinEmptiesTheBinAndAStyleSavedAfterIsSelectedFirst) {
    LightingStylesTab tab(ktRect(0, 0, 316, 415), nullptr);
    StyleBin& bin = lighting().bin();
    // Two styles are selected before the clearing, so that a selection count left behind would
    // show in what follows.
    bin.clickSelect(lightingStyle(0), true);
    bin.clickSelect(lightingStyle(1), true);
    tab.doBinCommand(LightingStylesTab::kClearBinItem);
    EXPECT_EQ(bin.count(), 0);
    EXPECT_EQ(bin.selectedCount(), 0);
    QuendLightingStyle* fresh = lightingStyle(0);
    // A Shift click adds to whatever is selected. State 1 for the new style therefore proves that
    // the clearing took the old selection along with the styles.
    bin.clickSelect(fresh, true);
    EXPECT_EQ(fresh->selectionState(), 1);
}

TEST_F(StyleTabs, TwoEditsShowTheMarkerOnceAndAClickOnItClearsItWithANewPicture) {
    ObjectStylesTab tab(ktRect(0, 0, 316, 415), nullptr);
    QuendObjectStyle* s = objectStyle("gold", 0);
    tab.refreshRows(false);
    EXPECT_TRUE(tab.marker(0)->isHidden());
    // The object style is marked by its name, and the second call finds it already marked. One
    // click must still be enough to clear it.
    objects().markNeedsUpdate("gold");
    objects().markNeedsUpdate("gold");
    EXPECT_TRUE(s->needsUpdate());
    EXPECT_FALSE(tab.marker(0)->isHidden());
    ktPicture* before = s->thumbnail(-1, -1);
    ASSERT_NE(before, nullptr);
    ktEvent click = notice(&tab, ObjectStylesTab::kFirstMarkerId, 0);
    tab.onCommand(click);
    EXPECT_FALSE(s->needsUpdate());
    EXPECT_TRUE(tab.marker(0)->isHidden());
    // The picture is fetched anew after the click, because the pointer taken before may belong to
    // one that has been replaced.
    ASSERT_NE(s->thumbnail(-1, -1), nullptr);
    EXPECT_EQ(s->thumbnail(-1, -1)->width(), styletext::kPictureWidth);
    EXPECT_EQ(s->thumbnail(-1, -1)->height(), styletext::kPictureHeight);
}

TEST_F(StyleTabs, DeleteSelectedAndClearBinClearTheUndoHistory) {
    ObjectStylesTab tab(ktRect(0, 0, 316, 415), nullptr);
    objectStyle("gold", 0);
    for (int32_t item : {ObjectStylesTab::kDeleteItem, ObjectStylesTab::kClearBinItem}) {
        SCOPED_TRACE(item);
        // Each round records a level of its own; without it the second command would find the
        // history already empty and prove nothing.
        saveUndoObject(scene().light(0), false);
        ASSERT_GT(undoLevels(), 0);
        tab.doBinCommand(item);
        EXPECT_EQ(undoLevels(), 0);
    }
    // Checked after both rounds: it is Clear Bin, the second one, that has to leave the bin empty.
    EXPECT_EQ(objects().bin().count(), 0);
}

TEST_F(StyleTabs, DuplicateObjectStyleCopiesEachSelectedSwatchUnderAFreeStyleName) {
    ObjectStylesTab tab(ktRect(0, 0, 316, 415), nullptr);
    QuendObjectStyle* gold = objectStyle("gold", 0);
    (void)objectStyle("silver", 1);
    StyleBin& bin = objects().bin();
    // Gold alone is selected, so the single copy goes to row 2, the first free row below "silver".
    bin.clickSelect(gold, false);
    tab.doBinCommand(ObjectStylesTab::kDuplicateItem);
    ASSERT_EQ(bin.count(), 3);
    auto* copy = dynamic_cast<QuendObjectStyle*>(bin.itemAt(2, 0));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->style(), nullptr);
    // The copy needs a style object of its own; if it shared gold's, an edit of one would change
    // the other.
    EXPECT_NE(copy->style(), gold->style());
    EXPECT_STRNE(copy->name(), "gold");
    // Duplicating leaves the copy unselected, unlike saving, which selects the new style.
    EXPECT_EQ(copy->selectionState(), QuendBinItem::kNotSelected);
    EXPECT_EQ(tab.dock(2)->item(), copy);
}

TEST_F(StyleTabs, LoadObjectStyleLibraryOnAnEmptyBinAsksNothing) {
    ObjectStylesTab tab(ktRect(0, 0, 316, 415), nullptr);
    objectStyle("library", 0);
    // The library is written from the bin itself, and the bin is then emptied, so the load starts
    // from a file that is known to be readable.
    const std::string path = folder.file("styles.kts");
    ASSERT_EQ(objects().saveLibraryFile(path.c_str()), 0);
    objects().deleteItems(false);
    ASSERT_EQ(objects().bin().count(), 0);
    kit::KitModalScript script;
    // Just the file dialog is scripted. A bin that holds styles asks first whether to keep them,
    // and on an empty bin that question must not come.
    script.openFile(ObjectStylesTab::kOpenPrompt, ObjectStylesTab::kLibraryFiles, path);
    tab.doBinCommand(ObjectStylesTab::kLoadItem);
    EXPECT_TRUE(script.leftovers().empty());
    ASSERT_EQ(objects().bin().count(), 1);
    EXPECT_STREQ(objects().bin().itemAt(0, 0)->name(), "library");
}

TEST_F(StyleTabs, LoadKeepingTheUsedDeletesTheUnusedPacksTheRestAndAppendsBelow) {
    ObjectStylesTab tab(ktRect(0, 0, 316, 415), nullptr);
    objectStyle("library", 0);
    const std::string path = folder.file("styles.kts");
    ASSERT_EQ(objects().saveLibraryFile(path.c_str()), 0);
    objects().deleteItems(false);
    // Rows 0 and 2 hold unused styles, row 3 one an object uses.
    objectStyle("spare", 0);
    objectStyle("other", 2);
    QuendObjectStyle* used = objectStyle("used", 3);
    const std::string font = kit::kitFont("dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(font.empty());
    ObjectX* word = kit::addTextObject(scene(), "word", "A", font);
    ASSERT_NE(word, nullptr);
    // Setting the style by name on an object in the scene is what makes "used" count as used; the
    // other two have no such object.
    word->setStyle("used");
    {
        // Cancelling the file dialog deletes nothing.
        kit::KitModalScript script;
        // The question about keeping the styles comes before the file dialog. An answer alone must
        // therefore delete nothing, since the user can still cancel.
        script.alert(1, "keep the Object Styles");
        script.cancelFile(ObjectStylesTab::kOpenPrompt, ObjectStylesTab::kLibraryFiles);
        tab.doBinCommand(ObjectStylesTab::kLoadItem);
        EXPECT_TRUE(script.leftovers().empty());
        EXPECT_EQ(objects().bin().count(), 3);
    }
    {
        // Nor does a library that cannot be read (a block of another kind): the unused styles go only once the file
        // was read whole.
        const std::string bad = folder.file("damaged.kts");
        // The first block can be read and the second is of the wrong kind, so the failure comes
        // midway through the file. The stream is a temporary and closes at the end of this
        // statement, which puts the whole text on disk before the load.
        std::ofstream(bad, std::ios::binary)
            << " begin SceneX\n  name \"Lib\"\n end SceneX\n begin QuendLightStyle\n end QuendLightStyle\n";
        kit::KitModalScript script;
        script.alert(1, "keep the Object Styles");
        script.openFile(ObjectStylesTab::kOpenPrompt, ObjectStylesTab::kLibraryFiles, bad);
        script.messageBox(ObjectStylesTab::kUnreadableLibrary);
        tab.doBinCommand(ObjectStylesTab::kLoadItem);
        EXPECT_TRUE(script.leftovers().empty());
        EXPECT_EQ(objects().bin().count(), 3);
        // The used style is still in row 3, so a failed load does not pack the rows either.
        EXPECT_EQ(objects().bin().itemAt(3, 0), used);
    }
    // The two scripts before this one ended with their blocks, so each load is answered by its own
    // script alone.
    kit::KitModalScript script;
    script.alert(1, "keep the Object Styles");
    script.openFile(ObjectStylesTab::kOpenPrompt, ObjectStylesTab::kLibraryFiles, path);
    tab.doBinCommand(ObjectStylesTab::kLoadItem);
    EXPECT_TRUE(script.leftovers().empty());
    StyleBin& bin = objects().bin();
    // "spare" and "other" are gone from rows 0 and 2, "used" has moved up from row 3 to row 0, and
    // the library's one style follows in row 1.
    ASSERT_EQ(bin.count(), 2);
    EXPECT_EQ(bin.itemAt(0, 0), used);
    ASSERT_NE(bin.itemAt(1, 0), nullptr);
    EXPECT_STREQ(bin.itemAt(1, 0)->name(), "library");
}

TEST_F(StyleTabs, AFailedSaveIsSaid) {
    ObjectStylesTab tab(ktRect(0, 0, 316, 415), nullptr);
    objectStyle("gold", 0);
    kit::KitModalScript script;
    // The folder in this path is not created anywhere in the test, so the file cannot be opened
    // for writing and the message box has to follow the dialog.
    script.saveFile(ObjectStylesTab::kSavePrompt, ObjectStylesTab::kLibraryFiles,
                    folder.file("no-such-folder/styles.kts"));
    script.messageBox(ObjectStylesTab::kUnsavedLibrary);
    tab.doBinCommand(ObjectStylesTab::kSaveBinItem);
    EXPECT_TRUE(script.leftovers().empty());
}

TEST_F(StyleTabs, DockDropsMoveOrCopyIntoAnEmptyRowAndADoubleClickApplies) {
    LightingStylesTab tab(ktRect(0, 0, 316, 415), nullptr);
    LightX* light = scene().light(1);
    light->setIntensity(0.4);
    QuendLightingStyle* style = lightingStyle(0);
    tab.refreshRows(false);
    StyleBin& bin = lighting().bin();
    // A plain drag moves the style to the empty row it was dropped on, and selects it.
    pressDock(tab.dock(0), false);
    ASSERT_TRUE(lighting().onDockDrop(tab.dock(0), tab.dock(2)));
    EXPECT_EQ(style->row(), 2);
    EXPECT_EQ(tab.dock(2)->item(), style);
    EXPECT_EQ(style->selectionState(), 1);
    // With Alt a copy goes there and the style stays.
    pressDock(tab.dock(2), true);
    // Dock 0 is free again since the move above, which makes it an empty target for the copy.
    ASSERT_TRUE(lighting().onDockDrop(tab.dock(2), tab.dock(0)));
    EXPECT_EQ(style->row(), 2);
    ASSERT_NE(tab.dock(0)->item(), nullptr);
    EXPECT_NE(tab.dock(0)->item(), style);
    EXPECT_EQ(bin.count(), 2);
    // A double click applies the style to the scene and leaves nothing selected.
    light->setIntensity(1.0);
    pressDock(tab.dock(2), false);
    // A drop without a target dock stands for the double click.
    ASSERT_TRUE(lighting().onDockDrop(tab.dock(2), nullptr));
    // The style was made while the light stood at 0.4, so that value coming back instead of 1.0
    // shows it was applied.
    EXPECT_DOUBLE_EQ(scene().light(1)->intensity(), 0.4);
    EXPECT_EQ(bin.selectedCount(), 0);
    // An empty dock's double click changes nothing.
    EXPECT_FALSE(lighting().onDockDrop(tab.dock(4), nullptr));
}

TEST_F(StyleTabs, TheViewersDropOfAnObjectStyleGoesToTheSelectionFirst) {
    ObjectStylesTab tab(ktRect(0, 0, 316, 415), nullptr);
    const std::string font = kit::kitFont("dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(font.empty());
    ObjectX* word = kit::addTextObject(scene(), "word", "A", font);
    ASSERT_NE(word, nullptr);
    QuendObjectStyle* gold = objectStyle("gold", 0);
    objectStyle("silver", 1);
    // "silver" is selected beforehand, so the checks at the end also show that the drop moves the
    // selection to the dropped style.
    objects().bin().clickSelect(objects().bin().itemAt(1, 0), false);
    scene().select(word);
    // The drop goes by the selection state, so that state must know of the word before the drop is
    // made.
    currentSelectionState()->update();
    // Far off any object, yet the selected word takes the style.
    objects().dropFromViewer(gold, ktRect(0, 0, 300, 200), ktPoint(1, 1));
    EXPECT_STREQ(word->styleRef().name(), "gold");
    EXPECT_EQ(gold->selectionState(), 1);
    EXPECT_EQ(objects().bin().selectedCount(), 1);
}

// "Remove Object Style" gives each selected object a style of its own, named after the object; the bin stays.
TEST_F(StyleTabs, RemoveObjectStyleGivesTheSelectedObjectItsOwnStyle) {
    ObjectStylesTab tab(ktRect(0, 0, 316, 415), nullptr);
    const std::string font = kit::kitFont("dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(font.empty());
    ObjectX* word = kit::addTextObject(scene(), "word", "A", font);
    ASSERT_NE(word, nullptr);
    (void)objectStyle("gold", 0);
    word->setStyle("gold");
    scene().select(word);
    currentSelectionState()->update();
    // Taken after the set-up, so that the difference counts just what the command records.
    const int32_t before = undoLevels();
    tab.doBinCommand(ObjectStylesTab::kRemoveItem);
    EXPECT_EQ(undoLevels(), before + 1);
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the name and leaves the rest of it open.
    EXPECT_EQ(std::string(word->styleRef().name()).rfind("word-style ", 0), 0u) << word->styleRef().name();
    // The word no longer uses "gold", yet the style must stay in the scene, as the bin's swatch
    // still stands for it.
    EXPECT_NE(scene().findObjectStyle("gold"), nullptr);
    EXPECT_EQ(objects().bin().count(), 1);
}

TEST_F(StyleTabs, TheLightingStylesTabLooksLikeTheCheckedInPicture) {
    ktWindow window(ktRect(0, 0, 320, 420), nullptr, "", true, false, false);
    window.create();
    lightingStyle(0, "The default rig");
    // The light is dimmed between the two styles, so that their rows do not show the same
    // lighting.
    scene().light(1)->setIntensity(0.3);
    lightingStyle(1, "A darker key");
    LightingStylesTab tab(ktRect(2, 2, 318, 417), &window);
    lighting().bin().clickSelect(lighting().bin().itemAt(1, 0), false);
    // The rows are filled after the selection is set, so the picture includes the selected second
    // row.
    tab.refreshRows(true);
    window.redraw();
    win32::driver::pumpMessages();
    expectLooksLikeGolden(tab.handle(), "lighting-styles-tab.png");
}

TEST_F(StyleTabs, TheObjectStylesTabLooksLikeTheCheckedInPicture) {
    ktWindow window(ktRect(0, 0, 320, 420), nullptr, "", true, false, false);
    window.create();
    // The pictures show the scene with a word in view.
    const std::string font = kit::kitFont("dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(font.empty());
    ASSERT_NE(kit::addTextObject(scene(), "word", "Qx", font), nullptr);
    CameraX* camera = scene().findCamera("dflt_cam");
    ASSERT_NE(camera, nullptr);
    // The word and the camera's view are set before any style is made, so that no swatch is made
    // from the bare scene.
    applyCameraViewPreset(camera, 4);
    QuendObjectStyle* gold = objectStyle("gold", 0);
    gold->setDescription("Bevelled gold for titles");
    objectStyle("silver", 1);
    ObjectStylesTab tab(ktRect(2, 2, 318, 417), &window);
    // One row carries the out-of-date marker and the other the selection, so a single picture
    // covers both.
    objects().markNeedsUpdate("silver");
    objects().bin().clickSelect(gold, false);
    tab.refreshRows(true);
    window.redraw();
    win32::driver::pumpMessages();
    expectLooksLikeGolden(tab.handle(), "object-styles-tab.png");
}

} // namespace
} // namespace qx::test
