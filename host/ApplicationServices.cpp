// The one place that holds the services the application object reaches above the host glue.
#include "host/ApplicationServices.h"

#include "host/Application.h"
#include "host/PushedLights.h"
#include "scene/core/SystemErrors.h"
#include "scene/project/QuendSceneManager.h"

namespace qx {

namespace {
ApplicationServices* gServices = nullptr;
}

void ApplicationServices::runStartupDialog(EffectApplication& application) {
    // no path: the default scene, which always opens
    if (QuendSceneManager* document = application.sceneManager()) (void)document->newScene(nullptr, false);
}

int32_t ApplicationServices::runSetupWindow(EffectApplication&) {
    throw eQuendError{kErrorSetupUnavailable};
}

void ApplicationServices::pushLights(EffectApplication& application, SceneX* pushed) {
    qx::pushLights(application.scene(), pushed);
}

void ApplicationServices::popLights(EffectApplication& application, SceneX* pushed) {
    qx::popLights(application.scene(), pushed);
}

ApplicationServices& applicationServices() {
    static ApplicationServices standIn;
    return gServices != nullptr ? *gServices : standIn;
}

void setApplicationServices(ApplicationServices* services) {
    gServices = services;
}

} // namespace qx
