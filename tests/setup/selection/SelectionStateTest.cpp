// The selection state: the current object and style, "Material Set-Up", the selection kept across Set-Up runs, the
// transform sets and the commands on the selection with their undo levels.
#include "setup/selection/SelectionState.h"

#include "scene/core/SystemErrors.h"
#include "scene/doc/UndoHistory.h"
#include "scene/material/MaterialX.h"
#include "setup/selection/SelectionPages.h"
#include "setup/viewer/ProfileEditor.h"
#include "shapes/illustrator/ProfileI.h"
#include "tests/setup/kit/SceneFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qx {
namespace {

constexpr double kTol = 1e-9;

// Checks each axis on its own and goes on after a failure, so one call reports all the axes that
// are off, each labelled with the given text.
void expectNear(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, kTol) << what;
    EXPECT_NEAR(a.y, b.y, kTol) << what;
    EXPECT_NEAR(a.z, b.z, kTol) << what;
}

// Records what the selection state refreshes and answers the alert as told.
class RecordingPages : public SelectionPages {
public:
    void objectTabShowCurrent(SceneMember* current, int32_t set) override {
        shown = current;
        shownSet = set;
    }
    void objectTabFillSelectionMenu() override { ++menuFills; }
    // Counts the call and then passes it to the base class, so that materialSetupEnabled() keeps
    // answering with the state last set.
    void setMaterialSetupEnabled(bool on) override {
        ++materialSetupChanges;
        SelectionPages::setMaterialSetupEnabled(on);
    }
    bool effectControlsPanelSelectSet(int32_t n) override {
        panelSet = n;
        return true;
    }
    void objectStyleManagerMarkNeedsUpdate(const char* name) override { marked.emplace_back(name); }
    SceneX* userEdgeStyles() override { return customEdges; }
    ProfileEditor* currentProfileEditor() override { return editor; }
    // Keeps the text of each question before answering, so a case can check both the wording and
    // how often the user was asked.
    bool alertYesNo(const char* message) override {
        questions.emplace_back(message);
        return answer;
    }

    SceneMember* shown = nullptr;
    // Starts at -1 because 0 is a set number the state can report; -1 means the page was not
    // refreshed yet.
    int32_t shownSet = -1;
    int32_t menuFills = 0;
    int32_t materialSetupChanges = 0;
    int32_t panelSet = -1;
    bool answer = true;
    SceneX* customEdges = nullptr;
    ProfileEditor* editor = nullptr;
    std::vector<std::string> marked;
    std::vector<std::string> questions;
};

class SelectionStateTest : public testing::Test {
protected:
    // The state works on a scene and on pages that it is given by pointer. Both must be set before
    // the first update.
    SelectionStateTest() {
        state.setScene(v.scene.get());
        state.setPages(&pages);
    }

    // Replaces the selection and then updates the state, because changing the scene's selection
    // does not by itself refresh the current object, style or pages. The order of the list is kept
    // and matters: the first object that qualifies becomes current.
    void select(std::initializer_list<SceneMember*> members) {
        v.scene->clearSelection();
        for (SceneMember* member : members) v.scene->addToSelection(member);
        state.update();
    }
    ObjectXStyle* addStyle(const char* name) { return new ObjectXStyle(v.scene.get(), name, ObjectXStyle::kAllParts); }
    // The style is given by name, and a name that no style in the scene has is accepted; the
    // object then has no style.
    ObjectX* addObjectX(const char* name, const char* style) {
        auto* x = new ObjectX(v.scene.get(), name);
        x->setStyle(style);
        return x;
    }
    // Returns the names in selection order, unsorted, so comparisons also check the order.
    std::vector<std::string> selectedNames() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < v.scene->selectionCount(); ++i) out.emplace_back(v.scene->selected(i)->name());
        return out;
    }
    // Gives the number of undo levels alone. Most cases use it to check that one command makes one
    // level, however many objects it changes.
    int32_t undoLevels() {
        int32_t undoCount = 0, redoCount = 0;
        getUndoState(*v.scene, undoCount, redoCount);
        return undoCount;
    }

    test::ViewerScene v;
    // The object-style bin's scene; it closes before the viewer's scene, as a bin may.
    std::unique_ptr<SceneX> bin = std::make_unique<SceneX>("bin");
    RecordingPages pages;
    // Declared last and so destroyed first, while the scene and the pages it points to still
    // exist.
    SelectionState state;
};

// ---- current object and style

TEST_F(SelectionStateTest, OnlyLightsSelectedGiveNoCurrentObject) {
    LightX* light = v.addLight("key", 0);
    // Neither a light nor a camera can be the current object, so the selection is not empty and
    // yet nothing is shown.
    select({light, v.camera});
    EXPECT_EQ(state.currentObject(), nullptr);
    EXPECT_EQ(pages.shown, nullptr);
    EXPECT_FALSE(pages.materialSetupEnabled());
}

TEST_F(SelectionStateTest, ALightThenAnObjectMakesTheObjectCurrent) {
    LightX* light = v.addLight("key", 0);
    ObjectP* cube = v.addCube("cube", {0, 0, 0}, 5);
    // The light comes first but is passed over, so the cube in second place becomes current.
    select({light, cube});
    EXPECT_EQ(state.currentObject(), cube);
    EXPECT_EQ(state.currentStyle(), nullptr) << "an imported object has no style";
    EXPECT_EQ(pages.shown, cube);
}

