/*
 * Crafts small TrueType fonts in memory, reads them into a FontFile and compares the outlines,
 * metrics and error state with values worked out by hand. A test sets the glyph data and character
 * map of a CraftedTrueType, turns it into bytes with build(), runs the reader over them and then
 * looks only at the font. Glyphs are listed by glyph index but mostly looked up by character code,
 * so the map decides which outline a check sees. Some tests read the same bytes through a path as
 * well, because both routes must agree, and one does so with installed fonts instead of crafted
 * ones.
 */
#include "shapes/fonts/TrueTypeReader.h"
#include "shapes/fonts/FontFile.h"
#include "tests/shapes/fonts/FontTestSupport.h"
#include "tests/support/EachCase.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qx {
namespace {

// A square contour and a triangle, as glyphs 1 and 2; glyph 0 is empty.
CraftedContour square() {
    // All four corners are on the curve and the first is not repeated; the reader adds the closing
    // repeat, so this contour comes back as five points.
    return {{0, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}};
}
CraftedContour triangle() {
    // The middle point is off the curve, so a lost or shifted flag shows up in the comparisons.
    // With the closing repeat it reads back as four points.
    return {{10, 10, true}, {50, 80, false}, {90, 10, true}};
}

// Joins the contours in order, which hides where one ends and the next begins; tests that care
// about the split also check contours.count().
std::vector<GlyphPoint> points(const GlyphOutline& g) {
    std::vector<GlyphPoint> out;
    for (const GlyphContour& c : g.contours) out.insert(out.end(), c.begin(), c.end());
    return out;
}

// The font passed in must hold no glyphs yet, since a read into a filled font leaves it as it is.
// Bytes and reader are gone on return, so the checks that follow rest on what the font itself
// keeps.
void readCrafted(FontFile& font, const CraftedTrueType& crafted) {
    std::vector<uint8_t> bytes = crafted.build();
    TrueTypeReader reader(font, 0);
    reader.readBytes(bytes.data(), bytes.size());
}

TEST(TrueTypeReader, SimpleGlyphKeepsPointsAndClosesEachContour) {
    CraftedTrueType crafted;
    // The position in the list is the glyph index: the empty braces are glyph 0, the two contours
    // together are glyph 1.
    crafted.glyphs = {{}, simpleGlyphData({square(), triangle()})};
    crafted.cmapSubtable = cmapFormat0({{65, 1}});
    FontFile font;
    readCrafted(font, crafted);
    ASSERT_FALSE(font.failed());
    EXPECT_EQ(std::string(font.name.view()), "Crafted Sans");
    // A format 0 map covers the codes 0 to 255, and each gets an entry, although the font has only
    // two glyphs.
    EXPECT_EQ(font.glyphCount(), 256);
    const GlyphOutline* a = font.glyph(65);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->contours.count(), 2);
    // Nine points: the square's four and its repeat, then the triangle's three and its repeat.
    std::vector<GlyphPoint> expected = {{0, 0, 1},   {100, 0, 1}, {100, 100, 1}, {0, 100, 1}, {0, 0, 1},
                                        {10, 10, 1}, {50, 80, 0}, {90, 10, 1},   {10, 10, 1}};
    EXPECT_EQ(points(*a), expected);
    // The crafted metrics differ by glyph index, an advance of 100 + index and a side bearing of
    // 10 + index, so 101 and 11 show that code 65 took the metrics of glyph 1.
    EXPECT_EQ(a->advance, 101);
    EXPECT_EQ(a->lsb, 11);
    EXPECT_EQ(font.glyph(66)->contours.count(), 0); // unmapped codes take glyph 0
    // The outlines span only 0 to 100, so -100 and 900 cannot have been computed from points; they
    // are the box the font states for itself.
    EXPECT_EQ(font.xMin, -100);
    EXPECT_EQ(font.yMax, 900);
}

