/*
 * Turns an image into running sums of its pixels and answers colour queries over rectangles from
 * them. Both constructors lead to build, which fills table_ row by row; an empty table_ afterwards
 * is the sign of failure the other methods test. sampleArea checks and orders the footprint, then
 * picks bilinear, areaMean or a mix of both by its extent. Those two read through boxAverage and
 * boxSum, which get a rectangle from four table entries. Results are truncated to whole byte steps
 * before they are scaled to the unit range.
 */
#include "render/texture/TextureImage.h"

#include "render/image/ImageBuffer.h"

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

// This is 1/255 to six significant digits, so byte 255 lands within about 0.0000004 of 1 rather
// than exactly on it. The alpha of an RGB texture is set to 1.0f directly instead.
constexpr float kByteToUnit = 0.00392157f;

int32_t clampIndex(double v, int32_t size) {
    return std::clamp(static_cast<int32_t>(v), 0, size - 1);
}

} // namespace

TextureImage::TextureImage(const char* path) {
    ImageBuffer image(path);
    name_.set(image.fileName());
    build(&image);
}

TextureImage::TextureImage(ImageBuffer* image, const char* name) {
    if (image == nullptr) return;
    name_.set(name != nullptr ? name : image->fileName());
    build(image);
}

// Entry (x, y) holds, per channel, the sum of the pixels from (0, 0) to (x, y) inclusive. For one
// channel with rows 1 2 and 3 4 the table reads 1 3 and 4 10: the last entry is the row sum 7 plus
// the 3 above it.
void TextureImage::build(ImageBuffer* image) {
    int32_t w = 0, h = 0;
    if (image->getSize(w, h) != 0) return;
    const int32_t kind = image->kind();
    if (kind != ImageBuffer::kRGB && kind != ImageBuffer::kRGBA) return;
    hasAlpha_ = kind == ImageBuffer::kRGBA;
    width_ = w;
    height_ = h;
    const size_t n = static_cast<size_t>(channels());
    table_.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * n, 0u);
    std::vector<uint8_t> row(static_cast<size_t>(w) * n);
    std::vector<uint32_t> rowSum(n);
    for (int32_t y = 0; y < h; ++y) {
        if ((hasAlpha_ ? image->readRowRGBA(y, row.data()) : image->readRowRGB(y, row.data())) != 0) {
            // A half-filled table would pass for a complete one, so it is emptied. width_ and
            // height_ keep their values here, so test hasTable, not the dimensions.
            table_.clear();
            return;
        }
        std::fill(rowSum.begin(), rowSum.end(), 0u);
        uint32_t* out = table_.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * n;
        const uint32_t* above = y > 0 ? out - static_cast<size_t>(w) * n : nullptr;
        for (size_t i = 0; i < static_cast<size_t>(w) * n; i += n)
            for (size_t c = 0; c < n; ++c) {
                rowSum[c] += row[i + c];
                out[i + c] = rowSum[c] + (above != nullptr ? above[i + c] : 0u);
            }
    }
}

int32_t TextureImage::size(int32_t& width, int32_t& height) const {
    width = width_;
    height = height_;
    return table_.empty() ? -1 : 0;
}

// The strips above and to the left are subtracted, and the corner they share, taken off twice, is
// added back. With the table 1 3 and 4 10, pixel (1, 1) is 10 - 3 - 4 + 1 = 4. entry answers 0 for
// index -1 but does not check the upper bounds, so callers clamp first.
uint32_t TextureImage::boxSum(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t c) const {
    return entry(x1, y1, c) - entry(x1, y0 - 1, c) - entry(x0 - 1, y1, c) + entry(x0 - 1, y0 - 1, c);
}

