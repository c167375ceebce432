// The material manager's own operations: the drops of the material docks (with and without the copy request), the
// keep and copy offers, selecting unused swatches, deleting swatches, and drops on the viewer.
#include "tests/bins/MaterialFixtures.h"

#include "kt/geometry/ktPoint.h"
#include "kt/geometry/ktRect.h"
#include "kt/window/ktEvent.h"
#include "scene/camera/CameraX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/material/ImageMap.h"
#include "scene/object/ObjectP.h"
#include "setup/prefs/QuendPreferences.h"
#include "setup/selection/SelectionState.h"
#include "setup/viewer/ObjectPicking.h"
#include "tests/setup/kit/KitModalScript.h"
#include "tests/setup/kit/KitScenes.h"
#include "tests/support/EachCase.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace qx {
namespace {

// A dock whose drag can be given the copy request.
class TestDock : public SwatchDock {
public:
    using SwatchDock::SwatchDock;
    // Writes the inherited flag directly, so a test can ask for a copy without sending a mouse
    // press. The flag stays as set until the next call, which is why a test that reuses a dock for
    // a plain drop first sets it back to false.
    void setCopyRequest(bool on) { altAtPress_ = on; }
};

// The editor's large dock and bin docks and the palette's wells, as the pages would lay them out.
class Pages : public MaterialPages {
public:
    // The window has to exist before the docks, because each dock takes it as its parent. The
    // docks start without the bin's swatches; refreshEditorBin() fills them.
    Pages(StyleBin& bin, SceneX& scene) : bin_(bin) {
        selectionState.setScene(&scene);
        top = std::make_unique<ktWindow>(ktRect(0, 0, 600, 400), nullptr, "material pages", true, false, false);
        top->create();
        large = std::make_unique<TestDock>(ktRect(10, 10, 110, 110), top.get(), QuendMaterialManager::kLargeDockId,
                                           SwatchDock::kMaterialKind, true, true);
        // Fifteen docks in three rows of five, each 40 pixels square. Dock 7 is row 1, column 2
        // and covers (200, 50) to (240, 90); its id is the first bin dock id plus 7.
        for (int32_t i = 0; i < 15; ++i)
            binDocks[static_cast<size_t>(i)] = std::make_unique<TestDock>(
                ktRect(120 + 40 * (i % 5), 10 + 40 * (i / 5), 160 + 40 * (i % 5), 50 + 40 * (i / 5)), top.get(),
                QuendMaterialManager::kFirstBinDockId + i, SwatchDock::kMaterialKind, true, false);
        for (int32_t i = 0; i < 6; ++i)
            wells[static_cast<size_t>(i)] = std::make_unique<TestDock>(
                ktRect(10 + 40 * i, 200, 50 + 40 * i, 240), top.get(), QuendMaterialManager::kFirstWellId + i,
                SwatchDock::kMaterialKind, true, true);
    }
    // The docks were built with a raw pointer to the window, so they are destroyed first and the
    // window last.
    ~Pages() override {
        for (auto& w : wells) w.reset();
        for (auto& d : binDocks) d.reset();
        large.reset();
        top.reset();
    }
    QuendMaterialStyle* editedSwatch() override { return edited; }
    // The swatch must not be null, since its name is logged first. The bin is left alone; only the
    // edited pointer and the large dock change.
    void loadMaterial(QuendMaterialStyle* swatch) override {
        log.push_back(std::string("load ") + swatch->name());
        edited = swatch;
        large->setItem(swatch, false);
    }
    // Handled as an ordinary load, so a swatch that takes over the editor shows up both in the
    // edited pointer and as a "load" entry in the log.
    void replaceEditedSwatch(QuendMaterialStyle* swatch) override { loadMaterial(swatch); }
    int32_t editorScrollRow() override { return scroll; }
    // Copies the bin's cells into the docks, starting at the scroll row: with scroll 2, dock 7
    // shows cell (3, 2). The docks do not follow the bin by themselves, so a test calls this after
    // placing or moving a swatch and before dragging from the dock that should hold it.
    void refreshEditorBin() override {
        for (int32_t i = 0; i < 15; ++i)
            binDocks[static_cast<size_t>(i)]->setItem(bin_.itemAt(scroll + i / 5, i % 5), false);
    }
    // Compares names, not pointers, so a different swatch object of the same name also counts as
    // used. Empty wells are skipped.
    bool paletteUsesMaterial(const QuendBinItem* swatch) override {
        for (auto& w : wells)
            if (w->item() != nullptr && std::string(w->item()->name()) == swatch->name()) return true;
        return false;
    }
    // A null swatch empties the well and is logged as "none". The entry carries the well's id, not
    // its index.
    void setWell(SwatchDock* well, QuendMaterialStyle* swatch) override {
        well->setItem(swatch, false);
        log.push_back(std::string("well ") + std::to_string(well->id()) + " " + (swatch ? swatch->name() : "none"));
    }
    // Leaves only a log entry, by which the viewer tests tell a drop that hit an object from one
    // that missed.
    void refreshPalette() override { log.push_back("palette"); }
    SelectionState* selection() override { return &selectionState; }

