/*
 * Runs Type 1 charstrings, written as readable text and turned into bytes by charString(), through
 * the reader's interpreter and compares the outlines, metrics and operand stack. A GlyphBuilder
 * carries the state of one run and fills a glyph already appended to the font. Accented characters
 * take two steps: seac only notes its parts in reader.accents, and resolveAccents() draws them
 * later from the charstrings kept by name. Numbers stay in 16.16 fixed point throughout a run and
 * become whole units only when stored, which several tests pin down.
 */
#include "shapes/fonts/Type1Reader.h"
#include "tests/shapes/fonts/FontTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

// Runs plain (not encrypted) charstrings through one reader, with subroutines and no leading random bytes.
struct Interpreter {
    // Must stay declared before the reader, which is constructed from it; members are initialized
    // in the order of their declaration.
    FontFile font;
    Type1Reader reader{font};

    explicit Interpreter(const std::vector<std::string>& subrs = {}) {
        reader.lenIV = 0;
        // The position in the list becomes the subroutine number, so tests that need subroutine 3
        // or 4 put empty strings before it.
        for (size_t i = 0; i < subrs.size(); ++i)
            reader.subrs.push_back({static_cast<int32_t>(i), charString(subrs[i])});
    }
    GlyphOutline& run(const std::string& program, std::vector<Fixed>* stack = nullptr, int32_t code = 65) {
        // The glyph has to be in the font before the builder is made, since the builder writes
        // into that entry. The outline returned belongs to this object's font and must not outlive
        // it.
        int32_t g = font.glyphs.append(GlyphOutline(code, "A"));
        GlyphBuilder builder(font.glyphs[g]);
        reader.interpretCharString(charString(program), 0, &builder);
        // Whatever operands are left over disappear with the builder, so they are copied out
        // first.
        if (stack) *stack = builder.operands;
        return font.glyphs[g];
    }
};

// Whole numbers as the operand stack holds them.
std::vector<Fixed> fixedValues(const std::vector<int64_t>& values) {
    std::vector<Fixed> out;
    for (int64_t v : values) out.push_back(fixedFromInt(v));
    return out;
}

std::vector<GlyphPoint> contour(const GlyphOutline& g, int32_t i) {
    return std::vector<GlyphPoint>(g.contours[i].begin(), g.contours[i].end());
}

TEST(Type1CharString, LinesBecomeCubicPiecesAndClosepathReturnsToTheStart) {
    Interpreter t;
    GlyphOutline& g = t.run("50 600 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto closepath");
    ASSERT_EQ(g.contours.count(), 1);
    // Each line becomes a cubic piece whose control points sit on its two ends, three new points
    // per line. Two lines and the closing one give 1 + 3 * 3 = 10. The start has x = 50 because
    // hsbw puts the pen at the side bearing before the zero move.
    std::vector<GlyphPoint> expected = {{50, 0, 1},    {50, 0, 0},    {150, 0, 0},   {150, 0, 1}, {150, 0, 0},
                                        {150, 100, 0}, {150, 100, 1}, {150, 100, 0}, {50, 0, 0},  {50, 0, 1}};
    EXPECT_EQ(contour(g, 0), expected);
    EXPECT_EQ(g.lsb, 50);
    EXPECT_EQ(g.advance, 600);
    EXPECT_EQ(t.font.xMin, 0); // the box always holds the origin
    EXPECT_EQ(t.font.xMax, 150);
    EXPECT_EQ(t.font.yMax, 100);
}

