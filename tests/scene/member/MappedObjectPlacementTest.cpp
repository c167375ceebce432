/*
 * Checks the functions that move pivots and objects: naming and finding numbered groups,
 * recentring group pivots, bringing a list of objects or a group's children to the origin, and
 * testing a mesh against a convex volume. Most tests build a small scene tree, give the objects
 * box meshes, call one function and compare world positions with sums done by hand. Members are
 * parented by name, so a group must exist before an object is attached to it. The transform set
 * limit is shared by the whole process and must be put back after a test changes it.
 */
#include "scene/member/ObjectPlacement.h"

#include "tests/scene/member/MappedObjectFixture.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

using test::MeshObject;
using test::TreeScene;

// The stored degree factor is not exactly pi / 180, so a quarter turn leaves traces near 1e-8.
void expectNear(const Vector3& got, const Vector3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-6);
    EXPECT_NEAR(got.y, want.y, 1e-6);
    EXPECT_NEAR(got.z, want.z, 1e-6);
}

// The centre of the object's bounding box in world space, which need not be its pivot.
Vector3 worldCenter(MeshObject& o) {
    return o.worldBoundsAt(0).center();
}

TEST(ObjectPlacement, GroupNames) {
    char name[32];
    makeGroupName(3, name, sizeof name);
    EXPECT_STREQ(name, "|QUEND_GROUP3");
    struct Case {
        const char* name;
        int32_t number;
        bool isGroup;
    } cases[] = {
        {"|QUEND_GROUP3", 3, true}, {"|QUEND_GROUP12", 12, true}, {"root", 0, false},
        {"|QUEND_GROUPx", 0, true}, {"|qUEND_GROUP4", 4, false},  {"|QUEND_GROUP", 0, true},
        {"|QUEND_GROU", 0, false},
    };
    // The two functions differ on purpose in the table: a lower-case q still yields the number 4
    // but is not a group name. A number of 0 proves nothing by itself, since "root" and a prefix
    // without digits give it too.
    for (const Case& c : cases) {
        EXPECT_EQ(groupNumberFromName(c.name), c.number) << c.name;
        EXPECT_EQ(isGroupName(c.name), c.isGroup) << c.name;
    }
}

TEST(ObjectPlacement, RecenterGroupPivotIsBoundedByTheSetLimit) {
    TreeScene scene;
    Group four(&scene, "|QUEND_GROUP4");
    Group five(&scene, "|QUEND_GROUP5");
    MeshObject a(&scene, "a"), b(&scene, "b");
    a.makeBox(Vector3(1, 1, 1), Vector3(3, 3, 3));
    b.makeBox(Vector3(1, 1, 1), Vector3(3, 3, 3));
    ASSERT_EQ(a.setParentByName("|QUEND_GROUP4"), 0);
    ASSERT_EQ(b.setParentByName("|QUEND_GROUP5"), 0);
    // The limit is inclusive: group 4 is still handled, while group 5 is refused although it
    // exists and has a child.
    setTransformSetLimit(4);
    EXPECT_EQ(recenterGroupPivot(scene, 4, false), 0);
    expectNear(four.transform().origin(), Vector3(2, 2, 2));
    EXPECT_EQ(recenterGroupPivot(scene, 5, false), -1);
    EXPECT_EQ(recenterGroupPivot(scene, -1, false), -1);
    EXPECT_EQ(recenterGroupPivot(scene, 3, false), -1); // no such group
    // A refused call must leave the pivot where it was.
    expectNear(five.transform().origin(), Vector3(0, 0, 0));
    // Later tests would otherwise run with a limit of 4. The checks since it was set are EXPECTs,
    // which do not return early, so this line is reached.
    resetTransformSetLimit();
    EXPECT_EQ(transformSetLimit(), 1);
}

