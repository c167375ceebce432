// The module's Set-Up window with its real pages: which pages the first open, the object tab and LIGHT mode show, what
// an undo of a material change refreshes, a material swatch, an object style and a lighting style dragged from their
// bins onto the Set-Up viewer, a model imported inside a DO_DIALOG kept by Ok and dropped by Cancel, and the saved
// camera views.
#include "tests/bins/app/ModuleSetupFixture.h"

#include "bins/CameraViewList.h"
#include "bins/QuendLightingStyle.h"
#include "bins/QuendLightingStyleManager.h"
#include "bins/QuendMaterialManager.h"
#include "bins/QuendMaterialStyle.h"
#include "bins/QuendObjectStyle.h"
#include "bins/QuendObjectStyleManager.h"
#include "bins/StyleBin.h"
#include "bins/SwatchDock.h"
#include "bins/app/ModuleSetupSide.h"
#include "bins/pages/CameraPresetsTab.h"
#include "bins/pages/LightEditTab.h"
#include "bins/pages/LightingStylesTab.h"
#include "bins/pages/LightsTab.h"
#include "bins/pages/MaterialEditTab.h"
#include "bins/pages/MaterialPageSet.h"
#include "bins/pages/MaterialPaletteTab.h"
#include "bins/pages/ObjectStylesTab.h"
#include "bins/pages/QuendLightingViewer.h"
#include "host/Application.h"
#include "kt/controls/ktButton.h"
#include "kt/controls/ktMenu.h"
#include "kt/controls/ktSlider.h"
#include "kt/controls/ktTabs.h"
#include "kt/window/ModalLoop.h"
#include "kt/window/ktEvent.h"
#include "platform/win32/Constants.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/User.h"
#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/core/Registry.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/io/DiskFile.h"
#include "scene/material/MaterialX.h"
#include "scene/member/MappedObject.h"
#include "scene/object/ObjectP.h"
#include "scene/style/ObjectXStyle.h"
#include "setup/app/SetupSide.h"
#include "setup/pages/ImportedObjectTab.h"
#include "setup/pages/ObjectTab.h"
#include "setup/pages/ShapeTab.h"
#include "setup/selection/SelectionState.h"
#include "setup/viewer/LightTrackball.h"
#include "setup/viewer/QuendViewerWindow.h"
#include "setup/viewer/ViewerController.h"
#include "setup/window/SetupMainWindow.h"
#include "shapes/object/ObjectX.h"
#include "testhost/SetupCommand.h"
#include "tests/setup/kit/KitModalScript.h"
#include "tests/setup/kit/KitPluginFolder.h"
#include "tests/setup/kit/KitScenes.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace qx::test {
namespace {

using W = SetupMainWindow;

bool shown(W& w, SetupPageSlot slot) {
    SetupPage* page = w.page(slot);
    return page != nullptr && !page->window()->isHidden();
}

template <typename Tab>
Tab* tabOf(W& w, SetupPageSlot slot) {
    SetupPage* page = w.page(slot);
    return page != nullptr ? dynamic_cast<Tab*>(page->window()) : nullptr;
}

void command(W& w, int32_t id, int32_t value) {
    ktEvent e(&w);
    e.id = id;
    e.value = value;
    (void)w.onCommand(e);
}

std::string slotMaterial(MappedObject& object, int32_t slot) {
    const NameRef* ref = slot < object.materialCount() ? object.materialRef(slot) : nullptr;
    return ref != nullptr && ref->name() != nullptr ? ref->name() : "";
}

// Frames compared channel by channel.
bool samePixels(const std::vector<PF_Pixel>& a, const std::vector<PF_Pixel>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].alpha != b[i].alpha || a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue)
            return false;
    return true;
}

// A drag event over the middle of the viewer, as the dragged dock receives it: in the dock's own coordinates.
ktEvent overViewerMiddle(ktWindow& view, ktWindow& dock) {
    ktRect client, viewInTop, dockInTop;
    view.clientRect(client);
    view.getRectInTop(viewInTop);
    dock.getRectInTop(dockInTop);
    ktEvent e(&dock);
    e.point = ktPoint(viewInTop.left() - dockInTop.left() + client.width() / 2,
                      viewInTop.top() - dockInTop.top() + client.height() / 2);
    return e;
}

