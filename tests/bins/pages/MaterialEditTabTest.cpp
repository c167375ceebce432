// The material editor: new materials copied from "defaultMtl" and the pristine rule, the controls filled from the
// swatch and written back in the editor's units, one undo level per slider drag, the layer-map pop-ups, the map
// choosers, the bin window's scroll range and docks, the commands, and the bin menu's library files.
#include "bins/pages/MaterialEditTab.h"

#include "bins/QuendMaterialManager.h"
#include "bins/QuendMaterialStyle.h"
#include "bins/StyleBin.h"
#include "bins/SwatchDock.h"
#include "bins/pages/MaterialPageSet.h"
#include "kt/controls/ktCheckbox.h"
#include "kt/controls/ktColorControl.h"
#include "kt/controls/ktEditField.h"
#include "kt/controls/ktMenu.h"
#include "kt/controls/ktPictureChooser.h"
#include "kt/controls/ktScrollbar.h"
#include "kt/controls/ktSlider.h"
#include "kt/draw/ktColor.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Win32.h"
#include "scene/material/MaterialX.h"
#include "scene/object/ObjectP.h"
#include "scene/ports/ktPicture.h"
#include "setup/prefs/QuendPreferences.h"
#include "tests/bins/pages/GoldenPage.h"
#include "tests/bins/pages/MaterialPageFixture.h"
#include "tests/setup/kit/KitModalScript.h"
#include "tests/setup/kit/KitScenes.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qx::test {
namespace {

namespace driver = win32::driver;

// Adds two small helpers to the shared material page fixture. Most tests follow one pattern: set a
// control, send the command that control would send, then compare the edited swatch's material
// with what the editor shows.
class MaterialEditor : public MaterialPageFixture {
protected:
    // The buffer starts zeroed, so if itemText fails without writing, the caller gets an empty
    // string while the failed expectation is recorded.
    std::string popupText(int32_t slot, int32_t index) {
        char text[ktMenu::kTextEntrySize] = {};
        EXPECT_TRUE(editor().mapPopup(slot)->itemText(index, text));
        return text;
    }
    std::string folder() {
        // The process id in the name keeps test programs running at the same time out of each
        // other's files. Tests in one process share the folder, so those that use it remove it at
        // their end.
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("material-editor-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        return dir.string();
    }
};

TEST_F(MaterialEditor, NewMaterialsAreUnplacedPristineCopiesOfTheDefaultMaterial) {
    // A transparency set on "defaultMtl" beforehand proves that the new material is a copy of it
    // and not merely built with the constructor's values.
    scene().findMaterial("defaultMtl")->setTransparency(0.3);
    (void)material("New Material.2", 0.5f);
    // A null swatch asks for a new material. Number 1 is free, so it is taken even though 2 is
    // already in use.
    editor().loadMaterial(nullptr);
    QuendMaterialStyle* first = editor().editedSwatch();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name(), "New Material.1");
    // Row -1 means the swatch belongs to the bin but has no cell in it yet.
    EXPECT_EQ(first->row(), -1);
    EXPECT_TRUE(editor().isPristine());
    EXPECT_DOUBLE_EQ(first->material()->transparency(), 0.3);
    // While it is being edited, the material is flagged as a default object. The flag is dropped
    // once an untouched material is left, as checked below.
    EXPECT_TRUE(first->material()->isDefaultObject());
    EXPECT_EQ(editor().bigDock()->item(), first);
    // The next skips the taken name; the untouched one is free to be purged, and nobody was asked.
    kit::KitModalScript script;
    editor().loadMaterial(nullptr);
    EXPECT_STREQ(editor().editedSwatch()->name(), "New Material.3");
    EXPECT_FALSE(first->material()->isDefaultObject());
    EXPECT_TRUE(script.leftovers().empty());
    // Loading the swatch being edited changes nothing.
    send(MaterialEditTab::kTransparencyId, 0);
    ASSERT_FALSE(editor().isPristine());
    editor().loadMaterial(editor().editedSwatch());
    EXPECT_FALSE(editor().isPristine());
}

TEST_F(MaterialEditor, AMissingDefaultMaterialIsMadeAgainWithTheFactoryValues) {
    MaterialX* old = scene().findMaterial("defaultMtl");
    // The old default gets an unusual value before it is deleted, so a material rebuilt from the
    // old one would show up as 0.7.
    old->setTransparency(0.7);
    delete old;
    ASSERT_EQ(scene().findMaterial("defaultMtl"), nullptr);
    editor().loadMaterial(nullptr);
    MaterialX* recreated = scene().findMaterial("defaultMtl");
    ASSERT_NE(recreated, nullptr);
    EXPECT_TRUE(recreated->isDefaultObject());
    // A material fresh from its constructor supplies the expected value, so the test holds no
    // number of its own that could go out of step.
    MaterialX factory(&scene(), "factory");
    EXPECT_DOUBLE_EQ(recreated->transparency(), factory.transparency());
    // The new material is copied after the default has been rebuilt, so it carries the same value.
    EXPECT_DOUBLE_EQ(editor().editedSwatch()->material()->transparency(), factory.transparency());
}

TEST_F(MaterialEditor, AnEditedUnplacedMaterialUsedNowhereIsOfferedToTheBin) {
    QuendMaterialStyle* placed = swatch("gold", 0, 0);
    editor().loadMaterial(nullptr);
    QuendMaterialStyle* fresh = editor().editedSwatch();
    // This edit is what brings up the question: a pristine material would be left without one.
    editor().slider(MaterialEditTab::kReflectivityId)->setValue(40);
    send(MaterialEditTab::kReflectivityId, 0);
    EXPECT_FALSE(editor().isPristine());
    {
        kit::KitModalScript script;
        // Answers the alert with button 1 and expects the material's name in its text. The empty
        // leftovers afterwards prove that the alert really came up.
        script.alert(1, "New Material.1");
        editor().loadMaterial(placed);
        EXPECT_TRUE(script.leftovers().empty());
    }
    EXPECT_TRUE(fresh->isPlaced()) << "kept: filed into the bin";
    EXPECT_EQ(fresh->row(), 0);
    // "gold" fills column 0, so the material is filed into the next free cell of that row.
    EXPECT_EQ(fresh->column(), 1);
    EXPECT_FALSE(editor().isPristine());
    // A placed one leaves without a question.
    kit::KitModalScript quiet;
    editor().loadMaterial(nullptr);
    EXPECT_TRUE(quiet.leftovers().empty());
    // Unlike an untouched new material, a placed one keeps its default object flag after the
    // editor moves on.
    EXPECT_TRUE(placed->material()->isDefaultObject());
}

TEST_F(MaterialEditor, ControlsShowAndWriteTheEditorsUnits) {
    QuendMaterialStyle* s = swatch("gold", 0, 0);
    MaterialX* m = s->material();
    m->setSpecular(40, 0.8);
    m->setBumpAmount(-0.25);
    m->setTransparency(0.1);
    m->setReflectivity(0.6);
    editor().loadMaterial(s);
    EXPECT_EQ(editor().nameField()->handle() != nullptr, true);
    // Sharpness is shown as it is stored. The other sliders show hundredths of the stored value as
    // whole numbers: 0.8 becomes 80 and a bump amount of -0.25 becomes -25.
    EXPECT_DOUBLE_EQ(editor().slider(MaterialEditTab::kSharpnessId)->value(), 40);
    EXPECT_DOUBLE_EQ(editor().slider(MaterialEditTab::kBrightnessId)->value(), 80);
    EXPECT_DOUBLE_EQ(editor().slider(MaterialEditTab::kBumpinessId)->value(), -25);
    EXPECT_DOUBLE_EQ(editor().slider(MaterialEditTab::kTransparencyId)->value(), 10);
    EXPECT_DOUBLE_EQ(editor().slider(MaterialEditTab::kReflectivityId)->value(), 60);

    // Each case moves one slider, sends its command and reads the material back through its own
    // function. The lambdas capture nothing, so they convert to the plain function pointer held
    // here.
    struct Case {
        int32_t id;
        double slider;
        double (*read)(MaterialX&);
        double expected;
    };
    const Case cases[] = {
        {MaterialEditTab::kBumpinessId, -40, [](MaterialX& x) { return x.bumpAmount(); }, -0.40},
        {MaterialEditTab::kBrightnessId, 75,
         [](MaterialX& x) {
             // specular hands back sharpness and brightness together, so each reader fetches both
             // and returns the one its slider controls.
             double e = 0, s = 0;
             x.specular(e, s);
             return s;
         },
         0.75},
        {MaterialEditTab::kSharpnessId, 120,
         [](MaterialX& x) {
             double e = 0, s = 0;
             x.specular(e, s);
             return e;
         },
         120},
        {MaterialEditTab::kTransparencyId, 35, [](MaterialX& x) { return x.transparency(); }, 0.35},
        {MaterialEditTab::kReflectivityId, 5, [](MaterialX& x) { return x.reflectivity(); }, 0.05},
    };
    eachCase(cases, [&](const Case& c) {
        editor().slider(c.id)->setValue(c.slider);
        send(c.id, 0);
        // A small tolerance is used because the slider value is scaled to a fraction on its way
        // into the material.
        EXPECT_NEAR(c.read(*m), c.expected, 1e-9);
    });
    // Colour channels run from 0 to 0xFFFF. 0x8000 is 32768 of 65535, about 0.500008, which is why
    // the green check allows 1e-4 and not an exact 0.5.
    editor().colorControl()->setColorQuiet(ktColor(0xFFFF, 0x8000, 0));
    send(MaterialEditTab::kColorId, 0);
    EXPECT_NEAR(m->diffuse().r, 1.0f, 1e-4);
    EXPECT_NEAR(m->diffuse().g, 0.5f, 1e-4);
}

TEST_F(MaterialEditor, ASliderDragIsOneUndoLevel) {
    QuendMaterialStyle* s = swatch("gold", 0, 0);
    editor().loadMaterial(s);
    // The undo depth is set explicitly so that an added level can be counted.
    setUndoDepth(scene(), 20);
    // The starting value goes straight to the material and so adds no level. It is the value that
    // the single undo must bring back.
    s->material()->setTransparency(0.05);
    const int32_t before = undoLevels();
    // The simulated button is held during the three slider commands, which is how the editor can
    // tell a drag from separate edits.
    driver::mouseDown();
    for (double v : {10.0, 20.0, 30.0}) {
        editor().slider(MaterialEditTab::kTransparencyId)->setValue(v);
        send(MaterialEditTab::kTransparencyId, 0);
    }
    driver::mouseUp();
    // The closing command arrives after the button is released. It must still join the drag's
    // level: four commands, one level, and a final value of 0.35.
    editor().slider(MaterialEditTab::kTransparencyId)->setValue(35);
    send(MaterialEditTab::kTransparencyId, 0);
    EXPECT_EQ(undoLevels(), before + 1);
    EXPECT_DOUBLE_EQ(s->material()->transparency(), 0.35);
    (void)undo(scene());
    // The material is looked up in the scene again rather than reached through the swatch, so the
    // check reads what the scene holds after the undo.
    EXPECT_DOUBLE_EQ(scene().findMaterial("gold")->transparency(), 0.05) << "one undo: the value before the drag";
}

TEST_F(MaterialEditor, LayerMapsShowTheirNumberAndPicture) {
    QuendMaterialStyle* s = swatch("gold", 0, 0);
    ktPicture file(37, 32, 24);
    // A name of the form "|ExtMap3" stands for layer map 3 instead of a file path; the bump map
    // below gets an ordinary path for contrast.
    ASSERT_TRUE(s->setColorMap("|ExtMap3", &file));
    s->setColorMapEnabled(true);
    ASSERT_TRUE(s->setBumpMap("/maps/wood.tga", &file));

    // Layer map 3 is offered: its item, titled 3, the box as the map's flag, the layer-map picture.
    const int32_t maps[] = {1, 3};
    showConnectedLayerMaps(maps, 2);
    editor().loadMaterial(s);
    // Item 0 is "No Layer Map", so with maps 1 and 3 offered, map 3 lands at index 2. The index is
    // a position in the list and not the map's number.
    EXPECT_EQ(editor().mapPopup(0)->currentIndex(), 2);
    EXPECT_EQ(popupText(0, 2), "Layer Map 3");
    EXPECT_STREQ(editor().mapPopup(0)->label(), "3");
    EXPECT_TRUE(editor().mapBox(0)->isChecked());
    ASSERT_NE(editor().mapChooser(0)->thumbnail(), nullptr);
    EXPECT_STREQ(editor().mapChooser(0)->mapPath()->c_str(), "|ExtMap3");
    // A file map: "-" and the file's picture.
    EXPECT_STREQ(editor().mapPopup(1)->label(), "-");
    EXPECT_EQ(editor().mapPopup(1)->currentIndex(), 0);

    // Only "No Layer Map": it stays there, titled 3, the box cleared; the material keeps its map.
    showConnectedLayerMaps(nullptr, 0);
    EXPECT_EQ(editor().mapPopup(0)->itemCount(), 1);
    EXPECT_EQ(editor().mapPopup(0)->currentIndex(), 0);
    EXPECT_STREQ(editor().mapPopup(0)->label(), "3");
    // The cleared box only shows that the map is not on offer now. The swatch's own flag must stay
    // set, or the material would lose its map merely because the list of layers changed.
    EXPECT_FALSE(editor().mapBox(0)->isChecked());
    EXPECT_TRUE(s->colorMapEnabled());
    EXPECT_STREQ(s->colorMapImage(), "|ExtMap3");
}

TEST_F(MaterialEditor, TheLayerMapPopupsOfferMapsOneToTen) {
    // Mixes numbers inside the range with 0, 11 and -1, which lie just outside it. Of the five,
    // only 2 and 10 may appear.
    const int32_t maps[] = {0, 2, 10, 11, -1};
    showConnectedLayerMaps(maps, 5);
    for (int32_t slot = 0; slot < MaterialEditTab::kMapSlots; ++slot) {
        ktMenu* popup = editor().mapPopup(slot);
        ASSERT_EQ(popup->itemCount(), 3) << slot;
        EXPECT_EQ(popupText(slot, 0), "No Layer Map");
        // An item's value is the map number plus one, which leaves 1 for "No Layer Map": map 2 has
        // value 3 and map 10 has value 11.
        EXPECT_EQ(popup->valueAt(0), 1);
        EXPECT_EQ(popupText(slot, 1), "Layer Map 2");
        EXPECT_EQ(popup->valueAt(1), 3);
        EXPECT_EQ(popupText(slot, 2), "Layer Map 10");
        EXPECT_EQ(popup->valueAt(2), 11);
    }
}

TEST_F(MaterialEditor, ChoosingALayerMapAndNoneAgain) {
    QuendMaterialStyle* s = swatch("gold", 0, 0);
    const int32_t maps[] = {2};
    showConnectedLayerMaps(maps, 1);
    editor().loadMaterial(s);
    // Slot 1 is the bump map. Value 3 means layer map 2, so one command has to set the map's name,
    // switch the map on and update the box, title and picture.
    send(MaterialEditTab::kFirstPopupId + 1, 3);
    EXPECT_STREQ(s->bumpMapImage(), "|ExtMap2");
    EXPECT_TRUE(s->bumpMapEnabled());
    EXPECT_TRUE(editor().mapBox(1)->isChecked());
    EXPECT_STREQ(editor().mapPopup(1)->label(), "2");
    ASSERT_NE(editor().mapChooser(1)->thumbnail(), nullptr);
    EXPECT_EQ(editor().mapChooser(1)->thumbnail()->width(), 37);
    // Value 1 is "No Layer Map", and it undoes the same set of things: the name becomes null and
    // not an empty string, and the map is switched off.
    send(MaterialEditTab::kFirstPopupId + 1, 1);
    EXPECT_EQ(s->bumpMapImage(), nullptr);
    EXPECT_FALSE(s->bumpMapEnabled());
    EXPECT_FALSE(editor().mapBox(1)->isChecked());
    EXPECT_STREQ(editor().mapPopup(1)->label(), "-");
    EXPECT_EQ(editor().mapChooser(1)->thumbnail(), nullptr);
}

TEST_F(MaterialEditor, ANewPictureInAChooserSetsTheMapAndTicksTheBox) {
    QuendMaterialStyle* s = swatch("gold", 0, 0);
    editor().loadMaterial(s);
    ktPicture picture(37, 32, 24);
    // The chooser gets its picture first and the command follows, because the command carries no
    // path. Slot 2 is the reflection map.
    editor().mapChooser(2)->setMap("/maps/sky.tga", &picture);
    // The roles are swapped compared with the other commands: the id says that a map was chosen,
    // and the value says in which chooser.
    send(ktPictureChooser::kMapChosenCommand, MaterialEditTab::kFirstChooserId + 2);
    EXPECT_STREQ(s->reflectionMapImage(), "/maps/sky.tga");
    EXPECT_TRUE(s->reflectionMapEnabled());
    EXPECT_TRUE(editor().mapBox(2)->isChecked());
    EXPECT_TRUE(editor().mapChooser(2)->isSelected());
    EXPECT_STREQ(editor().mapPopup(2)->label(), "-");
    // An empty chooser keeps the selection; "Clear Map" clears the selected slot's map.
    send(MaterialEditTab::kFirstChooserId + 3, 0);
    EXPECT_TRUE(editor().mapChooser(2)->isSelected());
    materialCommand(MaterialEditTab::kClearMapItem);
    EXPECT_EQ(s->reflectionMapImage(), nullptr);
    EXPECT_FALSE(s->reflectionMapEnabled());
    EXPECT_FALSE(editor().mapBox(2)->isChecked());
    EXPECT_FALSE(editor().mapChooser(2)->isSelected());
    // The commands pop-up goes back to its first item after a command.
    EXPECT_EQ(editor().commandsMenu()->currentIndex(), 0);
}

TEST_F(MaterialEditor, TheScrollRangeLeavesOneEmptyRowAndTheDocksFollowIt) {
    // The bin is filled down to row 4, which allows scroll values 0 to 3. The scroll value is the
    // bin row shown at the top.
    for (int32_t r = 0; r < 5; ++r) (void)swatch(("m" + std::to_string(r)).c_str(), r, 0);
    QuendMaterialStyle* corner = swatch("corner", 2, 4);
    editor().refreshBin(true);
    EXPECT_EQ(editor().scrollBar()->minimum(), 0);
    EXPECT_EQ(editor().scrollBar()->maximum(), 3);
    // The scroll event is built by hand, so the new value travels in the event and is not read
    // from the bar beforehand.
    ktEvent thumb(editor().scrollBar());
    thumb.setType(ktEvent::ScrollThumb);
    thumb.id = MaterialEditTab::kScrollBarId;
    thumb.value = 2;
    EXPECT_FALSE(editor().onCommand(thumb));
    EXPECT_EQ(editor().scrollValue(), 2);
    // With row 2 at the top, dock 4 shows column 4 of that row, where "corner" was placed, and
    // dock 0 shows "m2" from column 0.
    EXPECT_EQ(editor().binDock(4)->item(), corner);
    EXPECT_EQ(editor().binDock(4)->id(), 10934);
    EXPECT_EQ(editor().binDock(0)->item(), bin().findByName("m2"));
    // Line down at the end of the range keeps the value.
    for (int32_t i = 0; i < 3; ++i) {
        ktEvent down(editor().scrollBar());
        down.setType(ktEvent::ScrollLineDown);
        down.id = MaterialEditTab::kScrollBarId;
        EXPECT_FALSE(editor().onCommand(down));
    }
    EXPECT_EQ(editor().scrollValue(), 3);
    // One row allows only 0.
    bin().deleteAll();
    (void)swatch("only", 0, 0);
    // The scroll value was still 3 here. Refreshing the shrunken bin has to pull it back to 0
    // along with the range.
    editor().refreshBin(true);
    EXPECT_EQ(editor().scrollBar()->maximum(), 0);
    EXPECT_EQ(editor().scrollValue(), 0);
}

// An edit repaints the bin dock that shows the edited swatch, and no dock when the swatch is scrolled out of view.
// With the large well hidden, only a bin dock's paint renders the edited swatch's picture again.
TEST_F(MaterialEditor, AnEditRepaintsOnlyTheBinDockShowingTheEditedSwatch) {
    for (int32_t r = 0; r < 5; ++r) (void)swatch(("m" + std::to_string(r)).c_str(), r, 0);
    // With the scroll value at 2, row 2 is in view and row 1 is not, so "corner" has a dock and
    // "above" has none.
    QuendMaterialStyle* corner = swatch("corner", 2, 4);
    QuendMaterialStyle* above = swatch("above", 1, 3);
    editor().refreshBin(true);
    ktEvent thumb(editor().scrollBar());
    thumb.setType(ktEvent::ScrollThumb);
    thumb.id = MaterialEditTab::kScrollBarId;
    thumb.value = 2;
    EXPECT_FALSE(editor().onCommand(thumb));
    // Both cases rest on this scroll value, so the test stops here if it is wrong.
    ASSERT_EQ(editor().scrollValue(), 2);
    struct Case {
        QuendMaterialStyle* swatch;
        bool repainted;
    } cases[] = {{corner, true}, {above, false}};
    eachCase(cases, [&](const Case& c) {
        editor().loadMaterial(c.swatch);
        editor().bigDock()->hide();
        // Paints left over from the load and the hiding are handled first. Otherwise one of them
        // could render the picture and be mistaken for the effect of the refresh.
        driver::pumpMessages();
        editor().refreshCurrentSwatch();
        driver::pumpMessages();
        // The refresh leaves the picture dirty and a paint clears that mark. For "corner" a dock
        // paints, so the mark is gone; for "above" nothing paints, so it stays.
        EXPECT_EQ(c.swatch->isThumbnailDirty(), !c.repainted) << c.swatch->name();
        // The large well is shown again so that the next case starts from the same state.
        editor().bigDock()->show();
    });
}

TEST_F(MaterialEditor, SaveMaterialToBinPlacesOnlyANewMaterial) {
    (void)swatch("a", 0, 0);
    (void)swatch("b", 0, 2);
    editor().loadMaterial(nullptr);
    QuendMaterialStyle* fresh = editor().editedSwatch();
    materialCommand(MaterialEditTab::kSaveToBinItem);
    // "a" and "b" leave a gap at column 1, and the new swatch takes that first free cell instead
    // of going after the last one.
    EXPECT_EQ(fresh->row(), 0);
    EXPECT_EQ(fresh->column(), 1);
    EXPECT_EQ(editor().binDock(1)->item(), fresh);
    // A second save finds the swatch already placed and must leave it where it is.
    materialCommand(MaterialEditTab::kSaveToBinItem);
    EXPECT_EQ(fresh->column(), 1);
    // Duplicate makes an unplaced copy and edits it.
    materialCommand(MaterialEditTab::kDuplicateItem);
    ASSERT_NE(editor().editedSwatch(), fresh);
    EXPECT_EQ(editor().editedSwatch()->row(), -1);
}

TEST_F(MaterialEditor, ANameIsRenamedOnlyWhenEditedAndAllowed) {
    QuendMaterialStyle* s = swatch("gold", 0, 0);
    // A name of 100 characters is given through the swatch itself, so it is the field's handling
    // of it that is tested.
    const std::string longName(100, 'x');
    ASSERT_TRUE(s->rename(longName.c_str()));
    editor().loadMaterial(s);
    // Clicking in and out is no edit: the long name survives.
    send(MaterialEditTab::kNameFieldId, 1);
    EXPECT_EQ(std::string(s->name()), longName);
    struct Case {
        const char* typed;
        const char* after;
    };
    // The cases run in order on one swatch. The reserved layer-map form and the empty name are
    // refused and leave the long name in place, so the allowed name has to come last.
    const Case cases[] = {{"|ExtMap2", longName.c_str()}, {"", longName.c_str()}, {"Brass", "Brass"}};
    for (const Case& c : cases) {
        editor().nameField()->setText(c.typed);
        // The value 0 after the text change marks the name as edited and the 1 that follows ends
        // the edit. A 1 on its own, as sent above, renames nothing.
        send(MaterialEditTab::kNameFieldId, 0);
        send(MaterialEditTab::kNameFieldId, 1);
        EXPECT_STREQ(s->name(), c.after) << c.typed;
    }
    // The refused name must not have reached the scene either.
    EXPECT_EQ(scene().findMaterial("|ExtMap2"), nullptr);
}

TEST_F(MaterialEditor, LoadWithYesPacksTheUsedSwatchesAndAppends) {
    const std::string dir = folder();
    const std::string library = dir + "/two.ktm";
    // A library of two swatches.
    QuendMaterialStyle* l1 = swatch("lib1", 0, 0);
    QuendMaterialStyle* l2 = swatch("lib2", 0, 1);
    // The library is written while the bin holds just these two swatches. They and their materials
    // are then deleted, so a "lib1" found later can only have come from the file.
    ASSERT_EQ(manager().saveLibraryFile(library.c_str()), 0);
    bin().removeItem(l1);
    bin().removeItem(l2);
    delete scene().findMaterial("lib1");
    delete scene().findMaterial("lib2");

    editor().loadMaterial(swatch("edited", 3, 3));
    QuendMaterialStyle* used1 = swatch("used1", 0, 1);
    QuendMaterialStyle* used2 = swatch("used2", 1, 3);
    (void)swatch("unused1", 0, 0);
    (void)swatch("unused2", 1, 0);
    ObjectP* first = kit::addCube(scene(), "cube", 100);
    ObjectP* second = kit::addCube(scene(), "cube2", 50);
    // Putting the materials on objects is what makes two of the swatches count as used; the two
    // "unused" ones are on no object and are expected to go.
    ASSERT_TRUE(selection().setDockMaterialOf(first, 0, *used1->nameRef()));
    ASSERT_TRUE(selection().setDockMaterialOf(second, 0, *used2->nameRef()));

    // "Cancel" opens no dialog; "Yes" with a cancelled dialog deletes nothing.
    {
        kit::KitModalScript script;
        // Button 3 is "Cancel". No file dialog is scripted, because none may open after it.
        script.alert(3, "keep the Material Swatches");
        binCommand(MaterialEditTab::kLoadItem);
        EXPECT_TRUE(script.leftovers().empty());
    }
    {
        kit::KitModalScript script;
        script.alert(1);
        script.cancelFile(MaterialEditTab::kOpenPrompt, MaterialEditTab::kMaterialLibraryFiles);
        binCommand(MaterialEditTab::kLoadItem);
        EXPECT_TRUE(script.leftovers().empty());
    }
    // The clearing and packing must wait until a file has been chosen. After the cancelled dialog
    // the unused swatch is still there and "used2" is still in row 1.
    EXPECT_NE(bin().findByName("unused1"), nullptr);
    EXPECT_EQ(used2->row(), 1);

    kit::KitModalScript script;
    script.alert(1);
    script.openFile(MaterialEditTab::kOpenPrompt, MaterialEditTab::kMaterialLibraryFiles, library);
    binCommand(MaterialEditTab::kLoadItem);
    EXPECT_TRUE(script.leftovers().empty());
    EXPECT_EQ(bin().findByName("unused1"), nullptr);
    EXPECT_EQ(bin().findByName("unused2"), nullptr);
    // The kept swatches move to the front of the bin in their old order: "used1" from row 0,
    // column 1 to column 0, and "used2" from row 1, column 3 to row 0, column 1.
    QuendBinItem* a = bin().findByName("used1");
    QuendBinItem* b = bin().findByName("used2");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->row(), 0);
    EXPECT_EQ(a->column(), 0);
    EXPECT_EQ(b->row(), 0);
    EXPECT_EQ(b->column(), 1);
    QuendBinItem* appended = bin().findByName("lib1");
    ASSERT_NE(appended, nullptr);
    EXPECT_GE(appended->row(), 1) << "appended below the kept ones";
    std::filesystem::remove_all(dir);
}

