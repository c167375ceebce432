// The entry point: global answers by host version, the selector table with its live-only rules, re-entry, and
// the mapping of exceptions to host codes and messages.
#include "tests/host/HostFixture.h"

#include "host/EffectParams.h"
#include "host/HostCallState.h"
#include "host/HostGlue.h"
#include "host/HostSuites.h"
#include "platform/win32/InputDriver.h"
#include "scene/core/SystemErrors.h"

#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <string>

namespace qx::test {
namespace {

// One host version and the `out_flags2` that global set-up must answer for it.
struct GlobalCase {
    int16_t major, minor;
    int32_t outFlags2;
};

class GlobalSetupTest : public HostTest, public ::testing::WithParamInterface<GlobalCase> {};

// Sets the version on the fixture's host directly and sends the selector itself instead of going
// through `startHost`, so the answers read from `host->out()` are those of this one call.
TEST_P(GlobalSetupTest, AnswersVersionFlagsAndFillsNames) {
    host->version = {GetParam().major, GetParam().minor};
    ASSERT_EQ(host->call(PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    EXPECT_EQ(host->out().my_version, 0x00100000u);
    EXPECT_EQ(host->out().out_flags, 0x04008435);
    EXPECT_EQ(host->out().out_flags2, GetParam().outFlags2);
    EXPECT_EQ(host->stringCopies(), 88);
}

INSTANTIATE_TEST_SUITE_P(HostVersions, GlobalSetupTest,
                         ::testing::Values(GlobalCase{13, 0, 7}, GlobalCase{12, 10, 7}, GlobalCase{12, 9, 0},
                                           GlobalCase{12, 5, 0}, GlobalCase{11, 0, 0}));

TEST_F(HostTest, EverySelectorWithoutAnInstanceAnswersHarmlessly) {
    startHost(13, 0);
    for (int32_t cmd = 0; cmd < PF_Cmd_COUNT; ++cmd) {
        // `PF_Cmd_SEQUENCE_SETUP` makes an instance, so it cannot be asked without one; the other
        // two belong to the effect's start-up, not to calls on an instance.
        if (cmd == PF_Cmd_SEQUENCE_SETUP || cmd == PF_Cmd_GLOBAL_SETUP || cmd == PF_Cmd_PARAMS_SETUP) continue;
        PF_UserChangedParamExtra changed{12};
        PF_EventExtra event{};
        event.e_type = PF_Event_DRAW;
        // Only these two selectors get an extra record here, each of its own type; the rest are
        // sent null.
        void* extra = cmd == PF_Cmd_USER_CHANGED_PARAM ? static_cast<void*>(&changed)
                      : cmd == PF_Cmd_EVENT            ? static_cast<void*>(&event)
                                                       : nullptr;
        // Re-setup and flatten have to work on existing sequence data, so without it they report
        // damage. The others answer no error, and that includes render, which does fail on a live
        // instance that has no frame renderer.
        const PF_Err expected = cmd == PF_Cmd_SEQUENCE_RESETUP || cmd == PF_Cmd_SEQUENCE_FLATTEN
                                    ? PF_Err_INTERNAL_STRUCT_DAMAGED
                                    : PF_Err_NONE;
        EXPECT_EQ(host->call(static_cast<PF_Cmd>(cmd), extra), expected) << "selector " << cmd;
    }
    // Numbers that name no known selector, negative ones included, are answered with no error
    // instead of being refused.
    for (int32_t cmd : {-1, 19, 1000}) EXPECT_EQ(host->call(static_cast<PF_Cmd>(cmd)), PF_Err_NONE);
    // Checked once after the whole loop, so a handle left behind by any of the calls, failed ones
    // included, shows up here.
    EXPECT_EQ(host->heap().liveCount(), 0);
}

TEST_F(HostTest, AboutAnswersWithTheEffectsName) {
    EXPECT_EQ(host->call(PF_Cmd_ABOUT), PF_Err_NONE);
    EXPECT_STREQ(host->out().return_msg, "3D Quendrix");
}

// Sends the selectors of a table in order to one and the same instance, so each row also runs on
// whatever state the rows before it left. The render row fails on purpose, and the rows after it
// must still answer 0.
TEST_F(HostTest, EverySelectorOnALiveInstance) {
    startHost(13, 0);
    qxhost::Instance a;
    setUpInstance(a);
    // The handle as set-up left it. Each row is checked against it, because a selector that
    // replaced or cleared the handle would leave the host holding other sequence data; re-setup of
    // live data has to keep it too.
    const PF_Handle live = a.sequence;
    PF_UserChangedParamExtra changed{12};
    PF_EventExtra event{};
    event.e_type = PF_Event_DRAW;
    struct Row {
        PF_Cmd cmd;
        void* extra;
        PF_Err expected;
    };
    const Row rows[] = {
        {PF_Cmd_ABOUT, nullptr, 0},
        {PF_Cmd_UNUSED_2, nullptr, 0},
        {PF_Cmd_DO_DIALOG, nullptr, 0}, // the Set-Up window reports it is unavailable; the host gets 0
        {PF_Cmd_FRAME_SETUP, nullptr, 0},
        {PF_Cmd_RENDER, nullptr, PF_Err_INTERNAL_STRUCT_DAMAGED}, // no frame renderer installed
        {PF_Cmd_FRAME_SETDOWN, nullptr, 0},
        {PF_Cmd_USER_CHANGED_PARAM, &changed, 0},
        {PF_Cmd_UPDATE_PARAMS_UI, nullptr, 0},
        {PF_Cmd_EVENT, &event, 0},
        {PF_Cmd_UNUSED_16, nullptr, 0},
        {PF_Cmd_UNUSED_17, nullptr, 0},
        {PF_Cmd_QUERY_DYNAMIC_FLAGS, nullptr, 0},
        {PF_Cmd_SEQUENCE_RESETUP, nullptr, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(host->call(row.cmd, a, row.extra), row.expected) << "selector " << row.cmd;
        EXPECT_EQ(a.sequence, live) << "selector " << row.cmd;
    }
    // Set-down is kept out of the table because it ends the instance and clears the handle, which
    // the check inside the loop forbids.
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, a), PF_Err_NONE);
    EXPECT_EQ(a.sequence, nullptr);
    EXPECT_EQ(host->call(PF_Cmd_GLOBAL_SETDOWN), PF_Err_NONE);
    EXPECT_EQ(host->heap().liveCount(), 0);
}

// A frame renderer whose behaviour each test scripts.
class ScriptedGlue : public HostGlue {
public:
    // Has to be set before a render reaches the glue: calling an empty `std::function` throws
    // `std::bad_function_call`. The arguments of `renderFrame` are dropped, so scripts that need
    // the host's data take it from `hostCallState()`.
    std::function<PF_Err()> render;
    PF_Err renderFrame(PF_InData*, PF_OutData*, PF_ParamDef*[], PF_LayerDef*) override { return render(); }
};

// Fixture with one live instance and a scripted renderer. The glue is installed before the host
// starts and taken out only after the instance has been set down; it is a member of the fixture,
// so it must not stay installed once the test object is gone.
class GlueTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        setHostGlue(&glue);
        startHost(13, 0);
        setUpInstance(instance);
    }
    void TearDown() override {
        // Also a check on each test: whatever failure the test provoked, the instance must still
        // end without an error.
        EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, instance), PF_Err_NONE);
        setHostGlue(nullptr);
        HostTest::TearDown();
    }
    ScriptedGlue glue;
    qxhost::Instance instance;
};

