/*
 * Runs the undo and redo history of a scene through its free functions and checks what a step
 * leaves behind, as scene text, level counts, parents or selection. An edit is recorded first and
 * made afterwards, since the level has to hold the state to return to; creations are recorded once
 * the members exist. An undo moves a level to the redo side and a redo moves it back, which
 * state() shows as a pair. Both return a member kind, or -1 when there is no level to take or the
 * level has no kind to report.
 */
#include "scene/doc/UndoHistory.h"

#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "scene/member/MemberClassTable.h"
#include "scene/member/TransformNode.h"
#include "scene/object/ObjectP.h"
#include "tests/scene/doc/TestMembers.h"
#include "tests/scene/doc/TextStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <new>
#include <string>

namespace qx {
namespace {

// The written text stands for the state of the scene, so a comparison covers the order of members
// as well as their values.
std::string sceneText(SceneX& scene) {
    test::TextStream stream;
    scene.writeObject(stream);
    return stream.text();
}

// Keeps the order given, which matters: after an undo the last object of a recorded list is the
// first one selected.
PtrArrayOf<SceneMember> listOf(std::initializer_list<SceneMember*> members) {
    PtrArrayOf<SceneMember> list;
    for (SceneMember* m : members) list.push(m);
    return list;
}

std::pair<int32_t, int32_t> state(SceneX& scene) {
    int32_t u = 0, r = 0;
    getUndoState(scene, u, r);
    return {u, r};
}

// Googletest builds the fixture anew for each test, so the scene starts without history. Members
// are made with new and handed to the scene, which finds them by name; the tests remove them
// through the scene.
class UndoHistoryTest : public ::testing::Test {
protected:
    UndoHistoryTest() {
        new CameraX(&scene, "cam");
        lamp = new LightX(&scene, "lamp");
        new LightX(&scene, "fill");
        paint = new MaterialX(&scene, "paint");
    }
    SceneX scene{"undo"};
    // Still used after undos of its own edits, so those must restore the light in place and not
    // replace it.
    LightX* lamp;
    MaterialX* paint;
};

// Each edit records its level, changes the scene, and must then undo and redo to the exact scene text.
TEST_F(UndoHistoryTest, UndoAndRedoRestoreTheSceneTextExactly) {
    struct Case {
        const char* what;
        std::function<void(SceneX&)> edit;
        int32_t undoKind;
    };
    const Case cases[] = {
        {"move",
         [](SceneX& s) {
             LightX* l = s.findLight("lamp");
             saveUndoObject(l, false);
             l->transform().setTranslate(Vector3(10, -20, 30.5));
             l->transform().setRotate(Vector3(0, 45, 0));
         },
         SceneMember::kLight},
        {"delete",
         [](SceneX& s) {
             // Restored members join the end of their lists, so the text comes back exactly when the deleted
             // members were last in theirs.
             PtrArrayOf<SceneMember> doomed = listOf({s.findLight("fill"), s.findCamera("cam")});
             // Has to come before the deletions, while both members can still be copied. The
             // camera is last in the list, and its kind is the one the undo reports.
             saveUndoDeletedList(doomed);
             s.deleteMember(s.findLight("fill"));
             s.deleteMember(s.findCamera("cam"));
         },
         SceneMember::kCamera},
        {"material",
         [](SceneX& s) {
             MaterialX* m = s.findMaterial("paint");
             saveUndoObject(m, false);
             m->setDiffuse(ColorRGBA(0.25f, 0.5f, 0.75f, 1));
             m->setTransparency(0.5);
         },
         SceneMember::kMaterial},
        {"set transform",
         [](SceneX& s) {
             Group* set = s.findGroup("|QUEND_GROUP1");
             saveUndoObject(set, false);
             set->transform().setTranslate(Vector3(10, 0, -5));
             set->transform().setRotate(Vector3(0, 90, 0));
             set->transform().setScale(Vector3(2, 2, 0.5));
             set->markChanged();
         },
         SceneMember::kGroup},
        {"set and light together, deep",
         [](SceneX& s) {
             Group* set = s.findGroup("|QUEND_GROUP1");
             LightX* l = s.findLight("lamp");
             // One level holds both members, so a single undo must bring back the set and the
             // light. The set's kind is reported here, although the light is listed after it.
             saveUndoObjects(listOf({set, l}), true);
             set->transform().setTranslate(Vector3(0, 7, 0));
             set->setFlags(true, TransformNode::kFlagDisabled);
             l->transform().setTranslate(Vector3(1, 2, 3));
         },
         SceneMember::kGroup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene for each case hides the fixture's, so that neither members nor levels
        // carry over from the case before.
        SceneX s("undo");
        new CameraX(&s, "cam");
        new LightX(&s, "lamp");
        new LightX(&s, "fill");
        new MaterialX(&s, "paint");
        auto* set = new Group(&s, "|QUEND_GROUP1");
        // With an origin away from zero, the set's transform differs from its defaults before the
        // edit, and an undo that merely reset it would not pass.
        set->transform().setOrigin(Vector3(1, 2, 3));
        const std::string before = sceneText(s);
        c.edit(s);
        const std::string after = sceneText(s);
        // Without a visible change, the comparisons below would pass even if undo did nothing.
        ASSERT_NE(before, after);
        EXPECT_EQ(undo(s), c.undoKind);
        EXPECT_EQ(sceneText(s), before);
        EXPECT_EQ(state(s), std::make_pair(0, 1));
        redo(s);
        EXPECT_EQ(sceneText(s), after);
        EXPECT_EQ(state(s), std::make_pair(1, 0));
        // A second undo shows that the redo left a usable level behind; the one after it finds no
        // level and returns -1.
        undo(s);
        EXPECT_EQ(sceneText(s), before);
        EXPECT_EQ(undo(s), -1);
    }
}

TEST_F(UndoHistoryTest, TheRingKeepsTheNewestLevels) {
    // Edit k records x = k and then sets k + 1, so the light ends at 6 after records of 0 to 5.
    // Five levels fit, so the record of 0 drops out.
    for (int32_t k = 0; k < 6; ++k) {
        saveUndoObject(lamp, false);
        lamp->transform().setTranslate(Vector3(k + 1, 0, 0));
    }
    EXPECT_EQ(state(scene), std::make_pair(5, 0));
    for (int32_t k = 0; k < 5; ++k) undo(scene);
    // The oldest edit (from 0 to 1) was forgotten, so five undos end at 1.
    EXPECT_EQ(lamp->transform().translate().x, 1.0);
    // A sixth undo changes nothing, and the five levels stay available for redo.
    EXPECT_EQ(undo(scene), -1);
    EXPECT_EQ(state(scene), std::make_pair(0, 5));
}

TEST_F(UndoHistoryTest, RecordingForgetsTheRedoLevels) {
    saveUndoObject(lamp, false);
    saveUndoObject(paint, false);
    undo(scene);
    undo(scene);
    EXPECT_EQ(state(scene), std::make_pair(0, 2));
    // The two redo levels lead on from a state that a new edit leaves behind, so recording drops
    // them: the counts go from (0, 2) to (1, 0).
    saveUndoObject(lamp, false);
    EXPECT_EQ(state(scene), std::make_pair(1, 0));
    EXPECT_EQ(redo(scene), -1);
}

TEST_F(UndoHistoryTest, RenameUndoAndRedo) {
    // The level takes the two names and no member pointer; undo and redo look for whoever holds
    // the name at that time.
    saveUndoRename(scene, "lamp", "key");
    lamp->rename("key");
    EXPECT_EQ(undo(scene), SceneMember::kLight);
    EXPECT_STREQ(lamp->name(), "lamp");
    EXPECT_EQ(redo(scene), SceneMember::kLight);
    EXPECT_STREQ(lamp->name(), "key");

    // Nobody holds the new name any more: nothing is renamed, but the step is taken.
    undo(scene);
    redo(scene);
    lamp->rename("other");
    // The level looks for "key", but the light is now "other". Here -1 does not mean an empty
    // history, and only the counts below tell the two apart.
    EXPECT_EQ(undo(scene), -1);
    EXPECT_STREQ(lamp->name(), "other");
    EXPECT_EQ(state(scene), std::make_pair(0, 1));
}

TEST_F(UndoHistoryTest, UndoOfACreatedListDeletesOnlyThoseMembers) {
    new LightX(&scene, "0"); // the group-number entries of the level read "0"
    auto* a = new LightX(&scene, "a");
    auto* b = new LightX(&scene, "b");
    // Undo deletes the members this level names, so they must exist when it is recorded. The light
    // called "0" is not in the list and has to survive.
    saveUndoCreatedList(listOf({a, b}));
    const std::string withThem = sceneText(scene);
    EXPECT_EQ(undo(scene), SceneMember::kLight);
    EXPECT_EQ(scene.findLight("a"), nullptr);
    EXPECT_EQ(scene.findLight("b"), nullptr);
    EXPECT_NE(scene.findLight("0"), nullptr);
    redo(scene);
    // Both lights were last in their list, so remaking them at the end gives the same text. The
    // pointers a and b are dead since the undo.
    EXPECT_EQ(sceneText(scene), withThem);
}

TEST_F(UndoHistoryTest, SetAssignmentUndoPutsObjectsBackAndSelectsThem) {
    auto* set0 = new Group(&scene, "|QUEND_GROUP0");
    auto* set1 = new Group(&scene, "|QUEND_GROUP1");
    auto* o1 = new test::TestObject(&scene, "o1");
    auto* o2 = new test::TestObject(&scene, "o2");
    EXPECT_EQ(o1->setParent(set1->nameRef()), 0);
    EXPECT_EQ(o2->setParent(set1->nameRef()), 0);
    // Both objects are still in set1 here, and that is the parent the level must remember.
    saveUndoGroupChange(listOf({o1, o2}));
    EXPECT_EQ(o1->setParent(set0->nameRef()), 0);
    EXPECT_EQ(o2->setParent(set0->nameRef()), 0);
    // The step is taken, as the parents below show, but a set assignment reports no member kind.
    EXPECT_EQ(undo(scene), -1);
    EXPECT_EQ(o1->parent(), set1);
    EXPECT_EQ(o2->parent(), set1);
    ASSERT_EQ(scene.selectionCount(), 2);
    EXPECT_EQ(scene.selected(0), o2);
    redo(scene);
    EXPECT_EQ(o1->parent(), set0);
    EXPECT_EQ(o2->parent(), set0);
}

// Deleted objects come back into the set they were in, selected, the last of the level current; redoing a creation
// puts the objects into the first set.
TEST_F(UndoHistoryTest, DeletedObjectsReturnToTheirSets) {
    auto* set0 = new Group(&scene, "|QUEND_GROUP0");
    auto* set1 = new Group(&scene, "|QUEND_GROUP1");
    auto* o1 = new ObjectP(&scene, "o1");
    auto* o2 = new ObjectP(&scene, "o2");
    EXPECT_EQ(o1->setParent(set1->nameRef()), 0);
    EXPECT_EQ(o2->setParent(set1->nameRef()), 0);
    // A transform other than the default shows that a restored object brings back its values as
    // well as its set.
    o1->transform().setTranslate(Vector3(5, 6, 7));
    scene.select(o2);
    scene.addToSelection(o1);
    const std::string before = sceneText(scene);

    saveUndoDeletedList(listOf({o1, o2}));
    scene.deleteMember(o1);
    scene.deleteMember(o2);
    EXPECT_EQ(undo(scene), SceneMember::kObject);
    EXPECT_EQ(sceneText(scene), before);
    ASSERT_NE(scene.findObject("o2"), nullptr);
    // The old pointers died with the deletion, so the object is looked up by name; the assertion
    // above keeps a null result from being dereferenced.
    EXPECT_EQ(static_cast<TransformNode*>(scene.findObject("o2"))->parent(), set1);
    ASSERT_EQ(scene.selectionCount(), 2);
    EXPECT_EQ(scene.selected(0), scene.findObject("o2"));

    auto* made = new ObjectP(&scene, "made");
    EXPECT_EQ(made->setParent(set1->nameRef()), 0);
    saveUndoCreated(made);
    undo(scene);
    EXPECT_EQ(scene.findObject("made"), nullptr);
    redo(scene);
    ASSERT_NE(scene.findObject("made"), nullptr);
    // The object was in set1 when recorded, yet redo puts it in set0: unlike the undo of a
    // deletion, the redo of a creation does not return to the former set.
    EXPECT_EQ(static_cast<TransformNode*>(scene.findObject("made"))->parent(), set0);
}

TEST_F(UndoHistoryTest, DepthZeroRecordsNothing) {
    setUndoDepth(scene, 0);
    saveUndoObject(lamp, false);
    EXPECT_EQ(state(scene), std::make_pair(0, 0));
    EXPECT_EQ(undo(scene), -1);
    EXPECT_EQ(redo(scene), -1);
}

TEST_F(UndoHistoryTest, AskingForTheStateMakesNoHistory) {
    EXPECT_EQ(state(scene), std::make_pair(0, 0));
    EXPECT_FALSE(scene.hasUndoHistory());
    // Unlike the query above, undo creates the history even when there is nothing to undo, and
    // with the default depth.
    EXPECT_EQ(undo(scene), -1);
    EXPECT_TRUE(scene.hasUndoHistory());
    EXPECT_EQ(scene.undoHistory()->depth(), UndoHistory::kDefaultDepth);
}

TEST_F(UndoHistoryTest, DepthFromStoredPreferencesIsBounded) {
    // Too large a depth is cut to the maximum, while one within the bounds, such as 3, is taken as
    // it is.
    setUndoDepth(scene, INT_MAX);
    EXPECT_EQ(scene.undoHistory()->depth(), UndoHistory::kMaxDepth);
    setUndoDepth(scene, 3);
    EXPECT_EQ(scene.undoHistory()->depth(), 3);
}

// A member whose copy runs out of memory, as any copy can.
TEST_F(UndoHistoryTest, RunningOutOfMemoryWhileRecordingClearsTheHistory) {
    // The class is found by its name, so the member called "Bomb" below gets this throwing copy
    // function.
    MemberClass bomb;
    bomb.className = "Bomb";
    bomb.kind = SceneMember::kMaterial;
    bomb.copyWithMode = [](SceneX&, SceneMember&, CopyMode) -> SceneMember* { throw std::bad_alloc(); };
    registerMemberClass(bomb);
    test::TestMember member(&scene, "Bomb", SceneMember::kMaterial, "bomb");
    saveUndoObject(lamp, false);
    saveUndoObject(paint, false);
    EXPECT_EQ(state(scene), std::make_pair(2, 0));
    // The light comes before the failing member, so the level is made of more than the copy that
    // throws. The exception must not reach the caller, and the two good levels go as well.
    saveUndoObjects(listOf({lamp, &member}), false);
    EXPECT_EQ(state(scene), std::make_pair(0, 0));
    EXPECT_EQ(undo(scene), -1);
    // The class table is shared by the whole process, so the throwing class must not stay
    // registered for later tests.
    resetMemberClasses();
}

} // namespace
} // namespace qx