    // Takes the visible row (0 to 2) and column (0 to 4), not the bin's row: the cell behind the
    // dock is the scroll row further down.
    TestDock& binDock(int32_t row, int32_t column) { return *binDocks[static_cast<size_t>(5 * row + column)]; }
    TestDock& well(int32_t i) { return *wells[static_cast<size_t>(i)]; }

    std::unique_ptr<ktWindow> top;
    std::unique_ptr<TestDock> large;
    std::array<std::unique_ptr<TestDock>, 15> binDocks;
    std::array<std::unique_ptr<TestDock>, 6> wells;
    // Not owned here. Null until a swatch is loaded, which is the state of an editor with nothing
    // in it.
    QuendMaterialStyle* edited = nullptr;
    // The bin row shown by the first row of docks.
    int32_t scroll = 0;
    SelectionState selectionState;
    // The calls made on the pages, in order. Tests compare it whole, so they clear it between
    // steps.
    std::vector<std::string> log;

private:
    StyleBin& bin_;
};

// Gives each test fresh pages connected to the manager, with the swatches coming from the base
// fixture's bin and scene.
class Manager : public test::MaterialBinTest {
protected:
    void SetUp() override {
        pages = std::make_unique<Pages>(bin(), scene());
        manager().setPages(pages.get());
    }
    // The manager holds a plain pointer to the pages, so it is taken away before they are
    // destroyed.
    void TearDown() override {
        manager().setPages(nullptr);
        pages.reset();
    }
    // A swatch shown where the pages would show it.
    QuendMaterialStyle* placed(const char* name, int32_t row, int32_t column) {
        // The refresh is what puts the swatch into a dock, and the drops start from docks. With
        // scroll 0, only rows 0 to 2 have a dock to show it.
        QuendMaterialStyle* s = swatch(name, row, column);
        pages->refreshEditorBin();
        return s;
    }
    // Files the swatch without a cell (-1, -1) and sets the dock itself instead of going through
    // setWell(), so the log stays empty for the drop under test.
    QuendMaterialStyle* inWell(const char* name, int32_t well) {
        QuendMaterialStyle* s = swatch(name, -1, -1);
        pages->well(well).setItem(s, false);
        return s;
    }
    std::unique_ptr<Pages> pages;
};

// Follows one swatch through a move, a copy and a move in a scrolled bin. After both the first
// move and the copy, the swatch that landed is the only one selected.
TEST_F(Manager, BinSwatchDroppedOnAnEmptyBinDockMovesThereOrWithCopyRequestCopies) {
    QuendMaterialStyle* gold = placed("gold", 0, 0);
    EXPECT_TRUE(manager().onDockDrop(&pages->binDock(0, 0), &pages->binDock(0, 2)));
    EXPECT_EQ(gold->row(), 0);
    EXPECT_EQ(gold->column(), 2);
    EXPECT_EQ(bin().count(), 1);
    EXPECT_EQ(gold->selectionState(), 1);
    EXPECT_EQ(bin().selectedCount(), 1);
    // The move changed the bin only; without this refresh, dock (0, 2) would not hold gold for the
    // next drag.
    pages->refreshEditorBin();

    pages->binDock(0, 2).setCopyRequest(true);
    EXPECT_TRUE(manager().onDockDrop(&pages->binDock(0, 2), &pages->binDock(1, 1)));
    EXPECT_EQ(gold->row(), 0);
    EXPECT_EQ(gold->column(), 2);
    ASSERT_EQ(bin().count(), 2);
    QuendBinItem* copy = bin().itemAt(1, 1);
    ASSERT_NE(copy, nullptr);
    // The copy needs a name of its own, because materials and swatches are looked up by name. The
    // next line finds its material in the scene under that name.
    EXPECT_STRNE(copy->name(), "gold");
    EXPECT_NE(scene().findMaterial(copy->name()), nullptr);
    EXPECT_EQ(copy->selectionState(), 1);
    EXPECT_EQ(gold->selectionState(), 0);
    // The scroll row moves the cell a bin dock stands for.
    pages->scroll = 2;
    pages->refreshEditorBin();
    pages->binDock(0, 0).setCopyRequest(false);
    pages->large->setItem(nullptr, false);
    TestDock& source = pages->binDock(0, 0);
    // At scroll 2, dock (0, 0) stands for the empty cell (2, 0), so gold is put into it by hand.
    source.setItem(gold, false);
    // Dock row 1 plus scroll row 2 gives bin row 3; the column is not shifted.
    EXPECT_TRUE(manager().onDockDrop(&source, &pages->binDock(1, 3)));
    EXPECT_EQ(gold->row(), 3);
    EXPECT_EQ(gold->column(), 3);
}

// Button 1 files a copy and leaves the original in its cell, button 2 moves the original. The two
// outcomes are told apart by gold's column, the bin's count and the swatch left in the editor.
TEST_F(Manager, EditedSwatchDroppedOnABinDockAsksForACopyWhenAlreadyPlaced) {
    struct Case {
        int32_t button;
        bool copied;
    } cases[] = {{2, false}, {1, true}};
    test::eachCase(cases, [&](const Case& c) {
        // Both cases use the name "gold" and count swatches, so the bin is emptied and the unused
        // materials are purged before each.
        manager().clear();
        scene().purgeUnused(1);
        QuendMaterialStyle* gold = placed("gold", 0, 0);
        pages->loadMaterial(gold);
        kit::KitModalScript script;
        // Answers the alert containing this text with the given button. That no answer is left
        // over afterwards shows that the question was really asked.
        script.alert(c.button, "already in the bin");
        EXPECT_TRUE(manager().onDockDrop(pages->large.get(), &pages->binDock(0, 3)));
        EXPECT_TRUE(script.leftovers().empty());
        if (!c.copied) {
            EXPECT_EQ(gold->column(), 3);
            EXPECT_EQ(bin().count(), 1);
            EXPECT_EQ(pages->edited, gold);
        } else {
            EXPECT_EQ(gold->column(), 0);
            ASSERT_EQ(bin().count(), 2);
            // After a copy the editor carries on with the new swatch, so later edits no longer
            // reach the one in cell (0, 0).
            EXPECT_EQ(pages->edited, bin().itemAt(0, 3));
            EXPECT_NE(pages->edited, gold);
        }
    });
}

TEST_F(Manager, UnplacedEditedSwatchDroppedOnABinDockIsFiledWithoutAQuestion) {
    QuendMaterialStyle* gold = swatch("gold", -1, -1);
    pages->loadMaterial(gold);
    pages->scroll = 1;
    kit::KitModalScript script;
    // Dock row 1 plus scroll row 1 files the swatch in bin row 2. It had no cell before, so it is
    // the same swatch that gets placed: the count stays 1 and the editor keeps it.
    EXPECT_TRUE(manager().onDockDrop(pages->large.get(), &pages->binDock(1, 2)));
    EXPECT_TRUE(script.leftovers().empty());
    EXPECT_EQ(gold->row(), 2);
    EXPECT_EQ(gold->column(), 2);
    EXPECT_EQ(bin().count(), 1);
    EXPECT_EQ(pages->edited, gold);
}

TEST_F(Manager, WellToWellMovesOrWithCopyRequestFilesAnUnplacedCopy) {
    QuendMaterialStyle* red = inWell("red", 0);
    EXPECT_TRUE(manager().onDockDrop(&pages->well(0), &pages->well(3)));
    EXPECT_EQ(pages->well(3).item(), red);
    EXPECT_EQ(pages->well(0).item(), nullptr);
    // The target well is filled before the source well is emptied. The ids are the first well's
    // id, 10801, plus the index, so 10804 is well 3.
    EXPECT_EQ(pages->log, (std::vector<std::string>{"well 10804 red", "well 10801 none"}));
    pages->log.clear();

    pages->well(3).setCopyRequest(true);
    EXPECT_TRUE(manager().onDockDrop(&pages->well(3), &pages->well(4)));
    EXPECT_EQ(pages->well(3).item(), red);
    QuendBinItem* copy = pages->well(4).item();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, red);
    // The copy belongs to the bin but gets no cell, so it appears in the palette without taking up
    // room in the editor's bin.
    EXPECT_TRUE(bin().contains(copy));
    EXPECT_FALSE(copy->isPlaced());
}

