/*
 * Tests a profile that lists other profiles by name and hands each request to the one due at the
 * current frame. The frame number and frame count are global values, so the fixture resets them
 * around each test and the tests set them before asking. The frame gives an index through the
 * cycle option, change counter and start frame, or through a table drawn from a seed, and -1 means
 * that nothing is due. Further tests cover marking, deleted entries, lists that name each other,
 * scene text and copies.
 */
#include "scene/profile/ProfileM.h"

#include "scene/member/FrameValues.h"
#include "scene/profile/LayerProfileClass.h"
#include "tests/scene/io/MemorySceneStream.h"
#include "tests/scene/member/FakeScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qx {
namespace {

using test::FakeScene;
using test::MemorySceneStream;

// A listed profile that counts what is asked of it.
class LayerStub : public Profile {
public:
    LayerStub(SceneInterface* owner, const char* name) : Profile(owner, name) {}
    Registry& keywordTable() override {
        static Registry t;
        return t;
    }
    const char* className() const override { return "ProfileI"; }
    void markChanged() override { setChanged(true); }
    uint32_t stamp() override { return changeStamp; }
    // A plain increment from 1, so the stamp tells how often the profile has been touched.
    void touch() override { ++changeStamp; }
    InputProfile2* sourceCurves() override { return &curves; }
    const PolyMesh2* getOutlines(double, double, uint32_t* s) override {
        if (s) *s = changeStamp;
        return &outlines;
    }
    // The arguments are the low x and y followed by the high x and y, so the y range is 2 to 4.
    Box2 bounds() override { return Box2(1, 2, 3, 4); }

    uint32_t changeStamp = 1;
    InputProfile2 curves;
    PolyMesh2 outlines;
};

class ProfileMTest : public ::testing::Test {
protected:
    // The reset comes first so that the 100 frames are set on top of default values, whatever ran
    // before. Tests that need another length set their own.
    void SetUp() override {
        resetFrameValues();
        setFrameCount(100);
    }
    void TearDown() override { resetFrameValues(); }

    // Stubs are kept between calls and only missing ones are added, while the ProfileM is replaced
    // each time. A reference from an earlier call is therefore dead after the next one, and
    // results to be compared must be saved first.
    ProfileM& cycleOf(int32_t names, int32_t option, int32_t counter = 1, int32_t start = 0) {
        for (int32_t i = static_cast<int32_t>(layers.size()); i < names; ++i)
            layers.push_back(std::make_unique<LayerStub>(&scene, ("Layer " + std::to_string(i)).c_str()));
        cycle = std::make_unique<ProfileM>(&scene, "cycle");
        for (int32_t i = 0; i < names; ++i) cycle->addProfile(layers[static_cast<size_t>(i)].get());
        cycle->setCycleOption(option);
        // Under kRandomize this setter can build a table at once from the seed in force, so a test
        // that wants another seed sets it afterwards, which empties the table.
        cycle->setChangeCounter(counter);
        cycle->setStartFrame(start);
        return *cycle;
    }

    // Both ends are included, and the global frame is left at last.
    std::vector<int32_t> frames(ProfileM& p, int32_t first, int32_t last) {
        std::vector<int32_t> out;
        for (int32_t f = first; f <= last; ++f) {
            setCurrentFrame(f);
            out.push_back(p.indexAtCurrentFrame());
        }
        return out;
    }

