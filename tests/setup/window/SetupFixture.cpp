/*
 * Runs the module inside the test process against a test host and gives tests access to what it
 * builds. SetUp clears the state that tests share in the process, then starts the module and
 * creates the host; startInstance sends the setup commands in the order global, parameters,
 * sequence; TearDown sets the instance down, checks the host's memory handles and clears the state
 * again. The accessors all start from the application pointer in the sequence record, so they need
 * a successful startInstance. Modal runs are scripted by steps and messages queued before the loop
 * that takes them.
 */
#include "tests/setup/window/SetupFixture.h"

#include "host/Application.h"
#include "host/EffectMain.h"
#include "host/EffectParams.h"
#include "host/HostCallState.h"
#include "host/HostGlue.h"
#include "host/SequenceData.h"
#include "kt/window/ModalLoop.h"
#include "kt/window/ktEvent.h"
#include "platform/win32/Constants.h"
#include "platform/win32/Desktop.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/User.h"
#include "scene/io/HostHandles.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/app/SetupServices.h"
#include "setup/app/SetupSide.h"
#include "setup/viewer/QuendViewerWindow.h"
#include "setup/viewer/ViewerParts.h"
#include "setup/window/SetupMainWindow.h"
#include "setup/window/SetupPages.h"
#include "tests/setup/kit/KitApplication.h"

#include <algorithm>
#include <cstring>

namespace qx::test {

namespace {

// The slot's value is the index into the table, so the names must stay in the order of
// SetupPageSlot and a new slot needs a name here.
const char* slotName(SetupPageSlot slot) {
    static const char* names[] = {"presets",  "object",   "lights",       "palette",   "shape",
                                  "imported", "material", "objectStyles", "lightEdit", "lightingStyles"};
    return names[static_cast<int32_t>(slot)];
}

// A page that only records what the window asks of it.
class RecordingPage : public SetupPage {
public:
    RecordingPage(SetupPageSlot slot, const ktRect& rect, ktWindow* parent)
        : slot_(slot), window_(std::make_unique<ktWindow>(rect, parent, slotName(slot), true, false, false)) {
        window_->create();
    }
    ktWindow* window() override { return window_.get(); }
    void command(int32_t id, int32_t value) override {
        log("command " + std::to_string(id) + " " + std::to_string(value));
    }
    // The log tells a call with a camera from one with null, so tests can check which of the two
    // the window made.
    void modeEntered(CameraX* camera) override { log(camera != nullptr ? "modeEntered camera" : "modeEntered"); }
    void syncFromScene() override { log("syncFromScene"); }
    void sceneChanged(int32_t kind) override { log("sceneChanged " + std::to_string(kind)); }
    void shown() override { log("shown"); }
    void resetShadows() override { log("resetShadows"); }

private:
    // All pages write to one log, which keeps the order of calls across different pages.
    void log(const std::string& what) { pageLog().push_back(std::string(slotName(slot_)) + " " + what); }

