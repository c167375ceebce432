// The material palette: wells filled from the current object's slots ("defaultMtl" empty), an imported model with
// the "Palette" box ticked showing only slot 0, clicks in the shared bin selection, swapping two selected wells
// (two undo levels), the alert when they are not both selected, and resetting the selected wells.
#include "bins/pages/MaterialPaletteTab.h"

#include "bins/QuendMaterialStyle.h"
#include "bins/StyleBin.h"
#include "bins/SwatchDock.h"
#include "kt/controls/ktCheckbox.h"
#include "kt/controls/ktPictureButton.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Win32.h"
#include "scene/member/MappedObject.h"
#include "scene/object/ObjectP.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/object/ObjectX.h"
#include "tests/bins/pages/GoldenPage.h"
#include "tests/bins/pages/MaterialPageFixture.h"
#include "tests/setup/kit/KitModalScript.h"
#include "tests/setup/kit/KitScenes.h"
#include "tests/setup/kit/SceneFixtures.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx::test {
namespace {

// The helpers go round the palette: assign writes a slot through the shared selection state, and
// click hands a command straight to onCommand. The wells catch up with the slots on refresh, so a
// test selects the object, assigns, refreshes and then clicks. A click before the refresh would
// meet the wells' old items.
class MaterialPalette : public MaterialPageFixture {
protected:
    // A selected extruded object whose style's slots hold "defaultMtl".
    ObjectX* selectText() {
        ObjectX* text = addBevelledText(scene(), "logo", "Ab");
        // The ASSERT macros need a function returning void, so a failure goes back as null and
        // each test asserts on the result.
        if (text == nullptr) return nullptr;
        scene().select(text);
        // The scene's selection comes first; update then brings the selection state in line with
        // it, and the slots read afterwards are those of the text.
        selection().update();
        return text;
    }
    // A failed ASSERT here leaves this helper but not the test that called it; the test runs on
    // with the slot unchanged and is reported as failed.
    void assign(int32_t slot, QuendMaterialStyle* s) { ASSERT_TRUE(selection().setDockMaterial(slot, *s->nameRef())); }
    std::string slotName(int32_t slot) {
        // A slot without a material reads as an empty string, which the checks can tell from
        // "defaultMtl".
        const NameRef* m = selection().dockMaterial(slot);
        return m != nullptr ? m->name() : "";
    }
    // IsWindowVisible also looks at the parents, so a well counts as shown only while the window
    // around it is visible too.
    static bool shown(ktWindow* w) { return win32::IsWindowVisible(w->handle()) != 0; }
    void click(int32_t slot, bool shift) {
        ktEvent e(&palette());
        e.setType(ktEvent::Command);
        // The wells' ids run on from the first one by slot, so slot 3 is kFirstWellId + 3.
        e.id = MaterialPaletteTab::kFirstWellId + slot;
        e.shift = shift;
        EXPECT_FALSE(palette().onCommand(e));
    }
};

TEST_F(MaterialPalette, WellsShowTheSlotsAndDefaultSlotsEmpty) {
    ASSERT_NE(selectText(), nullptr);
    QuendMaterialStyle* gold = swatch("gold", 0, 0);
    assign(1, gold);
    (void)material("loose", 0.2f);
    // "loose" exists as a material but was given no swatch, so the slot gets a bare name reference
    // instead of one taken from a swatch.
    NameRef loose(scene().nameRegistry(), "loose", nullptr);
    ASSERT_TRUE(selection().setDockMaterial(4, loose));
    palette().refresh();
    // These four slots were not assigned and still hold "defaultMtl", which a well shows as no
    // item.
    for (int32_t i : {0, 2, 3, 5}) EXPECT_EQ(palette().well(i)->item(), nullptr) << i;
    EXPECT_EQ(palette().well(1)->item(), gold);
    // A material without a swatch gets an unplaced one.
    ASSERT_NE(palette().well(4)->item(), nullptr);
    EXPECT_STREQ(palette().well(4)->item()->name(), "loose");
    EXPECT_EQ(palette().well(4)->item()->row(), -1);
    EXPECT_TRUE(palette().usesMaterial(*gold->nameRef()));
    EXPECT_EQ(palette().slotHandle(0)->id(), 10807);
    EXPECT_EQ(palette().slotHandle(5)->pictureId(ktPictureButton::Normal), 180);
}

TEST_F(MaterialPalette, AnImportedModelWithThePaletteBoxShowsOnlySlotZero) {
    // The fixture's palette has no parent window. It gives way to a page that shares its parent
    // with the "Palette" box.
    palette_.reset();
    ktWindow window(ktRect(0, 0, 640, 440), nullptr, "", true, false, false);
    window.create();
    ktCheckbox paletteBox(ktRect(229, 3, 324, 20), &window, "Palette", MaterialPaletteTab::kPaletteBoxId, true, false);
    // The box is ticked before the refresh, since it is the refresh that shows or hides the wells.
    paletteBox.check();
    MaterialPaletteTab page(ktRect(8, 256, 312, 393), &window);
    ObjectP* cube = kit::addCube(scene(), "cube", 100);
    scene().select(cube);
    selection().update();
    page.refresh();
    EXPECT_TRUE(shown(page.well(0)));
    // Each slot's handle must go with its well, or a handle would be left beside nothing.
    for (int32_t i = 1; i < MaterialPaletteTab::kWells; ++i) {
        EXPECT_FALSE(shown(page.well(i))) << i;
        EXPECT_FALSE(shown(page.slotHandle(i))) << i;
    }
    // An extruded object shows all six again.
    ASSERT_NE(selectText(), nullptr);
    // selectText does not drop the cube from the selection. Clearing it and selecting the text
    // again by its name makes the text the one selected object.
    scene().clearSelection();
    scene().select(scene().findMember("logo"));
    selection().update();
    page.refresh();
    for (int32_t i = 0; i < MaterialPaletteTab::kWells; ++i) EXPECT_TRUE(shown(page.well(i))) << i;
}

TEST_F(MaterialPalette, AWellClickSelectsItsSwatchInTheSharedSelection) {
    ASSERT_NE(selectText(), nullptr);
    QuendMaterialStyle* a = swatch("a", 0, 0);
    QuendMaterialStyle* b = swatch("b", 0, 1);
    assign(0, a);
    assign(2, a);
    assign(3, b);
    palette().refresh();
    click(0, false);
    EXPECT_EQ(a->selectionState(), 1);
    // Wells 0 and 2 show the same swatch. The bin counts swatches, not wells, so the count is 1.
    EXPECT_EQ(bin().selectedCount(), 1);
    click(3, true);
    // State 1 is the primary swatch and state 2 the secondary, which a Shift click adds without
    // disturbing the first.
    EXPECT_EQ(b->selectionState(), 2);
    click(5, false);
    EXPECT_EQ(bin().selectedCount(), 0) << "an empty well clears the selection";
    ktEvent press(&palette());
    EXPECT_FALSE(palette().onMouseDown(press));
}

TEST_F(MaterialPalette, SwapExchangesThePrimaryAndSecondaryWells) {
    ASSERT_NE(selectText(), nullptr);
    QuendMaterialStyle* a = swatch("A", 0, 0);
    QuendMaterialStyle* b = swatch("B", 0, 1);
    assign(1, a);
    assign(4, b);
    palette().refresh();
    click(1, false);
    click(4, true);
    // The swap records one level for each of the two slots it writes; a depth of 10 has room for
    // both.
    setUndoDepth(scene(), 10);
    const int32_t before = undoLevels();
    palette().swapMaterials();
    EXPECT_EQ(slotName(1), "B");
    EXPECT_EQ(slotName(4), "A");
    EXPECT_EQ(undoLevels(), before + 2);
    // One undo would bring back just one of the two slots, so it takes two to restore the pair.
    ASSERT_EQ(undo(scene()), 0);
    ASSERT_EQ(undo(scene()), 0);
    // The undo changes the scene, so the selection state is updated before the slots are read
    // again.
    selection().update();
    EXPECT_EQ(slotName(1), "A");
    EXPECT_EQ(slotName(4), "B");
}

// A swatch shown in two wells: the later well of a selection state replaces the earlier one, and the walk stops at
// the first well at which both the primary and the secondary are known.
TEST_F(MaterialPalette, SwapTakesTheWellsWhereTheWalkFirstKnowsBoth) {
    ASSERT_NE(selectText(), nullptr);
    QuendMaterialStyle* a = swatch("A", 0, 0);
    QuendMaterialStyle* b = swatch("B", 0, 1);
    // With B in slot 4 the walk meets A in 0, replaces it by 2, then finds B: slots 2 and 4 are
    // exchanged and 0 keeps A. With B in slot 1 both are known at 1, so 0 and 1 are exchanged and
    // the A in slot 2 is not reached.
    struct Case {
        int32_t bSlot;
        std::vector<std::string> after; // slots 0, 1, 2, 4
    } cases[] = {{4, {"A", "defaultMtl", "B", "A"}}, {1, {"B", "A", "A", "defaultMtl"}}};
    eachCase(cases, [&](const Case& c) {
        NameRef none(scene().nameRegistry(), "defaultMtl", nullptr);
        // The swap of the case before left its names in the slots, so all six are reset before the
        // next one is set up.
        for (int32_t slot = 0; slot < 6; ++slot) ASSERT_TRUE(selection().setDockMaterial(slot, none));
        assign(0, a);
        assign(2, a);
        assign(c.bSlot, b);
        palette().refresh();
        click(0, false);
        click(c.bSlot, true);
        palette().swapMaterials();
        EXPECT_EQ((std::vector<std::string>{slotName(0), slotName(1), slotName(2), slotName(4)}), c.after)
            << c.bSlot;
    });
}

TEST_F(MaterialPalette, OneSelectedWellGivesTheAlertAndNoChange) {
    ASSERT_NE(selectText(), nullptr);
    QuendMaterialStyle* a = swatch("A", 0, 0);
    QuendMaterialStyle* b = swatch("B", 0, 1);
    assign(1, a);
    assign(4, b);
    palette().refresh();
    // A single plain click gives a primary swatch and no secondary, which is what the swap must
    // refuse.
    click(1, false);
    const int32_t before = undoLevels();
    // The script has to stand before the swap, because the alert is modal and is answered from it.
    // Empty leftovers then prove that the alert did come up.
    kit::KitModalScript script;
    script.alert(1, "Primary and secondary materials must be selected in the palette for swapping.");
    palette().swapMaterials();
    EXPECT_TRUE(script.leftovers().empty());
    EXPECT_EQ(slotName(1), "A");
    EXPECT_EQ(slotName(4), "B");
    EXPECT_EQ(undoLevels(), before);
}

TEST_F(MaterialPalette, DeleteSelectedMaterialsPutsTheDefaultMaterialInTheSelectedWells) {
    ASSERT_NE(selectText(), nullptr);
    QuendMaterialStyle* a = swatch("A", 0, 0);
    QuendMaterialStyle* b = swatch("B", 0, 1);
    assign(0, a);
    assign(2, b);
    palette().refresh();
    // Just well 0 is selected, so B in slot 2 shows that the other wells are left alone.
    click(0, false);
    palette().deleteSelectedMaterials();
    EXPECT_EQ(slotName(0), "defaultMtl");
    EXPECT_EQ(slotName(2), "B");
    EXPECT_EQ(palette().well(0)->item(), nullptr);
    EXPECT_EQ(bin().selectedCount(), 0);
    EXPECT_TRUE(bin().contains(a)) << "no swatch is deleted";
    // With nothing selected it still clears and redraws.
    palette().deleteSelectedMaterials();
    EXPECT_EQ(slotName(2), "B");
}

TEST_F(MaterialPalette, LooksLikeTheCheckedInPicture) {
    palette_.reset();
    ktWindow window(ktRect(0, 0, 312, 145), nullptr, "", true, false, false);
    window.create();
    // The page sits 4 pixels inside the window and measures 304 x 137, the size of the fixture's
    // own palette.
    MaterialPaletteTab page(ktRect(4, 4, 308, 141), &window);
    ASSERT_NE(selectText(), nullptr);
    assign(0, swatch("red", 0, 0, 0.9f));
    assign(4, swatch("blue", 0, 1, 0.1f));
    page.refresh();
    window.redraw();
    // Pumping the messages lets the pending paints finish before the picture is compared.
    win32::driver::pumpMessages();
    expectLooksLikeGolden(page.handle(), "material-palette.png");
}

} // namespace
} // namespace qx::test
