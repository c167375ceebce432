/*
 * Checks that a font file goes to the right reader, fails with the right code and text, and prints
 * nothing unasked. Small fonts are built in memory by smallTrueType and smallType1, spoiled in one
 * respect where a failure is wanted, written to a temporary folder and opened through FontFile,
 * while DiagnosticsCapture collects what is printed. The last test leaves files aside and checks
 * how GlyphContours keeps contours as runs of one point block.
 */
#include "shapes/fonts/FontFile.h"
#include "scene/core/Diagnostics.h"
#include "tests/shapes/fonts/FontTestSupport.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace qx {
namespace {

// Glyph 0 is empty and glyph 1 has three points, the middle one off the curve. The map sends code
// 65 to glyph 1, so glyph(65) finds it.
CraftedTrueType smallTrueType() {
    CraftedTrueType crafted;
    crafted.glyphs = {{}, simpleGlyphData({{{10, 10, true}, {50, 80, false}, {90, 10, true}}})};
    crafted.cmapSubtable = cmapFormat0({{65, 1}});
    return crafted;
}

// hsbw puts the pen at x 50, the side bearing; the lines then run to (150,0) and (150,100) before
// the path closes. The name A gives the glyph code 65, as in smallTrueType.
CraftedType1 smallType1() {
    CraftedType1 crafted;
    crafted.charStrings = {{"A", "50 600 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar"}};
    return crafted;
}

// Code 65 exists in both small fonts, so one lookup shows for either reader that glyphs were
// really loaded.
TEST(FontFile, ReaderIsChosenByExtensionInAnyCase) {
    TempDir dir;
    std::vector<uint8_t> ttf = smallTrueType().build();
    std::vector<uint8_t> pfb = smallType1().pfb();
    std::vector<uint8_t> pfa = smallType1().pfa();
    struct Case {
        const char* file;
        const std::vector<uint8_t>* bytes;
        int32_t kind;
    } cases[] = {{"a.ttf", &ttf, kFontTrueType}, {"b.TTF", &ttf, kFontTrueType}, {"c.TtF", &ttf, kFontTrueType},
                 {"d.pfb", &pfb, kFontType1},    {"e.PFB", &pfb, kFontType1},    {"f.pfa", &pfa, kFontType1},
                 {"g.PFA", &pfa, kFontType1}};
    qx::test::eachCase(cases, [&](const Case& c) {
        std::string path = dir.write(c.file, *c.bytes);
        DiagnosticsCapture capture;
        FontFile font(path.c_str(), 0);
        EXPECT_EQ(capture.errors(), "") << c.file;
        EXPECT_EQ(font.kind, c.kind) << c.file;
        EXPECT_FALSE(font.failed()) << c.file;
        ASSERT_NE(font.glyph(65), nullptr) << c.file;
    });
}

// The type comes from what follows the last dot of the file's own name: font.ttf.bak is not taken
// as TrueType, and the dot in dotted.dir does not count. An unknown type is reported in print and
// leaves an empty font, but failed() stays false.
TEST(FontFile, UnrecognizedExtensionLoadsNothingAndSaysSo) {
    TempDir dir;
    std::vector<uint8_t> ttf = smallTrueType().build();
    for (const char* name : {"font.otf", "font", "font.ttf.bak", "dotted.dir/font"}) {
        std::string path = dir.path() + "/" + name;
        DiagnosticsCapture capture;
        FontFile font(path.c_str(), 0);
        EXPECT_EQ(capture.errors(), "Unrecognized font file type: " + path + "\n");
        EXPECT_EQ(font.kind, kFontNone) << name;
        EXPECT_EQ(font.glyphCount(), 0) << name;
        EXPECT_FALSE(font.failed()) << name;
        EXPECT_EQ(font.bboxHeight(), 0) << name;
    }
}

// Each way a font file fails gives its code and the reader's own message, word for word as it has always been.
TEST(FontFile, EachFailureHasItsCodeAndItsMessage) {
    TempDir dir;
    for (const char* folder : {"/folder.pfa", "/folder.ttf"})
        ASSERT_TRUE(std::filesystem::create_directory(dir.path() + folder));
    // Opening a pipe for reading normally waits for a writer, so a reader that did not refuse it
    // could hang the test.
    ASSERT_EQ(::mkfifo((dir.path() + "/pipe.ttf").c_str(), 0600), 0);
    // Sparse: a size past the limit costs no disk.
    for (const char* huge : {"/huge.ttf", "/huge.pfb"}) {
        // The stream is a temporary, closed at the end of this statement, so the file exists
        // before resize_file grows it to one byte past the limit.
        std::ofstream(dir.path() + huge).put('\0');
        std::filesystem::resize_file(dir.path() + huge, kMaxFontFileBytes + 1);
    }
    std::vector<uint8_t> ttf = smallTrueType().build();
    dir.write("cut.ttf", std::vector<uint8_t>(ttf.begin(), ttf.begin() + static_cast<long>(ttf.size() / 2)));
    CraftedTrueType noGlyf = smallTrueType();
    noGlyf.omit = {"glyf"};
    dir.write("noglyf.ttf", noGlyf.build());
    CraftedTrueType flat = smallTrueType();
    flat.box[1] = flat.box[3] = 5;
    dir.write("flat.ttf", flat.build());
    dir.write("empty.ttf", {});
    dir.write("empty.pfb", {});
    dir.write("text.pfb", {'H', 'e', 'l', 'l', 'o'});
    CraftedType1 badLine = smallType1();
    badLine.firstLine = "%%Creator: someone";
    dir.write("badline.pfa", badLine.pfa());
    const std::string clear = smallType1().clearPart();
    // Leaves off the last 20 characters of the clear part and the data after it, so the reader
    // cannot find where the outlines start.
    dir.write("noeexec.pfa", std::vector<uint8_t>(clear.begin(), clear.end() - 20));
    std::vector<uint8_t> pfb = smallType1().pfb();
    dir.write("cut.pfb", std::vector<uint8_t>(pfb.begin(), pfb.begin() + 200));

    // Several failures share this text; a file that is too large differs from a missing one by its
    // code alone, so both are checked.
    const char* const kOpen = "Unable to open file for reading.";
    const char* const kDamaged = "Font data is truncated or damaged.";
    struct Case {
        const char* file;
        ReadCode code;
        const char* message;
    } cases[] = {
        {"missing.ttf", ReadCode::kCannotOpen, kOpen},
        {"missing.pfb", ReadCode::kCannotOpen, kOpen},
        {"folder.pfa", ReadCode::kCannotOpen, kOpen},
        {"folder.ttf", ReadCode::kCannotOpen, kOpen},
        {"pipe.ttf", ReadCode::kCannotOpen, kOpen},
        {"huge.ttf", ReadCode::kTooLarge, kOpen},
        {"huge.pfb", ReadCode::kTooLarge, kOpen},
        {"empty.ttf", ReadCode::kTruncated, kDamaged},
        {"cut.ttf", ReadCode::kTruncated, kDamaged},
        {"noglyf.ttf", ReadCode::kUnsupported, "Font lacks a required table."},
        {"flat.ttf", ReadCode::kDamaged, "Font has an empty bounding box."},
        {"empty.pfb", ReadCode::kUnknownFormat, "Invalid Type 1 font (2)."},
        {"text.pfb", ReadCode::kUnknownFormat, "Invalid Type 1 font (2)."},
        {"badline.pfa", ReadCode::kUnknownFormat, "Invalid Type 1 font (3)."},
        {"noeexec.pfa", ReadCode::kTruncated, "Unable to locate font outline data."},
        {"cut.pfb", ReadCode::kTruncated, kDamaged},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        DiagnosticsCapture capture;
        FontFile font((dir.path() + "/" + c.file).c_str(), 0);
        EXPECT_TRUE(font.failed()) << c.file;
        // Comparing names instead of codes makes a failed check readable.
        EXPECT_STREQ(readCodeName(font.readError().code()), readCodeName(c.code)) << c.file;
        EXPECT_STREQ(font.readError().text(), c.message) << c.file;
        // The reason is the caller's to tell: the readers print nothing of it themselves.
        EXPECT_EQ(capture.errors(), "") << c.file;
        EXPECT_EQ(capture.output(), "") << c.file;
    });
}