std::string menuText(ktMenu& menu, int32_t value) {
    char text[ktMenu::kTextEntrySize] = {};
    return menu.textOfValue(value, text) ? text : "";
}

TEST_F(ModuleSetupTest, EverySlotHoldsItsPageAndTheFirstOpenShowsTheCameraPresetsAndShapePages) {
    startInstance();
    W& w = window();
    EXPECT_NE(tabOf<CameraPresetsTab>(w, SetupPageSlot::kCameraPresets), nullptr);
    EXPECT_NE(tabOf<ObjectTab>(w, SetupPageSlot::kObject), nullptr);
    EXPECT_NE(tabOf<LightsTab>(w, SetupPageSlot::kLights), nullptr);
    EXPECT_NE(tabOf<MaterialPaletteTab>(w, SetupPageSlot::kMaterialPalette), nullptr);
    EXPECT_NE(tabOf<ShapeTab>(w, SetupPageSlot::kShape), nullptr);
    EXPECT_NE(tabOf<ImportedObjectTab>(w, SetupPageSlot::kImportedObject), nullptr);
    EXPECT_NE(tabOf<MaterialEditTab>(w, SetupPageSlot::kMaterialEdit), nullptr);
    EXPECT_NE(tabOf<LightEditTab>(w, SetupPageSlot::kLightEdit), nullptr);
    EXPECT_NE(tabOf<ObjectStylesTab>(w, SetupPageSlot::kObjectStyles), nullptr);
    EXPECT_NE(tabOf<LightingStylesTab>(w, SetupPageSlot::kLightingStyles), nullptr);
    w.show();
    for (int32_t i = 0; i < kSetupPageSlotCount; ++i) {
        const auto slot = static_cast<SetupPageSlot>(i);
        EXPECT_EQ(shown(w, slot), slot == SetupPageSlot::kCameraPresets || slot == SetupPageSlot::kShape) << i;
    }
    w.hide();
}

TEST_F(ModuleSetupTest, TheObjectTabShowsTheImportedPageForAnImportedModelAndTheShapePageAgainWithout) {
    startInstance();
    W& w = window();
    w.show();
    ObjectP* cube = kit::addCube(scene(), "cube", 20);
    command(w, W::kObjectAreaTabs, 0);
    EXPECT_EQ(w.currentRightSlot(), SetupPageSlot::kShape);
    SelectionState& selection = side().selection();
    // The shape page hands the imported model over through the window's object area.
    scene().addToSelection(cube);
    selection.update();
    EXPECT_EQ(w.currentRightSlot(), SetupPageSlot::kImportedObject);
    EXPECT_TRUE(shown(w, SetupPageSlot::kImportedObject));
    EXPECT_FALSE(shown(w, SetupPageSlot::kShape));
    EXPECT_EQ(w.objectAreaTabs()->current(), 0);
    // The object page follows the selection too: its commands are enabled for it.
    auto* objectTab = tabOf<ObjectTab>(w, SetupPageSlot::kObject);
    ASSERT_NE(objectTab, nullptr);
    EXPECT_TRUE(win32::IsWindowEnabled(objectTab->deleteButton()->handle()));
    selection.deselectAll();
    selection.update();
    EXPECT_EQ(w.currentRightSlot(), SetupPageSlot::kShape);
    EXPECT_FALSE(win32::IsWindowEnabled(objectTab->deleteButton()->handle()));
    w.hide();
}

TEST_F(ModuleSetupTest, LightModeShowsTheLightsPageAndTheLightEditorWithItsMenu) {
    startInstance();
    W& w = window();
    w.show();
    w.showLightMode(false);
    EXPECT_EQ(w.currentLowerSlot(), SetupPageSlot::kLights);
    EXPECT_EQ(w.currentRightSlot(), SetupPageSlot::kLightEdit);
    EXPECT_TRUE(shown(w, SetupPageSlot::kLights));
    EXPECT_TRUE(shown(w, SetupPageSlot::kLightEdit));
    EXPECT_FALSE(w.lightAreaTabs()->isHidden());
    EXPECT_EQ(w.currentBinMenu(), w.binMenu(W::kLightBinMenu));
    // Entering the mode read the scene's lights into the page.
    auto* lights = tabOf<LightsTab>(w, SetupPageSlot::kLights);
    ASSERT_NE(lights, nullptr);
    ASSERT_GT(scene().lightCount(), 1);
    EXPECT_EQ(menuText(*lights->lightMenu(), LightsTab::kFirstLightValue + 1), scene().light(1)->name());
    w.showObjectMode(false);
    EXPECT_EQ(w.currentLowerSlot(), SetupPageSlot::kObject);
    EXPECT_EQ(w.currentRightSlot(), SetupPageSlot::kShape);
    w.hide();
}

