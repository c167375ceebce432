/*
 * Draws the scene N x N times into one OpenGL target, sums the passes in an accumulation buffer
 * and writes their average into the caller's 32-bit picture. The target is tried in order: a
 * pbuffer, a render-buffer window, then a bitmap context on the picture's memory. The pbuffer, the
 * window and the two other contexts are kept in GLViewTargets between frames, while the device
 * context and the sums last for one call. Aborts are polled between passes and from inside
 * drawScene. Success, cancel and failure all leave the try block into the same cleanup, and an
 * exception is thrown only after it.
 */
#include "render/gl/HiQualityRender.h"

#include "render/control/RenderControl.h"
#include "render/gl/AccumBuffer.h"
#include "render/gl/GLSceneDrawing.h"
#include "render/gl/GLTargets.h"
#include "render/gl/GLTextureCache.h"
#include "render/gl/GLViewTargets.h"
#include "render/gl/RenderBufferWindow.h"
#include "scene/doc/SceneX.h"
#include "scene/platform/WaitCursor.h"
#include "scene/ports/ImageCache.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/ports/ktPicture.h"
#include "shapes/build/PreviewDrawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <memory>
#include <new>

namespace qx {

using namespace wgl;

namespace {

// Whether the render is to stop: Escape or Caps Lock held, or the caller's progress callback (when it has one)
// recording an abort. Both are asked every time: the callback is chained to the keys, not replaced by them.
bool pollAbort(RenderControl& control) {
    // The two answers go into locals first: a poll written directly after || would be skipped
    // while a key is held.
    const bool keys = control.keyHeld(RenderKeyState::kEscape) || control.keyHeld(RenderKeyState::kCapsLock);
    const bool host = control.hasProgress() && control.poll(0, 1);
    return keys || host;
}

// The title is given when the window is created; a window kept from an earlier frame is only moved
// and resized.
constexpr const char* kWindowTitle = "3D Quendrix OpenGL Render Buffer - Please Wait";

// Thrown inside the passes when an abort is seen between them; becomes the standard allocation exception at the end.
struct AbortBetweenPasses {};

} // namespace

// Column j shifts x and row i shifts y, from -0.5 up to but not including 0.5. A grid of 3 gives
// -0.5, -0.167 and 0.167; a grid of 1 gives -0.5 on both axes. The cast comes before the division
// to keep the fraction. The grid must not be 0; the render loop passes 1 to 5.
void hiQualityJitter(int32_t i, int32_t j, int32_t grid, double& jitterX, double& jitterY) {
    jitterX = static_cast<double>(j) / grid - 0.5;
    jitterY = static_cast<double>(i) / grid - 0.5;
}

// Compares the wanted client size with the work area less the dialog frame on both sides and the
// caption. With a work area of 1920 x 1040 from the origin, frames of 8 and a caption of 23, the
// room is 1904 x 1001.
bool hiQualityWindowFits(int32_t width, int32_t height, ScreenRect* client) {
    const ScreenMetrics& m = screenMetrics();
    const ScreenRect& area = m.workArea;
    const int32_t cx = m.dialogFrameX, cy = m.dialogFrameY, c = m.captionHeight;
    const int32_t roomWidth = (area.right - 2 * cx) - area.left;
    const int32_t roomHeight = (area.bottom - 2 * cy) - area.top - c;
    if (width > roomWidth || height > roomHeight) return false;
    // The rectangle is pushed to the bottom right of that room: in the same example a 1000 x 800
    // client spans x 904 to 1904 and y 201 to 1001. A size that does not fit leaves *client
    // untouched.
    if (client != nullptr) {
        client->left = area.right - 2 * cx - width;
        client->top = area.bottom - 2 * cy - c - height;
        client->right = area.right - 2 * cx;
        client->bottom = area.bottom - 2 * cy - c;
    }
    return true;
}

int32_t renderHiQualityGL(GLViewTargets& gl, RenderViewPort& view, const HiQualitySettings& settings,
                          ktPicture& picture, bool hostFrame, bool showWindow, RenderControl& control) {
    // A final render: the meshes built from here on take the best tiles and edge meshing.
    setPreviewDrawing(false);
    const int32_t W = picture.width(), H = picture.height();
    // Cleared before the first return, so that an abort of an earlier render with this control is
    // not read as one of this render.
    control.setStoppedEarly(false);
    if (W <= 0 || H <= 0 || !picture.isValid() || picture.bitsPerPixel() != 32 || view.scene() == nullptr)
        return kHiQualityFailed;

    GLDrawState& viewState = view.drawState;
    // Saved after the early return, so that path has nothing to restore. Everything below must
    // reach the end of the function, where the view gets its own background back.
    const ColorRGBA background = viewState.background;
    viewState.background = ColorRGBA(0, 0, 0, 1);
    if (ImageCache* cache = imageCache()) cache->clearFileImages();
    WaitCursor cursor(true);

    uint8_t* rows = picture.pixel(0, 0);
    // The stride is measured between two rows, so row padding is included. A picture one row high
    // has no second row to measure, and W * 4 follows from the 32-bit test above.
    const int32_t stride = H > 1 ? static_cast<int32_t>(picture.pixel(0, 1) - picture.pixel(0, 0)) : W * 4;

    // The view's kept pbuffer, lent to this frame (given back at the end unless the frame failed).
    std::unique_ptr<PbufferTarget> pbuffer;
    HDC device = nullptr;
    HGLRC context = nullptr;
    RenderBufferWindow* window = nullptr;
    std::unique_ptr<GLAccumBuffer> accum;
    int32_t result = kHiQualityDone;
    // When set, the end of the function throws instead of returning result. The cleanup looks at
    // both to decide whether the pbuffer may be kept.
    bool raise = false;

    try {
        if (!showWindow) {
            // Moving the pbuffer out empties the slot in gl. Unless the end of the function puts
            // it back, the next frame starts by making a new one.
            pbuffer = std::move(gl.hiQualityPbuffer());
            if (pbuffer != nullptr && (pbuffer->width() != W || pbuffer->height() != H)) {
                // Its textures go with it, and so does their cache.
                if (pbuffer->makeCurrent()) deleteContextTextures(pbuffer->context());
                wglMakeCurrent(nullptr, nullptr);
                pbuffer.reset();
            }
            if (pbuffer == nullptr) {
                bool ok = false;
                pbuffer = std::make_unique<PbufferTarget>(picture, ok);
                // A refused pbuffer is not a failed render: the null pointer leads into the window
                // and bitmap choices below.
                if (!ok || pbuffer->context() == nullptr) pbuffer.reset();
            }
        }
        if (!pbuffer) {
            ScreenRect client;
            if (hiQualityWindowFits(W, H, &client)) {
                const ScreenMetrics& m = screenMetrics();
                std::unique_ptr<RenderBufferWindow>& owned = gl.renderBufferWindow();
                if (!owned) {
                    // The window stays in gl after the frame. A later frame of the same size
                    // reuses it as it stands, and another size moves it and sets its client
                    // rectangle again.
                    owned = std::make_unique<RenderBufferWindow>(client, kWindowTitle, ColorRGBA(0.2f, 0.6f, 0.2f, 1));
                    owned->moveTo(client.left - m.dialogFrameX, client.top - m.dialogFrameY - m.captionHeight,
                                  W + 2 * m.dialogFrameX, H + 2 * m.dialogFrameY + m.captionHeight, true);
                } else if (owned->clientRect().width() != W || owned->clientRect().height() != H) {
                    owned->moveTo(client.left - m.dialogFrameX, client.top - m.dialogFrameY - m.captionHeight,
                                  W + 2 * m.dialogFrameX, H + 2 * m.dialogFrameY + m.captionHeight, true);
                    owned->setClientRect(client);
                }
                // The device is made anew for each frame and needs its pixel format set before a
                // context can be created on it or made current with it.
                device = createWindowDevice(owned->framebuffer(), 32);
                const PIXELFORMATDESCRIPTOR pfd = windowPixelFormat(GetDeviceCaps(device, BITSPIXEL));
                // A refused format is no error here: the context test below decides.
                SetPixelFormat(device, ChoosePixelFormat(device, &pfd), &pfd);
                HGLRC& windowContext = gl.hiQualityWindowContext();
                if (windowContext == nullptr) windowContext = wglCreateContext(device);
                if (windowContext == nullptr) {
                    deleteDevice(device);
                    device = nullptr;
                    // Without a context the window is given up, and the null context sends the
                    // render on to the bitmap target.
                    owned.reset();
                } else {
                    context = windowContext;
                    window = owned.get();
                    window->open();
                }
            }
            // Reached when the window does not fit or got no context. If this creation fails too,
            // context stays null and the test of current below throws.
            if (context == nullptr) {
                device = createMemoryDevice(pictureMemory(picture));
                const PIXELFORMATDESCRIPTOR pfd = bitmapPixelFormat();
                SetPixelFormat(device, ChoosePixelFormat(device, &pfd), &pfd);
                HGLRC& bitmapContext = gl.hiQualityBitmapContext();
                if (bitmapContext == nullptr) bitmapContext = wglCreateContext(device);
                context = bitmapContext;
            }
        }

        accum = std::make_unique<GLAccumBuffer>(W, stride, H, rows);
        bool current = false;
        if (pbuffer) {
            current = pbuffer->makeCurrent();
        } else if (context != nullptr) {
            current = wglMakeCurrent(device, context) != 0;
            // SwapBuffers brings each finished pass to the front, so the accumulation has to read
            // there. The setting is undone before the sums are resolved.
            readFromFrontBuffer(true);
        }
        // Caught at the end of this same try, so a target that cannot be made current still gets
        // the full cleanup.
        if (!current) throw std::bad_alloc();

        glViewport(0, 0, W, H);
        // A copy taken after the background was replaced: the passes draw on black, and the size,
        // quality and jitter set below do not reach the view's own state.
        GLDrawState state = viewState;
        state.textureFlags |= 7;
        state.groundPlane = 0;
        state.showSelection = 0;
        state.meshQuality = 1;
        state.viewportWidth = W;
        state.viewportHeight = H;
        // The picture's shape is used rather than the view's. Both sides are cast because 640 /
        // 480 in integers would give 1 instead of 1.333.
        state.aspectOverride = static_cast<float>(W) / static_cast<float>(H);

        bool stopped = false;
        // An abort seen here, before any pass, is returned as a cancel rather than thrown.
        if (pollAbort(control)) {
            glClear(GL_DEPTH_BUFFER_BIT);
            control.setStoppedEarly(true);
            result = kHiQualityCancelled;
            stopped = true;
        } else if (pollAbort(control)) {
            throw AbortBetweenPasses{};
        }

        if (!stopped) {
            accum->beginPasses();
            // A grid of 0 or less still draws one pass, and 9 is cut to 5. That makes 25 passes at
            // most, whose sum of 6375 fits in 16 bits.
            const int32_t N = std::clamp(settings.aaGrid, 1, 5);
            for (int32_t i = 0; i < N && !stopped; ++i) {
                for (int32_t j = 0; j < N; ++j) {
                    if (pollAbort(control)) throw AbortBetweenPasses{};
                    hiQualityJitter(i, j, N, state.jitterX, state.jitterY);
                    cursor.step(1);
                    const int32_t drawn = drawScene(*view.scene(), state, &cursor, nullptr, [&] { return pollAbort(control); });
                    if (drawn != kDrawn) {
                        glClear(GL_DEPTH_BUFFER_BIT);
                        // An abort reported by drawScene ends as a returned cancel, whereas one
                        // polled between passes throws. A caller has to handle both.
                        if (drawn == kDrawAborted) {
                            control.setStoppedEarly(true);
                            result = kHiQualityCancelled;
                        } else {
                            result = kHiQualityFailed;
                        }
                        // The break leaves only the inner loop; the flag ends the outer one and
                        // skips the resolve.
                        stopped = true;
                        break;
                    }
                    if (pbuffer)
                        pbuffer->finishPass();
                    else
                        SwapBuffers(device);
                    // Must follow finishPass or SwapBuffers, which complete the pass that is read
                    // here.
                    accum->accumulate();
                }
            }
        }
        if (!stopped) {
            if (pollAbort(control)) throw AbortBetweenPasses{};
            if (!pbuffer) readFromFrontBuffer(false);
            cursor.step(1);
            accum->resolve(!hostFrame);
            // The sums are released before the blur, which works on the resolved rows alone.
            accum.reset();
            if (settings.blurMode != 0 && settings.blur != nullptr) {
                cursor.step(1);
                settings.blur(settings.blurMode == 2, settings.blurRadius, settings.blurParameter, W, H, stride, rows);
            }
            // An abort this late still throws, although the rows already hold the finished frame.
            if (pollAbort(control)) throw AbortBetweenPasses{};
        }
    } catch (const AbortBetweenPasses&) {
        if (wglGetCurrentContext() != nullptr) glClear(GL_DEPTH_BUFFER_BIT);
        control.setStoppedEarly(true);
        result = kHiQualityFailed;
        raise = true;
    } catch (...) {
        result = kHiQualityFailed;
        raise = true;
    }

    WaitCursor::restoreArrowCursor();
    accum.reset();
    if (pbuffer) {
        // The context stays for the next frame of this size, unless this one failed, and with it the textures of
        // files (made again when their file changes); the layers' textures go, as the next frame's layers differ.
        const bool keep = !raise && result == kHiQualityDone;
        if (pbuffer->makeCurrent()) {
            if (keep)
                deleteExtMapTextures(pbuffer->context());
            else
                deleteContextTextures(pbuffer->context());
        }
        // Unbound before the pbuffer is handed back or destroyed, so no context of this render
        // stays current on the thread.
        wglMakeCurrent(nullptr, nullptr);
        if (keep) gl.hiQualityPbuffer() = std::move(pbuffer);
        pbuffer.reset();
    } else {
        // The window and bitmap contexts live on in gl, so just their layer textures are removed,
        // whatever the result was.
        if (context != nullptr && device != nullptr && wglMakeCurrent(device, context)) deleteExtMapTextures(context);
        wglMakeCurrent(nullptr, nullptr);
    }
    if (device != nullptr) deleteDevice(device);
    // Closed but not destroyed: gl still owns the window and opens it again for a later frame.
    if (window != nullptr) window->close();
    viewState.background = background;
    if (raise) throw std::bad_alloc();
    return result;
}

} // namespace qx