    SetupPageSlot slot_;
    std::unique_ptr<ktWindow> window_;
};

// The test host's memory handles as the scene model uses them.
class HeapHandles : public HostHandles {
public:
    // The heap is only borrowed and must outlive this object.
    explicit HeapHandles(qxhost::HandleHeap& heap) : heap_(heap) {}
    void* lock(HostHandle h) override { return heap_.lock(h); }
    void unlock(HostHandle h) override { heap_.unlock(h); }
    int32_t size(HostHandle h) override { return static_cast<int32_t>(heap_.size(h)); }
    // Reduces the heap's error codes to 0 for success and -1 for any failure.
    int32_t resize(int32_t newSize, HostHandle* h) override {
        return heap_.resize(static_cast<uint64_t>(newSize), h) == PF_Err_NONE ? 0 : -1;
    }

private:
    qxhost::HandleHeap& heap_;
};

} // namespace

std::vector<std::string>& pageLog() {
    static std::vector<std::string> log;
    return log;
}

void SetupWindowTest::SetUp() {
    // This state belongs to the process, not to the fixture, so it is cleared before the module
    // starts and nothing from an earlier test reaches this one.
    win32::resetDesktop();
    resetModalState();
    kit::resetSetupState();
    resetHostCallState();
    resetSequenceState();
    resetParamNames();
    moduleStartup();
    installSetupSide(services);
    pageLog().clear();
    host = std::make_unique<qxhost::TestHost>(&effectMain);
}

void SetupWindowTest::startInstance(int16_t hostMajor) {
    for (int32_t i = 0; i < kSetupPageSlotCount; ++i) {
        const auto slot = static_cast<SetupPageSlot>(i);
        if (std::find(missing_.begin(), missing_.end(), slot) != missing_.end()) continue;
        // The slot is captured by value because the factory is called after this loop's variable
        // is gone.
        services.pageFactories().set(slot, [slot](const ktRect& r, ktWindow* parent) {
            return std::make_unique<RecordingPage>(slot, r, parent);
        });
    }
    host->version = {hostMajor, 0};
    // A failed ASSERT leaves only this function; the test's own body goes on after it.
    ASSERT_EQ(host->call(PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    ASSERT_EQ(host->call(PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_SETUP, instance), PF_Err_NONE);
    ASSERT_NE(instance.sequence, nullptr);
    // Set only once the sequence handle exists, so that TearDown sends no setdown for an instance
    // that was never set up.
    started = true;
    app().sceneManager();
    setCurrentApplication(&app());
    // Drops what the pages logged during setup, so that a test's log begins with its own actions.
    pageLog().clear();
}

void SetupWindowTest::TearDown() {
    if (started) {
        EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, instance), PF_Err_NONE);
    }
    // Checked after the setdown, which is the module's last chance to unlock its handles. The
    // message is evaluated only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(host->lockLeaks().empty()) << host->lockLeaks().front();
    EXPECT_TRUE(host->heap().misuse().empty()) << host->heap().misuse().front();
    host.reset();
    resetSequenceState();
    setHostGlue(nullptr);
    kit::resetSetupState();
    resetModalState();
    win32::resetDesktop();
}

EffectApplication& SetupWindowTest::app() {
    // The record is read anew on each call, so the answer follows the handle's present contents.
    const std::vector<uint8_t> bytes = host->heap().bytes(instance.sequence);
    SequenceRecord record{};
    std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
    return *record.application;
}

SetupSide& SetupWindowTest::side() {
    return *setupSideOf(app());
}

SetupMainWindow& SetupWindowTest::window() {
    return side().window();
}

SceneX& SetupWindowTest::scene() {
    return *app().scene();
}

// Writes the project into a temporary handle, copies the bytes out before disposing of it, and
// cuts the text at the first zero byte. Without a zero byte the whole content is returned.
std::string SetupWindowTest::projectText() {
    HeapHandles handles(host->heap());
    PF_Handle h = host->heap().newHandle(SetupMainWindow::kBackupSize);
    EXPECT_EQ(app().sceneManager()->writeToHandle(handles, h, 0, true, true), 0);
    std::vector<uint8_t> bytes = host->heap().bytes(h);
    host->heap().dispose(h);
    std::string text(bytes.begin(), bytes.end());
    // The handle may be longer than the text it holds.
    return text.substr(0, text.find('\0'));
}

PF_Err SetupWindowTest::runSetup(std::vector<std::function<void()>> steps) {
    // The steps are queued first because the dialog call blocks until its modal loop has ended.
    for (auto& step : steps) win32::driver::whenIdle(std::move(step));
    const PF_Err result = host->call(PF_Cmd_DO_DIALOG, instance);
    // Makes this instance's application current again for the code the test calls directly
    // afterwards, outside a host call.
    setCurrentApplication(&app());
    return result;
}

void SetupWindowTest::press(int32_t buttonId, bool ctrl) {
    // Ctrl stays held until the test lets it go: the click is handled when the loop takes it.
    if (ctrl) win32::driver::keyDown(win32::VK_CONTROL);
    postCommand(window().handle(), buttonId, 0);
}

void postCommand(win32::HWND window, int32_t id, int32_t value) {
    // Posting returns at once, and the message waits until a message loop takes it, so its effects
    // cannot be checked right after this call.
    win32::PostMessageA(window, kNotifyMessage, static_cast<win32::WPARAM>(id), static_cast<win32::LPARAM>(value));
}

} // namespace qx::test