// What a render throws, with the code and the exact message the host must get for it.
struct ErrorCase {
    const char* what;
    std::function<void()> raise;
    PF_Err code;
    const char* message;
};

// Errors of the effect itself become 512 and an allocation failure becomes 4, whereas a code given
// to `raiseHostError` comes back unchanged: 516 stays 516 and 1234 stays 1234.
TEST_F(GlueTest, ExceptionsBecomeHostCodesWithTheirMessages) {
    const ErrorCase cases[] = {
        {"image-layout error", [] { throw eBaseError{101}; }, 512,
         "Fatal Quendrix error (101) occurred during operation."},
        {"internal error", [] { throw eQuendError{208}; }, 512,
         "Fatal Quendrix error (208) occurred during operation."},
        {"missing default camera", [] { throw eQuendError{kErrorMissingDefaultCamera}; }, 512,
         "Fatal Quendrix error (201) occurred during operation."},
        {"allocation failure", [] { throw std::bad_alloc(); }, 4, "Not enough memory to complete operation."},
        {"window-layer failure", [] { throw win32::driver::ScriptFailure("no menu"); }, 512,
         "The operation could not be completed.\nno menu"},
        {"host failure stored", [] { raiseHostError(516); }, 516,
         "After Effects Plugin error occurred during operation."},
        {"host abort code", [] { raiseHostError(1234); }, 1234,
         "After Effects Plugin error occurred during operation."},
    };
    for (const ErrorCase& c : cases) {
        // Capturing the case by reference is enough because the render runs within the same turn
        // of the loop. If `raise` came back without throwing, the 0 would fail the code check,
        // since no case expects 0.
        glue.render = [&c]() -> PF_Err {
            c.raise();
            return 0;
        };
        EXPECT_EQ(host->call(PF_Cmd_RENDER, instance), c.code) << c.what;
        EXPECT_STREQ(host->out().return_msg, c.message) << c.what;
        EXPECT_EQ(host->out().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE, PF_OutFlag_DISPLAY_ERROR_MESSAGE) << c.what;
        // Handles locked during the call must be unlocked on the way out through an exception as
        // well.
        EXPECT_EQ(host->heap().lockedCount(), 0) << c.what;
    }
    // The instance lives on after every failure.
    glue.render = [] { return PF_Err_NONE; };
    EXPECT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    // Compares the whole word, not one bit, so an error-message flag carried over from the failed
    // renders would be caught.
    EXPECT_EQ(host->out().out_flags, PF_OutFlag_REFRESH_UI);
}

