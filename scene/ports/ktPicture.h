// ktPicture: a picture with its own pixel memory, 24 or 32 bits per pixel, rows from the top, each pixel stored as
// blue, green, red (and a fourth byte in 32-bit pictures). The scene keeps the thumbnails of its image files as
// pictures and stores them in scene text; the window library draws them and uses them as off-screen targets.
//
//   ktPicture p(2, 1, 24);
//   p.pixel(0, 0)[2] = 255;              // red
//   p.WriteThumbnail(stream, true);      // "ThumbnailSize 2 1", "BinaryThumbnail", raw rows
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx {

class SceneStream;

class ktPicture {
public:
    // A picture of width or height 0 (or below) has no pixel data. Raises the standard allocation exception when
    // memory runs out.
    ktPicture(int32_t width, int32_t height, int32_t bitsPerPixel);
    ktPicture(const ktPicture& other) = default;
    ktPicture& operator=(const ktPicture&) = delete;
    virtual ~ktPicture();

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t bitsPerPixel() const { return bitsPerPixel_; }
    bool isValid() const { return !pixels_.empty(); }
    int32_t bytesPerPixel() const { return bitsPerPixel_ / 8; }
    // The pixel's first byte (blue); x and y must lie inside the picture.
    uint8_t* pixel(int32_t x, int32_t y) { return pixels_.data() + offsetOf(x, y); }
    const uint8_t* pixel(int32_t x, int32_t y) const { return pixels_.data() + offsetOf(x, y); }
    // The pixel's address for callers that walk rows: rows are kept without padding, top row first, so (0, 0) is the
    // start of the pixel memory. Null outside the picture or for a picture without pixels.
    uint8_t* PixelAddress(int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
        return pixel(x, y);
    }
    // Turns the rows upside down (a bottom-up frame read back from OpenGL shown top-down).
    void flipVertical();

    // Writes "ThumbnailSize w h" and the rows, raw (binary) or as one line of hexadecimal pairs per row; three
    // bytes per pixel in either form. -1, writing nothing, for a picture without pixels.
    int32_t WriteThumbnail(SceneStream& stream, bool binary) const;
    // Reads the rows that WriteThumbnail wrote into this picture, which already has its size. Mac files hold four
    // bytes per pixel: one that is skipped, then red, green, blue. Rows missing from the input leave their pixels
    // as they were. -1 for a picture without pixels, else 0.
    [[nodiscard]] int32_t ReadThumbnail(SceneStream& stream, bool binary, bool macFile);

private:
    size_t offsetOf(int32_t x, int32_t y) const {
        return (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) *
               static_cast<size_t>(bytesPerPixel());
    }

    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t bitsPerPixel_ = 24;
    std::vector<uint8_t> pixels_;
};

} // namespace qx
