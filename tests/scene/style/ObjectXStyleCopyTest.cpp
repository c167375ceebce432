/*
 * Checks what happens to the profiles and materials an ObjectXStyle refers to by name when the
 * style is copied or assigned, within one scene or into another. A reference is a name looked up
 * in a scene's registry, so each test builds members in a source scene, copies the style by
 * constructor, assign or the scene copy functions, and then looks at which member the copy's names
 * lead to. Depending on the copy mode, a member of that name in the target is reused, overwritten
 * or left beside a new copy. The content number of a stub profile and the red of a material mark
 * where a value came from. Tests build members with new on a scene and do not delete them.
 */
#include "scene/style/ObjectXStyle.h"

#include "scene/camera/LightX.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "scene/member/SceneCopy.h"
#include "scene/profile/ProfileL.h"
#include "tests/scene/style/StyleTestSupport.h"
#include "tests/support/CopyModePrint.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qx {
namespace {

using test::StubProfile;

// The table of member classes is process-wide. SetUp puts the stub profile classes in, so that
// copied profiles are stubs as well, and TearDown resets the table so that other tests do not meet
// them.
class StyleCopy : public ::testing::Test {
protected:
    void SetUp() override { test::registerStubProfiles(); }
    void TearDown() override { resetMemberClasses(); }

    // content is a marker: giving source and target different numbers shows afterwards whether a
    // profile was kept, overwritten or copied.
    static StubProfile* profile(SceneX& scene, const char* name, const char* cls = "ProfileI", int32_t content = 0) {
        auto* p = new StubProfile(&scene, name, cls);
        p->content = content;
        return p;
    }
    static MaterialX* material(SceneX& scene, const char* name, float red) {
        auto* m = new MaterialX(&scene, name);
        m->setDiffuse(ColorRGBA(red, 0, 0, 1));
        return m;
    }
    // An unchecked cast, valid because profiles made through the class table are stubs while this
    // fixture is in charge.
    static StubProfile* stub(Profile* p) { return static_cast<StubProfile*>(p); }
    static float red(MaterialX* m) { return m->diffuse().r; }

