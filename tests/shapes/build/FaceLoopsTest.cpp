/*
 * Checks how flattened outlines turn into the loops of a front face, and which diagnostic and
 * return value a face without usable outlines gives. Outlines are put into a PolyMesh2 by
 * addOutline, addFaceLoops turns them into loops of a PolyShape2, and finishFaceLoops then
 * orients, offsets and merges those loops in place, so it has to come second. FixedProfile and
 * NotAProfile stand in for scene members where the path starts from a named profile. Results are
 * read back as vertex counts, live records and signed area.
 */
#include "shapes/build/FaceLoops.h"

#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/profile/Profile.h"
#include "shapes/loops/OutlineNormals.h"
#include "tests/shapes/build/BuildFixtures.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <string>

namespace qx {
namespace {

using namespace test;

// A face profile answering with a fixed outline set (or none).
class FixedProfile : public Profile {
public:
    using Profile::Profile;
    Registry& keywordTable() override {
        static Registry t;
        return t;
    }
    const char* className() const override { return "ProfileI"; }
    void markChanged() override {}
    uint32_t stamp() override { return stamp_; }
    void touch() override { ++stamp_; }
    InputProfile2* sourceCurves() override { return nullptr; }
    // Ignores both flattening steps. The stamp is written before the outlines are looked at, so a
    // caller gets it even when the answer is null.
    const PolyMesh2* getOutlines(double, double, uint32_t* stampOut) override {
        if (stampOut != nullptr) *stampOut = stamp_;
        return hasOutlines ? &outlines : nullptr;
    }
    Box2 bounds() override { return Box2(); }
    PolyMesh2 outlines;
    bool hasOutlines = true;
    uint32_t stamp_ = 7;
};

// A member of another kind under a profile's name.
class NotAProfile : public SceneMember {
public:
    NotAProfile(SceneInterface* owner, const char* name) : SceneMember(owner, kMaterial, name) {}
    Registry& keywordTable() override {
        static Registry t;
        return t;
    }
    const char* className() const override { return "MaterialX"; }
    int32_t kindId() const override { return kMaterial; }
    void markChanged() override {}
};

// Adds a closed outline with outward unit normals (as flattening gives them); normals = -1 leaves them all out.
void addOutline(PolyMesh2& set, const Array<Point2>& pts, int32_t normals = -2) {
    // Normals are worked out over the whole loop even when few are stored, so a shortened list
    // still holds the right values for its first points. With normals = 2 on a square, points 0
    // and 1 get one; with -1 the test i < -1 fails for every point and the list stays empty.
    Array<Point2> n(0, 10);
    computeLoopNormals(pts, n);
    std::vector<int32_t> v, nn;
    for (int32_t i = 0; i < pts.count(); ++i) {
        v.push_back(set.addVertex(pts[i]));
        if (normals == -2 || i < normals) nn.push_back(set.addNormal(n[i]));
    }
    set.addPolygon(0, 0, static_cast<int32_t>(v.size()), v.data(), 0, nullptr, static_cast<int32_t>(nn.size()),
                   nn.data());
}

// Runs f while the capture is alive and reads the text before the capture goes out of scope.
// Values that f writes through references are ready once this returns.
std::string captured(const std::function<void()>& f) {
    DiagnosticsCapture capture;
    f();
    return capture.output();
}

TEST(FaceLoops, ProfileFailuresNameTheFaceAndGiveNoLoop) {
    SceneX scene;
    auto* empty = new FixedProfile(&scene, "empty");
    empty->hasOutlines = false;
    // No pointer is kept: the case table finds this member again by its name in the scene.
    new NotAProfile(&scene, "gold");
    auto* lines = new FixedProfile(&scene, "lines");
    lines->outlines.addVertex({0, 0});
    lines->outlines.addVertex({1, 0});
    int32_t two[2] = {0, 1};
    lines->outlines.addPolygon(0, 0, 2, two, 0, nullptr, 0, nullptr);

    // The name is given beside the member because the first case has no member to ask, yet its
    // message must still name the face.
    struct Case {
        SceneMember* member;
        const char* name;
        const char* message;
    } cases[] = {
        {nullptr, "logo", "profile 'logo' not found.\n"},
        {scene.findMember("gold"), "gold", "'gold' is not a profile.\n"},
        {empty, "empty", "'empty' has no geometry.\n"},
        {lines, "lines", ""}, // a two-point outline is skipped silently, leaving no loop
    };
    for (const Case& c : cases) {
        PolyShape2 shape;
        uint32_t stamp = 0;
        // Starts at 0, so the -1 expected below can only come from the call.
        int32_t r = 0;
        EXPECT_EQ(captured([&] { r = faceLoopsFromProfile(c.member, c.name, 1.5, 20, &stamp, shape); }), c.message);
        EXPECT_EQ(r, -1) << c.name;
    }
}

TEST(FaceLoops, OutlinesBecomeLoopsStartingAtTheirLowestPoint) {
    PolyMesh2 set;
    // Two lowest points share y = 0: the one of smaller x starts the loop.
    addOutline(set, points({{4, 2}, {3, 0}, {5, 1}, {6, 4}, {1, 0}, {2, 3}}));
    addOutline(set, square(10, 10, 2), 2); // fewer normals than points
    PolyShape2 shape;
    std::string out = captured([&] { EXPECT_EQ(addFaceLoops(set, shape), 1); });
    EXPECT_EQ(out, "missing normals on profile.\n");
    // Only the six points of the first outline arrive. The square with two normals for its corners
    // is reported and left out, without costing the loop before it.
    ASSERT_EQ(shape.vertexCount(), 6);
    // The loop is rotated, not reordered: input point 4, (1, 0), comes first, then point 5, (2,
    // 3), and then the list wraps round to (4, 2).
    EXPECT_EQ(shape.vertex(0), Point2(1, 0));
    EXPECT_EQ(shape.vertex(1), Point2(2, 3));
    // The per-point data point inwards: the outline normals negated.
    Array<Point2> n(0, 10);
    // The points are listed here already rotated, so n[0] belongs to the same corner as vertex 0
    // of the shape.
    computeLoopNormals(points({{1, 0}, {2, 3}, {4, 2}, {3, 0}, {5, 1}, {6, 4}}), n);
    EXPECT_NEAR(shape.normal(0).x, -n[0].x, 1e-12);
    EXPECT_NEAR(shape.normal(0).y, -n[0].y, 1e-12);
}

TEST(FaceLoops, LongOutlinesAreReadWhole) {
    PolyMesh2 set;
    addOutline(set, regular(5000, {0, 0}, 100));
    PolyShape2 shape;
    ASSERT_EQ(addFaceLoops(set, shape), 1);
    // With offset and spike angle both 0 no corner is doubled or dropped, so the count below must
    // equal the 5000 points put in.
    ASSERT_EQ(finishFaceLoops(shape, 0, 0, 0.1), 0);
    Array<int32_t> ids(0, 10);
    shape.extractWholeLoopAt(0, ids);
    EXPECT_EQ(ids.count(), 5000);
}

// Counts live records only, since the record list can also hold ones no longer part of a loop.
int32_t liveRecords(const PolyShape2& s) {
    int32_t n = 0;
    for (int32_t i = 0; i < s.recordCount(); ++i) n += s.isLive(i) ? 1 : 0;
    return n;
}

// Signed area by the shoelace sum over every loop: counter-clockwise loops add and clockwise holes
// subtract. Loops are extracted from a copy, so the caller's shape is not the one walked. A corner
// standing twice adds nothing, as the cross product of a point with itself is 0.
double shapeArea(PolyShape2& s) {
    Array<int32_t> starts(0, 10), depths(0, 10), ids(0, 10);
    s.loopNesting(starts, depths);
    PolyShape2 copy(s);
    double a = 0;
    for (int32_t st : starts) {
        copy.extractWholeLoopAt(st, ids);
        for (int32_t k = 0; k < ids.count(); ++k)
            a += copy.vertex(ids[k]).cross(copy.vertex(ids[(k + 1) % ids.count()])) * 0.5;
    }
    return a;
}

TEST(FaceLoops, FrontFaceOffsetDoublesOnlySharpCorners) {
    // A negative areaAfter leaves the area unchecked. Both kinds of corner end at 8 records: a
    // square has 4 corners doubled, the octagon 8 corners kept single. The merged squares span x
    // from -1 to 22 and y from -1 to 11, hence 23 * 12.
    struct Case {
        const char* what;
        Array<Array<Point2>> loops;
        double offset;
        int32_t loopsAfter, recordsAfter;
        double areaAfter;
    };
    Array<Array<Point2>> oneSquare(0, 2), twoSquares(0, 2), octagon(0, 2);
    oneSquare.append(square(0, 0, 10));
    twoSquares.append(square(0, 0, 10));
    twoSquares.append(square(11, 0, 10));
    octagon.append(regular(8, {0, 0}, 10));
    Case cases[] = {
        // 90 degree corners stand twice; the square grows by 1 on every side.
        {"square", oneSquare, 1, 1, 8, 144},
        // The gap of 1 closes when both grow by 1: one rectangle, its corners doubled.
        {"two squares merge", twoSquares, 1, 1, 8, 23 * 12},
        // 45 degree corners stay single.
        {"octagon", octagon, 1, 1, 8, -1},
    };
    qx::test::eachCase(cases, [&](Case& c) {
        PolyMesh2 set;
        // All loops of a case share one set, so that neighbouring outlines can merge when they
        // grow.
        for (const Array<Point2>& l : c.loops) addOutline(set, l);
        PolyShape2 shape;
        addFaceLoops(set, shape);
        ASSERT_EQ(finishFaceLoops(shape, c.offset, 0, 0.1), 0) << c.what;
        Array<int32_t> starts(0, 10), depths(0, 10);
        shape.loopNesting(starts, depths);
        EXPECT_EQ(starts.count(), c.loopsAfter) << c.what;
        EXPECT_EQ(liveRecords(shape), c.recordsAfter) << c.what;
        if (c.areaAfter > 0) {
            EXPECT_NEAR(shapeArea(shape), c.areaAfter, 1e-6) << c.what;
        }
    });
}

TEST(FaceLoops, NoOffsetAndNoSpikeAngleKeepTheOrientedLoops) {
    PolyMesh2 set;
    Array<Point2> hole = square(2, 2, 2);
    addOutline(set, square(0, 0, 6));
    addOutline(set, hole); // drawn counter-clockwise: nesting turns it round
    PolyShape2 shape;
    addFaceLoops(set, shape);
    ASSERT_EQ(finishFaceLoops(shape, 0, 0, 0.1), 0);
    EXPECT_EQ(shape.vertexCount(), 8);
    // The sign shows that the hole was turned: 36 - 4 = 32, whereas two loops running the same way
    // would add up to 40.
    EXPECT_NEAR(shapeArea(shape), 36 - 4, 1e-12);
}

} // namespace
} // namespace qx
