// Glyph outlines into profile curves: each contour becomes one closed CompositeCurve2 whose segments are straight
// runs (Linear) and single curves (Bezier: cubic for Type 1 fonts, quadratic for TrueType), in profile units.
//
//   profile.clear();
//   convertGlyphOutline(font, *font.glyph('A'), profile, 100.0f / font.bboxHeight());
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Point2.h"
#include "scene/profile/Curve2.h"
#include "scene/profile/InputProfile2.h"
#include "shapes/fonts/FontFile.h"

namespace qx {

// Appends one curve per contour of glyph, every point multiplied by scale; a font that no reader filled converts
// nothing.
void convertGlyphOutline(const FontFile& font, const GlyphOutline& glyph, InputProfile2& profile, float scale);
void convertCubicOutline(const GlyphOutline& glyph, InputProfile2& profile, double scale);
void convertQuadraticOutline(const GlyphOutline& glyph, InputProfile2& profile, double scale);

// The points of one curved quadratic run (an on-curve point, control points, an on-curve point) with the implied
// on-curve point between every two neighbouring control points: 2n - 3 points from n >= 4; fewer come back as given.
void expandQuadraticContour(const Array<Point2>& points, Array<Point2>& result);

} // namespace qx
