/*
 * Builds small Type 1 fonts in memory, reads them into a FontFile and compares glyphs, codes and
 * metrics with figures worked out by hand; two tests read font files from disk instead.
 * CraftedType1 holds the parts of a font as text: a test sets the fields it cares about, then asks
 * for pfb() or pfa() bytes. readType1 passes those bytes to a Type1Reader, which leaves both the
 * glyphs and any error in the FontFile, so failure is checked on the font and not on the reader.
 * The tests share no fonts, only the square glyph and the read helper.
 */
#include "shapes/fonts/Type1Reader.h"
#include "tests/shapes/fonts/FontTestSupport.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace qx {
namespace {

// Side bearing 50, width 600. hsbw puts the current point at x = 50, so the zero move starts the
// contour at (50, 0) and the lines pass (150, 0), (150, 100) and (50, 100); closepath supplies the
// fourth side.
const char* const kSquare = "50 600 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto -100 0 rlineto closepath endchar";

// The results outlive the reader, which is gone on return, because they are stored in the caller's
// font. The bytes may be a temporary, as it lives until the calling statement ends. An empty
// vector arrives as size 0 with a data pointer that may be null.
void readType1(FontFile& font, const std::vector<uint8_t>& bytes) {
    Type1Reader reader(font);
    reader.readBytes(bytes.data(), bytes.size());
}

TEST(Type1Reader, BinaryAndTextFormsReadAlike) {
    CraftedType1 crafted;
    // B starts at (10, 10) and its relative curve ends at (10 + 1 + 3 + 5, 10 + 2 + 4 + 6) = (19,
    // 22), so the font's yMax of 100 comes from A alone.
    crafted.charStrings = {{"A", kSquare}, {"B", "0 500 hsbw 10 10 rmoveto 1 2 3 4 5 6 rrcurveto closepath endchar"}};
    FontFile pfb, pfa, capitals;
    readType1(pfb, crafted.pfb());
    readType1(pfa, crafted.pfa());
    readType1(capitals, crafted.pfa(true));
    // The first pass compares the pfb font with itself; the checks against literal values are what
    // tie down the result that the three forms share.
    for (const FontFile* f : {&pfb, &pfa, &capitals}) {
        ASSERT_FALSE(f->failed());
        EXPECT_EQ(std::string(f->name.view()), "Crafted");
        EXPECT_EQ(f->encoding, kStandardEncoding);
        // Stops on a wrong count, because the lines below index glyphs 0 and 1 directly.
        ASSERT_EQ(f->glyphCount(), 2);
        EXPECT_EQ(std::string(f->glyphAt(0).name.view()), "A");
        EXPECT_EQ(f->glyphAt(0).contours, pfb.glyphAt(0).contours);
        EXPECT_EQ(f->glyphAt(1).contours, pfb.glyphAt(1).contours);
        EXPECT_EQ(f->glyphAt(0).advance, 600);
        EXPECT_EQ(f->yMax, 100);
    }
    // Lines are stored as cubics: the start point plus three points for each of the four sides, 1
    // + 4 * 3 = 13. The side drawn by closepath counts as well.
    EXPECT_EQ(pfb.glyphAt(0).pointCount(), 13);
}

TEST(Type1Reader, InstalledFontReadsTheSameFromItsTwoForms) {
    TempDir dir;
    std::string pfb = makeType1File("NimbusSans-Regular", dir, ".pfb");
    std::string pfa = makeType1File("NimbusSans-Regular", dir, ".pfa");
    // An empty path means the file could not be made. That fails the test instead of skipping it,
    // so an incomplete setup does not pass unnoticed.
    if (pfb.empty() || pfa.empty()) {
        GTEST_FAIL() << "the URW fonts or t1utils are not installed: " << kSetupInstallsFonts;
    }
    FontFile a(pfb.c_str(), 0), b(pfa.c_str(), 0);
    ASSERT_FALSE(a.failed());
    ASSERT_FALSE(b.failed());
    EXPECT_EQ(std::string(a.name.view()), "NimbusSans-Regular");
    ASSERT_EQ(a.glyphCount(), b.glyphCount());
    // Compared index by index: both forms must give the glyphs in the same order, not merely the
    // same set.
    for (int32_t i = 0; i < a.glyphCount(); ++i) {
        EXPECT_EQ(a.glyphAt(i).charCode, b.glyphAt(i).charCode);
        EXPECT_EQ(a.glyphAt(i).contours, b.glyphAt(i).contours);
    }
    // The standard encoding: eacute at 233, quoteright at 39, nothing at 146.
    ASSERT_NE(a.glyph(233), nullptr);
    EXPECT_EQ(std::string(a.glyph(233)->name.view()), "eacute");
    // Two names stand at 39; the font keeps both in the order of its charstrings.
    std::vector<std::string> at39;
    for (const GlyphOutline& g : a.glyphs)
        if (g.charCode == 39) at39.emplace_back(g.name.view());
    // Sorted because the order of the charstrings belongs to the installed font, and the expected
    // list must not depend on it.
    std::sort(at39.begin(), at39.end());
    EXPECT_EQ(at39, (std::vector<std::string>{"quoteright", "quotesingle"}));
    // The standard table lists quoteright at 39 and again at 146, yet the glyph is placed only at
    // its first code. This differs from a font's own encoding, where a name at two codes gives two
    // glyphs.
    EXPECT_EQ(a.glyph(146), nullptr);
    EXPECT_EQ(std::string(a.glyph(65)->name.view()), "A");
    EXPECT_EQ(a.glyph(65)->advance, 667);
}

TEST(Type1Reader, Encodings) {
    // The order matters, since the expected codes follow it. Euro has no place in the standard
    // result, so seven charstrings give six glyphs there.
    const std::vector<std::pair<std::string, std::string>> glyphs = {
        {"A", kSquare},           {"a", kSquare},     {"eacute", kSquare}, {"quoteright", kSquare},
        {"quotesingle", kSquare}, {"grave", kSquare}, {"Euro", kSquare}};
    // All 256 codes get an explicit entry, 255 of them /.notdef and only 200 naming A. The
    // expected {200} shows that .notdef entries make no glyphs and that entries far down the list
    // still count.
    std::string all = "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n";
    for (int c = 0; c < 256; ++c) all += "dup " + std::to_string(c) + (c == 200 ? " /A" : " /.notdef") + " put\n";
    all += "readonly def";
    struct Case {
        const char* what;
        std::string encoding;
        int32_t kind;
        std::vector<int32_t> codes; // in the order of the glyphs kept
    } cases[] = {
        {"standard", "/Encoding StandardEncoding def", kStandardEncoding, {65, 97, 233, 39, 39, 96}},
        {"nothing declared", "", kStandardEncoding, {65, 97, 233, 39, 39, 96}},
        {"Latin-1", "/Encoding ISOLatin1Encoding def", kISOLatin1Encoding, {65, 97, 39}},
        {"own",
         "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 65 /A put\ndup 97 /a put\n"
         "dup 300 /Euro put\nreadonly def",
         kOwnEncoding,
         {65, 97}},
        {"own, every code listed", all, kOwnEncoding, {200}},
        // PostScript needs no blank before "/"; comments and strings hold no entries; a name at two codes is a
        // glyph at both, the second after the charstrings.
        {"own, written tightly",
         "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 65/A put\n% dup 66/a put\n"
         "(dup 67 /eacute put \\) dup 68 /grave put) pop\ndup 97/a put dup 98/A put\nreadonly def",
         kOwnEncoding,
         {65, 97, 98}},
    };
    // In the tightly written case the backslash escapes the first closing parenthesis, so the
    // PostScript string runs on past "dup 68 /grave put". A scanner that ended the string there
    // would add a glyph at 68. In the "own" case code 300 lies outside 0 to 255, so Euro is
    // dropped.
    qx::test::eachCase(cases, [&](const Case& c) {
        CraftedType1 crafted;
        crafted.encoding = c.encoding;
        crafted.charStrings = glyphs;
        for (bool binary : {true, false}) {
            FontFile font;
            readType1(font, binary ? crafted.pfb() : crafted.pfa());
            ASSERT_FALSE(font.failed()) << c.what;
            EXPECT_EQ(font.encoding, c.kind) << c.what;
            std::vector<int32_t> got;
            for (const GlyphOutline& g : font.glyphs) got.push_back(g.charCode);
            // Comparing the whole vector checks count, order and codes at once: a dropped glyph
            // that slipped in, or a second 39 that was lost, would both show.
            EXPECT_EQ(got, c.codes) << c.what << (binary ? " pfb" : " pfa");
        }
    });
}

TEST(Type1Reader, AccentedCharactersFindTheirPartsByStandardEncodingName) {
    CraftedType1 crafted;
    // The font's own encoding places neither dotlessi nor caron, and puts otilde at 245, where StandardEncoding has
    // dotlessi.
    crafted.encoding = "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 236/igrave put\n"
                       "dup 154/scaron put\ndup 245/otilde put\ndup 115/s put\nreadonly def";
    // The operands of seac are the accent's side bearing, its x and y offset, the code of the base
    // and the code of the accent. For igrave they are 60, 10, 0, 245 (dotlessi) and 193 (grave).
    crafted.charStrings = {
        {"s", "20 500 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar"},
        {"dotlessi", "30 250 hsbw 0 0 rmoveto 0 400 rlineto closepath endchar"},
        {"caron", "40 300 hsbw 0 500 rmoveto 50 50 rlineto closepath endchar"},
        {"grave", "60 300 hsbw 0 500 rmoveto 20 50 rlineto closepath endchar"},
        {"otilde", "0 500 hsbw 0 0 rmoveto 9 9 rlineto closepath endchar"},
        {"igrave", "30 250 hsbw 60 10 0 245 193 seac"},
        {"scaron", "20 500 hsbw 40 30 0 115 207 seac"},
    };
    FontFile font;
    readType1(font, crafted.pfb());
    ASSERT_FALSE(font.failed()) << font.readError().text();
    // Seven charstrings go in. dotlessi, caron and grave have no code in this font, so they are
    // available to seac but do not appear among the glyphs.
    EXPECT_EQ(font.glyphCount(), 4); // s, otilde, igrave, scaron: the parts are kept but not encoded
    const GlyphOutline* igrave = font.glyph(236);
    ASSERT_NE(igrave, nullptr);
    ASSERT_EQ(igrave->contours.count(), 2);
    EXPECT_EQ(igrave->contours[0][0], GlyphPoint(30, 0, 1));        // dotlessi, not otilde
    EXPECT_EQ(igrave->contours[1][0], GlyphPoint(10 + 30, 500, 1)); // grave at 10 - 60 + 30 + its 60
    EXPECT_EQ(igrave->advance, 250);
    const GlyphOutline* scaron = font.glyph(154);
    ASSERT_NE(scaron, nullptr);
    ASSERT_EQ(scaron->contours.count(), 2);
    // The accent's origin is its offset less its side bearing plus the composite's own: 30 - 40 +
    // 20 = 10. caron starts 40 to the right of that, at 50.
    EXPECT_EQ(scaron->contours[1][0], GlyphPoint(30 - 40 + 20 + 40, 500, 1));
    // The box is the drawn glyphs': the parts placed by seac do not widen it.
    EXPECT_EQ(font.yMax, 100);
}

// A font made with t1asm from tests/data/fonts/crafted/wild.t1asm (the oracle test compares it with FreeType).
TEST(Type1Reader, CraftedWildFont) {
    FontFile font((std::string(QX_TEST_DATA) + "/fonts/crafted/wild.pfb").c_str(), 0);
    ASSERT_FALSE(font.failed()) << font.readError().text();
    EXPECT_EQ(std::string(font.name.view()), "Wild");
    EXPECT_EQ(font.encoding, kOwnEncoding);
    // "dup 65/A put" and "dup 71/A put": one glyph at both codes; the commented entry at 98 is none.
    ASSERT_NE(font.glyph(65), nullptr);
    ASSERT_NE(font.glyph(71), nullptr);
    // Equal outlines are compared by value, so this holds whether the two codes share one glyph or
    // have a copy each.
    EXPECT_EQ(font.glyph(71)->contours, font.glyph(65)->contours);
    EXPECT_EQ(font.glyph(98), nullptr);
    // igrave: the unencoded dotlessi (245 in StandardEncoding) and grave with its origin at -25 - 70 + 60.
    const GlyphOutline* igrave = font.glyph(69);
    ASSERT_NE(igrave, nullptr);
    ASSERT_EQ(igrave->contours.count(), 2);
    EXPECT_EQ(igrave->contours[0][0], GlyphPoint(60, 0, 1));
    EXPECT_EQ(igrave->contours[1][0], GlyphPoint(55, 550, 1));
    // Scaron: S and the unencoded caron.
    const GlyphOutline* scaron = font.glyph(70);
    ASSERT_NE(scaron, nullptr);
    ASSERT_EQ(scaron->contours.count(), 2);
    EXPECT_EQ(scaron->contours[1][0], GlyphPoint(115, 700, 1));
    // D: a width of 277.7 rounds to 278, a side bearing of 1/3 to 0; its lone move draws no contour.
    const GlyphOutline* d = font.glyph(72);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->advance, 278);
    EXPECT_EQ(d->lsb, 0);
    EXPECT_EQ(d->contours.count(), 1);
    EXPECT_EQ(d->contours[0][0], GlyphPoint(210, 0, 1));
}

