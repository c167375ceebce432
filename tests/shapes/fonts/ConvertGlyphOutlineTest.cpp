/*
 * Checks how glyph outlines become chains of curve segments. Hand-made contours go through
 * convertGlyphOutline and come back as text from describe, so a case states segment types, joins
 * and points in one string. The font's kind decides how control points are read: quadratic runs
 * for TrueType, cubic pieces for Type 1. For real fonts no shapes are written down; the last test
 * checks the rules their chains must keep.
 */
#include "shapes/fonts/ConvertGlyphOutline.h"
#include "tests/shapes/fonts/FontTestSupport.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

// The third value of a GlyphPoint is 1 for a point on the outline and 0 for a control point.
// Points go to the contour opened last, so addContour must come before them.
GlyphOutline glyphOf(const std::vector<std::vector<GlyphPoint>>& contours) {
    GlyphOutline g;
    for (const auto& c : contours) {
        g.contours.addContour();
        for (const GlyphPoint& p : c) g.contours.addPoint(p);
    }
    return g;
}

// One segment as text: flags, type, points.
std::string describe(const CompositeCurve2& curve) {
    std::string s = curve.hasFlags(CompositeCurve2::kClosed) ? "closed:" : "open:";
    for (int32_t i = 0; i < curve.segmentCount(); ++i) {
        const Curve2& seg = curve.segment(i);
        s += " [";
        // In a chain of several segments the first has T alone, the last H alone and those between
        // have both; a contour held in one segment has C instead.
        if (seg.testFlags(Curve2::kAttachedHead)) s += "H";
        if (seg.testFlags(Curve2::kAttachedTail)) s += "T";
        if (seg.testFlags(Curve2::kClosed)) s += "C";
        s += seg.type() == Curve2::kBezier ? " bez" : seg.type() == Curve2::kLinear ? " lin" : " other";
        for (const Point2& p : seg.points()) {
            char buffer[48];
            std::snprintf(buffer, sizeof buffer, " %g,%g", p.x, p.y);
            s += buffer;
        }
        s += "]";
    }
    return s;
}

// In the first case the controls (10,0), (20,10) and (20,20) imply outline points halfway between
// neighbours, (15,5) and (20,15), which gives three quadratic pieces before the line. A lone point
// is doubled so that its segment still has two points: (7,8) at scale 2 becomes 14,16 twice.
TEST(ConvertGlyphOutline, ContoursBecomeChainsOfSegments) {
    struct Case {
        const char* what;
        int32_t kind;
        std::vector<GlyphPoint> contour;
        float scale;
        std::string expected;
    } cases[] = {
        {"quadratic run of three control points, then the line back",
         kFontTrueType,
         {{0, 0, 1}, {10, 0, 0}, {20, 10, 0}, {20, 20, 0}, {10, 30, 1}, {0, 0, 1}},
         1.0f,
         "closed: [T bez 0,0 10,0 15,5] [HT bez 15,5 20,10 20,15] [HT bez 20,15 20,20 10,30] [H lin 10,30 0,0]"},
        {"quadratic single curve, scaled",
         kFontTrueType,
         {{0, 0, 1}, {10, 0, 0}, {10, 10, 1}, {0, 0, 1}},
         0.5f,
         "closed: [T bez 0,0 5,0 5,5] [H lin 5,5 0,0]"},
        {"straight TrueType contour stays one segment",
         kFontTrueType,
         {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 10, 1}, {0, 0, 1}},
         1.0f,
         "closed: [C lin 0,0 10,0 10,10 0,10 0,0]"},
        {"quadratic run ending the contour",
         kFontTrueType,
         {{0, 0, 1}, {10, 0, 1}, {20, 0, 0}, {20, 10, 0}, {0, 0, 1}},
         1.0f,
         "closed: [T lin 0,0 10,0] [HT bez 10,0 20,0 20,5] [H bez 20,5 20,10 0,0]"},
        {"two cubic pieces",
         kFontType1,
         {{0, 0, 1}, {1, 2, 0}, {3, 4, 0}, {5, 5, 1}, {6, 4, 0}, {7, 2, 0}, {0, 0, 1}},
         1.0f,
         "closed: [T bez 0,0 1,2 3,4 5,5] [H bez 5,5 6,4 7,2 0,0]"},
        {"a line kept as a cubic piece",
         kFontType1,
         {{50, 0, 1}, {50, 0, 0}, {150, 0, 0}, {150, 0, 1}},
         1.0f,
         "closed: [C bez 50,0 50,0 150,0 150,0]"},
        {"one point", kFontTrueType, {{7, 8, 1}}, 2.0f, "closed: [C lin 14,16 14,16]"},
        // No on-curve point: the start is the exact midpoint of the last and first control points.
        {"quadratic contour of control points only",
         kFontTrueType,
         {{0, 0, 0}, {10, 0, 0}, {10, 11, 0}, {1, 11, 0}, {0, 0, 0}},
         1.0f,
         "closed: [T bez 0.5,5.5 0,0 5,0] [HT bez 5,0 10,0 10,5.5] [HT bez 10,5.5 10,11 5.5,11] "
         "[H bez 5.5,11 1,11 0.5,5.5]"},
        {"quadratic contour beginning with a control point turns to its first on-curve point",
         kFontTrueType,
         {{0, 5, 0}, {0, 0, 1}, {10, 0, 1}, {0, 5, 0}},
         1.0f,
         "closed: [T lin 0,0 10,0] [H bez 10,0 0,5 0,0]"},
        {"first point taken as on the outline",
         kFontType1,
         {{0, 0, 0}, {10, 0, 1}, {10, 10, 1}},
         1.0f,
         "closed: [C lin 0,0 10,0 10,10]"},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        FontFile font;
        // No font is loaded; setting the kind is enough to choose the conversion.
        font.kind = c.kind;
        InputProfile2 curves;
        convertGlyphOutline(font, glyphOf({c.contour}), curves, c.scale);
        ASSERT_EQ(curves.curveCount(), 1) << c.what;
        EXPECT_EQ(describe(curves.curve(0)), c.expected) << c.what;
    });
}

