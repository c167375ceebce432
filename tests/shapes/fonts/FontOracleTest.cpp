// The readers against FreeType's unscaled, unhinted outlines of the installed fonts.
#ifdef QX_HAVE_FREETYPE

#include "shapes/fonts/ConvertGlyphOutline.h"
#include "shapes/fonts/FontFile.h"
#include "tests/shapes/fonts/FontTestSupport.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <filesystem>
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
// outline where it has an on-curve point; FreeType's contour is brought into the same form.
Contour trueTypeForm(Contour c) {
    if (!c.empty() && !c[0].onCurve) {
        size_t n = c.size(), k = 0;
        while (k < n && !c[k].onCurve) ++k;
        if (k < n) {
            Contour turned;
            for (size_t i = 0; i < n; ++i) turned.push_back(c[(k + i) % n]);
            c = turned;
        }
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
    ASSERT_FALSE(font.failed()) << font.readError().text();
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

// A TrueType contour without any on-curve point starts halfway between its last and first control points. Where
// their sum is odd that start lies on a half unit: the conversion places it exactly, as FreeType does once an
// outline is scaled (here: doubled, decomposed, halved). The italic DejaVu Serif faces draw six, nine, the colon
// and the masculine ordinal with such contours.
TEST(TrueTypeOracle, ContoursOfControlPointsOnlyStartAtTheExactMidpoint) {
    int32_t checked = 0, halves = 0;
    bool installed = false;
    for (const char* file : {"dejavu/DejaVuSerif-BoldItalic.ttf", "dejavu/DejaVuSerif-Italic.ttf"}) {
        std::string path = installedFont(file);
        if (path.empty()) continue;
        installed = true;
        FontFile font(path.c_str(), 0);
        ASSERT_FALSE(font.failed()) << font.readError().text();
        FreeTypeFace ft(path);
        ASSERT_EQ(FT_Set_Charmap(ft.face(), ft.face()->charmaps[0]), 0);
        for (int32_t code = 32; code <= 255; ++code) {
            const GlyphOutline* g = font.glyph(code);
            if (g == nullptr) continue;
            InputProfile2 curves;
            convertGlyphOutline(font, *g, curves, 1.0f);
            ASSERT_EQ(curves.curveCount(), g->contours.count()) << code;
            ASSERT_TRUE(ft.load(FT_Get_Char_Index(ft.face(), static_cast<FT_ULong>(code)))) << code;
            FT_Outline& outline = ft.face()->glyph->outline;
            // FreeType moves the italic faces' outlines by the difference between their side bearing and their
            // left edge; the comparison takes the reader's points as they are and FreeType's moved back.
            std::vector<Point2> shift;
            for (int c = 0, first = 0; c < outline.n_contours; first = outline.contours[c++] + 1)
                shift.push_back(Point2(g->contours[c][0].x - static_cast<double>(outline.points[first].x),
                                       g->contours[c][0].y - static_cast<double>(outline.points[first].y)));
            for (int i = 0; i < outline.n_points; ++i) {
                outline.points[i].x *= 2;
                outline.points[i].y *= 2;
            }
            std::vector<Point2> starts;
            FT_Outline_Funcs funcs = {};
            funcs.move_to = [](const FT_Vector* to, void* user) {
                static_cast<std::vector<Point2>*>(user)->push_back(Point2(to->x / 2.0, to->y / 2.0));
                return 0;
            };
            funcs.line_to = [](const FT_Vector*, void*) { return 0; };
            funcs.conic_to = [](const FT_Vector*, const FT_Vector*, void*) { return 0; };
            funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void*) { return 0; };
            ASSERT_EQ(FT_Outline_Decompose(&outline, &funcs, &starts), 0) << code;
            ASSERT_EQ(starts.size(), static_cast<size_t>(g->contours.count())) << code;
            for (int32_t c = 0; c < g->contours.count(); ++c) {
                if (g->contours[c][0].onCurve) continue;
                const Point2& start = curves.curve(c).segment(0).points()[0];
                Point2 expected = starts[static_cast<size_t>(c)] + shift[static_cast<size_t>(c)];
                EXPECT_EQ(start.x, expected.x) << code << " contour " << c;
                EXPECT_EQ(start.y, expected.y) << code << " contour " << c;
                ++checked;
                if (start.x != std::floor(start.x) || start.y != std::floor(start.y)) ++halves;
            }
        }
    }
    if (!installed) {
        GTEST_SKIP() << "the italic DejaVu Serif faces are not installed";
    }
    EXPECT_GE(checked, 4);
    EXPECT_GE(halves, 3);
}

class Type1Oracle : public ::testing::TestWithParam<const char*> {};

TEST_P(Type1Oracle, EveryGlyphMatchesFreeType) {
    TempDir dir;
    std::string pfb = makeType1File(GetParam(), dir, ".pfb");
    if (pfb.empty()) {
        GTEST_FAIL() << GetParam() << " or t1utils is not installed: " << kSetupInstallsFonts;
    }
    FontFile font(pfb.c_str(), 0);
    ASSERT_FALSE(font.failed()) << font.readError().text();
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

// The Cyrillic extensions of the URW families (Debian's t1-cyrillic) write their own encodings without blanks
// ("dup 32/space put"), build accented letters with seac from parts their encodings leave out, and place many
// points with div. Every code 0 to 255 gives what FreeType gives: through the font's own encoding where it has one;
// for those declaring StandardEncoding, whose codes above 126 the reader takes from its Windows-like table, the
// glyph at each code is compared by its name.
// Compares the glyphs at codes 0 to 255 with FreeType's; the count of accented (seac) glyphs among them goes to
// accented.
void expectType1CodesMatchFreeType(const std::string& path, int32_t& accented) {
    FontFile font(path.c_str(), 0);
    ASSERT_FALSE(font.failed()) << font.readError().text();
    FreeTypeFace ft(path);
    ASSERT_NE(ft.face(), nullptr);
    const bool own = font.encoding == kOwnEncoding;
    if (own) {
        ASSERT_EQ(FT_Select_Charmap(ft.face(), FT_ENCODING_ADOBE_CUSTOM), 0);
    }
    int32_t compared = 0;
    accented = 0;
    for (int32_t code = 0; code <= 255; ++code) {
        const GlyphOutline* g = font.glyph(code);
        FT_UInt gi = 0;
        if (own) {
            gi = FT_Get_Char_Index(ft.face(), static_cast<FT_ULong>(code));
        } else if (g != nullptr) {
            gi = FT_Get_Name_Index(ft.face(), std::string(g->name.view()).c_str());
            ASSERT_NE(gi, 0u) << code << " " << g->name.view();
        }
        if (gi == 0) {
            // Codes without a glyph, or with .notdef, which FreeType keeps as glyph 0.
            EXPECT_TRUE(g == nullptr || g->name == std::string_view(".notdef")) << code;
            continue;
        }
        ASSERT_NE(g, nullptr) << code;
        ASSERT_TRUE(ft.load(gi)) << code;
        std::vector<Contour> expected;
        for (const Contour& c : ft.contours()) expected.push_back(type1Form(c));
        std::vector<Contour> actual = readerContours(*g);
        EXPECT_EQ(actual, expected) << "code " << code << " " << g->name.view() << "\nreader:   " << describe(actual)
                                    << "\nfreetype: " << describe(expected);
        EXPECT_EQ(g->advance, ft.face()->glyph->metrics.horiAdvance) << code << " " << g->name.view();
        ++compared;
        if (FT_Load_Glyph(ft.face(), gi, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) == 0 &&
            ft.face()->glyph->format == FT_GLYPH_FORMAT_COMPOSITE)
            ++accented;
    }
    EXPECT_GT(compared, 0);
}

class Type1CodeOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(Type1CodeOracle, CodesZeroToTwoFiftyFiveMatchFreeType) {
    std::string path = std::string("/usr/share/fonts/X11/Type1/") + GetParam() + ".pfb";
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << path << " is not installed";
    }
    int32_t accented = 0;
    expectType1CodesMatchFreeType(path, accented);
    // The demibold italic Bookman declares StandardEncoding and builds 54 of its accented letters with seac, ì í î ï
    // from dotlessi, Š š with caron, Å å with ring among them.
    if (std::string(GetParam()) == "b018035d") {
        EXPECT_EQ(accented, 54);
    }
}

// A font made with t1asm (tests/data/fonts/crafted/wild.t1asm): an own encoding written tightly with a name at two
// codes, accented letters whose parts are unencoded or offset by fractions, div-placed points near unit edges,
// lines of no length, moves that draw nothing and a flex.
TEST(Type1CodeOracle, CraftedWildFontMatchesFreeType) {
    int32_t accented = 0;
    expectType1CodesMatchFreeType(std::string(QX_TEST_DATA) + "/fonts/crafted/wild.pfb", accented);
    EXPECT_EQ(accented, 4);
}

// A font made with fontTools (tests/data/fonts/crafted/make-midpoints.py): contours of control points only whose
// implied starts lie on half units, and a contour beginning with a control point.
TEST(TrueTypeOracle, CraftedMidpointsFontMatchesFreeType) {
    std::string path = std::string(QX_TEST_DATA) + "/fonts/crafted/midpoints.ttf";
    FontFile font(path.c_str(), 0);
    ASSERT_FALSE(font.failed()) << font.readError().text();
    FreeTypeFace ft(path);
    ASSERT_NE(ft.face(), nullptr);
    for (int32_t code : {99, 111}) {
        const GlyphOutline* g = font.glyph(code);
        ASSERT_NE(g, nullptr);
        ASSERT_TRUE(ft.load(FT_Get_Char_Index(ft.face(), static_cast<FT_ULong>(code))));
        std::vector<Contour> expected;
        for (const Contour& c : ft.contours()) expected.push_back(trueTypeForm(c));
        std::vector<Contour> actual = readerContours(*g);
        EXPECT_EQ(actual, expected) << code << "\nreader:   " << describe(actual)
                                    << "\nfreetype: " << describe(expected);
        EXPECT_EQ(g->advance, ft.face()->glyph->metrics.horiAdvance) << code;
    }
    struct Case {
        int32_t code, contour;
        Point2 start;
    } cases[] = {{111, 0, Point2(25.5, 175.5)}, {111, 1, Point2(250.5, 200.5)}, {99, 0, Point2(450, 600)}};
    for (const Case& c : cases) {
        InputProfile2 curves;
        convertGlyphOutline(font, *font.glyph(c.code), curves, 1.0f);
        ASSERT_GT(curves.curveCount(), c.contour);
        const CompositeCurve2& curve = curves.curve(c.contour);
        const Point2& start = curve.segment(0).points()[0];
        EXPECT_EQ(start.x, c.start.x) << c.code;
        EXPECT_EQ(start.y, c.start.y) << c.code;
        // The contour closes where it starts.
        const Curve2& last = curve.segment(curve.segmentCount() - 1);
        EXPECT_EQ(last.points()[last.pointCount() - 1].x, c.start.x) << c.code;
        EXPECT_EQ(last.points()[last.pointCount() - 1].y, c.start.y) << c.code;
    }
}

INSTANTIATE_TEST_SUITE_P(InstalledFonts, Type1CodeOracle,
                         ::testing::Values("a010013d", "a010015d", "a010033d", "a010035d", "b018012d", "b018015d",
                                           "b018032d", "b018035d", "c059013d", "c059016d", "c059033d", "c059036d",
                                           "n019003d", "n019004d", "n019023d", "n019024d", "n019043d", "n019044d",
                                           "n019063d", "n019064d", "n021003d", "n021004d", "n021023d", "n021024d",
                                           "n022003d", "n022004d", "n022023d", "n022024d", "p052003d", "p052004d",
                                           "p052023d", "p052024d", "z003034d"));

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
    ASSERT_FALSE(font.failed()) << font.readError().text();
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
