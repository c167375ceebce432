/*
 * Checks what becomes of an ObjectX and of the face and style it names when it is copied under the
 * various copy modes. The fixture builds one source scene, and the tests copy its object within
 * that scene, into another one, into a snapshot, onto an existing object and under a chosen name.
 * They then look at two things: which scene's profile and style the copy resolves to, and whether
 * its settings, flags and mesh stamp are those of a new object or of an assigned one. The member
 * class table lives outside the fixture, so it is reset and filled before each test and reset
 * again afterwards.
 */
#include "shapes/object/ObjectX.h"

#include "scene/doc/SceneX.h"
#include "scene/member/MemberClassTable.h"
#include "scene/member/SceneCopy.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/ShapeClasses.h"
#include "shapes/illustrator/ProfileI.h"
#include "shapes/text/ProfileT.h"
#include "shapes/text/TextSettings.h"
#include "tests/support/CopyModePrint.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qx {
namespace {

// A scene with the text profile "Title", the style "gold" and the object "obj" made from them.
class ObjectXCopy : public testing::Test {
protected:
    void SetUp() override {
        setDefaultFontPath("");
        resetMemberClasses();
        registerShapeClasses();
        title = new ProfileT(&source, "Title");
        title->setText("source text");
        gold = new ObjectXStyle(&source, "gold", ObjectXStyle::kAllParts);
        // A mark to recognise the style by: IntoAnotherScene looks for this depth on the target's
        // "gold" to see that the settings came along with the name.
        gold->setDepth(7);
        obj = new ObjectX(&source, "obj");
        obj->setFace("Title");
        obj->setStyle("gold");
        // This value and the next differ from those of a fresh object (3 and off), so
        // expectFreshCopy can tell a carried setting from a default.
        obj->setFlatPreview(2);
        obj->setMeshingOn(true);
    }
    void TearDown() override {
        resetMemberClasses();
        resetTextSettings();
    }

    SceneX source;
    // Non-owning pointers to members created with source as their owner; the fixture does not
    // delete them.
    ProfileT* title = nullptr;
    ObjectXStyle* gold = nullptr;
    ObjectX* obj = nullptr;
};

// The cast relies on the copy having the class of its source. A null result stays null, which is
// why callers assert before they use it.
ObjectX* copyIn(SceneX& scene, ObjectX& from, CopyMode mode) {
    return static_cast<ObjectX*>(copyObjectIntoScene(scene, from, mode, nullptr));
}

// A face may also be a ProfileI, so the class name is compared before the downcast. Null and other
// classes give "", which lets callers compare the result without a guard.
const char* textOf(Profile* p) {
    return p != nullptr && std::strcmp(p->className(), "ProfileT") == 0 ? static_cast<ProfileT*>(p)->text() : "";
}

// Every copy by mode carries the settings and starts with a forced rebuild and no mesh.
void expectFreshCopy(const ObjectX& c) {
    EXPECT_EQ(c.flatPreview(), 2);
    EXPECT_TRUE(c.meshingOn());
    // Compares the whole flag word, so a copy that also had kBoundsStale set would fail here.
    EXPECT_EQ(c.flags(), ObjectX::kRebuildForced);
    EXPECT_EQ(c.meshStamp(), 1u);
}

// Uses the copying constructor directly, with the source scene as the target, so "obj" and "Title"
// are already taken. The object always gets a new name, while the face is duplicated in kCopyAnew
// alone.
TEST_F(ObjectXCopy, WithinTheSameScene) {
    struct Case {
        CopyMode mode;
        const char* face; // the copy's face name
        bool newFace;
    } cases[] = {
        {CopyMode::kCopy, "Title", false}, // the duplicate command: shares face and style
        {CopyMode::kCopyAnew, "Title.1", true},
        {CopyMode::kReuse, "Title", false},
    };
    for (const Case& c : cases) {
        // Read again in each round because earlier copies stay in the scene: the count goes from 1
        // to 1, then to 2 for "Title.1", and stays at 2 for kReuse.
        const int32_t profiles = source.profileCount();
        ObjectX* copy = new ObjectX(&source, *obj, c.mode);
        EXPECT_STRNE(copy->name(), "obj") << c.mode;
        EXPECT_STREQ(copy->faceRef().name(), c.face) << c.mode;
        EXPECT_EQ(copy->face() != title, c.newFace) << c.mode;
        EXPECT_EQ(source.profileCount(), profiles + (c.newFace ? 1 : 0)) << c.mode;
        EXPECT_STREQ(textOf(copy->face()), "source text") << c.mode;
        // A new style is a mode-0 copy, which keeps the name.
        EXPECT_STREQ(copy->styleRef().name(), "gold") << c.mode;
        // The same pointer in all three modes: even kCopyAnew, which duplicates the face, goes on
        // sharing the style.
        EXPECT_EQ(copy->style(), gold) << c.mode;
        expectFreshCopy(*copy);
    }
}

// The target never has a "gold", so the style is copied in every row. The face depends on the mode
// and on what the target holds under "Title".
TEST_F(ObjectXCopy, IntoAnotherScene) {
    enum Holds { kNothing, kTextProfile, kArtworkProfile };
    struct Case {
        const char* what;
        CopyMode mode;
        Holds holds;
        const char* face;   // the copy's face name
        // Read together with kept, this tells the outcomes apart. Source text in both means
        // "Title" was overwritten in place, target text in both means it was reused, and source
        // text here with target text in kept means a second profile was added beside it.
        const char* text;   // the text of the copy's face
        const char* kept;   // the text of the target's own "Title" afterwards ("" for none or an artwork profile)
        bool styleIsCopied; // the target had no "gold": is one there now
    } cases[] = {
        {"mode 0 into an empty scene", CopyMode::kOverwrite, kNothing, "Title", "source text", "source text", true},
        {"mode 0 assigns a text profile", CopyMode::kOverwrite, kTextProfile, "Title", "source text", "source text",
         true},
        {"mode 0 leaves an artwork profile", CopyMode::kOverwrite, kArtworkProfile, "Title.1", "source text", "", true},
        {"mode 1 reuses", CopyMode::kReuse, kTextProfile, "Title", "target text", "target text", true},
        {"mode 3 reuses", CopyMode::kCopy, kTextProfile, "Title", "target text", "target text", true},
        {"mode 2 copies anew", CopyMode::kCopyAnew, kTextProfile, "Title.1", "source text", "target text", true},
        {"mode 4 reuses", CopyMode::kRestore, kTextProfile, "Title", "target text", "target text", true},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        SceneX target;
        if (c.holds == kTextProfile) (new ProfileT(&target, "Title"))->setText("target text");
        if (c.holds == kArtworkProfile) new ProfileI(&target, "Title");
        ObjectX* copy = copyIn(target, *obj, c.mode);
        // A failed ASSERT returns from the lambda, so the checks after it never go through a null
        // pointer.
        ASSERT_NE(copy, nullptr) << c.what;
        EXPECT_EQ(copy->owner(), &target);
        EXPECT_STREQ(copy->faceRef().name(), c.face) << c.what;
        ASSERT_NE(copy->face(), nullptr) << c.what;
        // A face handle still bound to the source scene could show the right name and text; the
        // owner is what gives it away.
        EXPECT_EQ(copy->face()->owner(), &target) << c.what;
        EXPECT_STREQ(textOf(copy->face()), c.text) << c.what;
        EXPECT_STREQ(textOf(target.findProfile("Title")), c.kept) << c.what;
        ASSERT_NE(copy->style(), nullptr) << c.what;
        EXPECT_EQ(copy->style()->owner(), &target) << c.what;
        EXPECT_EQ(static_cast<ObjectXStyle*>(copy->style())->depth(), 7) << c.what;
        expectFreshCopy(*copy);
    });
}

