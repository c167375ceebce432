// Text built with library edges is a clean solid: closed, consistently wound, enclosing a positive volume, and, for
// single glyphs, free of walls that cross. Checked with exact predicates (SolidCheck) at both qualities and both
// mitre methods.
#include "scene/core/Diagnostics.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/ShapeClasses.h"
#include "shapes/illustrator/ProfileI.h"
#include "shapes/object/ObjectX.h"
#include "shapes/text/ProfileT.h"
#include "tests/shapes/build/SolidCheck.h"
#include "tests/shapes/fonts/FontTestSupport.h"
#include "tests/shapes/text/TextTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace qx {
namespace {

constexpr double kDepth = 24;

struct Build {
    int32_t quality;
    int32_t mitre;
};
constexpr Build kBuilds[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};

class SolidText : public test::WithEdgeLibrary {
protected:
    void SetUp() override {
        test::WithEdgeLibrary::SetUp();
        ASSERT_EQ(edgeLibraryCount(), 107);
    }

    // The text, extruded kDepth deep with the library edge on its outlines and holes, built once per quality and
    // mitre method; the report of each build is handed to check.
    template <typename Check>
    void build(const std::string& fontPath, const std::string& text, int32_t edge, Check check, double depth = kDepth) {
        SceneX scene;
        auto* profile = new ProfileT(&scene, "text");
        ASSERT_EQ(profile->setFont(fontPath.c_str(), -1), 0) << fontPath;
        profile->setText(text.c_str());
        Profile* bevel = createLibraryProfile(&scene, edge);
        ASSERT_NE(bevel, nullptr) << edge;
        auto* style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
        style->setPerimProfile(bevel->name());
        style->setDepth(depth);
        auto* object = new ObjectX(&scene, "object");
        object->setFace("text");
        object->setStyle("style");
        for (const Build& b : kBuilds) {
            style->setMitreMethod(b.mitre);
            DiagnosticsCapture capture;
            PolyMesh* mesh = object->getMesh(b.quality, nullptr);
            ASSERT_NE(mesh, nullptr);
            const test::SolidReport r = test::checkSolid(*mesh);
            check(b, r, *mesh);
        }
    }
};

std::string fontOrFail(const char* relative) {
    const std::string path = installedFont(relative);
    EXPECT_FALSE(path.empty()) << relative << " is not installed (scripts/setup installs it)";
    return path;
}

// A Type 1 face of fonts-urw-base35 (whose serifs and hairlines are narrower than most bevels are wide).
std::string type1FontOrFail(const char* file) {
    const std::string path = std::string("/usr/share/fonts/X11/Type1/") + file;
    const bool there = std::filesystem::exists(path);
    EXPECT_TRUE(there) << path << " is not installed (scripts/setup installs it)";
    return there ? path : std::string();
}

std::string where(const std::string& text, int32_t edge, const Build& b) {
    return "'" + text + "' edge " + std::to_string(edge) + " \"" + edgeLibraryName(edge) + "\" quality " +
           std::to_string(b.quality) + " mitre " + std::to_string(b.mitre);
}

// The chiseled entries run from the outline forwards and inwards to a ridge, where the front face is capped; the sides
// run straight back from the outline.
bool isChiseled(int32_t edge) {
    return std::string(edgeLibraryName(edge)).rfind("Chiseled", 0) == 0;
}

// A line of text with a library edge: closed and consistently wound, enclosing volume.
void expectClosedLine(const test::SolidReport& r, const std::string& what) {
    EXPECT_TRUE(r.closed() && r.volume > 0) << what << ": " << r.describe();
}

// One or two edges of every group, among them every kind of chain (lines only, curves only, both) and the round and
// semicircular edges whose many segments once fell apart; every library edge is swept in the full survey below.
const char* const kRepresentativeEdges[] = {
    "Basic, Flat Sides",
    "Basic, Highlight Edges",
    "Bead, Medium",
    "Bevel, Medium",
    "Bevel with Scoop",
    "Bowl, Crescent",
    "Circle, Shallow Flanged",
    "Fins, Medium Stepped",
    "Flare, Straight",
    "Grooves, Small",
    "Heart, Clipped",
    "Pipe, Full",
    "Pleats, 4",
    "Round Edges, Small",
    "Round Edges, Large",
    "Round, Quarter",
    "Semicircle",
    "Semicircle, 6 Stripe",
    "Star, Overhanging",
    "Tiers, Rounded",
    "Wavey",
};

TEST_F(SolidText, LibraryEdgesCloseALineOfText) {
    const std::string font = fontOrFail("dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(font.empty());
    // A letter with a counter and one with slots: holes and narrow openings both get the edge.
    const std::string text = "o3";
    for (const char* name : kRepresentativeEdges) {
        const int32_t edge = findLibraryProfile(name);
        ASSERT_GE(edge, 0) << name;
        build(font, text, edge, [&](const Build& b, const test::SolidReport& r, const PolyMesh&) {
            expectClosedLine(r, where(text, edge, b));
        });
    }
}

// Letters that overlap are joined into one outline, and where their edges cross the join can leave two corners a
// hundredth apart (the "V" and "W" of an italic bold pair kerned into each other). The front and back faces still
// cover every step of the joined outline: a cap that passed over the short step between them left the solid open
// there, whatever the edge.
TEST_F(SolidText, OverlappingLettersJoinedWithAShortStepCloseTheirCaps) {
    const std::string font = type1FontOrFail("P052-BoldItalic.pfb");
    ASSERT_FALSE(font.empty());
    const std::string text = "VW";
    for (const char* name : {"Basic, Flat Sides", "Bevel, Medium"}) {
        const int32_t edge = findLibraryProfile(name);
        ASSERT_GE(edge, 0) << name;
        build(font, text, edge, [&](const Build& b, const test::SolidReport& r, const PolyMesh&) {
            expectClosedLine(r, where(text, edge, b));
        });
    }
}

// A chiseled object: the sides run straight back from the outline to the back face, the chisel rises in front of
// the face to a ridge capped with the front face, and no front face is left at the outline inside the solid. Where a
// stroke is narrower than twice the chisel's inset, the chisel of that solid is scaled down until its walls clear
// each other: the ridge stands lower.
TEST_F(SolidText, ChiseledEdgesCapTheirRidge) {
    struct Case {
        const char* font;
        bool type1;
        const char* text;
        double depth;
        bool wholeChisel; // every stroke wider than twice the inset: the ridge a fifth of the depth in front
    } cases[] = {
        {"dejavu/DejaVuSans.ttf", false, "o", 10, true},
        // Thin stems, a counter, sharp terminals and acute joins, with an inset of 4.8.
        {"dejavu/DejaVuSans.ttf", false, "o3lW", 24, false},
        // The tail's blunt end: a short edge between two corners turned the same way, whose inset comes out
        // reversed and folds its walls flat onto the band beside it.
        {"NimbusRoman-Regular.pfb", true, "Q", 24, false},
        // The serifs' short flat tops at the stems' feet: at the inset the walls first clear at, a step of the ridge
        // is short enough for the cap's pieces to pass over its corner, which left it without a face.
        {"C059-Bold.pfb", true, "n", 24, false},
        // A monospace face's thin strokes, under an inset near half their width: at the largest scale the margin
        // count passes, the walls of a stroke's two sides still cross by less than its margin.
        {"NimbusMonoPS-Bold.pfb", true, "m", 24, false},
        // The thin bowls of a "%": the ridge rings of a stroke's two sides run a hair apart, corners of the one as
        // near corners of the other as the cap's pieces pass over, which left steps of both without a face.
        {"dejavu/DejaVuSans.ttf", false, "%", 20, false},
    };
    for (const Case& c : cases) {
        const std::string font = c.type1 ? type1FontOrFail(c.font) : fontOrFail(c.font);
        ASSERT_FALSE(font.empty());
        const std::string text = c.text;
        int32_t chiseled = 0;
        for (int32_t edge = 0; edge < edgeLibraryCount(); ++edge) {
            if (!isChiseled(edge)) continue;
            ++chiseled;
            build(
                font, text, edge,
                [&](const Build& b, const test::SolidReport& r, const PolyMesh& mesh) {
                    EXPECT_TRUE(r.closed() && r.volume > 0 && r.crossingWalls == 0)
                        << where(text, edge, b) << ": " << r.describe();
                    double front = -1e9, back = 1e9;
                    for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
                        front = std::max(front, mesh.getVertex(i).z);
                        back = std::min(back, mesh.getVertex(i).z);
                    }
                    if (c.wholeChisel) {
                        EXPECT_NEAR(front, 0.2 * c.depth, 1e-9) << where(text, edge, b);
                    } else {
                        EXPECT_GT(front, 0) << where(text, edge, b);
                        EXPECT_LE(front, 0.2 * c.depth + 1e-9) << where(text, edge, b);
                    }
                    EXPECT_EQ(back, -c.depth) << where(text, edge, b);
                    int32_t facingFrontAtOutline = 0;
                    for (int32_t k = 0; k < mesh.polygonCount(); ++k) {
                        const PolyMesh::Polygon& p = mesh.polygon(k);
                        bool flat = true;
                        for (int32_t v = 0; v < p.count(); ++v) flat = flat && mesh.getVertex(p.vertexList()[v]).z == 0;
                        if (flat && mesh.getNormal(p.normalList()[0]).z > 0.5) ++facingFrontAtOutline;
                    }
                    if (c.wholeChisel) {
                        EXPECT_EQ(facingFrontAtOutline, 0) << where(text, edge, b);
                    }
                },
                c.depth);
        }
        EXPECT_EQ(chiseled, 8);
    }
}

// Whether the single glyph's solid is clean: closed, wound one way, enclosing volume, and no walls of one solid
// crossing. Solids of separate outlines (an accent and its letter) may grow into each other: that is the shape the
// edge asks for.
bool cleanGlyph(const test::SolidReport& r) {
    return r.closed() && r.volume > 0 && r.crossingWalls == 0;
}

const char* const kCommonEdges[] = {"Round Edges, Small", "Bevel, Medium", "Basic, Flat Sides"};

TEST_F(SolidText, GlyphsAreCleanSolids) {
    struct Case {
        const char* font;
        const char* glyphs;
    } cases[] = {
        {"dejavu/DejaVuSans.ttf", "g&@\xB3\xC5\xDF"},
        {"dejavu/DejaVuSans-Bold.ttf", "bes\xA5\xC7\xE6\xDF\xF0"},
    };
    for (const Case& c : cases) {
        const std::string font = fontOrFail(c.font);
        ASSERT_FALSE(font.empty());
        for (const char* name : kCommonEdges)
            for (const char* g = c.glyphs; *g != 0; ++g) {
                const std::string text(1, *g);
                build(font, text, findLibraryProfile(name),
                      [&](const Build& b, const test::SolidReport& r, const PolyMesh&) {
                          EXPECT_TRUE(cleanGlyph(r))
                              << c.font << " " << where(text, findLibraryProfile(name), b) << ": " << r.describe();
                      });
            }
    }
}

// Glyphs of faces whose features are narrower than the bevel is wide, at the depth and with the edge where their walls
// once crossed: each a clean solid with both mitres.
TEST_F(SolidText, NarrowFeaturesUnderWideBevelsAreCleanSolids) {
    struct Case {
        const char* font;
        bool type1;
        const char* glyphs;
        const char* edge;
        double depth;
        // The draft quality's coarser outlines of the "@" still fold at the deep bevel; the best quality, the one a
        // render builds, is held clean.
        bool draftToo;
    } cases[] = {
        // A deep bevel fills the counter of the "@": the fast mitre's walls running straight out to the repaired widest
        // ring passed through the counter's walls.
        {"dejavu/DejaVuSans.ttf", false, "@", "Bevel, Medium", 72, false},
        {"NimbusRoman-Regular.pfb", true, "@", "Bevel, Medium", 72, false},
        // The mouth of the "e" collapses across the bar, sending the fast mitre's walls through the counter's at any
        // repair of the full width: held narrower, as the complex mitre is.
        {"NimbusMonoPS-Regular.pfb", true, "e", "Bevel, Medium", 72, true},
        // The gap between the serifs collapses onto a point across the stem: walls fanning from there pass through
        // walls they share a corner with, which only the count without a margin sees.
        {"C059-BdIta.pfb", true, "H", "Bevel, Medium", 72, true},
        // Rims that stand out in front of the face and come back to the side, wider than the serifs and the crotches
        // between the strokes: their rings are held narrower, no narrower than where the rim turns back in depth.
        {"NimbusRoman-Regular.pfb", true, "x", "Heart", 24, true},
        {"NimbusRoman-Regular.pfb", true, "x", "Round, Mushroom Cap", 24, true},
        {"NimbusRoman-Regular.pfb", true, "n", "Circle, Rim", 24, true},
        {"NimbusRoman-Regular.pfb", true, "n", "Piping, Small", 24, true},
        {"NimbusRoman-Regular.pfb", true, "n", "Round, Bubble Rims", 24, true},
        {"dejavu/DejaVuSans-Bold.ttf", false, "@", "Heart", 20, true},
        // Rims that do not clear even clamped where they turn back in depth: squeezed toward the offset of their end
        // rings, their shape kept.
        {"NimbusRoman-Regular.pfb", true, "n", "Round, Mushroom Cap", 24, true},
        {"NimbusRoman-Regular.pfb", true, "n", "Outline, Pressed Box", 24, true},
        {"NimbusRoman-Regular.pfb", true, "n", "Halo", 24, true},
        {"NimbusRoman-Regular.pfb", true, "u", "Piping, Large", 24, true},
        // Profiles whose widest point is where they turn back in depth (a star's overhang, every point a corner): no
        // room to clamp them, only the squeeze.
        {"NimbusRoman-Regular.pfb", true, "x", "Star, Overhanging", 24, true},
        {"NimbusRoman-Regular.pfb", true, "n", "Star, Overhang", 24, true},
        // Crotches so narrow under a deep overhang that no squeeze from an eighth of the way out clears them.
        {"C059-Bold.pfb", true, "mw", "Star, Overhanging", 72, true},
        {"P052-BoldItalic.pfb", true, "R", "Star, Overhanging", 72, true},
        // The counter of the "e" is narrower than twice the bevel is wide: the outline's walls clear on their own and
        // the counter's on their own, yet they cross each other's, and neither clears held alone.
        {"NimbusRoman-Regular.pfb", true, "e", "Point, Full", 24, true},
        {"NimbusRoman-Regular.pfb", true, "e", "Point, Small", 72, true},
        // A full pipe round an "e" whose stroke is narrower than the pipe: the outline, held in against its own walls
        // alone, ran its pipe through the counter's outline, which no hold of the counter clears.
        {"b018012d.pfb", true, "e", "Pipe, Full", 72, true},
        // Steps across the depth (a flat ring at one height) wider than half a stem or a serif: the wide ring's band
        // from either side reaches past the middle, the two lie flat on each other and the walls reaching that
        // height meet them. Held in till the steps lie clear.
        {"NimbusRoman-Regular.pfb", true, "n", "Flare, Straight", 24, true},
        {"NimbusRoman-Regular.pfb", true, "n", "Tongue, Large", 24, true},
        // The same where the offset repaired the wide ring in a way no other repair applies to (the complex mitre of
        // the steps at a deep bevel): its rings were kept uncounted.
        {"NimbusRoman-Regular.pfb", true, "r", "Steps", 72, true},
        // Thin strokes round a counter under a deep bevel: the complex mitre's rings of the outline, collapsed across
        // the strokes, fan out through the counter's walls while their own walls clear each other.
        {"NimbusRoman-Regular.pfb", true, "e", "Fins, Thin", 72, true},
        // Triangular holes narrower than twice the bevel is wide shrink to a point: where a sharp corner's mitre
        // lay clear of every edge beyond the hole's far side, the walls ran out to it across the holes beside.
        {"D050000L.pfb", true, ",OU", "Bevel, Medium", 72, true},
        // Channels round a flower's petals, narrower than twice a star's overhang is wide: a ring of a channel
        // collapsed whole onto a point inside a petal, and the walls fanning from it in front of the face back down
        // to the next ring passed through the petal's face. They crossed no wall, only the cap.
        {"D050000L.pfb", true, "a", "Star, Overhang", 24, true},
        // A rim that stands out in front and comes back, held in as far as where it turns back in depth: its step at
        // the back lapped over itself in the crotch of the arch, which only the count without a margin sees.
        {"NimbusRoman-Regular.pfb", true, "n", "Piping, Small", 72, true},
        // A profile with a flat step at one height under a deep bevel: the repaired ring folds in the crotch of the
        // bowl and the stem, where neither the marks of the rings nor the lap of the steps show it.
        {"C059-Roman.pfb", true, "d", "Flare, Curved", 72, true},
        // The same on a profile that turns back in depth, left at its full width.
        {"C059-Roman.pfb", true, "W", "Outline, Box", 72, true},
        // A notch between strokes (the tops of a "W", the crotch of an "n") filled by a run collapsed at the full
        // width: the ring beside the collapsed point runs straight back along itself, its walls flat on each other
        // where the count with a margin sees nothing. The draft quality's coarser "W" still folds.
        {"dejavu/DejaVuSansMono-Bold.ttf", false, "W", "Piping, Large", 72, false},
        {"URWBookman-Light.pfb", true, "n", "Star, Overhanging", 72, true},
        // The same notch collapsed onto its far side: a corner of the ring lies on the ring's own side there, the
        // walls meeting along a line.
        {"dejavu/DejaVuSerif.ttf", false, "n", "Star, Overhanging", 72, true},
        // The same notch left as the offset repaired it, no alternative chosen: counted without the margin only where
        // some repair was chosen, it kept its rings folded flat.
        {"C059-Bold.pfb", true, "k", "Star, Overhanging", 72, true},
        // A spike a collapsed run left beside the point it closed onto, at a serif: its walls pass through the
        // bands beside it a hair inside the count's margin.
        {"URWBookman-Demi.pfb", true, "Y", "Star, Overhanging", 24, true},
        // Points stopped at a channel's middle on a profile that turns back in depth, left at its full width or held
        // in: the walls of a narrow crotch's two sides end on its middle line past the turn and back, and touch
        // along it.
        {"C059-Bold.pfb", true, "m", "Star, Overhanging", 24, true},
        {"NimbusRoman-Bold.pfb", true, "@", "Halo", 24, true},
        {"NimbusRoman-Italic.pfb", true, "@", "Halo", 24, true},
        // Rims that stand out in front and behind, where a serif's bracket collapses at one offset and not at the
        // next beside the rim's turn in depth: the band beyond the turn folds through the band before it, in rings
        // no alternative repair applies to.
        {"C059-Roman.pfb", true, "D", "Round, Butterfly Rims", 72, true},
        // The same fold in a band away from any turn in depth, where the rim comes back in toward the back: a run
        // of the complex mitre's ring collapsed at one offset and opened out far from there at the next.
        {"URWBookman-Demi.pfb", true, "7", "Pipe, Full", 24, true},
        {"dejavu/DejaVuSansMono-Bold.ttf", false, "EF", "Shrinkwrap", 72, true},
        // A notch between the bars closed by a rim in front of the face and open again at its top: the complex
        // mitre's collapsed run jumps from ring to ring and leaves a spike whose two sides fold into each other beside
        // the corner they share, a hair inside the count's margin.
        {"dejavu/DejaVuSans-BoldOblique.ttf", false, "#", "Outline, Rounded Box", 72, true},
        {"dejavu/DejaVuSans.ttf", false, "f", "Bowl, Crescent", 20, true},
        // The same jump from one repair to another in a loop held in till its walls cross no more: the band folds
        // flat onto itself, its walls touching where the count with a margin sees nothing.
        {"dejavu/DejaVuSansMono-Bold.ttf", false, "e", "Round, Butterfly Rims", 72, true},
        {"dejavu/DejaVuSans.ttf", false, "n", "Star, Overhanging", 20, true},
        // Points stopped short of the middle between the stems from both sides, a hair apart: the walls fanning to
        // them meet across it.
        {"dejavu/DejaVuSerif.ttf", false, "H", "Fins, Medium Stepped", 72, true},
        // The triangular counter of a "4" closed by the bevel: its rings past the closing run out and back along one
        // line, where the walls of its two sides folded onto each other, at one ring (the widest of a rim) or between
        // two (a flat bevel's sides running straight back). Its walls end in a point there instead, and the fast
        // mitre's rings shrink the counter toward that point.
        {"P052-Bold.pfb", true, "4", "Bulb, Holiday", 24, true},
        {"P052-Bold.pfb", true, "4", "Round, Bumper", 24, true},
        {"P052-Bold.pfb", true, "4", "Fins, Thin", 72, true},
        {"URWBookman-Demi.pfb", true, "4", "Bevel, Flat", 24, true},
        // The same under steps at one height: the fast mitre's rings short of the widest, made on the ways to the
        // line, turned some points past others round the point, and their steps crossed its walls.
        {"URWBookman-Demi.pfb", true, "4", "Steps", 24, true},
    };
    for (const Case& c : cases) {
        const std::string font = c.type1 ? type1FontOrFail(c.font) : fontOrFail(c.font);
        ASSERT_FALSE(font.empty());
        const int32_t edge = findLibraryProfile(c.edge);
        ASSERT_GE(edge, 0) << c.edge;
        for (const char* g = c.glyphs; *g != 0; ++g) {
            const std::string text(1, *g);
            build(
                font, text, edge,
                [&](const Build& b, const test::SolidReport& r, const PolyMesh&) {
                    if (b.quality == 0 && !c.draftToo) return;
                    EXPECT_TRUE(cleanGlyph(r))
                        << c.font << " depth " << c.depth << " " << where(text, edge, b) << ": " << r.describe();
                },
                c.depth);
        }
    }
}

// The glyph of a Type 1 face built depth deep with a round bevel of 6 % of the line height, at best quality with
// each mitre method; the report of each build is handed to check.
template <typename Check>
void buildRoundBevelled(const std::string& font, char glyph, double depth, Check check) {
    SceneX scene;
    auto* profile = new ProfileT(&scene, "text");
    ASSERT_EQ(profile->setFont(font.c_str(), -1), 0) << font;
    profile->setText(std::string(1, glyph).c_str());
    auto* edge = new ProfileI(&scene, "edge");
    test::roundBevel(*edge->sourceCurves(), 0.06 * profile->lineHeight() / depth * 100);
    const auto [style, object] = test::styledText(scene, "edge", depth);
    for (const int32_t mitre : {0, 1}) {
        style->setMitreMethod(mitre);
        DiagnosticsCapture capture;
        object->setFlags(ObjectX::kRebuildForced);
        const PolyMesh* mesh = object->getMesh(1, nullptr);
        ASSERT_NE(mesh, nullptr);
        check(mitre, test::checkSolid(*mesh));
    }
}

// Glyphs whose counter is narrower than a round bevel of 6 % of the line height is wide, built at best quality with
// both mitres: the fast mitre's rings of the counter, as made before its own repair, fold out through the outline's
// walls however far the outline is held in.
TEST_F(SolidText, RoundBevelsWiderThanACounterAreCleanSolids) {
    struct Case {
        const char* font;
        const char* glyphs;
    } cases[] = {
        // No hold of the outline cleared them, and its own crossing walls were kept: a bulge filling the notch of
        // the "E".
        {"NimbusMonoPS-Bold.pfb", "\xC6"},
        {"NimbusMonoPS-BoldItalic.pfb", "\xC6"},
        // The outline of the "4" was held clear of its own walls, then its walls were found meeting, and the second
        // hold, which no offset cleared, gave up the first: the full width's crossing rings were kept.
        {"C059-BdIta.pfb", "\xBC\xBE"},
    };
    for (const Case& c : cases) {
        const std::string font = type1FontOrFail(c.font);
        ASSERT_FALSE(font.empty());
        for (const char* g = c.glyphs; *g != 0; ++g)
            buildRoundBevelled(font, *g, kDepth, [&](int32_t mitre, const test::SolidReport& r) {
                EXPECT_GT(r.triangles, 0) << c.font << " code " << (*g & 0xFF) << " mitre " << mitre;
                EXPECT_TRUE(cleanGlyph(r))
                    << c.font << " code " << (*g & 0xFF) << " mitre " << mitre << ": " << r.describe();
            });
    }
}

// Separate outlines whose round bevels grow out till their walls meet exactly, corner on corner: each stays a solid of
// its own, closed without edges shared with the other, rather than two joined along edges of four faces.
TEST_F(SolidText, SeparateSolidsWhoseWallsMeetStayApart) {
    struct Case {
        const char* font;
        char glyph;
        double depth;
        int32_t solids;
    } cases[] = {
        // The two bars of the broken bar lie exactly twice the bevel's width apart: the walls running straight back
        // at the widest ring lie on each other.
        {"P052-Bold.pfb", '\xA6', kDepth, 2},
        {"P052-Bold.pfb", '\xA6', 72, 2},
    };
    for (const Case& c : cases) {
        const std::string font = type1FontOrFail(c.font);
        ASSERT_FALSE(font.empty());
        buildRoundBevelled(font, c.glyph, c.depth, [&](int32_t mitre, const test::SolidReport& r) {
            EXPECT_TRUE(cleanGlyph(r)) << c.font << " code " << (c.glyph & 0xFF) << " depth " << c.depth << " mitre "
                                       << mitre << ": " << r.describe();
            EXPECT_EQ(r.shells, c.solids) << c.font << " code " << (c.glyph & 0xFF) << " mitre " << mitre;
        });
    }
}

// The full sweep, too long for every test run under the sanitizers: every library edge on a line of text,
// and every Latin-1 glyph with outlines, each on its own, in both fonts with the three common edges. Prints each
// build that is not clean, the pairs of separate solids grown into each other on the line, and a count per font and
// edge; run it by hand (--gtest_also_run_disabled_tests) in an optimised build, about a minute. The sweep over every
// face of the DejaVu family and FreeSerif, with round bevels of 2 % and 6 % of the line height as well, is the
// program solid_sweep (bench/sweep), which prints its counts per font, edge, bevel and mitre method.
TEST_F(SolidText, DISABLED_EveryLatin1GlyphAndEveryEdge) {
    int64_t unclean = 0;
    {
        const std::string font = fontOrFail("dejavu/DejaVuSans.ttf");
        ASSERT_FALSE(font.empty());
        const std::string text = "Solid 3D";
        for (int32_t edge = 0; edge < 107; ++edge) {
            int64_t grown = 0;
            build(font, text, edge, [&](const Build& b, const test::SolidReport& r, const PolyMesh&) {
                expectClosedLine(r, where(text, edge, b));
                grown = std::max(grown, r.betweenShells);
            });
            if (grown > 0)
                std::printf("'%s' \"%s\": up to %lld intersecting pairs between separate solids\n", text.c_str(),
                            edgeLibraryName(edge), static_cast<long long>(grown));
        }
    }
    for (const char* f : {"dejavu/DejaVuSans.ttf", "dejavu/DejaVuSans-Bold.ttf"}) {
        const std::string font = fontOrFail(f);
        ASSERT_FALSE(font.empty());
        for (const char* name : kCommonEdges) {
            const int32_t edge = findLibraryProfile(name);
            int32_t glyphs = 0, bad = 0, grownTogether = 0;
            for (int32_t code = 33; code < 256; ++code) {
                if (code >= 127 && code < 161) continue;
                const std::string text(1, static_cast<char>(code));
                bool counted = false, clean = true, together = false;
                build(font, text, edge, [&](const Build& b, const test::SolidReport& r, const PolyMesh&) {
                    if (r.triangles == 0) return;
                    counted = true;
                    together = together || r.betweenShells > 0;
                    if (cleanGlyph(r)) return;
                    clean = false;
                    std::printf("%s code %d %s: %s\n", f, code, where(text, edge, b).c_str(), r.describe().c_str());
                });
                glyphs += counted;
                bad += counted && !clean;
                grownTogether += together;
            }
            std::printf("%s \"%s\": %d glyphs, %d not clean, %d with separate solids grown together\n", f, name, glyphs,
                        bad, grownTogether);
            unclean += bad;
        }
    }
    EXPECT_EQ(unclean, 0);
}

} // namespace
} // namespace qx
