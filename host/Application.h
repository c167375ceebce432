// Application and EffectApplication: the root object of one effect instance. It owns the instance's preferences,
// its project document (scene, light-bin scene, render view) and the two pushed-state scenes that keep the panel's
// and the Set-Up window's cameras and lights apart; the Set-Up window, the bins and the panel are reached through
// ApplicationServices. The live sequence record owns the application; every host call makes its instance's
// application current, and the scene model reaches it through currentApplication().
//
//     auto* app = new EffectApplication();   // becomes current
//     app->init();
//     app->run();                            // the Set-Up run with its error reporting
//     delete app;                            // at sequence set-down
#pragma once

#include "scene/ports/ApplicationPort.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace qx {

class ApplicationBins;
class ApplicationSetupSide;
class QuendSceneManager;
class SceneX;

class Application : public ApplicationPort {
public:
    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Installs the interface texts, builds the built-in images, the preferences (with their preview scene and custom
    // edges) and the project document (no scene yet). Raises the allocation failure.
    virtual bool init();
    // The Set-Up run with its 1000-byte reserve: its result, or 100 after an error was reported.
    virtual int32_t run();
    // Whether a run ended with Ok since this was last asked (the host keeps what such a run made); asking clears it.
    bool takeRunEndedWithOk();
    virtual int32_t runSetup() = 0;
    // Frees the reserve, shows text in a plain message box, then (fatal) handleFatalError.
    virtual void reportError(const char* text, bool fatal);
    virtual bool handleFatalError() { return false; }
    // 0 when the project document holds a scene afterwards, else -1.
    virtual int32_t runStartupDialog();

    PreferenceValues& preferences() override { return *preferences_; }
    int32_t binEntryCount(BinKind kind) override;
    BinEntry binEntry(BinKind kind, int32_t i) override;
    Serializable* makeBinBlock(BinKind kind, SceneX* owner) override;
    void clearBin(BinKind kind) override;
    Serializable* binManager(BinKind kind) override;
    // The bins, null until init made them (or when no bins are installed).
    ApplicationBins* bins() const { return bins_.get(); }
    QuendSceneManager* document() override { return sceneManager_.get(); }
    QuendSceneManager* sceneManager() const { return sceneManager_.get(); }

    // Applications alive in the process: the images the module shares among instances are freed with the last.
    static int32_t liveCount();

protected:
    // Declared first so it goes last: the texts outlive every page and dialog the application owns.
    std::shared_ptr<void> uiStrings_;
    // Plain factory values until init asks the Set-Up side for the application's own preferences.
    std::unique_ptr<PreferenceValues> preferences_;
    std::unique_ptr<QuendSceneManager> sceneManager_;
    // The swatches name members of the document's scenes: the bins go before the document.
    std::unique_ptr<ApplicationBins> bins_;
    bool runEndedWithOk_ = false;
};

class EffectApplication : public Application {
public:
    static constexpr const char* kEcwPushedName = "## ECW Pushed stuff ##";
    static constexpr const char* kSetupPushedName = "## SetupWin Pushed stuff ##";

    // Becomes the current application.
    EffectApplication();
    ~EffectApplication() override;

    bool init() override;
    int32_t runSetup() override;

    // The viewers and the document's requests go to the Set-Up side when there is one.
    ViewerPort* setupViewer() override;
    ViewerPort* panelViewer() override;
    ViewerPort* currentViewer() override;
    void request(SetupRequest what, SceneX* scene, int32_t argument) override;
    ApplicationSetupSide* setupSide() const { return setupSide_.get(); }

    SceneX* ecwPushed() const { return ecwPushed_.get(); }
    SceneX* setupPushed() const { return setupPushed_.get(); }
    // The main scene of the project document, or null.
    SceneX* scene() const;

    bool useCompCamera = false;
    bool useCompLights = false;

private:
    // Declared before the pushed scenes so that the window and the selection go after them; the panel is released
    // first by the destructor.
    std::unique_ptr<ApplicationSetupSide> setupSide_;
    std::unique_ptr<SceneX> ecwPushed_;
    std::unique_ptr<SceneX> setupPushed_;
};

// The application of the instance being served, when it is an effect application; else null.
EffectApplication* currentEffectApplication();

// Formats the text main and the Set-Up run show for an internal error code.
void formatInternalError(char* out, int32_t size, int32_t code);
// What a person is told when the window layer could not run a step: the first line, then the layer's reason.
std::string windowFailureText(const std::exception& e);
constexpr const char* kOutOfMemoryText = "Not enough memory to complete operation.";
constexpr const char* kHostErrorText = "After Effects Plugin error occurred during operation.";

} // namespace qx
