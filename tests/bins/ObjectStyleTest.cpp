// Object styles: the swatch block (description, out-of-date mark), the mark set by the object commands, drops on the
// viewer (only an extruded object takes a style, with one deep undo level), deleting (undo history cleared, unused
// styles purged), and libraries (every style of the bin in the scene block, blocks only for placed swatches, one
// question per kind of clash, a face never replaced by an incoming profile).
#include "bins/QuendObjectStyle.h"
#include "bins/QuendObjectStyleManager.h"
#include "bins/StyleBin.h"
#include "kt/geometry/ktPoint.h"
#include "kt/geometry/ktRect.h"
#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/io/DiskFile.h"
#include "scene/material/MaterialX.h"
#include "scene/object/ObjectP.h"
#include "scene/ports/ktPicture.h"
#include "scene/profile/Profile.h"
#include "scene/style/ObjectXStyle.h"
#include "setup/selection/SelectionState.h"
#include "setup/viewer/ObjectPicking.h"
#include "shapes/object/ObjectX.h"
#include "tests/bins/BinFixtures.h"
#include "tests/bins/MaterialFixtures.h"
#include "tests/bins/pages/MaterialPageFixture.h"
#include "tests/setup/kit/KitModalScript.h"
#include "tests/setup/kit/KitScenes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace qx::test {
namespace {

// The lines of a text that hold something, without their indentation.
std::vector<std::string> contentLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // An empty or all-space line gives npos and is dropped; a line with one leading space
        // gives 1 and is kept from there on. Since indentation is lost here, comparisons through
        // this helper check the order and wording of lines, not their nesting.
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos) lines.push_back(line.substr(first));
    }
    return lines;
}

// Members are built in the order written and destroyed in reverse, so the diagnostics capture is
// in place before the kit application starts and outlasts it. The scene and the manager come from
// that application, which is why the accessors ask for them on each call instead of storing
// references.
class ObjectStyles : public testing::Test {
protected:
    QuendObjectStyleManager& manager() { return *currentObjectStyleManager(); }
    StyleBin& bin() { return manager().bin(); }
    SceneX& scene() { return kit.scene(); }
    // Tests don't delete the result: the style is made in the scene and found there by name, and
    // the purge after a deletion takes it out once nothing uses it.
    ObjectXStyle* style(const char* name) { return new ObjectXStyle(&scene(), name, ObjectXStyle::kAllParts); }
    // "Save Object Style" of the style: a swatch at the first free row.
    QuendObjectStyle* saved(ObjectXStyle* s) {
        // With kReuse the swatch holds the very style passed in, not a duplicate, so tests may
        // compare the style pointers directly.
        auto* swatch = new QuendObjectStyle(&scene(), s, CopyMode::kReuse);
        // An ASSERT would not compile here, since gtest allows it only in functions that return
        // void. The pair -2, -2 asks for the first free cell.
        EXPECT_TRUE(bin().placeItem(swatch, -2, -2));
        return swatch;
    }
    int32_t undoLevels() {
        int32_t undos = 0, redos = 0;
        getUndoState(scene(), undos, redos);
        return undos;
    }
    // Returns 0 when the library was read and -1 when it was refused. With replace the file's
    // swatches take the place of the bin's; without it they are merged in, and clashing names
    // bring up questions.
    int32_t load(const std::string& path, bool replace) { return loadLibraryFile(manager(), path, replace); }

    DiagnosticsCapture quiet;
    kit::KitApplication kit{selectionSideOptions()};
    TempFolder folder;
};