TEST(ObjectPlacement, RecenterSelectedGroupPivotsSkipsOtherMembers) {
    TreeScene scene;
    Group g(&scene, "|QUEND_GROUP1");
    MeshObject a(&scene, "a");
    a.makeBox(Vector3(1, 1, 1), Vector3(3, 3, 5));
    ASSERT_EQ(a.setParentByName("|QUEND_GROUP1"), 0);
    scene.addToSelection(&a);
    scene.addToSelection(&g);
    // With true, z is left alone: the child's box is centred on (2, 2, 3), but the pivot goes to
    // (2, 2, 0).
    recenterSelectedGroupPivots(scene, true);
    expectNear(g.transform().origin(), Vector3(2, 2, 0));
    expectNear(a.transform().origin(), Vector3(0, 0, 0));
}

TEST(ObjectPlacement, CenterObjectsMovesTheListToTheOrigin) {
    struct Case {
        bool keepZ;
        Vector3 center;
    } cases[] = {{false, {0, 0, 0}}, {true, {0, 0, 5}}};
    qx::test::eachCase(cases, [&](const Case& c) {
        TreeScene scene;
        Group parent(&scene, "parent");
        // The turned parent makes the difference between world and parent axes visible. A world
        // move of (-4, -2.5) must be stored in b as (-2.5, 4), which the quarter turn brings back
        // to (-4, -2.5).
        parent.transform().setRotate(Vector3(0, 0, 90));
        parent.transform().setTranslate(Vector3(3, 0, 0));
        MeshObject a(&scene, "a");
        a.makeBox(Vector3(4, 4, 4), Vector3(6, 6, 6));
        MeshObject b(&scene, "b");
        ASSERT_EQ(b.setParentByName("parent"), 0);
        // Done after parenting, so that whatever the change of parent left in b's transform is
        // replaced.
        b.transform().setMatrix(Matrix4::identity()); // at the parent's own place
        b.makeBox(Vector3(-1, -1, -1), Vector3(1, 1, 1));
        // b sits at (3, 0, 0) in the world; the list's box is (2..6, -1..6, -1..6).
        MappedObject* list[2] = {&a, &b};
        Vector3 before = centerOfObjects(list, 2);
        expectNear(before, Vector3(4, 2.5, 2.5));
        centerObjects(list, 2, c.keepZ);
        Vector3 moved = c.keepZ ? Vector3(-4, -2.5, 0) : Vector3(-4, -2.5, -2.5);
        // Both objects get the same move, the negated centre of the common box, so their distance
        // from each other stays; keepZ merely drops its z part.
        expectNear(worldCenter(a), Vector3(5, 5, 5) + moved);
        expectNear(worldCenter(b), Vector3(3, 0, 0) + moved);
        // Only the place changed: the object still turns with its parent.
        Matrix4 w = b.worldMatrix();
        // The parent's quarter turn sends the x axis to y, so this row shows that the rotation
        // survived the move.
        expectNear(w.row(0), Vector3(0, 1, 0));
    });
}

TEST(ObjectPlacement, CenterOneObjectAndAnEmptyList) {
    TreeScene scene;
    MeshObject a(&scene, "a");
    a.makeBox(Vector3(4, 4, 4), Vector3(6, 6, 6));
    MappedObject* list[1] = {&a};
    // An empty list has its centre at the origin, and centring it must move nothing.
    expectNear(centerOfObjects(list, 0), Vector3(0, 0, 0));
    centerObjects(list, 0, false);
    expectNear(worldCenter(a), Vector3(5, 5, 5));
    centerObjects(list, 1, true);
    expectNear(worldCenter(a), Vector3(0, 0, 5));
    // Starts from the place the previous call left, so only the remaining z of 5 is taken away.
    centerObjects(list, 1, false);
    expectNear(worldCenter(a), Vector3(0, 0, 0));
}

TEST(ObjectPlacement, CenterChildObjectsMovesTheNode) {
    TreeScene scene;
    Group g(&scene, "g");
    Group inner(&scene, "inner");
    MeshObject a(&scene, "a"), b(&scene, "b");
    a.makeBox(Vector3(0, 0, 0), Vector3(2, 2, 2));
    b.makeBox(Vector3(4, 4, 8), Vector3(6, 6, 10));
    ASSERT_EQ(a.setParentByName("g"), 0);
    ASSERT_EQ(b.setParentByName("g"), 0);
    ASSERT_EQ(inner.setParentByName("g"), 0); // not an object: no part of the centre
    // The children's common box is (0..6, 0..6, 0..10) with centre (3, 3, 5). The group takes the
    // whole move and the children follow: a goes from (1, 1, 1) to (-2, -2, 1).
    centerChildObjects(g, true);
    expectNear(g.transform().translate(), Vector3(-3, -3, 0));
    expectNear(worldCenter(a), Vector3(-2, -2, 1));
    centerChildObjects(g, false);
    expectNear(g.transform().translate(), Vector3(-3, -3, -5));
}

