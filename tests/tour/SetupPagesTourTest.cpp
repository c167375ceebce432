// A person's tour of the Set-Up command's object page at a display of its own, mouse and keys only, through what the
// first tour (tests/testhost/SetupTourTest.cpp) leaves out: the font menu and its font file dialog, the outside and
// hole edge menus and their submenus, Undo and Redo, the "Object Stats" window, every item of the selection pop-up
// and the set pop-up, a layer-cycling object made from Illustrator art and the menus of its panel with the dialog of
// "Custom...", and Ok. The camera and lights pages and the panel (SetupPanelTourTest.cpp) and the bins have tours of
// their own, so that CTest runs them side by side.
#include "tests/tour/SetupTour.h"

namespace {

using namespace qxtest;

// The text object's page: its font menu, "Stats", the outside and hole edges' menus and the box that ties the hole
// edges to the outside ones; the selection and set pop-ups.
constexpr int kFontMenuX = 402, kFontMenuY = 122;
constexpr int kStatsX = 352, kStatsY = 84;
constexpr int kEdgeMenuX = 557, kEdgeMenuY = 94;
constexpr int kHoleEdgeMenuX = 557, kHoleEdgeMenuY = 251;
constexpr int kSameHoleProfileX = 515, kSameHoleProfileY = 222;
constexpr int kSelectionX = 200, kSelectionY = 297;
constexpr int kSetX = 280, kSetY = 297;
// The object page's "Object" menu; a layer-cycling object's "Change every" and "Sequence" menus.
constexpr int kObjectMenuX = 65, kObjectMenuY = 291;
constexpr int kChangeEveryX = 441, kChangeEveryY = 187;
constexpr int kSequenceX = 429, kSequenceY = 207;
// The "Object Stats" window's OK, in its whole window.
constexpr int kStatsOkX = 246, kStatsOkY = 216;
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

class SetupPagesTourTest : public SetupTour {
protected:
    SetupPagesTourTest() : SetupTour("setup-pages") {}