TEST(TrueTypeReader, ShortAndLongLocationTablesReadAlike) {
    // The short form of the table stores each offset halved in 16 bits, the long form stores it
    // whole in 32. Reading one as the other would cut the glyph data at the wrong places.
    for (bool longLoca : {true, false}) {
        CraftedTrueType crafted;
        // Two glyphs of different size follow the empty one, so that a wrong offset for either
        // changes its count: 3 + 1 points for the triangle, 4 + 1 for the square.
        crafted.glyphs = {{}, simpleGlyphData({triangle()}), simpleGlyphData({square()})};
        crafted.cmapSubtable = cmapFormat0({{65, 1}, {66, 2}});
        crafted.longLoca = longLoca;
        FontFile font;
        readCrafted(font, crafted);
        ASSERT_FALSE(font.failed()) << longLoca;
        EXPECT_EQ(font.glyph(65)->pointCount(), 4) << longLoca;
        EXPECT_EQ(font.glyph(66)->pointCount(), 5) << longLoca;
    }
}

// Each glyph is told apart by its advance, 100 + glyph index.
TEST(TrueTypeReader, CharacterMapFormats) {
    struct Case {
        const char* what;
        std::vector<uint8_t> subtable;
        // Glyph 0 and -1 are different outcomes: 0 means the code has an entry showing the empty
        // glyph, with advance 100, while -1 means that font.glyph() returns null.
        std::vector<std::pair<int32_t, int32_t>> codeToGlyph; // -1: no glyph with that code
        // The number of codes kept, not of glyphs in the font. Formats 0 and 2 give 256; formats 4
        // and 6 end one past the last mapped code, as 65 + 3 = 68 for the three ids from 65 on. A
        // map that yields nothing leaves the 100 glyphs in index order.
        int32_t glyphCount;
    } cases[] = {
        {"format 0", cmapFormat0({{65, 3}, {200, 2}}), {{65, 3}, {200, 2}, {66, 0}}, 256},
        {"format 2", cmapFormat2({0, 0, 1, 2, 3}), {{2, 1}, {3, 2}, {4, 3}, {5, 0}}, 256},
        {"format 6", cmapFormat6(65, {1, 2, 3}), {{64, 0}, {65, 1}, {67, 3}, {68, -1}}, 68},
        {"format 4 covering 0x20 to 0x7E",
         cmapFormat4({{0x20, 0x7E, -0x1E, {}}}),
         {{0x1F, 0}, {0x20, 2}, {0x21, 3}, {0x7E, 96}, {0x7F, -1}},
         0x7F},
        {"format 4 through the glyph id array",
         cmapFormat4({{65, 67, 0, {3, 0, 1}}, {90, 90, 0, {}}}),
         {{65, 3}, {66, 0}, {67, 1}, {90, 90}, {91, -1}},
         91},
        {"format 4 with a delta past 32767",
         cmapFormat4({{65, 65, 32767, {}}, {66, 66, 10, {2}}}),
         {{65, 0}, {66, 12}},
         67},
        {"format 5 maps nothing", Bytes().u16(5).u16(6).u16(0).b, {{0, 0}}, 100},
    };
    // In format 4 the delta is added to the code, 0x20 - 0x1E = 2, or to a value found in the id
    // array, 2 + 10 = 12. A zero in that array stays glyph 0, as for code 66. The sum 65 + 32767
    // names no glyph of this font, so code 65 falls back to glyph 0. A failed ASSERT leaves the
    // lambda, not the test body.
    qx::test::eachCase(cases, [&](const Case& c) {
        CraftedTrueType crafted;
        // A hundred glyphs are enough for the highest index the maps reach, 96 for code 0x7E.
        // Being empty does not matter here, since the advance alone identifies them.
        for (int i = 0; i < 100; ++i) crafted.glyphs.push_back({});
        crafted.glyphs[3] = simpleGlyphData({triangle()});
        crafted.cmapSubtable = c.subtable;
        FontFile font;
        readCrafted(font, crafted);
        ASSERT_FALSE(font.failed()) << c.what;
        EXPECT_EQ(font.glyphCount(), c.glyphCount) << c.what;
        for (auto [code, glyph] : c.codeToGlyph) {
            const GlyphOutline* g = font.glyph(code);
            // Past the last kept code the lookup must give null, not glyph 0; a gap below it, such
            // as 0x1F before the first segment, does give glyph 0.
            if (glyph < 0) {
                EXPECT_EQ(g, nullptr) << c.what << " code " << code;
            } else {
                ASSERT_NE(g, nullptr) << c.what << " code " << code;
                EXPECT_EQ(g->advance, 100 + glyph) << c.what << " code " << code;
            }
        }
    });
}