// Calls the entry point again from inside a render. The nested render is turned away with the
// cancel code, while a nested frame set-up answers no error. The code stored before them must
// survive both: the `runtime_error` carries no code of its own, so the 1234 the outer call returns
// can only be the stored one.
TEST_F(GlueTest, ReentrantRenderIsCancelledAndLeavesTheOuterCodeAlone) {
    // Starts at a value that is not the cancel code, so the check below fails if the nested call
    // was never made.
    PF_Err nested = -1;
    glue.render = [&]() -> PF_Err {
        hostCallState().errorCode = 1234;
        nested = host->call(PF_Cmd_RENDER, instance);
        EXPECT_EQ(host->call(PF_Cmd_FRAME_SETUP, instance), PF_Err_NONE);
        throw std::runtime_error("host failure after the stored code");
    };
    EXPECT_EQ(host->call(PF_Cmd_RENDER, instance), 1234);
    EXPECT_EQ(nested, PF_Interrupt_CANCEL);
    // The busy mark must be cleared although the outer render ended by an exception; otherwise
    // later renders would be taken for nested ones.
    EXPECT_FALSE(hostCallState().busy);
}

// `renders` counts how often the scripted renderer was reached. It stays 0 while the heap refuses
// new handles, so the shortage is found before any frame work, and it becomes 1 once the refusal
// is lifted, on the same instance.
TEST_F(GlueTest, RenderWithoutMemoryForItsProbeIsOutOfMemory) {
    int32_t renders = 0;
    glue.render = [&] {
        ++renders;
        return PF_Err_NONE;
    };
    host->heap().refuseNew(true, 200000);
    EXPECT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_OUT_OF_MEMORY);
    host->heap().refuseNew(false);
    EXPECT_EQ(renders, 0);
    EXPECT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    EXPECT_EQ(renders, 1);
}

// The skip holds for one render. The update made while the panel tracks sets `uiJustUpdated`, the
// next render leaves out the refresh flag, and the render after that asks for the refresh again.
TEST_F(GlueTest, UpdateWhileTrackingSkipsTheRefreshOfTheNextRender) {
    glue.render = [] { return PF_Err_NONE; };
    PF_UserChangedParamExtra changed{12};
    ASSERT_EQ(host->call(PF_Cmd_USER_CHANGED_PARAM, instance, &changed), PF_Err_NONE);
    hostCallState().panelTracking = true;
    ASSERT_EQ(host->call(PF_Cmd_UPDATE_PARAMS_UI, instance), PF_Err_NONE);
    EXPECT_TRUE(hostCallState().uiJustUpdated);
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    EXPECT_EQ(host->out().out_flags & PF_OutFlag_REFRESH_UI, 0);
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    EXPECT_EQ(host->out().out_flags, PF_OutFlag_REFRESH_UI);
}