TEST_F(MaterialEditor, ASaveThatFailsSaysSoAndABadFileIsReported) {
    (void)swatch("gold", 0, 0);
    editor().loadMaterial(nullptr);
    const std::string dir = folder();
    kit::KitModalScript script;
    // The script is extended between the commands, and each command takes the answers queued for
    // it. The folder in this path does not exist, so the save fails and the message has to follow.
    script.saveFile(MaterialEditTab::kSavePrompt, MaterialEditTab::kMaterialLibraryFiles, dir + "/no/such/x.ktm");
    script.messageBox(MaterialEditTab::kUnsavedLibrary);
    binCommand(MaterialEditTab::kSaveBinItem);
    // A save that works brings up no message, so only the file dialog is scripted.
    script.saveFile(MaterialEditTab::kSavePrompt, MaterialEditTab::kMaterialLibraryFiles, dir + "/ok.ktm");
    binCommand(MaterialEditTab::kSaveBinItem);
    EXPECT_TRUE(std::filesystem::exists(dir + "/ok.ktm"));
    script.openFile(MaterialEditTab::kOpenPrompt, MaterialEditTab::kMaterialLibraryFiles, dir + "/missing.ktm");
    script.messageBox(MaterialEditTab::kUnreadableLibrary);
    binCommand(MaterialEditTab::kAppendItem);
    // One check at the end covers all three commands: an answer left over would mean that a dialog
    // or message did not appear.
    EXPECT_TRUE(script.leftovers().empty());
    std::filesystem::remove_all(dir);
}

