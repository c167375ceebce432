// A person's tour of the Set-Up command's materials at a display of its own, mouse and keys only: the material
// commands, a map well's picture dialog and the layer-map pop-up beside it, every item of the material bin's
// "Swatch/Library..." menu (with the box that asks about names the scene already has), a new red material dropped from
// the bin onto the text in the viewer, the offer of a copy when a swatch already in the bin is filed again, the
// question whether a load keeps the swatches the scene uses, and Ok.
#include "tests/tour/SetupTour.h"

namespace {

using namespace qxtest;

// The material page's "Material Commands" pop-up, its colour well, and the bump map's well, box and layer-map
// pop-up (the box around them).
constexpr int kMaterialCommandsX = 570, kMaterialCommandsY = 226;
constexpr int kMaterialColourX = 373, kMaterialColourY = 253;
constexpr int kBumpWellX = 479, kBumpWellY = 337;
constexpr int kBumpLayerMapX = 520, kBumpLayerMapY = 344;
constexpr int kBumpLeft = 458, kBumpTop = 318, kBumpRight = 545, kBumpBottom = 356;
// The second and third buttons of a question ("No", "Yes"), in its whole window.
constexpr int kNoX = 178, kNoY = 146;
constexpr int kYesX = 288, kYesY = 146;
// The material editor's large swatch, the bin's third cell, and the bin (client points).
constexpr int kLargeSwatchX = 588, kLargeSwatchY = 270;
constexpr int kThirdCellX = 473;
constexpr int kBinLeft = 323, kBinTop = 21, kBinRight = 639, kBinBottom = 215;

class SetupMaterialsTourTest : public SetupTour {
protected:
    SetupMaterialsTourTest() : SetupTour("setup-materials") {}
};

TEST_F(SetupMaterialsTourTest, EveryMaterialCommandAndBinItemAnswersThePersonAndASwatchDropsOnTheText) {
    const fs::path picture = scratch / "bump.tga";
    fs::copy_file(fs::path(QX_TEST_DATA) / "render" / "images" / "200x32_rgb_bl_rle.tga", picture);
    // The text selected, its materials in the palette, the material page.
    at(kOnTextX, kOnTextY);
    at(kPaletteBoxX, kPaletteBoxY);
    at(kMaterialsTabX, kTabY);
    shot(*person, "materials-tab");

    // A bump map for the edited material: a double click on its well asks for the picture, which the well then
    // shows, its box ticked; the layer-map pop-up beside the well takes it away again with "No Layer Map".
    const qxhost::ArgbImage noBump = look();
    person->doubleClick(setup, kSetupWidth, kSetupHeight, kBumpWellX, kBumpWellY);
    answerFileDialog("Open", picture, "bump-map-dialog");
    shot(*person, "bump-map-chosen");
    EXPECT_GT(changeFrom(noBump, 300, kBumpLeft, kBumpTop, kBumpRight, kBumpBottom), 300);
    pick(kBumpLayerMapX, kBumpLayerMapY, 0, 0, "layer-map-popup");
    EXPECT_LT(nearFrom(noBump, 50, kBumpLeft, kBumpTop, kBumpRight, kBumpBottom), 50);

    // A material saved to the bin and duplicated there, the material duplicated, its map cleared; the bin's unused
    // materials selected and deleted, the bin saved, cleared, loaded and appended.
    const qxhost::ArgbImage emptyMaterialBin = steadyLook();
    pick(kMaterialCommandsX, kMaterialCommandsY, 2, 0, "save-material");
    EXPECT_GT(changeFrom(emptyMaterialBin, 1000), 1000);
    pick(kMaterialCommandsX, kMaterialCommandsY, 1, 0, "duplicate-material");
    pick(kMaterialCommandsX, kMaterialCommandsY, 3, 0, "clear-map");
    at(kGridSwatchX, kGridSwatchY);
    qxhost::ArgbImage before = look();
    pick(kBinMenuX, kBinMenuY, 0, 0, "duplicate-swatch");
    EXPECT_GT(changeFrom(before, 1000), 1000);
    pick(kBinMenuX, kBinMenuY, 5, 1, "save-material-bin");
    answerFileDialog("Save As", scratch / "tour-materials", "save-material-dialog");
    const std::vector<fs::path> materialsLibrary = writtenFiles(scratch, "tour-materials");
    ASSERT_EQ(materialsLibrary.size(), 1u);
    pick(kBinMenuX, kBinMenuY, 1, 0, "select-unused-materials");
    pick(kBinMenuX, kBinMenuY, 2, 0, "delete-materials");
    shot(*person, "materials-deleted");
    pick(kBinMenuX, kBinMenuY, 6, 1, "clear-material-bin");
    EXPECT_LT(nearFrom(emptyMaterialBin, 500), 500);
    pick(kBinMenuX, kBinMenuY, 3, 1, "load-material-library");
    answerFileDialog("Open", materialsLibrary[0], "load-material-dialog");
    EXPECT_GT(changeFrom(emptyMaterialBin, 1000), 1000);
    before = look();
    pick(kBinMenuX, kBinMenuY, 4, 1, "append-material-library");
    answerFileDialog("Open", materialsLibrary[0], "append-material-dialog");
    renameNew("append-material-conflict", 1);
    shot(*person, "materials-appended");
    EXPECT_GT(changeFrom(before, 1000), 1000);

    // A new material, made red in the colour chooser, saved to the emptied bin and dragged from there onto the text
    // in the viewer: the text turns red.
    pick(kBinMenuX, kBinMenuY, 6, 1, "clear-bin-for-red");
    pick(kMaterialCommandsX, kMaterialCommandsY, 0, 0, "new-material");
    // The edited material, no longer in the bin and used by no object, is offered to be kept there: "No".
    if (!HasFatalFailure()) {
        const Window keep = person->find("Quendrix");
        ASSERT_NE(keep, 0u) << fileText(err);
        shot(*person, "keep-offer");
        person->clickOn(keep, kNoX, kNoY);
        EXPECT_TRUE(person->gone(keep));
        person->settled(setup);
    }
    person->click(setup, kSetupWidth, kSetupHeight, kMaterialColourX, kMaterialColourY);
    const Window red = person->find("Color");
    ASSERT_NE(red, 0u) << fileText(err);
    ASSERT_TRUE(person->keyboardOn(red));
    for (const char* value : {"220", "30", "30"}) {
        person->type(value);
        person->key("Tab");
    }
    person->key("Return");
    EXPECT_TRUE(person->gone(red));
    person->settled(setup);
    pick(kMaterialCommandsX, kMaterialCommandsY, 2, 0, "save-red");
    const qxhost::ArgbImage beforeDrop = look();
    person->drag(setup, kSetupWidth, kSetupHeight, kGridSwatchX, kGridSwatchY, kOnTextX, kOnTextY);
    person->settled(setup);
    shot(*person, "red-dropped-on-text");
    EXPECT_GT(changeFrom(beforeDrop, 2000, kViewLeft, kViewTop, kViewRight, kViewBottom), 2000);

    // The edited red dragged from the large swatch into the bin again: a box offers to make a copy, "Yes" files it.
    before = steadyLook();
    person->drag(setup, kSetupWidth, kSetupHeight, kLargeSwatchX, kLargeSwatchY, kThirdCellX, kGridSwatchY);
    if (!HasFatalFailure()) {
        const Window copy = person->find("Quendrix");
        ASSERT_NE(copy, 0u) << fileText(err);
        shot(*person, "copy-offer");
        person->clickOn(copy, kYesX, kYesY);
        EXPECT_TRUE(person->gone(copy));
        person->settled(setup);
    }
    EXPECT_GT(changeFrom(before, 500, kBinLeft, kBinTop, kBinRight, kBinBottom), 500);
    shot(*person, "copy-filed");
    // The bin saved, then loaded in its place: a box asks whether the swatches the scene uses stay; "Yes" keeps them,
    // and the library's names the scene already has are renamed.
    pick(kBinMenuX, kBinMenuY, 5, 1, "save-copies-bin");
    answerFileDialog("Save As", scratch / "tour-copies", "save-copies-dialog");
    const std::vector<fs::path> copiesLibrary = writtenFiles(scratch, "tour-copies");
    ASSERT_EQ(copiesLibrary.size(), 1u);
    before = steadyLook();
    pick(kBinMenuX, kBinMenuY, 3, 1, "load-copies-library");
    if (!HasFatalFailure()) {
        const Window keep = person->find("Quendrix");
        ASSERT_NE(keep, 0u) << fileText(err);
        shot(*person, "keep-used-prompt");
        person->clickOn(keep, kYesX, kYesY);
        EXPECT_TRUE(person->gone(keep));
    }
    answerFileDialog("Open", copiesLibrary[0], "load-copies-dialog");
    renameNew("load-copies-conflict", 1);
    shot(*person, "copies-loaded");
    EXPECT_GT(changeFrom(before, 500, kBinLeft, kBinTop, kBinRight, kBinBottom), 500);

    ok();
    closePanel();
}

} // namespace
