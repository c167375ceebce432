// A person's tour of the Set-Up command's light bins at a display of its own, mouse and keys only: the Lights tab's
// bin and the lighting styles' bin with every item of their "Swatch/Library..." menus (save, apply, duplicate,
// delete, save the bin, clear it, load and append a library, with the box that asks about names the scene already
// has), and Ok.
#include "tests/tour/SetupTour.h"

namespace {

using namespace qxtest;

// The light editor's "Light Commands..." pop-up, and the bins' side of the Set-Up window (client points).
constexpr int kLightCommandsX = 574, kLightCommandsY = 220;
constexpr int kBinLeft = 323, kBinTop = 21, kBinRight = 639, kBinBottom = 433;

class SetupLightsTourTest : public SetupTour {
protected:
    SetupLightsTourTest() : SetupTour("setup-lights") {}
};

TEST_F(SetupLightsTourTest, EveryItemOfTheLightAndLightingStyleBinsAnswersThePerson) {
    // The lights' bin: the light saved to it, the swatch applied and duplicated; the bin saved, the selected swatch
    // deleted, the bin cleared, the library loaded and appended.
    at(kLightModeX, kModeY);
    shot(*person, "lights-tab");
    const qxhost::ArgbImage emptyLightBin = steadyLook();
    pick(kLightCommandsX, kLightCommandsY, 0, 0, "save-light");
    EXPECT_GT(changeFrom(emptyLightBin, 1000), 1000);
    const qxhost::ArgbImage oneLight = look();
    at(kGridSwatchX, kGridSwatchY);
    pick(kBinMenuX, kBinMenuY, 0, 0, "apply-light-swatch");
    qxhost::ArgbImage before = look();
    pick(kBinMenuX, kBinMenuY, 1, 1, "duplicate-light-swatch");
    EXPECT_GT(changeFrom(before, 1000), 1000);
    pick(kBinMenuX, kBinMenuY, 5, 2, "save-light-bin");
    answerFileDialog("Save As", scratch / "tour-lights", "save-light-dialog");
    const std::vector<fs::path> lightLibrary = writtenFiles(scratch, "tour-lights");
    ASSERT_EQ(lightLibrary.size(), 1u);
    before = look();
    pick(kBinMenuX, kBinMenuY, 2, 1, "delete-light-swatches");
    EXPECT_GT(changeFrom(before, 500), 500);
    pick(kBinMenuX, kBinMenuY, 6, 2, "clear-light-bin");
    EXPECT_LT(nearFrom(emptyLightBin, 500), 500);
    pick(kBinMenuX, kBinMenuY, 3, 2, "load-light-library");
    answerFileDialog("Open", lightLibrary[0], "load-light-dialog");
    EXPECT_GT(changeFrom(emptyLightBin, 1000), 1000);
    before = look();
    pick(kBinMenuX, kBinMenuY, 4, 2, "append-light-library");
    answerFileDialog("Open", lightLibrary[0], "append-light-dialog");
    shot(*person, "lights-appended");

    // The lighting styles' bin: the lights saved as a style, applied, duplicated; the bin saved, the selected style
    // deleted, the bin cleared, the library loaded and appended.
    at(kLightingStylesTabX, kTabY);
    const qxhost::ArgbImage emptyLightingBin = steadyLook();
    pick(kBinMenuX, kBinMenuY, 0, 0, "lighting-bin-menu");
    EXPECT_GT(changeFrom(emptyLightingBin, 1000), 1000);
    const qxhost::ArgbImage oneLightingStyle = look();
    pick(kBinMenuX, kBinMenuY, 1, 0, "apply-lighting-style");
    pick(kBinMenuX, kBinMenuY, 2, 1, "duplicate-lighting-style");
    EXPECT_GT(changeFrom(oneLightingStyle, 1000), 1000);
    pick(kBinMenuX, kBinMenuY, 6, 2, "save-lighting-bin");
    answerFileDialog("Save As", scratch / "tour-lighting", "save-lighting-dialog");
    const std::vector<fs::path> lightingLibrary = writtenFiles(scratch, "tour-lighting");
    ASSERT_EQ(lightingLibrary.size(), 1u);
    before = look();
    pick(kBinMenuX, kBinMenuY, 3, 1, "delete-lighting-style");
    EXPECT_GT(changeFrom(before, 1000), 1000);
    pick(kBinMenuX, kBinMenuY, 7, 2, "clear-lighting-bin");
    EXPECT_LT(nearFrom(emptyLightingBin, 500, kBinLeft, kBinTop, kBinRight, kBinBottom), 500);
    pick(kBinMenuX, kBinMenuY, 4, 2, "load-lighting-library");
    answerFileDialog("Open", lightingLibrary[0], "load-lighting-dialog");
    EXPECT_GT(changeFrom(emptyLightingBin, 1000), 1000);
    before = look();
    pick(kBinMenuX, kBinMenuY, 5, 2, "append-lighting-library");
    answerFileDialog("Open", lightingLibrary[0], "append-lighting-dialog");
    renameNew("append-lighting-conflict", 1);
    shot(*person, "lighting-appended");
    EXPECT_GT(changeFrom(before, 1000), 1000);

    ok();
    closePanel();
}

} // namespace
