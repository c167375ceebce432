#include "setup/app/SetupHostGlue.h"

#include "host/Application.h"
#include "host/HostCallState.h"
#include "host/ParamSync.h"
#include "host/SequenceData.h"
#include "kt/window/ktEvent.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/User.h"
#include "setup/app/SetupSide.h"
#include "setup/viewer/ViewerController.h"
#include "setup/window/EffectControlsPanel.h"

#include <cstdlib>
#include <ctime>

namespace qx {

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

// Where the panel draws for one event: the host's own device context when the host shares this window layer, else
// the stand-in over the pixels the host hands over (then surface holds them, for copying out after drawing).
struct HostDrawing {
    win32::HDC dc = nullptr;
    bool onSurface = false;
    PF_HostSurface surface{};
};

HostDrawing hostDrawing(SetupSide& side, PF_InData* inData, PF_EventExtra* event) {
    HostDrawing d;
    if (inData == nullptr || inData->utils == nullptr || inData->utils->get_platform_data == nullptr) return d;
    auto* ask = inData->utils->get_platform_data;
    win32::HDC dc = nullptr;
    if (ask(inData->effect_ref, event->contextH, PF_PlatData_MAIN_WND, &dc) == PF_Err_NONE && dc != nullptr) {
        d.dc = dc;
        return d;
    }
    PF_HostSurface surface{};
    surface.struct_size = sizeof surface;
    if (ask(inData->effect_ref, event->contextH, PF_PlatData_HOST_SURFACE, &surface) != PF_Err_NONE) return d;
    // The host's answer is outside input: a damaged description is no window.
    if (!HostSurfaceWindow::usable(surface)) return d;
    d.dc = side.hostSurface().take(surface);
    d.onSurface = d.dc != nullptr;
    d.surface = surface;
    return d;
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
    (void)win32::SelectClipRgn(dc, clip); // the answer is the region's kind; an unmade clip draws the whole panel
    if (clip != nullptr) (void)win32::DeleteObject(clip); // the device keeps its own copy of the selected region
    // The viewer draws its picture without taking its rectangle out of the clip, so the panel's background would
    // cover it: it is drawn once, on top, after the panel. A windowless viewer without children is left out of the
    // panel's drawing meanwhile, since a scene drawn there would only be covered (it is the drawing's dearest part).
    ktWindow* viewerWindow = nullptr;
    if (ViewerController* viewer = panel.viewer())
        if (auto* window = dynamic_cast<ktWindow*>(viewer->window()); window != nullptr && !window->isHidden())
            viewerWindow = window;
    const bool leftOut = viewerWindow != nullptr && viewerWindow->isWindowless() && viewerWindow->childCount() == 0;
    if (leftOut) viewerWindow->hide();
    panel.drawNow(true);
    if (leftOut) viewerWindow->show();
    if (viewerWindow != nullptr) viewerWindow->drawNow(false);
    (void)win32::SelectClipRgn(dc, hadClip ? kept : nullptr); // the answer is the region's kind
    if (kept != nullptr) (void)win32::DeleteObject(kept);     // the device keeps its own copy of the selected region
}

void placePanel(EffectControlsPanel& panel, win32::HWND window, win32::HDC dc, const PF_Rect& frame) {
    panel.attach(window, frame.left, frame.top);
    panel.setPaintDC(dc);
}

// Hands what the panel drew to a host that gave its pixels.
void copyToHost(SetupSide& side, const HostDrawing& drawing, const PF_Rect& frame) {
    if (drawing.onSurface) side.hostSurface().copyOut(drawing.surface, frame);
}

PF_Err drawPanel(SetupSide& side, PF_InData* inData, PF_EventExtra* event, PanelMouseState& state) {
    const HostDrawing drawing = hostDrawing(side, inData, event);
    win32::HDC dc = drawing.dc;
    if (dc == nullptr) return PF_Err_NONE;
    win32::HWND window = win32::WindowFromDC(dc);
    if (window == nullptr) return PF_Err_NONE;
    const bool first = state.panelWindow == nullptr;
    state.panelWindow = window;
    if (first)
        // The panel is read back through side.panel() just below, which a failed creation leaves empty.
        (void)side.createEffectPanel(window, ktRect(0, 0, EffectControlsPanel::kWidth, EffectControlsPanel::kHeight));
    EffectControlsPanel* panel = side.panel();
    if (panel == nullptr) return PF_Err_NONE;
    placePanel(*panel, window, dc, event->current_frame);
    if (first) panel->show();
    drawPanelTree(*panel, window, dc);
    copyToHost(side, drawing, event->current_frame);
    return PF_Err_NONE;
}

PF_Err panelMouse(SetupSide& side, PF_InData* inData, PF_ParamDef* params[], PF_EventExtra* event,
                  PanelMouseState& state, int32_t now) {
    EffectControlsPanel* panel = side.panel();
    if (panel == nullptr) return PF_Err_NONE;
    const HostDrawing drawing = hostDrawing(side, inData, event);
    win32::HDC dc = drawing.dc;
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
            (void)target->onDoubleClick(e); // whether the control took the click matters to no one after it
        } else {
            e.setType(ktEvent::MouseDown);
            (void)target->onMouseDown(e); // whether the control took the click matters to no one after it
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
        (void)target->onMouseMove(e); // whether the control took the move matters to no one after it
        out.send_drag = 1;
        break;
    case Message::Release:
        e.setType(ktEvent::MouseUp);
        (void)target->onMouseUp(e); // whether the control took the release matters to no one after it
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
    // A host that gave its pixels sees a press or a release (a button's look) only through them.
    if (message == Message::Move || drawing.onSurface) {
        drawPanelTree(*panel, window, dc);
        copyToHost(side, drawing, event->current_frame);
    }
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


SetupHostGlue& setupHostGlue() {
    static SetupHostGlue glue;
    return glue;
}

} // namespace qx