TEST_F(ModuleSetupTest, UndoOfAMaterialChangeRefreshesTheEditorAndThePaletteOnly) {
    startInstance();
    W& w = window();
    w.show();
    command(w, W::kObjectAreaTabs, 1);
    auto* editor = tabOf<MaterialEditTab>(w, SetupPageSlot::kMaterialEdit);
    ASSERT_NE(editor, nullptr);
    // The page's first showing gave it a material to edit.
    QuendMaterialStyle* edited = editor->editedSwatch();
    ASSERT_NE(edited, nullptr);
    const double before = editor->slider(MaterialEditTab::kSharpnessId)->value();
    edited->setHighlightSharpness(before + 20);
    editor->updateControls();
    ASSERT_EQ(editor->slider(MaterialEditTab::kSharpnessId)->value(), before + 20);
    auto* objectTab = tabOf<ObjectTab>(w, SetupPageSlot::kObject);
    ASSERT_NE(objectTab, nullptr);
    // An object made behind the pages' backs: a refresh of the object page would list it.
    kit::addCube(scene(), "unlisted", 10);
    const int32_t listed = objectTab->selectionPopup()->itemCount();
    w.undoOnce();
    EXPECT_EQ(editor->editedSwatch(), edited);
    EXPECT_EQ(editor->slider(MaterialEditTab::kSharpnessId)->value(), before);
    EXPECT_EQ(objectTab->selectionPopup()->itemCount(), listed);
    w.hide();
}

TEST_F(ModuleSetupTest, AMaterialSwatchDroppedOnAnObjectInTheViewerSetsTheHitSlotOfTheSelectedObjects) {
    startInstance();
    ObjectP* cube = kit::addCube(scene(), "cube", 100);
    ObjectP* other = kit::addCube(scene(), "other", 10);
    // Behind the cube, seen from the default camera: the drop hits the cube.
    other->transform().setTranslate(Vector3(0, 0, -300));
    other->markChanged();
    auto* red = new MaterialX(&scene(), "red");
    QuendMaterialManager* manager = currentMaterialManager();
    ASSERT_NE(manager, nullptr);
    QuendMaterialStyle* swatch = manager->addMaterial(red);
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(runSetup({[&] {
                  W& w = window();
                  ViewerController* viewer = w.viewer();
                  auto* view = dynamic_cast<QuendViewerWindow*>(viewer->window());
                  ASSERT_NE(view, nullptr);
                  // Both objects selected; the swatch comes from a bin cell of the editor's kind.
                  scene().clearSelection();
                  scene().addToSelection(cube);
                  scene().addToSelection(other);
                  side().selection().update();
                  w.showPalette(true);
                  w.showPalette(false);
                  // Where the material bin's cells are, right of the viewer.
                  SwatchDock dock(ktRect(340, 40, 380, 80), &w, 10999, SwatchDock::kMaterialKind, true, false);
                  dock.setItem(swatch, false);
                  const int32_t levels = undoLevels();
                  ktEvent e = overViewerMiddle(*view, dock);
                  ASSERT_TRUE(view->dragEnter(&dock, e));
                  (void)view->drop(&dock, e);
                  EXPECT_EQ(undoLevels(), levels + 1);
                  // The cube's faces use slot 0: it is set on both selected objects.
                  EXPECT_EQ(slotMaterial(*cube, 0), "red");
                  EXPECT_EQ(slotMaterial(*other, 0), "red");
                  // The palette shows the current object's slots: the dropped one among them.
                  MaterialPaletteTab* palette = currentMaterialPages().palette;
                  ASSERT_NE(palette, nullptr);
                  bool inWell = false;
                  for (int32_t i = 0; i < MaterialPaletteTab::kWells; ++i)
                      inWell = inWell || palette->well(i)->item() == swatch;
                  EXPECT_TRUE(inWell);
                  press(W::kOkButton);
              }}),
              PF_Err_NONE);
}