TEST_F(GlueTest, MissingSuiteReleasesTheOnesAcquiredBefore) {
    // Stands in for both suites' function tables. The test only acquires and releases the suites
    // and calls nothing through them, so the content does not matter.
    static const int32_t table = 0;
    host->provideSuite("AEGP PF Interface Suite", 1, &table);
    host->provideSuite("AEGP Layer Suite", 5, &table);
    // The light suite is never provided, so the last request throws and the return is not reached.
    // The holder is a local object, so unwinding destroys it, and that is when it gives back what
    // it had acquired.
    glue.render = [] {
        HostSuites suites(hostCallState().inData->pica_basicP);
        (void)suites.acquireSuite(HostSuites::kPFInterface);
        (void)suites.acquireSuite(HostSuites::kLayer);
        (void)suites.acquireSuite(HostSuites::kLayer);
        (void)suites.acquireSuite(HostSuites::kLight);
        return PF_Err_NONE;
    };
    EXPECT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_STREQ(host->out().return_msg, "After Effects Plugin error occurred during operation.");
    EXPECT_EQ(host->acquired("AEGP PF Interface Suite"), 1);
    EXPECT_EQ(host->released("AEGP PF Interface Suite"), 1);
    // The script asks for the layer suite twice, yet the host sees one acquire and one release:
    // the holder keeps a suite it already has.
    EXPECT_EQ(host->acquired("AEGP Layer Suite"), 1);
    EXPECT_EQ(host->released("AEGP Layer Suite"), 1);
    EXPECT_EQ(host->suitesHeld(), 0);
}

// With no basic suite there is nothing to ask for other suites, and the host gets the same code as
// for a single missing suite.
TEST_F(GlueTest, HostWithoutBasicSuiteGives516) {
    glue.render = [] {
        HostSuites suites(hostCallState().inData->pica_basicP);
        (void)suites.acquireSuite(HostSuites::kStream);
        return PF_Err_NONE;
    };
    host->offerBasicSuite = false;
    EXPECT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_BAD_CALLBACK_PARAM);
    // Offered again before `TearDown` makes its own call to the host.
    host->offerBasicSuite = true;
}

TEST_F(HostTest, SuitesAreReleasedUnderTheNameAndVersionTheyWereAcquiredWith) {
    // The host's own names and versions, in the holder's slot order: the five the system asks for, then the rest.
    static const struct {
        const char* name;
        int32_t version;
    } kSuites[] = {{"AEGP PF Interface Suite", 1},  {"AEGP Layer Suite", 5},
                   {"AEGP Stream Suite", 4},        {"AEGP Light Suite", 1},
                   {"PF Param Utils Suite", 1},     {"AEGP Comp Suite", 6},
                   {"AEGP Proj Suite", 2},          {"AEGP Keyframe Suite", 1},
                   {"AEGP Canvas Suite", 6},        {"AEGP Camera Suite", 2},
                   {"AEGP Register Suite", 1},      {"AEGP Memory Suite", 1},
                   {"AEGP Item Suite", 3},          {"AEGP Effect Suite", 1},
                   {"AEGP Layer Mask Suite", 3},    {"AEGP Mask Outline Suite", 3},
                   {"AEGP Footage Suite", 3},       {"AEGP Command Suite", 1},
                   {"AEGP Utility Suite", 3},       {"PF ANSI Suite", 1},
                   {"PF Handle Suite", 1},          {"PF Fill Matte Suite", 1},
                   {"PF World Transform Suite", 1}, {"AEGP Composite Suite", 2},
                   {"PF World Suite", 1},           {"PF Path Query Suite", 1},
                   {"PF Path Data Suite", 1},       {"PF AE App Suite", 1},
                   {"AEGP IO In Suite", 1},         {"AEGP IO Out Suite", 1},
                   {"AEGP Render Queue Suite", 1},  {"AEGP File Import Manager Suite", 2},
                   {"PF Sampling8 Suite", 1},       {"PF Sampling16 Suite", 1},
                   {"PF Iterate8 Suite", 1},        {"PF iterate16 Suite", 1},
                   {"AEGP Collection Suite", 1}};
    // Must stop the test on a mismatch: the loop indexes `kSuites` by slot, so a larger slot count
    // would read past the end of the table.
    ASSERT_EQ(HostSuites::kSlotCount, static_cast<int32_t>(std::size(kSuites)));
    for (int32_t i = 0; i < HostSuites::kSlotCount; ++i) {
        // The comparison is exact, down to the lower-case i in "PF iterate16 Suite"; a host looks
        // suites up by this very text.
        EXPECT_STREQ(HostSuites::suiteName(i).name, kSuites[i].name) << i;
        EXPECT_EQ(HostSuites::suiteName(i).version, kSuites[i].version) << kSuites[i].name;
    }
    // The loop checks slots by number only. These lines tie the named constants to their slots: if
    // `kLayer` and `kStream` changed places, the loop would still pass.
    EXPECT_STREQ(HostSuites::suiteName(HostSuites::kPFInterface).name, "AEGP PF Interface Suite");
    EXPECT_STREQ(HostSuites::suiteName(HostSuites::kLayer).name, "AEGP Layer Suite");
    EXPECT_STREQ(HostSuites::suiteName(HostSuites::kStream).name, "AEGP Stream Suite");
    EXPECT_STREQ(HostSuites::suiteName(HostSuites::kLight).name, "AEGP Light Suite");
    EXPECT_STREQ(HostSuites::suiteName(HostSuites::kParamUtils).name, "PF Param Utils Suite");
}

