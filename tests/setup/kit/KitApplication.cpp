/*
 * Builds the process-wide surroundings a Set-Up test needs and takes them down again. The
 * constructor clears old state, registers shapes and render ports, fills the plug-in folder and
 * installs the parts before the application is made and initialised, and a new scene comes last.
 * The destructor goes the other way, application first. Nested applications share one installed
 * state through a live count, and the accessors throw when what they promise is absent.
 */
#include "tests/setup/kit/KitApplication.h"

#include "host/Application.h"
#include "host/ApplicationParts.h"
#include "host/ApplicationServices.h"
#include "platform/win32/Desktop.h"
#include "render/frontend/RenderView.h"
#include "scene/doc/SceneX.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/ports/UiServices.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/app/SetupApplicationParts.h"
#include "setup/prefs/QuendPreferences.h"
#include "shapes/ShapeClasses.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qx::kit {

void resetSetupState() {
    setApplicationParts(nullptr);
    setApplicationServices(nullptr);
    setCurrentApplication(nullptr);
    resetHeadlessApplication();
    resetProjectState();
}

namespace {

// Kit applications alive; the process-wide state is reset around the outermost one, so a second application in a
// test shares what the first installed.
int32_t gLiveKitApplications = 0;

} // namespace

KitApplication::KitApplication(KitOptions options) : headlessWindows_(options.headlessWindows) {
    if (gLiveKitApplications++ == 0) resetSetupState();
    // Unlike the shared state, the desktop is reset for every application that asks for it, nested
    // or not, which also affects windows an outer one has open.
    if (headlessWindows_) win32::resetDesktop();
    registerShapeClasses();
    // The document renders through the renderer's own render view, as in the module.
    installRenderPorts();
    for (const auto& [relative, source] : options.pluginFiles) plugin_.copyInto(relative, testData(source));
    if (options.parts != nullptr)
        setApplicationParts(options.parts);
    else
        installSetupApplicationParts();
    app_ = std::make_unique<EffectApplication>();
    app_->init();
    if (options.withScene) {
        EXPECT_EQ(app_->sceneManager()->newScene(nullptr, false), 0);
    }
}

KitApplication::~KitApplication() {
    // The application goes first, while the parts and services it was made with are still
    // installed.
    app_.reset();
    if (--gLiveKitApplications == 0) resetSetupState();
    if (headlessWindows_) win32::resetDesktop();
}

QuendPreferences& KitApplication::preferences() {
    // Casting the pointer gives null on a mismatch, so the error can name the problem where a
    // reference cast would throw bad_cast.
    auto* prefs = dynamic_cast<QuendPreferences*>(&app_->preferences());
    if (prefs == nullptr) throw std::logic_error("the application holds no QuendPreferences");
    return *prefs;
}

QuendSceneManager& KitApplication::document() {
    return *app_->sceneManager();
}

SceneX& KitApplication::scene() {
    SceneX* scene = app_->scene();
    if (scene == nullptr) throw std::logic_error("the project document holds no scene");
    return *scene;
}

void KitApplication::makeCurrent() {
    setCurrentApplication(app_.get());
}

} // namespace qx::kit
