// The readers against FreeType's unscaled, unhinted outlines of the installed fonts.
#ifdef QX_HAVE_FREETYPE

#include "shapes/fonts/FontFile.h"
#include "tests/shapes/fonts/FontTestSupport.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <string>
#include <vector>

namespace qx {
namespace {

using Contour = std::vector<GlyphPoint>;

class FreeTypeFace {
public:
    explicit FreeTypeFace(const std::string& path) {
        FT_Init_FreeType(&library_);
        if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) face_ = nullptr;
    }
    ~FreeTypeFace() {
        if (face_) FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    FT_Face face() const { return face_; }

    // Loads glyph index gi unscaled and unhinted; false when FreeType refuses it.
    bool load(FT_UInt gi) {
        return FT_Load_Glyph(face_, gi, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0;
    }

    std::vector<Contour> contours() const {
        std::vector<Contour> out;
        const FT_Outline& o = face_->glyph->outline;
        int first = 0;
        for (int c = 0; c < o.n_contours; ++c) {
            Contour contour;
            for (int i = first; i <= o.contours[c]; ++i)
                contour.push_back(GlyphPoint(static_cast<int32_t>(o.points[i].x), static_cast<int32_t>(o.points[i].y),
                                             FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON ? 1 : 0));
            out.push_back(contour);
            first = o.contours[c] + 1;
        }
        return out;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// The reader keeps a TrueType contour as the font's points plus a repeat of the first, turned to begin on the
// outline; FreeType's contour is brought into the same form.
Contour trueTypeForm(Contour c) {
    if (!c.empty() && !c[0].onCurve) {
        size_t n = c.size(), k = 0;
        while (k < n && !c[k].onCurve) ++k;
        Contour turned;
        if (k < n) {
            for (size_t i = 0; i < n; ++i) turned.push_back(c[(k + i) % n]);
        } else {
            turned.push_back(GlyphPoint((c[n - 1].x + c[0].x) / 2, (c[n - 1].y + c[0].y) / 2, 1));
            turned.insert(turned.end(), c.begin(), c.end());
        }
        c = turned;
    }
    if (!c.empty()) c.push_back(c[0]);
    return c;
}

// The reader keeps a Type 1 contour as its start point followed by cubic pieces, a line P-Q as (P off, Q off, Q on),
// closed back onto the start; FreeType keeps lines as single on-curve points and drops a last point equal to the
// first. FreeType's contour is brought into the reader's form.
Contour type1Form(const Contour& c) {
    Contour out;
    if (c.empty()) return out;
    size_t n = c.size();
    out.push_back(c[0]);
    size_t i = 0;
    while (i < n) {
        const GlyphPoint& p = c[i];
        const GlyphPoint& q = c[(i + 1) % n];
        if (q.onCurve) {
            out.push_back(GlyphPoint(p.x, p.y, 0));
            out.push_back(GlyphPoint(q.x, q.y, 0));
            out.push_back(GlyphPoint(q.x, q.y, 1));
            i += 1;
        } else {
            out.push_back(c[(i + 1) % n]);
            out.push_back(c[(i + 2) % n]);
            out.push_back(c[(i + 3) % n]);
            i += 3;
        }
    }
    return out;
}

std::vector<Contour> readerContours(const GlyphOutline& g) {
    std::vector<Contour> out;
    for (const GlyphContour& c : g.contours) out.emplace_back(c.begin(), c.end());
    return out;
}

std::string describe(const std::vector<Contour>& cs) {
    std::string s;
    for (const Contour& c : cs) {
        s += "{";
        for (const GlyphPoint& p : c)
            s += " " + std::to_string(p.x) + "," + std::to_string(p.y) + (p.onCurve ? "" : "*");
        s += " }";
    }
    return s;
}

class TrueTypeOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(TrueTypeOracle, CodesToTwoFiftyFiveMatchFreeType) {
    std::string path = installedFont(GetParam());
    if (path.empty()) {
        GTEST_FAIL() << GetParam() << " is not installed: " << kSetupInstallsFonts;
    }
    FontFile font(path.c_str(), 0);
    ASSERT_EQ(font.failed(), 0) << font.errorMessage;
    FreeTypeFace ft(path);
    ASSERT_NE(ft.face(), nullptr);
    // The reader keys glyphs by the font's first character map.
    ASSERT_EQ(FT_Set_Charmap(ft.face(), ft.face()->charmaps[0]), 0);
    EXPECT_EQ(font.xMin, ft.face()->bbox.xMin);
    EXPECT_EQ(font.yMin, ft.face()->bbox.yMin);
    EXPECT_EQ(font.xMax, ft.face()->bbox.xMax);
    EXPECT_EQ(font.yMax, ft.face()->bbox.yMax);
    int composites = 0;
    for (int32_t code = 32; code <= 255; ++code) {
        const GlyphOutline* g = font.glyph(code);
        ASSERT_NE(g, nullptr) << code;
        FT_UInt gi = FT_Get_Char_Index(ft.face(), static_cast<FT_ULong>(code));
        ASSERT_TRUE(ft.load(gi)) << code;
        if (FT_Load_Glyph(ft.face(), gi, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) == 0 &&
            ft.face()->glyph->format == FT_GLYPH_FORMAT_COMPOSITE)
            ++composites;
        ASSERT_TRUE(ft.load(gi)) << code;
        std::vector<Contour> expected;
        for (const Contour& c : ft.contours()) expected.push_back(trueTypeForm(c));
        std::vector<Contour> actual = readerContours(*g);
        EXPECT_EQ(actual, expected) << "code " << code << "\nreader:   " << describe(actual)
                                    << "\nfreetype: " << describe(expected);
        EXPECT_EQ(g->advance, ft.face()->glyph->metrics.horiAdvance) << code;
    }
    // The DejaVu fonts build their accented letters from components.
    if (std::string(GetParam()).find("DejaVu") != std::string::npos) {
        EXPECT_GT(composites, 20);
    }
}

INSTANTIATE_TEST_SUITE_P(InstalledFonts, TrueTypeOracle,
                         ::testing::Values("dejavu/DejaVuSans.ttf", "dejavu/DejaVuSansMono.ttf",
                                           "dejavu/DejaVuSerif-Bold.ttf", "liberation/LiberationSans-Regular.ttf",
                                           "liberation/LiberationSerif-Italic.ttf"),
                         [](const auto& info) {
                             std::string s = info.param;
                             std::string out;
                             for (char c : s.substr(s.find('/') + 1))
                                 if (std::isalnum(static_cast<unsigned char>(c))) out += c;
                             return out;
                         });

class Type1Oracle : public ::testing::TestWithParam<const char*> {};

TEST_P(Type1Oracle, EveryGlyphMatchesFreeType) {
    TempDir dir;
    std::string pfb = makeType1File(GetParam(), dir, ".pfb");
    if (pfb.empty()) {
        GTEST_FAIL() << GetParam() << " or t1utils is not installed: " << kSetupInstallsFonts;
    }
    FontFile font(pfb.c_str(), 0);
    ASSERT_EQ(font.failed(), 0) << font.errorMessage;
    ASSERT_GT(font.glyphCount(), 100);
    FreeTypeFace ft(pfb);
    ASSERT_NE(ft.face(), nullptr);
    for (int32_t i = 0; i < font.glyphCount(); ++i) {
        const GlyphOutline& g = font.glyphAt(i);
        std::string name(g.name.view());
        FT_UInt gi = FT_Get_Name_Index(ft.face(), name.c_str());
        ASSERT_NE(gi, 0u) << name;
        ASSERT_TRUE(ft.load(gi)) << name;
        std::vector<Contour> expected;
        for (const Contour& c : ft.contours()) expected.push_back(type1Form(c));
        std::vector<Contour> actual = readerContours(g);
        EXPECT_EQ(actual, expected) << name << "\nreader:   " << describe(actual)
                                    << "\nfreetype: " << describe(expected);
        EXPECT_EQ(g.advance, ft.face()->glyph->metrics.horiAdvance) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(InstalledFonts, Type1Oracle,
                         ::testing::Values("NimbusSans-Regular", "NimbusRoman-Italic", "D050000L", "StandardSymbolsPS"),
                         [](const auto& info) {
                             std::string out;
                             for (char c : std::string(info.param))
                                 if (std::isalnum(static_cast<unsigned char>(c))) out += c;
                             return out;
                         });

// Flex and hint replacement through the conventional subroutines 0 to 3, which FreeType runs and the reader
// recognises by number.
TEST(Type1Oracle, CraftedFlexAndHintReplacementMatchFreeType) {
    CraftedType1 crafted;
    crafted.subrs = {"3 0 callothersubr pop pop setcurrentpoint return", "0 1 callothersubr return",
                     "0 2 callothersubr return", "return", "10 20 hstem 30 40 vstem return"};
    crafted.charStrings = {
        {"A", "20 600 hsbw 100 100 rmoveto 1 callsubr 40 0 rmoveto 2 callsubr 10 10 rmoveto 2 callsubr 30 0 rmoveto "
              "2 callsubr 10 -10 rmoveto 2 callsubr 20 -10 rmoveto 2 callsubr 30 0 rmoveto 2 callsubr 20 10 rmoveto "
              "2 callsubr 50 260 100 0 callsubr 0 200 rlineto -160 0 rlineto closepath endchar"},
        {"B", "0 500 hsbw 4 1 3 callothersubr pop callsubr 50 50 rmoveto 100 hlineto 10 20 30 40 vhcurveto "
              "-50 -10 -20 -30 hvcurveto closepath 300 0 rmoveto 10 10 rlineto -20 0 rlineto closepath endchar"},
        {"C", "30 10 550 0 sbw 0 0 rmoveto 100 vlineto 50 0 50 50 0 50 rrcurveto closepath endchar"}};
    TempDir dir;
    std::string path = dir.write("crafted.pfb", crafted.pfb());
    FontFile font(path.c_str(), 0);
    ASSERT_EQ(font.failed(), 0) << font.errorMessage;
    FreeTypeFace ft(path);
    ASSERT_NE(ft.face(), nullptr);
    ASSERT_EQ(font.glyphCount(), 3);
    for (const GlyphOutline& g : font.glyphs) {
        std::string name(g.name.view());
        FT_UInt gi = FT_Get_Name_Index(ft.face(), name.c_str());
        ASSERT_TRUE(ft.load(gi)) << name;
        std::vector<Contour> expected;
        for (const Contour& c : ft.contours()) expected.push_back(type1Form(c));
        std::vector<Contour> actual = readerContours(g);
        EXPECT_EQ(actual, expected) << name << "\nreader:   " << describe(actual)
                                    << "\nfreetype: " << describe(expected);
        EXPECT_EQ(g.advance, ft.face()->glyph->metrics.horiAdvance) << name;
    }
}

} // namespace
} // namespace qx

#endif
