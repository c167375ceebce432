/*
 * Checks the tree of transform nodes: joining and leaving it, world matrices, picking, pivots,
 * flags, copies and the text form. Nodes start under the scene's root and are moved by
 * setParentByName, which keeps their world placement by changing their local transform; a parent
 * line read from text attaches the node and leaves its transform alone. Most placement tests
 * therefore record a world matrix, change the tree and compare. Local values meant relative to a
 * group have to be set after the node has joined it.
 */
#include "scene/member/TransformNode.h"

#include "tests/scene/io/MemorySceneStream.h"
#include "tests/scene/member/FakeScene.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qx {
namespace {

// A scene owner with a root, as every scene has.
class TreeScene : public test::FakeScene {
public:
    // The root member is still null while Root's constructor runs, because the assignment comes
    // after it. A call to rootGroup() during that time returns null.
    TreeScene() { root = std::make_unique<Root>(this); }
    Root* rootGroup() override { return root.get(); }
    // Belongs to the derived class, so it is destroyed before the FakeScene base whose names and
    // lists the root was built with.
    std::unique_ptr<Root> root;
};

// An object-like node (kind 0) with a fixed box in its own frame.
class BoxNode : public TransformNode {
public:
    BoxNode(SceneInterface* owner, const char* name, const Box3& box) : TransformNode(owner, 0, name), box_(box) {
        // Sets the same order that a new Group reports, so both kinds of node combine their
        // components alike.
        transform().setOrder("trs");
    }
    Registry& keywordTable() override { return Group::classKeywordTable(); }
    const char* className() const override { return "BoxNode"; }
    int32_t kindId() const override { return kObject; }
    void markChanged() override {}
    void localBounds(Box3& out, int32_t) override { out = box_; }
    // Bits are only ever added, so a test sees all that were raised since the node was made, not
    // just the last ones.
    void addStateFlags(int32_t bits) override { stateFlags |= bits; }
    int32_t stateFlags = 0;

private:
    Box3 box_;
};

void expectNear(const Matrix4& got, const Matrix4& want, double tol) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(got.m[i][j], want.m[i][j], tol) << i << "," << j;
}

