// The application object: its members and ownership, the Set-Up run with its error reporting and camera and light
// swaps, the start-up dialog's result, and the images every instance shares.
#include "tests/host/HostFixture.h"

#include "host/Application.h"
#include "host/ApplicationServices.h"
#include "host/HostGlue.h"
#include "host/SequenceData.h"
#include "platform/win32/InputDriver.h"
#include "scene/core/SystemErrors.h"
#include "scene/doc/SceneX.h"
#include "scene/member/MappedObject.h"
#include "scene/ports/ImageCache.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/ports/UiServices.h"
#include "scene/project/QuendSceneManager.h"
#include "tests/support/EachCase.h"

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace qx::test {
namespace {

class RecordingUi : public UiServices {
public:
    void showMessageBox(const char* text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

// Services whose Set-Up run and start-up dialog each test scripts; every call is logged.
class ScriptedServices : public ApplicationServices {
public:
    std::function<int32_t(EffectApplication&)> setup;
    bool startupMakesScene = true;
    std::vector<std::string> log;

    void runStartupDialog(EffectApplication& app) override {
        log.push_back("startup");
        if (startupMakesScene) ApplicationServices::runStartupDialog(app);
    }
    int32_t runSetupWindow(EffectApplication& app) override {
        log.push_back("setup");
        return setup ? setup(app) : 1;
    }
    void pushViewerCamera(EffectApplication& app, SceneX* s) override { log.push_back("pushCamera " + who(app, s)); }
    void popViewerCamera(EffectApplication& app, SceneX* s) override { log.push_back("popCamera " + who(app, s)); }
    void pushLights(EffectApplication& app, SceneX* s) override { log.push_back("pushLights " + who(app, s)); }
    void popLights(EffectApplication& app, SceneX* s) override { log.push_back("popLights " + who(app, s)); }
    void selectSet(EffectApplication&, int32_t set) override { log.push_back("selectSet " + std::to_string(set)); }
    void refreshPanel(EffectApplication&) override { log.push_back("refreshPanel"); }

    static std::string who(EffectApplication& app, SceneX* s) {
        return s == app.ecwPushed() ? "ecw" : s == app.setupPushed() ? "setup" : "?";
    }
};

class CountingCache : public ImageCache {
public:
    FloatImage* findOrLoad(const char*) override { return nullptr; }
    void clearFileImages() override { ++fileClears; }
    void clearNamedImages() override { ++namedClears; }
    int32_t fileClears = 0, namedClears = 0;
};

class ApplicationTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        previousUi = &uiServices();
        setUiServices(&ui);
        setApplicationServices(&services);
        startHost(13, 0);
    }
    void TearDown() override {
        setApplicationServices(nullptr);
        setUiServices(nullptr);
        HostTest::TearDown();
    }
    EffectApplication* applicationOf(const qxhost::Instance& instance) {
        SequenceRecord record;
        std::memcpy(&record, host->heap().bytes(instance.sequence).data(), sizeof record);
        return record.application;
    }
    RecordingUi ui;
    UiServices* previousUi = nullptr;
    ScriptedServices services;
};

TEST_F(ApplicationTest, SetupOfANewInstanceRunsTheStartupDialogAndFillsBothPushedScenes) {
    qxhost::Instance a;
    setUpInstance(a);
    const std::vector<std::string> expected = {"startup",        "selectSet 0",      "pushCamera setup",
                                               "pushCamera ecw", "pushLights setup", "pushLights ecw"};
    EXPECT_EQ(services.log, expected);
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, a), PF_Err_NONE);
}

TEST_F(ApplicationTest, AStartupDialogLeftWithoutASceneGives512) {
    services.startupMakesScene = false;
    qxhost::Instance a;
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETUP, a), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(a.sequence, nullptr);
    EXPECT_EQ(liveRecordCount(), 0);
    EXPECT_EQ(Application::liveCount(), 0);
    EXPECT_EQ(host->heap().liveCount(), 0);
}