TEST(Type1Reader, StandardEncodingTable) {
    const std::vector<EncodingEntry>& t = standardEncodingTable();
    ASSERT_EQ(t.size(), 258u);
    // Collects names in table order, which makes the order of two names at one code part of what
    // is checked: quoteright must stand before quotesingle at 39.
    auto nameAt = [&](int32_t code) {
        std::vector<std::string> names;
        for (const EncodingEntry& e : t)
            if (e.code == code) names.push_back(e.name);
        return names;
    };
    EXPECT_EQ(nameAt(39), (std::vector<std::string>{"quoteright", "quotesingle"}));
    EXPECT_EQ(nameAt(96), (std::vector<std::string>{"quoteleft", "grave"}));
    EXPECT_EQ(nameAt(146), (std::vector<std::string>{"quoteright"}));
    EXPECT_EQ(nameAt(141), (std::vector<std::string>{""}));
    EXPECT_EQ(nameAt(255), (std::vector<std::string>{"ydieresis"}));
    EXPECT_EQ(nameAt(173), (std::vector<std::string>{"sfthyphen"}));
    // The comparison looks at codes only, so entries with equal codes are allowed next to each
    // other in either order; the 258 entries include such pairs at 39 and 96.
    EXPECT_TRUE(std::is_sorted(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.code < b.code; }));
    EXPECT_EQ(isoLatin1EncodingTable().size(), 95u);
    // Accented characters name their parts by Adobe's StandardEncoding, which differs above 126.
    EXPECT_STREQ(standardEncodingName(194), "acute");
    EXPECT_STREQ(standardEncodingName(245), "dotlessi");
    EXPECT_STREQ(standardEncodingName(207), "caron");
    EXPECT_STREQ(standardEncodingName(39), "quoteright");
    EXPECT_STREQ(standardEncodingName(65), "A");
    // A code without a character gives null, as do 31 and 256 on either side of the table, so
    // callers have to test the result before using it as a string.
    EXPECT_EQ(standardEncodingName(176), nullptr);
    EXPECT_EQ(standardEncodingName(31), nullptr);
    EXPECT_EQ(standardEncodingName(256), nullptr);
}