    // A style of from with the perimeter profile "p" (tracked) and "gold" in slot 1.
    ObjectXStyle* sourceStyle() {
        // 15 is the part mask. The names are set without asking whether such members exist, so a
        // test decides by what it adds to the scene whether "p" and "gold" lead anywhere. With
        // tracking on, the hole uses the perimeter's profile.
        auto* s = new ObjectXStyle(&from, "style", 15);
        s->setPerimProfile("p");
        s->setMaterial(1, "gold");
        s->setDepth(12);
        return s;
    }
    SceneX from, to;
};

TEST_F(StyleCopy, NewNameInItsOwnSceneSharesEveryReference) {
    profile(from, "p");
    material(from, "gold", 0.5f);
    ObjectXStyle* s = sourceStyle();
    // Changes the perimeter property, so the comparison below covers more than untouched defaults.
    s->perimProperty(0)->splitAt(0.5);
    auto* copy = new ObjectXStyle(&from, "copy", *s);
    EXPECT_EQ(copy->depth(), 12.0);
    // All five aspects must compare equal, while the count below shows that the perimeter profile
    // is shared and not copied.
    for (int32_t aspect = 0; aspect <= 4; ++aspect) EXPECT_EQ(copy->sameAs(aspect, s), 1) << aspect;
    EXPECT_EQ(copy->counter(0), 1u);
    EXPECT_EQ(from.profileCount(), 1);
}

// A style found or copied from a bin's scene must not keep names of that scene's table: the bin may close first.
TEST_F(StyleCopy, NewNameInAnotherSceneNamesItsOwnScenesMembersAndOutlivesTheSource) {
    // Held by pointer so that the bin's scene can be destroyed in the middle of the test while the
    // copy lives on.
    auto bin = std::make_unique<SceneX>("bin");
    profile(*bin, "p", "ProfileI", 7);
    material(*bin, "gold", 0.5f);
    material(*bin, "chrome", 0.3f);
    auto* s = new ObjectXStyle(bin.get(), "style", 15);
    // Tracking is turned off first, so that the hole can name a profile of its own.
    s->setTrackProfile(0);
    s->setPerimProfile("p");
    s->setHoleProfile("later"); // named, but no member yet
    s->setMaterial(1, "gold");
    s->setMaterial(2, "chrome");
    s->setMaterial(3, "ghost");
    s->setDepth(12);
    // The target already has a "gold", with red 0.9 against 0.5 in the bin, so the checks can tell
    // which of the two the copy uses.
    MaterialX* gold = material(to, "gold", 0.9f);

    auto* copy = static_cast<ObjectXStyle*>(findOrCopyObject(to, *s, "dropped"));
    ASSERT_NE(copy, nullptr);
    // Everything below runs with the source scene gone; a reference still tied to the bin's
    // registry would point into freed memory.
    bin.reset();

    EXPECT_STREQ(copy->name(), "dropped");
    EXPECT_EQ(copy->depth(), 12.0);
    EXPECT_EQ(copy->perimRef().registry(), &to.nameRegistry());
    EXPECT_EQ(copy->holeRef().registry(), &to.nameRegistry());
    // Covers the slots that were not set as well, since their default name also sits in a
    // registry.
    for (int32_t slot = 0; slot < copy->materialCount(); ++slot)
        EXPECT_EQ(copy->materialRef(slot)->registry(), &to.nameRegistry()) << slot;
    ASSERT_NE(copy->perimProfile(), nullptr) << "missing here, so copied in";
    EXPECT_EQ(copy->perimProfile()->owner(), &to);
    EXPECT_EQ(stub(copy->perimProfile())->content, 7);
    EXPECT_STREQ(copy->holeRef().name(), "later");
    EXPECT_EQ(copy->holeProfile(), nullptr);
    EXPECT_EQ(copy->material(1), gold) << "the scene's own member of the name is used";
    EXPECT_EQ(red(gold), 0.9f);
    ASSERT_NE(copy->material(2), nullptr);
    EXPECT_EQ(red(copy->material(2)), 0.3f);
    // "ghost" has no member in either scene and this way of copying keeps the name, where the copy
    // modes tested further down put the default material in its place.
    EXPECT_STREQ(copy->materialRef(3)->name(), "ghost");
    EXPECT_STREQ(copy->materialRef(0)->name(), "defaultMtl");
    // "gold" was there and "chrome" was copied in; neither "ghost" nor the default material's name
    // creates a member.
    EXPECT_EQ(to.materialCount(), 2);
    EXPECT_EQ(to.profileCount(), 1);

    // The name is looked up when asked for, so a profile made after the copy fills the reference
    // that was empty until now.
    profile(to, "later", "ProfileI", 9);
    ASSERT_NE(copy->holeProfile(), nullptr);
    EXPECT_EQ(stub(copy->holeProfile())->content, 9);
}

// The perimeter and the hole each get their own copy even though the hole tracks the perimeter, so
// one profile becomes three. Of the two materials only "gold" is copied, which also makes three.
TEST_F(StyleCopy, ModeTwoIntoItsOwnSceneCopiesThePerimeterProfileTwice) {
    profile(from, "p");
    material(from, "gold", 0.5f);
    material(from, "defaultMtl", 0.1f);
    ObjectXStyle* s = sourceStyle();
    auto* copy = new ObjectXStyle(&from, *s, CopyMode::kCopyAnew);
    EXPECT_STREQ(copy->name(), "style.1");
    EXPECT_EQ(from.profileCount(), 3);
    const std::string perim = copy->perimRef().name(), hole = copy->holeRef().name();
    EXPECT_NE(perim, "p");
    EXPECT_NE(hole, "p");
    EXPECT_NE(perim, hole);
    EXPECT_NE(from.findProfile(hole.c_str()), nullptr);
    EXPECT_STREQ(copy->materialRef(1)->name(), "gold.1");
    EXPECT_STREQ(copy->materialRef(0)->name(), "defaultMtl"); // never duplicated
    EXPECT_EQ(from.materialCount(), 3);
    EXPECT_EQ(copy->depth(), 12.0);
}

// The target holds both names with different outcomes. "p" is a ProfileI like the source, so it is
// filled in place and its content goes from 1 to 7. "h" is a ProfileL there, so it stays as it is
// and the style gets a separate ProfileI with content 8.
TEST_F(StyleCopy, ModeZeroOverwritesAProfileOfTheSameClassAndCopiesBesideAnotherClass) {
    profile(from, "p", "ProfileI", 7);
    profile(from, "h", "ProfileI", 8);
    ObjectXStyle* s = sourceStyle();
    s->setTrackProfile(0);
    s->setHoleProfile("h");
    StubProfile* sameClass = profile(to, "p", "ProfileI", 1);
    StubProfile* library = profile(to, "h", "ProfileL", 2);

    auto* copy = new ObjectXStyle(&to, *s, CopyMode::kOverwrite);
    EXPECT_EQ(copy->perimProfile(), sameClass);
    EXPECT_EQ(sameClass->content, 7);
    // The same object was assigned to once, so the profile was updated and not replaced.
    EXPECT_EQ(sameClass->assigned, 1);
    ASSERT_NE(copy->holeProfile(), nullptr);
    EXPECT_NE(copy->holeProfile(), library);
    EXPECT_STREQ(copy->holeProfile()->className(), "ProfileI");
    EXPECT_EQ(stub(copy->holeProfile())->content, 8);
    EXPECT_EQ(library->content, 2);
    EXPECT_STREQ(library->name(), "h");
}

// With these three modes a name already present wins: the profile keeps content 1 against 7 in the
// source, the material keeps red 0.9 against 0.5, and the counts stay at 1.
TEST_F(StyleCopy, ReusingModesLeaveTheTargetsMembersAsTheyAre) {
    profile(from, "p", "ProfileI", 7);
    material(from, "gold", 0.5f);
    ObjectXStyle* s = sourceStyle();
    for (CopyMode mode : {CopyMode::kReuse, CopyMode::kCopy, CopyMode::kRestore}) {
        // A new target for each mode, so that copies made by one mode cannot be found by the next.
        SceneX target;
        StubProfile* p = profile(target, "p", "ProfileI", 1);
        MaterialX* gold = material(target, "gold", 0.9f);
        auto* copy = new ObjectXStyle(&target, *s, mode);
        EXPECT_EQ(copy->perimProfile(), p) << mode;
        EXPECT_EQ(copy->material(1), gold) << mode;
        EXPECT_EQ(p->content, 1) << mode;
        EXPECT_EQ(red(gold), 0.9f) << mode;
        EXPECT_EQ(target.profileCount(), 1) << mode;
        EXPECT_EQ(target.materialCount(), 1) << mode;
    }
}

TEST_F(StyleCopy, MembersMissingFromTheTargetAreCopiedInByMode) {
    const struct {
        CopyMode mode;
        int32_t profiles; // made in the target
        const char* styleName;
    } cases[] = {{CopyMode::kOverwrite, 1, "style"},
                 {CopyMode::kReuse, 1, "style"},
                 {CopyMode::kCopyAnew, 2, "style"},
                 {CopyMode::kCopy, 1, "style"},
                 {CopyMode::kRestore, 1, "style"}};
    profile(from, "p", "ProfileI", 7);
    material(from, "gold", 0.5f);
    ObjectXStyle* s = sourceStyle();
    // A failed ASSERT returns from the function it stands in, which here is the lambda and not the
    // whole test.
    qx::test::eachCase(cases, [&](const auto& c) {
        SceneX target;
        auto* copy = new ObjectXStyle(&target, *s, c.mode);
        EXPECT_STREQ(copy->name(), c.styleName) << c.mode;
        EXPECT_EQ(target.profileCount(), c.profiles) << c.mode;
        ASSERT_NE(copy->perimProfile(), nullptr) << c.mode;
        EXPECT_EQ(stub(copy->perimProfile())->content, 7) << c.mode;
        ASSERT_NE(copy->material(1), nullptr) << c.mode;
        EXPECT_EQ(red(copy->material(1)), 0.5f) << c.mode;
        EXPECT_EQ(copy->perimRef().registry(), &target.nameRegistry()) << c.mode;
    });
}

// Neither "ghost" nor "nowhere" has a member in the source. A snapshot keeps both names and stays
// tied to the source's registry; the other modes turn them into "defaultMtl" and "unnamed" in the
// target's registry.
TEST_F(StyleCopy, MissingSourceMaterialsBecomeTheDefaultMaterialInEveryModeButFive) {
    auto* s = new ObjectXStyle(&from, "style", 15);
    s->setMaterial(2, "ghost");
    s->setPerimProfile("nowhere");
    for (CopyMode mode : {CopyMode::kOverwrite, CopyMode::kReuse, CopyMode::kCopyAnew, CopyMode::kCopy,
                          CopyMode::kRestore, CopyMode::kSnapshot}) {
        SceneX target;
        auto* copy = new ObjectXStyle(&target, *s, mode);
        EXPECT_STREQ(copy->materialRef(2)->name(), mode == CopyMode::kSnapshot ? "ghost" : "defaultMtl") << mode;
        EXPECT_EQ(copy->materialRef(2)->registry(),
                  mode == CopyMode::kSnapshot ? &from.nameRegistry() : &target.nameRegistry());
        EXPECT_STREQ(copy->perimRef().name(), mode == CopyMode::kSnapshot ? "nowhere" : "unnamed") << mode;
        // Naming the default material does not create it, so the target stays without materials.
        EXPECT_EQ(target.materialCount(), 0) << mode;
        EXPECT_EQ(copy->materialCount(), 6) << mode;
    }
}

// Names are shared by every kind of member: one held by another kind in the target is left to it.
TEST_F(StyleCopy, NamesHeldByAnotherKindInTheTargetAreLeftAlone) {
    profile(from, "p", "ProfileI", 7);
    material(from, "gold", 0.5f);
    ObjectXStyle* s = sourceStyle();
    for (CopyMode mode : {CopyMode::kOverwrite, CopyMode::kReuse, CopyMode::kRestore}) {
        SceneX target;
        // Lights take both names before the copy. The style must still get a profile and a
        // material with the source's content, and the lights must stay reachable under their
        // names.
        auto* lampP = new LightX(&target, "p");
        auto* lampGold = new LightX(&target, "gold");
        auto* copy = new ObjectXStyle(&target, *s, mode);
        ASSERT_NE(copy->perimProfile(), nullptr) << mode;
        EXPECT_EQ(stub(copy->perimProfile())->content, 7) << mode;
        ASSERT_NE(copy->material(1), nullptr) << mode;
        EXPECT_EQ(target.findLight("p"), lampP);
        EXPECT_EQ(target.findLight("gold"), lampGold);
    }
}

// Even the mode that otherwise duplicates keeps a ProfileL single: the first copy brings "Bevel"
// in under its own name and the second copy finds it there. "Words" is of a class the table cannot
// make, so the copy carries just the name.
TEST_F(StyleCopy, LibraryProfilesAreReusedAndUnknownClassesReferredToByName) {
    profile(from, "Bevel", "ProfileL", 3);
    profile(from, "Words", "ProfileT", 4); // no text profile class registered
    auto* s = new ObjectXStyle(&from, "style", 15);
    s->setTrackProfile(0);
    s->setPerimProfile("Bevel");
    s->setHoleProfile("Words");

    auto* first = new ObjectXStyle(&to, *s, CopyMode::kCopyAnew);
    ASSERT_NE(first->perimProfile(), nullptr);
    EXPECT_STREQ(first->perimRef().name(), "Bevel");
    EXPECT_EQ(to.profileCount(), 1); // the library profile; nothing for the unknown class
    EXPECT_STREQ(first->holeRef().name(), "Words");
    EXPECT_EQ(first->holeProfile(), nullptr);

    auto* second = new ObjectXStyle(&to, *s, CopyMode::kCopyAnew);
    EXPECT_EQ(second->perimProfile(), first->perimProfile());
    EXPECT_EQ(to.profileCount(), 1);
}

// Unlike a copy, assign keeps the style's own name and takes over the rest: part mask 3 becomes
// 15, depth becomes 12, and the separate hole "keep" gives way to tracking "p". Members of the
// same name in the target are overwritten, so the profile's content goes from 1 to 7 and the red
// of "gold" from 0.9 to 0.5.
TEST_F(StyleCopy, AssignTakesTheSourcesContentAndRaisesTheCounters) {
    profile(from, "p", "ProfileI", 7);
    material(from, "gold", 0.5f);
    ObjectXStyle* s = sourceStyle();
    s->setMaterial(4, "ghost");
    StubProfile* p = profile(to, "p", "ProfileI", 1);
    MaterialX* gold = material(to, "gold", 0.9f);
    auto* t = new ObjectXStyle(&to, "mine", 3);
    t->setTrackProfile(0);
    t->setHoleProfile("keep");
    // Curves are asked for before the assignment, so perimStamp is checked on a style that has
    // already been used.
    t->perimCurves(0.1, 20);
    // Read beforehand because the test asks that the counters change, not by how much.
    const uint32_t caps = t->counter(0), edge = t->counter(1);

    t->assign(*s);
    EXPECT_STREQ(t->name(), "mine");
    EXPECT_NE(t->counter(0), caps);
    EXPECT_NE(t->counter(1), edge);
    EXPECT_EQ(t->perimStamp(), 0u);
    EXPECT_EQ(t->partMask(), 15);
    EXPECT_EQ(t->depth(), 12.0);
    EXPECT_EQ(t->perimProfile(), p);
    EXPECT_EQ(p->content, 7);
    EXPECT_EQ(t->material(1), gold);
    EXPECT_EQ(red(gold), 0.5f);
    EXPECT_STREQ(t->materialRef(4)->name(), "defaultMtl");
    EXPECT_STREQ(t->holeRef().name(), "p");
    EXPECT_EQ(t->trackProfile(), 1);

    // A source profile that names nothing leaves this style's own.
    t->assign(ObjectXStyle(&from, "empty", 15));
    EXPECT_EQ(t->perimProfile(), p);
    // Materials are treated differently from the profile: a slot at its default in the source
    // resets this style's slot, so "gold" is lost while "p" stays.
    EXPECT_STREQ(t->materialRef(1)->name(), "defaultMtl");
}

// The gentler form of assign: the profile found under the name keeps content 1 and is not assigned
// to, while "gold", which the target lacks, is copied in with its red of 0.5. The edge counter
// still has to change.
TEST_F(StyleCopy, AssignReusingNamesWhatIsThereAndCopiesWhatIsMissing) {
    profile(from, "p", "ProfileI", 7);
    material(from, "gold", 0.5f);
    ObjectXStyle* s = sourceStyle();
    StubProfile* p = profile(to, "p", "ProfileI", 1);
    auto* t = new ObjectXStyle(&to, "mine", 15);
    const uint32_t edge = t->counter(1);
    t->assignReusing(*s);
    EXPECT_EQ(t->perimProfile(), p);
    EXPECT_EQ(p->content, 1);
    EXPECT_EQ(p->assigned, 0);
    ASSERT_NE(t->material(1), nullptr);
    EXPECT_STREQ(t->material(1)->name(), "gold");
    EXPECT_EQ(red(t->material(1)), 0.5f);
    EXPECT_NE(t->counter(1), edge);
}

// "Save all settings as default": the current style assigned to the default style of the same scene.
TEST_F(StyleCopy, AssignWithinOneSceneNamesTheSameMembers) {
    StubProfile* p = profile(from, "p", "ProfileI", 7);
    material(from, "gold", 0.5f);
    ObjectXStyle* s = sourceStyle();
    auto* d = new ObjectXStyle(&from, "defaultObjXStyle", 15);
    d->assign(*s);
    EXPECT_EQ(d->perimProfile(), p);
    // Source and target name the same object here, so no profile is assigned onto itself and the
    // counts below stay at 1.
    EXPECT_EQ(p->assigned, 0);
    EXPECT_EQ(from.profileCount(), 1);
    EXPECT_EQ(from.materialCount(), 1);
    EXPECT_EQ(d->sameAs(4, s), 1);
    d->assign(*d); // onto itself: nothing is lost
    EXPECT_EQ(d->sameAs(4, s), 1);
    EXPECT_EQ(d->perimProfile(), p);
}

// Copying as a plain scene member picks the target by name: overwriting returns the existing
// "style" filled with the source's depth, and copying anew makes "style.1" beside it.
TEST_F(StyleCopy, SceneCopyGoesThroughTheClassTable) {
    profile(from, "p", "ProfileI", 7);
    ObjectXStyle* s = sourceStyle();
    auto* existing = new ObjectXStyle(&to, "style", 15);
    EXPECT_EQ(copyObjectIntoScene(to, *s, CopyMode::kOverwrite, nullptr), existing);
    EXPECT_EQ(existing->depth(), 12.0);
    SceneMember* made = copyObjectIntoScene(to, *s, CopyMode::kCopyAnew, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->name(), "style.1");
    EXPECT_EQ(to.findObjectStyle("style.1"), made);

    // The default style is never duplicated.
    auto* d = new ObjectXStyle(&from, "defaultObjXStyle", 15);
    d->setDepth(1);
    auto* targetDefault = new ObjectXStyle(&to, "defaultObjXStyle", 15);
    EXPECT_EQ(copyObjectIntoScene(to, *d, CopyMode::kCopyAnew, nullptr), targetDefault);
    // The existing default style is returned but not filled: it keeps its depth of 30 although the
    // source had 1.
    EXPECT_EQ(targetDefault->depth(), 30.0);
}

} // namespace
} // namespace qx

