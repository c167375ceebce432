#include "setup/app/SetupServices.h"

#include "host/Application.h"
#include "host/HostCallState.h"
#include "host/ParamSync.h"
#include "host/SequenceData.h"
#include "kt/draw/PictureDrawing.h"
#include "kt/draw/PictureResource.h"
#include "kt/draw/ktDevice.h"
#include "render/frontend/RenderView.h"
#include "render/gl/GLViewTargets.h"
#include "kt/window/ModalLoop.h"
#include "kt/window/ktEvent.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/User.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Presenter.h"
#include "scene/core/SystemErrors.h"
#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/doc/SceneCopy.h"
#include "scene/doc/SceneX.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/app/SetupApplicationParts.h"
#include "setup/app/SetupSide.h"
#include "setup/viewer/ViewerController.h"
#include "setup/window/EffectControlsPanel.h"
#include "setup/window/QuendStartupDialog.h"
#include "setup/window/SetupMainWindow.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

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
    return win32::presenterFromEnvironment() || win32::driver::scriptStepsLeft() > 0;
}

} // namespace

// ---- Start-up dialog and the Set-Up run

void SetupServices::runStartupDialog(EffectApplication& application) {
    if (!someoneToAsk()) {
        // Nobody to choose: the dialog's first choice, a new scene.
        ApplicationServices::runStartupDialog(application);
        return;
    }
    QuendStartupDialog dialog(ktRect(0, 0, 294, 263), "3D Quendrix");
    (void)runModal(dialog.handle());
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
    window.show();
    try {
        (void)runModal(window.handle());
    } catch (...) {
        window.hide();
        throw;
    }
    window.hide();
    side->selection().saveSelection();
    side->selection().deselectAll();
    return window.accepted() ? 1 : 0;
}

