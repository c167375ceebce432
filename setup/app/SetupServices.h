// SetupServices: what the application object asks of the Set-Up side, answered with the instance's SetupSide: the
// start-up dialog, the Set-Up run around the application's camera and light swaps, the pushed-state copies of the
// viewer camera and the first seven lights, the panel's refreshes and switches. They own what the Set-Up side of each
// application hands the viewers it makes: the viewer windows' factory and their requests' answers
// (SetupViewerServices). installSetupSide puts them in place with the host's panel events (SetupHostGlue).
//
//     installSetupSide();   // at module start-up, after moduleStartup()
//     // app->init() makes the application's SetupSide with the installed services' viewerPorts()
#pragma once

#include "host/ApplicationServices.h"
#include "scene/ports/ApplicationPort.h"
#include "setup/app/DisplayUi.h"
#include "setup/app/SetupHostGlue.h"
#include "setup/app/SetupViewerServices.h"
#include "setup/viewer/ViewerParts.h"
#include "setup/window/SetupCommands.h"
#include "setup/window/SetupPages.h"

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

    // What the viewers of the Set-Up sides made under these services are made with: the window layer's viewer
    // windows, viewerServices() and paletteCommands().
    ViewerPorts viewerPorts() { return ViewerPorts{&windows_, &viewerServices(), paletteCommands()}; }
    // The answers to the viewer windows' requests; later parts that answer more of them override it.
    virtual SetupViewerServices& viewerServices() { return viewerServices_; }
    // The commands of the viewers' palette menu, answered by the pages that own the material palette; here none.
    virtual PaletteCommands* paletteCommands() { return nullptr; }
    // The pages' answers to the document's requests that come before every other one (the bins' pages answer a
    // request such as dropping the light editor's swatch before the selection acts on the scene): true when the
    // request was taken. Here none.
    virtual bool answerFirst(SetupRequest what, int32_t argument) {
        (void)what;
        (void)argument;
        return false;
    }
    // The commands the windows, the panel and the start-up dialog start but other parts answer (the model import
    // and export, the Illustrator open, the help, the Views menu); empty here, filled by those parts.
    SetupCommands& commands() { return commands_; }
    // The factories of the Set-Up windows' pages (SetupPages.h); empty here, set by the parts that write the pages.
    SetupPageFactories& pageFactories() { return pageFactories_; }
    // The document's dialogs and messages at the display, which installSetupSide puts in place while the window
    // layer shows there and nothing else answers them.
    DisplayUi& displayUi() { return displayUi_; }

private:
    SetupCommands commands_;
    SetupPageFactories pageFactories_;
    ViewerWindowFactory windows_;
    SetupViewerServices viewerServices_;
    DisplayUi displayUi_;
};

// The services of a Set-Up side installed without others (a harness that only needs the windows).
SetupServices& setupServices();

// Installs the Set-Up side's parts, the services (which outlive every application made under them) and the host
// glue; without services, setupServices().
void installSetupSide(SetupServices& services);
void installSetupSide();

} // namespace qx