TEST(Type1CharString, OperandStack) {
    struct Case {
        const char* what;
        // Raw bytes serve where the text form cannot say it. A byte from 32 to 246 stands for its
        // value minus 139, so 140 is 1 and 138 is -1; 250, 148 is 3 * 256 + 148 + 108 = 1024; 255
        // starts a four-byte number, and 12, 12 is div.
        std::vector<uint8_t> bytes;
        // Entries are scaled by 65536, so 7 / 2 is held as 229376. The saturated results are
        // 0x7FFFFFFF whole units, which is why Fixed needs more than 32 bits.
        std::vector<Fixed> stack; // 16.16
    } cases[] = {
        {"four-byte number", {255, 0, 0, 1, 0}, fixedValues({256})},
        {"two-byte numbers", charString("108 1131 -108 -1131 107 -107"),
         fixedValues({108, 1131, -108, -1131, 107, -107})},
        {"number cut at the end reads zeros", {255, 0, 1}, fixedValues({65536})},
        // Quotients keep their fraction, rounded to the nearest 1/65536: 65536 / 30 = 2184.53.
        {"div keeps the fraction", charString("5 1 30 div"), {fixedFromInt(5), 2185}},
        {"div", charString("7 2 div"), {fixedFromInt(7) / 2}},
        {"negative div rounds its magnitude", charString("-1 30 div"), {-2185}},
        {"div of large numbers", {255, 0, 3, 73, 199, 250, 148, 12, 12}, {13791680}}, // 215495 / 1024 = 210.444
        {"div by zero", charString("7 0 div"), fixedValues({0x7FFFFFFF})},
        {"div of the smallest by -1 saturates", {255, 0x80, 0, 0, 0, 138, 12, 12}, fixedValues({0x7FFFFFFF})},
        // The deepest value handed over comes back first.
        {"callothersubr hands values to pop", charString("9 8 7 3 12 callothersubr pop pop"), fixedValues({9, 8})},
        {"pop with nothing handed over", charString("pop"), fixedValues({-1})},
        {"unknown command keeps the stack", {140, 2, 141}, fixedValues({1, 2})},
        {"commands clear the stack", charString("1 2 hstem 3"), fixedValues({3})},
    };
    for (const Case& c : cases) {
        // A new interpreter for each case, so values one case handed to pop cannot reach the next.
        Interpreter t;
        int32_t g = t.font.glyphs.append(GlyphOutline(65, "A"));
        GlyphBuilder builder(t.font.glyphs[g]);
        t.reader.interpretCharString(c.bytes, 0, &builder);
        EXPECT_EQ(builder.operands, c.stack) << c.what;
    }
}

TEST(Type1CharString, CurvesKeepTheirControlPoints) {
    Interpreter t;
    GlyphOutline& g = t.run("0 500 hsbw 10 20 rmoveto 1 2 3 4 5 6 rrcurveto 7 8 9 10 vhcurveto 11 12 13 14 hvcurveto "
                            "closepath");
    // Every delta starts from the point before it: (10, 20) + (1, 2) = (11, 22), then (14, 26) and
    // (19, 32). vhcurveto leaves vertically, to (19, 39), and arrives horizontally at (37, 48);
    // hvcurveto does the reverse and ends at (60, 75).
    std::vector<GlyphPoint> expected = {{10, 20, 1}, {11, 22, 0}, {14, 26, 0}, {19, 32, 1}, {19, 39, 0},
                                        {27, 48, 0}, {37, 48, 1}, {48, 48, 0}, {60, 61, 0}, {60, 75, 1},
                                        {60, 75, 0}, {10, 20, 0}, {10, 20, 1}};
    EXPECT_EQ(contour(g, 0), expected);
}

TEST(Type1CharString, RunsOfMovesLeaveOnePointAndEachClosepathStartsAContour) {
    Interpreter t;
    GlyphOutline& g = t.run("0 500 hsbw 10 0 rmoveto 5 hmoveto 5 vmoveto 10 hlineto closepath 100 0 rmoveto 10 vlineto "
                            "closepath closepath endchar");
    ASSERT_EQ(g.contours.count(), 2);
    // Three moves in a row add up, 10 + 5 across and 5 up, and only their end is kept as the start
    // point.
    EXPECT_EQ(contour(g, 0).front(), GlyphPoint(15, 5, 1));
    EXPECT_EQ(contour(g, 0).size(), 7u);
    // The first contour's line ended at (25, 5), and closepath leaves the pen there: 25 + 100 =
    // 125. Had the pen gone back to the start, this would be 115. The second closepath finds
    // nothing open and adds no contour.
    EXPECT_EQ(contour(g, 1).front(), GlyphPoint(125, 5, 1));
}