// A snapshot copy keeps pointing at the source scene's own profile and style and brings none
// along, so its face and style are usable only while the source scene lives. Here source is a
// fixture member and outlives the local snapshot.
TEST_F(ObjectXCopy, DeepSnapshotNamesTheSourceScenesMembers) {
    SceneX snapshot;
    ObjectX* copy = copyIn(snapshot, *obj, CopyMode::kSnapshot);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->face(), title);
    EXPECT_EQ(copy->style(), gold);
    EXPECT_EQ(snapshot.profileCount(), 0);
    expectFreshCopy(*copy);
}

// The target already has an "obj", so both modes assign to that object and return it instead of
// adding one. They differ in the face: kOverwrite also replaces the text of the target's "Title",
// kRestore leaves it.
TEST_F(ObjectXCopy, Assignments) {
    struct Case {
        CopyMode mode;
        const char* titleText; // of the target's "Title" afterwards
    } cases[] = {{CopyMode::kOverwrite, "source text"}, {CopyMode::kRestore, "target text"}};
    qx::test::eachCase(cases, [&](const Case& c) {
        SceneX target;
        (new ProfileT(&target, "Title"))->setText("target text");
        ObjectX* existing = new ObjectX(&target, "obj");
        existing->setFace("other");
        // Taken after setFace, which moves the stamp itself; read earlier, the last check would
        // pass even if the assignment left the stamp alone.
        const uint32_t stamp = existing->meshStamp();
        EXPECT_EQ(copyIn(target, *obj, c.mode), existing) << c.mode;
        EXPECT_STREQ(existing->faceRef().name(), "Title") << c.mode;
        EXPECT_EQ(existing->face(), target.findProfile("Title")) << c.mode;
        EXPECT_STREQ(textOf(existing->face()), c.titleText) << c.mode;
        ASSERT_NE(existing->style(), nullptr) << c.mode; // missing, so copied in
        EXPECT_EQ(existing->style()->owner(), &target);
        EXPECT_EQ(existing->flatPreview(), 2);
        // Unlike a new copy, which starts at stamp 1, an assigned object must move on from its old
        // stamp and mark its bounds stale, since it may have been used with its former face.
        EXPECT_NE(existing->flags() & ObjectX::kBoundsStale, 0u);
        EXPECT_NE(existing->meshStamp(), stamp);
    });
}

TEST_F(ObjectXCopy, CopyUnderANameKeepsItsHandlesInItsOwnScene) {
    ObjectX same(&source, "clone", *obj);
    EXPECT_EQ(same.face(), title);
    EXPECT_EQ(same.style(), gold);
    // The flags are carried over with kBoundsStale added, not replaced by kRebuildForced as in a
    // copy by mode.
    EXPECT_EQ(same.flags(), obj->flags() | ObjectX::kBoundsStale);
    EXPECT_EQ(same.flatPreview(), 2);

    SceneX other;
    // Only the names travel here: the handle is bound to the other scene's registry, but no
    // profile is copied along.
    ObjectX* there = static_cast<ObjectX*>(findOrCopyObject(other, *obj, "prototype"));
    ASSERT_NE(there, nullptr);
    EXPECT_STREQ(there->name(), "prototype");
    EXPECT_EQ(there->faceRef().registry(), &other.nameRegistry());
    EXPECT_STREQ(there->faceRef().name(), "Title");
    EXPECT_EQ(there->face(), nullptr); // until the scene has a profile of that name
    // The name is resolved when the face is asked for, so a profile added later is found without
    // another setFace.
    new ProfileT(&other, "Title");
    EXPECT_NE(there->face(), nullptr);
}

} // namespace
} // namespace qx
