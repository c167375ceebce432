// Helpers of the text tests: text profiles without a font file, with glyphs drawn by hand, and the places where the
// layout put them.
#pragma once

#include "scene/doc/SceneX.h"
#include "scene/math/Point2.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/profile/InputProfile2.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/ShapeClasses.h"
#include "shapes/object/ObjectX.h"
#include "shapes/text/ProfileT.h"
#include "shapes/text/TextSettings.h"

#include <cmath>
#include <cstdint>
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

// The shape classes registered and the edge library loaded (once per process): a suite's set-up for text built with
// the library's edges.
inline void registerShapesAndEdgeLibrary() {
    registerShapeClasses();
    if (edgeLibraryScene() == nullptr) {
        EXPECT_EQ(loadEdgeLibrary(), 0);
    }
}

// A text object of the scene, face "text", with a style of all parts round the edge profile of that name, depth deep.
struct StyledText {
    ObjectXStyle* style;
    ObjectX* object;
};
inline StyledText styledText(SceneX& scene, const char* edge, double depth) {
    auto* style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
    style->setPerimProfile(edge);
    style->setDepth(depth);
    auto* object = new ObjectX(&scene, "object");
    object->setFace("text");
    object->setStyle("style");
    return {style, object};
}

// Text built with the library's edges: the shape classes registered, and the edge library loaded once per suite.
class WithEdgeLibrary : public NoDefaultFont {
protected:
    static void SetUpTestSuite() { registerShapesAndEdgeLibrary(); }
    void SetUp() override {
        NoDefaultFont::SetUp();
        registerShapeClasses();
    }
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

// A round bevel as an edge profile: a quarter round out to `width` (hundredths of the depth) over the first `width` of
// the depth, straight on, and back in over the last `width`; no wider than half the depth.
inline void roundBevel(InputProfile2& p, double width) {
    Curve2& s = p.addCurve().addSegment();
    s.setType(Curve2::kLinear);
    for (int32_t k = 0; k <= 8; ++k) {
        const double a = M_PI / 2 * k / 8;
        s.addPoint(Point2(width * std::sin(a), width * (1 - std::cos(a))));
    }
    for (int32_t k = 0; k <= 8; ++k) {
        const double a = M_PI / 2 * k / 8;
        s.addPoint(Point2(width * std::cos(a), 100 - width + width * std::sin(a)));
    }
    s.updateLength();
}

} // namespace qx::test