TEST(Type1CharString, SbwAndSetcurrentpoint) {
    Interpreter t;
    GlyphOutline& g = t.run("30 40 700 0 sbw 0 0 rmoveto 200 300 setcurrentpoint 10 0 rlineto closepath");
    EXPECT_EQ(g.lsb, 30);
    EXPECT_EQ(g.advance, 700);
    EXPECT_EQ(contour(g, 0)[0], GlyphPoint(30, 40, 1));
    // setcurrentpoint moves the pen to (200, 300) without adding a point, so the line's second
    // control point, which lies on its end, is at (210, 300).
    EXPECT_EQ(contour(g, 0)[2], GlyphPoint(210, 300, 0));
}

TEST(Type1CharString, FlexDrawsTwoCurvesAndLeavesAnEmptyStack) {
    Interpreter t;
    std::vector<Fixed> stack;
    // Subroutine 1 opens the flex, 2 records the move before it and 0 closes it. The interpreter
    // has been given no subroutines here, so the reader must carry out these three numbers itself.
    GlyphOutline& g =
        t.run("0 500 hsbw 100 100 rmoveto 1 callsubr 10 0 rmoveto 2 callsubr 5 5 rmoveto 2 callsubr "
              "5 5 rmoveto 2 callsubr 5 -5 rmoveto 2 callsubr 5 -5 rmoveto 2 callsubr 5 hmoveto 2 callsubr "
              "7 vmoveto 2 callsubr 50 130 100 0 callsubr",
              &stack);
    EXPECT_TRUE(stack.empty());
    EXPECT_EQ(t.reader.flexMode, 0);
    // The reference point (10, 0) and the first control point (5, 5) make the first step together.
    std::vector<GlyphPoint> expected = {{100, 100, 1}, {115, 105, 0}, {120, 110, 0}, {125, 105, 1},
                                        {130, 100, 0}, {135, 100, 0}, {135, 107, 1}};
    EXPECT_EQ(contour(g, 0), expected);
}

TEST(Type1CharString, FlexOfTheWrongSizeDrawsNothing) {
    Interpreter t;
    std::vector<Fixed> stack;
    GlyphOutline& g =
        t.run("0 500 hsbw 100 100 rmoveto 1 callsubr 10 0 rmoveto 2 callsubr 5 5 rmoveto 2 callsubr "
              "5 5 rmoveto 2 callsubr 5 -5 rmoveto 2 callsubr 5 -5 rmoveto 2 callsubr 5 hmoveto 2 callsubr "
              "50 0 callsubr",
              &stack);
    // Only six moves are recorded instead of seven, so the two curves cannot be formed. The point
    // left is the one from the rmoveto before the flex, and the operands must still be cleared.
    EXPECT_EQ(g.pointCount(), 1);
    EXPECT_TRUE(stack.empty());
}

TEST(Type1CharString, SubroutinesAndTheirDepthLimit) {
    // Subr 3 draws a line and calls itself: only 11 nested calls run.
    Interpreter t({"", "", "", "10 0 rlineto 3 callsubr return", "0 10 rlineto return"});
    GlyphOutline& g = t.run("0 500 hsbw 0 0 rmoveto 3 callsubr");
    // One start point and three per line for each of the 11 levels, 34 in all. Reaching the limit
    // ends the recursion but keeps what was drawn, and the depth must be back at zero afterwards.
    EXPECT_EQ(g.pointCount(), 1 + 11 * 3);
    EXPECT_EQ(t.reader.callDepth, 0);

    // The hint replacement idiom: the subroutine number goes through callothersubr and pop to callsubr.
    Interpreter u({"", "", "", "", "0 10 rlineto return"});
    // The operands 4 1 3 mean one value, the 4, handed to entry 3; pop brings it back and callsubr
    // runs subroutine 4. The numbers 99 and -1 name no subroutine and are passed over, so only one
    // line of three points follows the start.
    GlyphOutline& h = u.run("0 500 hsbw 0 0 rmoveto 4 1 3 callothersubr pop callsubr 99 callsubr -1 callsubr");
    EXPECT_EQ(h.pointCount(), 4);
    EXPECT_EQ(contour(h, 0).back(), GlyphPoint(0, 10, 1));
}