TEST(TrueTypeReader, FixedMulRoundsHalvesAwayFromZero) {
    struct Case {
        // The factor f is 16.16 fixed point, so 32768 is one half: 3 * 0.5 = 1.5 becomes 2 and -3
        // gives -2. With 32767 the product is just under one half and becomes 0, and 5 * 0.75 =
        // 3.75 becomes 4.
        int32_t v, f, expected;
    } cases[] = {{3, 32768, 2},     {-3, 32768, -2}, {3, -32768, -2}, {1, 32767, 0},
                 {100, 65536, 100}, {5, 49152, 4},   {-5, 49152, -4}, {7, -65536, -7}};
    for (const Case& c : cases) EXPECT_EQ(fixedMul(c.v, c.f), c.expected) << c.v << " * " << c.f;
}

TEST(TrueTypeReader, CompositePlacement) {
    // Glyph 1 is the triangle; each composite places it once.
    struct Case {
        const char* what;
        // In order: flags, glyph index, the two arguments and the transform. Flag 0x0002 makes the
        // arguments offsets and 0x0001 makes them words; as a byte, 0xFB is -5. The flags 0x0008,
        // 0x0040 and 0x0080 announce one, two or four transform values in 2.14 form, where 0x4000
        // is 1 and 0x2000 is 0.5.
        CraftedComponent component;
        // The triangle's (10, 10), (50, 80), (90, 10) after scaling and moving, plus the repeat.
        // With x scale 0.75 and y scale -0.75, (10, 10) becomes (7.5, -7.5) and is stored as (8,
        // -8).
        std::vector<GlyphPoint> expected;
    } cases[] = {
        {"byte offsets -5, 2", {0x0002, 1, 0xFB, 0x02, {}}, {{5, 12, 1}, {45, 82, 0}, {85, 12, 1}, {5, 12, 1}}},
        {"word offsets",
         {0x0003, 1, 1000, -1000, {}},
         {{1010, -990, 1}, {1050, -920, 0}, {1090, -990, 1}, {1010, -990, 1}}},
        {"scale 0.5", {0x000A, 1, 0, 0, {0x2000}}, {{5, 5, 1}, {25, 40, 0}, {45, 5, 1}, {5, 5, 1}}},
        {"mirror with x scale -1",
         {0x0042, 1, 0, 0, {-0x4000, 0x4000}},
         {{-10, 10, 1}, {-50, 80, 0}, {-90, 10, 1}, {-10, 10, 1}}},
        {"two by two swaps the axes",
         {0x0082, 1, 0, 0, {0, 0x4000, 0x4000, 0}},
         {{10, 10, 1}, {80, 50, 0}, {10, 90, 1}, {10, 10, 1}}},
        {"x scale 0.75 rounds half away from zero",
         {0x0042, 1, 0, 0, {0x3000, -0x3000}},
         {{8, -8, 1}, {38, -60, 0}, {68, -8, 1}, {8, -8, 1}}},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        CraftedTrueType crafted;
        crafted.glyphs = {{}, simpleGlyphData({triangle()}), compositeGlyphData({c.component})};
        // Only the composite is mapped, so the triangle is reached through its component reference
        // alone.
        crafted.cmapSubtable = cmapFormat0({{65, 2}});
        FontFile font;
        readCrafted(font, crafted);
        ASSERT_FALSE(font.failed()) << c.what;
        EXPECT_EQ(points(*font.glyph(65)), c.expected) << c.what;
    });
}

TEST(TrueTypeReader, PointMatchingCountsTheFontsOwnPoints) {
    // The second component's point 0 goes onto point 5 of what is placed so far: the square's four points and the
    // triangle's (10, 10), (50, 80) ... ; the repeat closing each contour is no point of the font.
    CraftedTrueType crafted;
    // In the third component the flags are zero, so 5 and 0 are byte-sized point numbers: 5 counts
    // through the composite so far, 0 through the component. The square holds numbers 0 to 3 and
    // the triangle 4 to 6. Were the closing repeats counted, number 5 would be the triangle's (10,
    // 10), and the component would not move at all.
    crafted.glyphs = {{},
                      simpleGlyphData({square()}),
                      simpleGlyphData({triangle()}),
                      compositeGlyphData({{0x0002, 1, 0, 0, {}}, {0x0002, 2, 0, 0, {}}, {0x0000, 2, 5, 0, {}}})};
    crafted.cmapSubtable = cmapFormat0({{65, 3}});
    FontFile font;
    readCrafted(font, crafted);
    ASSERT_FALSE(font.failed());
    const GlyphOutline* g = font.glyph(65);
    ASSERT_EQ(g->contours.count(), 3);
    // Point 5 is (50, 80); the triangle's point 0 is (10, 10): moved by (40, 70).
    EXPECT_EQ(g->contours[2][0], GlyphPoint(50, 80, 1));
    // The whole component moves with its matched point, (50, 80) + (40, 70) = (90, 150), and the
    // off-curve flag stays as it was.
    EXPECT_EQ(g->contours[2][1], GlyphPoint(90, 150, 0));
}