TEST_F(SelectionStateTest, MaterialSetUpFollowsTheStylesOutsideTheirMaterials) {
    ObjectXStyle* a = addStyle("style a");
    ObjectXStyle* b = addStyle("style b");
    // Gives the styles a different material in one dock and leaves all else equal. This alone must
    // not switch Material Set-Up off.
    b->setMaterial(2, "chrome");
    ObjectX* xa = addObjectX("Object 1", "style a");
    ObjectX* xb = addObjectX("Object 2", "style b");
    select({xa, xb});
    EXPECT_EQ(state.currentStyle(), a);
    EXPECT_TRUE(pages.materialSetupEnabled()) << "styles differing only in materials";
    EXPECT_EQ(pages.materialSetupChanges, 1);
    state.update();
    EXPECT_EQ(pages.materialSetupChanges, 1) << "the box is only touched when its state changes";

    b->setTrackProfile(0);
    // A hole edge profile belongs to the style's shape and not to its materials, so the two styles
    // no longer match and the box goes off.
    b->setHoleProfile("Bevel, Medium");
    state.update();
    EXPECT_FALSE(pages.materialSetupEnabled()) << "a different hole edge profile";
}

TEST_F(SelectionStateTest, AnObjectWhoseStyleDoesNotResolveHasNoStyle) {
    // No style is called "missing". The object still becomes current, while the style stays null
    // and Material Set-Up is disabled.
    ObjectX* x = addObjectX("Object 1", "missing");
    select({x});
    EXPECT_EQ(state.currentObject(), x);
    EXPECT_EQ(state.currentStyle(), nullptr);
    EXPECT_FALSE(pages.materialSetupEnabled());
}

// ---- the selection kept across runs

TEST_F(SelectionStateTest, SavingThreeObjectsAndAGroupRestoresExactlyTheThree) {
    ObjectP* a = v.addCube("a", {0, 0, 0}, 5);
    ObjectP* b = v.addCube("b", {0, 0, 0}, 5);
    ObjectP* c = v.addCube("c", {0, 0, 0}, 5);
    Group* g = test::setGroup(*v.scene, 1);
    // The order differs from the order of creation, and the group stands in the middle. So the
    // list must keep the selection order and must skip the group without stopping at it.
    select({b, g, a, c});
    state.saveSelection();
    EXPECT_EQ(state.savedCount(), 3);
    // The list has room for ten entries although three are used; the count and not the capacity
    // tells how many are valid.
    EXPECT_EQ(state.savedCapacity(), 10);
    v.scene->clearSelection();

    state.restoreSelection();
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(state.currentObject(), b);
    EXPECT_EQ(state.savedCount(), 3) << "the saved list is kept";
}

// Objects deleted outside the Set-Up window without the document's request (an undo in the panel) are passed over.
TEST_F(SelectionStateTest, RestoringPassesOverObjectsDeletedSinceTheSave) {
    ObjectP* a = v.addCube("a", {0, 0, 0}, 5);
    ObjectP* b = v.addCube("b", {0, 0, 0}, 5);
    ObjectP* c = v.addCube("c", {0, 0, 0}, 5);
    select({a, b, c});
    state.saveSelection();
    v.scene->clearSelection();
    // Removes the object that was saved first. Its entry is still in the list, so restoring has to
    // find out which entries are still in the scene, and b, the first one left, becomes current.
    v.scene->deleteMember(a);
    state.restoreSelection();
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(state.currentObject(), b);
}

// The scene is read back between two runs: the saved pointers would dangle, so the document's request empties them.
TEST_F(SelectionStateTest, ASceneRebuiltBetweenRunsStartsEmpty) {
    select({v.addCube("a", {0, 0, 0}, 5), v.addCube("b", {0, 0, 0}, 5)});
    state.saveSelection();
    v.scene->clearSelection();

    // The new scene is built first, then the old one is destroyed together with a and b. From here
    // on the saved list holds pointers to dead objects until the request below empties it.
    v.scene = std::make_unique<SceneX>("rebuilt");
    // The state still points to the destroyed scene, so it needs the new one before anything else
    // is asked of it.
    state.setScene(v.scene.get());
    EXPECT_TRUE(state.request(SetupRequest::kClearSavedSelection));
    EXPECT_EQ(state.savedCount(), 0);
    // The storage is given up as well, not just the count set to 0.
    EXPECT_EQ(state.savedCapacity(), 0);
    // The request refreshes the selection menu once. The update made by select does not fill it,
    // so the count starts from 0.
    EXPECT_EQ(pages.menuFills, 1);

    state.restoreSelection();
    EXPECT_EQ(v.scene->selectionCount(), 0);
    EXPECT_EQ(state.currentObject(), nullptr);
}

TEST_F(SelectionStateTest, TheDocumentsSelectionRequestsAreHandledAndTheOthersAreNot) {
    ObjectP* shown = v.addCube("shown", {0, 0, 0}, 5);
    ObjectP* hidden = v.addCube("hidden", {0, 0, 0}, 5);
    // The first argument switches the flag on, so this object is hidden and neither selecting all
    // visible objects nor the delete below may touch it.
    hidden->setFlags(true, TransformNode::kFlagDisabled);
    EXPECT_TRUE(state.request(SetupRequest::kSelectAllVisible));
    // Selecting leaves the current object as it was; this request brings it in line with the new
    // selection.
    EXPECT_TRUE(state.request(SetupRequest::kUpdateSelection));
    EXPECT_EQ(state.currentObject(), shown);
    EXPECT_TRUE(state.request(SetupRequest::kDeleteSelected));
    EXPECT_EQ(v.scene->findObject("shown"), nullptr);
    EXPECT_EQ(v.scene->findObject("hidden"), hidden);
    // False tells the application that the request is not about the selection and has to be
    // handled elsewhere.
    EXPECT_FALSE(state.request(SetupRequest::kSetupRedraw));
}

