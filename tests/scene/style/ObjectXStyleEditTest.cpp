/*
 * Checks how a style's setters change its state, what its profile cache does and how two styles
 * compare. Counter 0 belongs to the caps and counter 1 to the edges. Flags for the profile, the
 * properties and the x scale tie the hole values to the perimeter's, and a hole setter has an
 * effect only once its flag is off. Styles name their profiles and materials and find them in the
 * fixture's scene, so a test that needs one creates it there.
 */
#include "scene/style/ObjectXStyle.h"

#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "tests/scene/style/StyleTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qx {
namespace {

using test::StubProfile;

// Equal means the same intervals in the same order. Comparing the counts first keeps b[i] inside
// its list.
bool sameList(const Array<MtlInterval>& a, const Array<MtlInterval>& b) {
    if (a.count() != b.count()) return false;
    for (int32_t i = 0; i < a.count(); ++i)
        if (!a[i].sameBounds(b[i]) || a[i].material != b[i].material) return false;
    return true;
}

class StyleEdit : public ::testing::Test {
protected:
    void SetUp() override { test::registerStubProfiles(); }
    void TearDown() override { resetMemberClasses(); }
    // The mask picks the parts: 1 front, 2 back, 4 perimeter, 8 holes. So 15 has all four, 3 only
    // the faces and 7 all but the holes.
    ObjectXStyle* style(int32_t mask = 15) { return new ObjectXStyle(&scene, "s", mask); }
    // The intervals meet at 0.4 and cover 0 to 1. A new set has one interval, so a list that was
    // not applied shows in the count.
    static Array<MtlInterval> twoIntervals() {
        Array<MtlInterval> list;
        list.append(MtlInterval(0, 0.4, 1));
        list.append(MtlInterval(0.4, 1, 2));
        return list;
    }
    SceneX scene;
};

using Step = std::function<void(ObjectXStyle&)>;

struct CounterCase {
    const char* what;
    int32_t mask;
    Step prepare; // before the counters are taken
    Step act;
    // Expected rise of counter(0); edge is the same for counter(1). Zero is a check too: the call
    // must leave that counter alone.
    uint32_t caps; // how much each counter is raised
    uint32_t edge;
};

// Some setters look at the mask and others do not: setFrontFaceOffset raises both counters even
// with mask 0, while setDepth raises the caps only if back, perimeter or holes are on.
TEST_F(StyleEdit, EverySetterRaisesTheCountersOfWhatItChanges) {
    // The loop calls prepare without testing it, and calling an empty std::function throws, so
    // rows with nothing to prepare need this.
    const Step none = [](ObjectXStyle&) {};
    const Step untrackX = [](ObjectXStyle& s) { s.setTrackXScale(0); };
    const Step untrackProfile = [](ObjectXStyle& s) { s.setTrackProfile(0); };
    const Array<MtlInterval> list = twoIntervals();
    // An edge rise of 2 means two changes in one call. With mask 15 and tracking on,
    // setPerimXScale(2) counts once for the perimeter and once for the holes that follow it; with
    // mask 4 or 8 one side is missing and the rise is 1. setTrackProfile(0) gives 2 because it
    // ends property tracking as well, and 1 if that was off already.
    const CounterCase cases[] = {
        {"part on", 15, none, [](ObjectXStyle& s) { s.setPart(1, 1); }, 1, 1},
        {"part off", 15, none, [](ObjectXStyle& s) { s.setPart(0, 8); }, 1, 1},
        {"mitre unchanged", 15, none, [](ObjectXStyle& s) { s.setMitreMethod(0); }, 0, 0},
        {"mitre changed", 15, none, [](ObjectXStyle& s) { s.setMitreMethod(1); }, 1, 1},
        {"mitre, no perimeter", 11, none, [](ObjectXStyle& s) { s.setMitreMethod(1); }, 0, 0},
        {"face offset", 0, none, [](ObjectXStyle& s) { s.setFrontFaceOffset(2); }, 1, 1},
        {"spike angle", 0, none, [](ObjectXStyle& s) { s.setSpikeAngle(30); }, 1, 1},
        {"pull back", 0, none, [](ObjectXStyle& s) { s.setPullBackDistance(1); }, 1, 1},
        {"perim x, tracked", 15, none, [](ObjectXStyle& s) { s.setPerimXScale(2); }, 0, 2},
        {"perim x, tracked, perimeter only", 4, none, [](ObjectXStyle& s) { s.setPerimXScale(2); }, 0, 1},
        {"perim x, tracked, holes only", 8, none, [](ObjectXStyle& s) { s.setPerimXScale(2); }, 0, 1},
        {"perim x, untracked", 15, untrackX, [](ObjectXStyle& s) { s.setPerimXScale(2); }, 0, 1},
        {"hole x, tracked", 15, none, [](ObjectXStyle& s) { s.setHoleXScale(2); }, 0, 0},
        {"hole x, untracked", 15, untrackX, [](ObjectXStyle& s) { s.setHoleXScale(2); }, 0, 1},
        {"hole x, untracked, no holes", 7, untrackX, [](ObjectXStyle& s) { s.setHoleXScale(2); }, 0, 0},
        {"depth, front only", 1, none, [](ObjectXStyle& s) { s.setDepth(5); }, 0, 0},
        {"depth, back", 2, none, [](ObjectXStyle& s) { s.setDepth(5); }, 1, 0},
        {"depth, perimeter", 4, none, [](ObjectXStyle& s) { s.setDepth(5); }, 1, 0},
        {"depth, holes", 8, none, [](ObjectXStyle& s) { s.setDepth(5); }, 1, 0},
        {"perim profile, tracked", 15, none, [](ObjectXStyle& s) { s.setPerimProfile("p"); }, 0, 2},
        {"perim profile, faces only", 3, none, [](ObjectXStyle& s) { s.setPerimProfile("p"); }, 0, 0},
        {"perim profile, untracked", 15, untrackProfile, [](ObjectXStyle& s) { s.setPerimProfile("p"); }, 0, 1},
        {"hole profile, tracked", 15, none, [](ObjectXStyle& s) { s.setHoleProfile("h"); }, 0, 0},
        {"hole profile, untracked", 15, untrackProfile, [](ObjectXStyle& s) { s.setHoleProfile("h"); }, 0, 1},
        {"hole profile, no holes", 7, untrackProfile, [](ObjectXStyle& s) { s.setHoleProfile("h"); }, 0, 0},
        {"front slot", 15, none, [](ObjectXStyle& s) { s.setFrontMtlidx(3); }, 1, 0},
        {"front slot, no front", 14, none, [](ObjectXStyle& s) { s.setFrontMtlidx(3); }, 0, 0},
        {"back slot", 15, none, [](ObjectXStyle& s) { s.setBackMtlidx(3); }, 1, 0},
        {"back slot, no back", 13, none, [](ObjectXStyle& s) { s.setBackMtlidx(3); }, 0, 0},
        {"material", 0, none, [](ObjectXStyle& s) { s.setMaterial(2, "gold"); }, 1, 1},
        {"material 6", 15, none, [](ObjectXStyle& s) { s.setMaterial(6, "gold"); }, 0, 0},
        {"material -1", 15, none, [](ObjectXStyle& s) { s.setMaterial(-1, "gold"); }, 0, 0},
        {"perim intervals", 15, none, [&](ObjectXStyle& s) { s.setPerimIntervals(0, list); }, 0, 1},
        {"perim intervals, all, no profile", 15, none, [&](ObjectXStyle& s) { s.setPerimIntervals(-1, list); }, 0, 1},
        {"hole intervals, tracked", 15, none, [&](ObjectXStyle& s) { s.setHoleIntervals(0, list); }, 0, 0},
        {"hole intervals, untracked", 15, [](ObjectXStyle& s) { s.setTrackProperties(0); },
         [&](ObjectXStyle& s) { s.setHoleIntervals(0, list); }, 0, 1},
        {"track profile on", 15, none, [](ObjectXStyle& s) { s.setTrackProfile(1); }, 0, 1},
        {"track profile off", 15, none, [](ObjectXStyle& s) { s.setTrackProfile(0); }, 0, 2},
        {"track profile off, properties untracked", 15, [](ObjectXStyle& s) { s.setTrackProperties(0); },
         [](ObjectXStyle& s) { s.setTrackProfile(0); }, 0, 1},
        {"track properties", 15, none, [](ObjectXStyle& s) { s.setTrackProperties(1); }, 0, 1},
        {"track x scale", 15, none, [](ObjectXStyle& s) { s.setTrackXScale(0); }, 0, 1},
        {"sync sets", 15, none,
         [](ObjectXStyle& s) {
             s.syncPerimPropertySets();
             s.syncHolePropertySets();
         },
         0, 0},
        {"reset materials", 15, none, [](ObjectXStyle& s) { s.resetMaterials(); }, 0, 0},
    };
    for (const CounterCase& c : cases) {
        ObjectXStyle* s = style(c.mask);
        c.prepare(*s);
        // Taken after prepare, so that rises caused by the preparation are left out of the
        // differences.
        const uint32_t caps = s->counter(0), edge = s->counter(1);
        c.act(*s);
        EXPECT_EQ(s->counter(0) - caps, c.caps) << c.what;
        EXPECT_EQ(s->counter(1) - edge, c.edge) << c.what;
        delete s;
    }
}

// A hole value set while tracking is dropped, not remembered: 5 is set, yet switching tracking off
// shows 3, the perimeter's last value. After that 5 sticks while the perimeter moves to 4, until
// tracking is switched on and 4 replaces it.
TEST_F(StyleEdit, HoleScaleFollowsThePerimeterWhileTracked) {
    ObjectXStyle* s = style();
    s->setPerimXScale(2);
    EXPECT_EQ(s->holeXScale(), 2.0);
    s->setHoleXScale(5);
    EXPECT_EQ(s->holeXScale(), 2.0);
    s->setPerimXScale(3);
    s->setTrackXScale(0);
    EXPECT_EQ(s->holeXScale(), 3.0);
    s->setHoleXScale(5);
    s->setPerimXScale(4);
    EXPECT_EQ(s->holeXScale(), 5.0);
    s->setTrackXScale(1);
    EXPECT_EQ(s->holeXScale(), 4.0);
}

TEST_F(StyleEdit, HoleProfileFollowsThePerimeterWhileTracked) {
    auto* p = new StubProfile(&scene, "p", "ProfileI");
    auto* h = new StubProfile(&scene, "h", "ProfileI");
    ObjectXStyle* s = style();
    s->setPerimProfile("p");
    s->setHoleProfile("h");
    EXPECT_STREQ(s->holeRef().name(), "p");
    EXPECT_EQ(s->holeProfile(), p);
    s->setTrackProfile(0);
    // Nothing set this flag directly: ending profile tracking ended property tracking with it.
    EXPECT_EQ(s->trackProperties(), 0);
    EXPECT_EQ(s->holeProfile(), p); // starts from the perimeter's
    s->setHoleProfile("h");
    EXPECT_EQ(s->holeProfile(), h);
    s->setTrackProfile(1);
    EXPECT_EQ(s->holeProfile(), p);
    EXPECT_EQ(s->trackProperties(), 0); // switching on leaves the properties' flag
}

// A stamp tells which state of a profile the cached curves came from, with 0 while none are
// cached. Mask 3 has no edges, so the edge counter must stay put although the cache is cleared.
TEST_F(StyleEdit, SettingAProfileClearsTheCachedStampsEvenWithTheEdgesOff) {
    new StubProfile(&scene, "p", "ProfileI");
    ObjectXStyle* s = style(3);
    s->setPerimProfile("p");
    s->perimCurves(0.1, 20);
    EXPECT_EQ(s->perimStamp(), 1u);
    EXPECT_EQ(s->holeStamp(), 0u);
    s->holeCurves(0.1, 20); // tracked: the perimeter's
    s->setTrackProfile(0);
    s->holeCurves(0.1, 20);
    EXPECT_EQ(s->holeStamp(), 1u);
    s->setTrackProfile(1);
    const uint32_t edge = s->counter(1);
    // The name is the one already set, and both stamps still drop to 0, the hole side's because it
    // follows the perimeter.
    s->setPerimProfile("p");
    EXPECT_EQ(s->perimStamp(), 0u);
    EXPECT_EQ(s->holeStamp(), 0u);
    EXPECT_EQ(s->counter(1), edge);
}

TEST_F(StyleEdit, IntervalsForEveryCurveFillMissingSets) {
    new StubProfile(&scene, "three", "ProfileI", 3);
    ObjectXStyle* s = style();
    s->setPerimProfile("three");
    const Array<MtlInterval> list = twoIntervals();
    s->setPerimIntervals(-1, list);
    ASSERT_EQ(s->perimProperties().setCount(), 3);
    for (int32_t id = 0; id < 3; ++id) {
        ASSERT_NE(s->perimProperty(id), nullptr);
        EXPECT_TRUE(sameList(s->perimProperty(id)->intervals(), list)) << id;
    }
    // One of the style's own lists given back to every curve.
    s->perimProperty(2)->splitAt(0.9);
    // Splitting at 0.9 left set 2 with three intervals: 0 to 0.4, 0.4 to 0.9 and 0.9 to 1. The
    // list comes from a set that this call also writes, so its content must reach set 0 intact.
    s->setPerimIntervals(-1, s->perimProperty(2)->intervals());
    EXPECT_EQ(s->perimProperty(0)->count(), 3);
}

// New hole sets take over intervals already there: set 0 holds two, and going from one curve to
// three gives sets 1 and 2 the same two.
TEST_F(StyleEdit, SyncAddsSetsForNewCurves) {
    new StubProfile(&scene, "one", "ProfileI", 1);
    new StubProfile(&scene, "three", "ProfileI", 3);
    ObjectXStyle* s = style();
    s->setTrackProfile(0);
    s->setHoleProfile("one");
    s->setHoleIntervals(0, twoIntervals());
    s->setHoleProfile("three");
    s->syncHolePropertySets();
    ASSERT_EQ(s->holeProperties().setCount(), 3);
    EXPECT_TRUE(sameList(s->holeProperty(1)->intervals(), twoIntervals()));
    EXPECT_TRUE(sameList(s->holeProperty(2)->intervals(), twoIntervals()));

    s->setPerimProfile("three");
    s->syncPerimPropertySets();
    ASSERT_EQ(s->perimProperties().setCount(), 3);
    EXPECT_EQ(s->perimProperty(2)->count(), 1); // perimeter sets start with the default interval
    s->syncPerimPropertySets();
    EXPECT_EQ(s->perimProperties().setCount(), 3);
}

// The profile names survive a reset, while the depth, materials, mitre method, profile flag and
// part mask return to their defaults; the mask goes from 3 to 15.
TEST_F(StyleEdit, ResetKeepsTheProfileNames) {
    ObjectXStyle* s = style(3);
    s->setTrackProfile(0);
    s->setPerimProfile("p");
    s->setHoleProfile("h");
    s->setDepth(4);
    s->setMaterial(1, "gold");
    s->setMitreMethod(1);
    s->resetDefaults();
    EXPECT_STREQ(s->perimRef().name(), "p");
    EXPECT_STREQ(s->holeRef().name(), "h");
    EXPECT_EQ(s->partMask(), 15);
    EXPECT_EQ(s->depth(), 30.0);
    EXPECT_EQ(s->trackProfile(), 1);
    EXPECT_EQ(s->mitreMethod(), 0);
    EXPECT_STREQ(s->materialRef(1)->name(), "defaultMtl");
    // The counters are put to 1, not raised: setDepth and setMaterial had each raised counter 0
    // before the reset.
    EXPECT_EQ(s->counter(0), 1u);
    EXPECT_EQ(s->counter(1), 1u);
}

// refreshProfiles counts once per call, not once per profile: two fetches raise each counter by 1.
// With unmoved stamps the second call neither fetches nor counts.
TEST_F(StyleEdit, ProfilesAreFetchedAgainOnlyWhenTheirStampsMove) {
    auto* p = new StubProfile(&scene, "p", "ProfileI");
    auto* h = new StubProfile(&scene, "h", "ProfileI");
    ObjectXStyle* s = style();
    s->setTrackProfile(0);
    s->setPerimProfile("p");
    s->setHoleProfile("h");
    const uint32_t caps = s->counter(0), edge = s->counter(1);
    s->refreshProfiles(0.1, 20);
    EXPECT_EQ(p->fetches + h->fetches, 2);
    EXPECT_EQ(s->counter(0), caps + 1);
    EXPECT_EQ(s->counter(1), edge + 1);
    s->refreshProfiles(0.1, 20);
    EXPECT_EQ(p->fetches + h->fetches, 2);
    EXPECT_EQ(s->counter(1), edge + 1);

    // Only the hole profile moves now. holeCurves notices this without refreshProfiles and raises
    // the edge counter alone, and asking again adds nothing.
    h->touch();
    EXPECT_NE(s->holeCurves(0.1, 20), nullptr);
    EXPECT_EQ(s->counter(1), edge + 2);
    EXPECT_NE(s->holeCurves(0.1, 20), nullptr);
    EXPECT_EQ(s->counter(1), edge + 2);
    EXPECT_EQ(s->counter(0), caps + 1);

    s->setPerimProfile("nothing");
    EXPECT_EQ(s->perimCurves(0.1, 20), nullptr);
}

TEST_F(StyleEdit, SameAsComparesEachAspect) {
    new StubProfile(&scene, "p", "ProfileI");
    ObjectXStyle* a = style();
    auto* b = new ObjectXStyle(&scene, "b", 15);
    for (ObjectXStyle* s : {a, b}) {
        s->setPerimProfile("p");
        s->setMaterial(0, "gold");
    }
    b->setDepth(99);
    b->setMitreMethod(1);
    // Depth and mitre method differ, which turns aspects 5 and 6 to 0. The others agree because
    // both styles name the same profile and the same material in slot 0.
    const int32_t agree[] = {1, 1, 1, 1, 1, 0, 0};
    for (int32_t aspect = 0; aspect <= 6; ++aspect) EXPECT_EQ(a->sameAs(aspect, b), agree[aspect]) << aspect;

    // The hole aspects compare what is in force: b's own hole side once it stops tracking.
    b->setTrackProfile(0);
    EXPECT_EQ(a->sameAs(1, b), 1);
    b->setHoleProfile("q");
    EXPECT_EQ(a->sameAs(1, b), 0);
    // This takes effect because setTrackProfile(0) also ended property tracking. The hole
    // properties, aspect 3, then differ, while the perimeter's, aspect 2, still agree.
    b->setHoleIntervals(0, twoIntervals());
    EXPECT_EQ(a->sameAs(3, b), 0);
    EXPECT_EQ(a->sameAs(2, b), 1);
    b->setMaterial(5, "steel");
    EXPECT_EQ(a->sameAs(4, b), 0);
    EXPECT_EQ(a->sameAs(0, nullptr), 0);
}

// While a style tracks, the hole side in force is its perimeter, whatever its own hole handle names: a copy made
// with mode 2 in the same scene names two different copies of the profile, and still agrees on the hole aspect with
// a style whose perimeter is its perimeter copy.
TEST_F(StyleEdit, TheHoleAspectOfATrackingStyleIsItsPerimeter) {
    new StubProfile(&scene, "p", "ProfileI");
    ObjectXStyle* a = style();
    a->setPerimProfile("p");
    auto* copy = new ObjectXStyle(&scene, *a, CopyMode::kCopyAnew);
    ASSERT_TRUE(copy->trackProfile());
    // Without two different names the test would prove nothing, since a comparison of the stored
    // hole handles could pass as well.
    ASSERT_STRNE(copy->perimRef().name(), copy->holeRef().name());
    auto* b = new ObjectXStyle(&scene, "b", 15);
    b->setPerimProfile(copy->perimRef().name());
    EXPECT_EQ(copy->sameAs(1, b), 1);
    EXPECT_EQ(b->sameAs(1, copy), 1);
}

// markChanged goes from the names a style holds to the members in the scene. Slot 3 leads to gold;
// no slot names other, so it stays unmarked.
TEST_F(StyleEdit, MarkingReachesTheNamedProfilesAndMaterials) {
    auto* p = new StubProfile(&scene, "p", "ProfileI");
    auto* gold = new MaterialX(&scene, "gold");
    auto* other = new MaterialX(&scene, "other");
    ObjectXStyle* s = style();
    s->setPerimProfile("p");
    s->setMaterial(3, "gold");
    s->markChanged();
    EXPECT_TRUE(s->isChanged());
    EXPECT_TRUE(p->isChanged());
    EXPECT_TRUE(gold->isChanged());
    EXPECT_FALSE(other->isChanged());

    // A hole profile of its own is in use too.
    auto* h = new StubProfile(&scene, "h", "ProfileI");
    // Tracking has to end before the name is set, or h would be ignored and stay unmarked.
    s->setTrackProfile(0);
    s->setHoleProfile("h");
    s->markChanged();
    EXPECT_TRUE(h->isChanged());
}

} // namespace
} // namespace qx