TEST_F(ApplicationTest, TheSetupRunSwapsCamerasAndLightsThroughThePushedScenes) {
    qxhost::Instance a;
    setUpInstance(a);
    services.log.clear();
    EXPECT_EQ(host->call(PF_Cmd_DO_DIALOG, a), PF_Err_NONE);
    const std::vector<std::string> expected = {
        "pushCamera ecw",   "pushLights ecw",   "popCamera setup", "popLights setup", "setup",
        "pushCamera setup", "pushLights setup", "popCamera ecw",   "popLights ecw",   "refreshPanel"};
    EXPECT_EQ(services.log, expected);
    EXPECT_TRUE(ui.messages.empty());

    // Closed with Cancel: nothing is saved for the next run; with the composition camera on, the panel's camera
    // is not saved either, yet put back.
    applicationOf(a)->useCompCamera = true;
    services.log.clear();
    services.setup = [](EffectApplication&) { return 0; };
    EXPECT_EQ(host->call(PF_Cmd_DO_DIALOG, a), PF_Err_NONE);
    const std::vector<std::string> cancelled = {"pushLights ecw", "popCamera setup", "popLights setup", "setup",
                                                "popCamera ecw",  "popLights ecw",   "refreshPanel"};
    EXPECT_EQ(services.log, cancelled);
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, a), PF_Err_NONE);
}

// While the composition drives the camera or the lights, the stored project holds the ones the Set-Up window keeps.
TEST_F(ApplicationTest, AFlattenStoresTheSetupWindowsCameraAndLightsWhileTheCompositionDrivesThem) {
    const struct {
        bool camera, lights;
        std::vector<std::string> log;
    } cases[] = {{false, false, {}},
                 {true, false, {"popCamera setup"}},
                 {false, true, {"popLights setup"}},
                 {true, true, {"popCamera setup", "popLights setup"}}};
    qxhost::Instance a;
    setUpInstance(a);
    for (const auto& c : cases) {
        applicationOf(a)->useCompCamera = c.camera;
        applicationOf(a)->useCompLights = c.lights;
        services.log.clear();
        ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_FLATTEN, a), PF_Err_NONE);
        EXPECT_EQ(services.log, c.log) << c.camera << c.lights;
        ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_RESETUP, a), PF_Err_NONE);
    }
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, a), PF_Err_NONE);
}

// Every call on a live instance gives new objects its preferred hard-shading angle in whole degrees.
TEST_F(ApplicationTest, EachCallTakesTheInstancesHardShadingAngleInWholeDegrees) {
    qxhost::Instance a;
    setUpInstance(a);
    applicationOf(a)->preferences().hardShadingAngle = 37.9;
    MappedObject::setDefaultHardShadingAngle(20.0);
    EXPECT_EQ(host->call(PF_Cmd_FRAME_SETUP, a), PF_Err_NONE);
    EXPECT_EQ(MappedObject::defaultHardShadingAngle(), 37.0);
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, a), PF_Err_NONE);
    MappedObject::setDefaultHardShadingAngle(20.0);
}

struct RunErrorCase {
    const char* what;
    std::function<void()> raise;
    const char* message;
};

TEST_F(ApplicationTest, ErrorsInsideTheSetupRunAreShownAndTheHostGetsZero) {
    qxhost::Instance a;
    setUpInstance(a);
    const RunErrorCase cases[] = {
        {"allocation failure", [] { throw std::bad_alloc(); }, "Not enough memory to complete operation."},
        {"internal error", [] { throw eQuendError{208}; }, "Fatal Quendrix error (208) occurred during operation."},
        {"image-layout error", [] { throw eBaseError{101}; }, "Fatal Quendrix error (101) occurred during operation."},
        // The window layer could not go on: told with its reason, never as a shortage of memory.
        {"window-layer failure", [] { throw win32::driver::ScriptFailure("the X display was lost"); },
         "The operation could not be completed.\nthe X display was lost"},
    };
    for (const RunErrorCase& c : cases) {
        ui.messages.clear();
        services.log.clear();
        services.setup = [&c](EffectApplication&) -> int32_t {
            c.raise();
            return 1;
        };
        EXPECT_EQ(host->call(PF_Cmd_DO_DIALOG, a), PF_Err_NONE) << c.what;
        EXPECT_EQ(ui.messages, std::vector<std::string>{c.message}) << c.what;
        // The panel gets its own camera and lights back whatever happened.
        ASSERT_GE(services.log.size(), 2u);
        EXPECT_EQ(services.log[services.log.size() - 3], "popCamera ecw") << c.what;
        EXPECT_EQ(services.log[services.log.size() - 2], "popLights ecw") << c.what;
    }
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, a), PF_Err_NONE);
}

