/*
 * Checks how members of one scene come over into another: which are simply added, what each answer
 * to a name clash does, and which never raise the question. The merge callback receives just the
 * two members, so its answers and its log of names travel through a global pointer that the
 * fixture sets for the length of a test. The tests fill both scenes with materials, run the merge,
 * then read the diffuse red and the counts to tell whose material survived.
 */
#include "scene/doc/SceneMerge.h"

#include "scene/camera/LightX.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "scene/member/TransformNode.h"
#include "scene/profile/ProfileM.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

// What the callback was asked, and the answers it gives in turn (the last one repeats).
struct Asked {
    std::vector<std::string> names;
    std::vector<int32_t> answers;
};
Asked* gAsked = nullptr;

// Answers by call count: with answers {A, B} the calls get A, B, B and so on. The list must hold
// at least one answer before a clash can occur, since the fallback index is size() - 1.
int32_t scripted(SceneMember& existing, SceneMember& incoming) {
    EXPECT_STREQ(existing.className(), incoming.className());
    gAsked->names.push_back(incoming.name());
    const size_t k = gAsked->names.size() - 1;
    return gAsked->answers[k < gAsked->answers.size() ? k : gAsked->answers.size() - 1];
}

// A missing material gives -1, which no test uses as a red value, so a failed lookup shows up as a
// plain mismatch.
float red(SceneX& scene, const char* name) {
    MaterialX* m = scene.findMaterial(name);
    return m != nullptr ? m->diffuse().r : -1.0f;
}

class SceneMerge : public ::testing::Test {
protected:
    void SetUp() override { gAsked = &asked; }
    // The pointer refers to a field of the fixture and must not outlive it.
    void TearDown() override { gAsked = nullptr; }

    // The new material enters itself in the scene, so nothing here deletes it. Its red value works
    // as a tag that tells after the merge which scene it came from.
    MaterialX* material(SceneX& scene, const char* name, float r) {
        auto* m = new MaterialX(&scene, name);
        m->setDiffuse(ColorRGBA(r, 0, 0, 1));
        return m;
    }

    SceneX target{"target"}, source{"source"};
    Asked asked;
};

TEST_F(SceneMerge, NewMembersAreAddedShallowOrDeep) {
    for (bool deep : {false, true}) {
        // Each pass gets an empty target, while source keeps growing: on the deep pass it holds
        // both "plainOne" and "deepOne".
        SceneX into("into");
        material(source, deep ? "deepOne" : "plainOne", 0.5f);
        mergeScene(into, source, nullptr, nullptr, deep);
        EXPECT_EQ(red(into, deep ? "deepOne" : "plainOne"), 0.5f);
    }
}

TEST_F(SceneMerge, ClashAnswers) {
    struct Case {
        int32_t answer;
        float mAfter;      // the diffuse red of the target's "m"
        int32_t materials; // materials in the target afterwards
        int32_t asked;     // times the callback was asked for the two clashes
        int32_t result;    // what the merge answers
    };
    // Both scenes hold "m" and "n", so there are two clashes and the target starts with 2
    // materials. Renaming adds both copies, 2 + 2 = 4; replacing and ignoring leave 2. The result
    // is nonzero just for the sticky answers and the skip, the ones that are asked once.
    const Case cases[] = {
        {kMergeIgnore, 0.1f, 2, 2, 0},
        {0, 0.1f, 2, 2, 0},             // any other value ignores too
        {kMergeReplace, 0.9f, 2, 2, 0}, // asked again at the next clash
        {kMergeRename, 0.1f, 4, 2, 0},
        {kMergeRename | kMergeSticky, 0.1f, 4, 1, 0x14}, // the second clash is renamed without asking
        {kMergeReplace | kMergeSticky, 0.9f, 2, 1, 0x12},
        {kMergeSkip, 0.1f, 2, 1, kMergeSkip}, // the rest of the materials is skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        SceneX into("into"), from("from");
        material(into, "m", 0.1f);
        material(into, "n", 0.2f);
        material(from, "m", 0.9f);
        material(from, "n", 0.8f);
        // Clears the log along with setting the answer, since asked lives through the whole loop.
        asked = {{}, {c.answer}};
        EXPECT_EQ(mergeScene(into, from, scripted, nullptr, false), c.result);
        EXPECT_EQ(red(into, "m"), c.mAfter);
        EXPECT_EQ(into.materialCount(), c.materials);
        EXPECT_EQ(static_cast<int32_t>(asked.names.size()), c.asked);
    }
}