TEST(TrueTypeReader, PointNumbersBeyondTheGlyphMatchTheOrigin) {
    // Word arguments without the offset bit are point numbers; negative or too large ones name the point (0, 0).
    for (int32_t number : {-3, 99}) {
        CraftedTrueType crafted;
        crafted.glyphs = {
            {}, simpleGlyphData({triangle()}), compositeGlyphData({{0x0002, 1, 0, 0, {}}, {0x0001, 1, number, 1, {}}})};
        crafted.cmapSubtable = cmapFormat0({{65, 2}});
        FontFile font;
        readCrafted(font, crafted);
        ASSERT_FALSE(font.failed()) << number;
        // (0, 0) - (50, 80): the component's point 1 lands on the origin.
        EXPECT_EQ(font.glyph(65)->contours[1][1], GlyphPoint(0, 0, 0)) << number;
    }
}

TEST(TrueTypeReader, CompositeOfALaterCompositeGetsAllItsContours) {
    CraftedTrueType crafted;
    crafted.glyphs = {{},
                      compositeGlyphData({{0x0002, 3, 0, 0, {}}, {0x0003, 4, 200, 0, {}}}),
                      simpleGlyphData({square()}),
                      compositeGlyphData({{0x0002, 2, 0, 0, {}}}),
                      simpleGlyphData({triangle()}),
                      // A composite that names itself contributes nothing the second time.
                      compositeGlyphData({{0x0002, 5, 0, 0, {}}, {0x0002, 4, 0, 0, {}}})};
    crafted.cmapSubtable = cmapFormat0({{65, 1}, {66, 5}});
    FontFile font;
    readCrafted(font, crafted);
    ASSERT_FALSE(font.failed());
    EXPECT_EQ(font.glyph(65)->contours.count(), 2);
    // The triangle's first point (10, 10) moved by the word offset 200; the square reached through
    // glyph 3 comes before it as contour 0.
    EXPECT_EQ(font.glyph(65)->contours[1][0], GlyphPoint(210, 10, 1));
    // Glyph 5 lists itself and the triangle. The reference to itself must neither recurse without
    // end nor add contours, which leaves the triangle's one.
    EXPECT_EQ(font.glyph(66)->contours.count(), 1);
}

TEST(TrueTypeReader, ContourStartingOffTheCurveBeginsAtItsFirstOnCurvePoint) {
    CraftedTrueType crafted;
    // The first contour has its first on-curve point in second place; the second contour has none
    // at all, so there is nothing to turn it to.
    crafted.glyphs = {{},
                      simpleGlyphData({{{0, 50, false}, {0, 0, true}, {100, 0, false}, {100, 100, true}},
                                       {{0, 0, false}, {100, 0, false}, {100, 101, false}, {1, 101, false}}})};
    crafted.cmapSubtable = cmapFormat0({{65, 1}});
    FontFile font;
    readCrafted(font, crafted);
    ASSERT_FALSE(font.failed());
    const GlyphOutline* g = font.glyph(65);
    std::vector<GlyphPoint> first(g->contours[0].begin(), g->contours[0].end());
    std::vector<GlyphPoint> second(g->contours[1].begin(), g->contours[1].end());
    // The contour is turned, not cut: the leading control point (0, 50) moves behind (100, 100),
    // and the repeat closes on the new start (0, 0). The cyclic order of the points stays the
    // same.
    EXPECT_EQ(first, (std::vector<GlyphPoint>{{0, 0, 1}, {100, 0, 0}, {100, 100, 1}, {0, 50, 0}, {0, 0, 1}}));
    // No on-curve point at all: the points stay as the font gives them, since the implied start between the last
    // and the first control point, (0.5, 50.5), is no whole unit; the curve conversion places it.
    EXPECT_EQ(second, (std::vector<GlyphPoint>{{0, 0, 0}, {100, 0, 0}, {100, 101, 0}, {1, 101, 0}, {0, 0, 0}}));
}

