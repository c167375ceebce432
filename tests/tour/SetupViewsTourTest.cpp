// A person's tour of the Set-Up window's views at a display of its own, mouse and keys only: on the camera page the
// views menu's "Front", a lens from the lens menu, "Fit All" after the view was dollied away, "Save View..." with the
// name typed into its dialog, and the saved view picked from the same menu after another dolly; then the material
// set-up view above the viewer with its "Palette Commands..." menu and its own dolly, the scene view again, and Ok.
#include "tests/tour/SetupTour.h"

namespace {

using namespace qxtest;

// The camera page: the views menu and the lens menu; the viewer's dolly button.
constexpr int kViewsX = 66, kViewsY = 291;
constexpr int kLensX = 66, kLensY = 315;
constexpr int kDollyX = 213;
// The view-name dialog's field and OK, in its whole window.
constexpr int kNameFieldX = 138, kNameFieldY = 61;
constexpr int kNameOkX = 88, kNameOkY = 100;
// The boxes above the viewer: "Scene Preview" and "Material Set-Up".
constexpr int kScenePreviewX = 40, kMaterialSetUpX = 150, kBoxY = 10;
// The material set-up view's strip under the viewer: "Palette Commands..." and its dolly button; the palette's
// first well, and the palette (client points).
constexpr int kPaletteCommandsX = 80, kProfileDollyX = 265, kStripY = 243;
constexpr int kFirstWellX = 51, kFirstWellY = 292;
constexpr int kPaletteLeft = 9, kPaletteTop = 258, kPaletteRight = 309, kPaletteBottom = 390;
// A drag in the viewer from top to bottom: with the dolly, the camera moves away.
constexpr int kDragX = 150, kDragTop = 100, kDragBottom = 200;

class SetupViewsTourTest : public SetupTour {
protected:
    SetupViewsTourTest() : SetupTour("setup-views") {}

    // The viewer dragged from top to bottom with the tool in hand; what the viewer then shows.
    qxhost::ArgbImage dragDown(const qxhost::ArgbImage& from, const std::string& step) {
        person->drag(setup, kSetupWidth, kSetupHeight, kDragX, kDragTop, kDragX, kDragBottom);
        EXPECT_GT(changeFrom(from, 1000, kViewLeft, kViewTop, kViewRight, kViewBottom), 1000) << step;
        shot(*person, step);
        return look();
    }
};

TEST_F(SetupViewsTourTest, TheViewsAndLensMenusSaveAndBringBackAViewAndTheMaterialSetUpViewAnswers) {
    // The text selected, for the material set-up view later; the camera page.
    at(kOnTextX, kOnTextY);
    at(kCameraModeX, kModeY);

    // "Front", then "Wide Angle (28mm)" below the lens menu's separator: the view turns, then widens.
    qxhost::ArgbImage before = look();
    pick(kViewsX, kViewsY, 0, 0, "views-front");
    EXPECT_GT(changeFrom(before, 3000, kViewLeft, kViewTop, kViewRight, kViewBottom), 3000);
    before = look();
    pick(kLensX, kLensY, 2, 1, "lens-wide-angle");
    EXPECT_GT(changeFrom(before, 3000, kViewLeft, kViewTop, kViewRight, kViewBottom), 3000);
    shot(*person, "wide-angle");

    // The camera dollied away; "Fit All" brings the text back to fill the view.
    at(kDollyX, kModeY);
    const qxhost::ArgbImage away = dragDown(steadyLook(), "dollied-away");
    pick(kViewsX, kViewsY, 8, 1, "views-fit-all");
    EXPECT_GT(changeFrom(away, 3000, kViewLeft, kViewTop, kViewRight, kViewBottom), 3000);
    shot(*person, "fitted");
    const qxhost::ArgbImage fitted = steadyLook();

    // "Save View..." asks for a name in a dialog of its own; the view is kept under the name typed.
    {
        const std::vector<Window> shown = person->shown();
        pick(kViewsX, kViewsY, 10, 1, "views-save-view");
        ASSERT_FALSE(HasFatalFailure());
        const Window name = person->appeared(shown);
        ASSERT_NE(name, 0u) << fileText(err);
        ASSERT_TRUE(person->keyboardOn(name));
        person->clickOn(name, kNameFieldX, kNameFieldY);
        person->type("fitted");
        shot(*person, "view-name");
        person->clickOn(name, kNameOkX, kNameOkY);
        EXPECT_TRUE(person->gone(name));
        person->settled(setup);
    }

    // Dollied away again, the saved view, now listed above the commands, brings the view back as it was saved.
    const qxhost::ArgbImage awayAgain = dragDown(fitted, "dollied-again");
    pick(kViewsX, kViewsY, 8, 1, "views-saved-view");
    EXPECT_GT(changeFrom(awayAgain, 3000, kViewLeft, kViewTop, kViewRight, kViewBottom), 3000);
    shot(*person, "saved-view-back");
    EXPECT_LT(nearFrom(fitted, 100, kViewLeft, kViewTop, kViewRight, kViewBottom), 100);

    // The material set-up view: the text's edge profiles on white in place of the scene, the palette below with the
    // strip of its commands.
    const qxhost::ArgbImage scene = steadyLook();
    at(kMaterialSetUpX, kBoxY);
    EXPECT_GT(changeFrom(scene, 20000, kViewLeft, kViewTop, kViewRight, kViewBottom), 20000);
    shot(*person, "material-set-up");
    const qxhost::ArgbImage profiles = steadyLook();
    // Its own dolly moves its camera away; its "Fit All" brings the profiles back as they were first shown.
    at(kProfileDollyX, kStripY);
    const qxhost::ArgbImage profilesAway = dragDown(look(), "profiles-dollied");
    pick(kPaletteCommandsX, kStripY, 1, 0, "palette-fit-all");
    EXPECT_GT(changeFrom(profilesAway, 1000, kViewLeft, kViewTop, kViewRight, kViewBottom), 1000);
    EXPECT_LT(nearFrom(profiles, 100, kViewLeft, kViewTop, kViewRight, kViewBottom), 100);
    // "Clear all Splits"; then the first well picked and "Delete Selected Materials" empties it.
    pick(kPaletteCommandsX, kStripY, 0, 0, "palette-clear-splits");
    at(kFirstWellX, kFirstWellY);
    before = steadyLook();
    pick(kPaletteCommandsX, kStripY, 3, 1, "palette-delete-materials");
    EXPECT_GT(changeFrom(before, 500, kPaletteLeft, kPaletteTop, kPaletteRight, kPaletteBottom), 500);
    shot(*person, "materials-deleted");

    // "Scene Preview" shows the scene again.
    before = steadyLook();
    at(kScenePreviewX, kBoxY);
    EXPECT_GT(changeFrom(before, 20000, kViewLeft, kViewTop, kViewRight, kViewBottom), 20000);
    shot(*person, "scene-again");

    // Ok writes the saved view with its lens.
    ok();
    ASSERT_FALSE(HasFatalFailure());
    const std::string written = fileText(project);
    EXPECT_EQ(original.find("Name \"fitted\""), std::string::npos);
    const size_t saved = written.find("Name \"fitted\"");
    ASSERT_NE(saved, std::string::npos);
    EXPECT_EQ(written.find("Lens-type \"2\"", saved), written.find("Lens-type", saved));
    closePanel();
}

} // namespace