TEST(Type1Reader, LenIVMinusOneLeavesGlyphsEmpty) {
    CraftedType1 crafted;
    // lenIV is the number of leading bytes dropped from each decrypted charstring, normally 4.
    // With -1 the glyph is still listed, but it keeps no outline and a zero advance although the
    // square declares 600.
    crafted.lenIV = -1;
    crafted.writeLenIV = true;
    crafted.charStrings = {{"A", kSquare}};
    FontFile font;
    readType1(font, crafted.pfb());
    ASSERT_EQ(font.glyphCount(), 1);
    EXPECT_EQ(font.glyphAt(0).contours.count(), 0);
    EXPECT_EQ(font.glyphAt(0).advance, 0);
}

TEST(Type1Reader, LenIVZeroAndSubroutines) {
    CraftedType1 crafted;
    crafted.lenIV = 0;
    crafted.writeLenIV = true;
    // The line is drawn by subroutine 4, the fifth entry, so the index in callsubr counts from
    // zero. The four before it only return; running one of them by mistake would lose the line.
    crafted.subrs = {"return", "return", "return", "return", "100 0 rlineto return"};
    crafted.charStrings = {{"A", "0 500 hsbw 0 0 rmoveto 4 callsubr closepath endchar"}};
    FontFile font;
    readType1(font, crafted.pfa());
    ASSERT_FALSE(font.failed());
    // One line from the subroutine and one from closepath: 1 + 2 * 3 = 7 points.
    EXPECT_EQ(font.glyphAt(0).pointCount(), 7);
    EXPECT_EQ(font.xMax, 100);
}

