// ModuleSetupSide: the effect module's Set-Up side whole: what installSetupSide puts in place (the parts, the
// services, the host's panel events, the viewer windows), the bins, and everything that joins the pages to the
// Set-Up window: the page adapters, the links of the object pages and sub-panels, the material pages' selection,
// the document's requests that the bins' pages answer first, the parameter sync's layer maps, the swatch drops on
// the viewer and the commands of the window, the start-up dialog and the panel (model import and export, the
// Illustrator open, the help window, the Views menu).
//
//     installModuleSetupSide();   // at module start-up, after moduleStartup(); again does no harm
//     resetModuleSetupSide();     // tests: every hook and service back to its stand-in
#pragma once

#include "bins/pages/MaterialPageSet.h"
#include "setup/app/SetupServices.h"
#include "setup/app/SetupViewerServices.h"

#include <cstdint>

namespace qx {

// The viewer windows' requests with the swatches of the bins: a material swatch dropped on an object sets the hit
// slot of the selected objects (or of the object hit when none is selected); object and lighting styles go to
// their managers.
class ModuleViewerServices : public SetupViewerServices {
public:
    int32_t dragKindOf(ktWindow* dragged) override;
    bool showsSwatch(ktWindow* dragged) override;
    int32_t paletteWellOf(ktWindow* dragged) override;
    void dropMaterial(ktWindow* dragged, const ktRect& client, const ktPoint& point) override;
    void dropObjectStyle(ktWindow* dragged, const ktRect& client, const ktPoint& point) override;
    void dropLightingStyle(ktWindow* dragged) override;
    void refreshLightingPreview(CameraX* viewerCamera) override;
    // A click that picked in the viewer: the pages follow the selection.
    void updateSelection() override;
    void fitAll(bool withUndo) override;
    // The viewer camera becomes the current application's current camera view.
    void saveCurrentCamera() override;
};

// The Set-Up services with the parameter sync's layer maps handed to the material editor and the viewers' requests
// answered with the bins.
class ModuleSetupServices : public SetupServices {
public:
    void setConnectedLayerMaps(EffectApplication& application, const int32_t* maps, int32_t count) override;
    SetupViewerServices& viewerServices() override { return viewerServices_; }
    PaletteCommands* paletteCommands() override { return &paletteCommands_; }
    // The bins' pages' answers to the document's requests, before the selection and the Set-Up pages hear them.
    bool answerFirst(SetupRequest what, int32_t argument) override;

private:
    ModuleViewerServices viewerServices_;
    MaterialPaletteCommands paletteCommands_;
};

// The module's Set-Up services, with its commands; installModuleSetupSide installs them.
ModuleSetupServices& moduleSetupServices();
void installModuleSetupSide();
void resetModuleSetupSide();

} // namespace qx
