#include "host/PixelCopy.h"

#include "render/software/TileWorkers.h"

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

// Rows a thread copies at a time: enough to outweigh handing them out, few enough to share a frame's rows evenly.
constexpr int32_t kRowsPerBand = 16;

uint8_t channel(double v) {
    return static_cast<uint8_t>(std::clamp(std::trunc(v), 0.0, 255.0));
}

// The pixels a world's rows hold: its width, cut to what its row bytes reach. -1 when it has none.
int32_t usableWidth(const PF_LayerDef& world) {
    if (world.data == nullptr || world.width <= 0 || world.height <= 0) return -1;
    const int32_t perRow = (world.rowbytes & ~3) / static_cast<int32_t>(sizeof(PF_Pixel));
    if (perRow <= 0) return -1;
    return std::min(world.width, perRow);
}

const PF_Pixel* rowOf(const PF_LayerDef& world, int32_t y) {
    return reinterpret_cast<const PF_Pixel*>(reinterpret_cast<const uint8_t*>(world.data) +
                                             static_cast<std::ptrdiff_t>(y) * (world.rowbytes & ~3));
}

// The over operation's sums land a hair below whole numbers (254.9999 for an opaque pixel over an opaque one):
// they are rounded, or opaque text over an opaque layer would never be opaque.
uint8_t rounded(double v) {
    return static_cast<uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
}

} // namespace

PF_Pixel copyPixel(const PixelRules& rules, const uint8_t rendered[4], const PF_Pixel& in) {
    const uint8_t r = rendered[0], g = rendered[1], b = rendered[2], a = rendered[3];
    const double f = a / 255.0;
    switch (rules.mode) {
    case PixelMode::kComposite: {
        if (a == 0) return in;
        const double keep = 1.0 - f;
        // Over a transparent input the rendered colour goes in whole: nothing underneath shares the pixel.
        const double scale = in.alpha > 0 ? f : 1.0;
        return PF_Pixel{rounded(in.alpha * keep + a), rounded(in.red * keep + r * scale),
                        rounded(in.green * keep + g * scale), rounded(in.blue * keep + b * scale)};
    }
    case PixelMode::kAsRendered:
        return PF_Pixel{a, r, g, b};
    case PixelMode::kOverBackground: {
        const double* bg = rules.background;
        return PF_Pixel{255, channel(r * f + bg[0] * (1.0 - f) * 255.0), channel(g * f + bg[1] * (1.0 - f) * 255.0),
                        channel(b * f + bg[2] * (1.0 - f) * 255.0)};
    }
    case PixelMode::kDraftKeepAlpha:
        return PF_Pixel{a, r, g, b};
    case PixelMode::kDraftOpaque:
        return PF_Pixel{255, r, g, b};
    }
    return in;
}

namespace {

// Writes the output's rows from readRow(y, out, in, width), which fills output row y from input row y.
template <class RowCopy>
bool copyRowsOf(int32_t renderWidth, int32_t renderHeight, const PF_LayerDef& input, PF_LayerDef& output,
                int32_t threads, const RowCopy& copyRow) {
    const int32_t inWidth = usableWidth(input), outWidth = usableWidth(output);
    if (inWidth < 0 || outWidth < 0 || renderWidth <= 0 || renderHeight <= 0) return false;
    const int32_t width = std::min({inWidth, outWidth, renderWidth});
    const int32_t height = std::min({input.height, output.height, renderHeight});
    auto copyRows = [&](int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y)
            copyRow(renderHeight - 1 - y, const_cast<PF_Pixel*>(rowOf(output, y)), rowOf(input, y), width);
    };
    if (threads <= 1 || height < 2 * kRowsPerBand) {
        copyRows(0, height);
        return true;
    }
    // Rows are independent: bands of them on the render threads, each band written by one thread only.
    const int32_t bands = (height + kRowsPerBand - 1) / kRowsPerBand;
    // The jobs never stop a run, so it always finishes every band.
    (void)TileWorkers(threads).run(bands, [&](int32_t band, bool) {
        copyRows(band * kRowsPerBand, std::min(height, (band + 1) * kRowsPerBand));
        return true;
    }); // the jobs never stop a run
    return true;
}

} // namespace

bool copyFrame(const PixelRules& rules, const RenderedPixels& rendered, int32_t renderWidth, int32_t renderHeight,
               const PF_LayerDef& input, PF_LayerDef& output, int32_t threads) {
    return copyRowsOf(renderWidth, renderHeight, input, output, threads,
                      [&](int32_t row, PF_Pixel* out, const PF_Pixel* in, int32_t width) {
                          uint8_t px[4];
                          for (int32_t x = 0; x < width; ++x) {
                              rendered(x, row, px);
                              out[x] = copyPixel(rules, px, in[x]);
                          }
                      });
}

bool copyFrameRows(const PixelRules& rules, const RenderedRows& rows, int32_t renderWidth, int32_t renderHeight,
                   const PF_LayerDef& input, PF_LayerDef& output, int32_t threads) {
    return copyRowsOf(renderWidth, renderHeight, input, output, threads,
                      [&](int32_t row, PF_Pixel* out, const PF_Pixel* in, int32_t width) {
                          const uint8_t* px = rows(row);
                          for (int32_t x = 0; x < width; ++x, px += 4) out[x] = copyPixel(rules, px, in[x]);
                      });
}

} // namespace qx