// ---- sets

TEST_F(SelectionStateTest, SelectSetWithoutASetClearsTheSelectionAndAnswersFalse) {
    test::setGroup(*v.scene, 0);
    Group* g2 = test::setGroup(*v.scene, 2);
    // Set 0 is refused although a group was made for it above, -1 is out of range, and 5 has no
    // group.
    const std::pair<int32_t, const char*> cases[] = {{0, "c0"}, {-1, "c1"}, {5, "c5"}};
    for (const auto& [n, cube] : cases) {
        // A fresh cube is selected in each round, so the empty selection afterwards is the work of
        // selectSet and not left from the round before. The panel value is set to -1 for the same
        // reason.
        select({v.addCube(cube, {0, 0, 0}, 5)});
        pages.panelSet = -1;
        EXPECT_FALSE(selectSet(*v.scene, pages, n)) << n;
        EXPECT_EQ(v.scene->selectionCount(), 0) << n;
        EXPECT_EQ(pages.panelSet, 0) << n;
    }
    EXPECT_TRUE(selectSet(*v.scene, pages, 2));
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{g2->name()}));
    EXPECT_EQ(pages.panelSet, 2);
}

TEST_F(SelectionStateTest, TheFirstObjectsInASetPlaceItsPivotAndLaterOnesLeaveIt) {
    Group* set = test::setGroup(*v.scene, 3);
    LightX* light = v.addLight("key", 0);
    ObjectP* a = v.addCube("a", {0, 0, 0}, 5);
    ObjectP* b = v.addCube("b", {20, 10, 0}, 5);
    ObjectP* c = v.addCube("c", {0, 40, 10}, 5);
    select({a, light, b, c});
    // A null object means the whole selection, and the last argument records an undo level. The
    // set is still empty, so its pivot goes to the centre of the box round the new objects: x is
    // (-5 + 25) / 2 = 10, y is (-5 + 45) / 2 = 20 and z is (-5 + 15) / 2 = 5.
    state.assignToSet(3, nullptr, true);
    // The box spans (-5, -5, -5) to (25, 45, 15).
    expectNear(set->transform().origin(), {10, 20, 5}, "pivot");
    EXPECT_EQ(set->childCount(), 3);
    EXPECT_NE(light->parent(), set) << "a light stays out of the set";
    EXPECT_EQ(state.currentSet(), 3);
    EXPECT_EQ(undoLevels(), 1);

    ObjectP* d = v.addCube("d", {100, 100, 100}, 5);
    // Names one object, which is then used instead of the selection. The set already has children,
    // so its pivot stays, although d lies far outside the old box. Without the undo flag no level
    // is made.
    state.assignToSet(3, d, false);
    EXPECT_EQ(d->parent(), set);
    expectNear(set->transform().origin(), {10, 20, 5}, "pivot kept");
    expectNear(pivotInWorld(*b), {20, 10, 0}, "the object keeps its world place");
}

TEST_F(SelectionStateTest, ASetNameHeldByAMemberThatIsNoGroupRaises208) {
    // Takes the name that set 4 would have, but as a cube. The lookup by name finds a member that
    // cannot serve as a set, and this raises an error instead of being treated as a missing set.
    ObjectP* impostor = v.addCube("|QUEND_GROUP4", {0, 0, 0}, 5);
    ObjectP* a = v.addCube("a", {0, 0, 0}, 5);
    select({a});
    try {
        state.assignToSet(4, nullptr, false);
        FAIL() << "no error";
    } catch (const eQuendError& e) {
        EXPECT_EQ(e.code, 208);
    }
    // The error comes before the object is moved, so a is not left under the cube.
    EXPECT_NE(a->parent(), impostor);
    state.assignToSet(6, nullptr, false); // no such set: nothing happens
    EXPECT_EQ(state.currentSet(), 0);
}

TEST_F(SelectionStateTest, SetTransformsKeepThePivot) {
    Group* set = test::setGroup(*v.scene, 1);
    set->transform().setOrigin({1, 2, 3});
    Transform t;
    // An origin that must not arrive: setting a set's transform takes the translation, rotation
    // and scale, and leaves the pivot where it was.
    t.setOrigin({9, 9, 9});
    t.setTranslate({10, 0, 0});
    t.setRotate({0, 90, 0});
    t.setScale({2, 2, 2});
    setSetTransform(*v.scene, 1, t, true);
    expectNear(set->transform().origin(), {1, 2, 3}, "pivot");
    expectNear(set->transform().translate(), {10, 0, 0}, "translate");
    expectNear(set->transform().rotate(), {0, 90, 0}, "rotate");
    expectNear(set->transform().scale(), {2, 2, 2}, "scale");

    Transform out;
    // Reading is not the mirror of writing: here the origin is copied too.
    getSetTransform(*v.scene, 1, out);
    expectNear(out.origin(), {1, 2, 3}, "copied whole");
    Transform untouched;
    untouched.setTranslate({7, 7, 7});
    // With no set 8 the output is left alone, so a caller must fill it beforehand or check that
    // the set exists.
    getSetTransform(*v.scene, 8, untouched);
    expectNear(untouched.translate(), {7, 7, 7}, "no such set");
}

