// Sessions of the built module in the test host: each host version's parameter list, two instances flattened in
// turn, a copy reopened as a second instance, the composition's suites acquired and released per call, and host
// input that is not what it claims.
#include "testhost/FakeComposition.h"
#include "testhost/TestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs sessions against a freshly loaded module: each test starts after global and parameter
// set-up, and ends with global set-down and a check that no lock, heap misuse or held suite is
// left behind. Tests make their own instances and must set them down themselves; live handles are
// not counted by the fixture, so tests that care check the count. The version, time and time step
// are settings on the shared host that the next call sees, which is why tests put back the version
// and time step they change.
class ModuleSession : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        host = qxhost::TestHost::load(QX_MODULE_PATH, error);
        ASSERT_NE(host, nullptr) << error;
        ASSERT_EQ(host->call(PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
        ASSERT_EQ(host->call(PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
    }
    void TearDown() override {
        EXPECT_EQ(host->call(PF_Cmd_GLOBAL_SETDOWN), PF_Err_NONE);
        // The message is built only when the check fails, so front() is not reached on an empty
        // list.
        EXPECT_TRUE(host->lockLeaks().empty()) << host->lockLeaks().front();
        EXPECT_TRUE(host->heap().misuse().empty()) << host->heap().misuse().front();
        EXPECT_EQ(host->suitesHeld(), 0);
    }
    // A record shorter than four bytes gives an empty string, which fails a tag comparison instead
    // of reading past the end.
    std::string tagOf(const qxhost::Instance& i) {
        const std::vector<uint8_t> b = host->heap().bytes(i.sequence);
        return b.size() >= 4 ? std::string(b.begin(), b.begin() + 4) : std::string();
    }
    std::unique_ptr<qxhost::TestHost> host;
};

TEST_F(ModuleSession, EachHostVersionGetsItsParameterList) {
    const struct {
        int16_t major, minor;
        size_t count;
        int32_t flags2;
    } cases[] = {{13, 0, 125, 7}, {12, 5, 123, 0}, {11, 0, 58, 0}};
    // Set-up is repeated on the same loaded module with no set-down between. The parameter list
    // must start anew each time: 123 entries added to an earlier 125 would show as 248.
    for (const auto& c : cases) {
        host->version = {c.major, c.minor};
        ASSERT_EQ(host->call(PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
        EXPECT_EQ(host->out().out_flags2, c.flags2);
        ASSERT_EQ(host->call(PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
        EXPECT_EQ(host->params().size(), c.count);
        EXPECT_EQ(static_cast<size_t>(host->out().num_params), c.count);
    }
    host->version = {13, 0};
}

// Both instances are flat at the same time before either is resumed, so state mixed up between
// them would show.
TEST_F(ModuleSession, TwoInstancesFlattenedInTurnAndACopyReopened) {
    qxhost::Instance a, b;
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_SETUP, a), PF_Err_NONE);
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_SETUP, b), PF_Err_NONE);
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_FLATTEN, a), PF_Err_NONE);
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_FLATTEN, b), PF_Err_NONE);
    EXPECT_EQ(tagOf(a), "FLAT");
    EXPECT_EQ(tagOf(b), "FLAT");
    // Taken while the record is still FLAT; the resetup below turns it back to LIVE.
    const std::vector<uint8_t> saved = host->heap().bytes(a.sequence);
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_RESETUP, a), PF_Err_NONE);
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_RESETUP, b), PF_Err_NONE);
    EXPECT_EQ(tagOf(a), "LIVE");
    EXPECT_EQ(tagOf(b), "LIVE");

    // The project reopened from its saved bytes.
    qxhost::Instance c;
    // This instance gets no sequence set-up: resetup alone must build it from the saved bytes,
    // while the instance they came from is still alive.
    c.sequence = host->heap().makeHandle(saved);
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_RESETUP, c), PF_Err_NONE);
    EXPECT_EQ(tagOf(c), "LIVE");
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_FLATTEN, c), PF_Err_NONE);
    // Flattening the reopened copy must give the same bytes back, so a save and reopen neither
    // loses nor adds anything.
    EXPECT_EQ(host->heap().bytes(c.sequence), saved);
    // The third instance is still FLAT here and the other two LIVE; set-down must accept both
    // forms.
    for (qxhost::Instance* i : {&a, &b, &c}) ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, *i), PF_Err_NONE);
    EXPECT_EQ(host->heap().liveCount(), 0);
}

TEST_F(ModuleSession, CompositionSuitesAreReleasedByEveryCall) {
    qxhost::FakeComposition comp;
    comp.camera.present = true;
    qxhost::FakeComposition::Light spot;
    spot.type = AEGP_LightType_SPOT;
    comp.lights = {spot, spot};
    comp.install(*host);
    host->setParamValue(2, 1);
    host->setParamValue(3, 1);
    qxhost::Instance a;
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_SETUP, a), PF_Err_NONE);
    PF_EventExtra draw{};
    draw.e_type = PF_Event_DRAW;
    // Suites are counted after every frame rather than once at the end, so a leak shows at the
    // frame that caused it.
    for (int32_t t = 0; t < 3; ++t) {
        host->currentTime = t;
        (void)host->call(PF_Cmd_RENDER, a);
        EXPECT_EQ(host->call(PF_Cmd_EVENT, a, &draw), PF_Err_NONE);
        EXPECT_EQ(host->suitesHeld(), 0);
    }
    // Without this, the zero counts above would also pass if the module had never asked for a
    // suite.
    EXPECT_GT(host->acquired("AEGP Layer Suite"), 0);
    // Greyed once, at the first render: twelve camera and eighteen light parameters.
    EXPECT_EQ(host->paramUIUpdates().size(), 30u);
    ASSERT_EQ(host->call(PF_Cmd_QUERY_DYNAMIC_FLAGS, a), PF_Err_NONE);
    // Only the bits worth 2 and 4 are tested, and both must be set; the other bits may differ.
    EXPECT_EQ(host->out().out_flags2 & 6, 6);
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, a), PF_Err_NONE);
}

TEST_F(ModuleSession, HostInputThatIsNotWhatItClaimsIsRefused) {
    std::vector<uint8_t> fakeLive(64, 0x41);
    std::memcpy(fakeLive.data(), "LIVE", 4);
    // In turn: no bytes at all, fewer bytes than a tag, a FLAT tag whose four-byte size is cut to
    // two, a LIVE tag over filler bytes, and an unknown tag.
    const std::vector<std::vector<uint8_t>> records = {
        {}, {'F', 'L', 'A'}, {'F', 'L', 'A', 'T', 200, 0}, fakeLive, {'N', 'O', 'P', 'E', 0, 0, 0, 0}};
    for (const auto& bytes : records) {
        qxhost::Instance i;
        i.sequence = host->heap().makeHandle(bytes);
        EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_RESETUP, i), PF_Err_INTERNAL_STRUCT_DAMAGED);
        (void)host->call(PF_Cmd_RENDER, i);
        // Set-down must succeed even on a record that resetup refused, or the host could not get
        // rid of the instance.
        EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, i), PF_Err_NONE);
    }
    // A zero time step from the host renders nothing odd.
    qxhost::Instance a;
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_SETUP, a), PF_Err_NONE);
    host->timeStep = 0;
    (void)host->call(PF_Cmd_RENDER, a);
    // Put back before set-down, so the zero step applies to that one render only.
    host->timeStep = 1;
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, a), PF_Err_NONE);
    // Covers the five refused records as well as the last instance: set-down must have freed them
    // all.
    EXPECT_EQ(host->heap().liveCount(), 0);
}

} // namespace
