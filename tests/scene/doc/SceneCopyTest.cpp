/*
 * Tests how a member is brought into another scene: which name it gets, and whether an existing
 * member is returned, overwritten or left beside a new one. Most tests put materials of the same
 * name in two scenes, with red 1.0 in the source and 0.5 in the target, so the red value
 * afterwards tells whether the target was written to. The copy mode makes the choice, but the
 * default material, groups and classes without an entry in the class table follow rules of their
 * own.
 */
#include "scene/member/SceneCopy.h"

#include "scene/doc/SceneX.h"
#include "scene/material/ImageMap.h"
#include "scene/material/MaterialX.h"
#include "scene/member/MemberClassTable.h"
#include "scene/member/TransformNode.h"
#include "tests/scene/material/MaterialTestSupport.h"
#include "tests/support/CopyModePrint.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

class SceneCopy : public ::testing::Test {
protected:
    // The scene keeps the material; the returned pointer is for inspection and is not deleted by
    // the tests.
    MaterialX* material(SceneX& scene, const char* name, float red) {
        auto* m = new MaterialX(&scene, name);
        m->setDiffuse(ColorRGBA(red, 0, 0, 1));
        return m;
    }
    // The fixture is built anew for each test, so both scenes start empty. They outlive any member
    // declared inside a test body.
    SceneX from, to;
};

TEST_F(SceneCopy, FreeNamesSkipNamesThatAreOnlyReferredTo) {
    new test::Thing(&to, "light1");
    new test::Thing(&to, "light2");
    char out[SceneInterface::kNameBufferSize];
    makeFreeName(to, "light", out);
    EXPECT_STREQ(out, "light3");

    // Refers to a name that no member has yet. The name then counts as taken though it is not
    // live; handing it out would tie this reference to an unrelated new member.
    NameRef waiting(to.nameRegistry(), "light3");
    EXPECT_TRUE(sceneHasName(to, "light3"));
    EXPECT_FALSE(to.isLiveName("light3"));
    makeFreeName(to, "light", out);
    EXPECT_STREQ(out, "light4");

    // A long base is cut to 244 characters before the number is added, so the result still fits
    // the name buffer.
    const std::string longBase(300, 'b');
    makeFreeName(to, longBase.c_str(), out);
    EXPECT_EQ(std::string(out), std::string(244, 'b') + "1");
}

// A taken name gets ".1" appended. A member already called "lamp.1" that asks for "lamp" keeps its
// name, because it is already a variant of the wanted one. The call returns 0 in each of these
// cases, so the caller must read the name to learn what was given.
TEST_F(SceneCopy, RenameUnique) {
    struct Case {
        const char* current;
        const char* wanted;
        const char* result;
    };
    // The scene also holds "lamp" and "bulb".
    const Case cases[] = {
        {"lamp.1", "lamp", "lamp.1"}, // already a free variant of it
        {"spot", "flood", "flood"},   // free
        {"spot", "lamp", "lamp.1"},   // taken
        {"lamp.1", "bulb", "bulb.1"},
    };
    for (const Case& c : cases) {
        SceneX scene;
        new test::Thing(&scene, "lamp");
        new test::Thing(&scene, "bulb");
        auto* member = new test::Thing(&scene, c.current);
        EXPECT_EQ(SceneMember::renameUnique(&scene, member, c.wanted), 0);
        EXPECT_STREQ(member->name(), c.result) << c.current << " -> " << c.wanted;
    }
}

TEST_F(SceneCopy, ModesDecideBetweenReturningAssigningAndMaking) {
    struct Case {
        CopyMode mode;
        bool returnsTheirs;
        const char* name;
        float theirRed;
    };
    // Overwrite and restore return the target's material with red changed to 1.0. Reuse returns it
    // unchanged at 0.5. The other three leave it alone and add a second material called "mat.1".
    const Case cases[] = {
        {CopyMode::kOverwrite, true, "mat", 1.0f},   {CopyMode::kReuse, true, "mat", 0.5f},
        {CopyMode::kCopyAnew, false, "mat.1", 0.5f}, {CopyMode::kCopy, false, "mat.1", 0.5f},
        {CopyMode::kRestore, true, "mat", 1.0f},     {CopyMode::kSnapshot, false, "mat.1", 0.5f},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        SceneX a, b;
        auto* source = material(a, "mat", 1.0f);
        auto* theirs = material(b, "mat", 0.5f);
        SceneMember* got = copyObjectIntoScene(b, *source, c.mode, nullptr);
        ASSERT_NE(got, nullptr) << c.mode;
        EXPECT_EQ(got == theirs, c.returnsTheirs) << c.mode;
        EXPECT_STREQ(got->name(), c.name) << c.mode;
        EXPECT_EQ(theirs->diffuse().r, c.theirRed) << c.mode;
        EXPECT_EQ(b.memberCount(SceneMember::kMaterial), c.returnsTheirs ? 1 : 2) << c.mode;
    });
}