TEST_F(MaterialEditor, LoadOverABinWithoutPlacedSwatchesAsksNothingAndNoReplaces) {
    const std::string dir = folder();
    const std::string library = dir + "/one.ktm";
    QuendMaterialStyle* l1 = swatch("lib1", 0, 0);
    ASSERT_EQ(manager().saveLibraryFile(library.c_str()), 0);
    bin().removeItem(l1);
    // The only swatch in the bin is now an unplaced new one, which does not count as something to
    // keep.
    editor().loadMaterial(nullptr);
    {
        kit::KitModalScript script;
        // No alert is scripted ahead of the file dialog, since with no placed swatches there is
        // nothing to ask about.
        script.openFile(MaterialEditTab::kOpenPrompt, MaterialEditTab::kMaterialLibraryFiles, library);
        binCommand(MaterialEditTab::kLoadItem);
        EXPECT_TRUE(script.leftovers().empty());
    }
    ASSERT_NE(bin().findByName("lib1"), nullptr);
    EXPECT_EQ(bin().findByName("lib1")->row(), 0);
    // "No" replaces the placed swatches with the library's.
    (void)swatch("mine", 1, 0);
    kit::KitModalScript script;
    // Button 2 is "No". "mine" is placed, so this time the question comes first and the file
    // dialog second.
    script.alert(2, "keep the Material Swatches");
    script.openFile(MaterialEditTab::kOpenPrompt, MaterialEditTab::kMaterialLibraryFiles, library);
    binCommand(MaterialEditTab::kLoadItem);
    EXPECT_TRUE(script.leftovers().empty());
    EXPECT_EQ(bin().findByName("mine"), nullptr);
    ASSERT_NE(bin().findByName("lib1"), nullptr);
    // Replacing the bin's contents must still leave the editor with a swatch to edit.
    EXPECT_NE(editor().editedSwatch(), nullptr);
    std::filesystem::remove_all(dir);
}