// A drop with no target dock stands for a double click.
TEST_F(Manager, DoubleClickEditsTheSwatchAndWithCopyRequestCopiesItsValues) {
    QuendMaterialStyle* edited = placed("edited", 0, 1);
    pages->loadMaterial(edited);
    QuendMaterialStyle* gold = placed("gold", 0, 0);
    gold->material()->setTransparency(0.75);
    pages->binDock(0, 0).setCopyRequest(true);
    // With the copy request, gold's values go into the swatch being edited and the editor does not
    // change over to gold. The transparency of 0.75 set above is what makes the copy visible.
    EXPECT_TRUE(manager().onDockDrop(&pages->binDock(0, 0), nullptr));
    EXPECT_EQ(pages->edited, edited);
    EXPECT_DOUBLE_EQ(edited->material()->transparency(), 0.75);
    pages->binDock(0, 0).setCopyRequest(false);
    EXPECT_TRUE(manager().onDockDrop(&pages->binDock(0, 0), nullptr));
    EXPECT_EQ(pages->edited, gold);
    // A double click also clears the selection, whichever swatch it opens.
    EXPECT_EQ(bin().selectedCount(), 0);
    // An empty dock's double click changes nothing but the selection.
    bin().clickSelect(gold, false);
    EXPECT_TRUE(manager().onDockDrop(&pages->binDock(2, 4), nullptr));
    EXPECT_EQ(bin().selectedCount(), 0);
}