TEST_F(SelectionStateTest, ASetTransformWithUndoIsUndoneAndRedone) {
    Group* set = test::setGroup(*v.scene, 2);
    set->transform().setOrigin({1, 2, 3});
    // A translation other than zero shows that undo returns to the values before the call and does
    // not just reset the transform.
    set->transform().setTranslate({4, 5, 6});
    Transform t;
    t.setTranslate({10, 0, 0});
    t.setRotate({0, 90, 0});
    t.setScale({2, 2, 2});
    setSetTransform(*v.scene, 2, t, true);
    EXPECT_EQ(undoLevels(), 1);
    // The one level holds translation, rotation and scale together, so a single undo restores all
    // three, and a single redo sets them again.
    undo(*v.scene);
    expectNear(set->transform().translate(), {4, 5, 6}, "translate undone");
    expectNear(set->transform().rotate(), {0, 0, 0}, "rotate undone");
    expectNear(set->transform().scale(), {1, 1, 1}, "scale undone");
    expectNear(set->transform().origin(), {1, 2, 3}, "pivot");
    redo(*v.scene);
    expectNear(set->transform().translate(), {10, 0, 0}, "translate redone");
    expectNear(set->transform().rotate(), {0, 90, 0}, "rotate redone");
    expectNear(set->transform().scale(), {2, 2, 2}, "scale redone");
}

// ---- selection commands

TEST_F(SelectionStateTest, SelectByIndexAndSelectAll) {
    ObjectP* a = v.addCube("a", {0, 0, 0}, 5);
    ObjectP* b = v.addCube("b", {0, 0, 0}, 5);
    ObjectP* c = v.addCube("c", {0, 0, 0}, 5);
    // With c and a disabled, b is the only enabled object. This makes the two forms of selectAll
    // below give different results.
    c->setFlags(true, TransformNode::kFlagDisabled);
    a->setFlags(true, TransformNode::kFlagDisabled);
    select({b});
    // Without the second argument the call selects just the named object, but if that object is
    // already the whole selection it is deselected.
    EXPECT_TRUE(state.selectByIndex("b", false));
    EXPECT_EQ(v.scene->selectionCount(), 0) << "the only selected object is deselected";
    EXPECT_TRUE(state.selectByIndex("a", false));
    // Replaces a, which the call before had selected, because the second argument is false. With
    // true, as for c below, the object is added to the selection.
    EXPECT_TRUE(state.selectByIndex("b", false));
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(state.selectByIndex("c", true));
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"b", "c"}));
    EXPECT_FALSE(state.selectByIndex("nothing", true));

    // The argument tells which objects to take: false selects the disabled ones, true the enabled
    // ones. The earlier selection is replaced, so b drops out here.
    state.selectAll(false);
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"a", "c"}));
    state.selectAll(true);
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"b"}));
    state.deselectAll();
    EXPECT_EQ(v.scene->selectionCount(), 0);

    int32_t index = 0;
    char name[SceneInterface::kNameBufferSize];
    // Both start as true, so the two false answers for a must have been written by the call.
    bool selected = true, enabled = true;
    // The index is both input and output: it names the entry to read and is moved on to the next
    // one, here from 0 to 1. A caller can loop until the answer is false, which happens at 3,
    // after the last object.
    ASSERT_TRUE(state.objectEntry(index, name, &selected, &enabled));
    EXPECT_STREQ(name, "a");
    EXPECT_FALSE(selected);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(index, 1);
    index = 3;
    EXPECT_FALSE(state.objectEntry(index, name, nullptr, nullptr));
}

TEST_F(SelectionStateTest, DeleteWithAGroupFirstDoesNothing) {
    Group* g = test::setGroup(*v.scene, 1);
    ObjectP* a = v.addCube("a", {0, 0, 0}, 5);
    // The first selected member decides whether the command runs. With a group there nothing is
    // deleted and no undo level is made.
    select({g, a});
    state.deleteSelected();
    EXPECT_EQ(v.scene->findObject("a"), a);
    EXPECT_EQ(undoLevels(), 0);

    // The same two members in the other order: now an object comes first and the command goes
    // ahead.
    select({a, g});
    state.deleteSelected();
    EXPECT_EQ(v.scene->findObject("a"), nullptr);
    EXPECT_EQ(state.currentObject(), nullptr);
    undo(*v.scene);
    EXPECT_NE(v.scene->findObject("a"), nullptr) << "one undo brings the deleted back";
}

TEST_F(SelectionStateTest, DuplicatingThreeObjectsSelectsTheThreeOffsetCopiesInTheirSourcesSets) {
    Group* set2 = test::setGroup(*v.scene, 2);
    Group* set5 = test::setGroup(*v.scene, 5);
    ObjectP* a = v.addCube("Object 1", {0, 0, 0}, 5);
    ObjectP* b = v.addCube("Object 2", {10, 0, 0}, 5);
    ObjectP* c = v.addCube("Object 3", {0, 10, 0}, 5);
    // Puts b and c into sets 2 and 5 and leaves a at the root, so that the copies have three
    // different parents to be checked against.
    EXPECT_EQ(b->setParentByName(set2->name()), 0);
    EXPECT_EQ(c->setParentByName(set5->name()), 0);
    select({a, b, c});
    state.duplicateSelected();

    ASSERT_EQ(selectedNames(), (std::vector<std::string>{"Object 1.1", "Object 2.1", "Object 3.1"}));
    const std::pair<const char*, TransformNode*> parents[] = {
        {"Object 1.1", v.scene->rootGroup()}, {"Object 2.1", set2}, {"Object 3.1", set5}};
    for (const auto& [name, parent] : parents) {
        MappedObject* copy = v.scene->findObject(name);
        // Takes the source's index from the digit at position 7 of the copy's name: "Object 2.1"
        // has a '2' there, which gives index 1, the second cube made. This relies on the sources
        // staying ahead of the copies in the scene's order.
        MappedObject* source = v.scene->object(static_cast<int32_t>(name[7] - '1'));
        EXPECT_EQ(copy->parent(), parent) << name;
        // Compares world positions, because two of the copies live in sets. The expected step of
        // (50, -50, 0) is the factory value of the duplication offset.
        const Vector3 moved = pivotInWorld(*copy) - pivotInWorld(*source);
        expectNear(moved, {50, -50, 0}, name);
    }
    // Three copies make one level, so the single undo below removes all of them.
    EXPECT_EQ(undoLevels(), 1);
    undo(*v.scene);
    EXPECT_EQ(v.scene->objectCount(), 3);
    EXPECT_EQ(v.scene->findObject("Object 2.1"), nullptr);
}

