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

const char* const kSquare = "50 600 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto -100 0 rlineto closepath endchar";

void readType1(FontFile& font, const std::vector<uint8_t>& bytes) {
    Type1Reader reader(font);
    reader.readBytes(bytes.data(), bytes.size());
}

TEST(Type1Reader, BinaryAndTextFormsReadAlike) {
    CraftedType1 crafted;
    crafted.charStrings = {{"A", kSquare}, {"B", "0 500 hsbw 10 10 rmoveto 1 2 3 4 5 6 rrcurveto closepath endchar"}};
    FontFile pfb, pfa, capitals;
    readType1(pfb, crafted.pfb());
    readType1(pfa, crafted.pfa());
    readType1(capitals, crafted.pfa(true));
    for (const FontFile* f : {&pfb, &pfa, &capitals}) {
        ASSERT_EQ(f->failed(), 0);
        EXPECT_EQ(std::string(f->name.view()), "Crafted");
        EXPECT_EQ(f->encoding, kStandardEncoding);
        ASSERT_EQ(f->glyphCount(), 2);
        EXPECT_EQ(std::string(f->glyphAt(0).name.view()), "A");
        EXPECT_EQ(f->glyphAt(0).contours, pfb.glyphAt(0).contours);
        EXPECT_EQ(f->glyphAt(1).contours, pfb.glyphAt(1).contours);
        EXPECT_EQ(f->glyphAt(0).advance, 600);
        EXPECT_EQ(f->yMax, 100);
    }
    EXPECT_EQ(pfb.glyphAt(0).pointCount(), 13);
}

TEST(Type1Reader, InstalledFontReadsTheSameFromItsTwoForms) {
    TempDir dir;
    std::string pfb = makeType1File("NimbusSans-Regular", dir, ".pfb");
    std::string pfa = makeType1File("NimbusSans-Regular", dir, ".pfa");
    if (pfb.empty() || pfa.empty()) {
        GTEST_FAIL() << "the URW fonts or t1utils are not installed: " << kSetupInstallsFonts;
    }
    FontFile a(pfb.c_str(), 0), b(pfa.c_str(), 0);
    ASSERT_EQ(a.failed(), 0);
    ASSERT_EQ(b.failed(), 0);
    EXPECT_EQ(std::string(a.name.view()), "NimbusSans-Regular");
    ASSERT_EQ(a.glyphCount(), b.glyphCount());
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
    std::sort(at39.begin(), at39.end());
    EXPECT_EQ(at39, (std::vector<std::string>{"quoteright", "quotesingle"}));
    EXPECT_EQ(a.glyph(146), nullptr);
    EXPECT_EQ(std::string(a.glyph(65)->name.view()), "A");
    EXPECT_EQ(a.glyph(65)->advance, 667);
}

TEST(Type1Reader, Encodings) {
    const std::vector<std::pair<std::string, std::string>> glyphs = {
        {"A", kSquare},           {"a", kSquare},     {"eacute", kSquare}, {"quoteright", kSquare},
        {"quotesingle", kSquare}, {"grave", kSquare}, {"Euro", kSquare}};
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
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        CraftedType1 crafted;
        crafted.encoding = c.encoding;
        crafted.charStrings = glyphs;
        for (bool binary : {true, false}) {
            FontFile font;
            readType1(font, binary ? crafted.pfb() : crafted.pfa());
            ASSERT_EQ(font.failed(), 0) << c.what;
            EXPECT_EQ(font.encoding, c.kind) << c.what;
            std::vector<int32_t> got;
            for (const GlyphOutline& g : font.glyphs) got.push_back(g.charCode);
            EXPECT_EQ(got, c.codes) << c.what << (binary ? " pfb" : " pfa");
        }
    });
}

TEST(Type1Reader, StandardEncodingTable) {
    const std::vector<EncodingEntry>& t = standardEncodingTable();
    ASSERT_EQ(t.size(), 258u);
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
    EXPECT_TRUE(std::is_sorted(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.code < b.code; }));
    EXPECT_EQ(isoLatin1EncodingTable().size(), 95u);
    EXPECT_STREQ(accentNameForCode(194), "acute");
    EXPECT_EQ(accentNameForCode(176), nullptr);
}

TEST(Type1Reader, LenIVMinusOneLeavesGlyphsEmpty) {
    CraftedType1 crafted;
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
    crafted.subrs = {"return", "return", "return", "return", "100 0 rlineto return"};
    crafted.charStrings = {{"A", "0 500 hsbw 0 0 rmoveto 4 callsubr closepath endchar"}};
    FontFile font;
    readType1(font, crafted.pfa());
    ASSERT_EQ(font.failed(), 0);
    EXPECT_EQ(font.glyphAt(0).pointCount(), 7);
    EXPECT_EQ(font.xMax, 100);
}

TEST(Type1Reader, StructuralFailures) {
    CraftedType1 good;
    good.charStrings = {{"A", kSquare}};
    std::vector<uint8_t> pfb = good.pfb();
    std::string clear = good.clearPart();
    CraftedType1 badLine = good;
    badLine.firstLine = "%%Creator: someone";
    CraftedType1 manySubrs = good;
    manySubrs.subrs = {"return"};
    std::vector<uint8_t> subrsCut = manySubrs.pfb();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"first byte a letter", {'H', 'e', 'l', 'l', 'o'}, "Invalid Type 1 font (2)."},
        {"empty file", {}, "Invalid Type 1 font (2)."},
        {"first line without %!", badLine.pfa(), "Invalid Type 1 font (3)."},
        {"cut before eexec", std::vector<uint8_t>(clear.begin(), clear.end() - 20),
         "Unable to locate font outline data."},
        {"segment longer than the file", std::vector<uint8_t>(pfb.begin(), pfb.begin() + 200), kFontDamaged},
    };
    for (const Case& c : cases) {
        FontFile font;
        readType1(font, c.bytes);
        EXPECT_EQ(font.failed(), 1) << c.what;
        EXPECT_STREQ(font.errorMessage, c.message) << c.what;
    }
}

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
            EXPECT_EQ(font.failed(), c.error) << c.what;
            if (c.error) {
                EXPECT_STREQ(font.errorMessage, kFontDamaged) << c.what;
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
        for (size_t n = 0; n < bytes.size(); ++n) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
            FontFile font;
            readType1(font, cut);
            // Any cut before the last glyph is complete loses data and must say so.
            if (font.glyphCount() < 2) {
                EXPECT_EQ(font.failed(), 1) << n << (binary ? " pfb" : " pfa");
            }
        }
    }
}

} // namespace
} // namespace qx
