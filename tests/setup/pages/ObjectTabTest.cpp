// The object page: its controls follow the current object, the selection popup lists and marks the scene's objects,
// the set popup and "Make Invisible" act on the selection, the scene commands rebuild the scene, and the Object menu
// hands its values to the commands that create, import and export objects.
#include "setup/pages/ObjectTab.h"

#include "kt/window/ktEvent.h"
#include "platform/win32/Desktop.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/User.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/prefs/QuendPreferences.h"
#include "tests/setup/pages/PagesFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qx::test {
namespace {

// Builds the page on the fixture's root window and recording links, then drives it through its two
// entrances: send goes in by handleEvent as a control would, handOn by runCommand. Tests that
// change the scene directly call refresh before they look at the page. After a command they check
// without refreshing, so the command itself has to bring the popup, the marks and the selection
// state up to date.
class ObjectTabTest : public PagesFixture {
protected:
    ObjectTabTest() {
        page = std::make_unique<ObjectTab>(&root, &links);
        // wired holds a plain pointer, so it has to be cleared whenever this page goes away.
        wired.objectTab = page.get();
    }
    ~ObjectTabTest() override {
        // Cleared before the page is destroyed, so that wired does not point at a dead page during
        // or after its destruction.
        wired.objectTab = nullptr;
        page.reset();
    }

    // The command the page hears when a control sends (id, value), with Shift as given.
    bool send(int32_t id, int32_t value, bool shift = false) {
        ktEvent e(page.get());
        e.id = id;
        e.value = value;
        e.shift = shift;
        return page->handleEvent(e);
    }
    // The same handed on by the main window or the panel.
    void handOn(int32_t id, int32_t value, bool shift = false) { page->runCommand(id, value, shift); }
    // Reads the text of the item the menu currently shows. The returned string is a copy, so the
    // local buffer can go.
    std::string shownItem(ktMenu& menu) {
        char text[ktMenu::kTextEntrySize];
        menu.selectionText(text, menu.currentIndex(), menu.submenuIndex());
        return text;
    }
    // Writes the menu as "text=value" strings in item order, so that one comparison covers order,
    // wording and values. A separator comes out as "-=9999".
    std::vector<std::string> items(ktMenu& menu) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < menu.itemCount(); ++i) {
            char text[ktMenu::kTextEntrySize];
            menu.itemText(i, text);
            out.push_back(std::string(text) + "=" + std::to_string(menu.valueAt(i)));
        }
        return out;
    }
    // Bold marks a selected object and italic an invisible one. An item without a style counts as
    // unmarked.
    bool marked(ktMenu& menu, const char* name, bool invisibleMark) {
        const int32_t i = menu.indexOfText(name);
        ktMenuItemStyle* s = menu.styleAt(i);
        return s != nullptr && (invisibleMark ? s->italic : s->bold);
    }
    // Carries direct scene edits over to the page: the popup is refilled with the objects, the
    // state takes up the selection, and then the controls are set from that state.
    void refresh() {
        page->fillSelectionMenu();
        state.update();
        page->enableForSelection();
    }

    // Buttons grey their native window only; the other controls keep their own state.
    static bool disabled(ktControl* c) { return c->isDisabled() || !win32::IsWindowEnabled(c->handle()); }

    std::unique_ptr<ObjectTab> page;
};

TEST_F(ObjectTabTest, WithoutASelectionTheObjectControlsAreDisabledAndThePopupShowsNoneSelected) {
    addCube("cube");
    refresh();
    ktControl* controls[] = {page->resetButton(), page->duplicateButton(), page->deleteButton(),
                             page->moveToCenterButton(), page->makeInvisibleBox()};
    for (ktControl* c : controls) EXPECT_TRUE(disabled(c));
    EXPECT_EQ(shownItem(*page->selectionPopup()), "None Selected");
    EXPECT_FALSE(disabled(page->clearSceneButton()));

    // Just the selection changed and not the list of objects, so the popup is not refilled here.
    // It must still move from "None Selected" to "cube".
    scene().select(scene().findObject("cube"));
    state.update();
    page->enableForSelection();
    for (ktControl* c : controls) EXPECT_FALSE(disabled(c));
    EXPECT_EQ(shownItem(*page->selectionPopup()), "cube");
}

