/*
 * Renders the lighting preview off screen and turns a light as the user drags. attachScene must
 * run first, because it builds the trackball that both dragging and the highlighted light depend
 * on; setLight then names the light and decides whether presses count. A press starts the drag,
 * each move turns the light and repaints, and the release brings the main viewer and the light
 * editor up to date. The scene is looked up afresh for each drawing, but the trackball holds on to
 * a camera of the scene it was made for.
 */
#include "bins/pages/QuendLightingViewer.h"

#include "bins/CameraViewList.h"
#include "bins/LightPages.h"
#include "kt/draw/PictureDrawing.h"
#include "kt/draw/ktDevice.h"
#include "render/frontend/RenderView.h"
#include "render/gl/GLViewTargets.h"
#include "scene/camera/CameraX.h"
#include "scene/doc/SceneX.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/ports/ktPicture.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/viewer/LightTrackball.h"
#include "setup/viewer/ViewerController.h"

#include <cstring>
#include <exception>
#include <vector>

namespace qx {

namespace {

SceneX* currentScene() {
    QuendSceneManager* document = currentApplication().document();
    return document != nullptr ? document->scene() : nullptr;
}

// The lighting preview's mode of the render view's OpenGL drawing.
constexpr int32_t kLightingPreviewMode = 2;

} // namespace

QuendLightingViewer::QuendLightingViewer(const ktRect& rect, ktWindow* parent)
    : ktWindow(rect, parent, "", true, false, false), renderView_(std::make_unique<RenderView>()) {
    create();
}

QuendLightingViewer::~QuendLightingViewer() = default;

void QuendLightingViewer::typeName(char* buffer) const {
    std::strcpy(buffer, "QuendLightingViewer");
}

void QuendLightingViewer::attachScene() {
    // The old trackball goes first, as its camera may belong to a scene that is gone. Dragging
    // stays off afterwards until setLight is called again.
    trackball_.reset();
    dragAllowed_ = 0;
    dragging_ = 0;
    SceneX* scene = currentScene();
    CameraX* camera = scene != nullptr ? scene->findCamera(kCameraName) : nullptr;
    if (scene != nullptr && camera == nullptr) {
        // Scene text can lack the fixed cameras; they are made again rather than the preview going blind.
        syncDefaultCameras();
        camera = scene->findCamera(kCameraName);
    }
    if (camera != nullptr) {
        ktRect client;
        clientRect(client);
        const int32_t width = client.right() - client.left(), height = client.bottom() - client.top();
        // A window of no height keeps the camera's old aspect, which avoids a division by zero.
        if (height > 0) camera->setAspect(static_cast<double>(width) / static_cast<double>(height));
        trackball_ = std::make_unique<LightTrackball>(camera, IntRect::ofView(width, height));
    }
    redraw();
}

void QuendLightingViewer::forgetScene() {
    // Unlike attachScene, this neither looks at the scene nor redraws.
    trackball_.reset();
    dragAllowed_ = 0;
    dragging_ = 0;
}

void QuendLightingViewer::setLight(LightX* light, bool allowed) {
    if (trackball_) trackball_->setLight(allowed ? light : nullptr);
    // Dragging needs all three: permission, a light and a trackball. A call made before
    // attachScene therefore leaves it off, and has to be repeated once the trackball exists.
    dragAllowed_ = allowed && light != nullptr && trackball_ ? 1 : 0;
}

// The caller's buffer must hold width * height * 4 bytes with no padding between rows. It is
// written only on success; each false return leaves it untouched.
bool QuendLightingViewer::drawInto(uint8_t* pixels, int32_t width, int32_t height) {
    SceneX* scene = currentScene();
    if (scene == nullptr || width <= 0 || height <= 0) return false;
    // OpenGL draws into this separate frame, so the rows can be turned over on the way to the
    // caller's buffer.
    std::vector<uint8_t> frame(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    renderView_->setScene(scene, 0);
    // Previews ask for draft meshes, as the viewer does.
    renderView_->drawState.meshQuality = 0;
    GLWindowSurface surface{reinterpret_cast<uintptr_t>(this), {frame.data(), width, height, width * 4, 32}, 32};
    try {
        // The trackball's light is passed along with the scene; without a trackball it is null and
        // the preview is still drawn.
        renderView_->glTargets().drawPreview(*renderView_, surface, kLightingPreviewMode,
                                             trackball_ ? trackball_->light() : nullptr);
    } catch (const std::exception&) {
        // No OpenGL context for this window: the preview stays empty instead of taking the page down.
        return false;
    }
    // OpenGL's rows run from the bottom up.
    const size_t row = static_cast<size_t>(width) * 4;
    // With a height of 3, output rows 0, 1 and 2 come from frame rows 2, 1 and 0.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(pixels + static_cast<size_t>(y) * row, frame.data() + static_cast<size_t>(height - 1 - y) * row,
                    row);
    return true;
}

bool QuendLightingViewer::onDraw(ktEvent&) {
    ktPaintDevice device(this);
    if (!device.hdc()) return true;
    ktRect client;
    clientRect(client);
    const int32_t width = client.right() - client.left(), height = client.bottom() - client.top();
    if (width <= 0 || height <= 0) return true;
    ktPicture picture(width, height, 32);
    // When nothing could be drawn, the window gets its plain background instead of the picture's
    // unfilled pixels.
    if (!drawInto(picture.pixel(0, 0), width, height)) {
        fillBackground(device);
        return true;
    }
    drawPictureAt(device, picture, 0, 0);
    return true;
}

bool QuendLightingViewer::onMouseDown(ktEvent& e) {
    if (dragAllowed_ == 0 || !trackball_) return false;
    dragging_ = 1;
    trackball_->mouseDown(e.point.x(), e.point.y(), e.shift ? 1 : 0);
    // Capturing the mouse keeps moves and the release coming here when the pointer leaves this
    // small window during a drag.
    captureMouse();
    redraw();
    return false;
}

bool QuendLightingViewer::onMouseMove(ktEvent& e) {
    // Moves without a preceding accepted press are ignored, as is a drag whose trackball was
    // dropped by attachScene or forgetScene.
    if (dragging_ == 0 || !trackball_) return false;
    trackball_->drag(e.point.x(), e.point.y());
    redraw();
    return false;
}

bool QuendLightingViewer::onMouseUp(ktEvent&) {
    // The flag is tested before it is cleared, so only a release that ends a drag repaints the
    // preview.
    if (dragging_ != 0) redraw();
    dragging_ = 0;
    releaseMouse();
    // During the drag only the preview is repainted; the main viewer and the editor's current
    // swatch follow once, on release.
    if (ViewerController* controller = currentViewerController()) controller->requestRedraw();
    if (LightEditorPage* editor = currentLightPages().lightEditor) editor->refreshCurrentSwatch();
    return false;
}

} // namespace qx