TEST_F(SelectionStateTest, MoveToCenterKeepingDepthMovesOnlyInXAndY) {
    ObjectP* a = v.addCube("a", {0, 10, 30}, 5);
    ObjectP* b = v.addCube("b", {20, 30, 30}, 5);
    select({a, b});
    // The box round both cubes runs from -5 to 25 in x and from 5 to 35 in y, so its centre is
    // (10, 20). Both objects move by (-10, -20), which keeps the distance between them, and z
    // stays at 30.
    state.moveToCenter(true);
    expectNear(pivotInWorld(*a), {-10, -10, 30}, "a");
    expectNear(pivotInWorld(*b), {10, 10, 30}, "b");
    EXPECT_EQ(undoLevels(), 1);
}

TEST_F(SelectionStateTest, MoveToCenterInASetRecentresThePivotWhenTheSetHoldsJustTheSelection) {
    // This limit is held outside the fixture, so it is reset at the end to keep it from reaching
    // later cases.
    setTransformSetLimit(9);
    Group* set = test::setGroup(*v.scene, 2);
    ObjectP* a = v.addCube("a", {0, 10, 30}, 5);
    ObjectP* b = v.addCube("b", {20, 30, 30}, 5);
    // Both objects go into set 2, and then exactly these two are selected. Because the selection
    // is the whole content of the set, the command also moves the set's pivot.
    test::putInSet(*v.scene, *a, 2);
    test::putInSet(*v.scene, *b, 2);
    select({a, b});
    state.moveToCenter(true);
    expectNear(set->transform().origin(), {0, 0, 0}, "pivot at the children's centre, z 0");
    expectNear(pivotInWorld(*a), {-10, -10, 30}, "nothing moves with the pivot");
    resetTransformSetLimit();
}

TEST_F(SelectionStateTest, ApplyingANewRotationKeepsPositionsAndScales) {
    ObjectP* a = v.addCube("a", {1, 2, 3}, 5);
    ObjectP* b = v.addCube("b", {4, 5, 6}, 5);
    b->transform().setScale({2, 2, 2});
    select({a, b});
    Transform values;
    // Reads the values of the current object, a. The edited copy goes to all selected objects, so
    // applyTransform may pass on only what differs from a, here the rotation. Otherwise b would
    // take over a's position and scale.
    ASSERT_TRUE(state.currentTransform(values));
    values.setRotate({0, 0, 45});
    state.applyTransform(values, nullptr);
    for (ObjectP* o : {a, b}) expectNear(o->transform().rotate(), {0, 0, 45}, o->name());
    expectNear(a->transform().translate(), {1, 2, 3}, "a kept");
    expectNear(b->transform().translate(), {4, 5, 6}, "b kept");
    expectNear(b->transform().scale(), {2, 2, 2}, "b's scale kept");
    EXPECT_EQ(undoLevels(), 1);
    // All values now equal those of the current object, so no change is found and no undo level is
    // made.
    state.applyTransform(values, nullptr);
    EXPECT_EQ(undoLevels(), 1) << "nothing changed, nothing recorded";
}

TEST_F(SelectionStateTest, VisibilityAndTransformReset) {
    ObjectP* a = v.addCube("a", {1, 2, 3}, 5);
    select({a});
    state.setInvisible(true);
    EXPECT_FALSE(a->isEnabled());
    state.setInvisible(false);
    EXPECT_TRUE(a->isEnabled());
    // Set directly on the object, which records nothing. The three levels counted at the end are
    // hiding, showing and the reset.
    a->transform().setRotate({10, 20, 30});
    state.resetTransform();
    expectNear(a->transform().translate(), {0, 0, 0}, "translate");
    expectNear(a->transform().rotate(), {0, 0, 0}, "rotate");
    expectNear(a->transform().scale(), {1, 1, 1}, "scale");
    EXPECT_EQ(undoLevels(), 3);
}

// ---- styles and materials

TEST_F(SelectionStateTest, ApplyingAStyleMakesTheObjectsShareIt) {
    addStyle("style a");
    addStyle("style b");
    ObjectX* xa = addObjectX("Object 1", "style a");
    ObjectX* xb = addObjectX("Object 2", "style b");
    // Style and material live in another scene, as when a swatch is dropped from the bin, and the
    // style names its material by text. Applying it must bring both into the object's scene.
    auto* dropped = new ObjectXStyle(bin.get(), "gold style", ObjectXStyle::kAllParts);
    new MaterialX(bin.get(), "gold");
    dropped->setMaterial(1, "gold");
    select({xa, xb});
    EXPECT_TRUE(state.applyStyleToSelected(dropped));
    // Destroys the source before the results are read, so anything that still pointed into the bin
    // would now be dangling.
    bin.reset();
    ASSERT_NE(xa->style(), nullptr);
    auto* taken = static_cast<ObjectXStyle*>(xa->style());
    ASSERT_NE(taken->material(1), nullptr) << "the swatch's material came along";
    EXPECT_EQ(taken->material(1), v.scene->findMember("gold"));
    // Both objects point to the same style: it was brought over once and not once for each object.
    EXPECT_EQ(xa->style(), xb->style());
    EXPECT_STREQ(xa->style()->name(), "gold style");
    EXPECT_EQ(state.currentStyle(), xa->style()) << "updated";
}