// The box asking what to do with the names a library brings that the scene already has is asked over the Set-Up
// window: owned by it, so that it stays in front, and with the window taking no input until it is answered, so
// that a click on the window can neither bring the window over the box nor start a command under it.
TEST_F(ModuleSetupTest, ALibrarysNameClashIsAskedOverTheSetUpWindowWhichWaitsForTheAnswer) {
    startInstance();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qx-module-clash-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string library = (folder / "clash.ktm").string();
    EXPECT_EQ(runSetup({[&] {
                  W& w = window();
                  QuendMaterialManager* manager = currentMaterialManager();
                  ASSERT_NE(manager, nullptr);
                  QuendMaterialStyle* gold = manager->addMaterial(new MaterialX(&scene(), "gold"));
                  ASSERT_NE(gold, nullptr);
                  ASSERT_TRUE(manager->bin().placeItem(gold, 0, 0));
                  ASSERT_EQ(manager->saveLibraryFile(library.c_str()), 0);
                  win32::HWND owner = nullptr;
                  bool windowTakesInput = true;
                  int asked = 0;
                  win32::driver::expectModal(win32::driver::ModalKind::Dialog,
                                             [&](const win32::driver::ModalEntry& entry) {
                                                 ++asked;
                                                 owner = win32::GetWindow(entry.window, win32::GW_OWNER);
                                                 windowTakesInput = win32::IsWindowEnabled(w.handle()) != 0;
                                                 return static_cast<win32::LONG_PTR>(kAlertButton3Id); // "Ignore new"
                                             });
                  DiskFile in(library.c_str());
                  ASSERT_EQ(in.openRead(), 0);
                  EXPECT_EQ(manager->loadLibrary(in, false), 0);
                  EXPECT_EQ(asked, 1);
                  EXPECT_EQ(owner, w.handle());
                  EXPECT_FALSE(windowTakesInput);
                  EXPECT_NE(win32::IsWindowEnabled(w.handle()), 0);
                  press(W::kOkButton);
              }}),
              PF_Err_NONE);
    std::filesystem::remove_all(folder);
}

TEST_F(ModuleSetupTest, AModelImportedInsideTheRunShowsInTheNextRenderWithOkAndCancelDropsIt) {
    startInstance();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qx-module-setup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string box = (folder / "box.obj").string();
    std::filesystem::copy_file(kit::testData("modelio/obj/box.obj"), box,
                               std::filesystem::copy_options::overwrite_existing);
    const std::vector<PF_Pixel> empty = render();
    struct Case {
        const char* what;
        int32_t button;
        bool kept;
    };
    const Case cases[] = {{"Cancel", W::kCancelButton, false}, {"Ok", W::kOkButton, true}};
    eachCase(cases, [&](const Case& c) {
        kit::KitModalScript script;
        EXPECT_EQ(runSetup({[&] {
                      // Scripted once the window's own modal loop runs: the next modal is the file dialog.
                      script.fileDialog("Open", "All formats", box);
                      // Ctrl+I, the start-up dialog's and the Object menu's import.
                      ASSERT_TRUE(moduleSetupServices().commands().importModel);
                      moduleSetupServices().commands().importModel();
                      EXPECT_EQ(scene().objectCount(), 1) << c.what;
                      press(c.button);
                  }}),
                  PF_Err_NONE)
            << c.what;
        EXPECT_EQ(scene().objectCount(), c.kept ? 1 : 0) << c.what;
        EXPECT_EQ(!samePixels(render(), empty), c.kept) << c.what;
        EXPECT_TRUE(script.leftovers().empty()) << c.what;
    });
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

TEST_F(ModuleSetupTest, SavedViewsFillTheViewsMenusAndLastThroughAFlattenAndAReopening) {
    startInstance();
    CameraViewList* views = currentCameraViewList();
    ASSERT_NE(views, nullptr);
    // The list's first view is the viewer's current camera; saved views follow it.
    views->saveCurrentCamera();
    ASSERT_NE(views->addView("Close-up"), nullptr);
    ktMenu menu(ktRect(0, 0, 80, 17), &window(), 99, false, false, false);
    ASSERT_TRUE(moduleSetupServices().commands().fillViewsMenu);
    moduleSetupServices().commands().fillViewsMenu(menu);
    bool listed = false;
    for (int32_t i = 0; i < views->count(); ++i)
        listed = listed || menuText(menu, CameraViewList::kSavedViewItemBase + i) == "Close-up";
    EXPECT_TRUE(listed);

    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_FLATTEN, instance), PF_Err_NONE);
    qxhost::Instance copy;
    copy.sequence = host->heap().makeHandle(host->heap().bytes(instance.sequence));
    for (qxhost::Instance* i : {&instance, &copy}) {
        ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_RESETUP, *i), PF_Err_NONE);
        CameraViewList* reopened = currentCameraViewList();
        ASSERT_NE(reopened, nullptr);
        EXPECT_NE(reopened->findView("Close-up"), nullptr);
    }
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, copy), PF_Err_NONE);
    setCurrentApplication(&app());
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

