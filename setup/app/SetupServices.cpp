#include "setup/app/SetupServices.h"

#include "host/Application.h"
#include "host/HostGlue.h"
#include "kt/files/WindowLibraryUi.h"
#include "kt/window/ModalLoop.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Presenter.h"
#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/core/SystemErrors.h"
#include "scene/doc/SceneX.h"
#include "scene/member/SceneCopy.h"
#include "scene/ports/UiServices.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/app/SetupApplicationParts.h"
#include "setup/app/SetupSide.h"
#include "setup/viewer/ViewerController.h"
#include "setup/viewer/ViewerParts.h"
#include "setup/window/EffectControlsPanel.h"
#include "setup/window/QuendStartupDialog.h"
#include "setup/window/SetupMainWindow.h"

#include <algorithm>

namespace qx {

namespace {

// The pushed-state scenes keep the camera and this many lights.
constexpr int32_t kPushedLights = 7;
// Margin of the fit that replaces a camera left in TRANSFORM mode.
constexpr double kFitMargin = 0.1;

SceneX* documentScene(EffectApplication& app) {
    return app.sceneManager() != nullptr ? app.sceneManager()->scene() : nullptr;
}

CameraX* currentViewerCamera() {
    ViewerController* viewer = currentViewerController();
    return viewer != nullptr ? viewer->viewerCamera() : nullptr;
}

// A modal window needs someone to answer it: a person at the display the presenter shows the desktop on, or the
// script of a test. Without either a modal loop could only wait for ever.
bool someoneToAsk() {
    return win32::presenterRunning() || win32::driver::scriptStepsLeft() > 0;
}

} // namespace

// ---- Start-up dialog and the Set-Up run

void SetupServices::runStartupDialog(EffectApplication& application) {
    if (!someoneToAsk()) {
        // Nobody to choose: the dialog's first choice, a new scene.
        ApplicationServices::runStartupDialog(application);
        return;
    }
    QuendStartupDialog dialog(ktRect(0, 0, 294, 263), "3D Quendrix", &commands_);
    (void)runModal(dialog.handle()); // the dialog's buttons run their commands themselves
}

void SetupServices::beginSetupRun(EffectApplication& application) {
    SetupSide* side = setupSideOf(application);
    if (side == nullptr) return;
    if (!someoneToAsk()) throw eQuendError{kErrorSetupUnavailable};
    SetupMainWindow& window = side->window();
    window.backupScene();
    side->makeSetupViewerCurrent();
    side->selection().deselectAll();
    side->selection().restoreSelection();
    window.viewer()->attachScene(documentScene(application));
    window.viewer()->setViewKind(0);
}

int32_t SetupServices::runSetupWindow(EffectApplication& application) {
    SetupSide* side = setupSideOf(application);
    if (side == nullptr) return ApplicationServices::runSetupWindow(application);
    SetupMainWindow& window = side->window();
    CameraX* camera = window.viewer()->viewerCamera();
    if (camera != nullptr && camera->mode() == CameraBase::kTransform) {
        // A camera set from the composition's matrix cannot be turned about; the Set-Up viewer starts over.
        camera->resetDefaults();
        camera->setMode(CameraBase::kOrbit);
        camera->fitAll(kFitMargin);
    }
    window.syncFromScene();
    window.showCurrentPage();
    // While the person is at the window, the document's dialogs and messages (the bins' library files among them)
    // are the window library's, unless a caller has put its own answers in place.
    WindowLibraryUi windowUi;
    const bool ownUi = installedUiServices() == nullptr;
    if (ownUi) setUiServices(&windowUi);
    window.show();
    try {
        (void)runModal(window.handle()); // the window's buttons keep or cancel the edits themselves
    } catch (...) {
        if (ownUi) setUiServices(nullptr);
        window.hide();
        throw;
    }
    if (ownUi) setUiServices(nullptr);
    window.hide();
    side->selection().saveSelection();
    side->selection().deselectAll();
    return window.accepted() ? 1 : 0;
}

namespace {

// A run that was not Ok has put the project back as it was before the run, in a scene read anew: the Set-Up
// viewer's camera and the lights page's preview must look at that scene's cameras and lights, never at the ones
// freed with the scene of the run (a later click in the panel or the next run would reach them).
void forgetOldScene(EffectApplication& application, SetupMainWindow& window) {
    window.viewer()->attachScene(documentScene(application));
    window.syncFromScene();
}

} // namespace

void SetupServices::endSetupRun(EffectApplication& application, bool accepted) {
    SetupSide* side = setupSideOf(application);
    if (side == nullptr) return;
    SetupMainWindow& window = side->window();
    window.hide();
    if (!accepted) window.setAccepted(false);
    try {
        window.restoreOnCancel();
    } catch (...) {
        forgetOldScene(application, window);
        side->makePanelViewerCurrent();
        throw;
    }
    forgetOldScene(application, window);
    side->makePanelViewerCurrent();
}

// ---- Pushed-state scenes

void SetupServices::pushViewerCamera(EffectApplication&, SceneX* pushed) {
    CameraX* camera = currentViewerCamera();
    if (pushed == nullptr || camera == nullptr) return;
    auto* copy = dynamic_cast<CameraX*>(findOrCopyNamedObject(*pushed, *camera));
    if (copy != nullptr && copy != camera) copy->assign(*camera);
}

void SetupServices::popViewerCamera(EffectApplication&, SceneX* pushed) {
    CameraX* camera = currentViewerCamera();
    if (pushed == nullptr || camera == nullptr) return;
    CameraX* kept = pushed->findCamera(camera->name());
    if (kept != nullptr && kept != camera) camera->assign(*kept);
}

void SetupServices::pushLights(EffectApplication& application, SceneX* pushed) {
    SceneX* scene = documentScene(application);
    if (pushed == nullptr || scene == nullptr) return;
    const int32_t count = std::min(scene->lightCount(), kPushedLights);
    for (int32_t i = 0; i < count; ++i) {
        LightX* light = scene->light(i);
        if (light == nullptr) continue;
        auto* copy = dynamic_cast<LightX*>(findOrCopyNamedObject(*pushed, *light));
        if (copy != nullptr && copy != light) copy->assign(*light);
    }
}

void SetupServices::popLights(EffectApplication& application, SceneX* pushed) {
    SceneX* scene = documentScene(application);
    if (pushed == nullptr || scene == nullptr) return;
    const int32_t count = std::min(scene->lightCount(), kPushedLights);
    for (int32_t i = 0; i < count; ++i) {
        LightX* light = scene->light(i);
        LightX* kept = light != nullptr ? pushed->findLight(light->name()) : nullptr;
        if (kept != nullptr && kept != light) light->assign(*kept);
    }
}

// ---- Panel and pages

void SetupServices::selectSet(EffectApplication& application, int32_t set) {
    SetupSide* side = setupSideOf(application);
    SceneX* scene = documentScene(application);
    if (side == nullptr || scene == nullptr) return;
    if (!qx::selectSet(*scene, side->selection().pages(), set)) side->effectControlsPanelSelectSet(0);
}

void SetupServices::refreshLightsTab(EffectApplication& application) {
    if (SetupSide* side = setupSideOf(application)) side->window().refreshLightsTab();
}

void SetupServices::refreshPanel(EffectApplication& application) {
    SetupSide* side = setupSideOf(application);
    if (side != nullptr && side->panel() != nullptr) side->panel()->refresh();
}

void SetupServices::enablePanelCameraControls(EffectApplication& application, bool on) {
    SetupSide* side = setupSideOf(application);
    if (side != nullptr && side->panel() != nullptr) side->panel()->enableCameraControls(on);
}

void SetupServices::enablePanelLightControls(EffectApplication& application, bool on) {
    SetupSide* side = setupSideOf(application);
    if (side != nullptr && side->panel() != nullptr) side->panel()->enableLightControls(on);
}

// ---- Installation

SetupServices& setupServices() {
    static SetupServices services;
    return services;
}

void installSetupSide() {
    installSetupSide(setupServices());
}

void installSetupSide(SetupServices& services) {
    static SetupApplicationParts parts(true);
    setApplicationParts(&parts);
    setApplicationServices(&services);
    setHostGlue(&setupHostGlue());
    // A person at the display meets the document's dialogs and messages there from the project's opening on (the
    // search for a missing image comes before any window), not only while the Set-Up window runs.
    if (win32::presenterRunning() && installedUiServices() == nullptr) setUiServices(&services.displayUi());
}

} // namespace qx