TEST(TrueTypeReader, HorizontalMetrics) {
    struct Case {
        const char* what;
        // How many full metric pairs the font declares; -1 leaves it at one per glyph. With 2,
        // glyphs 2 and 3 have no advance of their own and take 101 from glyph 1.
        int32_t numberOfHMetrics;
        std::vector<int32_t> expectedAdvances; // glyphs 0, 1, 2, 3
    } cases[] = {
        {"one per glyph", -1, {100, 101, 102, 103}},
        {"later glyphs take the last advance", 2, {100, 101, 101, 101}},
        {"more metrics than glyphs", 6, {100, 101, 102, 103}},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        CraftedTrueType crafted;
        crafted.glyphs = {{}, {}, simpleGlyphData({triangle()}), {}};
        crafted.numberOfHMetrics = c.numberOfHMetrics;
        // Maps each code to the glyph of the same number, so the lookups below can use the glyph
        // index as the code.
        crafted.cmapSubtable = cmapFormat0({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
        FontFile font;
        readCrafted(font, crafted);
        ASSERT_FALSE(font.failed()) << c.what;
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(font.glyph(i)->advance, c.expectedAdvances[static_cast<size_t>(i)]) << c.what << " " << i;
            // The side bearing stays individual even where the advance is shared: with two
            // metrics, glyph 3 has advance 101 but side bearing 13.
            EXPECT_EQ(font.glyph(i)->lsb, 10 + i) << c.what << " " << i;
        }
    });
}

TEST(TrueTypeReader, MissingTableIsAnErrorAndKeepsGlyphIndexOrder) {
    // Each round leaves out one table and keeps the rest, so the error can come only from the
    // table named in the message. All eight give the same code and text.
    for (const char* table : {"name", "maxp", "cmap", "head", "hhea", "loca", "glyf", "hmtx"}) {
        CraftedTrueType crafted;
        crafted.glyphs = {{}, simpleGlyphData({triangle()})};
        crafted.cmapSubtable = cmapFormat0({{65, 1}});
        crafted.omit = {table};
        FontFile font;
        readCrafted(font, crafted);
        EXPECT_TRUE(font.failed()) << table;
        EXPECT_EQ(font.readError().code(), ReadCode::kUnsupported) << table;
        EXPECT_STREQ(font.readError().text(), kFontTableMissing) << table;
        // The outlines are already in the font when this table is found missing. The glyphs still
        // stand in index order, so glyph 1 has charCode 1 instead of 65, its four points are there
        // and its advance is still zero.
        if (std::string(table) == "hmtx") {
            ASSERT_EQ(font.glyphCount(), 2);
            EXPECT_EQ(font.glyphAt(1).charCode, 1);
            EXPECT_EQ(font.glyphAt(1).advance, 0);
            EXPECT_EQ(font.glyphAt(1).pointCount(), 4);
        }
    }
}

TEST(TrueTypeReader, EmptyCharacterMapKeepsGlyphIndexOrder) {
    CraftedTrueType crafted;
    // No subtable is set, so the font has a character map table without any mapping. Unlike a
    // missing table this is no error, and the metrics are still read: advance 101, where a missing
    // hmtx leaves 0.
    crafted.glyphs = {{}, simpleGlyphData({triangle()})};
    FontFile font;
    readCrafted(font, crafted);
    ASSERT_FALSE(font.failed());
    ASSERT_EQ(font.glyphCount(), 2);
    EXPECT_EQ(font.glyphAt(1).charCode, 1);
    EXPECT_EQ(font.glyphAt(1).advance, 101);
}

TEST(TrueTypeReader, ReadingIntoAFontThatHoldsGlyphsReadsNothing) {
    CraftedTrueType crafted;
    crafted.glyphs = {{}, simpleGlyphData({triangle()})};
    crafted.cmapSubtable = cmapFormat0({{65, 1}});
    std::vector<uint8_t> bytes = crafted.build();
    FontFile font;
    TrueTypeReader(font, 0).readBytes(bytes.data(), bytes.size());
    ASSERT_EQ(font.glyphCount(), 256);
    // This is a second reader, so what stops it must be the state of the font, not something the
    // first reader remembers. Appending would have given 512 entries.
    TrueTypeReader(font, 0).readBytes(bytes.data(), bytes.size());
    EXPECT_EQ(font.glyphCount(), 256);
}

