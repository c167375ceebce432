#include "render/software/ImageBlur.h"

#include "render/image/ImageBuffer.h"
#include "render/software/TileWorkers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qx {

namespace {

// Per-channel edge thresholds at a blur parameter of 1: green differences show most, blue least.
constexpr float kThresholdFactors[3] = {102.0f, 77.0f, 153.0f};

// The kernel's weights are floats scaled to sum to 1; their sum over a plain neighbourhood lands a hair below its
// value (254.99998 for opaque), which truncation would take a whole step down: opaque pixels would come out at 254
// and every plain colour one darker. The slack is far above the floats' error and far below a step.
constexpr double kWeightSumSlack = 1.0e-3;
// Rows a thread blurs at a time: enough work to outweigh handing it out, few enough that four threads share a
// 480-row frame evenly.
constexpr int32_t kBlurBandRows = 8;

uint8_t toByte(double v) {
    v += kWeightSumSlack;
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(v);
}

// The blur of one picture through a snapshot of RGBA (or RGB, alpha 255) pixels.
class Blur {
public:
    Blur(bool selective, float radius, float parameter, int32_t width, int32_t height, bool alpha)
        : selective_(selective), radius_(radius), width_(width), height_(height), alpha_(alpha) {
        n_ = blurKernelSize(radius);
        makeBlurKernel(radius, n_, weights_);
        for (int32_t k = 0; k < 3; ++k) {
            const double t = std::trunc(double(parameter) * kThresholdFactors[k]);
            threshold_[k] = static_cast<int32_t>(std::clamp(t, 0.0, 255.0));
        }
    }

    int32_t kernelSize() const { return n_; }

    // Whether (x, y) lies near a colour edge of the snapshot: compared with the diamond of neighbours off its own
    // row and column, within floor(radius).
    template <typename Get>
    bool isEdge(int32_t x, int32_t y, Get get) const {
        if (radius_ < 1.0f) return false;
        const int32_t r = static_cast<int32_t>(std::floor(radius_));
        uint8_t c[4];
        get(x, y, c);
        for (int32_t ix = std::max(x - r, 0); ix <= std::min(x + r, width_ - 1); ++ix) {
            const int32_t k = r - std::abs(ix - x);
            for (int32_t iy = std::max(y - k, 0); iy <= std::min(y + k, height_ - 1); ++iy) {
                if (ix == x || iy == y) continue;
                uint8_t p[4];
                get(ix, iy, p);
                for (int32_t ch = 0; ch < 3; ++ch)
                    if (std::abs(int32_t(p[ch]) - int32_t(c[ch])) > threshold_[ch]) return true;
            }
        }
        return false;
    }

    template <typename Get>
    void pixel(int32_t x, int32_t y, Get get, uint8_t out[4]) const {
        const int32_t h = (n_ - 1) / 2;
        double sum[4] = {0, 0, 0, 0};
        double transparent = 0;
        for (int32_t b = 0; b < n_; ++b)
            for (int32_t a = 0; a < n_; ++a) {
                const int32_t sx = std::clamp(x - h + a, 0, width_ - 1);
                const int32_t sy = std::clamp(y - h + b, 0, height_ - 1);
                const double w = weights_[size_t(b) * size_t(n_) + size_t(a)];
                uint8_t p[4];
                get(sx, sy, p);
                if (alpha_ && p[3] == 0) {
                    transparent += w;
                } else {
                    sum[0] += w * p[0];
                    sum[1] += w * p[1];
                    sum[2] += w * p[2];
                }
                sum[3] += w * p[3];
            }
        if (alpha_ && transparent > 0.0) {
            // See-through samples must not darken the colour; with nothing but see-through samples there is none.
            const double scale = transparent < 1.0 ? 1.0 / (1.0 - transparent) : 0.0;
            for (int32_t k = 0; k < 3; ++k) sum[k] *= scale;
        }
        for (int32_t k = 0; k < 4; ++k) out[k] = toByte(sum[k]);
    }

    bool selective() const { return selective_; }

private:
    bool selective_;
    float radius_;
    int32_t width_, height_;
    bool alpha_;
    int32_t n_ = 1;
    std::vector<float> weights_;
    int32_t threshold_[3] = {0, 0, 0};
};

} // namespace

int32_t blurKernelSize(float radius) {
    const double half = std::ceil(double(radius) - 0.5);
    return half > 0 ? 2 * static_cast<int32_t>(std::min(half, 64.0)) + 1 : 1;
}

void makeBlurKernel(float radius, int32_t n, std::vector<float>& weights) {
    weights.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0.0f);
    const double h = (n - 1) / 2;
    double total = 0;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            const double x = n == 1 ? 0.0 : (i - h) / radius;
            const double y = n == 1 ? 0.0 : (j - h) / radius;
            const double w = std::pow(2.0, -2.0 * (x * x + y * y));
            weights[size_t(i) * size_t(n) + size_t(j)] = static_cast<float>(w);
            total += w;
        }
    for (float& w : weights) w = static_cast<float>(w / total);
}

int32_t blurImage(ImageBuffer& image, bool selective, float radius, float blurParameter, int64_t memoryBudget) {
    std::vector<uint8_t> scratch;
    return blurImage(image, selective, radius, blurParameter, memoryBudget, scratch);
}

