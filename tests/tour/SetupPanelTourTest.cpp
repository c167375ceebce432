// A person's tour of the Set-Up command's camera and lights pages and of the effect-controls panel at a display of
// its own, mouse and keys only: on the camera page the views menu's standard views and "Fit Selected", the renderer
// and anti-aliasing menus and the background colour well; on the lights page the light pop-up and a light switched;
// Ok; then on the panel its camera and light update buttons, its views menu, every item of its Object menu (a vector
// shape and a layer-cycling object made from art, a model imported, the objects exported), its set and light pop-ups,
// its help, and its Set-Up button, which opens the window again.
#include "tests/tour/SetupTour.h"

namespace {

using namespace qxtest;

// The camera page: the views menu, the renderer and anti-aliasing menus, the background well.
constexpr int kViewsX = 66, kViewsY = 291;
constexpr int kRendererX = 192, kRendererY = 271;
constexpr int kAntiAliasX = 192, kAntiAliasY = 291;
constexpr int kBackgroundX = 282, kBackgroundY = 314;
// The lights page: the light pop-up and "Turn On This Light".
constexpr int kLightPopupX = 222, kLightPopupY = 308;
constexpr int kLightOnX = 164, kLightOnY = 338;
// The colour chooser's fifth basic colour of the first row and its OK, in its whole window.
constexpr int kBlueCellX = 135, kBlueCellY = 52;
constexpr int kColourOkX = 47, kColourOkY = 293;
// The viewer inside the panel (client points), the panel's Set-Up button, and Cancel.
constexpr int kPanelViewLeft = 9, kPanelViewTop = 4, kPanelViewRight = 309, kPanelViewBottom = 204;
constexpr int kPanelSetupX = 302, kCancelX = 196;

class SetupPanelTourTest : public SetupTour {
protected:
    SetupPanelTourTest() : SetupTour("setup-panel") {}
};

TEST_F(SetupPanelTourTest, TheCameraAndLightsPagesAndEveryControlOfThePanelAnswerThePerson) {
    // The text picked in the viewer, for "Fit Selected" to frame.
    at(kOnTextX, kOnTextY);
    qxhost::ArgbImage before = look();

    // The camera page: the views menu's low left view and "Fit Selected"; 4 x 4 anti-aliasing,
    // the OpenGL renderer, and a blue background from the colour chooser.
    at(kCameraModeX, kModeY);
    before = look();
    pick(kViewsX, kViewsY, 4, 0, "views-low-left");
    EXPECT_GT(changeFrom(before, 3000, kViewLeft, kViewTop, kViewRight, kViewBottom), 3000);
    // "Fit Selected" is picked; what it does to the view is not checked here (see the screenshot).
    pick(kViewsX, kViewsY, 9, 1, "views-fit-selected");
    pick(kAntiAliasX, kAntiAliasY, 11, 0, "anti-aliasing-menu");
    pick(kRendererX, kRendererY, 1, 0, "renderer-menu");
    before = look();
    person->click(setup, kSetupWidth, kSetupHeight, kBackgroundX, kBackgroundY);
    ASSERT_FALSE(HasFatalFailure());
    const Window chooser = person->find("Color");
    ASSERT_NE(chooser, 0u) << fileText(err);
    person->clickOn(chooser, kBlueCellX, kBlueCellY);
    shot(*person, "background-colour");
    person->clickOn(chooser, kColourOkX, kColourOkY);
    EXPECT_TRUE(person->gone(chooser));
    person->settled(setup);
    shot(*person, "background-changed");
    EXPECT_GT(changeFrom(before, 5000), 5000);

    // The lights page: the light pop-up's "key" light.
    at(kLightModeX, kModeY);
    before = look();
    pick(kLightPopupX, kLightPopupY, 7, 0, "light-popup");
    EXPECT_GT(changeFrom(before, 100), 100);
    // "Light 1" switched: the panel's lights are its own after Ok, until its lights button takes these.
    pick(kLightPopupX, kLightPopupY, 1, 0, "light-1");
    at(kLightOnX, kLightOnY);
    shot(*person, "light-1-switched");

    ok();
    ASSERT_FALSE(HasFatalFailure());

    // The panel shows its own camera; its camera button takes the Set-Up window's, the views menu turns it to the
    // front, and the button takes the Set-Up window's camera back.
    onPanel(kPanelCameraModeX, kPanelModeY);
    const qxhost::ArgbImage panelCamera = lookAtPanel();
    onPanel(kUpdateCameraX, kPanelMenusY);
    EXPECT_GT(changeOf(panel, panelCamera, 3000, kPanelViewLeft, kPanelViewTop, kPanelViewRight, kPanelViewBottom),
              3000);
    shot(*person, "panel-camera-updated");
    const qxhost::ArgbImage setupCamera = lookAtPanel();
    pickOnPanel(kPanelPopupX, 0, 0, "panel-views-front");
    EXPECT_GT(changeOf(panel, setupCamera, 3000, kPanelViewLeft, kPanelViewTop, kPanelViewRight, kPanelViewBottom),
              3000);
    onPanel(kUpdateCameraX, kPanelMenusY);
    EXPECT_LT(nearOf(panel, setupCamera, 200, kPanelViewLeft, kPanelViewTop, kPanelViewRight, kPanelViewBottom), 200);

    // Its lights are its own too, until its lights button takes those of the Set-Up window, "Light 1" switched among
    // them.
    const qxhost::ArgbImage panelLights = lookAtPanel();
    onPanel(kUpdateLightsX, kPanelMenusY);
    EXPECT_GT(changeOf(panel, panelLights, 1000, kPanelViewLeft, kPanelViewTop, kPanelViewRight, kPanelViewBottom),
              1000);
    shot(*person, "panel-lights-updated");

    // Its Object menu imports the model; its set pop-up recentres the pivots, its light pop-up takes "Light 2"; "?"
    // shows the help, which a click closes.
    const std::string beforeImport = fileText(project);
    pickOnPanel(kPanelObjectMenuX, 2, 1, "panel-object-menu");
    {
        const Window open = person->find("Open");
        ASSERT_NE(open, 0u) << fileText(err);
        person->moveOn(open, 200, 100);
        ASSERT_TRUE(person->keyboardOn(open));
        person->type(model.string());
        shot(*person, "panel-import-dialog");
        person->key("Return");
        EXPECT_TRUE(person->gone(open));
    }
    person->settled(panel);
    shot(*person, "panel-imported");

    // The Object menu's other items: a vector shape object and a layer-cycling object, each from the art typed into
    // the Illustrator open dialog, then the objects exported through the save dialog.
    const fs::path art = scratch / "logo.ai";
    fs::copy_file(fs::path(QX_TEST_DATA).parent_path().parent_path() / "examples" / "logo.ai", art);
    const qxhost::ArgbImage panelBefore = lookAtPanel();
    pickOnPanel(kPanelObjectMenuX, 0, 0, "panel-vector-shape-menu");
    answerFileDialog("Open", art, "panel-vector-shape-dialog");
    EXPECT_GT(changeOf(panel, panelBefore, 100, kPanelViewLeft, kPanelViewTop, kPanelViewRight, kPanelViewBottom), 100);
    shot(*person, "panel-vector-shape");
    // The layer-cycling object is made from the same art, centred like the first, so it may lie exactly over it: the
    // written project below shows it was made.
    pickOnPanel(kPanelObjectMenuX, 1, 0, "panel-layer-cycling-menu");
    answerFileDialog("Open", art, "panel-layer-cycling-dialog");
    person->settled(panel);
    shot(*person, "panel-layer-cycling");
    pickOnPanel(kPanelObjectMenuX, 3, 1, "panel-export-menu");
    answerFileDialog("Save As", scratch / "panel-export", "panel-export-dialog");
    person->settled(panel);
    EXPECT_EQ(writtenFiles(scratch, "panel-export").size(), 1u);

    onPanel(kPanelObjectModeX, kPanelModeY);
    pickOnPanel(kPanelPopupX, 9, 1, "panel-set-popup");
    onPanel(kPanelLightModeX, kPanelModeY);
    pickOnPanel(kPanelPopupX, 1, 0, "panel-light-popup");
    onPanel(kPanelHelpX, kPanelMenusY);
    const Window help = person->find("Quendrix Help");
    ASSERT_NE(help, 0u) << fileText(err);
    shot(*person, "panel-help");
    person->clickOn(help, 200, 200);
    EXPECT_TRUE(person->gone(help));
    // The panel's Set-Up button opens the window again; Cancel closes it.
    onPanel(kPanelSetupX, kPanelMenusY);
    setup = person->find(kSetupTitle);
    ASSERT_NE(setup, 0u) << fileText(err);
    shot(*person, "setup-again");
    person->click(setup, kSetupWidth, kSetupHeight, kCancelX, kButtonsY);
    EXPECT_TRUE(person->gone(setup));
    person->settled(panel);
    closePanel();
    const std::string imported = fileText(project);
    EXPECT_NE(imported, beforeImport);
    EXPECT_NE(imported.find("box.obj"), std::string::npos);
    EXPECT_EQ(original.find("logo.ai"), std::string::npos);
    EXPECT_NE(imported.find("logo.ai"), std::string::npos);
    EXPECT_EQ(original.find("begin ProfileM"), std::string::npos);
    EXPECT_NE(imported.find("begin ProfileM"), std::string::npos);
}

} // namespace