TEST(TrueTypeReader, DamagedFontsAreErrors) {
    // The delta -64 maps code 65 to glyph 1 and 66 to glyph 2. Both must be reached, because
    // damage in a glyph that no kept code leads to goes unnoticed.
    auto base = [] {
        CraftedTrueType crafted;
        crafted.glyphs = {
            {}, simpleGlyphData({square(), triangle()}), compositeGlyphData({{0x000A, 1, 3, 4, {0x2000}}})};
        crafted.cmapSubtable = cmapFormat4({{65, 66, -64, {}}});
        return crafted;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        ReadCode code;
        const char* message;
    };
    std::vector<Case> cases;
    {
        // End-point indices that do not rise would take points the glyph does not have.
        CraftedTrueType c = base();
        std::vector<uint8_t>& g = c.glyphs[1];
        // A glyph starts with ten bytes of contour count and box, then come the end indices as
        // big-endian 16-bit values. The square and triangle end at 3 and 6; here they become 9 and
        // 2, so the first runs past the seven points and the second falls below the first.
        g[10] = 0, g[11] = 9, g[12] = 0, g[13] = 2;
        cases.push_back({"falling end indices", c.build(), ReadCode::kDamaged, kFontDamaged});
    }
    {
        std::vector<uint8_t> b = base().build();
        // The directory has a 12-byte header and 16-byte records with the offset at byte 8 of
        // each, so this is byte 52, the highest of that offset. It moves the table some two
        // thousand million bytes out, far past the end.
        b[12 + 16 * 2 + 8] = 0x7F; // the offset of the third table record
        cases.push_back({"table outside the file", b, ReadCode::kTruncated, kFontDamaged});
    }
    for (const Case& c : cases) {
        FontFile font;
        TrueTypeReader reader(font, 0);
        reader.readBytes(c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(font.failed()) << c.what;
        // Both cases share the message text; only the code separates damaged content from a table
        // that reaches past the end.
        EXPECT_EQ(font.readError().code(), c.code) << c.what;
        EXPECT_STREQ(font.readError().text(), c.message) << c.what;
    }
}

TEST(TrueTypeReader, EveryCutOfAFontFailsCleanly) {
    CraftedTrueType crafted;
    crafted.glyphs = {{}, simpleGlyphData({square(), triangle()}), compositeGlyphData({{0x000A, 1, 3, 4, {0x2000}}})};
    crafted.cmapSubtable = cmapFormat4({{65, 66, -64, {}}});
    std::vector<uint8_t> bytes = crafted.build();
    TempDir dir;
    // Tries each length from the empty input to one byte short of the whole, so a cut falls inside
    // every structure at every byte.
    for (size_t n = 0; n < bytes.size(); ++n) {
        // A copy of its own length, so the bytes after the cut are not merely hidden by a smaller
        // size. At n = 0 the vector is empty and its data pointer may be null.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        FontFile font;
        TrueTypeReader(font, 0).readBytes(cut.data(), cut.size());
        // The same cut as a file, which is read table by table and glyph by glyph.
        FontFile fromFile(dir.write("cut.ttf", cut).c_str(), 0);
        // The last table's padding may be cut without loss.
        if (n + 4 <= bytes.size()) {
            EXPECT_TRUE(font.failed()) << n;
            EXPECT_TRUE(fromFile.failed()) << n;
        }
    }
}

// Only the glyphs the kept codes reach, and the components of those, are decoded: damage elsewhere in the glyph
// table goes unseen, as it changes nothing the text can show.
TEST(TrueTypeReader, OnlyReachedGlyphsAreDecoded) {
    // Glyph 2 has end indices that do not rise; glyph 3 is a composite of glyph 2.
    std::vector<uint8_t> damagedGlyph = simpleGlyphData({square(), triangle()});
    damagedGlyph[10] = 0, damagedGlyph[11] = 9, damagedGlyph[12] = 0, damagedGlyph[13] = 2;
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> codeToGlyph;
        bool fails;
    } cases[] = {
        {"damaged glyph unreached", {{65, 1}}, false},
        {"damaged glyph reached by a code", {{65, 1}, {66, 2}}, true},
        {"damaged glyph reached as a component", {{65, 1}, {67, 3}}, true},
    };
    TempDir dir;
    qx::test::eachCase(cases, [&](const Case& c) {
        CraftedTrueType crafted;
        // Glyph 2 is the damaged one and glyph 3 names it as its only component. Unmapped codes go
        // to the empty glyph 0, so glyph 2 is read only if a case leads there.
        crafted.glyphs = {{}, simpleGlyphData({triangle()}), damagedGlyph, compositeGlyphData({{0x0002, 2, 0, 0, {}}})};
        crafted.cmapSubtable = cmapFormat0(c.codeToGlyph);
        std::vector<uint8_t> bytes = crafted.build();
        FontFile inMemory;
        TrueTypeReader(inMemory, 0).readBytes(bytes.data(), bytes.size());
        FontFile fromFile(dir.write("font.ttf", bytes).c_str(), 0);
        for (const FontFile* font : {&inMemory, &fromFile}) {
            EXPECT_EQ(font->failed(), c.fails) << c.what;
            if (c.fails) {
                EXPECT_STREQ(font->readError().text(), kFontDamaged) << c.what;
                // After a failure only the error is compared; the checks below need a font that
                // was read to the end.
                continue;
            }
            ASSERT_EQ(font->glyphCount(), 256) << c.what;
            EXPECT_EQ(points(*font->glyph(65)),
                      (std::vector<GlyphPoint>{{10, 10, 1}, {50, 80, 0}, {90, 10, 1}, {10, 10, 1}}))
                << c.what;
            EXPECT_EQ(font->glyph(65)->advance, 101) << c.what;
        }
    });
}

