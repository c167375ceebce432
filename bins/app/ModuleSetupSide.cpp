#include "bins/app/ModuleSetupSide.h"

#include "bins/BinManagers.h"
#include "bins/CameraViewList.h"
#include "bins/LightPages.h"
#include "bins/QuendLightingStyle.h"
#include "bins/QuendLightingStyleManager.h"
#include "bins/QuendMaterialManager.h"
#include "bins/QuendMaterialStyle.h"
#include "bins/QuendObjectStyle.h"
#include "bins/QuendObjectStyleManager.h"
#include "bins/SwatchDock.h"
#include "bins/app/SetupPageAdapters.h"
#include "bins/pages/LightsTab.h"
#include "bins/pages/MaterialEditTab.h"
#include "bins/pages/MaterialPageSet.h"
#include "bins/pages/MaterialPaletteTab.h"
#include "bins/pages/PageRequests.h"
#include "bins/pages/QuendLightingViewer.h"
#include "host/Application.h"
#include "host/ApplicationParts.h"
#include "host/ApplicationServices.h"
#include "host/HostGlue.h"
#include "kt/controls/ktMenu.h"
#include "kt/window/ModalLoop.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Presenter.h"
#include "scene/camera/CameraX.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/app/SetupSide.h"
#include "setup/dialogs/QuendHelpDialog.h"
#include "setup/pages/ImportedObjectTab.h"
#include "setup/pages/PageLinks.h"
#include "setup/subpanels/ObjectPanelServices.h"
#include "setup/viewer/LightTrackball.h"
#include "setup/viewer/ViewerParts.h"
#include "setup/window/SetupCommands.h"
#include "setup/window/SetupMainWindow.h"
#include "setup/window/SetupPages.h"

