// QuendStartupDialog: the small modal window a new effect instance shows before it exists for the user. Five ways
// to begin (a new scene, an existing project, a vector shape object or a layer cycling object from Illustrator art,
// an imported 3D model) and "Cancel". Every choice but "Cancel" leaves a scene in the project document; a new scene
// that cannot be made raises its error code out of the modal loop.
//
//     QuendStartupDialog dialog(ktRect(0, 0, 294, 263), "3D Quendrix", &commands);   // shown at once
//     runModal(dialog.handle());
//     // the document holds a scene, or the user cancelled
//
// The dialog owns its six buttons.
#pragma once

#include "kt/window/ktWindow.h"

#include <memory>

namespace qx {

class ktButton;
struct SetupCommands;

class QuendStartupDialog : public ktWindow {
public:
    enum Choice : int32_t {
        kNewScene = 1,
        kOpenScene = 2,
        kVectorShape = 3,
        kLayerCycling = 4,
        kImportModel = 5,
        kCancel = 7,
    };
    static constexpr int32_t kEscapeKey = 27;

    // commands: the Illustrator open and the model import the choices start (null: none), outliving the dialog.
    QuendStartupDialog(const ktRect& rect, const char* title, const SetupCommands* commands = nullptr);
    ~QuendStartupDialog() override;

    void typeName(char* buffer) const override;
    bool onCommand(ktEvent& e) override; // handleEvent
    bool onDraw(ktEvent& e) override;
    bool onKeyDown(ktEvent& e) override; // onKey

    ktButton* button(int32_t id) const;

private:
    // A new scene from the start-up file; its failure is raised.
    static void newScene();

    void openIllustrator(int32_t kind) const;

    const SetupCommands* commands_ = nullptr;
    std::unique_ptr<ktButton> buttons_[6];
};

} // namespace qx