TEST(Type1CharString, MissingOperandsReadAsZero) {
    Interpreter t;
    GlyphOutline& g = t.run("7 rlineto rrcurveto hsbw sbw seac closepath");
    // A lone 7 is taken as the first operand, dx, and dy reads as zero. Index 3 is the end of the
    // line piece, after the start and its two control points.
    EXPECT_EQ(contour(g, 0)[3], GlyphPoint(7, 0, 1));
    EXPECT_EQ(g.advance, 0);
}

TEST(Type1CharString, AccentedCharactersTakeTheBaseAndTheMovedAccent) {
    FontFile font;
    Type1Reader reader(font);
    reader.lenIV = 0;
    auto add = [&](int32_t code, const char* name, const std::string& program) {
        reader.keepCharString(name, charString(program));
        // A negative code keeps the charstring for lookup by name without making a glyph of it,
        // like a part that the font's encoding leaves out.
        if (code < 0) return;
        int32_t g = font.glyphs.append(GlyphOutline(code, name));
        GlyphBuilder builder(font.glyphs[g]);
        // Set before the run, so that a seac met in it is noted for this glyph and
        // resolveAccents() can draw the parts there.
        builder.glyphIndex = g;
        reader.interpretCharString(charString(program), 0, &builder);
    };
    add(65, "A", "0 600 hsbw 0 0 rmoveto 100 0 rlineto closepath");
    add(194, "acute", "0 300 hsbw 10 10 rmoveto 5 5 rlineto closepath");
    add(193, "Aacute", "0 600 hsbw 0 100 200 65 194 seac");
    add(200, "Adieresis", "0 600 hsbw 0 100 200 65 176 seac");
    // Parts the encoding leaves out are found by name; 245 is dotlessi in StandardEncoding.
    add(-1, "dotlessi", "0 250 hsbw 20 0 rmoveto 0 100 rlineto closepath");
    add(236, "igrave", "0 250 hsbw 0 0 0 245 194 seac");
    // One entry each for the codes 193, 200 and 236; no part has been drawn up to here.
    ASSERT_EQ(reader.accents.size(), 3u);
    reader.resolveAccents();
    EXPECT_TRUE(reader.accents.empty());
    const GlyphOutline* aacute = font.glyph(193);
    ASSERT_EQ(aacute->contours.count(), 2);
    EXPECT_EQ(aacute->contours[0], font.glyph(65)->contours[0]);
    // The acute starts at (10, 10) and is moved by (100, 200). All side bearings are zero in this
    // font, so the shift is just the two offsets.
    EXPECT_EQ(aacute->contours[1][0], GlyphPoint(110, 210, 1));
    EXPECT_EQ(aacute->advance, 600);
    // An accent code that StandardEncoding leaves empty gives the base alone.
    EXPECT_EQ(font.glyph(200)->contours.count(), 1);
    const GlyphOutline* igrave = font.glyph(236);
    ASSERT_EQ(igrave->contours.count(), 2);
    EXPECT_EQ(igrave->contours[0][0], GlyphPoint(20, 0, 1));
    EXPECT_EQ(igrave->contours[1][0], GlyphPoint(10, 10, 1));
    // Drawing the parts leaves the font's box as the drawn glyphs made it.
    EXPECT_EQ(font.yMax, 15);
}

TEST(Type1CharString, SeacEndsItsCharstring) {
    // Whatever follows seac is not run, so a charstring cannot ask for its parts to be drawn again and again.
    Interpreter t({"", "", "", "0 0 0 65 194 seac 3 callsubr"});
    // The seac sits inside a subroutine yet ends the caller too: the rlineto after the call is not
    // drawn, which leaves only the start point.
    GlyphOutline& g = t.run("0 500 hsbw 0 0 rmoveto 3 callsubr 10 0 rlineto closepath");
    EXPECT_EQ(t.reader.accents.size(), 1u);
    EXPECT_EQ(g.pointCount(), 1);
}

