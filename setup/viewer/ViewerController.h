// ViewerController: the owner and switchboard of one interactive 3D viewer (the Set-Up window's or the
// effect-controls panel's). It owns the viewer window, the tool palette, the profile-editing palette (Set-Up window
// only), the two manipulators and the profile editor; keeps the viewer's mode, tool and view kind and translates them
// into the manipulator's codes; turns keys into tool and mode changes or nudges; and is the one place through which
// the rest of the system asks the viewer to redraw.
//
//     ViewerController c(viewerRect, paletteRect, parent, false, ports);   // ports: its windows' factory, answers
//     c.attachScene(nullptr);       // after every change of scene, before the first mouse event
//     c.setMode(ViewerController::kObjectMode);  c.setTool(ViewerController::kTrack);
//     c.handleKey(event);           // true when the key was used
//     c.requestRedraw();
//
// Until the first attachScene there is no manipulator: setMode, setTool and setObjectAxisMode only store their
// values. The scene is always the current document's; the argument of attachScene stands in only where no document
// holds a scene (a viewer shown without a project, and tests).
#pragma once

#include "kt/geometry/ktRect.h"
#include "scene/ports/ApplicationPort.h"
#include "setup/viewer/IntRect.h"
#include "setup/viewer/ViewerParts.h"

#include <cstdint>
#include <memory>

namespace qx {

class CameraX;
class Manipulator;
class ObjectXStyle;
class ProfileEditor;
class SceneX;
class ktEvent;
class ktRect;
class ktWindow;

class ViewerController : public ViewerPort {
public:
    enum DragTarget : int32_t { kToManipulator = 0, kToProfileEditor = 1, kToProfileManipulator = 2, kToNobody = 3 };
    // The tool that stands for "no tool".
    static constexpr int32_t kNoTool = 7;
    enum ViewKind : int32_t { kSceneView = 0, kMaterialSetupView = 1 };

    ViewerController(const ktRect& viewerRect, const ktRect& paletteRect, ktWindow* parent, bool inPanel,
                     const ViewerPorts& ports = {});
    ~ViewerController() override;
    ViewerController(const ViewerController&) = delete;
    ViewerController& operator=(const ViewerController&) = delete;

    // Rebuilds the manipulators and the profile editor on the document's cameras "dflt_cam" and "profile_cam" and
    // the viewer window's client size; keeps the renderer's background across the window's reset.
    void attachScene(SceneX* scene) override;
    void requestRedraw();
    bool handleKey(const ktEvent& event);
    void setObjectAxisMode(bool on) override;
    void setViewKind(int32_t kind) override;
    void setMode(int32_t mode) override;
    void setTool(int32_t tool) override;
    void syncModeButtons();
    void syncToolButtons();
    void setPaletteTool(int32_t tool);

    int32_t mode() const override { return mode_; }
    int32_t tool() const override { return tool_; }
    bool objectAxisMode() const override { return objectAxisMode_; }
    int32_t viewKind() const { return viewKind_; }
    int32_t dragTarget() const { return dragTarget_; }
    int32_t currentPaletteTool() const { return currentPaletteTool_; }
    // The palette tool the material set-up view opens with and returns to after a slot drag.
    int32_t paletteTool() const { return paletteTool_; }
    bool toolActive() const { return toolActive_; }
    bool inPanel() const { return inPanel_; }
    bool dirty() const { return dirty_; }
    void clearDirty() { dirty_ = false; }
    int32_t setNumber() const { return setNumber_; }
    void setSetNumber(int32_t set) { setNumber_ = set; }

    // The answers of the layers above to the viewer's windows: the maker's, else the stand-in's.
    ViewerWindowServices& services() const { return *services_; }
    // The commands of the material set-up view's palette menu: the maker's, else the stand-in's.
    PaletteCommands& paletteCommands() const { return *commands_; }
    ViewerWindowPart* window() const { return window_.get(); }
    ViewerToolPalettePart* toolPalette() const { return toolPalette_.get(); }
    ViewerCommandPalettePart* commandPalette() const { return commandPalette_.get(); }
    Manipulator* manipulator() const { return manipulator_.get(); }
    Manipulator* profileManipulator() const { return profileManipulator_.get(); }
    ProfileEditor* profileEditor() const { return profileEditor_.get(); }
    // The camera the viewer shows the scene through (the manipulator's), or null.
    CameraX* viewerCamera() const;
    // The scene the viewer was last attached to.
    SceneX* scene() const { return scene_; }

    // The render frame the viewer outlines: the largest rectangle of the render aspect (width / height) centred in a
    // width x height window; the whole window for an aspect that is not a positive finite number.
    static ktRect renderFrameFit(int32_t width, int32_t height, double aspect);
    // The same in this viewer's window.
    ktRect renderFrame(double aspect) const;

    // The manipulator's codes for a controller mode and tool (-1: no tool).
    static int32_t manipulatorMode(int32_t mode);
    static int32_t manipulatorTool(int32_t tool);

private:
    void nudge(int32_t direction, const ktEvent& event);
    SceneX* documentScene(SceneX* fallback) const;
    ObjectXStyle* currentObjectStyle() const;

    // Made before the windows, which may ask for them, and gone after them.
    std::unique_ptr<ViewerWindowServices> standInServices_;
    ViewerWindowServices* services_ = nullptr;
    PaletteCommands standInCommands_;
    PaletteCommands* commands_ = nullptr;
    std::unique_ptr<ViewerWindowPart> window_;
    std::unique_ptr<ViewerToolPalettePart> toolPalette_;
    std::unique_ptr<ViewerCommandPalettePart> commandPalette_;
    bool inPanel_ = false;
    std::unique_ptr<Manipulator> manipulator_;
    std::unique_ptr<Manipulator> profileManipulator_;
    std::unique_ptr<ProfileEditor> profileEditor_;
    int32_t viewKind_ = kSceneView;
    int32_t mode_ = kCameraMode;
    int32_t tool_ = kTumble;
    int32_t paletteTool_ = 0;
    int32_t dragTarget_ = kToNobody;
    int32_t currentPaletteTool_ = 0;
    bool toolActive_ = false;
    int32_t setNumber_ = 0;
    bool objectAxisMode_ = false;
    bool dirty_ = false;
    SceneX* scene_ = nullptr;
};

// The application's current viewer when it is a ViewerController, else null.
ViewerController* currentViewerController();

// The current viewer's services store its camera as the saved camera views' current view (what a nudge in camera
// mode does besides moving the camera); nothing without a current viewer.
void storeViewerCamera();

} // namespace qx
