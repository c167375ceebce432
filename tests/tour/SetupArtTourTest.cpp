// A person's tour of an object made from Illustrator art at a display of its own, mouse and keys only: the object
// page's "Object" menu makes it from a file opened by layers, its page's "Stats" window moves it, "Reload" reads its
// layer again from the changed file, "Replace" takes its outline from another file picked in the open dialog, and Ok.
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
// The viewer inside the Set-Up window (client points).
constexpr int kViewLeft = 9, kViewTop = 24, kViewRight = 309, kViewBottom = 224;

class SetupArtTourTest : public SetupTour {
protected:
    SetupArtTourTest() : SetupTour("setup-art") {}
};

TEST_F(SetupArtTourTest, AnArtObjectsStatsReloadAndReplaceAnswerThePerson) {
    const fs::path examples = fs::path(QX_TEST_DATA).parent_path().parent_path() / "examples";
    const fs::path art = scratch / "logo.ai";
    const fs::path replacement = scratch / "replacement.ai";
    fs::copy_file(examples / "logo.ai", art);
    fs::copy_file(examples / "logo.ai", replacement);

    // The object menu's "Create Vector Shape Object", the file opened by layers: its page comes, file buttons and all.
    qxhost::ArgbImage before = look();
    pick(kObjectMenuX, kObjectMenuY, 0, 0, "vector-shape-menu");
    ASSERT_FALSE(HasFatalFailure());
    {
        const Window open = person->find("Open");
        ASSERT_NE(open, 0u) << readAll(err);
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
        ASSERT_NE(stats, 0u) << readAll(err);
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
    const std::string written = readAll(project);
    EXPECT_NE(written.find("replacement.ai"), std::string::npos);
    EXPECT_NE(written.find("Layer 1"), std::string::npos);
    closePanel();
}

} // namespace
