// SetupServices: what the application object asks of the Set-Up side, answered with the instance's SetupSide: the
// start-up dialog, the Set-Up run around the application's camera and light swaps, the pushed-state copies of the
// viewer camera and the first seven lights, the panel's refreshes and switches. installSetupSide puts them in place
// with the viewer windows' services (SetupViewerServices) and the host's panel events (SetupHostGlue).
//
//     installSetupSide();   // at module start-up, after moduleStartup()
#pragma once

#include "host/ApplicationServices.h"
#include "setup/app/SetupHostGlue.h"
#include "setup/app/SetupViewerServices.h"

#include <cstdint>

namespace qx {

class SetupServices : public ApplicationServices {
public:
    void runStartupDialog(EffectApplication& application) override;
    void beginSetupRun(EffectApplication& application) override;
    int32_t runSetupWindow(EffectApplication& application) override;
    void endSetupRun(EffectApplication& application, bool accepted) override;
    void pushViewerCamera(EffectApplication& application, SceneX* pushed) override;
    void popViewerCamera(EffectApplication& application, SceneX* pushed) override;
    void pushLights(EffectApplication& application, SceneX* pushed) override;
    void popLights(EffectApplication& application, SceneX* pushed) override;
    void selectSet(EffectApplication& application, int32_t set) override;
    void refreshLightsTab(EffectApplication& application) override;
    void refreshPanel(EffectApplication& application) override;
    void enablePanelCameraControls(EffectApplication& application, bool on) override;
    void enablePanelLightControls(EffectApplication& application, bool on) override;
};

SetupServices& setupServices();

// Installs the Set-Up side's parts, services, host glue and viewer windows.
void installSetupSide();

} // namespace qx