// A default FontFile has no reader's kind set, so the outline is passed over although it has
// points.
TEST(ConvertGlyphOutline, AFontWithoutReaderConvertsNothing) {
    FontFile font;
    InputProfile2 curves;
    convertGlyphOutline(font, glyphOf({{{0, 0, 1}, {1, 1, 1}}}), curves, 1.0f);
    EXPECT_EQ(curves.curveCount(), 0);
}

// The first outline makes four segments and the second needs one, so leftover points or join flags
// from the first would show in the text.
TEST(ConvertGlyphOutline, CurvesReusedAfterClearStartFresh) {
    FontFile font;
    font.kind = kFontTrueType;
    InputProfile2 curves;
    GlyphOutline big = glyphOf({{{0, 0, 1}, {10, 0, 0}, {20, 10, 0}, {20, 20, 0}, {10, 30, 1}, {0, 0, 1}}});
    convertGlyphOutline(font, big, curves, 1.0f);
    curves.clear();
    convertGlyphOutline(font, glyphOf({{{7, 8, 1}}}), curves, 1.0f);
    ASSERT_EQ(curves.curveCount(), 1);
    EXPECT_EQ(describe(curves.curve(0)), "closed: [C lin 7,8 7,8]");
}

// The ends lie on the outline and the points between are controls. A midpoint goes between
// neighbouring controls: (2,0) and (4,2) give (3,1), (4,2) and (4,6) give (4,4). So n points
// become 2n - 3, here 7.
TEST(ConvertGlyphOutline, ExpandQuadraticContour) {
    Array<Point2> points(0, 10), result(0, 10);
    for (Point2 p : {Point2(0, 0), Point2(2, 0), Point2(4, 2), Point2(4, 6), Point2(0, 8)}) points.append(p);
    expandQuadraticContour(points, result);
    std::vector<Point2> expected = {{0, 0}, {2, 0}, {3, 1}, {4, 2}, {4, 4}, {4, 6}, {0, 8}};
    ASSERT_EQ(result.count(), 7);
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(result[i], expected[static_cast<size_t>(i)]) << i;
    points.setCount(3);
    // Three points hold one control and need no midpoint. The count of 3 also shows that the
    // reused result is replaced, not extended.
    expandQuadraticContour(points, result);
    EXPECT_EQ(result.count(), 3);
}

// Every glyph of the installed fonts converts into closed chains of joined segments of the right degree.
TEST(ConvertGlyphOutline, InstalledFontsGiveJoinedClosedChains) {
    TempDir dir;
    std::vector<std::string> paths = {installedFont("dejavu/DejaVuSerif.ttf"),
                                      installedFont("liberation/LiberationSans-Italic.ttf"),
                                      makeType1File("NimbusRoman-Regular", dir, ".pfb")};
    for (const std::string& path : paths) {
        // A font that is not installed has an empty path and is skipped, so the test can pass
        // without it.
        if (path.empty()) continue;
        FontFile font(path.c_str(), 0);
        ASSERT_FALSE(font.failed()) << path;
        // A cubic piece has two ends and two controls; a quadratic piece has two ends and one.
        int32_t bezierPoints = font.kind == kFontType1 ? 4 : 3;
        for (const GlyphOutline& g : font.glyphs) {
            InputProfile2 curves;
            convertGlyphOutline(font, g, curves, 0.1f);
            ASSERT_EQ(curves.curveCount(), g.contours.count()) << path << " " << g.charCode;
            for (int32_t k = 0; k < curves.curveCount(); ++k) {
                const CompositeCurve2& c = curves.curve(k);
                ASSERT_TRUE(c.hasFlags(CompositeCurve2::kClosed));
                for (int32_t i = 0; i < c.segmentCount(); ++i) {
                    const Curve2& s = c.segment(i);
                    ASSERT_GE(s.pointCount(), 2) << path << " " << g.charCode;
                    if (s.type() == Curve2::kBezier) {
                        EXPECT_EQ(s.pointCount(), bezierPoints) << path << " " << g.charCode;
                    }
                    if (i > 0) {
                        // The joint is stored twice, as the end of one segment and the start of
                        // the next, and both copies must be equal.
                        EXPECT_EQ(s.point(0), c.segment(i - 1).point(c.segment(i - 1).pointCount() - 1));
                    }
                }
                // The chain closes when its last point is its first again; a chain of one segment
                // is compared with itself.
                const Curve2& last = c.segment(c.segmentCount() - 1);
                EXPECT_EQ(last.point(last.pointCount() - 1), c.segment(0).point(0)) << path << " " << g.charCode;
            }
        }
    }
}

} // namespace
} // namespace qx
