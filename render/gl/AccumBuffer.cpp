/*
 * Adds up repeated readings of a picture in 16-bit sums and writes their average into rows owned
 * by the caller. Call beginPasses, then accumulate after each drawn pass, then resolve; passes_
 * ties them together, being both the mark of a first reading and the final divisor. The base reads
 * the destination rows themselves, while the OpenGL version reads the frame buffer and may derive
 * alpha from depth. Both feed addRow, so one resolve serves either.
 */
#include "render/gl/AccumBuffer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace qx {

AccumBuffer::AccumBuffer(int32_t width, int32_t stride, int32_t height, uint8_t* rows)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      sums_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0), rows_(rows), stride_(stride) {}

const uint8_t* AccumBuffer::rowSource(int32_t y) {
    return destinationRow(y);
}

void AccumBuffer::beginPasses() {
    // Old sums may stay: with the count at 0, addRow assigns instead of adding.
    passes_ = 0;
}

void AccumBuffer::addRow(int32_t y, const uint8_t* bytes) {
    int16_t* sum = sums_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_) * 4;
    const size_t n = static_cast<size_t>(width_) * 4;
    if (passes_ == 0) {
        for (size_t i = 0; i < n; ++i) sum[i] = bytes[i];
    } else {
        for (size_t i = 0; i < n; ++i) sum[i] = static_cast<int16_t>(sum[i] + bytes[i]);
    }
}

void AccumBuffer::accumulate() {
    for (int32_t y = 0; y < height_; ++y) addRow(y, rowSource(y));
    ++passes_;
}

// Rescales the sums in place, so it belongs once at the end of a set of passes. With 4 passes, two
// of them covering a pixel with colour 200 and alpha 255, the sum 400 becomes 400 x 1020 / 510 =
// 800, written as 200, while alpha gives 510 / 4 = 127.
void AccumBuffer::resolve(bool flip) {
    if (passes_ <= 0) return;
    const int32_t full = passes_ * 255;
    const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    for (size_t p = 0; p < count; ++p) {
        int16_t* s = sums_.data() + p * 4;
        const int32_t alpha = s[3];
        // An uncovered pixel has no alpha to divide by; its colour sums stay and are averaged over
        // all passes.
        if (alpha <= 0) continue;
        for (int32_t c = 0; c < 3; ++c) {
            const int32_t scaled = static_cast<int32_t>(int64_t(s[c]) * full / alpha);
            s[c] = static_cast<int16_t>(std::min(scaled, full));
        }
    }
    for (int32_t y = 0; y < height_; ++y) {
        uint8_t* out = destinationRow(flip ? height_ - 1 - y : y);
        const int16_t* s = sums_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_) * 4;
        for (int32_t i = 0; i < width_ * 4; ++i) out[i] = static_cast<uint8_t>(s[i] / passes_);
    }
}

GLAccumBuffer::GLAccumBuffer(int32_t width, int32_t stride, int32_t height, uint8_t* rows)
    : AccumBuffer(width, stride, height, rows), depthRow_(static_cast<size_t>(width_), 0),
      colorRow_(static_cast<size_t>(width_) * 4, 0) {}

void GLAccumBuffer::beginPasses() {
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    if (alphaBits < 8) {
        // One cleared pixel is read back to learn the value that marks empty depth in this target.
        // The clear wipes depth already drawn, so this must precede the first pass.
        glDepthRange(0, 1);
        glClear(GL_DEPTH_BUFFER_BIT);
        GLuint depth = 0;
        glReadPixels(0, 0, 1, 1, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &depth);
        farDepth_ = depth;
        alphaFromDepth_ = 1;
    } else {
        alphaFromDepth_ = 0;
    }
    passes_ = 0;
}

// count rows from y as blue, green, red, alpha; alpha from depth when the target has none.
void GLAccumBuffer::readRows(int32_t y, int32_t count, uint8_t* colour, uint32_t* depth) {
    // Rows must arrive without gaps, as the loop below walks pixels by index; the previous pack
    // settings return afterwards.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(0, y, width_, count, GL_RGBA, GL_UNSIGNED_BYTE, colour);
    if (alphaFromDepth_) glReadPixels(0, y, width_, count, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depth);
    glPopClientAttrib();
    const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(count);
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t* p = colour + i * 4;
        std::swap(p[0], p[2]);
        if (alphaFromDepth_) p[3] = depth[i] < farDepth_ ? 255 : 0;
    }
}

const uint8_t* GLAccumBuffer::rowSource(int32_t y) {
    readRows(y, 1, colorRow_.data(), depthRow_.data());
    return colorRow_.data();
}

void GLAccumBuffer::accumulate() {
    if (width_ == 0 || height_ == 0) {
        ++passes_;
        return;
    }
    const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    if (colorFrame_.size() != pixels * 4) {
        colorFrame_.assign(pixels * 4, 0);
        depthFrame_.assign(pixels, 0);
    }
    readRows(0, height_, colorFrame_.data(), depthFrame_.data());
    for (int32_t y = 0; y < height_; ++y) addRow(y, colorFrame_.data() + static_cast<size_t>(y) * width_ * 4);
    ++passes_;
}

} // namespace qx