// The swatch about to leave the well has no cell and no object uses it, so the user is asked
// whether to keep it. Either way the dropped swatch ends up in the well.
TEST_F(Manager, DropOnAWellOfferToKeepItsUnusedUnplacedSwatch) {
    struct Case {
        int32_t button;
        bool kept;
    } cases[] = {{1, true}, {2, false}};
    test::eachCase(cases, [&](const Case& c) {
        manager().clear();
        scene().purgeUnused(1);
        pages->refreshEditorBin();
        // "first" and "gold" fill cells (0, 0) and (0, 1), so a kept swatch has to go to (0, 2),
        // the first free cell.
        placed("first", 0, 0);
        QuendMaterialStyle* old = inWell("old", 2);
        QuendMaterialStyle* gold = placed("gold", 0, 1);
        kit::KitModalScript script;
        script.alert(c.button, "(old) you are replacing");
        EXPECT_TRUE(manager().onDockDrop(&pages->binDock(0, 1), &pages->well(2)));
        EXPECT_TRUE(script.leftovers().empty());
        EXPECT_EQ(pages->well(2).item(), gold);
        // Keeping the swatch gives it a cell and marks its material as a default object, which
        // protects it from the purge. Otherwise it stays unplaced and unprotected.
        if (c.kept) {
            EXPECT_EQ(old->row(), 0);
            EXPECT_EQ(old->column(), 2);
            EXPECT_TRUE(old->material()->isDefaultObject());
        } else {
            EXPECT_EQ(old->row(), -1);
            EXPECT_FALSE(old->material()->isDefaultObject());
        }
    });
}

TEST_F(Manager, DropsOfOtherKindsAreRefused) {
    // A dock of another kind is tried both as source and as target, and the swatch in cell (0, 0)
    // must stay where it is.
    TestDock light(ktRect(300, 300, 340, 340), pages->top.get(), 10715, SwatchDock::kLightKind, true, false);
    placed("gold", 0, 0);
    EXPECT_FALSE(manager().onDockDrop(&light, &pages->binDock(0, 1)));
    EXPECT_FALSE(manager().onDockDrop(&pages->binDock(0, 0), &light));
    EXPECT_EQ(bin().itemAt(0, 0)->column(), 0);
}