int32_t blurImage(ImageBuffer& image, bool selective, float radius, float blurParameter, int64_t memoryBudget,
                  std::vector<uint8_t>& scratch) {
    const int32_t kind = image.kind();
    if (kind != ImageBuffer::kRGB && kind != ImageBuffer::kRGBA) return -1;
    const int32_t w = image.width(), h = image.height();
    Blur blur(selective, radius, blurParameter, w, h, kind == ImageBuffer::kRGBA);
    if (blur.kernelSize() == 1) return 0;
    const size_t bytes = kind == ImageBuffer::kRGBA ? 4 : 3;
    uint8_t* const target = kind == ImageBuffer::kRGBA ? image.pixelAddressRGBA(0, 0) : image.pixelAddressRGB(0, 0);
    if (target != nullptr) {
        // In memory: the snapshot is the caller's scratch (kept from frame to frame, so its pages are not faulted in
        // again), copied and then read in place by every thread, each writing bands of rows of its own. Each pixel is
        // the same sum in the same order as on one thread, so the frame does not depend on the thread count.
        const size_t rowBytes = size_t(w) * bytes;
        scratch.resize(rowBytes * size_t(h));
        const uint8_t* const source = scratch.data();
        auto get = [&](int32_t x, int32_t y, uint8_t p[4]) {
            const uint8_t* s = source + (size_t(y) * size_t(w) + size_t(x)) * bytes;
            p[0] = s[0];
            p[1] = s[1];
            p[2] = s[2];
            p[3] = kind == ImageBuffer::kRGBA ? s[3] : 255;
        };
        auto blurRowsOf = [&](int32_t first, int32_t end) {
            for (int32_t y = first; y < end; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    if (selective && !blur.isEdge(x, y, get)) continue;
                    uint8_t out[4];
                    blur.pixel(x, y, get, out);
                    std::memcpy(target + (size_t(y) * size_t(w) + size_t(x)) * bytes, out, bytes);
                }
        };
        auto copyRowsOf = [&](int32_t first, int32_t end) {
            std::memcpy(scratch.data() + size_t(first) * rowBytes, target + size_t(first) * rowBytes,
                        size_t(end - first) * rowBytes);
        };
        const int32_t bands = (h + kBlurBandRows - 1) / kBlurBandRows;
        const int32_t threads = bands > 1 ? renderThreadCount() : 1;
        if (threads <= 1) {
            copyRowsOf(0, h);
            blurRowsOf(0, h);
            return 0;
        }
        // The whole snapshot is taken before any band is blurred: a band reads the rows round it. Both runs finish
        // whatever they answer: the bands never stop a run.
        (void)TileWorkers(threads).run(bands, [&](int32_t band, bool) {
            copyRowsOf(band * kBlurBandRows, std::min(h, (band + 1) * kBlurBandRows));
            return true;
        });
        // The bands never stop a run, as above.
        (void)TileWorkers(threads).run(bands, [&](int32_t band, bool) {
            blurRowsOf(band * kBlurBandRows, std::min(h, (band + 1) * kBlurBandRows));
            return true;
        });
        return 0;
    }
    ImageBuffer snapshot(w, h, kind, nullptr, memoryBudget);
    // A paged image loads its pages as it is read: one thread, row by row.
    std::vector<uint8_t> row(static_cast<size_t>(w) * bytes);
    for (int32_t y = 0; y < h; ++y) {
        if (kind == ImageBuffer::kRGBA) {
            if (image.readRowRGBA(y, row.data()) != 0 || snapshot.writeRowRGBA(y, row.data()) != 0) return -1;
        } else if (image.readRowRGB(y, row.data()) != 0 || snapshot.writeRowRGB(y, row.data()) != 0) {
            return -1;
        }
    }
    auto get = [&](int32_t x, int32_t y, uint8_t p[4]) {
        p[3] = 255;
        if (kind == ImageBuffer::kRGBA)
            snapshot.getRGBA(x, y, p);
        else
            snapshot.getRGB(x, y, p);
    };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (selective && !blur.isEdge(x, y, get)) continue;
            uint8_t out[4];
            blur.pixel(x, y, get, out);
            if (kind == ImageBuffer::kRGBA)
                image.setRGBA(x, y, out);
            else
                image.setPixelRGB(x, y, out);
        }
    return 0;
}

int32_t blurRows(bool selective, float radius, float blurParameter, const BgraRows& rows, int64_t memoryBudget) {
    if (rows.pixels == nullptr || rows.width <= 0 || rows.height <= 0) return -1;
    const int32_t w = rows.width, h = rows.height;
    Blur blur(selective, radius, blurParameter, w, h, true);
    if (blur.kernelSize() == 1) return 0;
    auto rowAt = [&](int32_t y) { return rows.pixels + std::ptrdiff_t(y) * rows.stride; };
    ImageBuffer snapshot(w, h, ImageBuffer::kRGBA, nullptr, memoryBudget);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* s = rowAt(y) + 4 * x;
            const uint8_t rgba[4] = {s[2], s[1], s[0], s[3]};
            snapshot.setRGBA(x, y, rgba);
        }
    auto get = [&](int32_t x, int32_t y, uint8_t p[4]) { snapshot.getRGBA(x, y, p); };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (selective && !blur.isEdge(x, y, get)) continue;
            uint8_t out[4];
            blur.pixel(x, y, get, out);
            uint8_t* d = rowAt(y) + 4 * x;
            d[0] = out[2];
            d[1] = out[1];
            d[2] = out[0];
            d[3] = out[3];
        }
    return 0;
}

} // namespace qx
