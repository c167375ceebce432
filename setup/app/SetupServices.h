// SetupServices: what the application object and the host glue ask of the Set-Up side, answered with the
// instance's SetupSide: the start-up dialog, the Set-Up run around the application's camera and light swaps, the
// pushed-state copies of the viewer camera and the first seven lights, the panel's refreshes and switches; the
// viewer windows' requests of their pane (mode pages, the panel's set popup); and the host's panel events.
//
//     installSetupSide();   // at module start-up, after moduleStartup()
//
// Later parts that answer more of the viewer windows' requests (swatch drops) derive from SetupViewerServices and
// install their own in its place.
#pragma once

#include "host/ApplicationServices.h"
#include "host/RenderGlue.h"
#include "setup/viewer/QuendViewerWindow.h"

#include <cstdint>
#include <functional>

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

class SetupViewerServices : public ViewerWindowServices {
public:
    bool hasPanel() override;
    void panelSelectSet(int32_t set) override;
    void showMode(int32_t mode, bool paneFlag) override;
    void selectAllVisible() override;
    // The scene through the render view's OpenGL, drawn off screen and copied into the viewer window.
    void drawPreview(ktWindow& window, int32_t mode) override;
};

// The frame render of the host glue, and the panel's draw, click and drag events.
class SetupHostGlue : public RenderGlue {
public:
    PF_Err handlePanelEvent(PF_InData* inData, PF_OutData* outData, PF_ParamDef* params[], PF_LayerDef* output,
                            PF_EventExtra* event) override;
    // The seconds clock of double clicks; tests set their own.
    std::function<int32_t()> secondsClock;
};

SetupServices& setupServices();
SetupViewerServices& setupViewerServices();
SetupHostGlue& setupHostGlue();

// Installs the Set-Up side's parts, services, host glue and viewer windows.
void installSetupSide();

} // namespace qx
