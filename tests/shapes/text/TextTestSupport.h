// Helpers of the text tests: text profiles without a font file, with glyphs drawn by hand, and the places where the
// layout put them.
#pragma once

#include "scene/math/Point2.h"
#include "shapes/text/ProfileT.h"
#include "shapes/text/TextSettings.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qx {

inline void PrintTo(const Point2& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}

} // namespace qx

namespace qx::test {

// Every test starts with no default font, so that profiles begin without glyphs unless the test loads a font.
class NoDefaultFont : public ::testing::Test {
protected:
    void SetUp() override { setDefaultFontPath(""); }
    void TearDown() override { resetTextSettings(); }
};

// Gives code a one-contour glyph: the square of the given side from (0, 0), one closed Linear segment.
inline void squareGlyph(ProfileT& p, int32_t code, double advance, double side) {
    p.beginGlyph(code, advance, 0, 1);
    p.beginContour(true, 1);
    EXPECT_EQ(p.addSegment(Curve2::kClosed, Curve2::kLinear, 4), 0);
    const Point2 corners[] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
    for (int32_t i = 0; i < 4; ++i) p.setSegmentPoint(i, corners[i]);
}

// The first point of every laid-out contour: where the layout placed each glyph's origin corner.
inline std::vector<Point2> placedOrigins(const ProfileT& p) {
    std::vector<Point2> out;
    for (int32_t i = 0; i < p.laidOut().curveCount(); ++i) out.push_back(p.laidOut().curve(i).segment(0).point(0));
    return out;
}

} // namespace qx::test