// A font opened by path is read piece by piece (the directory, the tables, then the glyphs the codes reach); what it
// yields must be what the same bytes give when they are all in memory, for real fonts with composites, both
// location-table forms and thousands of glyphs beyond the codes kept.
TEST(TrueTypeReader, FileReadPieceByPieceMatchesTheWholeFileInMemory) {
    for (const char* relative : {"dejavu/DejaVuSans.ttf", "dejavu/DejaVuSerif-Bold.ttf", "freefont/FreeSerif.ttf",
                                 "liberation/LiberationSans-Regular.ttf"}) {
        std::string path = installedFont(relative);
        // A font that is not installed fails the test instead of skipping it, so a pass means all
        // four were compared.
        ASSERT_FALSE(path.empty()) << relative << " is not installed: " << kSetupInstallsFonts;
        FontFile fromFile(path.c_str(), 0);
        std::vector<uint8_t> bytes = test::fileBytes(path);
        FontFile inMemory;
        TrueTypeReader(inMemory, 0).readBytes(bytes.data(), bytes.size());
        ASSERT_FALSE(fromFile.failed()) << relative;
        ASSERT_FALSE(inMemory.failed()) << relative;
        // Without this, two empty names would compare as equal and hide a name that neither route
        // read.
        EXPECT_FALSE(fromFile.name.view().empty()) << relative;
        EXPECT_EQ(std::string(fromFile.name.view()), std::string(inMemory.name.view())) << relative;
        EXPECT_EQ(fromFile.xMin, inMemory.xMin) << relative;
        EXPECT_EQ(fromFile.yMax, inMemory.yMax) << relative;
        ASSERT_EQ(fromFile.glyphCount(), 256) << relative;
        ASSERT_EQ(inMemory.glyphCount(), 256) << relative;
        int32_t contours = 0;
        // Position and charCode must be the same number in both fonts, otherwise the comparisons
        // below could pair different characters.
        for (int32_t i = 0; i < 256; ++i) {
            const GlyphOutline& a = fromFile.glyphAt(i);
            const GlyphOutline& b = inMemory.glyphAt(i);
            EXPECT_EQ(a.charCode, i) << relative;
            EXPECT_EQ(b.charCode, i) << relative;
            EXPECT_EQ(points(a), points(b)) << relative << " code " << i;
            EXPECT_EQ(a.contours.count(), b.contours.count()) << relative << " code " << i;
            EXPECT_EQ(a.advance, b.advance) << relative << " code " << i;
            EXPECT_EQ(a.lsb, b.lsb) << relative << " code " << i;
            contours += a.contours.count();
        }
        // Guards against a hollow pass: two fonts without outlines would agree on everything
        // above.
        EXPECT_GT(contours, 300) << relative;
    }
}