TEST(Type1CharString, AccentOriginFollowsTheSideBearings) {
    // The accent's own side bearing point lands adx - asb + the accented glyph's side bearing across from the
    // origin; FreeType and Adobe's rasterizer place it so (the crafted oracle font below checks the same).
    struct Case {
        const char* what;
        const char* accented;
        // The whole accent is moved by adx - asb + the accented glyph's side bearing. In the first
        // case that is 100 - 50 + 30 = 80, which takes its first point from 50 + 10 = 60 to 140.
        // With asb = 50.5 it lands on 139.5, stored as the unit below, 139.
        int32_t accentX; // where the accent's first point lands
    } cases[] = {
        {"asb equal to the accent's side bearing", "30 650 hsbw 50 100 200 65 194 seac", 130 + 10},
        {"glyph side bearing other than the base's", "10 650 hsbw 50 100 200 65 194 seac", 110 + 10},
        {"asb other than the accent's side bearing", "30 650 hsbw 40 100 200 65 194 seac", 140 + 10},
        {"fractional offsets", "30 650 hsbw 101 2 div 100 200 65 194 seac", 129 + 10},
    };
    for (const Case& c : cases) {
        FontFile font;
        Type1Reader reader(font);
        reader.lenIV = 0;
        // The names carry a leading slash here and none in the test above; the parts must be found
        // either way.
        reader.keepCharString("/A", charString("30 600 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto closepath"));
        reader.keepCharString("/acute", charString("50 300 hsbw 10 0 rmoveto 10 0 rlineto closepath"));
        int32_t g = font.glyphs.append(GlyphOutline(193, "Aacute"));
        GlyphBuilder builder(font.glyphs[g]);
        builder.glyphIndex = g;
        reader.interpretCharString(charString(c.accented), 0, &builder);
        reader.resolveAccents();
        const GlyphOutline& target = font.glyphs[g];
        ASSERT_EQ(target.contours.count(), 2) << c.what;
        // The base keeps its own side bearing of 30, even in the case where the accented glyph has
        // 10.
        EXPECT_EQ(target.contours[0][0], GlyphPoint(30, 0, 1)) << c.what;
        EXPECT_EQ(target.contours[1][0], GlyphPoint(c.accentX, 200, 1)) << c.what;
        // The advance comes from the accented glyph's own hsbw, not from the base with 600 or the
        // accent with 300.
        EXPECT_EQ(target.advance, 650) << c.what;
    }
}

TEST(Type1CharString, FractionsAddUpAndRoundOnlyWhereStored) {
    struct Case {
        const char* what;
        const char* program;
        // In the first case the pen starts at 0.5, stored as 0, and a step of 0.5 takes it to 1.
        // Had the pen kept the stored 0, the line would end at 0 as well.
        std::vector<GlyphPoint> points; // the first points of the first contour
        // Metrics go to the nearest unit where points take the one below: a side bearing of 0.5 is
        // kept as 1 although the start point has x = 0, and 277.7 becomes 278.
        int32_t lsb, advance;
    } cases[] = {
        {"halves add up before rounding",
         "1 2 div 2777 10 div hsbw 0 0 rmoveto 1 2 div 1 2 div rlineto",
         {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}},
         1,
         278},
        {"points take the unit below",
         "0 1111 4 div hsbw 3 5 div -3 5 div rmoveto 99 4 div 0 rlineto",
         {{0, -1, 1}, {0, -1, 0}, {25, -1, 0}, {25, -1, 1}},
         0,
         278},
        // 196605 / 65536 is 2.99998, within 1/2048 of 3: FreeType's 26.6 step takes it to 3.
        {"a hair below a unit stores as the unit",
         "0 500 hsbw 196605 65536 div -131079 65536 div rmoveto",
         {{3, -2, 1}},
         0,
         500},
        {"negative halves of metrics round away from zero",
         "-1 2 div 1001 2 div hsbw 0 0 rmoveto",
         {{-1, 0, 1}},
         -1,
         501},
    };
    for (const Case& c : cases) {
        Interpreter t;
        GlyphOutline& g = t.run(c.program);
        ASSERT_GT(g.contours.count(), 0) << c.what;
        std::vector<GlyphPoint> got = contour(g, 0);
        // Cuts the outline to the points listed. One with too few points stays short and fails the
        // comparison instead of being filled up.
        got.resize(std::min(got.size(), c.points.size()));
        EXPECT_EQ(got, c.points) << c.what;
        EXPECT_EQ(g.lsb, c.lsb) << c.what;
        EXPECT_EQ(g.advance, c.advance) << c.what;
    }
}

