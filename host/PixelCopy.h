// PixelCopy: how a rendered frame is written into the host's output world. The renderers hand straight (not
// premultiplied) red, green, blue, alpha with the bottom row first; the host's worlds hold alpha, red, green, blue
// with the top row first. Arithmetic is in double precision with truncation: in single precision a half-covered
// pixel over an opaque input would come out at alpha 254 instead of 255.
//
//   PixelRules rules{PixelMode::kComposite, {0.9, 0.9, 0.9}};
//   PF_Pixel out = copyPixel(rules, rendered, input);
//   copyFrame(rules, source, input, output);            // every pixel both worlds hold
//   copyFrameRows(rules, rows, width, height, input, output, threads);   // a frame whose rows lie in memory
#pragma once

#include "platform/effectsdk/EffectSdk.h"

#include <cstdint>
#include <functional>

namespace qx {

enum class PixelMode : int32_t {
    // Over the input layer by the rendered alpha.
    kComposite,
    // As rendered, alpha included (alpha mask on).
    kAsRendered,
    // Opaque, blended over the background colour by the rendered alpha (alpha mask off).
    kOverBackground,
    // The draft frame: colour as drawn, alpha as drawn.
    kDraftKeepAlpha,
    // The draft frame: colour as drawn, opaque.
    kDraftOpaque,
};

struct PixelRules {
    PixelMode mode = PixelMode::kComposite;
    // The background colour of the drawing state, channels 0..1.
    double background[3] = {0.0, 0.0, 0.0};
};

// One output pixel from the rendered pixel (red, green, blue, alpha) and the input pixel at the same place.
PF_Pixel copyPixel(const PixelRules& rules, const uint8_t rendered[4], const PF_Pixel& input);

// The rendered frame, read by its own rows: fills rgba of pixel (x, row) where row 0 is the bottom row.
using RenderedPixels = std::function<void(int32_t x, int32_t row, uint8_t rgba[4])>;

// Writes every pixel that the input, the output and the rendered frame (renderWidth x renderHeight) all hold:
// output row r takes rendered row renderHeight - 1 - r. Each world is read with its own row bytes (rounded down to
// whole pixels). Returns false, writing nothing, when a world has no pixels or its row bytes cannot hold its width.
// With threads above 1 the rows are copied on that many threads: rendered is then called from all of them at once,
// and must only read.
bool copyFrame(const PixelRules& rules, const RenderedPixels& rendered, int32_t renderWidth, int32_t renderHeight,
               const PF_LayerDef& input, PF_LayerDef& output, int32_t threads = 1);

// The rendered frame's row (row 0 the bottom row) as renderWidth pixels of red, green, blue, alpha in place.
using RenderedRows = std::function<const uint8_t*(int32_t row)>;

// copyFrame for a frame held in memory, read a row at a time rather than a pixel at a time: the same pixels. Every
// row 0..renderHeight-1 must be readable; with threads above 1, rows is called from all of them at once.
bool copyFrameRows(const PixelRules& rules, const RenderedRows& rows, int32_t renderWidth, int32_t renderHeight,
                   const PF_LayerDef& input, PF_LayerDef& output, int32_t threads = 1);

} // namespace qx
