#include "shapes/fonts/ConvertGlyphOutline.h"

#include <cstddef>
#include <vector>

namespace qx {

namespace {

// A fresh element: the arrays keep old elements constructed past their count, so appendNew may hand back a used one.
CompositeCurve2& newCurve(InputProfile2& profile) {
    CompositeCurve2& c = profile.addCurve();
    c.clear();
    c.setFlags(0xFFFFFFFFu, 0);
    return c;
}

Curve2& newSegment(CompositeCurve2& curve, uint16_t flags) {
    Curve2& s = curve.addSegment();
    s.reset();
    s.setType(Curve2::kLinear);
    s.setFlags(flags, 1);
    return s;
}

// Replaces the points of a curved quadratic run by its pieces of three points; every piece gets attachedTail
// except, when lastOpen is set, the last one.
void splitQuadratic(CompositeCurve2& curve, int32_t segment, bool lastOpen) {
    Array<Point2> points(curve.segment(segment).points());
    Array<Point2> expanded(0, 10);
    expandQuadraticContour(points, expanded);
    int32_t pieces = (expanded.count() - 1) / 2;
    for (int32_t k = 0; k < pieces; ++k) {
        Curve2& s = k == 0 ? curve.segment(segment) : newSegment(curve, Curve2::kAttachedHead);
        s.clearPoints();
        for (int32_t j = 0; j < 3; ++j) s.addPoint(expanded[2 * k + j]);
        s.setType(Curve2::kBezier);
        if (!(lastOpen && k == pieces - 1)) s.setFlags(Curve2::kAttachedTail, 1);
    }
}

struct OutlinePoint {
    Point2 p;
    bool onCurve;
};

// The points of one contour, scaled. A quadratic contour that begins with a control point is made to begin on the
// outline: at its first on-curve point, or, when it has none, at the implied point halfway between its last and
// first control points, taken exactly here (a half unit where the sum is odd) rather than in whole font units.
std::vector<OutlinePoint> contourPoints(const GlyphContour& contour, double scale, bool cubic) {
    std::vector<OutlinePoint> points;
    points.reserve(static_cast<size_t>(contour.count()) + 2);
    for (const GlyphPoint& p : contour) points.push_back({Point2(p.x * scale, p.y * scale), p.onCurve != 0});
    if (cubic || points.empty() || points[0].onCurve) return points;
    // Without the closing repeat of the first point, which the rotation puts back.
    size_t n = points.size();
    if (n > 1 && contour[static_cast<int32_t>(n) - 1] == contour[0]) --n;
    std::vector<OutlinePoint> turned;
    turned.reserve(n + 2);
    size_t k = 0;
    while (k < n && !points[k].onCurve) ++k;
    if (k < n) {
        for (size_t i = 0; i < n; ++i) turned.push_back(points[(k + i) % n]);
    } else {
        turned.push_back({(points[n - 1].p + points[0].p) * 0.5, true});
        turned.insert(turned.end(), points.begin(), points.begin() + static_cast<std::ptrdiff_t>(n));
    }
    turned.push_back(turned[0]);
    return turned;
}

void convertContours(const GlyphOutline& glyph, InputProfile2& profile, double scale, bool cubic) {
    for (const GlyphContour& contour : glyph.contours) {
        std::vector<OutlinePoint> points = contourPoints(contour, scale, cubic);
        int32_t n = static_cast<int32_t>(points.size());
        if (n == 0) continue;
        CompositeCurve2& curve = newCurve(profile);
        curve.setFlags(CompositeCurve2::kClosed, 1);
        int32_t current = curve.segmentCount();
        newSegment(curve, 0);
        bool curved = false;
        const Point2 first = points[0].p;
        for (int32_t i = 0; i < n; ++i) {
            const OutlinePoint& p = points[static_cast<size_t>(i)];
            curve.segment(current).addPoint(p.p);
            if (i == 0) continue;
            if (!p.onCurve) {
                curved = true;
                continue;
            }
            if (i >= n - 1) continue;
            if (!(curved || !points[static_cast<size_t>(i) + 1].onCurve)) continue;
            // This on-curve point ends the run and starts the next one.
            Curve2& done = curve.segment(current);
            if (cubic || !curved || done.pointCount() <= 3) {
                done.setType(curved ? Curve2::kBezier : Curve2::kLinear);
                done.setFlags(Curve2::kAttachedTail, 1);
            } else {
                splitQuadratic(curve, current, false);
            }
            current = curve.segmentCount();
            newSegment(curve, Curve2::kAttachedHead).addPoint(p.p);
            curved = false;
        }
        Curve2& last = curve.segment(current);
        if (last.pointCount() == 1) {
            last.addPoint(first);
        } else if (cubic || !curved || last.pointCount() <= 3) {
            last.setType(curved ? Curve2::kBezier : Curve2::kLinear);
        } else {
            splitQuadratic(curve, current, true);
        }
        if (curve.segmentCount() == 1) curve.segment(0).setFlags(Curve2::kClosed, 1);
    }
}

} // namespace

void expandQuadraticContour(const Array<Point2>& points, Array<Point2>& result) {
    result.setCount(0);
    int32_t n = points.count();
    if (n < 4) {
        for (const Point2& p : points) result.append(p);
        return;
    }
    result.append(points[0]);
    result.append(points[1]);
    for (int32_t i = 2; i <= n - 2; ++i) {
        result.append((points[i - 1] + points[i]) * 0.5);
        result.append(points[i]);
    }
    result.append(points[n - 1]);
}

void convertCubicOutline(const GlyphOutline& glyph, InputProfile2& profile, double scale) {
    convertContours(glyph, profile, scale, true);
}

void convertQuadraticOutline(const GlyphOutline& glyph, InputProfile2& profile, double scale) {
    convertContours(glyph, profile, scale, false);
}

void convertGlyphOutline(const FontFile& font, const GlyphOutline& glyph, InputProfile2& profile, float scale) {
    if (font.kind == kFontType1) {
        convertCubicOutline(glyph, profile, static_cast<double>(scale));
    } else if (font.kind == kFontTrueType) {
        convertQuadraticOutline(glyph, profile, static_cast<double>(scale));
    }
}

} // namespace qx
