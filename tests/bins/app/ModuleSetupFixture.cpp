/*
 * Drives the module's entry point through a test host, so that a test works on a live instance and
 * its Set-Up window. SetUp clears the process-wide state and creates the host; startInstance must
 * then succeed before the accessors are used, since they all start from the instance's sequence
 * handle. From there runSetup plays steps inside the dialog call and render returns a frame.
 * TearDown sets the instance down and checks the host's memory before clearing the state again.
 */
#include "tests/bins/app/ModuleSetupFixture.h"

#include "bins/app/ModuleSetupSide.h"
#include "host/Application.h"
#include "host/EffectMain.h"
#include "host/EffectParams.h"
#include "host/HostCallState.h"
#include "host/SequenceData.h"
#include "kt/controls/ktButton.h"
#include "kt/window/ModalLoop.h"
#include "kt/window/ktEvent.h"
#include "platform/win32/Desktop.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/User.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/app/SetupSide.h"
#include "setup/window/SetupMainWindow.h"
#include "tests/setup/kit/KitApplication.h"

#include <algorithm>
#include <cstring>

namespace qx::test {

namespace {

constexpr int32_t kFrameWidth = 160;
constexpr int32_t kFrameHeight = 120;

} // namespace

void ModuleSetupTest::SetUp() {
    win32::resetDesktop();
    // The desktop's reset freed the buttons' shared font: a button of this test would get a dead handle and draw in
    // the default face, wider than the boxes are made for.
    ktButton::resetSharedFont();
    resetModalState();
    kit::resetSetupState();
    resetHostCallState();
    resetSequenceState();
    resetParamNames();
    moduleStartup();
    installModuleSetupSide();
    host = std::make_unique<qxhost::TestHost>(&effectMain);
}

// A failed ASSERT leaves only this function, not the calling test. `started` then stays false, and
// TearDown sends no set-down for a sequence that was not fully set up.
void ModuleSetupTest::startInstance() {
    ASSERT_EQ(host->call(PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    ASSERT_EQ(host->call(PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_SETUP, instance), PF_Err_NONE);
    ASSERT_NE(instance.sequence, nullptr);
    started = true;
    setCurrentApplication(&app());
}

void ModuleSetupTest::TearDown() {
    if (started) {
        EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, instance), PF_Err_NONE);
    }
    // Both checks read the host, so they come after the set-down call and before the reset.
    EXPECT_TRUE(host->lockLeaks().empty()) << host->lockLeaks().front();
    EXPECT_TRUE(host->heap().misuse().empty()) << host->heap().misuse().front();
    host.reset();
    resetSequenceState();
    resetModuleSetupSide();
    kit::resetSetupState();
    resetModalState();
    win32::resetDesktop();
}

// Reads the record anew on each call, so the result follows the handle the instance holds now.
EffectApplication& ModuleSetupTest::app() {
    const std::vector<uint8_t> bytes = host->heap().bytes(instance.sequence);
    SequenceRecord record{};
    std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
    return *record.application;
}

SetupSide& ModuleSetupTest::side() {
    return *setupSideOf(app());
}

SetupMainWindow& ModuleSetupTest::window() {
    return side().window();
}

SceneX& ModuleSetupTest::scene() {
    return *app().scene();
}

int32_t ModuleSetupTest::undoLevels() {
    int32_t undoCount = 0;
    int32_t redoCount = 0;
    getUndoState(scene(), undoCount, redoCount);
    return undoCount;
}

PF_Err ModuleSetupTest::runSetup(std::vector<std::function<void()>> steps) {
    // Queued before the call, because DO_DIALOG returns only once the run has ended.
    for (auto& step : steps) win32::driver::whenIdle(std::move(step));
    const PF_Err result = host->call(PF_Cmd_DO_DIALOG, instance);
    setCurrentApplication(&app());
    return result;
}

void ModuleSetupTest::press(int32_t buttonId) {
    // Posted, not sent: the step that presses the button finishes first.
    win32::PostMessageA(window().handle(), kNotifyMessage, static_cast<win32::WPARAM>(buttonId), 0);
}

std::vector<PF_Pixel> ModuleSetupTest::render() {
    host->input.resize(kFrameWidth, kFrameHeight);
    host->output.resize(kFrameWidth, kFrameHeight);
    for (PF_Pixel& p : host->input.pixels) p = PF_Pixel{255, 128, 128, 128};
    // Cleared so that pixels of an earlier render can't pass for this one's.
    for (PF_Pixel& p : host->output.pixels) p = PF_Pixel{0, 0, 0, 0};
    EXPECT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    setCurrentApplication(&app());
    return host->output.pixels;
}

} // namespace qx::test