void TextureImage::boxAverage(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t* out) const {
    if (table_.empty()) return;
    // The first corner is clamped before the second because it is the second's lower bound. A
    // rectangle outside shrinks to the edge: at width 10, columns 12 to 15 become column 9 alone.
    x0 = std::clamp(x0, 0, width_ - 1);
    x1 = std::clamp(x1, x0, width_ - 1);
    y0 = std::clamp(y0, 0, height_ - 1);
    y1 = std::clamp(y1, y0, height_ - 1);
    const double scale = 1.0 / (double(x1 - x0 + 1) * double(y1 - y0 + 1));
    for (int32_t c = 0; c < channels(); ++c)
        out[c] = static_cast<uint8_t>(std::min(255.0, boxSum(x0, y0, x1, y1, c) * scale));
}

void TextureImage::bilinear(double s0, double t0, double w, double h, float out[4]) const {
    const int32_t i0 = clampIndex(s0 + 0.5, width_);
    const int32_t j0 = clampIndex(t0 + 0.5, height_);
    const double fx = (s0 - i0) + w / 2;
    const double fy = (t0 - j0) + h / 2;
    int32_t a, b, c, d;
    double tx, ty;
    // fx is the centre of the footprint measured from i0; below one half the partner is the
    // previous texel, otherwise the next. For s0 = 3.2 and w = 0.4, i0 is 3 and fx is 0.4, so
    // columns 2 and 3 blend with weight 0.9 on column 3.
    if (fx < 0.5) {
        a = std::max(i0 - 1, 0);
        b = i0;
        tx = fx + 0.5;
    } else {
        a = i0;
        b = std::min(i0 + 1, width_ - 1);
        tx = fx - 0.5;
    }
    if (fy < 0.5) {
        c = std::max(j0 - 1, 0);
        d = j0;
        ty = fy + 0.5;
    } else {
        c = j0;
        d = std::min(j0 + 1, height_ - 1);
        ty = fy - 0.5;
    }
    tx = std::clamp(tx, 0.0, 1.0);
    ty = std::clamp(ty, 0.0, 1.0);
    // Alpha starts at 255 because boxAverage writes three bytes for an RGB texture and leaves the
    // fourth alone.
    uint8_t ac[4] = {0, 0, 0, 255}, ad[4] = {0, 0, 0, 255}, bd[4] = {0, 0, 0, 255}, bc[4] = {0, 0, 0, 255};
    boxAverage(a, c, a, c, ac);
    boxAverage(a, d, a, d, ad);
    boxAverage(b, d, b, d, bd);
    boxAverage(b, c, b, c, bc);
    for (int32_t k = 0; k < 4; ++k) {
        const double left = std::trunc(ac[k] + (ad[k] - ac[k]) * ty);
        const double right = std::trunc(bc[k] + (bd[k] - bc[k]) * ty);
        const double value = std::clamp(std::trunc(left + (right - left) * tx), 0.0, 255.0);
        out[k] = static_cast<float>(value) * kByteToUnit;
    }
    if (!hasAlpha_) out[3] = 1.0f;
}

