/*
 * Tests the table that maps a class name to the functions that create, copy and assign members of
 * that class. The table and the counter for default names are shared by the whole program, so each
 * test resets them before it starts. Lookups return pointers to entries, and an entry may lack
 * some functions. The last test goes through the scene reader, which makes members from their
 * class names in text.
 */
#include "scene/member/MemberClassTable.h"

#include "scene/camera/LightX.h"
#include "scene/doc/SceneX.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(MemberClassTable, RegisterFindReplaceAndReset) {
    resetMemberClasses();
    EXPECT_EQ(findMemberClass("Widget"), nullptr);
    MemberClass widget;
    widget.className = "Widget";
    widget.kind = 7;
    widget.defaultNameFormat = "widget%d";
    registerMemberClass(widget);
    ASSERT_NE(findMemberClass("Widget"), nullptr);
    EXPECT_EQ(findMemberClass("Widget")->kind, 7);
    EXPECT_EQ(findMemberClass("widget"), nullptr); // class names match exactly
    EXPECT_EQ(findMemberClass(nullptr), nullptr);

    // Registering a name again replaces its entry. The entry is looked up afresh afterwards
    // instead of keeping the earlier pointer.
    widget.kind = 5;
    registerMemberClass(widget);
    EXPECT_EQ(findMemberClass("Widget")->kind, 5);

    resetMemberClasses();
    EXPECT_EQ(findMemberClass("Widget"), nullptr);
}

TEST(MemberClassTable, DefaultNameCounterIsSharedAndResets) {
    resetMemberClasses();
    EXPECT_EQ(nextDefaultNameNumber(), 1);
    EXPECT_EQ(nextDefaultNameNumber(), 2);
    resetMemberClasses();
    EXPECT_EQ(nextDefaultNameNumber(), 1);
    // The check above used up number 1, so the counter is put back for whatever runs next.
    resetMemberClasses();
}

} // namespace
} // namespace qx

namespace qx {
namespace {

// A reset removes added classes such as "Widget", but the scene's own classes can still be found
// after it.
TEST(MemberClassTable, SceneClassesCopyAndAssignThroughTheTable) {
    resetMemberClasses();
    SceneX from, to;
    LightX* src = new LightX(&from, "key");
    src->setIntensity(2.5);
    const MemberClass* light = findMemberClass("LightX");
    ASSERT_NE(light, nullptr);
    // The target has no "key" yet, so even a copy that must be new keeps the plain name.
    SceneMember* copy = light->copyWithMode(to, *src, CopyMode::kCopyAnew);
    EXPECT_EQ(to.findLight("key"), copy);
    EXPECT_EQ(static_cast<LightX*>(copy)->intensity(), 2.5);
    SceneMember* named = light->copyNamed(to, "fill", *src);
    EXPECT_EQ(to.findLight("fill"), named);
    src->setIntensity(4);
    // Writes into the member that already exists; nothing is added to the scene.
    light->assign(*copy, *src, CopyMode::kOverwrite);
    EXPECT_EQ(static_cast<LightX*>(copy)->intensity(), 4);
    EXPECT_STREQ(copy->name(), "key");

    const MemberClass* group = findMemberClass("Group");
    ASSERT_NE(group, nullptr);
    // Groups can be created but not copied with a mode, so a caller has to test this pointer
    // before calling through it.
    EXPECT_EQ(group->copyWithMode, nullptr);
    SceneMember* g = group->create(to, "|QUEND_GROUP2");
    EXPECT_EQ(to.findGroup("|QUEND_GROUP2"), g);
    EXPECT_NE(findMemberClass("CameraX")->copyNamed, nullptr);
}

} // namespace
} // namespace qx

#include "scene/profile/ProfileM.h"
#include "tests/scene/doc/TextStream.h"

#include <memory>

namespace qx {
namespace {

TEST(MemberClassTable, LayerProfilesAreMadeFromSceneText) {
    resetMemberClasses();
    // The text starts after the scene's own begin line, as the reader expects. The profile has no
    // name in it, so it gets a default one, and "profile1" depends on the counter reset above.
    test::TextStream in("begin ProfileM\nend ProfileM\nend SceneX\n");
    std::unique_ptr<SceneX> scene(readSceneFromStream(in));
    ASSERT_TRUE(scene) << in.readerMessage();
    Profile* p = scene->findProfile("profile1");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(scene->profile(0), p);
    EXPECT_STREQ(p->className(), "ProfileM");

    SceneX other;
    const MemberClass* c = findMemberClass("ProfileM");
    // The other scene has no "profile1", so reuse has nothing to return and makes a copy under
    // that name.
    SceneMember* copy = c->copyWithMode(other, *p, CopyMode::kReuse);
    EXPECT_EQ(other.findProfile("profile1"), copy);
    c->assign(*copy, *p, CopyMode::kRestore);
    EXPECT_EQ(scene->findObject("profile1"), nullptr); // not an object
    resetMemberClasses();
}

} // namespace
} // namespace qx