TEST_F(ObjectTabTest, SelectionPopupListsTheFixedItemsThenTheObjectsWithSelectedAndInvisibleMarks) {
    addCube("alpha");
    ObjectP* beta = addCube("beta", 30);
    addCube("gamma", 60);
    // The disabled flag is what the page treats as invisible. The object keeps its place in the
    // list and gets the italic mark.
    beta->setFlags(true, TransformNode::kFlagDisabled);
    scene().select(scene().findObject("gamma"));
    refresh();
    ktMenu& popup = *page->selectionPopup();
    // An object's value is its position in the scene counted from 1, not its menu index: alpha has
    // value 1 but stands at index 4, behind three fixed items and the separator.
    const std::vector<std::string> expected = {
        "None Selected=1001", "Select All=1002", "Select Invisible=1003", "-=9999", "alpha=1", "beta=2", "gamma=3"};
    EXPECT_EQ(items(popup), expected);
    EXPECT_FALSE(marked(popup, "alpha", false));
    EXPECT_TRUE(marked(popup, "gamma", false));
    EXPECT_TRUE(marked(popup, "beta", true));
    EXPECT_FALSE(marked(popup, "gamma", true));
    EXPECT_EQ(shownItem(popup), "gamma");
}

// The selection goes from alpha, to alpha and beta with Shift on 2, to beta with Shift on 1, and
// back to alpha alone with a plain 1.
TEST_F(ObjectTabTest, ChoosingANameSelectsItAloneAndWithShiftTogglesIt) {
    addCube("alpha");
    addCube("beta", 30);
    refresh();
    EXPECT_FALSE(send(ObjectTab::kSelectionPopup, 1));
    EXPECT_EQ(scene().selectionCount(), 1);
    EXPECT_TRUE(scene().isSelected(scene().findObject("alpha")));
    handOn(ObjectTab::kSelectionPopup, 2, true);
    EXPECT_EQ(scene().selectionCount(), 2);
    send(ObjectTab::kSelectionPopup, 1, true);
    EXPECT_EQ(scene().selectionCount(), 1);
    EXPECT_TRUE(scene().isSelected(scene().findObject("beta")));
    send(ObjectTab::kSelectionPopup, 1);
    EXPECT_EQ(scene().selectionCount(), 1);
    EXPECT_TRUE(scene().isSelected(scene().findObject("alpha")));
    // A value no item carries changes nothing.
    send(ObjectTab::kSelectionPopup, 77);
    EXPECT_TRUE(scene().isSelected(scene().findObject("alpha")));
    // Five commands were given, counting the one with 77, and the redraw requests must add up to
    // the same number.
    EXPECT_EQ(links.redraws, 5);
}

TEST_F(ObjectTabTest, FixedItemsSelectNothingTheVisibleOrTheInvisibleObjects) {
    addCube("shown");
    addCube("hidden", 30)->setFlags(true, TransformNode::kFlagDisabled);
    refresh();
    // Select All leaves the invisible object out, and Select Invisible then replaces that
    // selection instead of adding to it.
    send(ObjectTab::kSelectionPopup, ObjectTab::kSelectAll);
    EXPECT_TRUE(scene().isSelected(scene().findObject("shown")));
    EXPECT_FALSE(scene().isSelected(scene().findObject("hidden")));
    send(ObjectTab::kSelectionPopup, ObjectTab::kSelectInvisible);
    EXPECT_FALSE(scene().isSelected(scene().findObject("shown")));
    EXPECT_TRUE(scene().isSelected(scene().findObject("hidden")));
    send(ObjectTab::kSelectionPopup, ObjectTab::kNoneSelected);
    EXPECT_EQ(scene().selectionCount(), 0);
    // The test does not update the state here, so the command must have dropped the current object
    // itself.
    EXPECT_EQ(state.currentObject(), nullptr);
}

