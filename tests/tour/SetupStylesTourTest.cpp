// A person's tour of the Set-Up command's object styles at a display of its own, mouse and keys only: the object
// styles' bin with every item of its "Swatch/Library..." menu (save, apply, remove, duplicate, select the unused,
// delete, save the bin, clear it, load and append a library, with the boxes that ask about names the scene already
// has), then "Clear Objects" undone and redone, and Ok.
#include "tests/tour/SetupTour.h"

namespace {

using namespace qxtest;

// The object page's "Clear Objects" (client points).
constexpr int kClearObjectsX = 65, kClearObjectsY = 344;

class SetupStylesTourTest : public SetupTour {
protected:
    SetupStylesTourTest() : SetupTour("setup-styles") {}
};

TEST_F(SetupStylesTourTest, EveryItemOfTheObjectStyleBinAnswersThePersonAndClearObjectsUndoes) {
    // The object styles' bin, with the text selected: the text's style saved, applied, duplicated; the unused ones
    // selected and deleted; the bin saved, cleared, loaded and appended; the style taken off the text.
    at(kOnTextX, kOnTextY);
    at(kObjectStylesTabX, kTabY);
    const qxhost::ArgbImage emptyStyleBin = steadyLook();
    pick(kBinMenuX, kBinMenuY, 0, 0, "style-bin-menu");
    EXPECT_GT(changeFrom(emptyStyleBin, 1000), 1000);
    pick(kBinMenuX, kBinMenuY, 1, 0, "apply-object-style");
    pick(kBinMenuX, kBinMenuY, 3, 1, "duplicate-object-style");
    pick(kBinMenuX, kBinMenuY, 8, 2, "save-style-bin");
    answerFileDialog("Save As", scratch / "tour-styles", "save-style-dialog");
    const std::vector<fs::path> stylesLibrary = writtenFiles(scratch, "tour-styles");
    ASSERT_EQ(stylesLibrary.size(), 1u);
    pick(kBinMenuX, kBinMenuY, 4, 1, "select-unused-styles");
    pick(kBinMenuX, kBinMenuY, 5, 1, "delete-object-styles");
    shot(*person, "styles-deleted");
    pick(kBinMenuX, kBinMenuY, 9, 2, "clear-style-bin");
    EXPECT_LT(nearFrom(emptyStyleBin, 500), 500);
    pick(kBinMenuX, kBinMenuY, 6, 2, "load-style-library");
    answerFileDialog("Open", stylesLibrary[0], "load-style-dialog");
    renameNew("load-style-conflict", 2);
    EXPECT_GT(changeFrom(emptyStyleBin, 1000), 1000);
    qxhost::ArgbImage before = look();
    pick(kBinMenuX, kBinMenuY, 7, 2, "append-style-library");
    answerFileDialog("Open", stylesLibrary[0], "append-style-dialog");
    renameNew("append-style-conflict", 2);
    EXPECT_GT(changeFrom(before, 1000), 1000);
    pick(kBinMenuX, kBinMenuY, 2, 0, "remove-object-style");

    // "Clear Objects" empties the view; Undo brings the text back, Redo takes it away again.
    const qxhost::ArgbImage withText = look();
    at(kClearObjectsX, kClearObjectsY);
    shot(*person, "objects-cleared");
    const qxhost::ArgbImage cleared = look();
    const int clearing = changedPixels(withText, cleared, kViewLeft, kViewTop, kViewRight, kViewBottom);
    EXPECT_GT(clearing, 3000);
    clickAndSettle(kUndoX, kButtonsY);
    EXPECT_LT(nearFrom(withText, clearing / 20, kViewLeft, kViewTop, kViewRight, kViewBottom), clearing / 20);
    shot(*person, "clear-undone");
    clickAndSettle(kRedoX, kButtonsY);
    EXPECT_LT(nearFrom(cleared, clearing / 20, kViewLeft, kViewTop, kViewRight, kViewBottom), clearing / 20);

    // Ok writes the project without its objects.
    ok();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(original.find("begin ObjectX\n"), std::string::npos);
    EXPECT_EQ(fileText(project).find("begin ObjectX\n"), std::string::npos);
    closePanel();
}

} // namespace