TEST_F(ObjectStyles, APlacedSwatchWithADescriptionAndTheMarkWritesSixLines) {
    ObjectXStyle* gold = style("gold");
    QuendObjectStyle swatch(&scene());
    swatch.setName(gold->nameRef(), nullptr);
    // This sets the position alone and does not list the swatch in the bin, which is why the
    // swatch read back further down is item 0.
    swatch.setBinPosition(2, 0);
    swatch.setDescription("Bright \"metal\"");
    swatch.setNeedsUpdate(true);
    const std::string text = writeBlockToFile(swatch, folder.file("block.txt"));
    // Comparing the whole vector also catches an extra, missing or moved line. In the file the
    // inner quotes carry a backslash each: Bright "metal" is written as Bright \"metal\".
    EXPECT_EQ(contentLines(text), (std::vector<std::string>{"begin QuendObjectStyle", "Name \"gold\"",
                                                            "BinPosition 2 0", "Description \"Bright \\\"metal\\\"\"",
                                                            "NeedsUpdate 1", "end QuendObjectStyle"}));
    // Read back (a reader's swatch, which its "Name" line files into the bin): the same block, byte for byte.
    auto& back = dynamic_cast<QuendObjectStyle&>(*manager().makeReaderSwatch(&scene()));
    // The style must already be in the scene, because the block carries its name and not its
    // content.
    ASSERT_EQ(readBlockFromFile(back, folder.file("again.txt"), text), 0);
    EXPECT_EQ(bin().item(0), &back);
    EXPECT_EQ(back.description(), "Bright \"metal\"");
    EXPECT_TRUE(back.needsUpdate());
    // This comparison uses the raw text, so it also covers the indentation that contentLines
    // drops.
    EXPECT_EQ(writeBlockToFile(back, folder.file("third.txt")), text);
}

TEST_F(ObjectStyles, NeedsUpdateLinesReadAsWrittenAndAnUnreadableOneAsZero) {
    ObjectXStyle* gold = style("gold");
    struct Case {
        const char* line;
        bool mark;
    };
    for (const Case& c : {Case{"NeedsUpdate 1", true}, Case{"NeedsUpdate 0", false}, Case{"NeedsUpdate on", true},
                          Case{"NeedsUpdate what", false}}) {
        SCOPED_TRACE(c.line);
        auto& back = dynamic_cast<QuendObjectStyle&>(*manager().makeReaderSwatch(&scene()));
        // The mark is set beforehand so that a false result must come from the line being read and
        // not from the swatch's initial state.
        back.setNeedsUpdate(true);
        const std::string block =
            std::string(" begin QuendObjectStyle\n Name \"gold\"\n ") + c.line + "\n end QuendObjectStyle\n";
        (void)readBlockFromFile(back, folder.file("block.txt"), block);
        EXPECT_EQ(back.needsUpdate(), c.mark);
        // The name line comes before the mark, and the style it found must survive whatever the
        // mark line holds.
        EXPECT_EQ(back.style(), gold);
    }
}

TEST_F(ObjectStyles, ASwatchWhoseStyleIsGoneWritesNoBlockAndTheLibraryStaysReadable) {
    saved(style("gold"));
    QuendObjectStyle* orphan = saved(style("silver"));
    // The swatch is renamed after it was placed, so it still has a valid cell. The missing style
    // is then the reason it writes no block, not a missing position.
    orphan->setName(NameRef(globalNameRegistry(), "gone", nullptr), nullptr);
    EXPECT_FALSE(orphan->writesBlock());
    const std::string path = folder.file("styles.kts");
    ASSERT_EQ(manager().saveLibraryFile(path.c_str()), 0);
    const std::string text = fileText(path);
    EXPECT_EQ(text.find("Name \"gone\""), std::string::npos);
    // The first and last match coincide when there is a single block. They would also coincide if
    // there were none, so the count after loading is what shows that gold's block is present.
    EXPECT_EQ(text.find("begin QuendObjectStyle"), text.rfind("begin QuendObjectStyle"));
    // Replacing the bin makes the count depend on the file alone: two swatches before, one after.
    ASSERT_EQ(load(path, true), 0);
    EXPECT_EQ(bin().count(), 1);
}

TEST_F(ObjectStyles, TwoEditsMarkTheSwatchOnce) {
    QuendObjectStyle* swatch = saved(style("gold"));
    EXPECT_FALSE(swatch->needsUpdate());
    // The free function takes the style's name and reaches the swatch through the current manager,
    // so the edit commands need no swatch pointer.
    markObjectStyleNeedsUpdate("gold");
    markObjectStyleNeedsUpdate("gold");
    EXPECT_TRUE(swatch->needsUpdate());
    // A name without a swatch is ignored, and no swatch is created for it.
    manager().markNeedsUpdate("nothing of that name");
    EXPECT_EQ(bin().count(), 1);
}

