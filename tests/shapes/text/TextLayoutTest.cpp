/*
 * Checks how a text profile turns a string into placed glyph curves, using a hand-made square
 * glyph so that the expected origins can be worked out by hand. The table test sets font, text and
 * layout values on a fresh profile, runs the layout and compares glyph origins. The other tests
 * cover scaling of the curves, null text, closed outlines and a refused layout, partly through
 * getCurves.
 */
#include "scene/io/SceneStream.h"
#include "shapes/text/ProfileT.h"
#include "tests/scene/member/FakeScene.h"
#include "tests/shapes/text/TextTestSupport.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qx {
namespace {

using test::FakeScene;
using test::placedOrigins;
using test::squareGlyph;

class TextLayout : public test::NoDefaultFont {};

// A font box 100 high and 90 wide, the letter A a square of side 10 with advance 60, and eMWidth 80.
void setUpFont(ProfileT& p) {
    p.setFontMetrics(100, 90);
    squareGlyph(p, 'A', 60, 10);
    p.setEMWidth(80);
}

struct LayoutCase {
    const char* what;
    std::string text;
    // 0 starts a line at x = 0, 1 centres it and 2 ends it there; each line is shifted by its own
    // width.
    int16_t justify;
    // In units of eMWidth, so 0.5 adds 40. A character without a glyph uses up an entry, a line
    // break does not, and characters past the end get none.
    std::vector<double> kerning;
    // A percentage that scales glyphs and advances, but not tracking, kerning or the line step.
    double fontPSize;
    // In units of the font box width, so 1 adds 90 between glyphs. Two centred letters then span
    // 60 + 90 + 60 = 210 and start at -105 and 45.
    double tracking;
    std::vector<Point2> origins;
};

TEST_F(TextLayout, GlyphPlaces) {
    const LayoutCase cases[] = {
        {"centred glyph", "A", 1, {}, 100, 0, {{-30, 0}}},
        {"right glyph", "A", 2, {}, 100, 0, {{-60, 0}}},
        {"left glyph", "A", 0, {}, 100, 0, {{0, 0}}},
        {"one line feed", "A\nA", 0, {}, 100, 0, {{0, 0}, {0, -120}}},
        {"two line feeds", "A\n\nA", 0, {}, 100, 0, {{0, 0}, {0, -240}}},
        {"CR LF steps once", "A\r\nA", 0, {}, 100, 0, {{0, 0}, {0, -120}}},
        {"lone CR overlays", "AA\rA", 1, {}, 100, 0, {{-60, 0}, {0, 0}, {-30, 0}}},
        {"kerning 0.5 after the first", "AA", 0, {0.5}, 100, 0, {{0, 0}, {100, 0}}},
        {"kerning widens the line", "AA", 1, {0.5}, 100, 0, {{-80, 0}, {20, 0}}},
        {"half size", "AA", 0, {}, 50, 0, {{0, 0}, {30, 0}}},
        {"half size keeps tracking and kerning", "AA", 0, {0.5}, 50, 1, {{0, 0}, {30 + 90 + 40, 0}}},
        {"half size keeps the line step", "A\nA", 0, {}, 50, 0, {{0, 0}, {0, -120}}},
        {"tracking between glyphs only", "AA", 1, {}, 100, 1, {{-105, 0}, {45, 0}}},
        {"a glyph-less character takes a kerning position", "xAA", 0, {0, 0.5}, 100, 0, {{0, 0}, {100, 0}}},
        {"kerning positions run across lines", "A\nAA", 0, {0, 0.5}, 100, 0, {{0, 0}, {0, -120}, {100, -120}}},
        {"only breaks", "\n\r\n", 1, {}, 100, 0, {}},
        {"empty", "", 1, {}, 100, 0, {}},
    };
    qx::test::eachCase(cases, [&](const LayoutCase& c) {
        FakeScene scene;
        ProfileT p(&scene, "profile1");
        setUpFont(p);
        p.setText(c.text.c_str());
        p.setJustify(c.justify);
        // The line step is 1.2 times the font box height of 100, hence the -120 in the table.
        p.setLayout(1.2, c.tracking);
        p.setKerning(c.kerning.data(), static_cast<int32_t>(c.kerning.size()));
        p.setFontPSize(c.fontPSize);
        ASSERT_EQ(p.layoutText(), 0) << c.what;
        EXPECT_EQ(placedOrigins(p), c.origins) << c.what;
    });
}

TEST_F(TextLayout, HalfSizeHalvesTheGlyphsThemselves) {
    FakeScene scene;
    ProfileT p(&scene, "profile1");
    setUpFont(p);
    p.setText("A");
    p.setJustify(0);
    p.setFontPSize(50);
    ASSERT_EQ(p.layoutText(), 0);
    EXPECT_EQ(p.laidOut().curve(0).segment(0).point(2), Point2(5, 5));
    // The glyph record itself is left at full size.
    EXPECT_EQ(p.glyph('A').curve(0).segment(0).point(2), Point2(10, 10));
}

TEST_F(TextLayout, NullTextLaysOutNothing) {
    FakeScene scene;
    ProfileT p(&scene, "profile1");
    setUpFont(p);
    p.setText("A");
    // Laying out a letter first proves that the null text clears earlier curves.
    ASSERT_EQ(p.layoutText(), 0);
    p.setText(nullptr);
    ASSERT_EQ(p.layoutText(), 0);
    EXPECT_EQ(p.laidOut().curveCount(), 0);
    const PolyMesh2* outlines = p.getCurves(0.5, 20, nullptr);
    ASSERT_NE(outlines, nullptr);
    EXPECT_EQ(outlines->polygonCount(), 0);
}

TEST_F(TextLayout, LaidOutContoursAreClosedOutlines) {
    FakeScene scene;
    ProfileT p(&scene, "profile1");
    setUpFont(p);
    p.setText("AA");
    // No layoutText call comes first, so getCurves has to lay out the text itself.
    const PolyMesh2* outlines = p.getCurves(0.5, 20, nullptr);
    ASSERT_NE(outlines, nullptr);
    ASSERT_EQ(outlines->polygonCount(), 2);
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(outlines->polygon(i).kind, 0);
}

// A text that would copy more glyph points than any real text does is refused instead of exhausting memory.
TEST_F(TextLayout, OversizedLayoutIsRefused) {
    FakeScene scene;
    ProfileT p(&scene, "profile1");
    p.setFontMetrics(100, 90);
    p.beginGlyph('A', 60, 0, 1);
    p.beginContour(true, 1);
    ASSERT_EQ(p.addSegment(0, Curve2::kLinear, 4000), 0);
    // 1100 copies of a 4000-point glyph make 4.4 million points.
    p.setText(std::string(1100, 'A').c_str());
    EXPECT_EQ(p.layoutText(), -1);
    EXPECT_EQ(p.laidOut().curveCount(), 0);
    EXPECT_EQ(p.getCurves(0.5, 20, nullptr), nullptr);
    // The same profile must recover after a refusal: ten copies are only 40000 points.
    p.setText(std::string(10, 'A').c_str());
    EXPECT_EQ(p.layoutText(), 0);
}

} // namespace
} // namespace qx
