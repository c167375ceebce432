// The file panel: which rows and buttons each kind of object shows, the file's name without its folder, "Stats"
// without a selection, the messages of the reload and replace codes, and renaming (unchanged, taken, reserved and
// long names, with their undo levels).
#include "setup/subpanels/ObjectStatsPanel.h"

#include "kt/controls/ktButton.h"
#include "scene/member/SceneCopy.h"
#include "tests/setup/subpanels/PanelFixture.h"
#include "tests/support/EachCase.h"

namespace qx::test {
namespace {

using FilePanelTest = PanelTest;

TEST_F(FilePanelTest, ButtonsAreDisabledUntilAnObjectIsShownAndAgainAfterNull) {
    TabWindow tab;
    ObjectStatsPanel panel(&tab, &services);
    ktRect r;
    panel.getRect(r);
    // The panel is 157 - 1 = 156 wide and 90 - 30 = 60 high, inside a tab 160 wide. The four edges
    // go into one vector so that a failure prints them together.
    EXPECT_EQ((std::vector<int32_t>{r.left(), r.top(), r.right(), r.bottom()}), (std::vector<int32_t>{1, 30, 157, 90}));
    for (ktWindow* b : {static_cast<ktWindow*>(panel.statsButton()), static_cast<ktWindow*>(panel.reloadButton()),
                        static_cast<ktWindow*>(panel.replaceButton())})
        EXPECT_FALSE(enabled(b));
    ObjectX* logo = artwork("logo");
    ASSERT_NE(logo, nullptr);
    selectOnly(logo);
    panel.showObject(logo);
    EXPECT_TRUE(enabled(panel.statsButton()));
    EXPECT_TRUE(enabled(panel.reloadButton()));
    EXPECT_EQ(textOf(panel.nameField()), "logo");
    // Only the file's name and extension, never its folder.
    EXPECT_STREQ(panel.fileNameCaption()->title(), "objects.ai");
    // The logo stays selected here, so the panel empties because of the null argument and not
    // because the selection changed.
    panel.showObject(nullptr);
    EXPECT_EQ(textOf(panel.nameField()), "");
    EXPECT_STREQ(panel.fileNameCaption()->title(), "");
    EXPECT_FALSE(enabled(panel.statsButton()));
    EXPECT_FALSE(enabled(panel.replaceButton()));
    EXPECT_TRUE(enabled(panel.nameField()));
}

TEST_F(FilePanelTest, EachKindOfObjectShowsItsRowsAndButtons) {
    TabWindow tab;
    ObjectStatsPanel panel(&tab, &services);
    // The file row (caption, label and rule) and the reload and replace buttons have separate
    // flags because an object without a face shows the first without the second.
    struct Case {
        const char* kind;
        SceneMember* object;
        bool fileRow;
        bool fileButtons;
        const char* file;
    };
    // The objects share one scene, so their names differ. The imported path has backslashes and
    // the artwork path a forward slash before the file name, and both have to be cut at the last
    // separator: C:\models\cube.obj shows as cube.obj.
    const Case cases[] = {
        {"text", text("title"), false, false, ""},
        {"artwork", artwork("logo"), true, true, "objects.ai"},
        {"layer cycle", layerCycle("cycle"), true, true, "objects.ai"},
        {"imported", model("cube", "C:\\models\\cube.obj"), true, true, "cube.obj"},
        {"no face", faceless("bare"), true, false, ""},
    };
    eachCase(cases, [&](const Case& c) {
        ASSERT_NE(c.object, nullptr) << c.kind;
        selectOnly(c.object);
        panel.showObject(c.object);
        EXPECT_EQ(visible(panel.fileNameCaption()), c.fileRow) << c.kind;
        EXPECT_EQ(visible(panel.fileLabel()), c.fileRow) << c.kind;
        EXPECT_EQ(visible(panel.fileRule()), c.fileRow) << c.kind;
        EXPECT_EQ(visible(panel.reloadButton()), c.fileButtons) << c.kind;
        EXPECT_EQ(visible(panel.replaceButton()), c.fileButtons) << c.kind;
        EXPECT_TRUE(visible(panel.statsButton())) << c.kind;
        EXPECT_TRUE(enabled(panel.statsButton())) << c.kind;
        EXPECT_STREQ(panel.fileNameCaption()->title(), c.file) << c.kind;
    });
}

TEST_F(FilePanelTest, StatsWithoutASelectionShowsTheAlertAndRedrawsTheSetUpWindow) {
    TabWindow tab;
    ObjectStatsPanel panel(&tab, &services);
    ObjectX* logo = artwork("logo");
    selectOnly(logo);
    panel.showObject(logo);
    // The logo is shown first because the stats button is disabled without an object and would not
    // take the click. Clearing the selection without telling the panel leaves the button enabled
    // with nothing selected.
    selectOnly(nullptr);
    // The answer is scripted before the click because the alert comes up while the click is being
    // handled. The empty leftovers below show that it was used.
    script.alert(1, "You must have a selection");
    click(panel.statsButton());
    EXPECT_EQ(services.setupRedraws, 1);
    EXPECT_TRUE(script.leftovers().empty());
}

TEST_F(FilePanelTest, ReloadAndReplaceCodesGiveTheirMessages) {
    TabWindow tab;
    ObjectStatsPanel panel(&tab, &services);
    ObjectX* logo = artwork("logo");
    ObjectP* cube = model("cube");
    ObjectX* title = text("title");
    ASSERT_NE(title, nullptr);
    struct Case {
        const char* name;
        SceneMember* selected;
        int32_t button;
        int32_t code;
        const char* call;
        const char* message; // null: none
    };
    // The same code can read differently per button: 204 from reload gives the "Load By Layers"
    // text, from replace the text about the object's type. Codes 0 and 209 stay silent here. The
    // call column checks the route: replace goes to the art command for the ObjectX cases and to
    // the model command for the ObjectP cases.
    const Case cases[] = {
        {"reload art fails", logo, ObjectStatsPanel::kReloadButton, 204, "reload",
         "You can only \"Reload\" object(s) that have been created with the \"Load By Layers\" option turned on."},
        {"reload model fails", cube, ObjectStatsPanel::kReloadButton, -1, "reload",
         "Unable to reload the selected object(s)."},
        {"reload works", logo, ObjectStatsPanel::kReloadButton, 0, "reload", nullptr},
        {"replace two", logo, ObjectStatsPanel::kReplaceButton, 202, "replace art",
         "You can only replace a single object at a time."},
        {"replace none", cube, ObjectStatsPanel::kReplaceButton, 203, "replace model",
         "Select an object to be replaced."},
        {"replace model kind", cube, ObjectStatsPanel::kReplaceButton, 204, "replace model",
         "Selected type of object cannot be replaced."},
        {"replace cancelled", logo, ObjectStatsPanel::kReplaceButton, 209, "replace art", nullptr},
        {"replace works", cube, ObjectStatsPanel::kReplaceButton, 0, "replace model", nullptr},
        // The selection's command answers for the text object's face.
        {"replace text", title, ObjectStatsPanel::kReplaceButton, 204, "replace art",
         "Selected type of object cannot be replaced."},
    };
    eachCase(cases, [&](const Case& c) {
        selectOnly(c.selected);
        services.calls.clear();
        // Whichever command the panel calls returns this case's code, so a wrong route shows up in
        // the calls check below and not as a missing message.
        services.reloadCode = services.replaceArtCode = services.replaceModelCode = c.code;
        shown.clear();
        if (c.message != nullptr) expectMessage(c.message);
        // The command goes straight to the panel, past the buttons, which are disabled while no
        // object is shown. The panel therefore has only the selection to choose by.
        panel.sendCommand(c.button, 0, 0x13);
        EXPECT_EQ(services.calls, std::vector<std::string>{c.call}) << c.name;
        EXPECT_EQ(shown.size(), c.message != nullptr ? 1u : 0u) << c.name;
    });
}

TEST_F(FilePanelTest, ReturnWithoutAChangeRenamesNothingAndRecordsNoUndo) {
    TabWindow tab;
    ObjectStatsPanel panel(&tab, &services);
    ObjectX* logo = artwork("logo");
    selectOnly(logo);
    panel.showObject(logo);
    const int32_t before = undoLevels();
    // typeInto selects the old text first, so the typing replaces logo by logo: the field is
    // edited and committed, yet the name compares equal.
    typeInto(panel.nameField(), "logo\r");
    EXPECT_STREQ(logo->name(), "logo");
    EXPECT_EQ(undoLevels(), before);
}

TEST_F(FilePanelTest, ARenameIsUndoneAndATakenNameIsRefusedWithTheOldNameBack) {
    TabWindow tab;
    ObjectStatsPanel panel(&tab, &services);
    ObjectX* logo = artwork("logo");
    // The cube is there only to hold the name. It is of another kind than the logo, so the clash
    // shows that a name has to be unique across kinds.
    model("cube");
    selectOnly(logo);
    panel.showObject(logo);
    expectMessage("That name already exists. Please choose another.");
    typeInto(panel.nameField(), "cube\r");
    EXPECT_STREQ(logo->name(), "logo");
    EXPECT_EQ(textOf(panel.nameField()), "logo");
    EXPECT_EQ(shown.size(), 1u);

    // The count is taken after the refusal, so the difference of one belongs to the accepted
    // rename alone, and a single undo has to bring logo back.
    const int32_t before = undoLevels();
    typeInto(panel.nameField(), "emblem\r");
    EXPECT_STREQ(logo->name(), "emblem");
    EXPECT_EQ(undoLevels(), before + 1);
    ASSERT_EQ(undo(scene()), 0);
    EXPECT_STREQ(logo->name(), "logo");
}

TEST_F(FilePanelTest, ReservedAndEmptyNamesAreRefused) {
    TabWindow tab;
    ObjectStatsPanel panel(&tab, &services);
    ObjectX* logo = artwork("logo");
    selectOnly(logo);
    panel.showObject(logo);
    const char* refused = "Names may not be empty, begin with \"|\" or end with \"\\\". Please choose another.";
    // Once the escapes are read, the second string is ends, one backslash and Return. A refusal
    // puts logo back into the field, so the next round starts from the same text.
    for (const char* typed : {"|typed\r", "ends\\\r", "\r"}) {
        SCOPED_TRACE(typed);
        expectMessage(refused);
        typeInto(panel.nameField(), typed);
        EXPECT_STREQ(logo->name(), "logo");
        EXPECT_EQ(textOf(panel.nameField()), "logo");
    }
    // The scene's lookup is asked too, since a refused name could otherwise be found there while
    // the object still reports the old one.
    EXPECT_FALSE(sceneHasName(scene(), "|typed"));
}

TEST_F(FilePanelTest, ANameLongerThanTheFieldHandsOutSurvivesACommitAndAnEditKeepsItWhole) {
    TabWindow tab;
    ObjectStatsPanel panel(&tab, &services);
    // One hundred characters is well past the 63 the field hands out, so a name cut on the way
    // would be 37 characters short.
    const std::string longName(100, 'n');
    ObjectX* logo = artwork(longName.c_str());
    selectOnly(logo);
    panel.showObject(logo);
    const int32_t before = undoLevels();
    // Into the field and out again: the 63 characters the library hands out must not become the name.
    panel.sendCommand(ObjectStatsPanel::kNameField, 1, 0x13);
    EXPECT_EQ(std::string(logo->name()), longName);
    EXPECT_EQ(undoLevels(), before);
    // An edit at the end keeps the whole name before it.
    win32::SetFocus(panel.nameField()->handle());
    win32::driver::pumpMessages();
    // Equal start and end put the caret behind the last of the 100 characters with nothing
    // selected. typeInto would not do, as it selects the whole text and the typing would replace
    // the name.
    win32::SendMessageA(panel.nameField()->handle(), win32::EM_SETSEL, 100, 100);
    win32::driver::typeText("!\r");
    win32::driver::pumpMessages();
    EXPECT_EQ(std::string(logo->name()), longName + "!");
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

// The selection's own file commands behind the buttons, as the Set-Up window wires them by answering only selection().
struct SelectionOnly : ObjectPanelServices {
    SelectionState* state = nullptr;
    SelectionState* selection() override { return state; }
};

TEST_F(FilePanelTest, TheSelectionsOwnCommandsAnswerThroughTheButtons) {
    SelectionOnly wired;
    wired.state = &state;
    TabWindow tab;
    ObjectStatsPanel panel(&tab, &wired);
    ObjectX* logo = artwork("logo");
    ObjectX* emblem = artwork("emblem");
    selectOnly(logo);
    // alsoSelect toggles, so it adds emblem only because emblem is not selected at this point. The
    // logo stays, which makes two selected objects.
    alsoSelect(emblem);
    panel.showObject(logo);
    expectMessage("You can only replace a single object at a time.");
    panel.sendCommand(ObjectStatsPanel::kReplaceButton, 0, 0x13);
    // A whole-file artwork object was not loaded by layers: nothing to reload.
    selectOnly(logo);
    expectMessage(
        "You can only \"Reload\" object(s) that have been created with the \"Load By Layers\" option turned on.");
    panel.sendCommand(ObjectStatsPanel::kReloadButton, 0, 0x13);
    // The list is not cleared between the two commands, so 2 means one message box for each of
    // them.
    EXPECT_EQ(shown.size(), 2u);
    // Without a selection state the plain services' commands find no current object.
    ObjectPanelServices plain;
    EXPECT_EQ(plain.reloadObjects(), kCodeNoCurrentObject);
}

} // namespace
} // namespace qx::test