// Two fonts reach the same error: a TrueType box whose lower and upper values are equal, giving a
// height of 5 - 5 = 0, and a Type 1 font that declares a lenIV of -1.
TEST(FontFile, AFontWithoutHeightIsAnError) {
    TempDir dir;
    CraftedTrueType flat = smallTrueType();
    flat.box[1] = flat.box[3] = 5;
    CraftedType1 noOutlines = smallType1();
    noOutlines.lenIV = -1;
    noOutlines.writeLenIV = true;
    for (const auto& [name, bytes] :
         {std::pair<std::string, std::vector<uint8_t>>{"flat.ttf", flat.build()}, {"empty.pfb", noOutlines.pfb()}}) {
        FontFile font(dir.write(name, bytes).c_str(), 0);
        EXPECT_TRUE(font.failed()) << name;
        EXPECT_EQ(font.readError().code(), ReadCode::kDamaged) << name;
        EXPECT_STREQ(font.readError().text(), kFontEmptyBox) << name;
    }
}

// Two glyphs share code 39: lookup by code returns the one added first, while glyphAt reaches the
// second by position. The slash before a name is dropped, and a code that no glyph has gives null.
TEST(FontFile, GlyphLookupTakesTheFirstOfACode) {
    FontFile font;
    font.glyphs.append(GlyphOutline(39, "/quoteright"));
    font.glyphs.append(GlyphOutline(39, "quotesingle"));
    ASSERT_NE(font.glyph(39), nullptr);
    EXPECT_EQ(std::string(font.glyph(39)->name.view()), "quoteright");
    EXPECT_EQ(font.glyph(40), nullptr);
    EXPECT_EQ(std::string(font.glyphAt(1).name.view()), "quotesingle");
}