TEST(ObjectPlacement, PivotInWorldAndMovingIt) {
    TreeScene scene;
    Group parent(&scene, "parent");
    parent.transform().setTranslate(Vector3(10, 0, 0));
    MeshObject a(&scene, "a");
    ASSERT_EQ(a.setParentByName("parent"), 0);
    a.transform().setOrigin(Vector3(1, 2, 3));
    a.transform().setTranslate(Vector3(0, 5, 0));
    // Own pivot plus own move plus the parent's move: (1 + 0 + 10, 2 + 5 + 0, 3).
    expectNear(pivotInWorld(a), Vector3(11, 7, 3));
    movePivotToWorldPoint(a, Vector3(0, 0, 0));
    expectNear(pivotInWorld(a), Vector3(0, 0, 0));
}

TEST(ObjectPlacement, MarkDefaultObjectsByNameAndKind) {
    TreeScene scene;
    test::Thing material(&scene, "defaultMtl");        // a material-kind member
    test::Thing notAStyle(&scene, "defaultObjXStyle"); // the style's name, but not a style
    // Name and kind must both match; a matching name on a member of another kind is passed over.
    markDefaultObjects(scene);
    EXPECT_TRUE(material.isDefaultObject());
    EXPECT_FALSE(notAStyle.isDefaultObject());
}

// A mesh of triangles given by their corner points.
void triangles(PolyMesh& mesh, const std::vector<std::vector<Vector3>>& list) {
    for (const auto& t : list) {
        int32_t v[3];
        // Each triangle gets its own three vertices, even where corners coincide.
        for (int32_t k = 0; k < 3; ++k) v[k] = mesh.addVertex(t[static_cast<size_t>(k)]);
        mesh.addPolygon(kPolygonFace, 0, 3, v, 0, nullptr, 0, nullptr);
    }
}

TEST(ConvexVolume, TouchesMesh) {
    // The volume is given by four edges, each from its z = 0 end to its z = 1 end.
    ConvexVolume cube({{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 1}}, {{0, 1, 0}, {0, 1, 1}}, {{1, 1, 0}, {1, 1, 1}});
    // Six planes give six bits, and a point inside all of them has every bit set: 2^6 - 1 = 63.
    EXPECT_EQ(cube.insideCode(Vector3(0.5, 0.5, 0.5)), 63);
    struct Case {
        const char* what;
        std::vector<Vector3> corners;
        int32_t touches;
    } cases[] = {
        {"one vertex inside", {{0.5, 0.5, 0.5}, {9, 9, 9}, {9, 8, 9}}, 1},
        {"vertex on a face", {{1, 0.5, 0.5}, {9, 9, 9}, {9, 8, 9}}, 1},
        {"big triangle through, corners outside different planes", {{-5, -5, 0.5}, {8, -5, 0.5}, {-5, 8, 0.5}}, 1},
        {"all corners outside one plane", {{2, -5, -5}, {2, 9, -5}, {3, 0, 9}}, 0},
        {"corners outside different planes, missing the volume", {{-1, 3, 0.5}, {3, -1, 0.5}, {4, 4, 0.5}}, 0},
        {"lying in a face of the volume", {{-5, -5, 1}, {8, -5, 1}, {-5, 8, 1}}, 0},
    };
    // A vertex on a face counts as touching, but a triangle that meets only the boundary, with its
    // corners outside, does not. In the fifth case the nearest edge runs along x + y = 2 and just
    // grazes the cube's edge at (1, 1).
    for (const Case& c : cases) {
        PolyMesh mesh;
        triangles(mesh, {c.corners});
        EXPECT_EQ(cube.touchesMesh(mesh), c.touches) << c.what;
    }
}

} // namespace
} // namespace qx