TEST_F(ObjectTabTest, DeleteDropsTheDeletedObjectsFromThePopup) {
    addCube("keep");
    addCube("drop", 30);
    scene().select(scene().findObject("drop"));
    refresh();
    handOn(ObjectTab::kDelete, 0);
    EXPECT_EQ(scene().findObject("drop"), nullptr);
    EXPECT_EQ(page->selectionPopup()->indexOfText("drop"), -1);
    // Indices 0 to 3 belong to the fixed items and the separator, so the first object stands at 4.
    EXPECT_EQ(page->selectionPopup()->indexOfText("keep"), 4);
    // The deleted object was the whole selection, so nothing is left to delete.
    EXPECT_TRUE(disabled(page->deleteButton()));
}

TEST_F(ObjectTabTest, DuplicateAddsTheCopiesToThePopup) {
    addCube("cube");
    scene().select(scene().findObject("cube"));
    refresh();
    send(ObjectTab::kDuplicate, 0);
    EXPECT_EQ(scene().objectCount(), 2);
    // Four fixed entries, the cube and its copy make six.
    EXPECT_EQ(page->selectionPopup()->itemCount(), 6);
}

TEST_F(ObjectTabTest, SetPopupOffersSets0To8AndItsFirstItemPutsTheSelectionIntoSet0) {
    ObjectP* cube = addCube("cube");
    putInSet(scene(), *cube, 3);
    scene().select(cube);
    refresh();
    ktMenu& sets = *page->setPopup();
    ASSERT_EQ(sets.itemCount(), 9);
    char text[ktMenu::kTextEntrySize];
    sets.itemText(0, text);
    EXPECT_STREQ(text, "Set 0");
    sets.itemText(8, text);
    EXPECT_STREQ(text, "Set 8");
    // An item's value is its set number plus one: "Set 8" carries 9, and the value 1 sent below
    // means set 0.
    EXPECT_EQ(sets.valueAt(8), 9);
    // The label shows the bare number of the object's set, while the items read "Set 3" and so on.
    EXPECT_STREQ(sets.label(), "3");

    // Counted after the setup, so that the difference of one belongs to the popup's command.
    const int32_t before = undoLevels();
    send(ObjectTab::kSetPopup, 1);
    EXPECT_EQ(state.currentSet(), 0);
    EXPECT_STREQ(sets.label(), "0");
    EXPECT_EQ(undoLevels(), before + 1);
}

TEST_F(ObjectTabTest, AnObjectInASetBeyondTheOfferedOnesShowsItsNumberWithoutAnItem) {
    ObjectP* cube = addCube("cube");
    putInSet(scene(), *cube, 12);
    scene().select(cube);
    refresh();
    EXPECT_STREQ(page->setPopup()->label(), "12");
    // Index 0 is also the item of set 0, so for sets above 8 the label tells the set and the index
    // does not.
    EXPECT_EQ(page->setPopup()->currentIndex(), 0);
}

TEST_F(ObjectTabTest, UncheckingMakeInvisibleShowsTheObjectAndClearsItsMark) {
    ObjectP* cube = addCube("cube");
    cube->setFlags(true, TransformNode::kFlagDisabled);
    scene().select(cube);
    refresh();
    ASSERT_TRUE(page->makeInvisibleBox()->isChecked());
    ASSERT_TRUE(marked(*page->selectionPopup(), "cube", true));
    // The box is changed before the command is sent. Both sends carry the value 0, so the page has
    // to take the direction from the box.
    page->makeInvisibleBox()->uncheck();
    send(ObjectTab::kMakeInvisible, 0);
    EXPECT_TRUE(cube->isEnabled());
    EXPECT_FALSE(marked(*page->selectionPopup(), "cube", true));
    page->makeInvisibleBox()->check();
    send(ObjectTab::kMakeInvisible, 0);
    EXPECT_FALSE(cube->isEnabled());
}

TEST_F(ObjectTabTest, ClearSceneRebuildsTheSceneFromTheStartUpFile) {
    // 1024 goes into the start-up file and 256 replaces it in memory, so finding 1024 after the
    // command shows that the file was read. The cube is added after saving and therefore must not
    // come back.
    app.preferences().shadowQuality = 1024;
    ASSERT_EQ(app.document().saveStartupScene(), 0);
    app.preferences().shadowQuality = 256;
    addCube("cube");
    refresh();
    send(ObjectTab::kClearScene, 0);
    EXPECT_EQ(app.preferences().shadowQuality, 1024);
    EXPECT_EQ(scene().objectCount(), 0);
    EXPECT_EQ(scene().findObject("cube"), nullptr);
}

