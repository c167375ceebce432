// GLViewTargets: the OpenGL contexts and pictures a render view keeps between drawings, and the view's three ways
// of drawing its scene with OpenGL: into a window (the Set-Up viewer), into an off-screen picture the caller blits,
// and into the host's draft frame with alpha taken from the depth buffer.
//
//   GLViewTargets gl;                                    // one per render view, owned by it
//   gl.drawPreview(view, window, 0);                     // the viewer, with the render-frame overlay
//   ktPicture* frame = gl.renderDraftFrame(view, {0, 0, 720, 486}, 32, false, false, false);
//   // frame: row y is OpenGL's row y (bottom row first), alpha 255 where something was drawn, 0 elsewhere
//
// The view (RenderViewPort) gives the scene, the render settings and the draw state. Contexts, devices and pictures
// are owned here and released by the destructor. Host thread only.
#pragma once

#include "platform/gl/Wgl.h"
#include "render/gl/GLLightingPreview.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qx {

class ktPicture;
class LightX;
class PbufferTarget;
class RenderBufferWindow;
struct ProfileEditorState;
class RenderViewPort;

// A window the viewer draws into, as the window library hands it over: its top-level window's handle (a change of
// handle means a new window), the client framebuffer and the screen's depth.
struct GLWindowSurface {
    uintptr_t topLevelHandle = 0;
    wgl::PixelMemory framebuffer;
    int32_t screenBits = 32;
};

struct GLRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
};

class GLViewTargets {
public:
    GLViewTargets();
    ~GLViewTargets();
    GLViewTargets(const GLViewTargets&) = delete;
    GLViewTargets& operator=(const GLViewTargets&) = delete;

    // The Set-Up viewer's render frame: the rectangle of the render aspect fitted into a client area of that size.
    // Unset while there is no viewer: the overlay's frame size stays as it is.
    std::function<void(int32_t clientWidth, int32_t clientHeight, double aspect, int32_t& frameWidth,
                       int32_t& frameHeight)>
        viewerFrame;

    // A new device on the window with the window pixel format; the context is made only when it is still null.
    // Raises the standard allocation exception when the format is refused.
    void makeWindowContext(const GLWindowSurface& window, wgl::HGLRC& context, wgl::HDC& device);
    // The same on a memory device of the 32-bit picture with the bitmap pixel format.
    void makeBitmapContext(ktPicture& picture, wgl::HGLRC& context, wgl::HDC& device);

    // The viewer's profile editor, read by the profile preview; unset: the preview shows its background only.
    const ProfileEditorState* profileEditor = nullptr;

    // Mode 0: the scene with the frame overlay; 2: the lighting preview of the light being edited; 3: the profile
    // preview through "profile_cam".
    void drawPreview(RenderViewPort& view, const GLWindowSurface& window, int32_t mode, LightX* light = nullptr);
    // The off-screen picture (first size kept) with the scene drawn into it.
    ktPicture* drawPreviewOffscreen(RenderViewPort& view, const GLRect& rect, int32_t bitsPerPixel, bool groundPlane,
                                    bool showSelection, bool overlay);
    // The host's draft frame, alpha from depth.
    ktPicture* renderDraftFrame(RenderViewPort& view, const GLRect& rect, int32_t bitsPerPixel, bool groundPlane,
                                bool showSelection, bool overlay);
    // The shared body of the two above. Raises the standard allocation exception when the scene has no "dflt_cam".
    void drawDraftScene(RenderViewPort& view, ktPicture& picture, wgl::HGLRC context, wgl::HDC device, bool groundPlane,
                        bool showSelection, bool overlay, bool alphaFromDepth);

    wgl::HGLRC draftContext() const { return draftContext_; }
    // The Hi-Quality render's contexts, one per target kind (a context serves only devices of its pixel format).
    wgl::HGLRC& hiQualityWindowContext() { return hiQualityWindowContext_; }
    wgl::HGLRC& hiQualityBitmapContext() { return hiQualityBitmapContext_; }
    // The visible window of Hi-Quality frames, made by the first render that fits the screen, hidden between them.
    std::unique_ptr<RenderBufferWindow>& renderBufferWindow() { return renderBufferWindow_; }
    // The Hi-Quality frame's pbuffer with its context, kept for the next frame of the same size: a new context
    // would set up the driver's programs again on every frame.
    std::unique_ptr<PbufferTarget>& hiQualityPbuffer() { return hiQualityPbuffer_; }

private:
    wgl::HGLRC previewContext_ = nullptr;
    wgl::HDC previewDevice_ = nullptr;
    uintptr_t previewWindowHandle_ = 0;
    // The lighting preview's lists, compiled in the preview context (contextSerial 0 until they are).
    PreviewDisplayLists previewLists_;
    std::unique_ptr<ktPicture> offscreenPicture_;
    wgl::HGLRC offscreenContext_ = nullptr;
    wgl::HDC offscreenDevice_ = nullptr;
    std::unique_ptr<ktPicture> draftPicture_;
    wgl::HGLRC draftContext_ = nullptr;
    wgl::HDC draftDevice_ = nullptr;
    wgl::HGLRC hiQualityWindowContext_ = nullptr;
    wgl::HGLRC hiQualityBitmapContext_ = nullptr;
    std::unique_ptr<PbufferTarget> hiQualityPbuffer_;
    std::unique_ptr<RenderBufferWindow> renderBufferWindow_;
};

} // namespace qx
