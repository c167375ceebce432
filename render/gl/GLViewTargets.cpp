/*
 * Draws a view's scene into a window or into memory pictures, each with its own device and
 * context. A draw call makes or reuses these, makes the context current, fills the view's draw
 * state and hands the scene on to the drawing functions. drawPreviewOffscreen and renderDraftFrame
 * both end in drawDraftScene, which changes the camera and draw state for the frame and then puts
 * the aspect and flags back. Devices draw into the pictures' memory, so they are released before
 * the pictures. One draft context can pass from a destroyed object to the next.
 */
#include "render/gl/GLViewTargets.h"

#include "render/gl/GLLightingPreview.h"
#include "render/gl/GLSceneDrawing.h"
#include "render/gl/GLTargets.h"
#include "render/gl/GLTextureCache.h"
#include "render/gl/ProfilePreview.h"
#include "render/gl/RenderBufferWindow.h"
#include "scene/camera/CameraX.h"
#include "scene/doc/SceneX.h"
#include "scene/ports/ImageCache.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/ports/ktPicture.h"
#include "shapes/build/PreviewDrawing.h"

#include <GL/gl.h>

#include <new>
#include <utility>
#include <vector>

namespace qx {

using namespace wgl;

namespace {

void emptyFileImages() {
    if (ImageCache* cache = imageCache()) cache->clearFileImages();
}

// Nulls the caller's handle, so a second release does nothing; the destructor also passes handles
// that were never made or were given away.
void releaseDevice(HDC& device) {
    if (device != nullptr) deleteDevice(device);
    device = nullptr;
}

void releaseContext(HGLRC& context) {
    if (context != nullptr) wglDeleteContext(context);
    context = nullptr;
}

// Viewport size of the state from the render size, truncated to whole pixels.
void setViewportFromRender(RenderViewPort& view) {
    double w = 0, h = 0;
    view.getRenderSize(w, h);
    view.drawState.viewportWidth = static_cast<int32_t>(w);
    view.drawState.viewportHeight = static_cast<int32_t>(h);
}

// The draft context a view leaves behind, for the next view's first draft frame. The host makes a view for every
// effect instance it sets up, and a new context sets the driver up again, which costs more than a small frame. The
// draft drawing sets all the state it relies on at every frame, as it does for a scene changed between frames.
HGLRC& spareDraftContext() {
    // Holds one context at most. It changes owner by std::swap, so two objects do not hold the
    // same context.
    static HGLRC spare = nullptr;
    return spare;
}

// 720 by 486 gives about 1.48, and a height of 0 gives 1.0 instead of a division.
double renderAspect(RenderViewPort& view) {
    double w = 0, h = 0;
    view.getRenderSize(w, h);
    return h != 0 ? w / h : 1.0;
}

} // namespace

GLViewTargets::GLViewTargets() = default;

GLViewTargets::~GLViewTargets() {
    // The preview's display lists are the driver's memory, not only names: they go with an explicit delete.
    if (previewLists_.contextSerial != 0 && previewContext_ != nullptr &&
        wglMakeCurrent(previewDevice_, previewContext_))
        deletePreviewDisplayLists(previewLists_);
    // A texture cache is found by the serial read from the live context, so the caches go before
    // the contexts do. Only textures of the context that is current are deleted by name; for the
    // others just the cache is dropped.
    for (HGLRC context :
         {previewContext_, offscreenContext_, draftContext_, hiQualityWindowContext_, hiQualityBitmapContext_})
        if (context != nullptr) deleteContextTextures(context);
    if (hiQualityPbuffer_ != nullptr && hiQualityPbuffer_->makeCurrent())
        deleteContextTextures(hiQualityPbuffer_->context());
    if (wglGetCurrentContext() != nullptr) wglMakeCurrent(nullptr, nullptr);
    // After the swap draftContext_ is null and its release below does nothing. With a spare
    // already waiting, the context is deleted like the others.
    if (draftContext_ != nullptr && spareDraftContext() == nullptr) std::swap(draftContext_, spareDraftContext());
    releaseContext(previewContext_);
    releaseDevice(previewDevice_);
    releaseContext(offscreenContext_);
    releaseDevice(offscreenDevice_);
    releaseContext(draftContext_);
    releaseDevice(draftDevice_);
    releaseContext(hiQualityWindowContext_);
    releaseContext(hiQualityBitmapContext_);
    hiQualityPbuffer_.reset();
}

// The device is replaced at each call, while an existing context is kept for use with the new
// device, which needs a matching pixel format.
void GLViewTargets::makeWindowContext(const GLWindowSurface& window, HGLRC& context, HDC& device) {
    releaseDevice(device);
    device = createWindowDevice(window.framebuffer, window.screenBits);
    const PIXELFORMATDESCRIPTOR pfd = windowPixelFormat(GetDeviceCaps(device, BITSPIXEL));
    const int32_t format = ChoosePixelFormat(device, &pfd);
    if (format == 0 || !SetPixelFormat(device, format, &pfd)) throw std::bad_alloc();
    if (context == nullptr) context = wglCreateContext(device);
}

// The picture must outlive the device, which draws straight into its memory.
void GLViewTargets::makeBitmapContext(ktPicture& picture, HGLRC& context, HDC& device) {
    releaseDevice(device);
    device = createMemoryDevice(pictureMemory(picture));
    const PIXELFORMATDESCRIPTOR pfd = bitmapPixelFormat();
    const int32_t format = ChoosePixelFormat(device, &pfd);
    if (format == 0 || !SetPixelFormat(device, format, &pfd)) throw std::bad_alloc();
    if (context == nullptr) context = wglCreateContext(device);
}

void GLViewTargets::drawPreview(RenderViewPort& view, const GLWindowSurface& window, int32_t mode, LightX* light) {
    // The meshes drawn from here on are previews: a build picks the draft tiles and edge meshing for them.
    setPreviewDrawing(true);
    emptyFileImages();
    bool made = false;
    // A new window handle replaces the device but keeps the context. So made is true only when the
    // context itself is new, and display lists compiled in it are not rebuilt for another window.
    if (previewContext_ == nullptr || window.topLevelHandle != previewWindowHandle_) {
        previewWindowHandle_ = window.topLevelHandle;
        made = previewContext_ == nullptr;
        makeWindowContext(window, previewContext_, previewDevice_);
    } else if (previewDevice_ != nullptr) {
        // The same window may have been resized, and its framebuffer with it.
        setDevicePixels(previewDevice_, window.framebuffer);
    }
    if (previewContext_ == nullptr || !wglMakeCurrent(previewDevice_, previewContext_)) return;
    const int32_t clientWidth = window.framebuffer.width, clientHeight = window.framebuffer.height;
    glViewport(0, 0, clientWidth, clientHeight);
    GLDrawState& state = view.drawState;
    if (mode == 3 && view.scene() != nullptr) {
        state.viewportWidth = clientWidth;
        state.viewportHeight = clientHeight;
        CameraX* camera = view.scene()->findCamera("profile_cam");
        const ProfileEditorState none;
        if (camera != nullptr)
            drawProfilePreview(*view.scene(), *camera, profileEditor != nullptr ? *profileEditor : none, state);
    } else if (mode == 2 && view.scene() != nullptr) {
        state.viewportWidth = clientWidth;
        state.viewportHeight = clientHeight;
        if (made || previewLists_.contextSerial == 0) buildPreviewDisplayLists(previewLists_);
        if (CameraX* camera = view.scene()->findCamera("lighting_cam"))
            drawLightingPreview(*view.scene(), *camera, state, light, previewLists_);
    } else if (mode == 0 && view.scene() != nullptr) {
        // Unlike modes 2 and 3, the state takes the render size here, not the client size.
        // viewerFrame then sets the frame size for the overlay.
        setViewportFromRender(view);
        if (viewerFrame)
            viewerFrame(clientWidth, clientHeight, renderAspect(view), state.frameWidth, state.frameHeight);
        if (drawScene(*view.scene(), state, nullptr, nullptr) == kDrawn) drawFrameOverlay(state);
    }
    SwapBuffers(previewDevice_);
}

ktPicture* GLViewTargets::drawPreviewOffscreen(RenderViewPort& view, const GLRect& rect, int32_t bitsPerPixel,
                                               bool groundPlane, bool showSelection, bool overlay) {
    setPreviewDrawing(true);
    // The picture and its context are made once: after a first call with 320 x 240, a rect of 640
    // x 480 still draws into and returns the 320 x 240 picture.
    if (!offscreenPicture_) {
        offscreenPicture_ = std::make_unique<ktPicture>(rect.width(), rect.height(), bitsPerPixel);
        makeBitmapContext(*offscreenPicture_, offscreenContext_, offscreenDevice_);
    }
    drawDraftScene(view, *offscreenPicture_, offscreenContext_, offscreenDevice_, groundPlane, showSelection, overlay,
                   false);
    return offscreenPicture_.get();
}

ktPicture* GLViewTargets::renderDraftFrame(RenderViewPort& view, const GLRect& rect, int32_t bitsPerPixel,
                                           bool groundPlane, bool showSelection, bool overlay) {
    setPreviewDrawing(true);
    emptyFileImages();
    bool fresh = false;
    if (draftPicture_ && (draftPicture_->width() != rect.width() || draftPicture_->height() != rect.height())) {
        // The device draws into the old picture's memory: it goes first.
        if (wglGetCurrentDC() == draftDevice_) wglMakeCurrent(nullptr, nullptr);
        releaseDevice(draftDevice_);
        draftPicture_.reset();
    }
    if (!draftPicture_) {
        draftPicture_ = std::make_unique<ktPicture>(rect.width(), rect.height(), bitsPerPixel);
        fresh = true;
    }
    // Without a spare draftContext_ stays null, and makeBitmapContext then creates one. An adopted
    // context still gets a device, since this object's first picture is fresh.
    if (draftContext_ == nullptr) std::swap(draftContext_, spareDraftContext());
    if (fresh || draftContext_ == nullptr) makeBitmapContext(*draftPicture_, draftContext_, draftDevice_);
    drawDraftScene(view, *draftPicture_, draftContext_, draftDevice_, groundPlane, showSelection, overlay, true);
    return draftPicture_.get();
}

void GLViewTargets::drawDraftScene(RenderViewPort& view, ktPicture& picture, HGLRC context, HDC device,
                                   bool groundPlane, bool showSelection, bool overlay, bool alphaFromDepth) {
    SceneX* scene = view.scene();
    CameraX* camera = scene != nullptr ? scene->findCamera("dflt_cam") : nullptr;
    // Thrown before the camera or the state is changed, so there is nothing to restore.
    if (camera == nullptr) throw std::bad_alloc();
    GLDrawState& state = view.drawState;
    const double aspect = camera->aspect();
    const uint8_t oldGroundPlane = state.groundPlane;
    const uint8_t oldShowSelection = state.showSelection;

    emptyFileImages();
    const int32_t width = picture.width(), height = picture.height();
    // With the overlay the camera keeps the picture's aspect, for example 720 / 486, about 1.48.
    // Without it the camera gets its own aspect back below and the render's aspect goes in through
    // aspectOverride.
    camera->setAspect(height != 0 ? static_cast<double>(width) / height : 1.0);
    state.groundPlane = groundPlane ? 1 : 0;
    state.showSelection = showSelection ? 1 : 0;
    setViewportFromRender(view);
    if (overlay) {
        if (viewerFrame) viewerFrame(width, height, renderAspect(view), state.frameWidth, state.frameHeight);
    } else {
        camera->setAspect(aspect);
        state.aspectOverride = static_cast<float>(renderAspect(view));
    }

    // No unsigned depth is below 0, so if drawScene left this unset, alpha would be 0 everywhere.
    uint32_t far = 0;
    bool drawn = false;
    if (context != nullptr && wglMakeCurrent(device, context)) {
        glViewport(0, 0, width, height);
        drawScene(*scene, state, nullptr, &far);
        if (overlay) drawFrameOverlay(state);
        finishDrawing();
        drawn = true;
    }

    // Alpha is the fourth byte of a 32-bit pixel, at 4 * x + 3, so byte 11 for x = 2; pictures of
    // other depths are left alone. A depth below far means something was drawn there. The buffer
    // holds one row and is reused for each.
    if (alphaFromDepth && drawn && picture.bitsPerPixel() == 32 && width > 0) {
        std::vector<uint32_t> depth(static_cast<size_t>(width));
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        for (int32_t y = 0; y < height; ++y) {
            glReadPixels(0, y, width, 1, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depth.data());
            // OpenGL's row y is the picture's row y, as on the NT platforms.
            uint8_t* row = picture.pixel(0, y);
            for (int32_t x = 0; x < width; ++x) row[4 * x + 3] = depth[static_cast<size_t>(x)] < far ? 255 : 0;
        }
        glPopClientAttrib();
    }

    // The camera and the state belong to the view and outlive this frame, so the changes are
    // undone also when no context could be made current.
    state.aspectOverride = 0;
    camera->setAspect(aspect);
    state.groundPlane = oldGroundPlane;
    state.showSelection = oldShowSelection;
}

} // namespace qx