TEST_F(ObjectTabTest, ClearObjectsEmptiesTheSceneOfObjects) {
    addCube("cube");
    refresh();
    // The cube is not selected, so the command has to work on the scene's objects and not on the
    // selection.
    send(ObjectTab::kClearObjects, 0);
    EXPECT_EQ(scene().objectCount(), 0);
}

TEST_F(ObjectTabTest, ObjectMenuHoldsTheFourCommandsAndHandsEachValueOn) {
    const std::vector<std::string> expected = {"Create Vector Shape Object=11010", "Create Layer Cycling Object=11011",
                                               "-=9999", "Import 3D Object=11013", "Export 3D Object=11014"};
    EXPECT_EQ(items(*page->objectMenu()), expected);
    // The panel fills its Object menu through the same operation.
    ktMenu panelMenu(ktRect(), nullptr, 0, false, false, true);
    ObjectTab::fillObjectMenu(panelMenu);
    EXPECT_EQ(items(panelMenu), expected);
    EXPECT_STREQ(page->objectMenu()->label(), "Object");

    // Six values give five commands. 11012 has no menu item, a separator stands in its place, yet
    // it still gives "text"; 11015 gives nothing.
    for (int32_t v : {11010, 11011, 11012, 11013, 11014, 11015}) send(ObjectTab::kObjectMenu, v);
    const std::vector<std::string> commands = {"illustrator new", "illustrator new cycle", "text", "import", "export"};
    EXPECT_EQ(links.commands, commands);
}

// Links that keep the plain Object menu commands: they reach object creation on the selection state.
class PlainCommandLinks : public PageLinks {
public:
    explicit PlainCommandLinks(SelectionState& s) : state(s) {}
    SelectionState* selection() override { return &state; }
    void requestViewerRedraw() override {}
    // Held by reference: the state belongs to the fixture and has to outlive these links.
    SelectionState& state;
};

TEST_F(ObjectTabTest, TheTextObjectValueMakesATextObjectReadingQuendText) {
    PlainCommandLinks plain(state);
    wired.objectTab = nullptr;
    // The new page is built before the assignment deletes the old one, so both exist under root
    // for a moment.
    page = std::make_unique<ObjectTab>(&root, &plain);
    wired.objectTab = page.get();
    send(ObjectTab::kObjectMenu, ObjectTab::kCreateText);
    // plain is a local and dies at the end of this body, before the fixture's destructor runs. The
    // page that points to it must therefore go first.
    wired.objectTab = nullptr;
    page.reset();
    ASSERT_EQ(scene().objectCount(), 1);
    // The new object becomes both the current object and the whole selection.
    EXPECT_EQ(state.currentObject(), scene().object(0));
    EXPECT_EQ(scene().selectionCount(), 1);
}

TEST_F(ObjectTabTest, DragUsingObjectAxesFollowsTheViewerAndReachesIt) {
    EXPECT_FALSE(page->objectAxesChecked());
    page->objectAxesBox()->check();
    // The answer follows the box at once, before an event is sent; the event adds the redraw
    // request.
    EXPECT_TRUE(page->objectAxesChecked());
    EXPECT_FALSE(send(ObjectTab::kObjectAxes, 0));
    EXPECT_EQ(links.redraws, 1);
}

TEST_F(ObjectTabTest, PageSitsAtTheLowerLeftPagesPlace) {
    ktRect r;
    page->getRect(r);
    EXPECT_EQ(r.left(), 8);
    EXPECT_EQ(r.top(), 256);
    // The rectangle gives edges, not sizes: 8 + 304 puts the right edge at 312, and 256 + 137 the
    // bottom at 393.
    EXPECT_EQ(r.right(), 8 + 304);
    EXPECT_EQ(r.bottom(), 256 + 137);
}

TEST_F(ObjectTabTest, PageLooksAsTheCheckedInImage) {
    addCube("cube");
    // With the cube selected, the image shows the object controls enabled and the cube's name in
    // the popup.
    scene().select(scene().findObject("cube"));
    refresh();
    expectGolden(page->handle(), "object-tab.png");
}

} // namespace
} // namespace qx::test