TEST_F(SceneMerge, RenamedMembersTakeANameFreeInBothScenes) {
    material(target, "m", 0.1f);
    material(target, "m1", 0.1f);
    material(source, "m", 0.9f);
    material(source, "m2", 0.9f);
    // "m1" is taken in the target and "m2" in the source, so 3 is the first number free in both.
    asked.answers = {kMergeRename | kMergeSticky};
    mergeScene(target, source, scripted, nullptr, false);
    // The incoming "m" became "m3" in its own scene too, so that its copy carries the name.
    EXPECT_STREQ(source.material(0)->name(), "m3");
    EXPECT_EQ(red(target, "m3"), 0.9f);
    EXPECT_EQ(red(target, "m"), 0.1f);
}

TEST_F(SceneMerge, SkipCarriesOnIntoLaterKinds) {
    material(target, "m", 0.1f);
    material(source, "m", 0.9f);
    material(source, "n", 0.9f);
    new ProfileM(&source, "p1");
    new ProfileM(&source, "p2");
    // The clash on "m" brings the skip, which then also keeps out "n", although "n" clashes with
    // nothing.
    asked.answers = {kMergeSkip};
    EXPECT_EQ(mergeScene(target, source, scripted, nullptr, false), kMergeSkip);
    EXPECT_EQ(target.findMaterial("n"), nullptr);
    // Of each later kind only the first member comes over.
    EXPECT_NE(target.findProfile("p1"), nullptr);
    EXPECT_EQ(target.findProfile("p2"), nullptr);
}

TEST_F(SceneMerge, DefaultMaterialNeverClashes) {
    material(target, "defaultMtl", 0.1f);
    material(source, "defaultMtl", 0.9f);
    // Were the question put, this answer would turn 0.1 into 0.9; the unchanged red and the empty
    // log together show that it was not.
    asked.answers = {kMergeReplace};
    mergeScene(target, source, scripted, nullptr, false);
    EXPECT_TRUE(asked.names.empty());
    EXPECT_EQ(red(target, "defaultMtl"), 0.1f);
    EXPECT_EQ(target.materialCount(), 1);
}

TEST_F(SceneMerge, ClashAcrossKindsRenamesWithoutAsking) {
    new LightX(&target, "x");
    material(source, "x", 0.9f);
    // Ignoring would lose the material, so its arrival under another name shows that this answer
    // was not used. The light keeps "x".
    asked.answers = {kMergeIgnore};
    mergeScene(target, source, scripted, nullptr, false);
    EXPECT_TRUE(asked.names.empty());
    ASSERT_EQ(target.materialCount(), 1);
    EXPECT_STRNE(target.material(0)->name(), "x");
    EXPECT_EQ(target.material(0)->diffuse().r, 0.9f);
    EXPECT_NE(target.findLight("x"), nullptr);
}

TEST_F(SceneMerge, OverrideSceneMembersAreMergedInstead) {
    SceneX live("live");
    material(source, "m", 0.3f);
    material(live, "m", 0.7f);
    mergeScene(target, source, nullptr, &live, false);
    EXPECT_EQ(red(target, "m"), 0.7f);
}

TEST_F(SceneMerge, GroupsAreNeverMerged) {
    new Group(&source, "|QUEND_GROUP1");
    new LightX(&source, "lamp");
    mergeScene(target, source, nullptr, nullptr, false);
    EXPECT_EQ(target.groupCount(), 0);
    EXPECT_NE(target.findLight("lamp"), nullptr);
}

} // namespace
} // namespace qx