TEST(Type1Reader, StructuralFailures) {
    CraftedType1 good;
    good.charStrings = {{"A", kSquare}};
    std::vector<uint8_t> pfb = good.pfb();
    std::string clear = good.clearPart();
    CraftedType1 badLine = good;
    // The line still begins with "%", so it passes the check on the first byte and fails only at
    // the "%!" check, which has its own message number.
    badLine.firstLine = "%%Creator: someone";
    CraftedType1 manySubrs = good;
    manySubrs.subrs = {"return"};
    std::vector<uint8_t> subrsCut = manySubrs.pfb();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        ReadCode code;
        const char* message;
    } cases[] = {
        {"first byte a letter", {'H', 'e', 'l', 'l', 'o'}, ReadCode::kUnknownFormat, "Invalid Type 1 font (2)."},
        {"empty file", {}, ReadCode::kUnknownFormat, "Invalid Type 1 font (2)."},
        {"first line without %!", badLine.pfa(), ReadCode::kUnknownFormat, "Invalid Type 1 font (3)."},
        {"cut before eexec", std::vector<uint8_t>(clear.begin(), clear.end() - 20), ReadCode::kTruncated,
         "Unable to locate font outline data."},
        {"segment longer than the file", std::vector<uint8_t>(pfb.begin(), pfb.begin() + 200), ReadCode::kTruncated,
         kFontDamaged},
        {"segment type missing", {0x80}, ReadCode::kTruncated, kFontDamaged},
    };
    // The code and the text are both checked, since kTruncated covers several faults and only the
    // text tells a missing outline section from a damaged font.
    for (const Case& c : cases) {
        FontFile font;
        readType1(font, c.bytes);
        EXPECT_TRUE(font.failed()) << c.what;
        EXPECT_EQ(font.readError().code(), c.code) << c.what;
        EXPECT_STREQ(font.readError().text(), c.message) << c.what;
    }
}