TEST(TrueTypeReader, ManyContoursKeepTheirRunsInTheGlyphAndInItsComposite) {
    // Nine contours of three to five points, more than a glyph keeps the starts of in place; the composite takes
    // them twice, the second time moved by (1000, 0).
    std::vector<CraftedContour> contours;
    for (int32_t c = 0; c < 9; ++c) {
        CraftedContour contour;
        // The lengths run 3, 4, 5 and repeat, so a run that starts one contour too early or late
        // has the wrong size. Contour 2 has (210, 5) as its second point, off the curve. Point 0
        // is on the curve in each, so the reader has no reason to turn a contour.
        for (int32_t j = 0; j < 3 + c % 3; ++j) contour.push_back({100 * c + 10 * j, 7 * j - c, j % 2 == 0});
        contours.push_back(contour);
    }
    CraftedTrueType crafted;
    crafted.glyphs = {
        {}, simpleGlyphData(contours), compositeGlyphData({{0x0002, 1, 0, 0, {}}, {0x0003, 1, 1000, 0, {}}})};
    crafted.cmapSubtable = cmapFormat0({{65, 1}, {66, 2}});
    FontFile font;
    readCrafted(font, crafted);
    ASSERT_FALSE(font.failed());
    struct Case {
        int32_t code;
        int32_t copies;
    } cases[] = {{65, 1}, {66, 2}};
    qx::test::eachCase(cases, [&](const Case& k) {
        const GlyphOutline* g = font.glyph(k.code);
        ASSERT_EQ(g->contours.count(), 9 * k.copies) << k.code;
        for (int32_t copy = 0; copy < k.copies; ++copy) {
            for (int32_t c = 0; c < 9; ++c) {
                std::vector<GlyphPoint> expected;
                for (const CraftedPoint& p : contours[static_cast<size_t>(c)])
                    expected.emplace_back(p.x + 1000 * copy, p.y, p.on ? 1 : 0);
                expected.push_back(expected.front());
                // The second copy follows the first as a block, so its contour 2 is number 11 in
                // the composite.
                const GlyphContour got = g->contours[9 * copy + c];
                EXPECT_EQ(std::vector<GlyphPoint>(got.begin(), got.end()), expected) << k.code << " " << c;
            }
        }
        // Three contours each of 3, 4 and 5 points make 36, or 9 * 4, and the nine closing repeats
        // bring it to 45 per copy, 90 for the composite.
        EXPECT_EQ(g->pointCount(), k.copies * (9 * 4 + 9)) << k.code;
    });
}

TEST(TrueTypeReader, CoordinatesStopAtTheLimitHoweverManyDeltasAddUp) {
    // Every delta at its largest: 512 points cannot pass the limit, 600 can, and are stopped there.
    struct Case {
        int32_t points;
        int32_t xStep, yStep;
    } cases[] = {{512, -32768, -32768}, {512, 32767, -32767}, {600, 32767, -32768}, {600, -32768, 32767}};
    qx::test::eachCase(cases, [&](const Case& k) {
        CraftedContour contour;
        // Coordinates are stored as differences, so multiples of one step make each delta, the
        // first one from the origin included, exactly that step.
        for (int32_t i = 0; i < k.points; ++i) contour.push_back({(i + 1) * k.xStep, (i + 1) * k.yStep, true});
        CraftedTrueType crafted;
        crafted.glyphs = {{}, simpleGlyphData({contour})};
        crafted.cmapSubtable = cmapFormat0({{65, 1}});
        FontFile font;
        readCrafted(font, crafted);
        ASSERT_FALSE(font.failed()) << k.points;
        const GlyphContour got = font.glyph(65)->contours[0];
        ASSERT_EQ(got.count(), k.points + 1) << k.points;
        // This is 16777216, exactly 512 * 32768, so 512 points at the largest step just reach it.
        // Of the 600, the points from index 512 on are held at the limit while the count stays
        // complete.
        constexpr int32_t kLimit = 1 << 24;
        for (int32_t i = 0; i < k.points; ++i) {
            const GlyphPoint want(std::clamp((i + 1) * k.xStep, -kLimit, kLimit),
                                  std::clamp((i + 1) * k.yStep, -kLimit, kLimit), 1);
            ASSERT_EQ(got[i], want) << k.points << " " << k.xStep << " " << k.yStep << " point " << i;
        }
    });
}

} // namespace
} // namespace qx