struct DynamicCase {
    int32_t camera, lights;
    int32_t before, after;
};

class DynamicFlagsTest : public HostTest, public ::testing::WithParamInterface<DynamicCase> {};

TEST_P(DynamicFlagsTest, FollowTheTwoSwitches) {
    startHost(13, 0);
    host->setParamValue(2, GetParam().camera);
    host->setParamValue(3, GetParam().lights);
    // The host passes its out flags 2 in; the query sets and clears the two bits only.
    ASSERT_EQ(host->call(PF_Cmd_QUERY_DYNAMIC_FLAGS), PF_Err_NONE);
    EXPECT_EQ(host->out().out_flags2, GetParam().after);
    // Both switches are read whatever their values, and each parameter checked out is checked in
    // again.
    EXPECT_EQ(host->checkouts(), 2);
    EXPECT_EQ(host->checkins(), 2);
}

// The bits are independent: the camera switch gives 2, the lights switch gives 4, and both
// together give 2 + 4 = 6.
INSTANTIATE_TEST_SUITE_P(Switches, DynamicFlagsTest,
                         ::testing::Values(DynamicCase{0, 0, 0, 0}, DynamicCase{1, 0, 0, 2}, DynamicCase{0, 1, 0, 4},
                                           DynamicCase{1, 1, 0, 6}));

// The query sets the bit of a switch that is on, clears the bit of one that is off and leaves the other bits.
TEST_F(GlueTest, DynamicFlagsQueryClearsTheBitOfASwitchThatIsOff) {
    // A record of the test's own, so that it can choose the starting flags: support and camera, 1
    // + 2 = 3. With the camera off and the lights on, the query must leave 1 + 4 = 5, the support
    // bit untouched.
    PF_OutData out{};
    out.out_flags2 = PF_OutFlag2_SUPPORTS_QUERY_DYNAMIC_FLAGS | PF_OutFlag2_I_USE_3D_CAMERA;
    // Switched inside the call, after the render's own reading of the parameters, which would ask for the
    // composition's suites.
    glue.render = [this, &out] {
        host->setParamValue(ParamPos::kUseCompCamera, 0);
        host->setParamValue(ParamPos::kUseCompLights, 1);
        return queryDynamicFlags(hostCallState().inData, &out);
    };
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    EXPECT_EQ(out.out_flags2, PF_OutFlag2_SUPPORTS_QUERY_DYNAMIC_FLAGS | PF_OutFlag2_I_USE_3D_LIGHTS);
}

// 12.9 is just below the version from which global set-up announces the query. No checkouts means
// the query returns before it reads the switches.
TEST_F(HostTest, DynamicFlagsQueryOnAnOlderHostDoesNothing) {
    startHost(12, 9);
    ASSERT_EQ(host->call(PF_Cmd_QUERY_DYNAMIC_FLAGS), PF_Err_NONE);
    EXPECT_EQ(host->checkouts(), 0);
    EXPECT_EQ(host->out().out_flags2, 0);
}

} // namespace
} // namespace qx::test