void expectNear(const Vector3& got, const Vector3& want, double tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

Box3 unitBox() {
    return Box3(Vector3(-1, -1, -1), Vector3(1, 1, 1));
}

std::vector<std::string> childNames(TransformNode& n) {
    std::vector<std::string> out;
    // A null child becomes a dash, so an empty slot shows up as a difference in the compared list
    // instead of crashing the test.
    for (int32_t i = 0; i < n.childCount(); ++i) out.push_back(n.child(i) ? n.child(i)->name() : "-");
    return out;
}

TEST(TransformNode, JoinsAndLeavesUnderRoot) {
    TreeScene scene;
    auto a = std::make_unique<Group>(&scene, "a");
    auto b = std::make_unique<Group>(&scene, "b");
    EXPECT_EQ(a->parent(), scene.root.get());
    EXPECT_STREQ(a->parentRef().name(), "root");
    EXPECT_STREQ(a->transform().order(), "trs");
    EXPECT_EQ(childNames(*scene.root), (std::vector<std::string>{"a", "b"}));
    // The node takes itself out of its parent's list when destroyed; b must move up without
    // leaving a gap.
    a.reset();
    EXPECT_EQ(childNames(*scene.root), (std::vector<std::string>{"b"}));
    EXPECT_EQ(scene.root->parent(), nullptr);
    EXPECT_TRUE(scene.root->isRoot());
    EXPECT_FALSE(b->isRoot());
}

TEST(TransformNode, WorldMatrixAppliesLocalFirst) {
    TreeScene scene;
    Group g(&scene, "g");
    g.transform().setRotate(Vector3(0, 0, 90));
    g.transform().setTranslate(Vector3(10, 0, 0));
    BoxNode box(&scene, "box", unitBox());
    // Joining comes before the translation is set. The other way round, setParentByName would
    // rewrite (1,0,0) to keep the box where it stood in the world, and the group's turn would not
    // show in the result.
    ASSERT_EQ(box.setParentByName("g"), 0);
    box.transform().setTranslate(Vector3(1, 0, 0));
    // (0,0,0) -> (1,0,0) locally, turned to (0,1,0) by the group, then moved to (10,1,0).
    expectNear(Matrix4::transformPoint(box.worldMatrix(), Vector3(0, 0, 0)), Vector3(10, 1, 0), 1e-7);
    // The value is compared whole, so 8 is the only bit raised by the entire sequence, reparenting
    // included.
    EXPECT_EQ(box.stateFlags, 8);
}

TEST(TransformNode, ReparentingKeepsWorldPlacement) {
    TreeScene scene;
    Group g(&scene, "g");
    g.transform().setTranslate(Vector3(10, 0, 0));
    BoxNode n(&scene, "n", unitBox());
    n.transform().setTranslate(Vector3(3, 4, 5));
    Matrix4 before = n.worldMatrix();
    ASSERT_EQ(n.setParentByName("g"), 0);
    expectNear(n.worldMatrix(), before, 1e-9);
    // The group stands at x 10, so world x 3 becomes 3 - 10 = -7 in its frame; y and z are
    // unaffected.
    expectNear(n.transform().translate(), Vector3(-7, 4, 5), 1e-9);
    EXPECT_EQ(childNames(g), (std::vector<std::string>{"n"}));
    EXPECT_EQ(childNames(*scene.root), (std::vector<std::string>{"g"}));

    // Move the group, then take the child out again: its world matrix is what the moved group gave it.
    g.transform().setRotate(Vector3(0, 30, 0));
    Matrix4 moved = n.worldMatrix();
    ASSERT_EQ(n.setParentByName("root"), 0);
    expectNear(n.worldMatrix(), moved, 1e-9);
    EXPECT_EQ(g.childCount(), 0);
}

// A parent that only turns (its origin where the node's is) changes the node's local rotation and nothing of its
// translation: the world placement is kept by the turn alone.
TEST(TransformNode, ReparentingUnderATurnedGroupKeepsTheOrientation) {
    TreeScene scene;
    Group g(&scene, "g");
    g.transform().setRotate(Vector3(0, 0, 90));
    BoxNode n(&scene, "n", unitBox());
    // Under a group turned by 90 degrees, a world angle of 10 needs a local angle of 10 - 90 =
    // -80. The world matrix is held to 1e-9 below, while the angle gets a wide tolerance because
    // it is fitted back from a matrix.
    n.transform().setRotate(Vector3(0, 0, 10));
    const Matrix4 before = n.worldMatrix();
    ASSERT_EQ(n.setParentByName("g"), 0);
    expectNear(n.worldMatrix(), before, 1e-9);
    expectNear(n.transform().translate(), Vector3(0, 0, 0), 1e-9);
    EXPECT_NEAR(n.transform().rotate().z, -80, 1.5); // the Euler fit stops at a squared error of 0.001: a degree
}

TEST(TransformNode, ReparentingWithinToleranceKeepsComponentsExactly) {
    TreeScene scene;
    Group g(&scene, "g");
    Group other(&scene, "other");
    BoxNode n(&scene, "n", unitBox());
    // Angles and scales like these would hardly survive being taken apart from a matrix bit for
    // bit. The exact comparisons below therefore show that the components were left alone when the
    // new parent's world matrix equals the old one's.
    n.transform().setTranslate(Vector3(1.25, -2.5, 3));
    n.transform().setRotate(Vector3(12.5, 33, -71));
    n.transform().setScale(Vector3(2, 2, 0.5));
    ASSERT_EQ(n.setParentByName("root"), 0);  // its current parent
    ASSERT_EQ(n.setParentByName("other"), 0); // both parents have the identity as world matrix
    EXPECT_FALSE(n.transform().componentsStale());
    EXPECT_EQ(n.transform().translate(), Vector3(1.25, -2.5, 3));
    EXPECT_EQ(n.transform().rotate(), Vector3(12.5, 33, -71));
    EXPECT_EQ(n.transform().scale(), Vector3(2, 2, 0.5));
}

TEST(TransformNode, RefusesParentsThatAreNoNodeOrMakeALoop) {
    TreeScene scene;
    Group top(&scene, "top");
    Group mid(&scene, "mid");
    Group leaf(&scene, "leaf");
    ASSERT_EQ(mid.setParentByName("top"), 0);
    ASSERT_EQ(leaf.setParentByName("mid"), 0);
    // Its name is found in the scene, unlike nobody, so the refusal has to come from what the
    // member is and not from a failed lookup.
    test::Thing material(&scene, "material"); // a member, but no node
    // Tries the node itself, its child and its grandchild, so the loop check has to follow the
    // whole chain of parents and not just one step. A refused call must leave the old parent in
    // place.
    for (const char* name : {"top", "mid", "leaf", "nobody", "material"}) {
        EXPECT_EQ(top.setParentByName(name), -1) << name;
        EXPECT_EQ(top.parent(), scene.root.get()) << name;
    }
    EXPECT_EQ(childNames(top), (std::vector<std::string>{"mid"}));
    Matrix4 w = leaf.worldMatrix(); // ends: the tree has no loop
    EXPECT_EQ(w, Matrix4());
}

TEST(TransformNode, DestroyingAGroupHandsOnItsChildren) {
    TreeScene scene;
    auto outer = std::make_unique<Group>(&scene, "outer");
    // A grandparent away from the origin makes sure that the children are refitted to outer's
    // frame; with an identity matrix there, using the world matrix as the local one would also
    // pass.
    outer->transform().setTranslate(Vector3(0, 0, -4));
    auto g = std::make_unique<Group>(&scene, "g");
    ASSERT_EQ(g->setParentByName("outer"), 0);
    g->transform().setTranslate(Vector3(5, 6, 7));
    g->transform().setRotate(Vector3(0, 0, 45));
    std::vector<std::unique_ptr<BoxNode>> kids;
    std::vector<Matrix4> before;
    for (const char* name : {"k1", "k2", "k3"}) {
        kids.push_back(std::make_unique<BoxNode>(&scene, name, unitBox()));
        ASSERT_EQ(kids.back()->setParentByName("g"), 0);
        // Set after joining, so (1,2,3) is local to the turned group and the world matrix recorded
        // next contains both groups' transforms.
        kids.back()->transform().setTranslate(Vector3(1, 2, 3));
        before.push_back(kids.back()->worldMatrix());
    }
    g.reset();
    // The children go to the destroyed group's own parent, not to the root, and keep their order.
    EXPECT_EQ(childNames(*outer), (std::vector<std::string>{"k1", "k2", "k3"}));
    for (size_t i = 0; i < kids.size(); ++i) {
        EXPECT_EQ(kids[i]->parent(), outer.get());
        expectNear(kids[i]->worldMatrix(), before[i], 1e-6);
    }
}

TEST(TransformNode, PickIsASlabTestOfTheFiniteSegment) {
    TreeScene scene;
    BoxNode n(&scene, "n", unitBox());
    // The box now covers x from 9 to 11, and y and z from -1 to 1; the cases are laid out around
    // these bounds.
    n.transform().setTranslate(Vector3(10, 0, 0));
    struct Case {
        Vector3 start, end;
        int32_t hit;
    } cases[] = {
        {{0, 0, 0}, {20, 0, 0}, 1},     {{0, 0, 0}, {8.999, 0, 0}, 0}, // ends just before the box
        {{9, -5, 0}, {9, 5, 0}, 1},                                    // in the plane x = min: the bounds are inclusive
        {{8.9, -5, 0}, {8.9, 5, 0}, 0},                                // parallel just outside
        {{10, 0, 5}, {10, 0, 1}, 1},                                   // touches the top face at its end
        {{20, 0, 0}, {0, 0, 0}, 1},                                    // either direction
        {{0, 5, 0}, {20, 5, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(n.pick(c.start, c.end), c.hit) << c.start.x << " " << c.start.y << " -> " << c.end.x;
    // The segment runs through the origin, where the node stands, so an empty box that was treated
    // as a point would be hit. The world bounds must stay empty too, not turn into a real interval
    // when transformed.
    BoxNode empty(&scene, "empty", Box3());
    EXPECT_EQ(empty.pick(Vector3(-1, -2, -3), Vector3(1, 2, 3)), 0);
    Box3 wb;
    empty.worldBounds(wb);
    EXPECT_TRUE(wb.x.isEmpty());
}

TEST(TransformNode, RecenterPivotKeepsEverythingInPlace) {
    TreeScene scene;
    Group g(&scene, "g");
    // With no children there is nothing to centre on, so the call fails.
    EXPECT_EQ(g.recenterPivot(false), -1);
    EXPECT_TRUE(g.transform().matrixDirty()); // untouched
    g.transform().setTranslate(Vector3(1, 1, 1));
    BoxNode a(&scene, "a", unitBox()), b(&scene, "b", unitBox());
    ASSERT_EQ(a.setParentByName("g"), 0);
    ASSERT_EQ(b.setParentByName("g"), 0);
    a.transform().setTranslate(Vector3(4, 0, 2));
    b.transform().setTranslate(Vector3(0, 8, 2));
    // Both matrices are recorded first: the pivot may move only if the group's matrix stays the
    // same, and then the children's world matrices hold as well.
    Matrix4 wa = a.worldMatrix(), gm = g.transform().matrix();
    ASSERT_EQ(g.recenterPivot(false), 0);
    // The midpoint of the two equal boxes in the group's frame: x (4 + 0) / 2 = 2, y (0 + 8) / 2 =
    // 4, z 2. The group's own translation plays no part.
    expectNear(g.transform().origin(), Vector3(2, 4, 2), 1e-9);
    expectNear(g.transform().matrix(), gm, 1e-9);
    expectNear(a.worldMatrix(), wa, 1e-9);
    ASSERT_EQ(g.recenterPivot(true), 0);
    // The group stands at z 1, so world z 0 is 0 - 1 = -1 in its frame; x and y stay at the
    // midpoint.
    expectNear(g.transform().origin(), Vector3(2, 4, -1), 1e-9); // world z 0 in the group's frame
    expectNear(a.worldMatrix(), wa, 1e-9);
}

TEST(TransformNode, FlagsSelectionAndCopies) {
    TreeScene scene;
    Group g(&scene, "g");
    EXPECT_TRUE(g.isEnabled());
    g.setFlags(true, TransformNode::kFlagDisabled);
    EXPECT_FALSE(g.isEnabled());
    g.transform().setTranslate(Vector3(1, 2, 3));
    Group h(&scene, "h");
    ASSERT_EQ(h.setParentByName("g"), 0);
    Group copy(&scene, "copy", h);
    EXPECT_EQ(copy.parent(), scene.root.get()); // copies start under the root
    Group copy2(&scene, "copy2", g);
    EXPECT_FALSE(copy2.isEnabled());
    EXPECT_EQ(copy2.transform().translate(), Vector3(1, 2, 3));
    // g has h as a child at this point, but a copy takes the flags and the transform without the
    // children.
    EXPECT_EQ(copy2.childCount(), 0);

    EXPECT_FALSE(g.isSelected());
    // The order matters: both nodes are selected, but only the one at the front counts as first
    // selected.
    scene.selection = {&h, &g};
    EXPECT_TRUE(g.isSelected());
    EXPECT_FALSE(g.isFirstSelected());
    EXPECT_TRUE(h.isFirstSelected());
    // The list holds the addresses of nodes that die before the scene does, so it is emptied while
    // they are still alive.
    scene.selection.clear();
}

std::string written(Serializable& object) {
    test::MemorySceneStream s(nullptr);
    s.pop();
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns a string.
    EXPECT_EQ(object.writeObject(s), 0);
    return s.out;
}

TEST(TransformNodeText, LinesWrittenExactly) {
    TreeScene scene;
    Group parent(&scene, "say \"hi\"");
    Group g(&scene, "child");
    ASSERT_EQ(g.setParentByName("say \"hi\""), 0);
    // Values chosen for the six decimals of the text: 1e-7 is written as 0.000000, and the scale
    // 2.0000005 below rounds up to 2.000001.
    g.transform().setTranslate(Vector3(1.5, -2, 1e-7));
    g.transform().setRotate(Vector3(0, 0, 90));
    g.transform().setScale(Vector3(1, 2.0000005, 3));
    g.transform().setOrigin(Vector3(-0.25, 1234567.125, 0));
    g.setFlags(true, TransformNode::kFlagDisabled);
    EXPECT_EQ(written(g), "begin Group\n\n"
                          " name \"child\"\n\n"
                          " enabled 0\n\n"
                          " translate 1.500000 -2.000000 0.000000\n\n"
                          " rotate 0.000000 0.000000 90.000000\n\n"
                          " scale 1.000000 2.000001 3.000000\n\n"
                          " origin -0.250000 1234567.125000 0.000000\n\n"
                          " parent \"say \\\"hi\\\"\"\n\n"
                          "end Group\n\n");
}

TEST(TransformNodeText, WritingAStaleNodeLeavesItStale) {
    TreeScene scene;
    Group g(&scene, "g");
    // Setting a matrix directly leaves the components out of date. The writer has to work out the
    // translation for the text without storing it in the node, so that saving does not change the
    // object.
    g.transform().setMatrix(Matrix4::translationMatrix(3, 4, 5));
    std::string text = written(g);
    EXPECT_NE(text.find(" translate 3.000000 4.000000 5.000000\n"), std::string::npos) << text;
    EXPECT_TRUE(g.transform().componentsStale());
}

TEST(TransformNodeText, RoundTripAndReaders) {
    TreeScene scene;
    Group a(&scene, "a");
    Group g(&scene, "g");
    ASSERT_EQ(g.setParentByName("a"), 0);
    g.transform().setTranslate(Vector3(1, 2, 3));
    g.transform().setRotate(Vector3(10, 20, 30));
    g.transform().setScale(Vector3(2, 2, 2));
    g.transform().setOrigin(Vector3(0.5, 0, 0));
    g.setFlags(true, TransformNode::kFlagDisabled);
    std::string first = written(g);

    // Read into a node of another scene whose group "a" was made earlier; "a" is moved, so a parent line that
    // adjusted the transform would show.
    TreeScene other;
    Group a2(&other, "a");
    a2.transform().setTranslate(Vector3(100, 0, 0));
    Group n(&other, "fresh");
    // Cuts off the begin line, as the node to read into exists already; the end line stays and
    // closes the loop.
    test::MemorySceneStream in(nullptr, first.substr(first.find('\n')));
    in.pop();
    ASSERT_EQ(in.runCommandLoop(n), 0) << in.readerMessage();
    EXPECT_STREQ(n.name(), "g");
    EXPECT_EQ(n.parent(), &a2);
    EXPECT_EQ(childNames(a2), (std::vector<std::string>{"g"}));
    EXPECT_EQ(childNames(*other.root), (std::vector<std::string>{"a"}));
    EXPECT_FALSE(n.isEnabled());
    // The parent line comes after the translate line in the text. Had it kept the world placement
    // as setParentByName does, x would now be 1 - 100 = -99.
    EXPECT_EQ(n.transform().translate(), Vector3(1, 2, 3));
    EXPECT_EQ(written(n), first);
}

TEST(TransformNodeText, ReaderEdges) {
    struct Case {
        const char* text;
        int32_t result;
        const char* parent;
        Vector3 translate;
        bool enabled;
    } cases[] = {
        {"enabled off", 0, "root", {0, 0, 0}, false},
        {"enabled 0 enabled on", 0, "root", {0, 0, 0}, true},
        {"enabled maybe", -1, "root", {0, 0, 0}, true},
        {"translate 1 2", 0, "root", {0, 0, 0}, true}, // too few numbers: unchanged
        {"translate 1 2 3 parent \"grp\"", 0, "grp", {1, 2, 3}, true},
        {"parent \"nobody\"", -1, "root", {0, 0, 0}, true},
        {"parent \"n\"", -1, "root", {0, 0, 0}, true},   // itself
        {"parent \"kid\"", -1, "root", {0, 0, 0}, true}, // its own child
        {"parent \"mtl\"", -1, "root", {0, 0, 0}, true}, // a member that is no node
    };
    // Every case gets a scene of its own, and a failed ASSERT inside the lambda ends only that
    // case.
    qx::test::eachCase(cases, [&](const Case& c) {
        TreeScene scene;
        Group grp(&scene, "grp");
        test::Thing mtl(&scene, "mtl");
        Group n(&scene, "n");
        Group kid(&scene, "kid");
        // Puts kid below n, so that a line naming kid as n's parent would close a loop.
        ASSERT_EQ(kid.setParentByName("n"), 0);
        test::MemorySceneStream in(nullptr, c.text);
        in.pop();
        // Repeats until the text is used up or a call fails, so r ends as the first failure, or 0
        // if there was none.
        int32_t r = 0;
        while (r == 0 && in.canRead()) r = in.runCommandLoop(n);
        EXPECT_EQ(r, c.result) << c.text;
        // The stored parent name is checked as well as the result: a refused line must not leave
        // the rejected name behind, since the writer would then save it.
        EXPECT_STREQ(n.parentRef().name(), c.parent) << c.text;
        EXPECT_EQ(n.transform().translate(), c.translate) << c.text;
        EXPECT_EQ(n.isEnabled(), c.enabled) << c.text;
        EXPECT_EQ(childNames(n), (std::vector<std::string>{"kid"})) << c.text;
    });
}

TEST(TransformNodeText, RootNameLineNamesTheScene) {
    TreeScene scene;
    test::MemorySceneStream in(nullptr, "name \"My Scene\" translate 0 0 1");
    in.pop();
    while (in.canRead()) ASSERT_EQ(in.runCommandLoop(*scene.root), 0);
    // For the root, a name line goes to the scene. The node itself stays "root", the name by which
    // other nodes' parent lines find it.
    EXPECT_EQ(scene.sceneName, "My Scene");
    EXPECT_STREQ(scene.root->name(), "root");
    EXPECT_EQ(scene.root->worldMatrix(), Matrix4::translationMatrix(0, 0, 1));
    // The root's own matrix, normally the identity, is the top of every chain.
    Group g(&scene, "g");
    g.transform().setTranslate(Vector3(1, 0, 0));
    // x 1 comes from the group and z 1 from the root's translate line above.
    EXPECT_EQ(g.worldMatrix(), Matrix4::translationMatrix(1, 0, 1));
}

} // namespace
} // namespace qx
