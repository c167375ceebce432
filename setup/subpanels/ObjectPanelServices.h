// ObjectPanelServices: what the object sub-panels and the statistics window reach outside themselves: the
// application's selection state (whose current object every panel follows), the file commands of the selection behind
// "Reload" and "Replace", and the redraw of the Set-Up main window. The maker of the panels hands them in, and they
// need only answer selection(): the file commands default to the selection's own (ObjectCreation.h) on that state,
// and the redraw to the application's request of it. A panel handed none uses a plain instance of its own, which
// answers no selection, so the panel acts on nothing and the commands answer 203.
//
//     class SetupPanelServices : public ObjectPanelServices {
//         SelectionState* selection() override { return &state_; }
//         void redrawSetupWindow() override { mainWindow_->invalidate(); mainWindow_->redraw(); }
//     };
//     ObjectPanelMaker maker(&services);   // not owned; the panels it makes read them
#pragma once

#include <cstdint>

namespace qx {

class SelectionState;

// The result codes of the selection's file commands that the file panel words.
inline constexpr int32_t kCodeManySelected = 202;
inline constexpr int32_t kCodeNoCurrentObject = 203;
inline constexpr int32_t kCodeWrongKind = 204;

class ObjectPanelServices {
public:
    virtual ~ObjectPanelServices() = default;

    // The application's selection state, or null when there is none.
    virtual SelectionState* selection() { return nullptr; }
    // "Reload": reads the selected objects again from their files; 0 when objects were reloaded, 203 without a
    // current object (or without a selection state), 204 when nothing was reloaded.
    virtual int32_t reloadObjects();
    // "Replace" of an extruded object's Illustrator file and of an imported object's model file: 0, 202 (more than one
    // object selected), 203, 204, or the command's own code of a cancelled or failed file choice.
    virtual int32_t replaceIllustratorFile();
    virtual int32_t replaceModelFile();
    // Invalidates and redraws the Set-Up main window.
    virtual void redrawSetupWindow();
};

} // namespace qx
