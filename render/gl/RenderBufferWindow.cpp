/*
 * Keeps the state and the client pixels of the render window. setClientRect() sizes the buffer and
 * marks it invalid, open() or onDraw() fills it with the window colour, and framebuffer() exposes
 * the same memory for drawing. refresh() merely sets the flag, so the colour returns at the next
 * open() or onDraw().
 */
#include "render/gl/RenderBufferWindow.h"

#include <algorithm>

namespace qx {

ScreenMetrics& screenMetrics() {
    static ScreenMetrics metrics;
    return metrics;
}

void resetScreenMetrics() {
    screenMetrics() = ScreenMetrics{};
}

RenderBufferWindow::RenderBufferWindow(const ScreenRect& clientRect, const char* title, const ColorRGBA& color)
    : title_(title != nullptr ? title : ""), color_(color) {
    setClientRect(clientRect);
}

void RenderBufferWindow::open() {
    visible_ = true;
    ++openCount_;
    if (invalid_) onDraw();
}

void RenderBufferWindow::close() {
    visible_ = false;
}

void RenderBufferWindow::refresh() {
    invalid_ = true;
}

bool RenderBufferWindow::onDraw() {
    // The window colour has 16-bit channels; a byte of the framebuffer is its high byte.
    auto channel = [](float c) {
        // The clamp keeps the product within 16 bits. A channel of 0.2 becomes 13107, whose high
        // byte is 51.
        const float held = std::clamp(c, 0.0f, 1.0f);
        return static_cast<uint8_t>(static_cast<uint16_t>(held * 65535.0f) >> 8);
    };
    const uint8_t b = channel(color_.b), g = channel(color_.g), r = channel(color_.r);
    for (size_t i = 0; i + 3 < pixels_.size(); i += 4) {
        pixels_[i] = b;
        pixels_[i + 1] = g;
        pixels_[i + 2] = r;
        pixels_[i + 3] = 255;
    }
    invalid_ = false;
    return false;
}

void RenderBufferWindow::moveTo(int32_t left, int32_t top, int32_t outerWidth, int32_t outerHeight, bool repaint) {
    const ScreenMetrics& m = screenMetrics();
    // With the default metrics an outer size of 106 x 129 leaves a client area of 100 x 100.
    ScreenRect client;
    client.left = left + m.dialogFrameX;
    client.top = top + m.dialogFrameY + m.captionHeight;
    client.right = left + outerWidth - m.dialogFrameX;
    client.bottom = top + outerHeight - m.dialogFrameY;
    setClientRect(client);
    if (repaint) refresh();
}

void RenderBufferWindow::setClientRect(const ScreenRect& rect) {
    clientRect_ = rect;
    const size_t w = static_cast<size_t>(std::max(rect.width(), 0));
    const size_t h = static_cast<size_t>(std::max(rect.height(), 0));
    // A plain move keeps the pixels already drawn.
    if (pixels_.size() != w * h * 4) {
        pixels_.assign(w * h * 4, 0);
        invalid_ = true;
    }
}

// The pointer goes stale once setClientRect() changes the buffer's size, so fetch it again after
// that.
wgl::PixelMemory RenderBufferWindow::framebuffer() {
    wgl::PixelMemory m;
    m.width = std::max(clientRect_.width(), 0);
    m.height = std::max(clientRect_.height(), 0);
    m.stride = m.width * 4;
    m.bits = pixels_.empty() ? nullptr : pixels_.data();
    return m;
}

} // namespace qx
