// GlyphBuilder: the drawing state of one Type 1 charstring while it is interpreted into a glyph.
//
// Operands and the current point are 16.16 fixed-point numbers: div makes fractions (widths and side bearings of
// 277.78 units, moves of 210.44), and the moves that follow add them up exactly. The glyph receives whole font
// units only where a point or a metric is stored, rounded the way FreeType rounds unscaled Type 1 outlines, so that
// what the text profile draws and what other programs show of the same font agree unit for unit.
#pragma once

#include "shapes/fonts/FontFile.h"

#include <cstdint>
#include <vector>

namespace qx {

// The kinds of segment the builder adds.
enum : int32_t { kSegmentNone = 0, kSegmentMove = 1, kSegmentLine = 2, kSegmentCurve = 3 };

// A 16.16 fixed-point value held in 64 bits, so that a full 32-bit charstring number fits with its fraction.
using Fixed = int64_t;
constexpr Fixed kFixedOne = 65536;

constexpr Fixed fixedFromInt(int64_t v) {
    return v * kFixedOne;
}
// The nearest whole number, halves away from zero: widths and side bearings.
int32_t roundFixed(Fixed v);
// The nearest whole number, halves upwards: subroutine numbers, counts and character codes.
int32_t fixedToInt(Fixed v);
// A stored point coordinate: the value is first taken to 1/1024 of a unit (halves away from zero), then down to
// the whole unit below, which is what FreeType gives for an unscaled, unhinted Type 1 point.
int32_t pointCoordinate(Fixed v);

class GlyphBuilder {
public:
    explicit GlyphBuilder(GlyphOutline& g) : glyph(g) {}

    GlyphOutline& glyph;
    // The glyph's place in the font's glyph array; -1 when the caller did not say.
    int32_t glyphIndex = -1;
    // Where the charstring's origin lies: (0, 0) except for the accent of an accented character.
    Fixed originX = 0, originY = 0;
    // The current point, origin included.
    Fixed currentX = 0, currentY = 0;
    // The x side bearing set by hsbw or sbw, which places the accent of seac.
    Fixed sideBearing = 0;
    // Set while the base or accent of an accented character is drawn: seac does not nest.
    bool component = false;
    // Set by seac, which ends its charstring: one accented character, one pair of parts.
    bool ended = false;
    uint8_t pathOpen = 0;
    int32_t lastKind = kSegmentNone;
    // The operand stack, bottom first.
    std::vector<Fixed> operands;
    // Values handed over by callothersubr for pop; the top is the back.
    std::vector<Fixed> results;
};

} // namespace qx