TEST_F(SelectionStateTest, RemovingTheObjectStyleGivesEachObjectItsOwnCopy) {
    ObjectXStyle* shared = addStyle("shared");
    shared->setDepth(33);
    addObjectX("Object 1", "shared");
    ObjectX* x = addObjectX("Object 2", "shared");
    select({x});
    // The selected object gets a copy under a name made from its own, with the depth of 33 kept.
    // Object 1 is not selected and goes on using the shared style.
    state.removeObjectStyle();
    ASSERT_NE(x->style(), nullptr);
    EXPECT_STREQ(x->style()->name(), "Object 2-style 1");
    EXPECT_EQ(static_cast<ObjectXStyle*>(x->style())->depth(), 33);
    EXPECT_STREQ(v.scene->findObject("Object 1") != nullptr
                     ? static_cast<ObjectX*>(v.scene->findObject("Object 1"))->style()->name()
                     : "",
                 "shared");
}

TEST_F(SelectionStateTest, ADockMaterialOnMateriallyDifferentStylesAsksOnceAndNoChangesNothing) {
    ObjectXStyle* a = addStyle("style a");
    ObjectXStyle* b = addStyle("style b");
    // The styles differ in a dock other than the one being set. That is enough to make the command
    // ask first.
    b->setMaterial(0, "chrome");
    ObjectX* xa = addObjectX("Object 1", "style a");
    ObjectX* xb = addObjectX("Object 2", "style b");
    select({xa, xb});
    NameRef gold("gold");
    pages.answer = false;
    // A refusal must leave no trace: no material changes and no undo level is made. The question
    // counts docks from 1, so index 2 reads as number 3.
    EXPECT_FALSE(state.setDockMaterial(2, gold));
    EXPECT_EQ(pages.questions,
              (std::vector<std::string>{"Replace the material in dock number 3 for all selected objects?"}));
    EXPECT_STRNE(a->materialNames()[2].name(), "gold");
    EXPECT_STRNE(b->materialNames()[2].name(), "gold");
    EXPECT_EQ(undoLevels(), 0);

    pages.answer = true;
    EXPECT_TRUE(state.setDockMaterial(2, gold));
    EXPECT_STREQ(a->materialNames()[2].name(), "gold");
    EXPECT_STREQ(b->materialNames()[2].name(), "gold");
    // Each changed style is reported to the style manager by name, in the order of the selection.
    EXPECT_EQ(pages.marked, (std::vector<std::string>{"style a", "style b"}));
    EXPECT_FALSE(state.setDockMaterial(6, gold)) << "docks are 0 to 5";
}

// ---- shape values

TEST_F(SelectionStateTest, TheDraftFlatteningStepChangesOnlyExtrudedObjectsAndUndoesInOneStep) {
    addStyle("style a");
    ObjectX* x = addObjectX("Object 1", "style a");
    ObjectP* p = v.addCube("Object 2", {0, 0, 0}, 5);
    const double before = x->flatPreview();
    // If the step were 2.0 already, setting it would change nothing and the checks below would
    // pass without proof.
    ASSERT_NE(before, 2.0);
    // The imported cube has no such step and must simply be passed over, without stopping the
    // command for the extruded object.
    select({x, p});
    state.setShapeValue(kShapeDraftFlatness, 2.0);
    EXPECT_EQ(x->flatPreview(), 2.0);
    EXPECT_EQ(state.shapeValue(kShapeDraftFlatness), 2.0);
    EXPECT_EQ(undoLevels(), 1);
    undo(*v.scene);
    // Looked up by name again after the undo, so the check does not rely on x still being the
    // object in the scene.
    auto* restored = static_cast<ObjectX*>(v.scene->findObject("Object 1"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->flatPreview(), before) << "the level holds the object's step too";
}

TEST_F(SelectionStateTest, StyleShapeValuesAndPartsGoToEveryDistinctSelectedStyle) {
    ObjectXStyle* a = addStyle("style a");
    ObjectXStyle* b = addStyle("style b");
    ObjectX* x1 = addObjectX("Object 1", "style a");
    ObjectX* x2 = addObjectX("Object 2", "style b");
    ObjectX* x3 = addObjectX("Object 3", "style a");
    // Objects 1 and 3 share a style, so three selected objects mean two styles. The marked names
    // below show that each style is handled once.
    select({x1, x2, x3});
    state.setShapeValue(kShapeDepth, 42);
    EXPECT_EQ(a->depth(), 42);
    EXPECT_EQ(b->depth(), 42);
    EXPECT_EQ(state.shapeValue(kShapeDepth), 42);
    EXPECT_EQ(pages.marked, (std::vector<std::string>{"style a", "style b"}));
    state.setPart(2, false);
    EXPECT_FALSE(state.partOn(2));
    // The argument is a mask, and one matching part is enough: part 2 is off, but part 1 is still
    // on.
    EXPECT_TRUE(state.partOn(1 | 2));
    EXPECT_EQ(b->partMask() & 2, 0);
    EXPECT_EQ(state.shapeValue(1), 0.0);
}

TEST_F(SelectionStateTest, MeshingChangesOnlyWhatDiffers) {
    addStyle("style a");
    ObjectX* x1 = addObjectX("Object 1", "style a");
    ObjectX* x2 = addObjectX("Object 2", "style a");
    // Makes the second object differ from the current one in a value that is not edited below,
    // which would be lost if all values were handed to every object.
    x2->setDraftEdgeMeshing(7);
    select({x1, x2});
    double tile[2] = {0, 0}, edge = 0;
    bool on = false;
    // Fills the values from the current object, x1. Giving them back unchanged is the same as no
    // edit and leaves the undo history empty.
    ASSERT_TRUE(state.meshingSettings(true, tile, edge, on));
    state.setMeshing(true, tile[0], tile[1], edge, on);
    EXPECT_EQ(undoLevels(), 0) << "nothing changed";
    // Only the first tile value differs from x1's. It goes to both objects, while x2 keeps its
    // edge value of 7 although the call passes x1's.
    state.setMeshing(true, tile[0] + 1, tile[1], edge, on);
    EXPECT_EQ(x2->draftTileResolution().x, tile[0] + 1);
    EXPECT_EQ(x2->draftEdgeMeshing(), 7) << "only the changed value is given";
    EXPECT_EQ(undoLevels(), 1);
}

TEST_F(SelectionStateTest, DuplicatedExtrudedObjectsKeepTheirStyle) {
    addStyle("style a");
    ObjectX* x = addObjectX("Object 1", "style a");
    select({x});
    state.duplicateSelected();
    auto* copy = static_cast<ObjectX*>(v.scene->findObject("Object 1.1"));
    ASSERT_NE(copy, nullptr);
    // The same style object and not an equal copy, so a later edit of the style changes both the
    // source and its duplicate.
    EXPECT_EQ(copy->style(), x->style());
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"Object 1.1"}));
}

