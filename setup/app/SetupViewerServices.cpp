#include "setup/app/SetupViewerServices.h"

#include "kt/draw/PictureDrawing.h"
#include "kt/draw/PictureResource.h"
#include "kt/draw/ktDevice.h"
#include "render/frontend/RenderView.h"
#include "render/gl/GLViewTargets.h"
#include "scene/ports/ktPicture.h"
#include "setup/app/SetupSide.h"
#include "setup/viewer/ProfileEditor.h"
#include "setup/viewer/ViewerController.h"
#include "setup/window/EffectControlsPanel.h"
#include "setup/window/SetupMainWindow.h"

#include <exception>
#include <new>

namespace qx {

namespace {
// The viewer's mode of drawing its material set-up view.
constexpr int32_t kProfileViewMode = 3;
} // namespace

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
    if (view == nullptr || view->scene() == nullptr || (mode != 0 && mode != kProfileViewMode)) return;
    ktRect client;
    window.clientRect(client);
    if (client.width() <= 0 || client.height() <= 0) return;
    if (mode == kProfileViewMode) {
        // The material set-up view: the current style's edge profiles with the editor's marks, drawn by the preview
        // context into a frame of the viewer's size.
        ktPicture frame(client.width(), client.height(), 32);
        ViewerController* controller = currentViewerController();
        ProfileEditor* editor = controller != nullptr ? controller->profileEditor() : nullptr;
        GLViewTargets& targets = view->glTargets();
        targets.profileEditor = editor != nullptr ? &editor->drawState() : nullptr;
        GLWindowSurface surface{reinterpret_cast<uintptr_t>(&window),
                                {frame.pixel(0, 0), client.width(), client.height(), client.width() * 4, 32},
                                32};
        try {
            targets.drawPreview(*view, surface, kProfileViewMode);
        } catch (const std::exception&) {
            // No OpenGL context for this window: the view stays as it was.
            targets.profileEditor = nullptr;
            return;
        }
        targets.profileEditor = nullptr;
        ktDevice device(&window, true);
        if (device.hdc() != nullptr) drawPictureAt(device, frame, 0, 0, RowOrder::BottomFirst);
        return;
    }
    ktPicture* picture = nullptr;
    try {
        picture = view->glTargets().drawPreviewOffscreen(*view, GLRect{0, 0, client.width(), client.height()}, 32,
                                                         true, true, true);
    } catch (const std::bad_alloc&) {
        // A scene without its default camera shows nothing.
        return;
    }
    if (picture == nullptr) return;
    // OpenGL reads its frame back bottom row first: the rows are drawn in that order rather than turned first.
    ktDevice device(&window, true);
    if (device.hdc() != nullptr) drawPictureAt(device, *picture, 0, 0, RowOrder::BottomFirst);
}

void SetupViewerServices::selectAllVisible() {
    if (SelectionState* selection = currentSelectionState()) selection->selectAll(true);
}

} // namespace qx