// A swatch of a bin dragged over the middle of the Set-Up viewer and dropped there, as the mouse does it.
void dropOnViewerMiddle(W& w, QuendBinItem* swatch, int32_t kind) {
    auto* view = dynamic_cast<QuendViewerWindow*>(w.viewer()->window());
    ASSERT_NE(view, nullptr);
    SwatchDock dock(ktRect(340, 40, 380, 80), &w, 10999, kind, true, false);
    dock.setItem(swatch, false);
    ktEvent e = overViewerMiddle(*view, dock);
    ASSERT_TRUE(view->dragEnter(&dock, e));
    (void)view->drop(&dock, e);
}

TEST_F(ModuleSetupTest, AnObjectStyleDroppedInTheViewerGoesToTheSelectedObjectsWithOneUndoLevel) {
    startInstance();
    const std::string font = kit::kitFont("dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(font.empty());
    ObjectX* word = kit::addTextObject(scene(), "word", "Qx", font);
    ASSERT_NE(word, nullptr);
    QuendObjectStyleManager* manager = currentObjectStyleManager();
    ASSERT_NE(manager, nullptr);
    auto* gold =
        new QuendObjectStyle(&scene(), new ObjectXStyle(&scene(), "gold", ObjectXStyle::kAllParts), CopyMode::kReuse);
    ASSERT_TRUE(manager->bin().placeItem(gold, 0, 0));
    EXPECT_EQ(runSetup({[&] {
                  scene().clearSelection();
                  scene().addToSelection(word);
                  side().selection().update();
                  const int32_t levels = undoLevels();
                  dropOnViewerMiddle(window(), gold, SwatchDock::kObjectStyleKind);
                  EXPECT_STREQ(word->styleRef().name(), "gold");
                  EXPECT_EQ(undoLevels(), levels + 1);
                  // The shape page follows the object's new style.
                  EXPECT_EQ(side().selection().currentStyle(), scene().findObjectStyle("gold"));
                  press(W::kOkButton);
              }}),
              PF_Err_NONE);
}

TEST_F(ModuleSetupTest, ALightingStyleDroppedInTheViewerLightsTheSceneAndRefillsTheLightsPage) {
    startInstance();
    QuendLightingStyleManager* manager = currentLightingStyleManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_GT(scene().lightCount(), 1);
    const double intensity = scene().light(1)->intensity();
    auto* rig = new QuendLightingStyle(&scene(), &scene());
    ASSERT_TRUE(manager->bin().placeItem(rig, 0, 0));
    scene().light(1)->setIntensity(intensity / 4);
    EXPECT_EQ(runSetup({[&] {
                  W& w = window();
                  w.showLightMode(false);
                  const int32_t levels = undoLevels();
                  dropOnViewerMiddle(w, rig, SwatchDock::kLightingStyleKind);
                  EXPECT_DOUBLE_EQ(scene().light(1)->intensity(), intensity);
                  EXPECT_EQ(undoLevels(), levels + 1);
                  auto* lights = tabOf<LightsTab>(w, SetupPageSlot::kLights);
                  ASSERT_NE(lights, nullptr);
                  EXPECT_EQ(menuText(*lights->lightMenu(), LightsTab::kFirstLightValue + 1), scene().light(1)->name());
                  press(W::kOkButton);
              }}),
              PF_Err_NONE);
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

// The project as the host would store it: the instance flattened, and taken up again.
std::string projectText(qxhost::TestHost& host, qxhost::Instance& instance) {
    std::string text;
    EXPECT_EQ(host.call(PF_Cmd_SEQUENCE_FLATTEN, instance), PF_Err_NONE);
    EXPECT_TRUE(qxhost::projectTextOfRecord(host.heap().bytes(instance.sequence), text));
    EXPECT_EQ(host.call(PF_Cmd_SEQUENCE_RESETUP, instance), PF_Err_NONE);
    return text;
}

// A run left in light mode with Cancel: the restore reads the scene anew and puts the window back in its mode,
// which must not turn the lights preview with a camera of the scene that went; then the panel's lights preview and
// the next run in light mode work on the scene read anew.
TEST_F(ModuleSetupTest, ARunCancelledInLightModeKeepsNoCameraOfTheSceneThatWent) {
    startInstance();
    const std::string before = projectText(*host, instance);
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(runSetup({[&] {
                      // As the tool palette's light button does it.
                      window().viewer()->setMode(ViewerPort::kLightMode);
                      window().showLightMode(false);
                      press(W::kCancelButton);
                  }}),
                  PF_Err_NONE)
            << run;
        EXPECT_FALSE(window().accepted()) << run;
        EXPECT_EQ(projectText(*host, instance), before) << run;
    }
    auto* lights = tabOf<LightsTab>(window(), SetupPageSlot::kLights);
    ASSERT_NE(lights, nullptr);
    if (lights->preview() != nullptr && lights->preview()->trackball() != nullptr)
        lights->preview()->trackball()->refresh(window().viewer()->viewerCamera());
    EXPECT_EQ(runSetup({[&] {
                  window().viewer()->setMode(ViewerPort::kLightMode);
                  window().showLightMode(false);
                  press(W::kOkButton);
              }}),
              PF_Err_NONE);
    EXPECT_TRUE(window().accepted());
}

// The material editor takes a new material to edit when it is shown, which a run that opens on it does too: Cancel
// puts the project back without that material, the run after it opens on the editor with a material of its own, and
// reading the scene back is no reason to make one.
TEST_F(ModuleSetupTest, ARunCancelledOnTheMaterialEditorLeavesTheProjectAsItWas) {
    startInstance();
    const std::string before = projectText(*host, instance);
    for (int run = 0; run < 3; ++run) {
        EXPECT_EQ(runSetup({[&] {
                      if (run == 0) window().showPage(W::kMaterialEditPage, false);
                      const auto* editor = tabOf<MaterialEditTab>(window(), SetupPageSlot::kMaterialEdit);
                      EXPECT_TRUE(editor != nullptr && editor->editedSwatch() != nullptr) << run;
                      press(W::kCancelButton);
                  }}),
                  PF_Err_NONE)
            << run;
        EXPECT_EQ(projectText(*host, instance), before) << run;
    }
}

TEST_F(ModuleSetupTest, ARunTheWindowLayerEndsLeavesTheProjectAsItWasAndNothingStale) {
    startInstance();
    const std::string before = projectText(*host, instance);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qx-module-failed-run-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string box = (folder / "box.obj").string();
    std::filesystem::copy_file(kit::testData("modelio/obj/box.obj"), box,
                               std::filesystem::copy_options::overwrite_existing);
    kit::KitModalScript script;
    // Edits are made, the lights page is shown (its preview takes the scene's lighting camera), then the wait of the
    // window's loop fails: the run ends as Cancel and says why.
    EXPECT_EQ(runSetup({[&] {
                  window().showLightMode(false);
                  script.fileDialog("Open", "All formats", box);
                  moduleSetupServices().commands().importModel();
                  ASSERT_EQ(scene().objectCount(), 1);
                  script.messageBox("The operation could not be completed.\nthe X display was lost");
                  win32::driver::fail("the X display was lost");
              }}),
              PF_Err_NONE);
    EXPECT_TRUE(script.leftovers().empty());
    EXPECT_EQ(scene().objectCount(), 0);
    EXPECT_EQ(projectText(*host, instance), before);
    // What the panel does after a drag in its viewer (the lights preview follows the camera) reaches only cameras of
    // the scene read anew, and the next run works.
    auto* lights = tabOf<LightsTab>(window(), SetupPageSlot::kLights);
    ASSERT_NE(lights, nullptr);
    if (lights->preview() != nullptr && lights->preview()->trackball() != nullptr)
        lights->preview()->trackball()->refresh(window().viewer()->viewerCamera());
    EXPECT_EQ(runSetup({[&] {
                  window().showLightMode(false);
                  press(W::kOkButton);
              }}),
              PF_Err_NONE);
    EXPECT_TRUE(window().accepted());
    EXPECT_EQ(scene().objectCount(), 0);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace qx::test