void SetupServices::endSetupRun(EffectApplication& application, bool accepted) {
    SetupSide* side = setupSideOf(application);
    if (side == nullptr) return;
    SetupMainWindow& window = side->window();
    window.hide();
    if (!accepted) window.setAccepted(false);
    try {
        window.restoreOnCancel();
    } catch (...) {
        side->makePanelViewerCurrent();
        throw;
    }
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

// ---- Viewer windows

bool SetupViewerServices::hasPanel() {
    SetupSide* side = currentSetupSide();
    return side != nullptr && side->panel() != nullptr;
}

void SetupViewerServices::panelSelectSet(int32_t set) {
    SetupSide* side = currentSetupSide();
    if (side != nullptr && side->panel() != nullptr) side->panel()->selectSet(set);
}

void SetupViewerServices::showMode(int32_t mode, bool paneFlag) {
    SetupSide* side = currentSetupSide();
    if (side == nullptr) return;
    // The pane of the viewer in use: the panel's outside a Set-Up run, the window's inside one.
    QuendPaneBase* pane = &side->window();
    if (side->panel() != nullptr && side->current() == side->panel()->viewer()) pane = side->panel();
    if (auto* window = dynamic_cast<SetupMainWindow*>(pane)) {
        if (mode == ViewerController::kLightMode) {
            window->showLightMode(paneFlag);
        } else if (mode == ViewerController::kCameraMode) {
            window->showCameraMode(paneFlag);
        } else {
            window->showObjectMode(paneFlag);
        }
    } else if (auto* panel = dynamic_cast<EffectControlsPanel*>(pane)) {
        if (mode == ViewerController::kLightMode) {
            panel->showLightMode(paneFlag);
        } else if (mode == ViewerController::kCameraMode) {
            panel->showCameraMode(paneFlag);
        } else {
            panel->showObjectMode(paneFlag);
        }
    }
}

void SetupViewerServices::drawPreview(ktWindow& window, int32_t mode) {
    auto* view = dynamic_cast<RenderView*>(renderView());
    if (view == nullptr || view->scene() == nullptr || mode != 0) return;
    ktRect client;
    window.clientRect(client);
    if (client.width() <= 0 || client.height() <= 0) return;
    ktPicture* picture = nullptr;
    try {
        picture = view->glTargets().drawPreviewOffscreen(*view, GLRect{0, 0, client.width(), client.height()}, 32,
                                                         true, true, true);
    } catch (const std::bad_alloc&) {
        // A scene without its default camera shows nothing.
        return;
    }
    if (picture == nullptr) return;
    ktDevice device(&window, true);
    if (device.hdc() != nullptr) drawPictureAt(device, *picture, 0, 0);
}

void SetupViewerServices::selectAllVisible() {
    if (SelectionState* selection = currentSelectionState()) selection->selectAll(true);
}

// ---- Panel events

namespace {

// The mouse state of the instance being served, copied in from its live record for one event.
struct PanelMouseState {
    win32::HWND panelWindow = nullptr;
    ktWindow* trackedControl = nullptr;
    int32_t lastClickTime = 0;
    int32_t lastClickV = 0;
    int32_t lastClickH = 0;
};

constexpr int32_t kDoubleClickSeconds = 2;
constexpr int32_t kDoubleClickPixels = 5;

win32::HDC hostDeviceContext(PF_InData* inData, PF_EventExtra* event) {
    if (inData == nullptr || inData->utils == nullptr || inData->utils->get_platform_data == nullptr) return nullptr;
    win32::HDC dc = nullptr;
    if (inData->utils->get_platform_data(inData->effect_ref, event->contextH, 0, &dc) != PF_Err_NONE) return nullptr;
    return dc;
}

bool isInside(ktWindow* root, ktWindow* candidate) {
    if (candidate == nullptr) return false;
    if (candidate == root) return true;
    for (int32_t i = 0; i < root->childCount(); ++i)
        if (isInside(root->childAt(i), candidate)) return true;
    return false;
}

// Draws the panel with its children into the host's context. The children are drawn first and each takes its
// rectangle out of the context's clip region so that the panel's background leaves them alone: the host's context
// gets a clip region of its window for the drawing, and its own (if any) back afterwards.
void drawPanelTree(EffectControlsPanel& panel, win32::HWND window, win32::HDC dc) {
    win32::RECT client{};
    win32::GetClientRect(window, &client);
    win32::HRGN kept = win32::CreateRectRgn(0, 0, 0, 0);
    const bool hadClip = kept != nullptr && win32::GetClipRgn(dc, kept) == 1;
    win32::HRGN clip = win32::CreateRectRgn(client.left, client.top, client.right, client.bottom);
    (void)win32::SelectClipRgn(dc, clip);
    if (clip != nullptr) (void)win32::DeleteObject(clip);
    panel.drawNow(true);
    (void)win32::SelectClipRgn(dc, hadClip ? kept : nullptr);
    if (kept != nullptr) (void)win32::DeleteObject(kept);
}

void placePanel(EffectControlsPanel& panel, win32::HWND window, win32::HDC dc, const PF_Rect& frame) {
    panel.attach(window, frame.left, frame.top);
    panel.setPaintDC(dc);
}

PF_Err drawPanel(SetupSide& side, PF_InData* inData, PF_EventExtra* event, PanelMouseState& state) {
    win32::HDC dc = hostDeviceContext(inData, event);
    if (dc == nullptr) return PF_Err_NONE;
    win32::HWND window = win32::WindowFromDC(dc);
    if (window == nullptr) return PF_Err_NONE;
    const bool first = state.panelWindow == nullptr;
    state.panelWindow = window;
    if (first)
        (void)side.createEffectPanel(window, ktRect(0, 0, EffectControlsPanel::kWidth, EffectControlsPanel::kHeight));
    EffectControlsPanel* panel = side.panel();
    if (panel == nullptr) return PF_Err_NONE;
    placePanel(*panel, window, dc, event->current_frame);
    if (first) panel->show();
    drawPanelTree(*panel, window, dc);
    return PF_Err_NONE;
}

PF_Err panelMouse(SetupSide& side, PF_InData* inData, PF_ParamDef* params[], PF_EventExtra* event,
                  PanelMouseState& state, int32_t now) {
    EffectControlsPanel* panel = side.panel();
    if (panel == nullptr) return PF_Err_NONE;
    win32::HDC dc = hostDeviceContext(inData, event);
    if (dc == nullptr) return PF_Err_NONE;
    win32::HWND window = win32::WindowFromDC(dc);
    if (window == nullptr) return PF_Err_NONE;

    enum class Message { Press, Move, Release };
    const PF_DoClickEventInfo& info = event->e_type == PF_Event_DO_CLICK ? event->u.do_click : event->u.drag;
    Message message = Message::Press;
    if (event->e_type == PF_Event_DRAG) message = info.last_time != 0 ? Message::Release : Message::Move;
    // A tracked control must still be one of the panel's: anything else is a drag nobody started.
    if (message != Message::Press && !isInside(panel, state.trackedControl)) {
        state.trackedControl = nullptr;
        return PF_Err_NONE;
    }

    state.panelWindow = window;
    placePanel(*panel, window, dc, event->current_frame);
    const int32_t x = info.screen_point.h;
    const int32_t y = info.screen_point.v;
    ktWindow* target = state.trackedControl;
    if (message == Message::Press) {
        target = deepestChildAt(panel, x, y);
        // The panel itself is no control: a press outside every control (or outside the panel) does nothing.
        if (target == nullptr || target == panel || !isInside(panel, target)) return PF_Err_NONE;
    }

    ktEvent e(target);
    e.point.set(x, y);
    e.shift = (info.modifiers & PF_Mod_SHIFT_KEY) != 0;
    PF_DoClickEventInfo& out = event->e_type == PF_Event_DO_CLICK ? event->u.do_click : event->u.drag;
    switch (message) {
    case Message::Press: {
        const bool soon = now - state.lastClickTime < kDoubleClickSeconds;
        const bool near = std::abs(y - state.lastClickV) < kDoubleClickPixels &&
                          std::abs(x - state.lastClickH) < kDoubleClickPixels;
        if (state.lastClickTime != 0 && soon && near) {
            e.setType(ktEvent::DoubleClick);
            (void)target->onDoubleClick(e);
        } else {
            e.setType(ktEvent::MouseDown);
            (void)target->onMouseDown(e);
            out.send_drag = 1;
            state.trackedControl = target;
            state.lastClickTime = now;
            state.lastClickV = y;
            state.lastClickH = x;
        }
        break;
    }
    case Message::Move:
        e.setType(ktEvent::MouseMove);
        (void)target->onMouseMove(e);
        out.send_drag = 1;
        break;
    case Message::Release:
        e.setType(ktEvent::MouseUp);
        (void)target->onMouseUp(e);
        state.trackedControl = nullptr;
        break;
    }
    event->evt_out_flags = PF_EO_HANDLED_EVENT;

    ViewerController* viewer = side.current();
    if (viewer != nullptr && viewer->dirty()) {
        viewer->clearDirty();
        if (message == Message::Move) {
            if (viewer->window() != nullptr) viewer->window()->redraw();
        } else if (params != nullptr) {
            sceneToParams(inData, params, 3);
        }
    }
    if (message == Message::Move) drawPanelTree(*panel, window, dc);
    return PF_Err_NONE;
}

} // namespace

PF_Err SetupHostGlue::handlePanelEvent(PF_InData* inData, PF_OutData*, PF_ParamDef* params[], PF_LayerDef*,
                                       PF_EventExtra* event) {
    EffectApplication* app = currentEffectApplication();
    SetupSide* side = app != nullptr ? setupSideOf(*app) : nullptr;
    auto* record = static_cast<SequenceRecord*>(hostCallState().sequence);
    if (side == nullptr || event == nullptr || record == nullptr) return PF_Err_NONE;
    PanelMouseState state;
    state.panelWindow = static_cast<win32::HWND>(record->panelWindow);
    state.trackedControl = static_cast<ktWindow*>(record->trackedControl);
    state.lastClickTime = record->lastClickTime;
    state.lastClickV = record->lastClickV;
    state.lastClickH = record->lastClickH;
    const int32_t now = secondsClock ? secondsClock() : static_cast<int32_t>(std::time(nullptr));
    PF_Err result = PF_Err_NONE;
    switch (event->e_type) {
    case PF_Event_DO_CLICK:
    case PF_Event_DRAG:
        result = panelMouse(*side, inData, params, event, state, now);
        break;
    case PF_Event_DRAW:
        result = drawPanel(*side, inData, event, state);
        break;
    default:
        break;
    }
    record->panelWindow = state.panelWindow;
    record->trackedControl = state.trackedControl;
    record->lastClickTime = state.lastClickTime;
    record->lastClickV = static_cast<int16_t>(state.lastClickV);
    record->lastClickH = static_cast<int16_t>(state.lastClickH);
    return result;
}

// ---- Installation

SetupServices& setupServices() {
    static SetupServices services;
    return services;
}

SetupViewerServices& setupViewerServices() {
    static SetupViewerServices services;
    return services;
}

SetupHostGlue& setupHostGlue() {
    static SetupHostGlue glue;
    return glue;
}

void installSetupSide() {
    static SetupApplicationParts parts(true);
    static ViewerWindowFactory windows;
    setApplicationParts(&parts);
    setApplicationServices(&setupServices());
    setViewerWindowServices(&setupViewerServices());
    setViewerPartsFactory(&windows);
    setHostGlue(&setupHostGlue());
}

} // namespace qx