// The host keeps what a Set-Up run made only when the person ended it with Ok: the answer to the dialog says so, and
// only for that run, whether the host opened the window or the panel's Set-Up button did.
TEST_F(ApplicationTest, TheHostIsToldWhichSetupRunsEndedWithOk) {
    struct OkCase {
        const char* what;
        PF_Cmd cmd;
        std::function<int32_t(EffectApplication&)> run;
        bool ok;
    };
    // A panel whose Set-Up button runs the window, as the real panel does on a click.
    struct ButtonGlue : HostGlue {
        PF_Err handlePanelEvent(PF_InData*, PF_OutData*, PF_ParamDef*[], PF_LayerDef*, PF_EventExtra* e) override {
            if (e->e_type == PF_Event_DO_CLICK) (void)currentEffectApplication()->run();
            return PF_Err_NONE;
        }
    } glue;
    setHostGlue(&glue);
    const OkCase cases[] = {
        {"Ok", PF_Cmd_DO_DIALOG, [](EffectApplication&) { return 1; }, true},
        {"Cancel", PF_Cmd_DO_DIALOG, [](EffectApplication&) { return 0; }, false},
        {"a run that failed", PF_Cmd_DO_DIALOG, [](EffectApplication&) -> int32_t { throw std::bad_alloc(); },
         false},
        {"Ok from the panel", PF_Cmd_EVENT, [](EffectApplication&) { return 1; }, true},
        {"Cancel from the panel", PF_Cmd_EVENT, [](EffectApplication&) { return 0; }, false},
    };
    qxhost::Instance a;
    setUpInstance(a);
    eachCase(cases, [&](const OkCase& c) {
        services.setup = c.run;
        PF_EventExtra click{};
        click.e_type = PF_Event_DO_CLICK;
        ASSERT_EQ(host->call(c.cmd, a, c.cmd == PF_Cmd_EVENT ? &click : nullptr), PF_Err_NONE);
        EXPECT_EQ((host->out().out_flags & PF_OutFlag_FORCE_RERENDER) != 0, c.ok);
        // A later call that ran no window is no Ok.
        PF_EventExtra draw{};
        draw.e_type = PF_Event_DRAW;
        ASSERT_EQ(host->call(PF_Cmd_EVENT, a, &draw), PF_Err_NONE);
        EXPECT_EQ(host->out().out_flags & PF_OutFlag_FORCE_RERENDER, 0);
    });
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, a), PF_Err_NONE);
    setHostGlue(nullptr);
}

// A host with no message box of its own (the test host) has its report shown by the effect before the call's own
// work: before the Set-Up window opens again after a failed save, before the panel draws. Calls without a report show
// nothing.
TEST_F(ApplicationTest, TheHostsReportIsShownBeforeTheCallsOwnWork) {
    qxhost::Instance a;
    setUpInstance(a);
    std::vector<std::string> seenByRun;
    services.setup = [&](EffectApplication&) {
        seenByRun = ui.messages;
        return 1;
    };
    host->report = "The project could not be saved:\ncannot write 'p.ktp.saving': Operation not permitted";
    ASSERT_EQ(host->call(PF_Cmd_DO_DIALOG, a), PF_Err_NONE);
    EXPECT_EQ(seenByRun, std::vector<std::string>{host->report});
    EXPECT_EQ(ui.messages, std::vector<std::string>{host->report});

    ui.messages.clear();
    PF_EventExtra draw{};
    draw.e_type = PF_Event_DRAW;
    ASSERT_EQ(host->call(PF_Cmd_EVENT, a, &draw), PF_Err_NONE);
    EXPECT_EQ(ui.messages, std::vector<std::string>{host->report});

    host->report.clear();
    ui.messages.clear();
    ASSERT_EQ(host->call(PF_Cmd_DO_DIALOG, a), PF_Err_NONE);
    ASSERT_EQ(host->call(PF_Cmd_EVENT, a, &draw), PF_Err_NONE);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, a), PF_Err_NONE);
}

TEST_F(ApplicationTest, WithoutASetupWindowTheRunSaysSo) {
    setApplicationServices(nullptr);
    qxhost::Instance a;
    setUpInstance(a);
    EXPECT_EQ(host->call(PF_Cmd_DO_DIALOG, a), PF_Err_NONE);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Fatal Quendrix error (210) occurred during operation."});
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, a), PF_Err_NONE);
}