void TextureImage::areaMean(double s0, double t0, double s1, double t1, float out[4]) const {
    // Texel (i, j) covers [i, i + 1) x [j, j + 1). Each axis is cut into its first texel, the whole texels inside
    // and its last texel, weighted by the part covered. An axis of no extent (a line footprint) weighs its one texel
    // fully, so the mean divides by the total weight and never by a zero area.
    struct Span {
        int32_t first, last;
        double weight;
    };
    auto spans = [](double lo, double hi, Span out[3], double& total) {
        const int32_t c0 = static_cast<int32_t>(std::floor(lo));
        const int32_t c1 = static_cast<int32_t>(std::floor(hi));
        int32_t n = 0;
        if (c0 == c1) {
            out[n++] = {c0, c0, hi > lo ? hi - lo : 1.0};
        } else {
            // From 1.25 to 3.5 the spans are texel 1 at 0.75, texel 2 at 1 and texel 3 at 0.5,
            // together 2.25. An end on a whole number yields a last span of weight 0, which the
            // summing loop skips.
            out[n++] = {c0, c0, c0 + 1 - lo};
            if (c1 - c0 > 1) out[n++] = {c0 + 1, c1 - 1, 1.0};
            out[n++] = {c1, c1, hi - c1};
        }
        total = c0 == c1 ? out[0].weight : hi - lo;
        return n;
    };
    Span cols[3], rows[3];
    double colTotal = 0, rowTotal = 0;
    const int32_t nc = spans(s0, s1, cols, colTotal);
    const int32_t nr = spans(t0, t1, rows, rowTotal);
    double sum[4] = {0, 0, 0, 0};
    for (int32_t r = 0; r < nr; ++r)
        for (int32_t q = 0; q < nc; ++q) {
            const Span& cs = cols[q];
            const Span& rs = rows[r];
            const int32_t x1 = std::min(cs.last, width_ - 1), y1 = std::min(rs.last, height_ - 1);
            const int32_t x0 = std::min(cs.first, x1), y0 = std::min(rs.first, y1);
            const double weight = cs.weight * rs.weight;
            if (weight <= 0.0) continue;
            for (int32_t c = 0; c < channels(); ++c) sum[c] += weight * boxSum(x0, y0, x1, y1, c);
        }
    const double scale = 1.0 / (colTotal * rowTotal);
    for (int32_t c = 0; c < 4; ++c)
        out[c] = static_cast<float>(std::trunc(std::clamp(sum[c] * scale, 0.0, 255.0))) * kByteToUnit;
    if (!hasAlpha_) out[3] = 1.0f;
}

int32_t TextureImage::sampleArea(double s0, double t0, double s1, double t1, ColorRGBA& out) const {
    out = ColorRGBA(0, 0, 0, 0);
    if (table_.empty()) return -1;
    // This test must precede the clamps: a NaN passes through std::clamp, and converting it to an
    // integer later would be undefined.
    if (!std::isfinite(s0) || !std::isfinite(t0) || !std::isfinite(s1) || !std::isfinite(t1)) return -1;
    s0 = std::clamp(s0, 0.0, double(width_ - 1));
    s1 = std::clamp(s1, 0.0, double(width_ - 1));
    t0 = std::clamp(t0, 0.0, double(height_ - 1));
    t1 = std::clamp(t1, 0.0, double(height_ - 1));
    // A reversed footprint is the same rectangle.
    if (s1 < s0) std::swap(s0, s1);
    if (t1 < t0) std::swap(t0, t1);
    const double w = s1 - s0, h = t1 - t0, area = w * h;
    const double m = std::max(w, h);
    const bool big = m > 2;
    const bool mixed = (w < 1) != (h < 1);
    float lin[4], avg[4];
    if ((w < 1 && h < 1 && area < 1) || (mixed && !big)) bilinear(s0, t0, w, h, lin);
    if ((w >= 1 && h >= 1 && area >= 1) || mixed || big) areaMean(s0, t0, s1, t1, avg);
    float result[4];
    if (mixed && !big) {
        // Here m runs from 1 to 2, so the result moves without a jump from pure bilinear at 1 to
        // the pure area mean at 2; a footprint of 0.5 by 1.5 takes half of each.
        for (int32_t k = 0; k < 4; ++k)
            result[k] = avg[k] * static_cast<float>(m - 1) + lin[k] * static_cast<float>(2 - m);
    } else if (w < 1 && h < 1) {
        std::copy(lin, lin + 4, result);
    } else {
        std::copy(avg, avg + 4, result);
    }
    out = ColorRGBA(result[0], result[1], result[2], result[3]);
    return 0;
}

std::unique_ptr<ImageBuffer> TextureImage::toImageBuffer() const {
    if (table_.empty()) return nullptr;
    auto image =
        std::make_unique<ImageBuffer>(width_, height_, hasAlpha_ ? ImageBuffer::kRGBA : ImageBuffer::kRGB, nullptr, 0);
    uint8_t px[4];
    for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x) {
            boxAverage(x, y, x, y, px);
            if (hasAlpha_)
                image->setRGBA(x, y, px);
            else
                image->setPixelRGB(x, y, px);
        }
    return image;
}

} // namespace qx