TEST_F(MaterialEditor, SaveMaterialAsDefaultTakesTheEditedMaterial) {
    editor().loadMaterial(nullptr);
    editor().slider(MaterialEditTab::kTransparencyId)->setValue(40);
    send(MaterialEditTab::kTransparencyId, 0);
    // The call takes no argument, so it has to find the edited swatch by itself. It works for an
    // unplaced material too: slider value 40 arrives in "defaultMtl" as 0.4.
    saveMaterialAsDefault();
    EXPECT_DOUBLE_EQ(scene().findMaterial("defaultMtl")->transparency(), 0.4);
}

TEST_F(MaterialEditor, BinMenuSelectionDuplicateDeleteAndClear) {
    QuendMaterialStyle* a = swatch("a", 0, 0);
    QuendMaterialStyle* b = swatch("b", 0, 1);
    editor().loadMaterial(nullptr);
    editor().refreshBin(true);
    // The first click is plain and the second is a Shift-click. The state is 1 for the swatch
    // picked first and 2 for one added to it; it is not a running number, as the third swatch gets
    // 2 as well.
    send(MaterialEditTab::kFirstBinDockId, 0);
    send(MaterialEditTab::kFirstBinDockId + 1, 0, true);
    EXPECT_EQ(a->selectionState(), 1);
    EXPECT_EQ(b->selectionState(), 2);
    // A Shift-click on the large well adds the unplaced edited swatch.
    send(MaterialEditTab::kLargeDockId, 0, true);
    EXPECT_EQ(editor().editedSwatch()->selectionState(), 2);
    // A second Shift-click takes the edited swatch out again. Just "a" and "b" are then
    // duplicated, filling columns 2 and 3 and leaving column 4 empty.
    send(MaterialEditTab::kLargeDockId, 0, true);
    binCommand(MaterialEditTab::kDuplicateSelectedItem);
    EXPECT_EQ(bin().itemAt(0, 2) != nullptr && bin().itemAt(0, 3) != nullptr, true);
    EXPECT_EQ(bin().itemAt(0, 4), nullptr);
    // A press on the page clears the selection.
    ktEvent press(&editor());
    EXPECT_FALSE(editor().onMouseDown(press));
    EXPECT_EQ(a->selectionState(), 0);
    EXPECT_EQ(bin().selectedCount(), 0);
    // Clearing empties the cells, but the swatch being edited must remain in the bin's list, or
    // the editor would be left without its swatch.
    binCommand(MaterialEditTab::kClearBinItem);
    EXPECT_EQ(bin().itemAt(0, 0), nullptr);
    ASSERT_NE(editor().editedSwatch(), nullptr);
    EXPECT_TRUE(bin().contains(editor().editedSwatch())) << "the edited swatch stays, unplaced";
}