TEST(FontFile, DiagnosticsAreSilentUnlessSwitchedOn) {
    std::string ttf = installedFont("dejavu/DejaVuSans.ttf");
    TempDir dir;
    std::string pfb = dir.write("small.pfb", smallType1().pfb());
    std::string pfa = dir.write("small.pfa", smallType1().pfa());
    for (const std::string& path : {ttf, pfb, pfa}) {
        if (path.empty()) continue;
        // The switch outlives the font, so it is set before each read and put back to 0
        // afterwards; otherwise later tests would print too.
        setFontDebug(0);
        DiagnosticsCapture capture;
        { FontFile font(path.c_str(), 0); }
        EXPECT_EQ(capture.output(), "") << path;

        setFontDebug(1);
        capture.clear();
        { FontFile font(path.c_str(), 0); }
        std::string out = capture.output();
        setFontDebug(0);
        bool trueType = path == ttf;
        EXPECT_NE(out.find(trueType ? "Parsing 'glyf' table:" : "TYPE 1 SEGMENT HEADER"), std::string::npos) << path;
        if (!trueType) {
            // This text comes from the glyph program in smallType1, so finding it shows that the
            // program was decoded before printing.
            EXPECT_NE(out.find(" hsbw 0 0 rmoveto"), std::string::npos) << path;
        }
    }
}

TEST(GlyphContours, ContoursAreRunsOfOneBlockThroughCopiesAndClearing) {
    // Eight contours of one to four points, more than the starts kept in place.
    GlyphContours contours;
    std::vector<std::vector<GlyphPoint>> expected;
    for (int32_t c = 0; c < 8; ++c) {
        contours.addContour();
        expected.emplace_back();
        // Contour c gets c % 4 + 1 points, so the eight hold 1, 2, 3, 4, 1, 2, 3 and 4, or 20 in
        // all. The copied third contour adds 3 and the empty one none, which gives the 23 checked
        // below.
        for (int32_t j = 0; j <= c % 4; ++j) {
            contours.addPoint(GlyphPoint(c, j, static_cast<uint8_t>(j % 2)));
            expected.back().emplace_back(c, j, static_cast<uint8_t>(j % 2));
        }
    }
    // A contour copied from the glyph's own block while the block grows.
    const GlyphContour third = contours[2];
    contours.addContour(third.data(), third.count());
    expected.push_back(expected[2]);
    // An empty contour at the end.
    contours.addContour();
    expected.emplace_back();
    // Spells the contours out as separate lists, so a wrong cut between contours shows even when
    // the points are right.
    auto runs = [](const GlyphContours& g) {
        std::vector<std::vector<GlyphPoint>> out;
        for (const GlyphContour& c : g) out.emplace_back(c.begin(), c.end());
        return out;
    };
    EXPECT_EQ(runs(contours), expected);
    EXPECT_EQ(contours.pointCount(), 23);
    GlyphContours copy = contours;
    EXPECT_EQ(copy, contours);
    EXPECT_EQ(runs(copy), expected);
    // The same points cut into other runs are another outline.
    GlyphContours early, late;
    early.addContour(contours.points().data(), 1);
    early.addContour(contours.points().data() + 1, 2);
    late.addContour(contours.points().data(), 2);
    late.addContour(contours.points().data() + 2, 1);
    // Three equal points are cut 1 + 2 and 2 + 1, so equality must look at the cuts as well, while
    // points() compares the blocks alone.
    EXPECT_FALSE(early == late);
    EXPECT_EQ(early.points(), late.points());
    // Clearing and refilling the copy must leave the original alone, which the last check
    // confirms.
    copy.clear();
    EXPECT_EQ(copy.count(), 0);
    EXPECT_EQ(copy.pointCount(), 0);
    copy.addContour();
    copy.addPoint(GlyphPoint(5, 6, 1));
    EXPECT_EQ(runs(copy), (std::vector<std::vector<GlyphPoint>>{{GlyphPoint(5, 6, 1)}}));
    EXPECT_EQ(runs(contours), expected);
}

} // namespace
} // namespace qx