    // Members are destroyed in reverse order, so the cycle goes first, then the profiles it lists,
    // and the scene they were created with goes last.
    FakeScene scene;
    std::vector<std::unique_ptr<LayerStub>> layers;
    std::unique_ptr<ProfileM> cycle;
};

TEST_F(ProfileMTest, FrameTablesForEveryOption) {
    // Each entry lasts counter frames: with 3 names and a counter of 2, frame 5 gives 5 / 2 = 2
    // and frame 6 wraps to 0. Ping-pong does not repeat its ends, so 3 names take 4 steps, 0 1 2
    // 1, and a single name stays at 0. The result is -1 after a single play has ended, for a
    // counter of 0, for an empty list and for an unknown option.
    struct Case {
        int32_t option, names, counter;
        std::vector<int32_t> frames; // from frame 0
    } cases[] = {
        {ProfileM::kLoop, 3, 2, {0, 0, 1, 1, 2, 2, 0, 0}},
        {ProfileM::kPlayOnce, 3, 2, {0, 0, 1, 1, 2, 2, -1, -1}},
        {ProfileM::kPlayThenHold, 3, 2, {0, 0, 1, 1, 2, 2, 2, 2}},
        {ProfileM::kReverseLoop, 3, 2, {2, 2, 1, 1, 0, 0, 2, 2}},
        {ProfileM::kReversePlayOnce, 3, 2, {2, 2, 1, 1, 0, 0, -1, -1}},
        {ProfileM::kReversePlayThenHold, 3, 2, {2, 2, 1, 1, 0, 0, 0, 0}},
        {ProfileM::kPingPong, 3, 1, {0, 1, 2, 1, 0, 1, 2, 1}},
        {ProfileM::kPingPong, 2, 1, {0, 1, 0, 1, 0, 1, 0, 1}},
        {ProfileM::kPingPong, 1, 1, {0, 0, 0, 0}},
        {ProfileM::kLoop, 3, 0, {-1, -1}},
        {ProfileM::kLoop, 0, 1, {-1, -1}},
        {9, 3, 1, {-1, -1}},
    };
    for (const Case& c : cases) {
        ProfileM& p = cycleOf(c.names, c.option, c.counter);
        EXPECT_EQ(frames(p, 0, static_cast<int32_t>(c.frames.size()) - 1), c.frames)
            << ProfileM::cycleOptionName(c.option) << " names " << c.names;
    }
}

TEST_F(ProfileMTest, BeforeTheStart) {
    struct Case {
        int32_t option, show, index;
    } cases[] = {
        {ProfileM::kLoop, 0, -1},
        {ProfileM::kLoop, 1, 0},
        {ProfileM::kReverseLoop, 1, 2},
        {ProfileM::kRandomize, 1, -2}, // -2: the table's entry for the start frame
    };
    for (const Case& c : cases) {
        ProfileM& p = cycleOf(3, c.option, 1, 10);
        p.setShowBeforeStart(c.show);
        setCurrentFrame(5);
        // Frame 5 lies before the start at 10, and with showing switched on it gets what the start
        // frame gets. For the reverse loop that is the last entry, 2. The marker is -2 because -1
        // is a real answer here.
        int32_t want = c.index == -2 ? p.randomEntry(10) : c.index;
        EXPECT_EQ(p.indexAtCurrentFrame(), want) << c.option;
    }
}

TEST_F(ProfileMTest, RandomTablesAreTheSameOnEveryRun) {
    // Every run of names entries, once repeats from the counter are set aside, lists each profile
    // exactly once: 0 2 1 3 and then 1 3 2 0 for seed 7. The same profile may still end one run
    // and start the next.
    struct Case {
        int32_t seed, names, counter, frameCount;
        std::vector<int32_t> table;
    } cases[] = {
        {1, 3, 1, 6, {0, 1, 2, 1, 2, 0}},
        {1, 3, 2, 6, {0, 0, 1, 1, 2, 2}},
        {1, 2, 1, 4, {0, 1, 0, 1}},
        {7, 4, 1, 8, {0, 2, 1, 3, 1, 3, 2, 0}},
        // Worked out apart from this code from the stated generator and draw k = (n x) / 32768: one of its draws
        // lies where dividing by 32767 would give the next entry instead.
        {34, 7, 1, 14, {0, 2, 1, 6, 3, 4, 5, 3, 0, 1, 5, 6, 4, 2}},
    };
    for (const Case& c : cases) {
        // The table gets one entry per frame, so the length has to be set before cycleOf, whose
        // setters may already build it.
        setFrameCount(c.frameCount);
        ProfileM& p = cycleOf(c.names, ProfileM::kRandomize, c.counter);
        p.setRandomSeed(c.seed);
        EXPECT_EQ(frames(p, 0, c.frameCount - 1), c.table) << c.seed << "/" << c.names << "/" << c.counter;
        const Array<int32_t>& t = p.randomTable();
        EXPECT_EQ(std::vector<int32_t>(t.begin(), t.end()), c.table);
    }
}

TEST_F(ProfileMTest, RandomTableLifecycle) {
    setFrameCount(6);
    ProfileM& p = cycleOf(3, ProfileM::kLoop);
    p.setRandomSeed(1);
    p.setCycleOption(ProfileM::kRandomize);
    setCurrentFrame(0);
    p.indexAtCurrentFrame();
    std::vector<int32_t> seed1(p.randomTable().begin(), p.randomTable().end());
    p.setCycleOption(ProfileM::kLoop);
    p.setCycleOption(ProfileM::kRandomize); // switching the option keeps the table
    EXPECT_EQ(std::vector<int32_t>(p.randomTable().begin(), p.randomTable().end()), seed1);
    // A new seed only empties the table, and the next request for an index fills it again. The
    // counter further down differs, since its setter rebuilds without waiting for a request.
    p.setRandomSeed(2);
    EXPECT_EQ(p.randomTable().count(), 0);
    p.indexAtCurrentFrame();
    EXPECT_EQ(std::vector<int32_t>(p.randomTable().begin(), p.randomTable().end()),
              std::vector<int32_t>({0, 2, 1, 2, 1, 0}));
    p.setChangeCounter(2); // under RANDOMIZE: rebuilt at once
    EXPECT_EQ(p.randomTable().count(), 6);

    // The composition grew after the table was built: later frames continue the same sequence.
    p.setRandomSeed(1);
    // This builds six entries for the old length, so frames 6 to 11 below lie past the table's end
    // and force it to grow.
    p.setChangeCounter(1);
    setFrameCount(12);
    std::vector<int32_t> longer = frames(p, 0, 11);
    // This call destroys the object behind p, which is why its frames were saved by value. The
    // fresh table is built for 12 frames from the start and must equal the one that grew from 6.
    ProfileM& fresh = cycleOf(3, ProfileM::kRandomize);
    fresh.setRandomSeed(1);
    EXPECT_EQ(frames(fresh, 0, 11), longer);
    EXPECT_EQ(longer, std::vector<int32_t>({0, 1, 2, 1, 2, 0, 2, 1, 0, 0, 1, 2}));
}

TEST_F(ProfileMTest, RandomCountsAreBounded) {
    // The counter is 2^20 + 1, and with three names one run would need 3 * 1048577 = 3145731
    // entries.
    ProfileM& p = cycleOf(3, ProfileM::kRandomize, 1048577);
    setCurrentFrame(0);
    EXPECT_EQ(p.indexAtCurrentFrame(), -1); // a block of over a million entries is refused
    EXPECT_EQ(p.randomEntry(-1), -1);
}

// Every listed profile is in use, not only the one due now: marking reaches them all.
TEST_F(ProfileMTest, MarkingReachesEveryListedProfile) {
    ProfileM& p = cycleOf(3, ProfileM::kLoop);
    // It lives in the same scene but is not on the list, which shows that marking follows the list
    // and not the scene's profiles.
    auto unlisted = std::make_unique<LayerStub>(&scene, "unlisted");
    setCurrentFrame(0);
    p.markChanged();
    EXPECT_TRUE(p.isChanged());
    for (const auto& layer : layers) EXPECT_TRUE(layer->isChanged()) << layer->name();
    EXPECT_FALSE(unlisted->isChanged());
}

TEST_F(ProfileMTest, ProfileOperationsGoToTheProfileDue) {
    ProfileM& p = cycleOf(2, ProfileM::kLoop);
    setCurrentFrame(1);
    EXPECT_EQ(p.currentProfile(), layers[1].get());
    EXPECT_EQ(p.lastIndex(), 1);
    // Asking for the current profile has already made layer 1 the due one, so the stamp is noted
    // after that and must not move again.
    uint32_t before = layers[1]->changeStamp;
    EXPECT_EQ(p.stamp(), before); // the same profile again: not touched
    setCurrentFrame(0);
    EXPECT_EQ(p.stamp(), 2u); // a new profile came due: touched once
    EXPECT_EQ(p.sourceCurves(), &layers[0]->curves);
    EXPECT_EQ(p.bounds().y, Range(2, 4));

    // A deleted entry shows nothing on its frames; the others still show.
    layers[1].reset();
    setCurrentFrame(1);
    EXPECT_EQ(p.currentProfile(), nullptr);
    EXPECT_EQ(p.stamp(), 0u);
    EXPECT_EQ(p.getOutlines(0.1, 20, nullptr), nullptr);
    EXPECT_EQ(p.sourceCurves(), nullptr);
    EXPECT_EQ(p.bounds().x, Range(0, 0));
    setCurrentFrame(2);
    EXPECT_EQ(p.currentProfile(), layers[0].get());
}

TEST_F(ProfileMTest, ListsThatNameLayerCyclingProfilesNeverRecurse) {
    // The first list names its own owner and also b, which names a again. Passing a request on
    // blindly would never return on frame 0 (a to a) or on frame 1 (a to b to a), so such entries
    // answer as if nothing were due.
    ProfileM a(&scene, "a");
    ProfileM b(&scene, "b");
    a.addProfileName("a");
    a.addProfileName("b");
    b.addProfileName("a");
    setCurrentFrame(0);
    a.markChanged();
    EXPECT_TRUE(a.isChanged());
    EXPECT_EQ(a.stamp(), 0u);
    EXPECT_EQ(a.getOutlines(0.1, 20, nullptr), nullptr);
    setCurrentFrame(1);
    a.touch();
    EXPECT_EQ(b.sourceCurves(), nullptr);
}

// The text differs from what is written back in one value: off is read here and comes out as 0.
// The escaped quotes must survive both directions.
const char* kCycleBody = "name \"cycle\"\n"
                         "startFrame 4\n"
                         "changeCounter 3\n"
                         "cycleOption \"PING_PONG\"\n"
                         "randomSeed 9\n"
                         "showBeforeStart off\n"
                         "profileName \"Layer \\\"1\\\"\"\n"
                         "profileName \"Layer 2\"\n"
                         "end ProfileM\n";

TEST_F(ProfileMTest, SceneTextRoundTrip) {
    ProfileM p(&scene, "profile1");
    MemorySceneStream in(nullptr, kCycleBody);
    ASSERT_EQ(in.runCommandLoop(p), 0);
    EXPECT_STREQ(p.name(), "cycle");
    // No profile with these names exists in the scene, yet both entries count and are written out
    // again.
    EXPECT_EQ(p.profileCount(), 2);
    EXPECT_STREQ(p.profileName(0), "Layer \"1\"");

    MemorySceneStream out(nullptr);
    out.pop();
    ASSERT_EQ(p.writeObject(out), 0);
    EXPECT_EQ(out.out, "begin ProfileM\n\n"
                       " name \"cycle\"\n\n"
                       " startFrame 4\n\n"
                       " changeCounter 3\n\n"
                       " cycleOption \"PING_PONG\"\n\n"
                       " randomSeed 9\n\n"
                       " showBeforeStart 0\n\n"
                       " profileName \"Layer \\\"1\\\"\"\n\n"
                       " profileName \"Layer 2\"\n\n"
                       "end ProfileM\n\n");
}

TEST_F(ProfileMTest, ReadersForgiveValuesButNotTheEnd) {
    setFrameCount(30);
    // With 30 frames the last valid start is 29, so 30 is ignored and 0 stays. An unknown option
    // or a counter that is no number likewise keeps the old value with result 0. Only the end line
    // of another block makes reading fail.
    struct Case {
        const char* body;
        int32_t result, start, option, counter;
    } cases[] = {
        {"startFrame 30\nend ProfileM\n", 0, 0, ProfileM::kLoop, 1},
        {"startFrame 29\nend ProfileM\n", 0, 29, ProfileM::kLoop, 1},
        {"cycleOption SHUFFLE\nend ProfileM\n", 0, 0, ProfileM::kLoop, 1},
        {"cycleOption REVERSE_LOOP\nend ProfileM\n", 0, 0, ProfileM::kReverseLoop, 1},
        {"changeCounter many\nend ProfileM\n", 0, 0, ProfileM::kLoop, 1},
        {"end ProfileI\n", -1, 0, ProfileM::kLoop, 1},
    };
    for (const Case& c : cases) {
        ProfileM p(&scene, "p");
        p.setCycleOption(ProfileM::kPingPong);
        p.setCycleOption(ProfileM::kLoop);
        MemorySceneStream in(nullptr, c.body);
        EXPECT_EQ(in.runCommandLoop(p), c.result) << c.body;
        EXPECT_EQ(p.startFrame(), c.start) << c.body;
        EXPECT_EQ(p.cycleOption(), c.option) << c.body;
        EXPECT_EQ(p.changeCounter(), c.counter) << c.body;
    }
}

TEST_F(ProfileMTest, CopiesKeepSettingsAndNames) {
    ProfileM& p = cycleOf(2, ProfileM::kRandomize, 2, 3);
    p.setRandomSeed(5);
    p.addProfileName("gone");
    ProfileM named(&scene, "copy", p);
    EXPECT_EQ(named.profileCount(), 3);
    EXPECT_EQ(named.changeCounter(), 2);
    EXPECT_EQ(named.startFrame(), 3);
    EXPECT_EQ(named.randomSeed(), 5);
    // Settings are copied but playing state is not: the copy has no last index and draws its table
    // anew from the copied seed.
    EXPECT_EQ(named.lastIndex(), -1);
    EXPECT_EQ(named.randomTable().count(), 0);

    // Into another scene, with no artwork class registered: names are kept, a missing one becomes the default.
    resetLayerProfileClass();
    FakeScene other;
    ProfileM into(&other, p, CopyMode::kReuse);
    ASSERT_EQ(into.profileCount(), 3);
    EXPECT_STREQ(into.profileName(0), "Layer 0");
    EXPECT_STREQ(into.profileName(2), "defaultProfileI");
    // The copied names must belong to the new scene's registry, so that they are looked up there
    // and not in the source's scene.
    EXPECT_EQ(into.nameRef().registry(), &other.names);
}

} // namespace
} // namespace qx
