// RenderBufferWindow: the visible window a Hi-Quality frame is drawn into when no pbuffer is used and the frame
// fits the screen: a top-level window with a dialog frame, filled with its colour until OpenGL draws over it, shown
// during the render and hidden after it. It keeps its client framebuffer (32-bit, bottom row first) for the
// OpenGL device.
//
//   RenderBufferWindow w(rect, "3D Quendrix OpenGL Render Buffer - Please Wait", ColorRGBA(0.2f, 0.6f, 0.2f, 1));
//   w.open();  ... draw through a window device on w.framebuffer() ...  w.close();
//
// Until the window library's top-level windows stand behind it, the window is this record of its state.
#pragma once

#include "platform/gl/Wgl.h"
#include "scene/math/ColorRGBA.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qx {

// A screen rectangle: left and top inclusive, right and bottom exclusive.
struct ScreenRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
};

// What the Hi-Quality render reads of the screen: the work area (the screen less the task bar) and the frame
// metrics of a dialog-framed window. Settable, so that tests reach both the window and the bitmap target.
struct ScreenMetrics {
    ScreenRect workArea{0, 0, 1920, 1040};
    int32_t dialogFrameX = 3;
    int32_t dialogFrameY = 3;
    int32_t captionHeight = 23;
};
ScreenMetrics& screenMetrics();
void resetScreenMetrics();

class RenderBufferWindow {
public:
    RenderBufferWindow(const ScreenRect& clientRect, const char* title, const ColorRGBA& color);

    // Shows and hides the window.
    void open();
    void close();
    // Invalidates the window: the next paint fills it with its colour.
    void refresh();
    // Paints the client area with the colour (each channel as a 16-bit window colour); answers false, as a draw
    // handler that did its work.
    bool onDraw();
    // Moves the window to the outer rectangle's corner with that outer size; the client area follows.
    void moveTo(int32_t left, int32_t top, int32_t outerWidth, int32_t outerHeight, bool repaint);
    void setClientRect(const ScreenRect& rect);

    const ScreenRect& clientRect() const { return clientRect_; }
    const std::string& title() const { return title_; }
    const ColorRGBA& color() const { return color_; }
    bool isVisible() const { return visible_; }
    int32_t openCount() const { return openCount_; }
    wgl::PixelMemory framebuffer();

private:
    ScreenRect clientRect_;
    std::string title_;
    ColorRGBA color_;
    bool visible_ = false;
    bool invalid_ = true;
    int32_t openCount_ = 0;
    std::vector<uint8_t> pixels_;
};

} // namespace qx