    // The edge menu opened, a group's submenu, and an edge of it clicked.
    void pickEdge(int menuX, int menuY, int group, int edge, const std::string& step) {
        if (HasFatalFailure()) return;
        const std::vector<Window> shown = person->shown();
        person->click(setup, kSetupWidth, kSetupHeight, menuX, menuY);
        const Window edges = person->appeared(shown);
        ASSERT_NE(edges, 0u) << step << "\n" << fileText(err);
        const std::vector<Window> withEdges = person->shown();
        person->clickOn(edges, 30, 1 + group * kSystemRow + kSystemRow / 2);
        const Window submenu = person->appeared(withEdges);
        ASSERT_NE(submenu, 0u) << step << "\n" << fileText(err);
        shot(*person, step);
        person->clickOn(submenu, 30, 1 + edge * kRow + kRow / 2);
        EXPECT_TRUE(person->gone(submenu)) << step;
        EXPECT_TRUE(person->gone(edges)) << step;
        person->settled(setup);
    }
};

TEST_F(SetupPagesTourTest, EveryMenuOfTheObjectPageAnswersThePerson) {
    ASSERT_TRUE(fs::is_regular_file(kFontFile)) << "scripts/setup installs fonts-dejavu-core";
    const fs::path art = scratch / "thumbnail-art.ai";
    fs::copy_file(fs::path(QX_TEST_DATA) / "setup" / "objects" / "thumbnail-art.ai", art);

    // The text object picked in the viewer shows its page.
    at(kOnTextX, kOnTextY);
    shot(*person, "text-page");

    // Any entry of the font menu asks for the font file; the text is set in the one typed.
    qxhost::ArgbImage before = look();
    pick(kFontMenuX, kFontMenuY, 1, 0, "font-menu");
    answerFileDialog("Open", kFontFile, "font-file");
    shot(*person, "font-changed");
    EXPECT_GT(changeFrom(before, 3000), 3000);

    // The outside edges from a submenu of the edge menu: "Sharp", then "Point, Medium". Undo brings the edges back
    // as they were, Redo the new ones again.
    before = look();
    pickEdge(kEdgeMenuX, kEdgeMenuY, 3, 5, "edge-submenu");
    shot(*person, "edges-changed");
    const qxhost::ArgbImage newEdges = look();
    const int edgesChange = changedPixels(before, newEdges, kViewLeft, kViewTop, kViewRight, kViewBottom);
    EXPECT_GT(edgesChange, 3000);
    clickAndSettle(kUndoX, kButtonsY);
    shot(*person, "edges-undone");
    EXPECT_LT(nearFrom(before, edgesChange / 20, kViewLeft, kViewTop, kViewRight, kViewBottom), edgesChange / 20);
    clickAndSettle(kRedoX, kButtonsY);
    shot(*person, "edges-redone");
    EXPECT_LT(nearFrom(newEdges, edgesChange / 20, kViewLeft, kViewTop, kViewRight, kViewBottom), edgesChange / 20);

    // The hole edges, once no longer tied to the outside ones, from the hole edge menu: "Sharp", then its third edge.
    at(kSameHoleProfileX, kSameHoleProfileY);
    before = look();
    pickEdge(kHoleEdgeMenuX, kHoleEdgeMenuY, 3, 2, "hole-edge-submenu");
    shot(*person, "hole-edges-changed");
    EXPECT_GT(changeFrom(before, 200, kViewLeft, kViewTop, kViewRight, kViewBottom), 200);

    // "Object Stats" opens and closes on its OK.
    person->click(setup, kSetupWidth, kSetupHeight, kStatsX, kStatsY);
    const Window stats = person->find("Object Stats");
    ASSERT_NE(stats, 0u) << fileText(err);
    shot(*person, "object-stats");
    person->clickOn(stats, kStatsOkX, kStatsOkY);
    ASSERT_TRUE(person->gone(stats));
    person->settled(setup);

    // The selection pop-up: "None Selected" leaves the text's page; "Select Invisible" finds nothing here; the
    // text's own item, below the separator, brings its page back; "Select All". Then the set pop-up's "Set 1", and
    // the text picked again (it may be the set's already, so the window need not change).
    const qxhost::ArgbImage selected = look();
    pick(kSelectionX, kSelectionY, 0, 0, "select-none");
    EXPECT_GT(changeFrom(selected, 3000), 3000);
    const qxhost::ArgbImage none = look();
    pick(kSelectionX, kSelectionY, 2, 0, "select-invisible");
    EXPECT_LT(changedPixels(none, look()), 200);
    pick(kSelectionX, kSelectionY, 3, 1, "select-by-name");
    EXPECT_LT(nearFrom(selected, 1500), 1500);
    pick(kSelectionX, kSelectionY, 1, 0, "select-all");
    pick(kSetX, kSetY, 1, 0, "set-popup");
    clickAndSettle(kOnTextX, kOnTextY);

    // A layer-cycling object from the Illustrator art through the object menu and its open dialog: its page shows
    // the cycling panel, whose menus change every 6 frames in a random order.
    before = look();
    pick(kObjectMenuX, kObjectMenuY, 1, 0, "layer-cycling-menu");
    answerFileDialog("Open", art, "layer-cycling-dialog");
    shot(*person, "layer-cycling-object");
    EXPECT_GT(changeFrom(before, 3000), 3000);
    // "Custom..." below the numbers asks for the number in a dialog of its own.
    {
        const std::vector<Window> shown = person->shown();
        pick(kChangeEveryX, kChangeEveryY, 13, 1, "change-every-menu");
        ASSERT_FALSE(HasFatalFailure());
        const Window ask = person->appeared(shown);
        ASSERT_NE(ask, 0u) << fileText(err);
        person->moveOn(ask, 100, 40);
        ASSERT_TRUE(person->keyboardOn(ask));
        person->key("a", true);
        person->type("6");
        shot(*person, "change-every-custom");
        person->key("Return");
        EXPECT_TRUE(person->gone(ask));
        person->settled(setup);
    }
    pick(kSequenceX, kSequenceY, 4, 0, "sequence-menu");

    // Ok writes the project: the font typed, the hole edges, the layer-cycling object with its settings.
    ok();
    ASSERT_FALSE(HasFatalFailure());
    const std::string written = fileText(project);
    EXPECT_NE(written.find("DejaVuSerif.ttf"), std::string::npos);
    EXPECT_EQ(original.find("hole \""), std::string::npos);
    EXPECT_NE(written.find("hole \""), std::string::npos);
    EXPECT_NE(written.find("thumbnail-art.ai"), std::string::npos);
    EXPECT_NE(written.find("begin ProfileM"), std::string::npos);
    EXPECT_NE(written.find("changeCounter 6\n"), std::string::npos);
    EXPECT_NE(written.find("cycleOption \"RANDOMIZE\"\n"), std::string::npos);
    closePanel();
}

} // namespace