namespace qx {
namespace {

// With the scene library's own library profile class: every copy of a style names the target's one profile of that
// name, which keeps its own index.
TEST(StyleCopyLibrary, LibraryEdgeProfilesAreNeverDuplicated) {
    // Ensures the library's own ProfileL is in the table and not a stub, since the casts below
    // rely on the real class.
    resetMemberClasses();
    SceneX from, to;
    auto* bevel = new ProfileL(&from, "Bevel, Medium");
    bevel->setLibIdx(8);
    auto* s = new ObjectXStyle(&from, "style", 15);
    s->setPerimProfile("Bevel, Medium");
    auto* first = new ObjectXStyle(&to, *s, CopyMode::kCopyAnew);
    ASSERT_NE(first->perimProfile(), nullptr);
    EXPECT_STREQ(first->perimProfile()->className(), "ProfileL");
    // The index travels with the profile when it is first copied into a scene that lacks it.
    EXPECT_EQ(static_cast<ProfileL*>(first->perimProfile())->libIdx(), 8);
    EXPECT_EQ(to.profileCount(), 1);

    // The source's index now differs from the 8 in the target, so an assignment or a copy that
    // overwrote the target's profile would show as 9.
    bevel->setLibIdx(9);
    auto* t = new ObjectXStyle(&to, "mine", 15);
    t->assign(*s);
    auto* second = new ObjectXStyle(&to, *s, CopyMode::kCopyAnew);
    EXPECT_EQ(t->perimProfile(), first->perimProfile());
    EXPECT_EQ(second->perimProfile(), first->perimProfile());
    EXPECT_EQ(static_cast<ProfileL*>(first->perimProfile())->libIdx(), 8);
    EXPECT_EQ(to.profileCount(), 1);
    // The table is process-wide, so it is left in its reset state for the tests that follow.
    resetMemberClasses();
}

} // namespace
} // namespace qx
