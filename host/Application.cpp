#include "host/Application.h"

#include "host/ApplicationParts.h"
#include "host/ApplicationServices.h"
#include "kt/window/ModalLoop.h"
#include "platform/win32/InputDriver.h"
#include "scene/core/Diagnostics.h"
#include "scene/core/SystemErrors.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/ports/UiServices.h"
#include "scene/project/QuendSceneManager.h"

#include <cstdio>
#include <new>
#include <string>

namespace qx {

namespace {

// The Set-Up run keeps a small block it frees before showing an error, so the message box can be built even when
// memory ran out.
constexpr size_t kEmergencyReserve = 1000;
std::unique_ptr<char[]> gReserve;

int32_t gLiveApplications = 0;

} // namespace

std::string windowFailureText(const std::exception& e) {
    return std::string(kWindowFailureText) + "\n" + e.what();
}

void formatInternalError(char* out, int32_t size, int32_t code) {
    std::snprintf(out, static_cast<size_t>(size), "Fatal Quendrix error (%d) occurred during operation.", code);
}

Application::Application() : preferences_(std::make_unique<PreferenceValues>()) {
    ++gLiveApplications;
}

Application::~Application() {
    bins_.reset();
    // The image caches hold images every instance shares (among them the layer-map placeholder): they go with the
    // last instance, never from under another one.
    if (--gLiveApplications == 0) releaseImageCaches();
    if (&currentApplication() == this) setCurrentApplication(nullptr);
}

int32_t Application::liveCount() {
    return gLiveApplications;
}

bool Application::init() {
    ApplicationParts& parts = applicationParts();
    uiStrings_ = parts.installStrings();
    // Loaded once per process; a second call leaves what is there. The preview scene's ball needs the library.
    (void)createBuiltinImages();
    std::unique_ptr<PreferenceValues> preferences = parts.createPreferences();
    if (preferences) preferences_ = std::move(preferences);
    sceneManager_ = std::make_unique<QuendSceneManager>();
    bins_ = parts.createBins();
    return true;
}

int32_t Application::binEntryCount(BinKind kind) {
    return bins_ ? bins_->binEntryCount(kind) : 0;
}

BinEntry Application::binEntry(BinKind kind, int32_t i) {
    return bins_ ? bins_->binEntry(kind, i) : BinEntry{};
}

Serializable* Application::makeBinBlock(BinKind kind, SceneX* owner) {
    return bins_ ? bins_->makeBinBlock(kind, owner) : nullptr;
}

void Application::clearBin(BinKind kind) {
    if (bins_) bins_->clearBin(kind);
}

Serializable* Application::binManager(BinKind kind) {
    return bins_ ? bins_->binManager(kind) : nullptr;
}

int32_t Application::run() {
    gReserve.reset(new char[kEmergencyReserve]);
    int32_t result = 0;
    try {
        result = runSetup();
    } catch (const eQuendError& e) {
        char text[128];
        formatInternalError(text, sizeof text, e.code);
        reportError(text, true);
        result = 100;
    } catch (const eBaseError& e) {
        // An image-layout error is an internal fault, not a shortage of memory.
        char text[128];
        formatInternalError(text, sizeof text, e.code);
        reportError(text, true);
        result = 100;
    } catch (const win32::driver::ScriptFailure& e) {
        // The window layer could not go on (a wait with no display left to end it): said as it is, never as a
        // shortage of memory. The run has ended as Cancel ends it.
        const std::string text = windowFailureText(e);
        reportError(text.c_str(), true);
        result = 100;
    } catch (...) {
        reportError(kOutOfMemoryText, true);
        result = 100;
    }
    gReserve.reset();
    if (result == 1) runEndedWithOk_ = true;
    return result;
}

bool Application::takeRunEndedWithOk() {
    const bool ok = runEndedWithOk_;
    runEndedWithOk_ = false;
    return ok;
}

void Application::reportError(const char* text, bool fatal) {
    gReserve.reset();
    try {
        uiServices().showMessageBox(text);
    } catch (const win32::driver::ScriptFailure&) {
        // No message box can be shown (the display is gone): the text is not lost. A test's strict script wants
        // to hear of the box it did not answer.
        if (win32::driver::strictModals()) throw;
        diagErr("%s\n", text);
    }
    // The text went to the error sink above; whether a window also showed it changes nothing here.
    if (fatal) (void)handleFatalError();
}

int32_t Application::runStartupDialog() {
    if (auto* effect = dynamic_cast<EffectApplication*>(this)) applicationServices().runStartupDialog(*effect);
    return sceneManager_ && sceneManager_->scene() != nullptr ? 0 : -1;
}

EffectApplication::EffectApplication() {
    setCurrentApplication(this);
}

EffectApplication::~EffectApplication() {
    if (setupSide_) setupSide_->releasePanel();
    setupPushed_.reset();
    ecwPushed_.reset();
    setupSide_.reset();
    bins_.reset();
    sceneManager_.reset();
}

bool EffectApplication::init() {
    Application::init();
    setupSide_ = applicationParts().createSetupSide(*this);
    ecwPushed_ = std::make_unique<SceneX>(kEcwPushedName);
    setupPushed_ = std::make_unique<SceneX>(kSetupPushedName);
    return true;
}

ViewerPort* EffectApplication::setupViewer() {
    return setupSide_ ? setupSide_->setupViewer() : nullptr;
}

ViewerPort* EffectApplication::panelViewer() {
    return setupSide_ ? setupSide_->panelViewer() : nullptr;
}

ViewerPort* EffectApplication::currentViewer() {
    return setupSide_ ? setupSide_->currentViewer() : nullptr;
}

void EffectApplication::request(SetupRequest what, SceneX* target, int32_t argument) {
    if (setupSide_ && setupSide_->request(what, target, argument)) return;
    Application::request(what, target, argument);
}

SceneX* EffectApplication::scene() const {
    return sceneManager_ ? sceneManager_->scene() : nullptr;
}

int32_t EffectApplication::runSetup() {
    ApplicationServices& services = applicationServices();
    if (!useCompCamera) services.pushViewerCamera(*this, ecwPushed_.get());
    if (!useCompLights) services.pushLights(*this, ecwPushed_.get());
    int32_t result = 0;
    bool ending = false;
    try {
        services.beginSetupRun(*this);
        // The Set-Up viewer is current now: it gets its own camera and lights of the last Ok.
        services.popViewerCamera(*this, setupPushed_.get());
        services.popLights(*this, setupPushed_.get());
        result = services.runSetupWindow(*this);
        if (result == 1) {
            services.pushViewerCamera(*this, setupPushed_.get());
            services.pushLights(*this, setupPushed_.get());
        }
        ending = true;
        services.endSetupRun(*this, result == 1);
    } catch (...) {
        // A run that fails leaves the project as Cancel would, and the panel keeps its own camera and lights.
        if (!ending) {
            try {
                services.endSetupRun(*this, false);
            } catch (...) {
                // The first error is the one reported.
            }
        }
        services.popViewerCamera(*this, ecwPushed_.get());
        services.popLights(*this, ecwPushed_.get());
        throw;
    }
    services.popViewerCamera(*this, ecwPushed_.get());
    services.popLights(*this, ecwPushed_.get());
    return result;
}

EffectApplication* currentEffectApplication() {
    return dynamic_cast<EffectApplication*>(&currentApplication());
}

} // namespace qx