TEST_F(ApplicationTest, TheSetupRunKeepsTheWireframeChoiceOfThePanel) {
    qxhost::Instance a;
    setUpInstance(a);
    RenderViewPort& view = applicationOf(a)->sceneManager()->renderView();
    const struct { uint8_t before, setTo, after; } cases[] = {{0, 1, 0}, {2, 0, 2}, {1, 0, 2}, {2, 1, 1}, {0, 0, 0}};
    for (const auto& c : cases) {
        view.drawState.lightingMode = c.before;
        services.setup = [&](EffectApplication&) {
            view.drawState.lightingMode = c.setTo;
            return 1;
        };
        EXPECT_EQ(host->call(PF_Cmd_DO_DIALOG, a), PF_Err_NONE);
        EXPECT_EQ(view.drawState.lightingMode, c.after) << int(c.before) << " -> " << int(c.setTo);
    }
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, a), PF_Err_NONE);
}

TEST_F(ApplicationTest, SharedImagesGoWithTheLastInstanceOnly) {
    CountingCache cache;
    ImageCache* previous = setImageCache(&cache);
    qxhost::Instance a, b;
    setUpInstance(a);
    setUpInstance(b);
    EXPECT_EQ(Application::liveCount(), 2);
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, a), PF_Err_NONE);
    EXPECT_EQ(cache.namedClears, 0);
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, b), PF_Err_NONE);
    EXPECT_EQ(cache.namedClears, 1);
    EXPECT_EQ(cache.fileClears, 1);
    EXPECT_EQ(Application::liveCount(), 0);
    setImageCache(previous);
}

TEST_F(ApplicationTest, EachCallMakesItsInstancesApplicationCurrent) {
    qxhost::Instance a, b;
    setUpInstance(a);
    setUpInstance(b);
    EXPECT_EQ(&currentApplication(), applicationOf(b));
    ASSERT_EQ(host->call(PF_Cmd_FRAME_SETUP, a), PF_Err_NONE);
    EXPECT_EQ(&currentApplication(), applicationOf(a));
    applicationOf(a)->preferences().hardShadingAngle = 33.9;
    ASSERT_EQ(host->call(PF_Cmd_FRAME_SETUP, a), PF_Err_NONE);
    EXPECT_EQ(MappedObject::defaultHardShadingAngle(), 33.0);
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, a), PF_Err_NONE);
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, b), PF_Err_NONE);
    // A deleted application is never left current.
    EXPECT_EQ(currentEffectApplication(), nullptr);
}

} // namespace
} // namespace qx::test

namespace qx::test {

// The Set-Up side's bracket around the run: made current and backed up before the Set-Up camera and lights come
// back, restored after they were saved; a run that fails is ended as Cancel before the panel's camera returns.
class BracketingServices : public ScriptedServices {
public:
    void beginSetupRun(EffectApplication&) override { log.push_back("begin"); }
    void endSetupRun(EffectApplication&, bool accepted) override { log.push_back(accepted ? "end ok" : "end cancel"); }
};

TEST_F(ApplicationTest, TheSetupSideIsBracketedAroundTheCameraSwapsAndAFailedRunEndsAsCancel) {
    qxhost::Instance a;
    setUpInstance(a);
    BracketingServices bracketing;
    setApplicationServices(&bracketing);
    EXPECT_EQ(host->call(PF_Cmd_DO_DIALOG, a), PF_Err_NONE);
    const std::vector<std::string> ok = {
        "pushCamera ecw",  "pushLights ecw",   "begin",  "popCamera setup", "popLights setup",
        "setup",           "pushCamera setup", "pushLights setup", "end ok", "popCamera ecw",
        "popLights ecw",   "refreshPanel"};
    EXPECT_EQ(bracketing.log, ok);

    bracketing.log.clear();
    bracketing.setup = [](EffectApplication&) -> int32_t { throw eQuendError{208}; };
    EXPECT_EQ(host->call(PF_Cmd_DO_DIALOG, a), PF_Err_NONE);
    const std::vector<std::string> failed = {"pushCamera ecw", "pushLights ecw", "begin",         "popCamera setup",
                                             "popLights setup", "setup",         "end cancel",    "popCamera ecw",
                                             "popLights ecw",  "refreshPanel"};
    EXPECT_EQ(bracketing.log, failed);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Fatal Quendrix error (208) occurred during operation."});
    setApplicationServices(&services);
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, a), PF_Err_NONE);
}

} // namespace qx::test
