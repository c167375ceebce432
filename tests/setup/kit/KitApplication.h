// The current application of a Set-Up test: an effect application initialised with the Set-Up side's parts (the
// interface texts and QuendPreferences), its project document holding a new scene and rendering through a
// RenderView, and a temporary plug-in folder
// for the start-up file and the custom edges. Optionally a fresh headless desktop for windows. Everything the
// application touches process-wide is reset before and after.
//
//     kit::KitApplication app;                  // current, with the default scene
//     app.preferences().numberUndos;            // the QuendPreferences the project document reads and writes
//     kit::KitApplication bare(kit::KitOptions::noScene());
#pragma once

#include "tests/setup/kit/KitPluginFolder.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qx {
class ApplicationParts;
class EffectApplication;
class QuendPreferences;
class QuendSceneManager;
class SceneX;
} // namespace qx

namespace qx::kit {

struct KitOptions {
    // A new scene from the start-up file of the plug-in folder (the default scene when there is none).
    bool withScene = true;
    // A fresh headless desktop before and after.
    bool headlessWindows = false;
    // Files put into the plug-in folder before the application is made (relative path, source under tests/data).
    std::vector<std::pair<std::string, std::string>> pluginFiles;
    // The parts the application is made with (the bins' tests give theirs); null: the Set-Up side's.
    ApplicationParts* parts = nullptr;

    static KitOptions noScene() {
        KitOptions o;
        o.withScene = false;
        return o;
    }
};

class KitApplication {
public:
    explicit KitApplication(KitOptions options = {});
    ~KitApplication();
    KitApplication(const KitApplication&) = delete;
    KitApplication& operator=(const KitApplication&) = delete;

    EffectApplication& app() { return *app_; }
    QuendPreferences& preferences();
    QuendSceneManager& document();
    // The document's main scene; fails the test when there is none.
    SceneX& scene();
    KitPluginFolder& plugin() { return plugin_; }
    // Makes this application current again (as a host call would).
    void makeCurrent();

private:
    KitPluginFolder plugin_;
    bool headlessWindows_;
    std::unique_ptr<EffectApplication> app_;
};

// Resets what the Set-Up side and the applications keep process-wide: the installed parts, services and sources,
// the headless stand-in's preferences and the project state.
void resetSetupState();

} // namespace qx::kit