TEST_F(SelectionStateTest, ANegativeHardShadingAngleIsIgnoredByExtrudedObjects) {
    addStyle("style a");
    ObjectX* x = addObjectX("Object 1", "style a");
    ObjectP* p = v.addCube("Object 2", {0, 0, 0}, 5);
    select({x, p});
    state.setHardShadingAngle(35);
    double angle = 0;
    ASSERT_TRUE(state.hardShadingAngle(angle));
    EXPECT_EQ(angle, 35);
    EXPECT_EQ(p->hardShadingAngle(), 35);
    // Imported objects take -1 as a value, whereas extruded ones keep their 35. The call still
    // makes a level, because one object changed.
    state.setHardShadingAngle(-1);
    EXPECT_EQ(x->hardShadingAngle(), 35);
    EXPECT_EQ(p->hardShadingAngle(), -1);
    EXPECT_EQ(undoLevels(), 2);
}

TEST_F(SelectionStateTest, PartMaterialsSpreadFromTheCurrentStyle) {
    ObjectXStyle* a = addStyle("style a");
    ObjectXStyle* b = addStyle("style b");
    select({addObjectX("Object 1", "style a"), addObjectX("Object 2", "style b")});
    // Changes the current style directly. The command then copies this index from there to the
    // other selected styles.
    a->setFrontMtlidx(3);
    state.propagatePartMaterial(-1, 1, true);
    EXPECT_EQ(b->frontMtlidx(), 0) << "without the profile editor nothing happens";

    ProfileEditor editor(v.camera, test::ViewerScene::view());
    pages.editor = &editor;
    // The editor gets its style only through an update, so the propagation would not have one to
    // read from without this call.
    state.update();
    EXPECT_EQ(editor.style(), a) << "update gives the editor the current style";
    state.propagatePartMaterial(-1, 1, true);
    EXPECT_EQ(b->frontMtlidx(), 3);
    EXPECT_EQ(undoLevels(), 1);
    // With curve -1 the parts 1 and 2 are accepted, as the front and back indices show. Part 4,
    // and part 16 with curve 0, are ignored and leave no level.
    state.propagatePartMaterial(-1, 4, true);
    state.propagatePartMaterial(0, 16, true);
    EXPECT_EQ(undoLevels(), 1) << "a negative curve or another part does nothing";
    a->setBackMtlidx(2);
    state.propagatePartMaterial(-1, 2, false);
    EXPECT_EQ(b->backMtlidx(), 2);
    EXPECT_EQ(undoLevels(), 1) << "without recordUndo no level";
    // The editor is a local object and goes before the fixture does, so the pages must not keep
    // its address.
    pages.editor = nullptr;
}

// ---- edges

TEST(CustomEdgeName, IsTheFilesNameAndTheLayer) {
    SceneX scene("edges");
    // Covers both kinds of path separator and a name without a folder; each must give the same
    // text.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/art/Arrows.ai", "Arrows.ai:Layer 1"},
        {"C:\\Art\\Arrows.ai", "Arrows.ai:Layer 1"},
        {"Arrows.ai", "Arrows.ai:Layer 1"},
    };
    for (const auto& [file, expected] : cases) {
        ProfileI profile(&scene, "p");
        profile.setFilename(file);
        profile.setLayerName("Layer 1");
        char name[SceneInterface::kNameBufferSize];
        customEdgeName(&profile, name);
        EXPECT_STREQ(name, expected) << file;
    }
}