TEST_F(ObjectStyles, SavingAStyleAgainReplacesItsSwatchAndThePictureIsTheDocksSize) {
    ObjectXStyle* gold = style("gold");
    QuendObjectStyle* first = saved(gold);
    // The arguments -1, -1 ask for no particular size, so the picture comes back at the swatch's
    // own 110 by 73.
    ASSERT_NE(first->thumbnail(-1, -1), nullptr);
    EXPECT_EQ(first->thumbnail(-1, -1)->width(), 110);
    EXPECT_EQ(first->thumbnail(-1, -1)->height(), 73);
    // Saving the same style again puts a new swatch object in the bin. From here on first is no
    // longer listed, and the test does not touch it again.
    QuendObjectStyle* second = saved(gold);
    EXPECT_EQ(bin().count(), 1);
    EXPECT_EQ(bin().item(0), second);
    // The replacement takes over row 0 and does not move on to row 1.
    EXPECT_EQ(second->row(), 0);
}

TEST_F(ObjectStyles, ACopyHasNoMarkKeepsDescriptionAndPictureAndOwnsAFreshStyle) {
    QuendObjectStyle* swatch = saved(style("gold"));
    swatch->setDescription("shiny");
    swatch->setNeedsUpdate(true);
    // A copy needs a style of its own, because the original's style is shared by reference. The
    // new style gets a free name made from the old one, gold becoming gold.1, and the swatch goes
    // to the next free row.
    QuendObjectStyle* copy = manager().addCopy(swatch, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->needsUpdate());
    EXPECT_EQ(copy->description(), "shiny");
    EXPECT_STREQ(copy->name(), "gold.1");
    EXPECT_NE(copy->style(), swatch->style());
    EXPECT_EQ(copy->row(), 1);
    ASSERT_NE(copy->thumbnail(-1, -1), nullptr);
    EXPECT_FALSE(copy->isThumbnailDirty());
}

