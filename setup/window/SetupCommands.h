// SetupCommands: the commands the Set-Up window, the start-up dialog and the effect-controls panel start but that
// live with other parts of the Set-Up side (the model import and export, the Illustrator open, the help window).
// The Set-Up services own them and hand them to the windows they make; an empty command does nothing, so a window
// made without them still runs.
//
//     commands.importModel = [] { selection->importModel(0, 0, 0); };
//     commands.showHelp = [](int32_t picture) { QuendHelpDialog d(...picture...); ... };
//     SetupMainWindow w(rect, title, true, &selection, viewerPorts, &commands);   // commands outlive the window
#pragma once

#include <cstdint>
#include <functional>

namespace qx {

class ktMenu;

struct SetupCommands {
    // Kinds of Illustrator objects the start-up dialog and the Object menus make.
    static constexpr int32_t kVectorShapeObject = 0;
    static constexpr int32_t kLayerCyclingObject = 1;

    // Asks for a model file and imports it into the current scene (Ctrl+I, the start-up dialog's "Import 3D
    // Object").
    std::function<void()> importModel;
    // Asks for a destination and the export options and exports (Ctrl+E).
    std::function<void()> exportModel;
    // Asks for an Illustrator file and makes an object of the kind from it.
    std::function<void(int32_t kind)> openIllustratorFile;
    // Runs the help window (633 x 376, "Quendrix Help") showing the picture resource modally.
    std::function<void(int32_t pictureId)> showHelp;
    // Fills a "Views..." menu with the saved camera views.
    std::function<void(ktMenu& menu)> fillViewsMenu;
};

} // namespace qx
