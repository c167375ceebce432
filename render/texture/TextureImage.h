// TextureImage: an image as image maps sample it, a summed-area table built once from an ImageBuffer. Any rectangle
// of the picture averages in constant time: footprints under a texel interpolate bilinearly, larger ones average
// their exact area, and those in between blend the two.
//
//   TextureImage tex(&image, "stone");         // or TextureImage("maps/stone.tga")
//   ColorRGBA c;
//   tex.sampleArea(s0, t0, s1, t1, c);          // texel units, pixel centres at whole numbers
//
// Sums are unsigned 32-bit, wrapping: differences of entries are exact for any rectangle whose true sum stays below
// 2^32 (every rectangle of images up to 16,843,009 texels).
#pragma once

#include "scene/io/PathName.h"
#include "scene/ports/FloatImage.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

class ImageBuffer;

class TextureImage final : public FloatImage {
public:
    // Reads the file through ImageBuffer(path). Allocation failures raise; the Targa reader's failure (the integer
    // -3) passes through.
    explicit TextureImage(const char* path);
    // From an image of kind RGB or RGBA; name null takes the image's file name. A null image, or one of another kind
    // or without pixels, leaves an empty texture (no table).
    TextureImage(ImageBuffer* image, const char* name);

    int32_t size(int32_t& width, int32_t& height) const override;
    int32_t sampleArea(double s0, double t0, double s1, double t1, ColorRGBA& out) const override;
    bool hasAlpha() const override { return hasAlpha_; }
    int32_t channelOf(const ColorRGBA& colour, int32_t index, float& value) const {
        return channel(colour, index, value);
    }
    // The mean of the inclusive pixel rectangle, each channel truncated to a byte; writes 3 or 4 bytes.
    void boxAverage(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t* out) const;
    // The texture's pixels again, as a new image of kind RGBA or RGB; null without a table.
    std::unique_ptr<ImageBuffer> toImageBuffer() const;

    const char* name() const { return name_.c_str(); }
    void setName(const char* name) { name_.set(name); }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t channels() const { return hasAlpha_ ? 4 : 3; }
    bool hasTable() const { return !table_.empty(); }

private:
    void build(ImageBuffer* image);
    // Sum of channel c over the inclusive rectangle, modulo 2^32.
    uint32_t boxSum(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t c) const;
    uint32_t entry(int32_t x, int32_t y, int32_t c) const {
        if (x < 0 || y < 0) return 0;
        return table_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) *
                          static_cast<size_t>(channels()) +
                      static_cast<size_t>(c)];
    }
    void bilinear(double s0, double t0, double w, double h, float out[4]) const;
    void areaMean(double s0, double t0, double s1, double t1, float out[4]) const;

    int32_t width_ = 0;
    int32_t height_ = 0;
    PathName name_;
    bool hasAlpha_ = false;
    std::vector<uint32_t> table_;
};

} // namespace qx
