// The layout of a text profile: every character that has a glyph places a copy of the glyph's curves on its line.
//
// A line piece runs up to a line feed, a carriage return or the end of the text. A line feed steps the pen down by
// lineHeight x leading; a carriage return alone starts a new piece on the same line, laid over the previous one.
// Kerning positions count every character across lines but not the line breaks themselves.
#include "shapes/text/ProfileT.h"

#include <string>

namespace qx {

namespace {

bool isLineBreak(char c) {
    return c == '\n' || c == '\r';
}

int64_t pointCount(const InputProfile2& curves) {
    int64_t n = 0;
    for (int32_t i = 0; i < curves.curveCount(); ++i)
        for (int32_t k = 0; k < curves.curve(i).segmentCount(); ++k) n += curves.curve(i).segment(k).pointCount();
    return n;
}

} // namespace

int32_t ProfileT::layoutText() {
    laidOut_.clear();
    if (!text_) return 0;
    const std::string& t = *text_;
    const size_t length = t.size();
    const double s = fontPSize_ * 0.01;
    const double trackingStep = static_cast<double>(bboxWidth_) * tracking_;
    const int32_t kernings = kerningCount();
    auto kerningAfter = [&](int64_t i) { return i >= 0 && i < kernings ? kerning_[static_cast<size_t>(i)] : 0.0; };

    // A glyph record is measured the first time the text places it.
    std::array<int64_t, kGlyphCount> points;
    points.fill(-1);
    int64_t placedPoints = 0;

    // The chains the text places, counted first: the list is made that long at once, instead of growing glyph by
    // glyph and copying every chain placed so far each time it grows. A text past the limit on points is not
    // counted on; it fails below as it did.
    {
        int64_t chains = 0, counted = 0;
        for (size_t j = 0; j < length && counted <= kMaxLaidOutPoints; ++j) {
            const auto c = static_cast<unsigned char>(t[j]);
            if (isLineBreak(t[j]) || !(advances_[c] > 0)) continue;
            if (points[c] < 0) points[c] = pointCount(glyphs_[c]);
            counted += points[c];
            chains += glyphs_[c].curveCount();
        }
        if (counted <= kMaxLaidOutPoints && chains <= INT32_MAX) laidOut_.reserveCurves(static_cast<int32_t>(chains));
    }

    double y = 0;
    int64_t k = 0; // the position index of the current piece's first character
    size_t pos = 0;
    while (pos < length) {
        size_t end = pos;
        while (end < length && !isLineBreak(t[end])) ++end;

        double w = 0;
        bool first = true;
        for (size_t j = pos; j < end; ++j) {
            const auto c = static_cast<unsigned char>(t[j]);
            if (!(advances_[c] > 0)) continue;
            const int64_t i = k + static_cast<int64_t>(j - pos);
            if (first) {
                w += advances_[c] * s;
                first = false;
            } else {
                w += trackingStep + advances_[c] * s;
                // The spacing after the previous character, glyph or not.
                if (const double kern = kerningAfter(i - 1); kern != 0) w += eMWidth_ * kern;
            }
        }

        double x = 0;
        if (justify_ == kJustifyCenter)
            x = -w * 0.5;
        else if (justify_ == kJustifyRight)
            x = -w;

        for (size_t j = pos; j < end; ++j) {
            const auto c = static_cast<unsigned char>(t[j]);
            if (!(advances_[c] > 0)) continue;
            const int64_t i = k + static_cast<int64_t>(j - pos);
            const InputProfile2& glyph = glyphs_[c];
            if (points[c] < 0) points[c] = pointCount(glyph);
            placedPoints += points[c];
            if (placedPoints > kMaxLaidOutPoints) {
                laidOut_.clear();
                return -1;
            }
            const int32_t firstNew = laidOut_.curveCount();
            if (fontPSize_ == 100.0) {
                laidOut_.assignTranslated(glyph, Point2(x, y));
                x += trackingStep + advances_[c];
            } else {
                InputProfile2 scaled;
                scaled.assign(glyph);
                scaled.scale(s);
                laidOut_.assignTranslated(scaled, Point2(x, y));
                x += trackingStep + advances_[c] * s;
            }
            // Translated copies come without flags; glyph contours stay closed outlines.
            for (int32_t n = firstNew; n < laidOut_.curveCount(); ++n)
                laidOut_.curve(n).setFlags(CompositeCurve2::kClosed,
                                           glyph.curve(n - firstNew).hasFlags(CompositeCurve2::kClosed) ? 1 : 0);
            if (const double kern = kerningAfter(i); kern != 0) x += eMWidth_ * kern;
        }
        k += static_cast<int64_t>(end - pos);

        pos = end;
        while (pos < length && isLineBreak(t[pos])) {
            if (t[pos] == '\n') y -= static_cast<double>(lineHeight_) * leading_;
            ++pos;
        }
    }
    return 0;
}

} // namespace qx