// A declared count is a promise that may be false. Missing subroutines make the font damaged,
// while missing dictionary entries are harmless. The cases with 2147483647, the largest int32_t,
// show that neither count may be trusted as the number of entries present.
TEST(Type1Reader, CountsLargerThanTheirEntries) {
    struct Case {
        const char* what;
        std::string subrsCount, charStringsCount;
        int32_t error;
        int32_t glyphs;
    } cases[] = {
        {"subroutines promised but missing", "9", "", 1, 0},
        {"the largest subroutine count", "2147483647", "", 1, 0},
        // A dictionary may be declared larger than it is filled: it ends at its "end".
        {"roomy dictionary", "", "40", 0, 1},
        {"the largest dictionary", "", "2147483647", 0, 1},
    };
    for (const Case& c : cases) {
        CraftedType1 crafted;
        crafted.subrs = {"return"};
        crafted.charStrings = {{"A", kSquare}};
        crafted.subrsCount = c.subrsCount;
        crafted.charStringsCount = c.charStringsCount;
        for (bool binary : {true, false}) {
            FontFile font;
            readType1(font, binary ? crafted.pfb() : crafted.pfa());
            EXPECT_EQ(font.failed(), c.error != 0) << c.what;
            if (c.error) {
                EXPECT_EQ(font.readError().code(), ReadCode::kTruncated) << c.what;
                EXPECT_STREQ(font.readError().text(), kFontDamaged) << c.what;
            }
            EXPECT_EQ(font.glyphCount(), c.glyphs) << c.what;
        }
    }
}

TEST(Type1Reader, EveryCutOfAFontEndsCleanly) {
    CraftedType1 crafted;
    crafted.subrs = {"return", "return"};
    crafted.charStrings = {{"A", kSquare}, {"B", kSquare}};
    for (bool binary : {true, false}) {
        std::vector<uint8_t> bytes = binary ? crafted.pfb() : crafted.pfa();
        // Runs from the empty file up to one byte short of the whole font, so the cuts fall in the
        // header, the subroutines, the charstrings and the trailer alike.
        for (size_t n = 0; n < bytes.size(); ++n) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
            FontFile font;
            readType1(font, cut);
            // Any cut before the last glyph is complete loses data and must say so.
            if (font.glyphCount() < 2) {
                EXPECT_TRUE(font.failed()) << n << (binary ? " pfb" : " pfa");
            }
        }
    }
}

} // namespace
} // namespace qx