namespace qx {

namespace {

// The help window's frame.
constexpr int32_t kHelpWidth = 633;
constexpr int32_t kHelpHeight = 376;
constexpr const char* kHelpTitle = "Quendrix Help";

SetupMainWindow* currentSetupWindow() {
    SetupSide* side = currentSetupSide();
    return side != nullptr ? &side->window() : nullptr;
}

// A modal window needs someone to answer it: a person at the display or the script of a test. Without either the
// loop could only wait for ever.
bool someoneToAsk() {
    return win32::presenterRunning() || win32::driver::scriptStepsLeft() > 0;
}

// ---- The object pages' and sub-panels' links

class WindowPageLinks : public PageLinks {
public:
    SelectionState* selection() override { return currentSelectionState(); }
    int32_t objectAreaPage() override {
        SetupMainWindow* window = currentSetupWindow();
        return window != nullptr ? window->objectAreaPage() : PageLinks::objectAreaPage();
    }
    void showObjectAreaPage(int32_t page) override {
        SetupMainWindow* window = currentSetupWindow();
        if (window == nullptr) {
            PageLinks::showObjectAreaPage(page);
            return;
        }
        // As the object area's tab strip asks for it.
        ktEvent e(window);
        e.id = kShowObjectPageCommand;
        e.value = page;
        (void)window->onCommand(e); // a page the window does not show leaves it as it was
    }
    ImportedObjectTab* importedObjectTab() override {
        SetupMainWindow* window = currentSetupWindow();
        SetupPage* page = window != nullptr ? window->page(SetupPageSlot::kImportedObject) : nullptr;
        return page != nullptr ? dynamic_cast<ImportedObjectTab*>(page->window()) : nullptr;
    }
};

class WindowPanelServices : public ObjectPanelServices {
public:
    SelectionState* selection() override { return currentSelectionState(); }
    void redrawSetupWindow() override {
        if (SetupMainWindow* window = currentSetupWindow()) {
            window->invalidate();
            window->redraw();
        }
    }
};

// ---- The Views menus

class ViewsMenu : public ViewsMenuSink {
public:
    explicit ViewsMenu(ktMenu& menu) : menu_(menu) {}
    void removeAllItems() override { menu_.removeAll(); }
    void addItem(int32_t, const char* text, int32_t value) override { menu_.appendItem(text, value); }
    void addSeparator() override { menu_.appendSeparator(); }

private:
    ktMenu& menu_;
};

// ---- The window's commands

WindowPageLinks& windowPageLinks();

void importModelCommand() {
    windowPageLinks().importModel();
    if (SelectionState* selection = currentSelectionState()) selection->update();
}

void exportModelCommand() {
    windowPageLinks().exportModel();
}

void openIllustratorCommand(int32_t kind) {
    windowPageLinks().openIllustratorFile(true, kind == SetupCommands::kLayerCyclingObject);
    if (SelectionState* selection = currentSelectionState()) selection->update();
}

void showHelpCommand(int32_t picture) {
    if (!someoneToAsk()) return;
    QuendHelpDialog help(ktRect(0, 0, kHelpWidth, kHelpHeight), kHelpTitle, picture);
    (void)runModal(help.handle()); // the help window has a close button only
}

void fillViewsMenuCommand(ktMenu& menu) {
    if (CameraViewList* views = currentCameraViewList()) {
        ViewsMenu sink(menu);
        views->fillViewsMenu(sink);
    }
}

SceneX* documentSceneOf(ApplicationPort& application) {
    QuendSceneManager* document = application.document();
    return document != nullptr ? document->scene() : nullptr;
}

int32_t undoLevels() {
    SceneX* scene = documentSceneOf(currentApplication());
    int32_t undoCount = 0;
    int32_t redoCount = 0;
    if (scene != nullptr) getUndoState(*scene, undoCount, redoCount);
    return undoCount;
}

// The document's requests, before the selection and the pages hear them. Reading a project, or putting it back on
// Cancel, must leave its text as it was: outside a Set-Up run, and inside one while another page is shown, the
// editor only forgets its material (it takes a new one when it is next shown: a run opening on it shows it) and the
// lights page, whose preview sets the lighting camera's aspect, waits for the run's start to read the scene's
// lights again. The editor's own window is not hidden when the Set-Up window is: the run is asked too.
bool answerBeforeTheSelection(SetupRequest what, int32_t argument) {
    SetupMainWindow* window = currentSetupWindow();
    const bool running = window != nullptr && !window->isHidden();
    switch (what) {
    case SetupRequest::kMaterialEditReset:
        if (MaterialEditTab* editor = currentMaterialPages().editor;
            editor != nullptr && (!running || editor->isHidden())) {
            editor->forgetEditedSwatch();
            editor->refreshBin(true);
            return true;
        }
        break;
    case SetupRequest::kLightsTabFillMenu:
        // A scene read anew while the window is hidden (Cancel's restore, a project opened from the panel): the
        // lights page keeps nothing of the old scene, or the window's next switch to light mode, which the restore
        // itself makes when the run ended in that mode, turns a freed camera. The page reads the lights when it is
        // next shown.
        if (!running) {
            if (SetupPage* lights = window != nullptr ? window->page(SetupPageSlot::kLights) : nullptr)
                lights->syncFromScene();
            return true;
        }
        break;
    case SetupRequest::kLightsTabSelectLight:
    case SetupRequest::kLightsTabRefreshPreview:
        if (!running) return true;
        break;
    default:
        break;
    }
    return answerPageRequest(what, argument);
}

WindowPageLinks& windowPageLinks() {
    static WindowPageLinks links;
    return links;
}

WindowPanelServices& windowPanelServices() {
    static WindowPanelServices services;
    return services;
}

} // namespace

// ---- Services

void ModuleSetupServices::setConnectedLayerMaps(EffectApplication& application, const int32_t* maps, int32_t count) {
    // The editor registered under the application whose parameters were read.
    ApplicationPort* before = &currentApplication();
    setCurrentApplication(&application);
    showConnectedLayerMaps(maps, count);
    setCurrentApplication(before);
}

bool ModuleSetupServices::answerFirst(SetupRequest what, int32_t argument) {
    return answerBeforeTheSelection(what, argument);
}

int32_t ModuleViewerServices::dragKindOf(ktWindow* dragged) {
    auto* dock = dynamic_cast<SwatchDock*>(dragged);
    if (dock == nullptr) return kNone;
    switch (dock->kind()) {
    case SwatchDock::kMaterialKind:
        return kMaterialSwatch;
    case SwatchDock::kObjectStyleKind:
        return kObjectStyle;
    case SwatchDock::kLightingStyleKind:
        return kLightingStyle;
    default:
        return kNone;
    }
}

bool ModuleViewerServices::showsSwatch(ktWindow* dragged) {
    auto* dock = dynamic_cast<SwatchDock*>(dragged);
    return dock != nullptr && dock->item() != nullptr;
}

int32_t ModuleViewerServices::paletteWellOf(ktWindow* dragged) {
    auto* dock = dynamic_cast<SwatchDock*>(dragged);
    MaterialPaletteTab* palette = currentMaterialPages().palette;
    if (dock == nullptr || palette == nullptr) return -1;
    for (int32_t i = 0; i < MaterialPaletteTab::kWells; ++i)
        if (palette->well(i) == dock) return i;
    return -1;
}

void ModuleViewerServices::dropMaterial(ktWindow* dragged, const ktRect& client, const ktPoint& point) {
    auto* dock = dynamic_cast<SwatchDock*>(dragged);
    auto* swatch = dock != nullptr ? dynamic_cast<QuendMaterialStyle*>(dock->item()) : nullptr;
    QuendMaterialManager* manager = currentMaterialManager();
    if (swatch == nullptr || manager == nullptr) return;
    const int32_t levels = undoLevels();
    manager->dropOnViewer(swatch, client, point);
    if (undoLevels() == levels) return;
    // The editor shows the materials in use; the palette was refreshed by the drop.
    if (MaterialEditTab* editor = currentMaterialPages().editor) {
        editor->refreshBin(true);
        editor->refreshCurrentSwatch();
    }
}

void ModuleViewerServices::dropObjectStyle(ktWindow* dragged, const ktRect& client, const ktPoint& point) {
    auto* dock = dynamic_cast<SwatchDock*>(dragged);
    auto* swatch = dock != nullptr ? dynamic_cast<QuendObjectStyle*>(dock->item()) : nullptr;
    QuendObjectStyleManager* manager = currentObjectStyleManager();
    if (swatch == nullptr || manager == nullptr) return;
    manager->dropFromViewer(swatch, client, point);
    // The shape page shows the style's settings now.
    if (SelectionState* selection = currentSelectionState()) selection->update();
}

void ModuleViewerServices::dropLightingStyle(ktWindow* dragged) {
    auto* dock = dynamic_cast<SwatchDock*>(dragged);
    auto* style = dock != nullptr ? dynamic_cast<QuendLightingStyle*>(dock->item()) : nullptr;
    QuendLightingStyleManager* manager = currentLightingStyleManager();
    if (style == nullptr || manager == nullptr) return;
    manager->dropOnViewer(style);
}

void ModuleViewerServices::refreshLightingPreview(CameraX* viewerCamera) {
    LightsTabPage* tab = currentLightPages().lightsTab;
    if (tab == nullptr) return;
    if (tab->preview() != nullptr && tab->preview()->trackball() != nullptr)
        tab->preview()->trackball()->refresh(viewerCamera);
    tab->refreshPreview();
}

void ModuleViewerServices::updateSelection() {
    if (SelectionState* selection = currentSelectionState()) selection->update();
}

void ModuleViewerServices::fitAll(bool withUndo) {
    if (CameraViewList* views = currentCameraViewList()) views->fitAll(withUndo);
}

void ModuleViewerServices::saveCurrentCamera() {
    storeInCurrentCameraViews();
}

// ---- Installation

ModuleSetupServices& moduleSetupServices() {
    static ModuleSetupServices services;
    return services;
}

void installModuleSetupSide() {
    installSetupSide(moduleSetupServices());
    installBinApplicationParts(true);
    registerSetupPageAdapters(moduleSetupServices().pageFactories(), windowPageLinks(), windowPanelServices());
    SetupCommands& commands = moduleSetupServices().commands();
    commands.importModel = importModelCommand;
    commands.exportModel = exportModelCommand;
    commands.openIllustratorFile = openIllustratorCommand;
    commands.showHelp = showHelpCommand;
    commands.fillViewsMenu = fillViewsMenuCommand;
}

void resetModuleSetupSide() {
    moduleSetupServices().pageFactories().clear();
    setHostGlue(nullptr);
    setApplicationServices(nullptr);
    setApplicationParts(nullptr);
}

} // namespace qx
