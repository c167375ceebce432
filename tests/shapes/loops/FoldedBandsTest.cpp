// Where an offset collapses a feature narrower than the bevel, the walls through its rings may cross: the band beside
// a collapsed run folds back over the run's walls, or the run's point jumps from ring to ring. Wherever the walls
// through a loop's rings really cross, the sweep makes them again with the offset's alternative repairs (and, for the
// fast mitre, as the complex mitre makes them): the solids of glyphs and of a line of text with such edges come out
// clean, and loops whose walls do not cross keep their rings. The wall-crossing test itself is checked on hand-made
// rings.
#include "scene/core/Diagnostics.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/ShapeClasses.h"
#include "shapes/illustrator/ProfileI.h"
#include "shapes/loops/WallCrossings.h"
#include "shapes/loops/WallTriangles.h"
#include "shapes/object/ObjectX.h"
#include "shapes/text/ProfileT.h"
#include "tests/shapes/build/SolidCheck.h"
#include "tests/shapes/fonts/FontTestSupport.h"
#include "tests/shapes/text/TextTestSupport.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace qx {
namespace {

constexpr double kDepth = 24;

class FoldedBands : public test::WithEdgeLibrary {
protected:
    // The text built depth deep at best quality with the mitre method and either a library edge (edge named) or a
    // round bevel of roundPercent of the font's line height.
    test::SolidReport build(const char* font, const std::string& text, const char* edge, double roundPercent,
                            int32_t mitre, double depth = kDepth) {
        const std::string path = installedFont(font);
        EXPECT_FALSE(path.empty()) << font << ": " << kSetupInstallsFonts;
        if (path.empty()) return {};
        SceneX scene;
        auto* profile = new ProfileT(&scene, "text");
        EXPECT_EQ(profile->setFont(path.c_str(), -1), 0);
        profile->setText(text.c_str());
        auto* style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
        if (edge != nullptr) {
            EXPECT_NE(createLibraryProfile(&scene, findLibraryProfile(edge)), nullptr) << edge;
            style->setPerimProfile(edge);
        } else {
            auto* bevel = new ProfileI(&scene, "round");
            test::roundBevel(*bevel->sourceCurves(), roundPercent / 100 * profile->lineHeight() / depth * 100);
            style->setPerimProfile("round");
        }
        style->setDepth(depth);
        style->setMitreMethod(mitre);
        auto* object = new ObjectX(&scene, "object");
        object->setFace("text");
        object->setStyle("style");
        DiagnosticsCapture capture;
        PolyMesh* mesh = object->getMesh(1, nullptr);
        EXPECT_NE(mesh, nullptr);
        return mesh != nullptr ? test::checkSolid(*mesh) : test::SolidReport{};
    }
};

// Each of these had walls crossing inside one solid where a serif, a notch, a bay or a stroke narrower than the bevel
// collapsed (the figure of crossing pairs before the repair in the comment).
TEST_F(FoldedBands, GlyphsWithFeaturesNarrowerThanTheBevelAreCleanSolids) {
    struct Case {
        const char* font;
        int code;
        const char* edge; // or a round bevel of percent of the line height
        double percent;
        int32_t mitre;
    } cases[] = {
        {"dejavu/DejaVuSerif-BoldItalic.ttf", 'a', "Bevel, Medium", 0, 0},          // 6
        {"dejavu/DejaVuSerif-BoldItalic.ttf", 'a', "Bevel, Medium", 0, 1},          // 6
        {"dejavu/DejaVuSansCondensed-BoldOblique.ttf", '@', "Bevel, Medium", 0, 1}, // 7
        {"dejavu/DejaVuSansMono-BoldOblique.ttf", 'm', nullptr, 6, 0},              // 249
        {"dejavu/DejaVuSansMono-BoldOblique.ttf", 'm', nullptr, 2, 0},              // 34
        {"dejavu/DejaVuSansCondensed-Bold.ttf", 's', nullptr, 6, 0},                // 47
        {"dejavu/DejaVuSerifCondensed.ttf", 0xAE, nullptr, 6, 1},                   // 18
        {"dejavu/DejaVuSerifCondensed-BoldItalic.ttf", 0xE5, nullptr, 2, 0},        // 16
        {"dejavu/DejaVuSansCondensed-Oblique.ttf", 0xB6, nullptr, 6, 0},            // 319
        {"dejavu/DejaVuSerifCondensed.ttf", 0xFC, nullptr, 6, 1},                   // 230
        {"freefont/FreeSerif.ttf", 'm', nullptr, 6, 0},                             // 322
        {"dejavu/DejaVuSerif-Italic.ttf", 0xDF, nullptr, 6, 0},                     // 353
        // The fast mitre's rings, straight from the outline to a widest ring whose repair left no alternative.
        {"dejavu/DejaVuSerif-BoldItalic.ttf", 0xDF, nullptr, 6, 0}, // 556
        {"freefont/FreeSerif.ttf", 0xA7, nullptr, 6, 0},            // 435
        {"dejavu/DejaVuSerif-Italic.ttf", 'g', nullptr, 6, 0},      // 270
        // Channels narrower than the bevel along a whole stroke: the ring stops in the channel's middle.
        {"dejavu/DejaVuSansMono-BoldOblique.ttf", 0xD0, nullptr, 6, 1}, // 10
        {"dejavu/DejaVuSansMono-Oblique.ttf", '@', nullptr, 6, 1},      // 8
        {"dejavu/DejaVuSerif-Bold.ttf", 'M', nullptr, 6, 1},            // 7
        {"dejavu/DejaVuSansMono-BoldOblique.ttf", 0xD0, nullptr, 6, 0}, // 47
        {"dejavu/DejaVuSerifCondensed.ttf", '$', nullptr, 6, 0},        // 10
        // Mitres of corners far apart along the outline pointing at each other across a mouth narrower than the
        // bevel (a serif's tip under the next arm's serif): every ring point stops at the mouth's middle.
        {"dejavu/DejaVuSerif-BoldItalic.ttf", 'E', nullptr, 2, 1}, // 62
        {"freefont/FreeSerif.ttf", 'F', nullptr, 2, 1},            // 48
        {"dejavu/DejaVuSerif.ttf", 0xF0, "Bevel, Medium", 0, 1},   // 29
        {"dejavu/DejaVuSerif.ttf", 'm', "Bevel, Medium", 0, 0},    // 3
        // Strokes, serifs and counters narrower than the bevel where no repair of the rings clears the walls: the
        // bevel is held within the widest offset at which they clear.
        {"dejavu/DejaVuSerif-Bold.ttf", 'm', nullptr, 2, 1},                // 6
        {"dejavu/DejaVuSerifCondensed.ttf", 0xDF, "Bevel, Medium", 0, 0},   // 10
        {"dejavu/DejaVuSerif-BoldItalic.ttf", '5', nullptr, 6, 0},          // 103
        {"dejavu/DejaVuSerif-BoldItalic.ttf", '@', nullptr, 6, 1},          // 168
        {"dejavu/DejaVuSerifCondensed-Bold.ttf", 'm', nullptr, 6, 1},       // 155
        {"dejavu/DejaVuSerifCondensed-Bold.ttf", 0xDF, nullptr, 6, 0},      // 352
        {"dejavu/DejaVuSansMono-Bold.ttf", '9', nullptr, 6, 0},             // 192
        {"dejavu/DejaVuSansCondensed-BoldOblique.ttf", 'g', nullptr, 6, 0}, // 209
        // Serif tops and stem feet pulled onto one edge, the ring running straight back along it: walls folded flat.
        {"dejavu/DejaVuSerif-Bold.ttf", 'x', nullptr, 6, 1},        // 210
        {"dejavu/DejaVuSerif-Bold.ttf", 0xA5, nullptr, 6, 0},       // 84
        {"dejavu/DejaVuSerif-BoldItalic.ttf", 0xB6, nullptr, 6, 1}, // 39
        // Walls that cross nowhere yet meet: folded flat onto the walls of the band beside them where one ring alone
        // runs back along itself, touching them along a line, or four walls on one edge where two rings' collapsed
        // runs reach round the ring together. The bevel is held in till they part.
        {"dejavu/DejaVuSerif.ttf", 'X', nullptr, 6, 0},                      // 42
        {"dejavu/DejaVuSerif.ttf", 'X', nullptr, 6, 1},                      // 42
        {"freefont/FreeSerif.ttf", 0xB6, nullptr, 6, 1},                     // 34
        {"dejavu/DejaVuSerifCondensed-Bold.ttf", 'h', nullptr, 6, 0},        // 8
        {"dejavu/DejaVuSerifCondensed-BoldItalic.ttf", 0xA5, nullptr, 6, 0}, // 16
        {"dejavu/DejaVuSerif-BoldItalic.ttf", 0xBC, nullptr, 2, 1},          // 4
        {"dejavu/DejaVuSansMono-Bold.ttf", 0xD0, nullptr, 6, 0},             // 2 edges of four walls
        // Rings the offset repaired with no alternative to try, a spike left beside a collapsed run.
        {"dejavu/DejaVuSerif-Bold.ttf", 'A', nullptr, 6, 1},   // 3
        {"dejavu/DejaVuSans-Oblique.ttf", '5', nullptr, 6, 1}, // 3
    };
    test::eachCase(cases, [&](const Case& c) {
        const test::SolidReport r =
            build(c.font, std::string(1, static_cast<char>(c.code)), c.edge, c.percent, c.mitre);
        EXPECT_TRUE(r.closed() && r.volume > 0 && r.crossingWalls == 0)
            << c.font << " code " << c.code << " mitre " << c.mitre << ": " << r.describe();
    });
}

// Deep straight bevels over an "@" whose bowl is narrower than the bevel: the fast mitre's rings without repairs come
// out as the complex mitre's, bit for bit, and the complex mitre's repairs and the hold they need are counted against
// the walls kept for the fast mitre's. The hold still finds where the walls clear.
TEST_F(FoldedBands, DeepStraightBevelsWhoseMitresMakeTheSameRingsAreCleanSolids) {
    for (const char* font : {"dejavu/DejaVuSans-Oblique.ttf", "dejavu/DejaVuSans-ExtraLight.ttf"}) {
        const test::SolidReport r = build(font, "@", "Bevel, Medium", 0, 0, 72);
        EXPECT_TRUE(r.closed() && r.volume > 0 && r.crossingWalls == 0) << font << ": " << r.describe();
    }
}

// Library edges whose walls crossed inside letters of this line, among them flat flanges (rings of one depth, whose
// folded bands overlap flat) and deep scoops.
TEST_F(FoldedBands, LibraryEdgesOnALineOfTextAreCleanSolids) {
    struct Case {
        const char* edge;
        int32_t mitre;
    } cases[] = {
        {"Bowl, T", 1},       // 233
        {"Tongue, Large", 0}, // 390
        {"Scoop, Full", 0},   // 369
        {"Steps", 0},         // 282
        {"Pipe, Full", 0},    // 6
    };
    test::eachCase(cases, [&](const Case& c) {
        const test::SolidReport r = build("dejavu/DejaVuSans.ttf", "Hello World Quendrix 3D", c.edge, 0, c.mitre);
        EXPECT_TRUE(r.closed() && r.volume > 0 && r.crossingWalls == 0)
            << c.edge << " mitre " << c.mitre << ": " << r.describe();
    });
}

// Rings of a square outline, 4 points each, one after another.
Array<Point2> rings(std::initializer_list<Point2> points) {
    Array<Point2> out(0, 12);
    for (const Point2& p : points) out.append(p);
    return out;
}

TEST(WallCrossings, CountsOnlyWallsThatReallyCross) {
    Array<double> heights(0, 3);
    for (double z : {0.0, -1.0, -2.0}) heights.append(z);
    Array<double> flat(0, 2);
    for (double z : {0.0, 0.0}) flat.append(z);
    struct Case {
        const char* what;
        Array<Point2> points;
        const Array<double>* z;
        bool crossing;
    } cases[] = {
        // Growing squares, one around the other: walls that slope outwards and never meet.
        {"growing",
         rings({{0, 0},
                {10, 0},
                {10, 10},
                {0, 10},
                {-1, -1},
                {11, -1},
                {11, 11},
                {-1, 11},
                {-2, -2},
                {12, -2},
                {12, 12},
                {-2, 12}}),
         &heights, false},
        // A run collapsed onto one corner: the walls fan from it and meet only at it.
        {"collapsed",
         rings({{0, 0},
                {10, 0},
                {10, 10},
                {0, 10},
                {0, 0},
                {10, 0},
                {10, 10},
                {0, 10},
                {-1, -1},
                {-1, -1},
                {11, 11},
                {-1, 11}}),
         &heights, false},
        // The last ring with two corners swapped: the walls between them twist through their neighbours.
        {"twisted",
         rings({{0, 0},
                {10, 0},
                {10, 10},
                {0, 10},
                {0, 0},
                {10, 0},
                {10, 10},
                {0, 10},
                {-1, -1},
                {11, 11},
                {11, -1},
                {-1, 11}}),
         &heights, true},
        // A flat step whose outer ring has two corners swapped: the band between them folds over onto itself.
        {"folded flat", rings({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {-1, -1}, {11, 11}, {11, -1}, {-1, 11}}), &flat,
         true},
        // A flat step that only grows.
        {"flat", rings({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {-1, -1}, {11, -1}, {11, 11}, {-1, 11}}), &flat, false},
    };
    test::eachCase(
        cases, [&](const Case& c) { EXPECT_EQ(crossingWallPairs(c.points, *c.z, 4, 1000) > 0, c.crossing) << c.what; });
    // The count stops at the limit.
    EXPECT_EQ(crossingWallPairs(cases[2].points, heights, 4, 1), 1);
}

// Two rings side by side that run straight back along themselves at the same points fold their walls flat onto each
// other, which the crossing count passes over as touching; the fold test finds them, and passes over doubled points,
// turns short of straight back, a fold in one ring whose neighbour runs round it, and rings of one height.
// Flat steps (rings of one depth) count each pair of their triangles that overlap in plan: those that fold over each
// other, whether they share a corner or not, and none that only touch at a corner or lie beside each other.
TEST(WallCrossings, CountsEachOverlappingPairOfFlatTriangles) {
    Array<double> two(0, 2), three(0, 3);
    for (double z : {0.0, 0.0}) two.append(z);
    for (double z : {0.0, 0.0, 0.0}) three.append(z);
    struct Case {
        const char* what;
        Array<Point2> points;
        const Array<double>* z;
        int64_t pairs;
    } cases[] = {
        // The outer ring's first two corners swapped: its band folds over itself and over the band beside it.
        {"folded", rings({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {-1, -1}, {11, 11}, {11, -1}, {-1, 11}}), &two, 6},
        // One outer corner pulled inside the inner ring: the triangles round it fold over their neighbours.
        {"corner pulled in", rings({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {-1, -1}, {11, -1}, {5, 5}, {-1, 11}}), &two,
         1},
        // One outer corner on its inner corner: the triangles round it meet there only.
        {"corner on corner", rings({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {11, -1}, {11, 11}, {-1, 11}}), &two,
         0},
        // Three rings growing at one depth: two flat bands side by side, meeting along a ring.
        {"growing", rings({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {-1, -1}, {11, -1}, {11, 11}, {-1, 11}, {-2, -2},
                           {12, -2}, {12, 12}, {-2, 12}}),
         &three, 0},
        // The third ring back between the first two: the second band lies flat over the first.
        {"back over", rings({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {-2, -2}, {12, -2}, {12, 12}, {-2, 12}, {-1, -1},
                             {11, -1}, {11, 11}, {-1, 11}}),
         &three, 16},
    };
    test::eachCase(cases, [&](const Case& c) {
        EXPECT_EQ(crossingWallPairs(c.points, *c.z, 4, 1000), c.pairs) << c.what;
    });
}

TEST(WallCrossings, FindsRingsThatRunStraightBackAlongThemselves) {
    const Array<Point2> square = rings({{0, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const Array<Point2> spike = rings({{0, 0}, {10, 0}, {4, 0}, {10, 10}, {0, 10}});
    const Array<Point2> wideSpike = rings({{-1, -1}, {11, -1}, {4, -1}, {11, 11}, {-1, 11}});
    const Array<Point2> closingSpike = rings({{5, 0}, {10, 0}, {10, 10}, {0, 10}, {8, 0}});
    auto both = [](const Array<Point2>& a, const Array<Point2>& b) {
        Array<Point2> out(a);
        for (const Point2& p : b) out.append(p);
        return out;
    };
    struct Case {
        const char* what;
        Array<Point2> points; // rings of 5 points, in turn
        bool folds;
    } cases[] = {
        {"squares with a doubled corner", both(square, square), false},
        {"a serif pulled onto its edge in both rings", both(spike, wideSpike), true},
        {"the fold in one ring only", both(square, spike), false},
        {"a sharp spike short of straight back",
         both(rings({{0, 0}, {10, 0}, {4, 0.01}, {10, 10}, {0, 10}}),
              rings({{0, 0}, {10, 0}, {4, 0.01}, {10, 10}, {0, 10}})),
         false},
        {"folded across the rings' closing point", both(closingSpike, closingSpike), true},
    };
    Array<double> heights(0, 2), flat(0, 2);
    for (double z : {0.0, -1.0}) heights.append(z);
    for (double z : {0.0, 0.0}) flat.append(z);
    test::eachCase(cases, [&](const Case& c) { EXPECT_EQ(ringsFoldBack(c.points, heights, 5), c.folds) << c.what; });
    // The same folds at one height: the band between them is left out of the solid.
    EXPECT_FALSE(ringsFoldBack(cases[1].points, flat, 5));
}

// A ring the same as one before it folds where that one does, with its own neighbours: four rings, the last the same
// as the first, each of the two with a spike of a serif pulled onto its edge; the plain second ring folds nothing with
// the first, and the third, the spike far off along x, keeps none of its points apart by its own size (a ten-millionth
// of a billion), yet runs straight back at the same points as the last ring sees them. With a plain third ring the
// spikes fold nowhere.
TEST(WallCrossings, RingsTheSameAsOnesBeforeFoldWithTheirOwnNeighbours) {
    const Array<Point2> spike = rings({{0, 0}, {10, 0}, {10, 10}, {4, 10}, {4, 15}, {4, 10.5}, {0, 10}});
    const Array<Point2> plain = rings({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {4, 10}, {2, 10}, {0, 10}});
    Array<Point2> far(0, 7);
    for (const Point2& p : spike) far.append(Point2(p.x + 1e9, p.y));
    Array<double> heights(0, 4);
    for (double z : {0.0, -1.0, -2.0, -3.0}) heights.append(z);
    struct Case {
        const char* what;
        const Array<Point2>* third;
        bool folds;
    } cases[] = {{"spike far off in the third ring", &far, true}, {"plain third ring", &plain, false}};
    test::eachCase(cases, [&](const Case& c) {
        Array<Point2> all(0, 28);
        for (const Array<Point2>* ring : {&spike, &plain, c.third, &spike})
            for (const Point2& p : *ring) all.append(p);
        EXPECT_EQ(ringsFoldBack(all, heights, 7), c.folds) << c.what;
    });
}

// Walls that meet without crossing, which the crossing count's margin passes over, are found by the margin-free count:
// a ring that alone runs straight back along itself folds the walls of its two bands flat onto each other. Walls that
// only share corners and edges, or stand apart, never count.
TEST(WallCrossings, CountsWallsThatMeetWithoutCrossing) {
    Array<double> heights(0, 3);
    for (double z : {0.0, -1.0, -2.0}) heights.append(z);
    const Array<Point2> none(0, 1);
    const Array<int32_t> noCounts(0, 1);
    struct Case {
        const char* what;
        Array<Point2> points; // three rings of 5 points, in turn
        bool crossing, meeting;
    } cases[] = {
        {"growing",
         rings({{0, 0},
                {0, 0},
                {10, 0},
                {10, 10},
                {0, 10},
                {-1, -1},
                {-1, -1},
                {11, -1},
                {11, 11},
                {-1, 11},
                {-2, -2},
                {-2, -2},
                {12, -2},
                {12, 12},
                {-2, 12}}),
         false, false},
        {"collapsed onto a corner",
         rings({{0, 0},
                {10, 0},
                {10, 5},
                {10, 10},
                {0, 10},
                {0, 0},
                {10, 0},
                {10, 5},
                {10, 10},
                {0, 10},
                {-1, -1},
                {11, -1},
                {11, -1},
                {11, 11},
                {-1, 11}}),
         false, false},
        {"the middle ring alone running back along itself",
         rings({{0, 0},
                {10, 0},
                {10, 0},
                {10, 10},
                {0, 10},
                {0, 0},
                {10, 0},
                {4, 0},
                {10, 10},
                {0, 10},
                {0, 0},
                {10, 0},
                {10, 0},
                {10, 10},
                {0, 10}}),
         false, true},
        {"twisted",
         rings({{0, 0},
                {10, 0},
                {10, 5},
                {10, 10},
                {0, 10},
                {0, 0},
                {10, 0},
                {10, 5},
                {10, 10},
                {0, 10},
                {-1, -1},
                {11, 11},
                {11, 5},
                {11, -1},
                {-1, 11}}),
         true, true},
    };
    test::eachCase(cases, [&](const Case& c) {
        EXPECT_EQ(crossingWallPairs(c.points, heights, 5, 1000) > 0, c.crossing) << c.what;
        EXPECT_EQ(meetingWallPairs(c.points, heights, 5, 1000, none, noCounts, 1e-6) > 0, c.meeting) << c.what;
    });
    // Corners nearer than the weld are one: the doubled corner moved apart by less than it still meets nothing.
    Array<Point2> nudged(cases[0].points);
    nudged[1] = Point2(1e-8, 0);
    EXPECT_EQ(meetingWallPairs(nudged, heights, 5, 1000, none, noCounts, 1e-6), 0);
    // The count stops at the limit.
    EXPECT_EQ(meetingWallPairs(cases[3].points, heights, 5, 1, none, noCounts, 1e-6), 1);
    // Rings with a place the weld cannot number (not finite) are left to the margin count.
    Array<Point2> broken(cases[3].points);
    broken[7] = Point2(std::nan(""), 0);
    EXPECT_EQ(meetingWallPairs(broken, heights, 5, 1000, none, noCounts, 1e-6), 0);
}

// A mate's wall whose one corner lies in the plane of a wall of the loop, its other corners clearly to one side, meets
// that wall only in that corner: where the corner lies on the wall, the walls touch there and the margin-free count
// finds them; a hair past the wall's end they meet nowhere. Neither crosses.
TEST(WallCrossings, CountsAWallTouchingAnotherAtOneCornerOnly) {
    Array<double> heights(0, 2);
    for (double z : {0.0, -1.0}) heights.append(z);
    const Array<Point2> square = rings({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // A wedge below the square's first side, its tip on that side's line at the top ring only.
    auto wedge = [](double x) { return rings({{x, 0}, {x - 1, -3}, {x + 1, -3}, {x, -1}, {x - 1, -4}, {x + 1, -4}}); };
    Array<int32_t> three(0, 1);
    three.append(3);
    struct Case {
        const char* what;
        double tip;
        bool meeting;
    } cases[] = {
        {"tip in the middle of the side", 5, true},
        {"tip just inside the side's end", 9.999, true},
        {"tip just past the side's end", 10.001, false},
        {"tip far past the side's end", 15, false},
    };
    test::eachCase(cases, [&](const Case& c) {
        const Array<Point2> mate = wedge(c.tip);
        EXPECT_EQ(crossingWallPairs(square, heights, 4, 1000, mate, three), 0) << c.what;
        EXPECT_EQ(meetingWallPairs(square, heights, 4, 1000, mate, three, 1e-6) > 0, c.meeting) << c.what;
    });
}

// Walls that touch at one point of a ring are counted pair by pair, those of the bands on either side of the ring among
// them. A square's upright walls, rings at 0, -1 and -2, and a mate's wedge below its first side whose tip reaches the
// side at the middle ring only: the point lies on the middle ring's edge along that side, on the lower edge of one
// triangle of the upper band and the upper edge of one of the lower band (each band's quad is fanned from the lower
// ring's first corner of the side); of the wedge's triangles, three of each band have the tip as a corner. Each of the
// square's two meets each of the wedge's six there and nowhere else: 12 pairs, half of them across the ring, some of
// those between an edge and a corner. With the tip a hair short of the side, nothing meets.
TEST(WallCrossings, CountsEveryPairTouchingAtARingPoint) {
    Array<double> heights(0, 3);
    for (double z : {0.0, -1.0, -2.0}) heights.append(z);
    const Array<Point2> square =
        rings({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}});
    Array<int32_t> three(0, 1);
    three.append(3);
    struct Case {
        const char* what;
        double tip;
        int64_t pairs;
    } cases[] = {
        {"tip on the side", 0, 12},
        {"tip a hair short of the side", -0.001, 0},
    };
    test::eachCase(cases, [&](const Case& c) {
        const Array<Point2> wedge =
            rings({{5, -1}, {4, -3}, {6, -3}, {5, c.tip}, {4, -3}, {6, -3}, {5, -1}, {4, -3}, {6, -3}});
        EXPECT_EQ(crossingWallPairs(square, heights, 4, 1000, wedge, three), 0) << c.what;
        EXPECT_EQ(meetingWallPairs(square, heights, 4, 1000, wedge, three, 1e-6), c.pairs) << c.what;
    });
}

// A count that keeps the walls of the last count that found nothing still tests the walls that moved against the kept
// ones: the square and the wedge a hair apart meet nowhere, and then either the square's middle ring or the wedge's
// tip moves onto the other, the rest standing as it stood.
TEST(WallCrossings, TestsMovedWallsAgainstKeptOnes) {
    Array<double> heights(0, 3);
    for (double z : {0.0, -1.0, -2.0}) heights.append(z);
    const Array<Point2> square = rings(
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}});
    auto wedge = [](double tip) {
        return rings({{5, -1}, {4, -3}, {6, -3}, {5, tip}, {4, -3}, {6, -3}, {5, -1}, {4, -3}, {6, -3}});
    };
    Array<int32_t> three(0, 1);
    three.append(3);
    Array<Point2> pushed(square);
    pushed[4] = Point2(0, -0.001);
    pushed[5] = Point2(10, -0.001);
    struct Case {
        const char* what;
        Array<Point2> own, mate;
    } cases[] = {
        {"the square's middle ring pushed onto the tip", pushed, wedge(-0.001)},
        {"the tip pushed onto the square's side", square, wedge(0)},
    };
    test::eachCase(cases, [&](const Case& c) {
        WallMeetingMemory kept;
        ASSERT_EQ(meetingWallPairs(square, heights, 4, 1000, wedge(-0.001), three, 1e-6, kept), 0) << c.what;
        const int64_t fresh = meetingWallPairs(c.own, heights, 4, 1000, c.mate, three, 1e-6);
        EXPECT_GT(fresh, 0) << c.what;
        EXPECT_EQ(meetingWallPairs(c.own, heights, 4, 1000, c.mate, three, 1e-6, kept), fresh) << c.what;
    });
}

// The walls of one loop against those of the other loops of its solid: an outline whose walls shrink inwards past the
// straight walls of its counter crosses them, though neither loop's own walls cross.
TEST(WallCrossings, CountsWallsOfTheLoopAgainstItsSolidsOtherLoops) {
    Array<double> heights(0, 2);
    for (double z : {0.0, -1.0}) heights.append(z);
    const Array<Point2> shrinking = rings({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {4.5, 4.5}, {5.5, 4.5}, {5.5, 5.5},
                                          {4.5, 5.5}});
    // Counters run clockwise; their rings stay where they are.
    const Array<Point2> counter = rings({{4, 4}, {4, 6}, {6, 6}, {6, 4}, {4, 4}, {4, 6}, {6, 6}, {6, 4}});
    // Inside the outline's last ring, which its walls never reach.
    const Array<Point2> innerCounter =
        rings({{4.6, 4.6}, {4.6, 5.4}, {5.4, 5.4}, {5.4, 4.6}, {4.6, 4.6}, {4.6, 5.4}, {5.4, 5.4}, {5.4, 4.6}});
    const Array<Point2> farCounter = rings({{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 1}});
    Array<int32_t> one(0, 2);
    one.append(4);
    struct Case {
        const char* what;
        const Array<Point2>* mates;
        const Array<int32_t>* counts;
        bool crossing;
    } cases[] = {
        {"through the counter", &counter, &one, true},
        {"clear of the counter", &innerCounter, &one, false},
    };
    EXPECT_EQ(crossingWallPairs(shrinking, heights, 4, 1000), 0);
    test::eachCase(cases, [&](const Case& c) {
        EXPECT_EQ(crossingWallPairs(shrinking, heights, 4, 1000, *c.mates, *c.counts) > 0, c.crossing) << c.what;
    });
    // Mates whose walls cross each other (two counters overlapping), far from the outline's walls: their pairs are
    // the same whatever the outline's rings, and are not counted.
    Array<Point2> overlapping(farCounter);
    for (const Point2& p : {Point2(1.5, 1.5), Point2(1.5, 2.5), Point2(2.5, 2.5), Point2(2.5, 1.5)})
        overlapping.append(p);
    for (const Point2& p : {Point2(1.5, 1.5), Point2(1.5, 2.5), Point2(2.5, 2.5), Point2(2.5, 1.5)})
        overlapping.append(p);
    Array<int32_t> two(0, 2);
    two.append(4);
    two.append(4);
    const Array<Point2> clear = rings({{20, 20}, {21, 20}, {21, 21}, {20, 21}, {20, 20}, {21, 20}, {21, 21}, {20, 21}});
    EXPECT_EQ(crossingWallPairs(clear, heights, 4, 1000, overlapping, two), 0);
    // The same two counters crossed by the outline's walls are counted against it.
    EXPECT_GT(crossingWallPairs(rings({{-1, -1}, {3, -1}, {3, 3}, {-1, 3}, {1.6, 1.6}, {1.7, 1.6}, {1.7, 1.7},
                                       {1.6, 1.7}}),
                                heights, 4, 1000, overlapping, two),
              0);
}

// The fast mitre's walls run on the straight ways from the outline to its widest ring: where each edge's region is
// parted from every other's, they are shown apart without counting, and never where the count finds a crossing.
TEST(WallCrossings, ShowsFanWallsApartOnlyWhereNoneCross) {
    const Array<Point2> square = rings({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // The same square with its first corner standing twice, as glyph outlines give each corner.
    const Array<Point2> doubled = rings({{0, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 10}});
    Array<double> fractions(0, 4), heights(0, 4), back(0, 4), flat(0, 4);
    for (double f : {0.0, 0.5, 1.0}) fractions.append(f);
    for (double z : {0.0, -1.0, -2.0}) heights.append(z);
    for (double z : {0.0, -2.0, -1.0}) back.append(z);
    for (double z : {0.0, 0.0, -1.0}) flat.append(z);
    struct Case {
        const char* what;
        const Array<Point2>* outline;
        Array<Point2> widest;
        const Array<double>* z;
        bool apart;
    } cases[] = {
        {"growing", &square, rings({{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}), &heights, true},
        // The doubled corner's edge has no length and its ways end together: it makes no wall.
        {"doubled corner", &doubled, rings({{-1, -1}, {-1, -1}, {11, -1}, {11, 11}, {-1, 11}}), &heights, true},
        {"flat step", &square, rings({{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}), &flat, true},
        // Two ways swapped: their edge's walls twist through their neighbours'.
        {"twisted", &square, rings({{-1, -1}, {11, 11}, {11, -1}, {-1, 11}}), &heights, false},
        // The same ways with the heights turning back: bands of one edge at one height.
        {"turning back", &square, rings({{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}), &back, false},
    };
    test::eachCase(cases, [&](const Case& c) {
        EXPECT_EQ(fanWallsApart(*c.outline, c.widest, fractions, *c.z), c.apart) << c.what;
        if (!c.apart) return;
        const int32_t n = c.outline->count();
        Array<Point2> all(0, 15);
        for (double f : fractions)
            for (int32_t i = 0; i < n; ++i) all.append((*c.outline)[i] * (1 - f) + c.widest[i] * f);
        EXPECT_EQ(crossingWallPairs(all, *c.z, n, 1000), 0) << c.what;
    });
    // A way past its widest ring leaves the regions: nothing is shown.
    Array<double> beyond(0, 3);
    for (double f : {0.0, 0.5, 1.5}) beyond.append(f);
    EXPECT_FALSE(fanWallsApart(square, cases[0].widest, beyond, heights));
}

// Two edges' regions are parted only by a line of one with the other beyond it by more than the margin (a
// milliardth of the outline's size): a slot whose sides run a thousandth apart parts them, one whose sides run closer
// than the margin does not, though every corner of either side lies beyond the other's line.
TEST(WallCrossings, PartsFanRegionsOnlyBeyondTheMargin) {
    Array<double> fractions(0, 3), heights(0, 3);
    for (double f : {0.0, 0.5, 1.0}) fractions.append(f);
    for (double z : {0.0, -1.0, -2.0}) heights.append(z);
    struct Case {
        const char* what;
        double gap;
        bool apart;
    } cases[] = {
        {"slot wider than the margin", 1e-3, true},
        {"slot narrower than the margin", 1e-12, false},
        {"slot a tenth of the margin", 1e-9, false},
    };
    test::eachCase(cases, [&](const Case& c) {
        // The ways have no length: each edge's region is the edge itself.
        const Array<Point2> slot =
            rings({{0, 0}, {10, 0}, {10, 1}, {1, 1}, {1, 1 + c.gap}, {9, 1 + c.gap}, {9, 2}, {0, 2}});
        EXPECT_EQ(fanWallsApart(slot, slot, fractions, heights), c.apart) << c.what;
    });
}

// The margin-free count that spares the walls the rings show clear of every other finds every pair the whole count
// finds. Walls are shown clear where they are (a grown square, its corner doubled, behind a flat front step), and
// the walls that meet are swept where the clear ones around them are not: a thin bar whose long sides' walls run
// through each other (quads far apart along the outline), a way bent across its neighbour's (quads on either side of
// one way), a twisted edge, a notch, a mate's walls standing in the way of the loop's.
TEST(WallCrossings, SparingClearWallsFindsWhatTheWholeCountFinds) {
    const Array<Point2> square = rings({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const Array<Point2> doubled = rings({{0, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const Array<Point2> notch = rings({{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}});
    const Array<Point2> kite = rings({{0, 0}, {10, 0}, {12, 10}, {0, 10}});
    // A bar 10 long and 1 high, its long sides in steps of 2; each point's way runs across it.
    Array<Point2> bar(0, 12), across(0, 12);
    for (double x : {0.0, 2.0, 4.0, 6.0, 8.0, 10.0}) {
        bar.append(Point2(x, 0));
        across.append(Point2(x, 0.9));
    }
    // Running 0.9 across, the long sides' walls pass through each other between the rings at 0.4 and 0.7.
    for (double x : {10.0, 8.0, 6.0, 4.0, 2.0, 0.0}) {
        bar.append(Point2(x, 1));
        across.append(Point2(x, 0.1));
    }
    // The bar grown: every way runs 2 out, its ends' out at the ends too; one way bent back across the way before it.
    Array<Point2> out(0, 12);
    for (const Point2& p : bar) out.append(Point2(p.x == 0 ? -1 : p.x == 10 ? 11 : p.x, p.y < 0.5 ? -2 : 3));
    Array<Point2> bent(out);
    bent[3] = Point2(3, -2);
    Array<double> fractions(0, 5), heights(0, 5);
    for (double f : {0.0, 0.05, 0.4, 0.7, 1.0}) fractions.append(f);
    for (double z : {0.0, 0.0, -1.0, -2.0, -3.0}) heights.append(z);
    const Array<Point2> none(0, 1);
    const Array<int32_t> noCounts(0, 1);
    // Rings on the straight ways from an outline to its widest ring, as the fast mitre makes them.
    auto swept = [&](const Array<Point2>& outline, const Array<Point2>& widest) {
        Array<Point2> all(0, 60);
        for (double f : fractions)
            for (int32_t i = 0; i < outline.count(); ++i) all.append(outline[i] * (1 - f) + widest[i] * f);
        return all;
    };
    struct Case {
        const char* what;
        const Array<Point2>* outline;
        Array<Point2> widest;
        bool meeting;
    } cases[] = {
        {"growing", &doubled, rings({{-1, -1}, {-1, -1}, {11, -1}, {11, 11}, {-1, 11}}), false},
        {"bar grown", &bar, out, false},
        {"thin bar", &bar, across, true},
        {"bent way", &bar, bent, true},
        {"way swung past the last band", &kite, rings({{-2, -10}, {10, -10}, {9.5, -10}, {-2, 10}}), true},
        {"twisted", &square, rings({{-1, -1}, {11, 11}, {11, -1}, {-1, 11}}), true},
        {"notch with crossing ways", &notch, rings({{1, 1}, {9, 1}, {4, 7}, {5, 7}, {6, 7}}), true},
        {"notch collapsed onto a point", &notch, rings({{1, 1}, {9, 1}, {5, 7}, {5, 7}, {5, 7}}), true},
    };
    test::eachCase(cases, [&](const Case& c) {
        const int32_t n = c.outline->count();
        const Array<Point2> all = swept(*c.outline, c.widest);
        const int64_t whole = meetingWallPairs(all, heights, n, INT64_MAX, none, noCounts, 1e-6);
        EXPECT_EQ(whole > 0, c.meeting) << c.what;
        EXPECT_EQ(meetingWallPairsSparingClear(all, heights, n, INT64_MAX, none, noCounts, 1e-6), whole) << c.what;
    });
    // Clear walls are shown so: the grown square's and the grown bar's all, the flat step's too (but the doubled
    // corner's, which has none), the bent bar's all but those beside the bent way in the bands where it runs across
    // its neighbour.
    std::vector<char> clear;
    ASSERT_TRUE(wallsShownClear(swept(doubled, cases[0].widest), heights, 5, none, noCounts, 1e-6, clear));
    EXPECT_EQ(clear, (std::vector<char>{0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1}));
    ASSERT_TRUE(wallsShownClear(swept(bar, out), heights, 12, none, noCounts, 1e-6, clear));
    EXPECT_EQ(std::count(clear.begin(), clear.end(), 1), 48);
    ASSERT_TRUE(wallsShownClear(swept(bar, bent), heights, 12, none, noCounts, 1e-6, clear));
    std::vector<char> bentClear(48, 1);
    for (int32_t band : {2, 3})
        for (int32_t i : {1, 2, 3}) bentClear[static_cast<size_t>(band * 12 + i)] = 0;
    EXPECT_EQ(clear, bentClear);
    // The step last, past where the bent way runs across its neighbour: the step's walls beside it lie over each
    // other and are swept, the step's others are shown clear.
    Array<double> stepLast(0, 5);
    for (double z : {0.0, -1.0, -2.0, -3.0, -3.0}) stepLast.append(z);
    ASSERT_TRUE(wallsShownClear(swept(bar, bent), stepLast, 12, none, noCounts, 1e-6, clear));
    EXPECT_EQ(std::vector<char>(clear.begin() + 36, clear.end()),
              (std::vector<char>{1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_GT(meetingWallPairs(swept(bar, bent), stepLast, 12, INT64_MAX, none, noCounts, 1e-6), 0);
    EXPECT_EQ(meetingWallPairsSparingClear(swept(bar, bent), stepLast, 12, INT64_MAX, none, noCounts, 1e-6),
              meetingWallPairs(swept(bar, bent), stepLast, 12, INT64_MAX, none, noCounts, 1e-6));
    // A mate's upright walls count against the grown bar's walls as well: one standing where the bar's bottom walls
    // run through it, one far off.
    Array<int32_t> four(0, 1);
    four.append(4);
    for (const double x : {5.0, 50.0}) {
        Array<Point2> mate(0, 20);
        for (int32_t j = 0; j < 5; ++j)
            for (const Point2& p : {Point2(x - 0.5, -1.5), Point2(x + 0.5, -1.5), Point2(x + 0.5, -0.5), Point2(x - 0.5, -0.5)})
                mate.append(p);
        const Array<Point2> all = swept(bar, out);
        const int64_t whole = meetingWallPairs(all, heights, 12, INT64_MAX, mate, four, 1e-6);
        EXPECT_EQ(whole > 0, x == 5.0) << x;
        EXPECT_EQ(meetingWallPairsSparingClear(all, heights, 12, INT64_MAX, mate, four, 1e-6), whole) << x;
    }
    // Rings nudged off the ways are shown clear or not by what they are.
    Array<Point2> nudged = swept(doubled, cases[0].widest);
    nudged[12] = Point2(10.5, 10.5);
    EXPECT_EQ(meetingWallPairsSparingClear(nudged, heights, 5, INT64_MAX, none, noCounts, 1e-6),
              meetingWallPairs(nudged, heights, 5, INT64_MAX, none, noCounts, 1e-6));
    // Heights that turn back show nothing.
    Array<double> back(heights);
    back[4] = -1.5;
    EXPECT_FALSE(wallsShownClear(swept(doubled, cases[0].widest), back, 5, none, noCounts, 1e-6, clear));
}

// A quad whose own tests pass fails where its quad meets one that failed its own: the bar grown, its way at x 8 bent
// back to x 1, twists the walls of the edges on either side of that way and of the edge before them (their own tests
// fail), and from the band at 0.4 on the bent way's walls reach over the edge from x 2 to 4, whose own tests pass.
// Those walls are not shown clear, and sparing the clear ones finds every pair the whole count finds.
TEST(WallCrossings, QuadsMeetingOnlyFailedQuadsAreNotShownClear) {
    Array<Point2> bar(0, 12), out(0, 12);
    for (double x : {0.0, 2.0, 4.0, 6.0, 8.0, 10.0}) bar.append(Point2(x, 0));
    for (double x : {10.0, 8.0, 6.0, 4.0, 2.0, 0.0}) bar.append(Point2(x, 1));
    for (const Point2& p : bar) out.append(Point2(p.x == 0 ? -1 : p.x == 10 ? 11 : p.x, p.y < 0.5 ? -2 : 3));
    out[4] = Point2(1, -2);
    Array<double> heights(0, 5);
    for (double z : {0.0, 0.0, -1.0, -2.0, -3.0}) heights.append(z);
    Array<Point2> all(0, 60);
    for (double f : {0.0, 0.05, 0.4, 0.7, 1.0})
        for (int32_t i = 0; i < 12; ++i) all.append(bar[i] * (1 - f) + out[i] * f);
    const Array<Point2> none(0, 1);
    const Array<int32_t> noCounts(0, 1);
    std::vector<char> clear;
    ASSERT_TRUE(wallsShownClear(all, heights, 12, none, noCounts, 1e-6, clear));
    for (int32_t band = 1; band < 4; ++band) {
        for (int32_t i : {2, 3, 4}) EXPECT_EQ(clear[static_cast<size_t>(band * 12 + i)], 0) << band << " " << i;
        EXPECT_EQ(clear[static_cast<size_t>(band * 12 + 1)], band == 1 ? 1 : 0) << band;
        EXPECT_EQ(clear[static_cast<size_t>(band * 12 + 7)], 1) << band;
    }
    const int64_t whole = meetingWallPairs(all, heights, 12, INT64_MAX, none, noCounts, 1e-6);
    EXPECT_GT(whole, 0);
    EXPECT_EQ(meetingWallPairsSparingClear(all, heights, 12, INT64_MAX, none, noCounts, 1e-6), whole);
}

// A round edge's back rings are its front rings in turn backwards, seen from above: each back band's quads are those
// of a front band, which fail the same pairs. The bar grown with its way at x 8 bent back to x 1 (as in
// QuadsMeetingOnlyFailedQuadsAreNotShownClear), there and back again: the walls that meet only the bent way's walls
// are not shown clear in the back bands either. A mate that stands across the bar's bottom walls at the rings of
// front bands only (from x 100 far off) takes out the walls it steps into in those bands, not in the back ones.
TEST(WallCrossings, BackBandsShownClearAsTheirFrontBands) {
    Array<Point2> bar(0, 12), out(0, 12);
    for (double x : {0.0, 2.0, 4.0, 6.0, 8.0, 10.0}) bar.append(Point2(x, 0));
    for (double x : {10.0, 8.0, 6.0, 4.0, 2.0, 0.0}) bar.append(Point2(x, 1));
    for (const Point2& p : bar) out.append(Point2(p.x == 0 ? -1 : p.x == 10 ? 11 : p.x, p.y < 0.5 ? -2 : 3));
    Array<Point2> bent(out);
    bent[4] = Point2(1, -2);
    Array<double> heights(0, 9);
    for (double z : {0.0, 0.0, -1.0, -2.0, -3.0, -4.0, -5.0, -6.0, -6.0}) heights.append(z);
    const double fractions[] = {0.0, 0.05, 0.4, 0.7, 1.0, 0.7, 0.4, 0.05, 0.0};
    Array<int32_t> three(0, 1);
    three.append(3);
    struct Case {
        const char* what;
        bool bentWay;
        int32_t mateNear[2]; // the rings at which the mate stands across the bar (-1: none)
        const char* rows[8]; // clear walls of each band, edge by edge
    } cases[] = {
        {"bent way",
         true,
         {-1, -1},
         {"111111111111", "110001111111", "100001111111", "000001111111", "000001111111", "100001111111",
          "110001111111", "111111111111"}},
        {"mate at the front",
         false,
         {2, 3},
         {"111111111111", "111111111111", "001111111111", "000000111111", "111111111111", "111111111111",
          "111111111111", "111111111111"}},
    };
    test::eachCase(cases, [&](const Case& c) {
        Array<Point2> all(0, 108), mate(0, 27);
        for (int32_t j = 0; j < 9; ++j) {
            const double f = fractions[j];
            for (int32_t i = 0; i < 12; ++i) all.append(bar[i] * (1 - f) + (c.bentWay ? bent : out)[i] * f);
            const double x = j == c.mateNear[0] || j == c.mateNear[1] ? 2 : 100;
            for (const Point2& q : {Point2(x - 0.2, -1.7), Point2(x + 0.2, -1.5), Point2(x - 0.2, -1.3)})
                mate.append(q);
        }
        const bool mates = c.mateNear[0] >= 0;
        const Array<Point2>& mateRings = mates ? mate : Array<Point2>(0, 1);
        const Array<int32_t>& mateCounts = mates ? three : Array<int32_t>(0, 1);
        std::vector<char> clear;
        ASSERT_TRUE(wallsShownClear(all, heights, 12, mateRings, mateCounts, 1e-6, clear)) << c.what;
        for (int32_t band = 0; band < 8; ++band) {
            std::string row;
            for (int32_t i = 0; i < 12; ++i) row += clear[static_cast<size_t>(band * 12 + i)] != 0 ? '1' : '0';
            EXPECT_EQ(row, c.rows[band]) << c.what << " band " << band;
        }
        const int64_t whole = meetingWallPairs(all, heights, 12, INT64_MAX, mateRings, mateCounts, 1e-6);
        EXPECT_GT(whole, 0) << c.what;
        EXPECT_EQ(meetingWallPairsSparingClear(all, heights, 12, INT64_MAX, mateRings, mateCounts, 1e-6), whole)
            << c.what;
    });
}

// Rings held at one width stand their last bands upright over one ring, band after band. Those bands are shown clear
// band by band all the same: a mate that steps into the held ring's walls only at the last ring takes the last band's
// walls beside it out of the clear ones, not the band's below it.
TEST(WallCrossings, HeldRingsAreShownClearBandByBand) {
    // A square grown by 1 then 2 and held there, one ring a unit down.
    Array<Point2> all(0, 20);
    for (const double d : {0.0, 1.0, 2.0, 2.0, 2.0})
        for (const Point2& p : {Point2(-d, -d), Point2(10 + d, -d), Point2(10 + d, 10 + d), Point2(-d, 10 + d)})
            all.append(p);
    Array<double> heights(0, 5);
    for (double z : {0.0, -1.0, -2.0, -3.0, -4.0}) heights.append(z);
    Array<int32_t> four(0, 1);
    four.append(4);
    // A small mate square on each ring: far off, or at the last ring across the held ring's first edge.
    auto mate = [&](bool steps) {
        Array<Point2> rings(0, 20);
        for (int32_t j = 0; j < 5; ++j) {
            const Point2 c = steps && j == 4 ? Point2(5, -2) : Point2(50, -2);
            for (const Point2& q : {Point2(-0.5, -0.5), Point2(0.5, -0.5), Point2(0.5, 0.5), Point2(-0.5, 0.5)})
                rings.append(c + q);
        }
        return rings;
    };
    struct Case {
        const char* what;
        bool steps;
    } cases[] = {{"mate far off", false}, {"mate stepping in", true}};
    test::eachCase(cases, [&](const Case& c) {
        const Array<Point2> mates = mate(c.steps);
        std::vector<char> clear;
        ASSERT_TRUE(wallsShownClear(all, heights, 4, mates, four, 1e-6, clear)) << c.what;
        // Edge 0 of the held bands (2 and 3), the edge the mate steps across.
        EXPECT_EQ(clear[2 * 4], 1) << c.what;
        EXPECT_EQ(clear[3 * 4], c.steps ? 0 : 1) << c.what;
        const int64_t whole = meetingWallPairs(all, heights, 4, INT64_MAX, mates, four, 1e-6);
        EXPECT_EQ(whole > 0, c.steps) << c.what;
        EXPECT_EQ(meetingWallPairsSparingClear(all, heights, 4, INT64_MAX, mates, four, 1e-6), whole) << c.what;
    });
}

// The walls a mate steps into are found on either side of it along x, however many quads lie between it and them
// apart across y: a long mate far off across y, its quads spanning the grown bar's whole length, takes none of the
// bar's walls out of the clear ones, and beside it a small mate standing across the bar's bottom walls where two of
// its edges meet takes out both edges' walls in the bands it reaches, as it does alone: the edge whose quads start
// before the mate's along x and the edge whose quads start after all of the mate's.
TEST(WallCrossings, QuadsApartAcrossYHideNoMateAlongX) {
    // The bar of SparingClearWallsFindsWhatTheWholeCountFinds, grown 2 out on every way, its ends 1 out.
    Array<Point2> bar(0, 12), out(0, 12);
    for (double x : {0.0, 2.0, 4.0, 6.0, 8.0, 10.0}) bar.append(Point2(x, 0));
    for (double x : {10.0, 8.0, 6.0, 4.0, 2.0, 0.0}) bar.append(Point2(x, 1));
    for (const Point2& p : bar) out.append(Point2(p.x == 0 ? -1 : p.x == 10 ? 11 : p.x, p.y < 0.5 ? -2 : 3));
    Array<double> heights(0, 5);
    for (double z : {0.0, -1.0, -2.0, -3.0, -4.0}) heights.append(z);
    Array<Point2> all(0, 60);
    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0})
        for (int32_t i = 0; i < 12; ++i) all.append(bar[i] * (1 - f) + out[i] * f);
    // Mates on every ring: a strip of 20 points from x -1 to 11 at y 30, and a wedge standing across the bottom walls
    // from x 7.8 to 8.2, over the way where edges 3 and 4 meet at x 8, from y -1.2 to -0.8: in the bands from y -0.5
    // to -1 and from -1 to -1.5.
    Array<Point2> strip(0, 20), wedge(0, 3);
    for (int32_t k = 0; k < 10; ++k) strip.append(Point2(-1 + 12.0 * k / 9, 30));
    for (int32_t k = 9; k >= 0; --k) strip.append(Point2(-1 + 12.0 * k / 9, 31));
    for (const Point2& q : {Point2(7.8, -1.2), Point2(8.2, -1.0), Point2(7.8, -0.8)}) wedge.append(q);
    auto mates = [&](bool withStrip, bool withWedge, Array<Point2>& rings, Array<int32_t>& counts) {
        for (int32_t j = 0; j < 5; ++j) {
            if (withStrip)
                for (const Point2& p : strip) rings.append(p);
        }
        for (int32_t j = 0; j < 5; ++j) {
            if (withWedge)
                for (const Point2& p : wedge) rings.append(p);
        }
        if (withStrip) counts.append(20);
        if (withWedge) counts.append(3);
    };
    auto shown = [&](bool withStrip, bool withWedge) {
        Array<Point2> rings(0, 120);
        Array<int32_t> counts(0, 2);
        mates(withStrip, withWedge, rings, counts);
        std::vector<char> clear;
        EXPECT_TRUE(wallsShownClear(all, heights, 12, rings, counts, 1e-6, clear));
        const int64_t whole = meetingWallPairs(all, heights, 12, INT64_MAX, rings, counts, 1e-6);
        EXPECT_EQ(whole > 0, withWedge);
        EXPECT_EQ(meetingWallPairsSparingClear(all, heights, 12, INT64_MAX, rings, counts, 1e-6), whole);
        return clear;
    };
    const std::vector<char> alone = shown(false, true), far = shown(true, false), both = shown(true, true);
    EXPECT_EQ(far, std::vector<char>(48, 1));
    std::vector<char> stepped(48, 1);
    for (int32_t band : {1, 2})
        for (int32_t i : {3, 4}) stepped[static_cast<size_t>(band * 12 + i)] = 0;
    EXPECT_EQ(alone, stepped);
    EXPECT_EQ(both, stepped);
}

// A quad that moves far along x from one band to the next is found where it lies in each band: a long bar's walls
// and a small mate far past its right end that, from the ring named on, stands across the bar's bottom walls near its
// left end. The walls it steps into are not shown clear, and sparing the clear ones finds what the whole count finds.
TEST(WallCrossings, QuadsMovingFarAlongXAreFoundWhereTheyLie) {
    // A bar 30 long and 1 high, its long sides in steps of 1, grown 2 out on every way, its ends 1 out.
    Array<Point2> bar(0, 62), out(0, 62);
    for (int32_t k = 0; k <= 30; ++k) bar.append(Point2(k, 0));
    for (int32_t k = 30; k >= 0; --k) bar.append(Point2(k, 1));
    for (const Point2& p : bar) out.append(Point2(p.x == 0 ? -1 : p.x == 30 ? 31 : p.x, p.y < 0.5 ? -2 : 3));
    const int32_t n = bar.count();
    Array<double> heights(0, 5);
    for (double z : {0.0, -1.0, -2.0, -3.0, -4.0}) heights.append(z);
    Array<Point2> all(0, 5 * 62);
    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0})
        for (int32_t i = 0; i < n; ++i) all.append(bar[i] * (1 - f) + out[i] * f);
    // The wedge over the way at x 2 where bottom edges 1 and 2 meet, from y -1.7 to -1.3: in the band from y -1 to
    // -1.5 and the band from -1.5 to -2, of which it takes out each band whose upper ring has it near.
    Array<int32_t> three(0, 1);
    three.append(3);
    struct Case {
        const char* what;
        int32_t from; // the first ring at which the wedge stands across the bar (5: never)
    } cases[] = {{"far off on every ring", 5}, {"in from the second ring", 1}, {"in from the last ring but one", 3}};
    test::eachCase(cases, [&](const Case& c) {
        Array<Point2> wedge(0, 15);
        for (int32_t j = 0; j < 5; ++j) {
            const double x = j >= c.from ? 2 : 100;
            for (const Point2& q : {Point2(x - 0.2, -1.7), Point2(x + 0.2, -1.5), Point2(x - 0.2, -1.3)})
                wedge.append(q);
        }
        std::vector<char> clear;
        ASSERT_TRUE(wallsShownClear(all, heights, n, wedge, three, 1e-6, clear)) << c.what;
        for (int32_t band : {2, 3})
            for (int32_t i : {1, 2})
                EXPECT_EQ(clear[static_cast<size_t>(band * n + i)], c.from <= band + 1 ? 0 : 1)
                    << c.what << " band " << band << " edge " << i;
        const int64_t whole = meetingWallPairs(all, heights, n, INT64_MAX, wedge, three, 1e-6);
        EXPECT_EQ(whole > 0, c.from < 5) << c.what;
        EXPECT_EQ(meetingWallPairsSparingClear(all, heights, n, INT64_MAX, wedge, three, 1e-6), whole) << c.what;
    });
}

} // namespace
} // namespace qx
