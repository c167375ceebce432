#include "shapes/fonts/FontFile.h"
#include "scene/core/Diagnostics.h"
#include "tests/shapes/fonts/FontTestSupport.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qx {
namespace {

CraftedTrueType smallTrueType() {
    CraftedTrueType crafted;
    crafted.glyphs = {{}, simpleGlyphData({{{10, 10, true}, {50, 80, false}, {90, 10, true}}})};
    crafted.cmapSubtable = cmapFormat0({{65, 1}});
    return crafted;
}

CraftedType1 smallType1() {
    CraftedType1 crafted;
    crafted.charStrings = {{"A", "50 600 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar"}};
    return crafted;
}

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
        EXPECT_EQ(font.failed(), 0) << c.file;
        ASSERT_NE(font.glyph(65), nullptr) << c.file;
    });
}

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
        EXPECT_EQ(font.failed(), 0) << name;
        EXPECT_EQ(font.bboxHeight(), 0) << name;
    }
}

TEST(FontFile, FilesThatCannotBeReadAreReported) {
    TempDir dir;
    // A directory named like a font is no regular file either.
    std::string folder = dir.path() + "/folder.pfa";
    std::filesystem::create_directory(folder);
    for (const std::string& path : {dir.path() + "/missing.ttf", dir.path() + "/missing.pfb", folder}) {
        FontFile font(path.c_str(), 0);
        EXPECT_EQ(font.failed(), 1) << path;
        EXPECT_STREQ(font.errorMessage, "Unable to open file for reading.") << path;
    }
}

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
        EXPECT_EQ(font.failed(), 1) << name;
        EXPECT_STREQ(font.errorMessage, kFontEmptyBox) << name;
    }
}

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
    EXPECT_FALSE(early == late);
    EXPECT_EQ(early.points(), late.points());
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
