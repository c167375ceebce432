// A person's tour of Illustrator art in the Set-Up window at a display of its own, mouse and keys only: the text's
// edges from the "Custom Edges" submenu (art files in the folder of that name beside the module) and its "Reload
// Custom Edges"; an object the object page's "Object" menu makes from a file opened by layers, whose page's "Stats"
// window moves it, "Reload" reads its layer again from the changed file and "Replace" takes its outline from another
// file picked in the open dialog; and Ok.
#include "tests/tour/SetupTour.h"

namespace {

using namespace qxtest;

// The object page's "Object" menu; the Illustrator open dialog's "Open as Layers" box, in its whole window.
constexpr int kObjectMenuX = 65, kObjectMenuY = 291;
constexpr int kOpenAsLayersX = 158, kOpenAsLayersY = 290;
// The art object's page: "Stats", "Reload", "Replace".
constexpr int kStatsX = 355, kReloadX = 405, kReplaceX = 455, kFileButtonsY = 84;
// The "Object Stats" window's position Z field and OK, in its whole window.
constexpr int kPositionZX = 45, kPositionZY = 131;
constexpr int kStatsOkX = 246, kStatsOkY = 216;

// The text's outside edge menu, whose first group is "Custom Edges" once the folder of that name beside the module
// holds art.
constexpr int kEdgeMenuX = 557, kEdgeMenuY = 94;

class SetupArtTourTest : public SetupTour {
protected:
    SetupArtTourTest() : SetupTour("setup-art") {}

    // The command loads the module through a link in a folder of the tour's own, beside which "Custom Edges" holds
    // one edge made from art.
    void beforeCommand() override {
        const fs::path folder = scratch / "module";
        customEdges = folder / "Custom Edges";
        fs::create_directories(customEdges);
        module = folder / moduleBesideCommand().filename();
        fs::create_symlink(moduleBesideCommand(), module);
        fs::copy_file(fs::path(QX_TEST_DATA) / "setup" / "objects" / "triangle.ai", customEdges / "Spike.ai");
    }
    // The edge menu opened, its "Custom Edges" submenu, and the item of that row clicked.
    void pickCustomEdge(int row, int separators, const std::string& step) {
        if (HasFatalFailure()) return;
        const std::vector<Window> shown = person->shown();
        person->click(setup, kSetupWidth, kSetupHeight, kEdgeMenuX, kEdgeMenuY);
        const Window edges = person->appeared(shown);
        ASSERT_NE(edges, 0u) << step << "\n" << fileText(err);
        const std::vector<Window> withEdges = person->shown();
        person->clickOn(edges, 30, 1 + kSystemRow / 2);
        const Window custom = person->appeared(withEdges);
        ASSERT_NE(custom, 0u) << step << "\n" << fileText(err);
        shot(*person, step);
        person->clickOn(custom, 30, 1 + row * kRow + kRow / 2 + separators * Person::kSeparatorHeight);
        EXPECT_TRUE(person->gone(custom)) << step;
        EXPECT_TRUE(person->gone(edges)) << step;
        person->settled(setup);
    }

    fs::path customEdges;
};

TEST_F(SetupArtTourTest, CustomEdgesAndAnArtObjectsStatsReloadAndReplaceAnswerThePerson) {
    const fs::path examples = fs::path(QX_TEST_DATA).parent_path().parent_path() / "examples";
    const fs::path art = scratch / "logo.ai";
    const fs::path replacement = scratch / "replacement.ai";
    fs::copy_file(examples / "logo.ai", art);
    fs::copy_file(examples / "logo.ai", replacement);

    // The text's outside edges from "Custom Edges": the art file's layer is listed below "Reload Custom Edges".
    at(kOnTextX, kOnTextY);
    qxhost::ArgbImage before = look();
    pickCustomEdge(1, 1, "custom-edge-spike");
    EXPECT_GT(changeFrom(before, 3000, kViewLeft, kViewTop, kViewRight, kViewBottom), 3000);
    shot(*person, "custom-edge-chosen");
    // Another file put in the folder is listed after "Reload Custom Edges", in the order of the files' names.
    fs::copy_file(examples / "logo.ai", customEdges / "Wedge.ai");
    pickCustomEdge(0, 0, "reload-custom-edges");
    before = steadyLook();
    pickCustomEdge(2, 1, "custom-edge-wedge");
    EXPECT_GT(changeFrom(before, 1000, kViewLeft, kViewTop, kViewRight, kViewBottom), 1000);
    shot(*person, "second-custom-edge-chosen");

    // The object menu's "Create Vector Shape Object", the file opened by layers: its page comes, file buttons and all.
    before = look();
    pick(kObjectMenuX, kObjectMenuY, 0, 0, "vector-shape-menu");
    ASSERT_FALSE(HasFatalFailure());
    {
        const Window open = person->find("Open");
        ASSERT_NE(open, 0u) << fileText(err);
        person->clickOn(open, kOpenAsLayersX, kOpenAsLayersY);
    }
    answerFileDialog("Open", art, "vector-shape-dialog");
    EXPECT_GT(changeFrom(before, 3000), 3000);
    shot(*person, "art-object");

    // "Stats": the object brought forward to 150 along z, in front of the text.
    before = steadyLook();
    person->click(setup, kSetupWidth, kSetupHeight, kStatsX, kFileButtonsY);
    {
        const Window stats = person->find("Object Stats");
        ASSERT_NE(stats, 0u) << fileText(err);
        ASSERT_TRUE(person->keyboardOn(stats));
        person->clickOn(stats, kPositionZX, kPositionZY);
        person->key("a", true);
        person->type("150");
        shot(*person, "stats-position");
        person->clickOn(stats, kStatsOkX, kStatsOkY);
        EXPECT_TRUE(person->gone(stats));
    }
    EXPECT_GT(changeFrom(before, 3000, kViewLeft, kViewTop, kViewRight, kViewBottom), 3000);
    shot(*person, "art-moved");

    // The file changed on disk (a triangle on its one layer): "Reload" reads the layer again.
    fs::copy_file(fs::path(QX_TEST_DATA) / "setup" / "objects" / "triangle.ai", art,
                  fs::copy_options::overwrite_existing);
    before = steadyLook();
    clickAndSettle(kReloadX, kFileButtonsY);
    EXPECT_GT(changeFrom(before, 1000, kViewLeft, kViewTop, kViewRight, kViewBottom), 1000);
    shot(*person, "art-reloaded");

    // "Replace" asks for another file in the open dialog; the object takes its outline.
    before = steadyLook();
    person->click(setup, kSetupWidth, kSetupHeight, kReplaceX, kFileButtonsY);
    answerFileDialog("Open", replacement, "replace-dialog");
    EXPECT_GT(changeFrom(before, 1000, kViewLeft, kViewTop, kViewRight, kViewBottom), 1000);
    shot(*person, "art-replaced");

    // Ok writes the object with its outline from the replacement file, on the file's layer.
    ok();
    ASSERT_FALSE(HasFatalFailure());
    const std::string written = fileText(project);
    EXPECT_NE(written.find("replacement.ai"), std::string::npos);
    EXPECT_NE(written.find("Layer 1"), std::string::npos);
    EXPECT_NE(written.find("Wedge.ai"), std::string::npos);
    closePanel();
}

} // namespace
