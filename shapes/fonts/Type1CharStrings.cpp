// The Type 1 charstring interpreter: numbers and commands on an integer operand stack, drawn through a GlyphBuilder.
#include "shapes/fonts/Type1Reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qx {

namespace {

struct Command {
    uint8_t first, second;
    const char* name;
};

// Sorted by the two bytes, for the binary search.
const Command kCommands[25] = {{1, 0, "hstem"},
                               {3, 0, "vstem"},
                               {4, 0, "vmoveto"},
                               {5, 0, "rlineto"},
                               {6, 0, "hlineto"},
                               {7, 0, "vlineto"},
                               {8, 0, "rrcurveto"},
                               {9, 0, "closepath"},
                               {10, 0, "callsubr"},
                               {11, 0, "return"},
                               {12, 0, "dotsection"},
                               {12, 1, "vstem3"},
                               {12, 2, "hstem3"},
                               {12, 6, "seac"},
                               {12, 7, "sbw"},
                               {12, 12, "div"},
                               {12, 16, "callothersubr"},
                               {12, 17, "pop"},
                               {12, 33, "setcurrentpoint"},
                               {13, 0, "hsbw"},
                               {14, 0, "endchar"},
                               {21, 0, "rmoveto"},
                               {22, 0, "hmoveto"},
                               {30, 0, "vhcurveto"},
                               {31, 0, "hvcurveto"}};

const Command* findCommand(uint8_t first, uint8_t second) {
    const Command* end = kCommands + 25;
    const Command* c = std::lower_bound(kCommands, end, std::make_pair(first, second),
                                        [](const Command& a, const std::pair<uint8_t, uint8_t>& k) {
                                            return a.first != k.first ? a.first < k.first : a.second < k.second;
                                        });
    return c != end && c->first == first && c->second == second ? c : nullptr;
}

// Charstring coordinates beyond this are no real design; clamping keeps sums and the font box in 32 bits.
constexpr int64_t kMaxCoordinate = 1 << 24;

Fixed clampCoordinate(Fixed v) {
    return std::clamp<Fixed>(v, -fixedFromInt(kMaxCoordinate), fixedFromInt(kMaxCoordinate));
}

// Operands stay within what a 32-bit charstring number can say.
Fixed clampOperand(Fixed v) {
    return std::clamp<Fixed>(v, fixedFromInt(INT32_MIN), fixedFromInt(INT32_MAX));
}

// Bytes and commands one glyph may run, subroutines included: nested calls could otherwise repeat a subroutine
// exponentially often.
constexpr int64_t kMaxSteps = 1 << 16;

// Subroutines nest at most 11 deep.
constexpr int32_t kMaxCallDepth = 10;

Fixed operand(const GlyphBuilder& b, size_t i) {
    // A command that reads more operands than the stack holds reads 0 for the missing ones.
    return i < b.operands.size() ? b.operands[i] : 0;
}

void drop(GlyphBuilder& b, size_t n) {
    b.operands.resize(b.operands.size() - std::min(n, b.operands.size()));
}

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int32_t clampToInt(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

int32_t roundFixed(Fixed v) {
    int64_t magnitude = ((v < 0 ? -v : v) + kFixedOne / 2) / kFixedOne;
    return clampToInt(v < 0 ? -magnitude : magnitude);
}

int32_t fixedToInt(Fixed v) {
    return clampToInt(floorDiv(v + kFixedOne / 2, kFixedOne));
}

int32_t pointCoordinate(Fixed v) {
    // FreeType draws unscaled Type 1 outlines in 26.6 units (the 16.16 value times 1/64, rounded on its magnitude)
    // and stores points as the whole units below; a point 2.99998 units out thus stores as 3, one 2.9 as 2.
    int64_t sixtyFourths = ((v < 0 ? -v : v) + 32) >> 6;
    return clampToInt(floorDiv(v < 0 ? -sixtyFourths : sixtyFourths, 1024));
}

void Type1Reader::interpretCharString(const std::vector<uint8_t>& bytes, int32_t start, GlyphBuilder* builder) {
    // A negative start (lenIV -1) lies beyond the end: the charstring draws nothing.
    if (start < 0) return;
    size_t i = static_cast<size_t>(start);
    const size_t n = bytes.size();
    // Bytes that run past the end of the charstring read as 0.
    auto next = [&]() -> int32_t { return i < n ? bytes[i++] : 0; };
    while (i < n) {
        if (++steps_ > kMaxSteps || tooLarge_ || (builder && builder->ended)) return;
        int32_t v = bytes[i++];
        if (v >= 32) {
            int32_t number;
            if (v <= 246) {
                number = v - 139;
            } else if (v <= 250) {
                number = (v - 247) * 256 + next() + 108;
            } else if (v <= 254) {
                number = -(v - 251) * 256 - next() - 108;
            } else {
                uint32_t u = 0;
                for (int k = 0; k < 4; ++k) u = (u << 8) | static_cast<uint32_t>(next());
                number = static_cast<int32_t>(u);
            }
            fontDebugPrint(" %d", number);
            if (builder) builder->operands.push_back(fixedFromInt(number));
            continue;
        }
        int32_t second = v == 12 ? next() : 0;
        const Command* c = findCommand(static_cast<uint8_t>(v), static_cast<uint8_t>(second));
        if (!c) {
            fontDebugPrint(" UNKNOWN_CMD(%d,%d)", v, second);
            continue;
        }
        fontDebugPrint(" %s", c->name);
        if (!builder) continue;
        runCommand(v, second, *builder);
        bool keepsStack = (v == 12 && (second == 12 || second == 16 || second == 17)) || v == 10 || v == 11;
        if (!keepsStack && !flexMode) builder->operands.clear();
    }
}

void Type1Reader::runCommand(int32_t command, int32_t second, GlyphBuilder& b) {
    auto a = [&](size_t k) { return operand(b, k); };
    auto setSideBearing = [&](Fixed x, Fixed y) {
        b.sideBearing = x;
        b.currentX = clampCoordinate(b.originX + x);
        b.currentY = clampCoordinate(b.originY + y);
    };
    switch (command) {
    case 1: // hstem
    case 3: // vstem
        drop(b, 2);
        break;
    case 4: // vmoveto
        if (flexMode) {
            Fixed dy = operand(b, b.operands.empty() ? 0 : b.operands.size() - 1);
            drop(b, 1);
            b.operands.push_back(0);
            b.operands.push_back(dy);
        } else {
            addSegment(0, a(0), kSegmentMove, b, 1);
            drop(b, 1);
        }
        break;
    case 5:
        addSegment(a(0), a(1), kSegmentLine, b, 1), drop(b, 2);
        break;
    case 6:
        addSegment(a(0), 0, kSegmentLine, b, 1), drop(b, 1);
        break;
    case 7:
        addSegment(0, a(0), kSegmentLine, b, 1), drop(b, 1);
        break;
    case 8:
        addSegment(a(0), a(1), kSegmentCurve, b, 0);
        addSegment(a(2), a(3), kSegmentCurve, b, 0);
        addSegment(a(4), a(5), kSegmentCurve, b, 1);
        drop(b, 6);
        break;
    case 9: { // closepath
        GlyphOutline& g = b.glyph;
        if (b.pathOpen && g.contours.count() > 0) {
            const GlyphContour c = g.contours[g.contours.count() - 1];
            if (c.count() > 1) {
                GlyphPoint first = c[0];
                GlyphPoint last = c[c.count() - 1];
                // The closing line ends on the stored start point; the current point stays where it was.
                if (first.x != last.x || first.y != last.y) {
                    g.contours.addPoint(GlyphPoint(last.x, last.y, 0));
                    g.contours.addPoint(GlyphPoint(first.x, first.y, 0));
                    g.contours.addPoint(GlyphPoint(first.x, first.y, 1));
                    points_ += 3;
                    if (points_ > kMaxFontPoints) tooLarge_ = true;
                }
            }
        }
        b.pathOpen = 0;
        b.lastKind = kSegmentNone;
        break;
    }
    case 10:
        callSubr(b);
        break;
    case 11:
        break; // return
    case 12:
        switch (second) {
        case 1:
        case 2:
            drop(b, 6);
            break;
        case 6: { // seac: the parts are drawn once every charstring is known
            if (!b.component) {
                AccentRecord r;
                r.asb = a(0);
                r.adx = a(1);
                r.ady = a(2);
                r.baseCode = fixedToInt(a(3));
                r.accentCode = fixedToInt(a(4));
                r.glyphCode = b.glyph.charCode;
                r.sideBearing = b.sideBearing;
                r.glyphIndex = b.glyphIndex;
                accents.push_back(r);
                b.ended = true;
            }
            drop(b, 5);
            break;
        }
        case 7: // sbw
            if (!b.component) {
                b.glyph.lsb = roundFixed(a(0));
                b.glyph.advance = roundFixed(a(2));
            }
            setSideBearing(a(0), a(1));
            drop(b, 4);
            break;
        case 12: { // div, rounded to the nearest 1/65536 as FreeType divides
            Fixed divisor = b.operands.empty() ? 0 : b.operands.back();
            Fixed dividend = b.operands.size() >= 2 ? b.operands[b.operands.size() - 2] : 0;
            drop(b, 2);
            Fixed q = fixedFromInt(0x7FFFFFFF);
            if (divisor != 0) {
                // Both magnitudes are below 2^48, so the shifted dividend fits 64 unsigned bits.
                uint64_t n = static_cast<uint64_t>(dividend < 0 ? -dividend : dividend);
                uint64_t d = static_cast<uint64_t>(divisor < 0 ? -divisor : divisor);
                uint64_t m = ((n << 16) + (d >> 1)) / d;
                Fixed magnitude = static_cast<Fixed>(std::min<uint64_t>(m, uint64_t{1} << 62));
                q = (dividend < 0) != (divisor < 0) ? -magnitude : magnitude;
            }
            b.operands.push_back(clampOperand(q));
            break;
        }
        case 16: // callothersubr: the othersubr is not run, its arguments are handed to pop
            if (!b.operands.empty()) {
                b.results.clear();
                drop(b, 1);
                if (!b.operands.empty()) {
                    int32_t count = fixedToInt(b.operands.back());
                    drop(b, 1);
                    for (int32_t k = 0; k < count && !b.operands.empty(); ++k) {
                        b.results.push_back(b.operands.back());
                        b.operands.pop_back();
                    }
                }
            }
            break;
        case 17: // pop
            if (b.results.empty()) {
                b.operands.push_back(fixedFromInt(-1));
            } else {
                b.operands.push_back(b.results.back());
                b.results.pop_back();
            }
            break;
        case 33: // setcurrentpoint
            b.currentX = clampCoordinate(b.originX + a(0));
            b.currentY = clampCoordinate(b.originY + a(1));
            drop(b, 2);
            break;
        default:
            break; // dotsection
        }
        break;
    case 13: // hsbw
        if (!b.component) {
            b.glyph.lsb = roundFixed(a(0));
            b.glyph.advance = roundFixed(a(1));
        }
        setSideBearing(a(0), 0);
        drop(b, 2);
        break;
    case 14:
        break; // endchar
    case 21:   // rmoveto
        if (!flexMode) {
            addSegment(a(0), a(1), kSegmentMove, b, 1);
            drop(b, 2);
        }
        break;
    case 22: // hmoveto
        if (flexMode) {
            b.operands.push_back(0);
        } else {
            addSegment(a(0), 0, kSegmentMove, b, 1);
            drop(b, 1);
        }
        break;
    case 30:
        addSegment(0, a(0), kSegmentCurve, b, 0);
        addSegment(a(1), a(2), kSegmentCurve, b, 0);
        addSegment(a(3), 0, kSegmentCurve, b, 1);
        drop(b, 4);
        break;
    case 31:
        addSegment(a(0), 0, kSegmentCurve, b, 0);
        addSegment(a(1), a(2), kSegmentCurve, b, 0);
        addSegment(0, a(3), kSegmentCurve, b, 1);
        drop(b, 4);
        break;
    default:
        break;
    }
}

void Type1Reader::callSubr(GlyphBuilder& b) {
    if (b.operands.empty() || callDepth > kMaxCallDepth) return;
    int32_t n = fixedToInt(b.operands.back());
    drop(b, 1);
    if (n == 1) {
        if (!flexMode) {
            b.operands.clear();
            flexMode = 1;
            fontDebugPrint(" FLEX[");
        }
    } else if (n == 0) {
        if (flexMode) {
            flexMode = 0;
            drawFlex(b);
            b.operands.clear();
            fontDebugPrint("]FLEX");
        }
    } else if (n != 2) {
        const Type1Subr* subr = findSubr(n);
        if (!subr) {
            fontDebugPrint(" >> ERROR: can't find subr: %d <<", n);
            return;
        }
        uint8_t debug = fontDebug();
        setFontDebug(0);
        ++callDepth;
        interpretCharString(subr->bytes, lenIV, &b);
        --callDepth;
        setFontDebug(debug);
    }
}

void Type1Reader::drawFlex(GlyphBuilder& b) {
    const std::vector<Fixed>& s = b.operands;
    if (s.size() != 17)
        fontDebugPrint(" >> ERROR: expecting 17 flex points, found: %d <<", static_cast<int32_t>(s.size()));
    if (s.size() < 17) return;
    // The reference point and the first control point together make the first curve's first step.
    Fixed d[12] = {s[0] + s[2], s[1] + s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12], s[13]};
    for (int k = 0; k < 6; ++k) addSegment(d[2 * k], d[2 * k + 1], kSegmentCurve, b, k % 3 == 2 ? 1 : 0);
}

void Type1Reader::addSegment(Fixed dx, Fixed dy, int32_t kind, GlyphBuilder& b, uint8_t onCurve) {
    // A line that goes nowhere draws nothing (FreeType skips it too); a curve back onto its start is kept.
    if (kind == kSegmentLine && dx == 0 && dy == 0) return;
    GlyphOutline& g = b.glyph;
    if (!b.pathOpen) {
        g.contours.addContour();
        b.pathOpen = 1;
    }
    // Points go to the last contour, which ends the glyph's block.
    GlyphContours& c = g.contours;
    Array<GlyphPoint>& points = c.points();
    const int32_t last = c.count() - 1;
    int64_t before = c.pointCount();
    auto moveBy = [&](Fixed x, Fixed y) {
        b.currentX = clampCoordinate(b.currentX + x);
        b.currentY = clampCoordinate(b.currentY + y);
    };
    auto here = [&](uint8_t on) { return GlyphPoint(pointCoordinate(b.currentX), pointCoordinate(b.currentY), on); };
    if (kind == kSegmentMove) {
        moveBy(dx, dy);
        if (b.lastKind == kSegmentMove && c.size(last) > 0)
            points[points.count() - 1] = here(1);
        else
            c.addPoint(here(1));
    } else if (kind == kSegmentCurve) {
        moveBy(dx, dy);
        if (c.size(last) == 0) c.addPoint(here(1));
        c.addPoint(here(onCurve));
    } else {
        // A line from P to Q is kept as the cubic piece P, Q with end Q.
        if (c.size(last) == 0) c.addPoint(here(1));
        c.addPoint(here(0));
        moveBy(dx, dy);
        c.addPoint(here(0));
        c.addPoint(here(1));
    }
    b.lastKind = kind;
    if (widenBox_) {
        const GlyphPoint& p = points[points.count() - 1];
        font_.xMax = std::max(font_.xMax, p.x);
        font_.xMin = std::min(font_.xMin, p.x);
        font_.yMax = std::max(font_.yMax, p.y);
        font_.yMin = std::min(font_.yMin, p.y);
    }
    points_ += c.pointCount() - before;
    if (points_ > kMaxFontPoints) tooLarge_ = true;
}

void Type1Reader::dropLoneMoves(GlyphOutline& glyph) {
    // A move that nothing is drawn from ("-27 vmoveto closepath") leaves a contour of one point, which outlines
    // nothing.
    bool lone = false;
    for (const GlyphContour& c : glyph.contours) lone = lone || c.count() < 2;
    if (!lone) return;
    GlyphContours kept;
    kept.reserve(glyph.contours.count(), glyph.contours.pointCount());
    for (const GlyphContour& c : glyph.contours)
        if (c.count() >= 2) kept.addContour(c.data(), c.count());
    glyph.contours = std::move(kept);
}

const Type1Subr* Type1Reader::findSubr(int32_t n) const {
    if (n < 0 || static_cast<size_t>(n) >= subrs.size()) return nullptr;
    return &subrs[static_cast<size_t>(n)];
}

void Type1Reader::resolveAccents() {
    for (const AccentRecord& r : accents) {
        if (tooLarge_) break;
        GlyphOutline* target = nullptr;
        if (r.glyphIndex >= 0 && r.glyphIndex < font_.glyphs.count())
            target = &font_.glyphs[r.glyphIndex];
        else if (const GlyphOutline* found = font_.glyph(r.glyphCode))
            target = const_cast<GlyphOutline*>(found);
        if (!target) continue;
        // Base and accent are named by their StandardEncoding codes, whatever the font's own encoding says.
        const char* baseName = standardEncodingName(r.baseCode);
        if (const NamedCharString* base = baseName ? findCharString(baseName) : nullptr) {
            target->contours.clear();
            drawComponent(*base, 0, 0, *target);
        }
        // The accent's side bearing point goes to (adx, ady) from the accented glyph's own: its origin lies
        // adx - asb + the glyph's side bearing across, as Adobe's rasterizer and FreeType place it.
        const char* accentName = standardEncodingName(r.accentCode);
        if (const NamedCharString* accent = accentName ? findCharString(accentName) : nullptr)
            drawComponent(*accent, r.adx - r.asb + r.sideBearing, r.ady, *target);
    }
    accents.clear();
}

void Type1Reader::drawComponent(const NamedCharString& part, Fixed originX, Fixed originY, GlyphOutline& target) {
    GlyphBuilder builder(target);
    builder.component = true;
    builder.originX = builder.currentX = clampCoordinate(originX);
    builder.originY = builder.currentY = clampCoordinate(originY);
    // A part is drawn as a charstring of its own: no flex left open by an earlier glyph, no echo, and the font's
    // box stays that of the glyphs themselves.
    uint8_t savedFlex = flexMode;
    uint8_t debug = fontDebug();
    flexMode = 0;
    setFontDebug(0);
    widenBox_ = false;
    steps_ = 0;
    interpretCharString(part.bytes, lenIV, &builder);
    dropLoneMoves(target);
    widenBox_ = true;
    setFontDebug(debug);
    flexMode = savedFlex;
}

} // namespace qx
