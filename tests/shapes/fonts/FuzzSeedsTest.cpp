// The small fonts the font-reader fuzz targets start from (tests/data/fonts/). They are made by the same builders as
// the crafted fonts of the other tests; to rewrite them, run this test with --gtest_also_run_disabled_tests.
#include "tests/shapes/fonts/FontTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace qx {
namespace {

// Builds three TrueType and two Type 1 fonts in memory, each later one a changed copy of the first
// of its kind. The disabled test at the end turns them into bytes and writes seven files, since
// each Type 1 font is saved both as pfb and as pfa. The test picks file names by position, so the
// order in which the builders return the fonts matters.
std::vector<CraftedTrueType> trueTypeSeeds() {
    CraftedContour square = {{0, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}};
    // Starts off the curve, so a reader has to take its starting point from elsewhere in the
    // contour.
    CraftedContour curve = {{0, 50, false}, {0, 0, true}, {100, 0, false}, {100, 100, true}};
    CraftedContour triangle = {{10, 10, true}, {50, 80, false}, {90, 10, true}};
    CraftedTrueType base;
    // Glyph 4 contains composite 3, which nests them. 0x2000 is a scale of 0.5 in F2Dot14, and
    // flags 0x0000 make 5 and 1 point numbers to match rather than offsets.
    base.glyphs = {
        {},
        simpleGlyphData({square, triangle}),
        simpleGlyphData({curve}),
        compositeGlyphData({{0x000B, 1, 3, -4, {0x2000}}, {0x0000, 2, 5, 1, {}}}),
        compositeGlyphData({{0x0082, 3, 7, 9, {0, 0x4000, 0x4000, 0}}, {0x0042, 2, 0, 0, {-0x4000, 0x4000}}})};
    // Fewer metrics than the five glyphs: glyphs 3 and 4 share the last advance, 102.
    base.numberOfHMetrics = 3;
    base.longLoca = false;
    // The first segment maps by delta alone (0x20 - 0x1F = glyph 1), the second through a glyph
    // array.
    base.cmapSubtable = cmapFormat4({{0x20, 0x22, -0x1F, {}}, {65, 68, 0, {1, 2, 3, 4}}});
    CraftedTrueType format2 = base;
    format2.cmapSubtable = cmapFormat2({0, 1, 2, 3, 4});
    format2.longLoca = true;
    CraftedTrueType format6 = base;
    format6.cmapSubtable = cmapFormat6(60, {4, 3, 2, 1});
    format6.numberOfHMetrics = -1;
    return {base, format2, format6};
}

std::vector<CraftedType1> type1Seeds() {
    CraftedType1 standard;
    // Charstrings call these by index: C starts flex with 1, adds its seven points with 2 and ends
    // with 0, while B passes 4 for hint replacement.
    standard.subrs = {"3 0 callothersubr pop pop setcurrentpoint return", "0 1 callothersubr return",
                      "0 2 callothersubr return", "return", "10 20 hstem return"};
    // In Aacute, seac names its parts by StandardEncoding codes: 65 is A, 194 is acute.
    standard.charStrings = {
        {"A", "50 600 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto -100 0 rlineto closepath endchar"},
        {"B", "20 30 700 0 sbw 4 1 3 callothersubr pop callsubr 10 10 rmoveto 1 2 3 4 5 6 rrcurveto 7 8 9 10 "
              "vhcurveto 11 12 13 14 hvcurveto 10 hlineto 10 vlineto closepath endchar"},
        {"C", "0 500 hsbw 100 100 rmoveto 1 callsubr 10 0 rmoveto 2 callsubr 5 5 rmoveto 2 callsubr 5 5 rmoveto 2 "
              "callsubr 5 -5 rmoveto 2 callsubr 5 -5 rmoveto 2 callsubr 5 hmoveto 2 callsubr 7 vmoveto 2 callsubr "
              "50 130 100 0 callsubr 30 7 div 0 rlineto closepath endchar"},
        {"acute", "0 300 hsbw 10 10 rmoveto 5 5 rlineto closepath endchar"},
        {"Aacute", "0 600 hsbw 0 100 200 65 194 seac endchar"}};
    CraftedType1 own = standard;
    own.encoding = "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 65 /A put\ndup 66 /B put\n"
                   "dup 67 /C put\ndup 194 /acute put\ndup 193 /Aacute put\nreadonly def";
    own.lenIV = 0;
    // A reader assumes 4 when the entry is absent, so 0 has to be written out.
    own.writeLenIV = true;
    return {standard, own};
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(FontFuzzSeeds, DISABLED_Write) {
    std::string dir = std::string(QX_TEST_DATA) + "/fonts/";
    std::vector<CraftedTrueType> tt = trueTypeSeeds();
    // Same order as the fonts trueTypeSeeds returns.
    const char* ttNames[] = {"seed-format4.ttf", "seed-format2.ttf", "seed-format6.ttf"};
    for (size_t i = 0; i < tt.size(); ++i) writeFile(dir + ttNames[i], tt[i].build());
    std::vector<CraftedType1> t1 = type1Seeds();
    writeFile(dir + "seed-standard.pfb", t1[0].pfb());
    writeFile(dir + "seed-standard.pfa", t1[0].pfa());
    writeFile(dir + "seed-own.pfb", t1[1].pfb());
    writeFile(dir + "seed-own.pfa", t1[1].pfa(true));
}

} // namespace
} // namespace qx
