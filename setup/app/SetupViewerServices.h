// SetupViewerServices: the viewer windows' requests of their pane, answered through the current application's
// SetupSide: the mode pages of the Set-Up window or the panel (whichever viewer is current), the panel's set popup,
// selecting every visible object, and the scene drawn into the viewer through the render view's OpenGL off screen.
//
//     SetupServices::viewerServices()   // owns one; each Set-Up side hands it to its viewers
//
// Later parts that answer more of the viewer windows' requests (swatch drops) derive from it and answer their own
// from their services' viewerServices().
#pragma once

#include "setup/viewer/QuendViewerWindow.h"

#include <cstdint>

namespace qx {

class SetupViewerServices : public ViewerWindowServices {
public:
    bool hasPanel() override;
    void panelSelectSet(int32_t set) override;
    void showMode(int32_t mode, bool paneFlag) override;
    void selectAllVisible() override;
    // The scene through the render view's OpenGL, drawn off screen and copied into the viewer window.
    void drawPreview(ktWindow& window, int32_t mode) override;
};

} // namespace qx