TEST_F(Manager, SelectAllUnusedSkipsTheEditedAndTheWellsSwatches) {
    QuendMaterialStyle* edited = placed("edited", 0, 0);
    pages->loadMaterial(edited);
    inWell("shown", 1);
    QuendMaterialStyle* a = placed("a", 0, 1);
    QuendMaterialStyle* used = placed("used", 0, 2);
    QuendMaterialStyle* b = placed("b", 0, 3);
    ObjectP* cube = kit::addCube(scene(), "cube", 100);
    ASSERT_NE(cube, nullptr);
    // The cube takes the material by name into slot 0, which makes the scene count it as
    // referenced. The check that follows makes sure of this, since an unused "used" would be
    // selected.
    ASSERT_TRUE(pages->selectionState.setDockMaterialOf(cube, 0, *used->nameRef()));
    ASSERT_TRUE(scene().isReferenced(used->material()));
    manager().selectAllUnused();
    EXPECT_EQ(edited->selectionState(), 0);
    EXPECT_EQ(bin().findByName("shown")->selectionState(), 0);
    EXPECT_EQ(used->selectionState(), 0);
    // The selection state is the place in the order of selection, not a flag: "a" is 1 and "b",
    // two cells further on, is 2. Skipped swatches use up no number.
    EXPECT_EQ(a->selectionState(), 1);
    EXPECT_EQ(b->selectionState(), 2);
    EXPECT_EQ(bin().selectedCount(), 2);
    // The swatches' own protection is back.
    EXPECT_TRUE(a->material()->isDefaultObject());
}

// Two passes: first only the selection is deleted, then the whole bin. The edited swatch survives
// both, but loses its cell.
TEST_F(Manager, DeleteSelectedKeepsTheEditedUnplacedAndPurgesUnusedMaterialsAndUndo) {
    QuendMaterialStyle* edited = placed("edited", 0, 0);
    pages->loadMaterial(edited);
    placed("gone", 0, 1);
    placed("stays", 0, 2);
    bin().clickSelect(edited, true);
    bin().clickSelect(bin().findByName("gone"), true);
    // The renamed swatch must outlive the deletion under its new name, in the scene's materials as
    // well.
    bin().findByName("stays")->rename("still here");
    int32_t undos = 0, redos = 0;
    getUndoState(scene(), undos, redos);
    ASSERT_GT(undos, 0);
    manager().deleteItems(true);
    EXPECT_TRUE(bin().contains(edited));
    EXPECT_FALSE(edited->isPlaced());
    EXPECT_EQ(edited->selectionState(), 0);
    // The edited swatch's material keeps its protection although the swatch is no longer placed;
    // without it the purge could take the material out from under the editor.
    EXPECT_TRUE(edited->material()->isDefaultObject());
    EXPECT_EQ(bin().findByName("gone"), nullptr);
    EXPECT_EQ(scene().findMaterial("gone"), nullptr);
    EXPECT_NE(scene().findMaterial("still here"), nullptr);
    EXPECT_EQ(bin().selectedCount(), 0);
    getUndoState(scene(), undos, redos);
    // Deleting empties the undo list, so nothing done before it can be undone.
    EXPECT_EQ(undos, 0);
    // Clear Bin: everything but the edited swatch goes.
    manager().deleteItems(false);
    EXPECT_EQ(bin().count(), 1);
    // The one swatch left has no cell, so the bin has no rows.
    EXPECT_EQ(bin().rows(), 0);
}