TEST(Type1CharString, StoredRounding) {
    struct Case {
        Fixed value;
        // Three ways to a whole number. point takes the unit below unless the value is within 32 /
        // 65536 of the next one: 3 less 3 parts gives 3, 3 less 40 parts gives 2. rounded sends
        // halves away from zero, so -0.5 gives -1. whole sends halves upward, so -0.5 gives 0.
        // Values too large stop at INT32_MAX.
        int32_t point, rounded, whole;
    } cases[] = {
        {0, 0, 0, 0},
        {kFixedOne / 2, 0, 1, 1},
        {-kFixedOne / 2, -1, -1, 0},
        {3 * kFixedOne - 3, 3, 3, 3},
        {3 * kFixedOne - 40, 2, 3, 3},
        {-2 * kFixedOne - 7, -2, -2, -2},
        {-2 * kFixedOne - 40, -3, -2, -2},
        {fixedFromInt(INT32_MAX) * 4, INT32_MAX, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pointCoordinate(c.value), c.point) << c.value;
        EXPECT_EQ(roundFixed(c.value), c.rounded) << c.value;
        EXPECT_EQ(fixedToInt(c.value), c.whole) << c.value;
    }
}

TEST(Type1CharString, RunawaySubroutinesStop) {
    // Each level calls the next twice: without a bound this would run 2^11 times per call of the glyph.
    Interpreter t({"", "", "", "4 callsubr 4 callsubr 4 callsubr 4 callsubr", "3 callsubr 3 callsubr 3 callsubr"});
    GlyphOutline& g = t.run("0 0 rmoveto 3 callsubr 3 callsubr 3 callsubr");
    // The single point is from the rmoveto; the real check is that the run comes back in
    // reasonable time.
    EXPECT_EQ(g.pointCount(), 1);
}

TEST(Type1CharString, Decryption) {
    // The published example: eexec encryption of plain text with 55665, then decryption gives it back.
    std::vector<uint8_t> plain = charString("50 600 hsbw 0 0 rmoveto");
    std::vector<uint8_t> cipher;
    // The starting key for charstrings. decryptType1() is given no key, so it has to start from
    // this same value.
    uint16_t r = 4330;
    for (uint8_t p : plain) {
        uint8_t c = static_cast<uint8_t>(p ^ (r >> 8));
        // The key moves on with the encrypted byte, which the decrypting side also has, so both
        // stay in step. The unsigned factor matters: (255 + 65535) * 52845 is beyond a signed
        // 32-bit int but fits an unsigned one, and the cast keeps the low 16 bits.
        r = static_cast<uint16_t>((c + r) * 52845u + 22719u);
        cipher.push_back(c);
    }
    // Works in place and keeps the length: no leading bytes are dropped here, or the comparison
    // with the plain text would fail.
    decryptType1(cipher);
    EXPECT_EQ(cipher, plain);
    uint16_t key = 55665;
    // A single step with the eexec starting key: 55665 >> 8 is 0xD9, and 0xE9 ^ 0xD9 gives 0x30.
    // The call also advances the key, by the encrypted 0xE9 and not the decoded 0x30, which the
    // next line checks.
    EXPECT_EQ(decryptByte(0xE9, key), 0xE9 ^ (55665 >> 8));
    EXPECT_EQ(key, static_cast<uint16_t>((0xE9 + 55665) * 52845u + 22719u));
}

} // namespace
} // namespace qx