// A material named "defaultMtl" is matched by name and returned unchanged, even in modes that
// otherwise overwrite or add.
TEST_F(SceneCopy, DefaultMaterialIsAlwaysReused) {
    auto* source = material(from, "defaultMtl", 1.0f);
    auto* theirs = material(to, "defaultMtl", 0.5f);
    for (CopyMode mode : {CopyMode::kOverwrite, CopyMode::kCopyAnew, CopyMode::kCopy, CopyMode::kSnapshot}) {
        EXPECT_EQ(copyObjectIntoScene(to, *source, mode, nullptr), theirs);
        EXPECT_EQ(theirs->diffuse().r, 0.5f);
    }
    // Without one in the target, a copy is made under exactly that name, with no number added.
    SceneX empty;
    SceneMember* made = copyObjectIntoScene(empty, *source, CopyMode::kCopyAnew, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->name(), "defaultMtl");
}

TEST_F(SceneCopy, NothingForGroupsUnknownClassesAndBadModes) {
    // Both members live on the stack and leave the source scene before the fixture destroys it.
    Group group(&from, "g");
    test::Thing thing(&from, "t");
    auto* m = material(from, "mat", 1.0f);
    for (CopyMode mode : {CopyMode::kOverwrite, CopyMode::kReuse, CopyMode::kCopyAnew, CopyMode::kCopy,
                          CopyMode::kRestore, CopyMode::kSnapshot}) {
        EXPECT_EQ(copyObjectIntoScene(to, group, mode, nullptr), nullptr);
        EXPECT_EQ(copyObjectIntoScene(to, thing, mode, nullptr), nullptr);
    }
    // Mode values outside the six listed above give null and add nothing, although the material
    // itself could be copied.
    EXPECT_EQ(copyObjectIntoScene(to, *m, static_cast<CopyMode>(6), nullptr), nullptr);
    EXPECT_EQ(copyObjectIntoScene(to, *m, static_cast<CopyMode>(-1), nullptr), nullptr);
    EXPECT_EQ(to.memberCount(SceneMember::kMaterial), 0);
}

TEST_F(SceneCopy, NamesOnlyReferredToAndNewNames) {
    auto* source = material(from, "mat", 1.0f);
    NameRef waiting(to.nameRegistry(), "mat");
    // "mat" is only referred to in the target, so there is nothing to reuse and a copy is made. It
    // takes the awaited name, and the waiting reference finds it.
    SceneMember* made = copyObjectIntoScene(to, *source, CopyMode::kReuse, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(waiting.object(), made);

    SceneMember* renamed = copyObjectIntoScene(to, *source, CopyMode::kCopyAnew, "shiny");
    ASSERT_NE(renamed, nullptr);
    EXPECT_STREQ(renamed->name(), "shiny");
    // Reuse finds the existing "mat" and returns it, then renames it as asked. "shiny" already
    // belongs to the copy made just before, so it becomes "shiny.1".
    EXPECT_EQ(copyObjectIntoScene(to, *source, CopyMode::kReuse, "shiny"), made);
    EXPECT_STREQ(made->name(), "shiny.1");
}

// A member of another class that holds the name is neither returned nor overwritten.
TEST_F(SceneCopy, NameOfAnotherClassIsLeftAlone) {
    auto* source = material(from, "mat", 1.0f);
    for (CopyMode mode : {CopyMode::kOverwrite, CopyMode::kReuse, CopyMode::kRestore}) {
        SceneX target;
        auto* thing = new test::Thing(&target, "mat");
        SceneMember* got = copyObjectIntoScene(target, *source, mode, nullptr);
        // The check by class finds no material called "mat", so each of these modes falls back to
        // making one, and the taken name gives it ".1".
        ASSERT_NE(got, nullptr) << mode;
        EXPECT_NE(got, thing);
        EXPECT_STREQ(got->className(), "MaterialX");
        EXPECT_STREQ(got->name(), "mat.1");
        EXPECT_EQ(target.findMember("mat"), thing);
    }
}

TEST_F(SceneCopy, FindOrCopy) {
    auto* source = material(from, "mat", 1.0f);
    source->setColorMap("Wood");
    new ImageMap(&from, "Wood");
    auto* theirs = material(to, "mat", 0.5f);
    // The match is by the source's own name, so the target's material comes back and the source's
    // values are not used.
    EXPECT_EQ(findOrCopyNamedObject(to, *source), theirs);

    // The name "copy" is free in the target, so a new material is made with the source's red of
    // 1.0.
    SceneMember* made = findOrCopyObject(to, *source, "copy");
    ASSERT_NE(made, nullptr);
    auto* copy = static_cast<MaterialX*>(made);
    EXPECT_STREQ(copy->name(), "copy");
    EXPECT_EQ(copy->diffuse().r, 1.0f);
    EXPECT_EQ(copy->colorMapRef().registry(), &from.nameRegistry()); // a named copy keeps naming the source's maps

    Group prototype(&from, "g");
    // A group can be made here although copyObjectIntoScene() returns null for one; the prototype
    // supplies the class and the argument the name.
    SceneMember* group = findOrCopyObject(to, prototype, "|QUEND_GROUP3");
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->className(), "Group");
    EXPECT_STREQ(group->name(), "|QUEND_GROUP3");
    delete group;

    test::Thing thing(&from, "t");
    // The class of this member has no table entry, so there is no function to make one with and
    // the result is null.
    EXPECT_EQ(findOrCopyObject(to, thing, "t"), nullptr);
}

} // namespace
} // namespace qx
