// The edge library is read as artwork profiles, so its tests live with the shape classes that read them.
#include "scene/profile/EdgeLibrary.h"

#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/io/StringListStream.h"
#include "scene/mesh/PolyMesh.h"
#include "scene/object/ObjectP.h"
#include "scene/profile/ProfileL.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/ShapeClasses.h"
#include "tests/scene/doc/TextStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace qx {
namespace {

// The position in this list is the library index, the number that a scene file stores as libIdx.
// Inserting or reordering a name would make saved scenes pick another edge. The tests below rely
// on 6, 8, 12 and 106 in particular.
const char* const kNames[107] = {
    "Basic, Flat Sides",
    "Basic, Highlight Edges",
    "Bead, Double Edge",
    "Bead, Medium",
    "Bead, Small",
    "Bevel, Small Front",
    "Bevel, Small",
    "Bevel, Medium Front",
    "Bevel, Medium",
    "Bevel, Large Front",
    "Bevel, Large",
    "Bevel, Power",
    "Bevel, Power Grooves",
    "Bevel, Flat",
    "Bevel, Flatter",
    "Bevel with In-Point",
    "Bevel with Point",
    "Bevel with Scoop",
    "Bowl, Crescent",
    "Bowl, L",
    "Bowl, T",
    "Bulb, Holiday",
    "Bulb, Light",
    "Chiseled",
    "Chiseled, Beveled",
    "Chiseled, Double",
    "Chiseled, Small Lip",
    "Chiseled, Medium Lip",
    "Chiseled, Large Lip",
    "Chiseled, Rounded",
    "Chiseled, Steps",
    "Circle, Rim",
    "Circle, Shallow",
    "Circle, Shallow Flanged",
    "Circle, Shallow Scooped",
    "Constructionist 1",
    "Constructionist 2",
    "Corrugated",
    "Deco 1",
    "Deco 2",
    "Fins, Thin",
    "Fins, Thin Stepped",
    "Fins, Medium",
    "Fins, Medium Stepped",
    "Fins, Large",
    "Fins, Large Stepped",
    "Flare, Curved",
    "Flare, Straight",
    "Grooves, Beveled",
    "Grooves, Small",
    "Grooves, Large",
    "Grooves, 3 Inlaid",
    "Halo",
    "Heart",
    "Heart, Clipped",
    "Outline",
    "Outline, Box",
    "Outline, Pressed Box",
    "Outline, Rounded Box",
    "Pipe, Full",
    "Piping, Small",
    "Piping, Large",
    "Pleats, 2",
    "Pleats, 3",
    "Pleats, 4",
    "Pleats, 10",
    "Point, Small",
    "Point, Medium",
    "Point, Wide",
    "Point, Full",
    "Round & Grooved",
    "Round Edges, Small",
    "Round Edges, Large",
    "Round Edges + 3 Grooves",
    "Round, Bubble Rims",
    "Round, Bumper",
    "Round, Butterfly Rims",
    "Round, Double",
    "Round, Half",
    "Round, Mushroom Cap",
    "Round, Quarter",
    "Scallops, 2 Point",
    "Scallops, 3 Point",
    "Scoop, Full",
    "Scoop, Half",
    "Semicircle",
    "Semicircle, 4 Stripe",
    "Semicircle, 6 Stripe",
    "Semicircle, Grooved",
    "Semicircle, Scooped",
    "Shrinkwrap",
    "Star, Overhang",
    "Star, Overhanging",
    "Star, Shallow",
    "Star, Sharp",
    "Steps",
    "Thrashed",
    "Threads",
    "Tiers, Beveled",
    "Tiers, Rounded",
    "Tongue, Beveled",
    "Tongue, Small",
    "Tongue, Large",
    "VexCave",
    "VexCave, Pouting",
    "Wacko",
    "Wavey",
};

// Each axis is compared on its own with a tolerance of 0.01, so (0.005, 100.005) is near (0, 100).
// A NaN coordinate is never near anything, since its comparison is false.
bool near(const Point2& p, double x, double y) {
    return std::fabs(p.x - x) < 0.01 && std::fabs(p.y - y) < 0.01;
}

class EdgeLibrary : public ::testing::Test {
protected:
    // The library is shared by the whole process and refuses a second load with -1, so it is
    // loaded only when no scene is there yet. The shape classes are registered first because the
    // library's contents are read as objects of those classes.
    static void SetUpTestSuite() {
        if (edgeLibraryScene() != nullptr) return;
        registerShapeClasses();
        ASSERT_EQ(loadEdgeLibrary(), 0);
    }
};

TEST_F(EdgeLibrary, NamesByIndexAndLookups) {
    ASSERT_EQ(edgeLibraryCount(), 107);
    // Checks the full list by index, so a missing or swapped entry shows up with its number.
    for (int32_t i = 0; i < 107; ++i) EXPECT_STREQ(edgeLibraryName(i), kNames[i]) << i;
    EXPECT_STREQ(edgeLibraryName(8), "Bevel, Medium");
    EXPECT_EQ(edgeLibraryName(107), nullptr);
    EXPECT_EQ(edgeLibraryName(-1), nullptr);
    EXPECT_EQ(edgeLibraryProfile(107), nullptr);
    EXPECT_NE(findBuiltinObject("sphere"), nullptr);
    EXPECT_NE(findBuiltinObject("lightIcon"), nullptr);
    // Built-in objects and edge profiles are looked up separately: the name of an edge finds
    // nothing here, although index 8 has it.
    EXPECT_EQ(findBuiltinObject("Bevel, Medium"), nullptr);

    SceneX* before = edgeLibraryScene();
    // A repeated load reports -1 and leaves the loaded scene in place. Pointers taken from the
    // library before the call therefore stay good.
    EXPECT_EQ(loadEdgeLibrary(), -1);
    EXPECT_EQ(edgeLibraryScene(), before);
    EXPECT_EQ(edgeLibraryCount(), 107);
}

// Every edge is one open chain of joined segments that runs from (0, 0) to (0, 100); the chiseled ones end below
// and to the left of their start instead. Each flattens into outlines.
TEST_F(EdgeLibrary, EveryEdgeIsAnOpenChain) {
    int32_t linearOnly = 0, bezierOnly = 0, mixed = 0;
    for (int32_t i = 0; i < edgeLibraryCount(); ++i) {
        SCOPED_TRACE(kNames[i]);
        // The source curves belong to the library's own profile, so the loop only reads them; an
        // edit here would be seen by later tests.
        InputProfile2& curves = *edgeLibraryProfile(i)->sourceCurves();
        ASSERT_EQ(curves.curveCount(), 1);
        const CompositeCurve2& chain = curves.curve(0);
        EXPECT_FALSE(chain.hasFlags(CompositeCurve2::kClosed));
        ASSERT_GE(chain.segmentCount(), 1);
        bool linear = false, bezier = false;
        for (int32_t s = 0; s < chain.segmentCount(); ++s) {
            const Curve2& seg = chain.segment(s);
            ASSERT_GE(seg.pointCount(), 2);
            linear |= seg.type() == Curve2::kLinear;
            bezier |= seg.type() == Curve2::kBezier;
            if (s > 0) {
                const Curve2& prev = chain.segment(s - 1);
                // The shared point is stored twice, as the last point of one segment and the first
                // of the next. The two copies must agree to within 0.01.
                const Point2& end = prev.point(prev.pointCount() - 1);
                EXPECT_TRUE(near(seg.point(0), end.x, end.y)) << "segment " << s;
            }
        }
        // Each chain adds one to exactly one of the three counters, or to none if its segments are
        // of neither type. The expected totals 57 + 19 + 31 make 107, so no edge falls outside the
        // three groups.
        linearOnly += linear && !bezier;
        bezierOnly += bezier && !linear;
        mixed += linear && bezier;
        const Point2& first = chain.segment(0).point(0);
        const Curve2& lastSeg = chain.segment(chain.segmentCount() - 1);
        const Point2& last = lastSeg.point(lastSeg.pointCount() - 1);
        EXPECT_TRUE(near(first, 0, 0));
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test. It picks out the eight names that begin with "Chiseled".
        const bool chiseled = std::string(kNames[i]).rfind("Chiseled", 0) == 0;
        if (chiseled) {
            EXPECT_LT(last.x, 0);
            EXPECT_LT(last.y, 0);
        } else {
            EXPECT_TRUE(near(last, 0, 100)) << last.x << " " << last.y;
        }
        // Each segment carries on from the one before, so the chain flattens into one open outline: the sweep takes
        // one outline per chain, and a chain falling apart into pieces would leave the rest of the wall out.
        for (int32_t s = 0; s < chain.segmentCount(); ++s) {
            // Only the first segment has a free head and only the last a free tail. With three
            // segments the head flags are off, on, on and the tail flags on, on, off.
            EXPECT_EQ(chain.segment(s).testFlags(Curve2::kAttachedHead), s > 0) << "segment " << s;
            EXPECT_EQ(chain.segment(s).testFlags(Curve2::kAttachedTail), s + 1 < chain.segmentCount())
                << "segment " << s;
        }
        PolyMesh2 outlines;
        EXPECT_EQ(curves.flatten(0.5, 20, outlines), 0);
        EXPECT_GE(outlines.vertexCount(), 2);
        // Has to hold before the lines below take polygon 0 and its vertex list.
        ASSERT_EQ(outlines.polygonCount(), 1);
        EXPECT_EQ(outlines.polygon(0).kind, 2);
        // An exact comparison, unlike the ones above: flattening may add points along the chain,
        // but it must carry over the two end points unchanged.
        EXPECT_EQ(outlines.getVertex(outlines.polygon(0).vertexList[0]), first);
        EXPECT_EQ(outlines.getVertex(*outlines.polygon(0).vertexList.fromEnd(0)), last);
    }
    EXPECT_EQ(linearOnly, 57);
    EXPECT_EQ(bezierOnly, 19);
    EXPECT_EQ(mixed, 31);
}

TEST_F(EdgeLibrary, PresetObjectCounts) {
    struct Case {
        const char* name;
        int32_t vertices, uvs, normals, quads, triangles;
    };
    // The sphere's figures fit a closed ball of 40 slices and 20 bands: 19 rings of 40 vertices
    // plus 2 poles make 762, 18 bands of 40 quads make 720, and the two caps hold 80 triangles.
    // The 781 texture points fit 19 rings of 41, with the seam point doubled, plus 2.
    const Case cases[] = {
        {"sphere", 762, 781, 762, 720, 80},
        {"lightIcon", 110, 0, 110, 26, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* object = dynamic_cast<ObjectP*>(findBuiltinObject(c.name));
        ASSERT_NE(object, nullptr);
        auto* mesh = dynamic_cast<PolyMesh*>(object->getMesh(0, nullptr));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->vertexCount(), c.vertices);
        EXPECT_EQ(mesh->uvCount(), c.uvs);
        EXPECT_EQ(mesh->normalCount(), c.normals);
        int32_t quads = 0, triangles = 0;
        for (int32_t i = 0; i < mesh->polygonCount(); ++i) {
            const PolyMesh::Polygon& p = mesh->polygon(i);
            EXPECT_EQ(p.section, 0);
            quads += p.count() == 4;
            triangles += p.count() == 3;
        }
        EXPECT_EQ(quads, c.quads);
        EXPECT_EQ(triangles, c.triangles);
        // Quads and triangles must account for all the polygons, 720 + 80 = 800 for the sphere; a
        // polygon with five corners would be counted in neither and show up here.
        EXPECT_EQ(mesh->polygonCount(), c.quads + c.triangles);
        for (int32_t s = 0; s < ObjectP::kSlotCount; ++s) EXPECT_STREQ(object->materialNames()[s].name(), "defaultMtl");
    }
    // A unit sphere: every vertex on it, every normal its own position.
    auto* sphere = dynamic_cast<ObjectP*>(findBuiltinObject("sphere"));
    auto* mesh = dynamic_cast<PolyMesh*>(sphere->getMesh(0, nullptr));
    // The tolerance of 1e-5 leaves room for rounding in the stored coordinates.
    for (int32_t i = 0; i < mesh->vertexCount(); ++i) EXPECT_NEAR(mesh->getVertex(i).length(), 1.0, 1e-5);
}

// The text form of a scene, used below both to look at what is saved and to compare a scene with
// its copy after reading.
std::string written(SceneX& scene) {
    test::TextStream stream;
    scene.writeObject(stream);
    return stream.text();
}

TEST_F(EdgeLibrary, LibraryProfileTextKeepsOnlyTheIndex) {
    SceneX scene("s");
    auto* bevel = new ProfileL(&scene, "Bevel, Medium");
    // The index has to be set before loadFromLibrary, which takes the curves of whichever entry
    // the index names. The name plays no part in that choice.
    bevel->setLibIdx(8);
    ASSERT_EQ(bevel->loadFromLibrary(), 0);
    bevel->sourceCurves()->curve(0).segment(0).setPoint(Point2(50, 50), 1); // an edit that is not kept
    const std::string text = written(scene);
    // The block holds the index and the word "load" but no points. Reading it fetches the curves
    // from the library again, which is why the edit to (50, 50) is lost.
    EXPECT_NE(text.find(" begin ProfileL\n\n  name \"Bevel, Medium\"\n\n  libIdx 8\n\n  load\n\n end ProfileL\n"),
              std::string::npos)
        << text;

    // readSceneFromStream expects to start inside the scene block, so everything up to and
    // including the first line break is cut off.
    test::TextStream in(text.substr(text.find('\n') + 1)); // the block's contents, after its begin line
    std::unique_ptr<SceneX> read = readSceneFromStream(in);
    ASSERT_NE(read, nullptr);
    auto* back = dynamic_cast<ProfileL*>(read->findProfile("Bevel, Medium"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->libIdx(), 8);
    const Curve2& seg = back->sourceCurves()->curve(0).segment(0);
    const Curve2& lib = edgeLibraryProfile(8)->sourceCurves()->curve(0).segment(0);
    ASSERT_EQ(seg.pointCount(), lib.pointCount());
    // Compared with the library's own entry, not with the edited profile, whose point 1 was moved.
    for (int32_t k = 0; k < seg.pointCount(); ++k) EXPECT_TRUE(near(seg.point(k), lib.point(k).x, lib.point(k).y));
    // Writing the scene that was read gives the same text again, so saving and loading repeatedly
    // does not change a file.
    EXPECT_EQ(written(*read), text);
}

TEST_F(EdgeLibrary, LoadingAMissingEntryFails) {
    // Index 500 is past the last entry, 106. The failed "load" makes the whole read return null;
    // there is no scene with an empty profile in it. The text starts after the begin line, as the
    // reader expects.
    test::TextStream in("name \"s\"\nbegin ProfileL\nname \"x\"\nlibIdx 500\nload\nend ProfileL\nend SceneX\n");
    EXPECT_EQ(readSceneFromStream(in), nullptr);
}

TEST_F(EdgeLibrary, OutlinesAreRebuiltOnlyWhenNeeded) {
    SceneX scene("s");
    // Declared after the scene it is given, so it is destroyed before the scene is.
    ProfileL profile(&scene, "p");
    profile.setLibIdx(6);
    ASSERT_EQ(profile.loadFromLibrary(), 0);
    uint32_t first = 0, second = 0, third = 0;
    // The third argument receives the stamp of the outlines returned. A caller can keep that
    // number and compare it later to learn whether its own derived data is out of date.
    const PolyMesh2* a = profile.getOutlines(0.5, 20, &first);
    const PolyMesh2* b = profile.getOutlines(0.5, 20, &second);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(first, second); // built once
    EXPECT_FALSE(profile.bounds().x.isEmpty());
    // Setting the index counts as a change even when the value is the same 6, so the next request
    // gets a new stamp. The check that the stamps differ also rules out that all three simply
    // stayed at their initial 0.
    profile.setLibIdx(6);
    profile.getOutlines(0.5, 20, &third);
    EXPECT_NE(third, second);
    EXPECT_EQ(third, profile.stamp());
}

TEST_F(EdgeLibrary, LibraryProfileLookupAndCreation) {
    EXPECT_EQ(findLibraryProfile("Wavey"), 106);
    // An unknown name falls back to index 8 and gives no error, so a caller cannot tell a miss
    // from a real request for "Bevel, Medium".
    EXPECT_EQ(findLibraryProfile("No such edge"), 8); // "Bevel, Medium"
    SceneX scene("s");
    Profile* first = createLibraryProfile(&scene, 12);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name(), "Bevel, Power Grooves");
    EXPECT_EQ(dynamic_cast<ProfileL*>(first)->libIdx(), 12);
    EXPECT_EQ(first->sourceCurves()->curveCount(), 1);
    // Asking again for an entry that the scene already has returns the existing profile, so the
    // scene does not collect duplicates. Comparing pointers and checking the count of 1 covers
    // both sides of this.
    EXPECT_EQ(createLibraryProfile(&scene, 12), first);
    EXPECT_EQ(scene.profileCount(), 1);
    EXPECT_EQ(createLibraryProfile(&scene, 107), nullptr);
    EXPECT_EQ(createLibraryProfile(nullptr, 1), nullptr);
}

TEST_F(EdgeLibrary, DefaultSceneEdges) {
    // Both settings are tried because the style refers to its edge by name: with the edge, the
    // profile must exist for the name to resolve; without it, neither the profile nor the
    // reference may be there.
    for (bool withEdge : {true, false}) {
        SCOPED_TRACE(withEdge);
        std::unique_ptr<SceneX> scene(createDefaultScene("Untitled", withEdge));
        auto* style = dynamic_cast<ObjectXStyle*>(scene->findObjectStyle("defaultObjXStyle"));
        ASSERT_NE(style, nullptr);
        if (withEdge) {
            ASSERT_EQ(scene->profileCount(), 1);
            EXPECT_STREQ(scene->profile(0)->className(), "ProfileL");
            EXPECT_STREQ(scene->profile(0)->name(), "Bevel, Medium");
            EXPECT_STREQ(style->perimRef().name(), "Bevel, Medium");
            EXPECT_STREQ(style->holeRef().name(), "Bevel, Medium");
            // The names above only show what the reference says; this shows that it resolves to
            // the profile held by the same scene.
            EXPECT_EQ(style->perimProfile(), scene->profile(0));
        } else {
            EXPECT_EQ(scene->profileCount(), 0);
            EXPECT_STRNE(style->perimRef().name(), "Bevel, Medium");
        }
    }
}

TEST_F(EdgeLibrary, PreviewBallIsTheLibrarySphere) {
    std::unique_ptr<SceneX> scene(createLightingPreviewScene("renderBalls", nullptr));
    auto* ball = dynamic_cast<ObjectP*>(scene->findObject("ball"));
    ASSERT_NE(ball, nullptr);
    // The same count as the built-in sphere in PresetObjectCounts. Only the material differs: slot
    // 0 names "ballMtl" where the library object has "defaultMtl".
    EXPECT_EQ(ball->getMesh(0, nullptr)->vertexCount(), 762);
    EXPECT_STREQ(ball->materialNames()[0].name(), "ballMtl");
}

TEST_F(EdgeLibrary, Backdrops) {
    // Images left by an earlier test would hide the refusal checked next, so they are cleared
    // first. This does not touch the library, which the fixture has loaded.
    resetBuiltinImages();
    EXPECT_EQ(swatchBackdrop(), nullptr);
    EXPECT_EQ(createBuiltinImages(), -1); // the library was loaded before: nothing is made
    EXPECT_EQ(swatchBackdrop(), nullptr);

    // Images can be made only while the library is not loaded, so the reset has to come before
    // createBuiltinImages. Scene and profile pointers taken from the library earlier must not be
    // used after this point.
    resetEdgeLibrary();
    registerShapeClasses(); // the reload reads profiles: their classes, whatever an earlier test reset
    ASSERT_EQ(createBuiltinImages(), 0);
    ASSERT_NE(swatchBackdrop(), nullptr);
    ASSERT_NE(lightIconBackdrop(), nullptr);
    // Starting at the opposite ends of the range makes the first level read replace both values.
    int32_t lowest = 255, highest = 0;
    for (const Backdrop* b : {swatchBackdrop(), lightIconBackdrop()}) {
        for (int32_t i = 0; i < Backdrop::kSize * Backdrop::kSize; ++i) {
            // Three bytes per pixel that must be equal, which makes the image gray: pixel 1
            // compares byte 3 with bytes 4 and 5.
            EXPECT_EQ(b->rgb[3 * i], b->rgb[3 * i + 1]);
            EXPECT_EQ(b->rgb[3 * i], b->rgb[3 * i + 2]);
        }
    }
    for (int32_t y = 0; y < Backdrop::kSize; ++y) {
        for (int32_t x = 0; x < Backdrop::kSize; ++x) {
            lowest = std::min<int32_t>(lowest, lightIconBackdrop()->level(x, y));
            highest = std::max<int32_t>(highest, lightIconBackdrop()->level(x, y));
        }
    }
    // The exact extremes pin down the light icon's image; a shift in brightness or a blank picture
    // would move at least one of them.
    EXPECT_EQ(lowest, 2);
    EXPECT_EQ(highest, 205);
    // The room's floor is nearly white at the bottom, its ceiling darker than its walls.
    EXPECT_GE(swatchBackdrop()->level(25, 49), 240);
    // Rows count downwards from the top, so y = 2 near the middle column lies on the ceiling and
    // (2, 22) on the left wall.
    EXPECT_LT(swatchBackdrop()->level(25, 2), swatchBackdrop()->level(2, 22));
}

} // namespace
} // namespace qx