TEST_F(ObjectStyles, ADropOnTheViewerTakesOnlyAnExtrudedObject) {
    const std::string font = kit::kitFont("dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(font.empty());
    ObjectX* word = kit::addTextObject(scene(), "word", "I", font);
    ASSERT_NE(word, nullptr);
    CameraX* camera = scene().findCamera("dflt_cam");
    ASSERT_NE(camera, nullptr);
    // The aspect must equal that of the client rectangle below, 300 / 200 = 1.5, so that picking
    // by pixel agrees with what the camera sees.
    camera->setAspect(1.5);
    applyCameraViewPreset(camera, 0);
    QuendObjectStyle* gold = saved(style("gold"));
    const ktRect client(0, 0, 300, 200);
    const ktPoint centre(150, 100);
    // Counted after the setup, so that a difference later comes from the drops alone.
    const int32_t before = undoLevels();

    // Empty space: nothing changes.
    manager().dropOnViewer(gold, client, ktPoint(1, 1));
    EXPECT_STREQ(word->styleRef().name(), "word style");
    EXPECT_EQ(undoLevels(), before);
    // An imported model in front of the word: nothing changes either.
    ObjectP* cube = kit::addCube(scene(), "cube", 400);
    ASSERT_NE(cube, nullptr);
    // The mesh was filled behind the object's back: its box is made again on the next request.
    cube->addStateFlags(ObjectP::kBoundsStale);
    const Vector3& eye = camera->eye();
    // Half the eye's position lies midway between the eye and the origin, which puts the cube in
    // front of the word on the central line of sight.
    cube->transform().setTranslate(Vector3(eye.x / 2, eye.y / 2, eye.z / 2));
    // Row 99 is the drop point seen from the bottom: y 100 in a view 200 high gives 200 - 1 - 100
    // = 99. The check makes sure the cube really hides the word, or the drop after it would prove
    // nothing.
    ASSERT_EQ(objectAtPixel(camera, 300, 200, 150, 99), cube);
    manager().dropOnViewer(gold, client, centre);
    EXPECT_STREQ(word->styleRef().name(), "word style");
    EXPECT_EQ(undoLevels(), before);

    scene().deleteMember(cube);
    // With the cube gone the same pixel hits the word, so the next drop differs from the last one
    // only in the object under it.
    ASSERT_EQ(objectAtPixel(camera, 300, 200, 150, 99), word);
    manager().dropOnViewer(gold, client, centre);
    EXPECT_STREQ(word->styleRef().name(), "gold");
    EXPECT_EQ(undoLevels(), before + 1);
    // The object shares the bin's style.
    EXPECT_EQ(scene().findObjectStyle("gold"), gold->style());

    // The viewer's rows count downward: a drop at row y picks the view's row h - 1 - y, counted from the bottom.
    int32_t top = -1;
    // Walks up column 150 until the row above no longer hits the word, which leaves top as the
    // word's highest row there. If it is 120, a drop at y 79 hits the word and one at y 78 passes
    // just over it.
    for (int32_t row = 100; row < 200 && top < 0; ++row)
        if (objectAtPixel(camera, 300, 200, 150, row + 1) != word) top = row;
    // A value of -1 means no edge was found, and 100 means the walk stopped on its first step;
    // neither gives a usable edge.
    ASSERT_GT(top, 100);
    QuendObjectStyle* silver = saved(style("silver"));
    // One row above the edge must miss. A conversion that is off by one row would make this drop
    // or the next one fail.
    manager().dropOnViewer(silver, client, ktPoint(150, 200 - 1 - (top + 1)));
    EXPECT_STREQ(word->styleRef().name(), "gold");
    manager().dropOnViewer(silver, client, ktPoint(150, 200 - 1 - top));
    EXPECT_STREQ(word->styleRef().name(), "silver");
}

TEST_F(ObjectStyles, DeletingClearsTheUndoHistoryAndPurgesStylesNothingUses) {
    ObjectXStyle* gold = style("gold");
    QuendObjectStyle* swatch = saved(gold);
    saved(style("silver"));
    // Puts a level into the history that has nothing to do with styles, so that the deletion has
    // something to clear.
    saveUndoObject(scene().light(0), false);
    ASSERT_GT(undoLevels(), 0);
    // A plain click leaves gold as the one selected swatch, and deleteItems works on the
    // selection.
    bin().clickSelect(swatch, false);
    manager().deleteItems(true);
    EXPECT_EQ(undoLevels(), 0);
    EXPECT_EQ(bin().count(), 1);
    // Once its swatch is gone nothing uses gold, so the purge removes it. Silver stays because its
    // swatch still holds it.
    EXPECT_EQ(scene().findObjectStyle("gold"), nullptr);
    EXPECT_NE(scene().findObjectStyle("silver"), nullptr);
    // Nothing selected: the history is still cleared.
    saveUndoObject(scene().light(0), false);
    // The deletion above took the selected swatch with it, so this call finds an empty selection.
    manager().deleteItems(true);
    EXPECT_EQ(undoLevels(), 0);
    EXPECT_EQ(bin().count(), 1);
}

TEST_F(ObjectStyles, ALibraryHoldsEveryStyleButBlocksOnlyForPlacedSwatches) {
    saved(style("gold"));
    QuendObjectStyle* hidden = saved(style("hidden"));
    // Unplacing changes the position alone: the swatch stays in the bin's list and its style stays
    // in use.
    hidden->setBinPosition(-1, -1);
    const std::string path = folder.file("styles.kts");
    ASSERT_EQ(manager().saveLibraryFile(path.c_str()), 0);
    const std::string text = fileText(path);
    EXPECT_NE(text.find("name \"ObjectStyleLib\""), std::string::npos);
    EXPECT_NE(text.find("begin ObjectXStyle"), std::string::npos);
    // Together with the missing swatch line tested below, this shows that the hidden style was
    // written by the scene block.
    EXPECT_NE(text.find("\"hidden\""), std::string::npos);
    // The search is case-sensitive, and the capital N tells a swatch block's line from the
    // lower-case name line of the scene block.
    EXPECT_NE(text.find("Name \"gold\""), std::string::npos);
    EXPECT_EQ(text.find("Name \"hidden\""), std::string::npos);
    EXPECT_EQ(text.find("begin QuendObjectStyle"), text.rfind("begin QuendObjectStyle"));
}

TEST_F(ObjectStyles, ClashesAskOncePerKindAndEachAnswerHolds) {
    auto* metal = new MaterialX(&scene(), "metal");
    (void)metal;
    for (const char* name : {"gold", "silver"}) {
        ObjectXStyle* s = style(name);
        // The style refers to its material by name, so the material is made first. Because both
        // styles use it, the library brings a material clash along with the two style clashes.
        s->setMaterial(1, "metal");
        saved(s);
    }
    const std::string path = folder.file("styles.kts");
    ASSERT_EQ(manager().saveLibraryFile(path.c_str()), 0);
    {
        // "Ignore new": the old swatches stay and none is added.
        kit::KitModalScript script;
        // The merge brings materials before styles.
        script.alert(3, "materials");
        // The number is the answer given: 1 replaces the old, 2 renames the new, 3 ignores the
        // new. One entry is enough for both gold and silver, because the answer is kept for the
        // rest of its kind.
        script.alert(3, "object styles");
        ASSERT_EQ(load(path, false), 0);
        // An empty remainder proves that both questions really came up; a question that was
        // skipped would leave its entry behind.
        EXPECT_TRUE(script.leftovers().empty());
        EXPECT_EQ(bin().count(), 2);
    }
    // "Rename new": both come again under free names, below the old rows.
    kit::KitModalScript script;
    script.alert(2, "materials");
    script.alert(2, "object styles");
    ASSERT_EQ(load(path, false), 0);
    EXPECT_TRUE(script.leftovers().empty());
    ASSERT_EQ(bin().count(), 4);
    ASSERT_NE(bin().itemAt(2, 0), nullptr);
    ASSERT_NE(bin().itemAt(3, 0), nullptr);
    // Renaming on a merge appends a bare number, gold1, unlike a copied swatch with its gold.1.
    // The old swatches hold rows 0 and 1, so the new ones go to rows 2 and 3.
    EXPECT_STREQ(bin().itemAt(2, 0)->name(), "gold1");
    EXPECT_STREQ(bin().itemAt(3, 0)->name(), "silver1");
}

// "Ignore new" answers for the clashing style alone: a style of the library that clashed with nothing still comes.
TEST_F(ObjectStyles, IgnoreNewLeavesTheClashingStyleAndStillAddsTheOthers) {
    saved(style("gold"));
    QuendObjectStyle* bronze = saved(style("bronze"));
    const std::string path = folder.file("styles.kts");
    ASSERT_EQ(manager().saveLibraryFile(path.c_str()), 0);
    // The swatch has to go before the purge, since a style still held by a swatch counts as used.
    // Afterwards bronze exists in the file alone and cannot clash.
    bin().removeItem(bronze);
    scene().purgeUnused(1);
    ASSERT_EQ(scene().findObjectStyle("bronze"), nullptr);

    kit::KitModalScript script;
    script.alert(3, "object styles");
    ASSERT_EQ(load(path, false), 0);
    EXPECT_TRUE(script.leftovers().empty());
    ASSERT_EQ(bin().count(), 2);
    EXPECT_NE(bin().findByName("gold"), nullptr);
    EXPECT_NE(bin().findByName("bronze"), nullptr);
}

TEST_F(ObjectStyles, ReplaceOldPutsTheNewSwatchInTheOldRow) {
    QuendObjectStyle* gold = saved(style("gold"));
    gold->setDescription("from the library");
    const std::string path = folder.file("styles.kts");
    ASSERT_EQ(manager().saveLibraryFile(path.c_str()), 0);
    saved(style("other"));
    // These two placements swap the rows. Gold pushes other out of row 1 and leaves it unplaced,
    // then other gets row 0. The file still says row 0 for gold, so finding it at row 1 later
    // shows that the bin's current row wins.
    ASSERT_TRUE(bin().placeItem(gold, 1, 0));
    ASSERT_TRUE(bin().placeItem(bin().findByName("other"), 0, 0));
    // The text now differs from the file's, which lets the check below tell the library's swatch
    // from the old one.
    gold->setDescription("changed since");

    kit::KitModalScript script;
    script.alert(1, "object styles");
    ASSERT_EQ(load(path, false), 0);
    EXPECT_TRUE(script.leftovers().empty());
    ASSERT_EQ(bin().count(), 2);
    // The swatch is fetched anew from its cell, because the merge has put another object in place
    // of the one gold points to.
    auto* back = dynamic_cast<QuendObjectStyle*>(bin().itemAt(1, 0));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name(), "gold");
    EXPECT_EQ(back->description(), "from the library");
    EXPECT_TRUE(scene().findObjectStyle("gold")->isDefaultObject());
}