TEST_F(SelectionStateTest, EdgeMenuIndicesNumberTheCustomEdgesBeforeTheLibrary) {
    (void)createBuiltinImages(); // as start-up loads the library: with the backdrops of swatches
    ASSERT_NE(edgeLibraryScene(), nullptr);
    Profile* library0 = state.edgeProfileFor(v.scene.get(), 0);
    ASSERT_NE(library0, nullptr) << "no custom edges: index 0 is library entry 0";
    EXPECT_STREQ(library0->name(), edgeLibraryName(0));
    // The first call put the profile into the scene. The second one must find it there, since a
    // new copy for each use would fill the scene with duplicates.
    EXPECT_EQ(state.edgeProfileFor(v.scene.get(), 0), library0) << "found again, not copied twice";

    SceneX custom("UserEdgeStyles");
    for (const char* layer : {"Layer 1", "Layer 2"}) {
        auto* p = new ProfileI(&custom, layer);
        p->setFilename("/art/Arrows.ai");
        p->setLayerName(layer);
    }
    pages.customEdges = &custom;
    // With two custom edges the menu runs: 0 and 1 are custom, 2 is library entry 0, and so on.
    // The same index 0 gave a library profile before the custom scene was set.
    Profile* first = state.edgeProfileFor(v.scene.get(), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name(), "Arrows.ai:Layer 1");
    // The profile belongs to the target scene and not to the scene of custom edges, so it does not
    // depend on how long that one lives.
    EXPECT_EQ(first->owner(), v.scene.get());
    Profile* next = state.edgeProfileFor(v.scene.get(), 2);
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next->name(), edgeLibraryName(0)) << "index n is library entry 0";
    // The first index past the end: two custom edges and then the whole library. It gives null, as
    // does a negative index.
    EXPECT_EQ(state.edgeProfileFor(v.scene.get(), 2 + edgeLibraryCount()), nullptr);
    EXPECT_EQ(state.edgeProfileFor(v.scene.get(), -1), nullptr);
    // The custom scene is local and is destroyed before the pages, so its pointer is taken back.
    pages.customEdges = nullptr;
}

TEST_F(SelectionStateTest, AnEdgeProfileGoesToEveryDistinctStyle) {
    (void)createBuiltinImages(); // as start-up loads the library: with the backdrops of swatches
    ASSERT_NE(edgeLibraryScene(), nullptr);
    ObjectXStyle* a = addStyle("style a");
    ObjectXStyle* b = addStyle("style b");
    select({addObjectX("Object 1", "style a"), addObjectX("Object 2", "style b")});
    // False picks the outside edges, as the perimeter references below show. The two styles are
    // changed in a single undo level.
    state.applyEdgeProfile(false, 0);
    EXPECT_STREQ(a->perimRef().name(), edgeLibraryName(0));
    EXPECT_STREQ(b->perimRef().name(), edgeLibraryName(0));
    EXPECT_EQ(undoLevels(), 1);

    state.setTrackOption(0, false);
    EXPECT_EQ(b->trackProfile(), 0);
    // Set directly and so without an undo level. The three levels are the edge profile and the two
    // track options.
    b->setPerimXScale(0.5);
    state.setTrackOption(2, true);
    EXPECT_EQ(b->holeXScale(), 0.5) << "the hole edges take the outside scale";
    EXPECT_EQ(undoLevels(), 3);
}

TEST_F(SelectionStateTest, ClearingSplitsLeavesOneIntervalPerSet) {
    (void)createBuiltinImages(); // as start-up loads the library: with the backdrops of swatches
    ASSERT_NE(edgeLibraryScene(), nullptr);
    ObjectXStyle* a = addStyle("style a");
    select({addObjectX("Object 1", "style a")});
    // A style needs an edge profile before it has property sets to split, so one is applied first.
    state.applyEdgeProfile(false, 0);
    ASSERT_GT(a->perimProperties().setCount(), 0);
    // Keeps the id, because perimProperty takes an id, while set takes a position in the list.
    const int32_t id = a->perimProperties().set(0).id();
    // Cuts the one interval into two at the middle; a negative answer would mean that no cut was
    // made.
    ASSERT_GE(a->perimProperty(id)->splitAt(0.5), 0);
    ASSERT_EQ(a->perimProperty(id)->count(), 2);
    const uint32_t edges = a->counter(ObjectXStyle::kEdgeCounter);
    state.clearAllSplits();
    EXPECT_EQ(a->perimProperty(id)->count(), 1);
    EXPECT_EQ(a->perimProperty(id)->interval(0).start(), 0.0);
    EXPECT_EQ(a->perimProperty(id)->interval(0).end(), 1.0);
    EXPECT_EQ(a->perimProperty(id)->interval(0).material, 0);
    // The counter must move on, as it is what tells others that the edges have changed.
    EXPECT_NE(a->counter(ObjectXStyle::kEdgeCounter), edges);
}

TEST_F(SelectionStateTest, TheSourceFileIsNamedWithoutItsFolder) {
    ObjectP* model = v.addCube("model", {0, 0, 0}, 5);
    model->setFileName("/models/teapot.obj");
    // Starts with text in it, to show that the buffer is emptied even when the answer is false.
    char name[SceneInterface::kNameBufferSize] = "x";
    EXPECT_FALSE(state.sourceFileName(name)) << "no current object";
    EXPECT_STREQ(name, "");
    select({model});
    ASSERT_TRUE(state.sourceFileName(name));
    EXPECT_STREQ(name, "teapot.obj");
}

TEST_F(SelectionStateTest, ADockMaterialOfOneObjectRecordsItsOwnLevel) {
    ObjectXStyle* a = addStyle("style a");
    ObjectX* x = addObjectX("Object 1", "style a");
    ObjectX* bare = addObjectX("Object 2", "missing");
    NameRef gold("gold");
    // Nothing is selected here: the command works on the object it is given and takes the style
    // from that.
    EXPECT_TRUE(state.setDockMaterialOf(x, 4, gold));
    EXPECT_STREQ(a->materialNames()[4].name(), "gold");
    EXPECT_FALSE(state.setDockMaterialOf(bare, 4, gold)) << "no style";
    EXPECT_FALSE(state.setDockMaterialOf(x, -1, gold));
    // Only the first call changed a material. The two refused calls, one for an object without a
    // style and one for a dock below 0, leave no level behind.
    EXPECT_EQ(undoLevels(), 1);
}

} // namespace
} // namespace qx
