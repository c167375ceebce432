// GlyphBuilder: the drawing state of one Type 1 charstring while it is interpreted into a glyph.
#pragma once

#include "shapes/fonts/FontFile.h"

#include <cstdint>
#include <vector>

namespace qx {

// The kinds of segment the builder adds.
enum : int32_t { kSegmentNone = 0, kSegmentMove = 1, kSegmentLine = 2, kSegmentCurve = 3 };

class GlyphBuilder {
public:
    explicit GlyphBuilder(GlyphOutline& g) : glyph(g) {}

    GlyphOutline& glyph;
    GlyphPoint current{0, 0, 1};
    uint8_t pathOpen = 0;
    int32_t lastKind = kSegmentNone;
    // The operand stack, bottom first.
    std::vector<int32_t> operands;
    // Values handed over by callothersubr for pop; the top is the back.
    std::vector<int32_t> results;
};

} // namespace qx