TEST_F(Manager, DropOnTheViewerAssignsTheHitSlotOfTheObjectUnderThePixel) {
    ObjectP* cube = kit::addCube(scene(), "cube", 40);
    ASSERT_NE(cube, nullptr);
    // The mesh was filled behind the object's back: its box is made again on the next request.
    cube->addStateFlags(ObjectP::kBoundsStale);
    CameraX* camera = scene().findCamera("dflt_cam");
    ASSERT_NE(camera, nullptr);
    // The eye sits on the z axis and looks at the origin, and the aspect of 1.5 matches the 300 by
    // 200 view. The cube therefore covers the middle pixel (150, 100).
    camera->setMode(CameraBase::kLookAt);
    camera->setEye(Vector3(0, 0, 200));
    camera->setTarget(Vector3(0, 0, 0));
    camera->setAspect(1.5);
    QuendMaterialStyle* gold = placed("gold", 0, 0);
    // Far off the cube: nothing happens.
    manager().dropOnViewer(gold, ktRect(0, 0, 300, 200), ktPoint(2, 2));
    EXPECT_TRUE(pages->log.empty());
    manager().dropOnViewer(gold, ktRect(0, 0, 300, 200), ktPoint(150, 100));
    EXPECT_EQ(pages->log, (std::vector<std::string>{"palette"}));
    ASSERT_GT(cube->materialCount(), 0);
    EXPECT_STREQ(cube->materialRef(0)->name(), "gold");
    // A null swatch is ignored even over the cube: the log keeps its single entry.
    manager().dropOnViewer(nullptr, ktRect(0, 0, 300, 200), ktPoint(150, 100));
    EXPECT_EQ(pages->log.size(), 1u);

    // The viewer's rows count downward: a drop at row y picks the view's row h - 1 - y, counted from the bottom.
    // Find the cube's top row in the view's own counting, then drop just on it and just above it.
    int32_t top = -1;
    // Climbs the middle column from the centre and stops at the first row whose next row up
    // misses; a negative result means no object was hit.
    for (int32_t row = 100; row < 200 && top < 0; ++row) {
        MappedObject* hit = nullptr;
        if (applyToObjectAt(camera, 300, 200, 150, row + 1, hit) < 0) top = row;
    }
    ASSERT_GT(top, 100);
    pages->log.clear();
    // If the top row were 120, the row above it, 121, would be the drop row 200 - 1 - 121 = 78 and
    // must miss, while drop row 79 must hit. Counting off by one row would fail one of the two.
    manager().dropOnViewer(gold, ktRect(0, 0, 300, 200), ktPoint(150, 200 - 1 - (top + 1)));
    EXPECT_TRUE(pages->log.empty());
    manager().dropOnViewer(gold, ktRect(0, 0, 300, 200), ktPoint(150, 200 - 1 - top));
    EXPECT_EQ(pages->log, (std::vector<std::string>{"palette"}));
}

TEST_F(Manager, AddMaterialFilesOneUnplacedSwatchPerMaterial) {
    MaterialX* m = material("fresh", 0.2f);
    QuendMaterialStyle* first = manager().addMaterial(m);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isPlaced());
    EXPECT_EQ(first->material(), m);
    // Unplaced, the swatch gives up the protection from the purge.
    EXPECT_FALSE(m->isDefaultObject());
    // A second call for the same material must not file a second swatch. The test compares the
    // material and the count, not the swatch pointer.
    QuendMaterialStyle* again = manager().addMaterial(m);
    EXPECT_EQ(bin().count(), 1);
    EXPECT_EQ(again->material(), m);
}

TEST_F(Manager, SaveMaterialAsDefaultCopiesTheEditedSwatchWithItsMaps) {
    MaterialX* target = scene().findMaterial("defaultMtl");
    ASSERT_NE(target, nullptr);
    const double before = target->transparency();
    // Nothing in the editor: nothing changes.
    saveMaterialAsDefault();
    EXPECT_EQ(target->transparency(), before);
    QuendMaterialStyle* gold = placed("gold", 0, 0);
    // The editor counts in percent and the material in fractions, so 60 arrives in the default
    // material as 0.6.
    gold->setTransparency(60);
    ASSERT_TRUE(gold->setColorMap("|ExtMap2", nullptr));
    pages->loadMaterial(gold);
    saveMaterialAsDefault();
    EXPECT_DOUBLE_EQ(target->transparency(), 0.6);
    ASSERT_NE(target->colorMap(), nullptr);
    EXPECT_STREQ(target->colorMap()->name(), "|ExtMap2");
    EXPECT_TRUE(target->hasComponent(MaterialX::kColorMap));
    // Only values and maps are copied; the edited swatch keeps its own name.
    EXPECT_STREQ(gold->name(), "gold");
}

} // namespace
} // namespace qx