TEST_F(MaterialEditor, TheDocumentsRequestsReachTheEditor) {
    editor().loadMaterial(nullptr);
    // Forgetting has to empty both the editor and the large well, so that neither still refers to
    // the swatch. The reset that follows starts a new pristine material.
    EXPECT_TRUE(answerMaterialPageRequest(SetupRequest::kMaterialEditForgetSwatch, 0));
    EXPECT_EQ(editor().editedSwatch(), nullptr);
    EXPECT_EQ(editor().bigDock()->item(), nullptr);
    EXPECT_TRUE(answerMaterialPageRequest(SetupRequest::kMaterialEditReset, 0));
    ASSERT_NE(editor().editedSwatch(), nullptr);
    EXPECT_TRUE(editor().isPristine());
    EXPECT_TRUE(answerMaterialPageRequest(SetupRequest::kMaterialEditRefreshBin, 1));
    // A request meant for the lights page is not answered here, and the false result tells the
    // caller so.
    EXPECT_FALSE(answerMaterialPageRequest(SetupRequest::kLightEditRefreshBin, 1));
    // The manager's pages are the editor's: the edited swatch for "save material as default" among them.
    EXPECT_EQ(manager().pages().editedSwatch(), editor().editedSwatch());
}

TEST_F(MaterialEditor, LooksLikeTheCheckedInPicture) {
    // The fixture's own editor is closed before a second page is built inside a real parent
    // window.
    editor_.reset();
    ktWindow window(ktRect(0, 0, 330, 424), nullptr, "", true, false, false);
    window.create();
    MaterialEditTab page(ktRect(4, 4, 324, 418), &window);
    (void)swatch("red", 0, 0, 0.9f);
    (void)swatch("green", 0, 2, 0.1f);
    (void)swatch("blue", 1, 4, 0.3f);
    const int32_t maps[] = {1, 2};
    showConnectedLayerMaps(maps, 2);
    page.loadMaterial(nullptr);
    page.refreshBin(true);
    window.redraw();
    // Pending messages are handled before the comparison, so the docks and controls have had their
    // chance to paint.
    driver::pumpMessages();
    expectLooksLikeGolden(page.handle(), "material-editor.png");
}

} // namespace
} // namespace qx::test