TEST_F(ObjectStyles, AnIncomingProfileNeverReplacesAnObjectsFace) {
    const std::string font = kit::kitFont("dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(font.empty());
    ObjectX* word = kit::addTextObject(scene(), "word", "A", font);
    ASSERT_NE(word, nullptr);
    ObjectXStyle* edged = style("edged");
    // The style's edge is the profile an object is built from.
    Profile* face = word->face();
    ASSERT_NE(face, nullptr);
    const std::string faceName = face->name();
    // Naming the word's own face as the edge makes the library carry a profile with the same name
    // as one in use by an object, so the merge has to deal with the clash.
    edged->setPerimProfile(faceName.c_str());
    saved(edged);
    const std::string path = folder.file("styles.kts");
    ASSERT_EQ(manager().saveLibraryFile(path.c_str()), 0);
    QuendObjectStyleManager::ClashAnswers answers;
    // The answers start empty, so this comes from the rule for faces and not from an earlier
    // reply. An object's face gives 4, which lies outside the three choices a user has; other
    // profiles give 2, rename the new one.
    EXPECT_EQ(manager().objectStyleConflictAnswer(answers, *face, *face), 4);
    // Takes the scene's first profile unless that is the face itself, in which case the comparison
    // is skipped.
    Profile* plain = scene().profile(0) != face ? scene().profile(0) : nullptr;
    if (plain != nullptr) {
        EXPECT_EQ(manager().objectStyleConflictAnswer(answers, *plain, *plain), 2);
    }

    kit::KitModalScript script;
    // A single question is scripted: the profile clash is settled without asking.
    script.alert(2, "object styles");
    ASSERT_EQ(load(path, false), 0);
    // The pointer shows that the face was not replaced, and the name shows that it was not renamed
    // either.
    EXPECT_EQ(word->face(), face);
    EXPECT_EQ(word->faceRef().name(), faceName);
}

TEST_F(ObjectStyles, ABadLibraryChangesNothingEvenWhenItWouldReplaceTheBin) {
    saved(style("gold"));
    const std::string bad = folder.file("bad.kts");
    // The scene block is complete and the error comes after it, so the reader fails when part of
    // the file has already been read. The bin and the history must still be untouched.
    writeWhole(bad, " begin SceneX\n name \"ObjectStyleLib\"\n end SceneX\n begin Nonsense\n");
    saveUndoObject(scene().light(0), false);
    EXPECT_EQ(load(bad, true), -1);
    EXPECT_EQ(bin().count(), 1);
    EXPECT_GT(undoLevels(), 0);
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

// The fuzz target's seed is a real library: it reads whole.
TEST_F(ObjectStyles, TheFuzzSeedReadsWhole) {
    // Merging into the empty bin raises no clash, so no answers are scripted.
    ASSERT_EQ(load(std::string(QX_TEST_DATA) + "/../bins/ObjectStyleLibraryFuzzSeed.kts", false), 0);
    ASSERT_EQ(bin().count(), 1);
    auto* gold = dynamic_cast<QuendObjectStyle*>(bin().itemAt(0, 0));
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->description(), "Bright \"metal\"");
    // The bin's swatch is a copy of the loaded one, and copies start without the mark.
    EXPECT_FALSE(gold->needsUpdate());
    ASSERT_NE(gold->style(), nullptr);
    EXPECT_DOUBLE_EQ(gold->style()->depth(), 20.0);
    // The unplaced style came along into the scene without a swatch.
    EXPECT_NE(scene().findObjectStyle("hidden"), nullptr);
}

} // namespace
} // namespace qx::test
