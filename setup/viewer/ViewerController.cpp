/*
 * Keeps the viewer's mode, tool, view kind and drag target, and passes changes on to the
 * manipulators, the profile editor and the palettes. The constructor makes the window and
 * palettes; the manipulators and the editor exist only after attachScene, so a mode or tool set
 * earlier is stored and handed over there. Keys enter through handleKey: in the scene view letters
 * go to the tool palette and arrows to nudge, in the material set-up view letters go to
 * setPaletteTool. setViewKind switches between the two views, changing the visible palette and the
 * drag target together.
 */
#include "setup/viewer/ViewerController.h"

#include "kt/geometry/ktRect.h"
#include "kt/window/ktEvent.h"
#include "platform/win32/Constants.h"
#include "scene/camera/CameraX.h"
#include "scene/doc/SceneX.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/project/QuendSceneManager.h"
#include "scene/style/ObjectXStyle.h"
#include "setup/viewer/Manipulator.h"
#include "setup/viewer/ProfileEditor.h"
#include "setup/viewer/QuendViewerWindow.h"
#include "shapes/object/ObjectX.h"

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

// Keys arrive as virtual-key codes (upper-case letters); a lower-case letter is taken as its capital.
int32_t letterOf(int32_t key) {
    return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}

} // namespace

void storeViewerCamera() {
    if (ViewerController* controller = currentViewerController()) controller->services().saveCurrentCamera();
}

ViewerController* currentViewerController() {
    return dynamic_cast<ViewerController*>(currentApplication().currentViewer());
}

ViewerController::ViewerController(const ktRect& viewerRect, const ktRect& paletteRect, ktWindow* parent, bool inPanel,
                                   const ViewerPorts& ports)
    : inPanel_(inPanel) {
    if (ports.services == nullptr) standInServices_ = std::make_unique<ViewerWindowServices>();
    services_ = ports.services != nullptr ? ports.services : standInServices_.get();
    commands_ = ports.commands != nullptr ? ports.commands : &standInCommands_;
    HeadlessViewerParts headless;
    ViewerPartsFactory& factory = ports.parts != nullptr ? *ports.parts : headless;
    window_ = factory.makeWindow(viewerRect, parent, *this);
    toolPalette_ = factory.makeToolPalette(paletteRect, parent, *this);
    // Both palettes get the same rectangle, so one of them stays hidden. In the panel there is no
    // command palette and the pointer stays null, which is why setPaletteTool tests it.
    if (!inPanel_) {
        commandPalette_ = factory.makeCommandPalette(paletteRect, parent, *this);
        commandPalette_->setVisible(false);
    }
}

ViewerController::~ViewerController() = default;

int32_t ViewerController::manipulatorMode(int32_t mode) {
    switch (mode) {
    case kCameraMode:
        return Manipulator::kCameraMode;
    case kLightMode:
        return Manipulator::kLightMode;
    default:
        return Manipulator::kObjectMode;
    }
}

int32_t ViewerController::manipulatorTool(int32_t tool) {
    switch (tool) {
    case kTumble:
        return Manipulator::kTumble;
    case kRoll:
        return Manipulator::kRoll;
    case kTrack:
        return Manipulator::kTrack;
    case kDolly:
        return Manipulator::kDolly;
    case kPick:
        return Manipulator::kPick;
    case kZoom:
        return Manipulator::kZoom;
    case kScale:
        return Manipulator::kScale;
    default:
        return -1;
    }
}

// Finds the largest centred rectangle of the given width-to-height ratio. A 400 by 300 area with
// aspect 2 is too tall: the height becomes 200 and the frame (0, 50, 400, 250). A 400 by 200 area
// with aspect 1 is too wide: the width becomes 200 and the frame (100, 0, 300, 200).
ktRect ViewerController::renderFrameFit(int32_t width, int32_t height, double aspect) {
    // Written as a negation so that NaN fails too; with an unusable aspect or an empty area the
    // whole area comes back.
    if (!(aspect > 0.0) || !std::isfinite(aspect) || width <= 0 || height <= 0) return ktRect(0, 0, width, height);
    int32_t w = width, h = height;
    if (static_cast<double>(width) / height > aspect)
        w = std::min(width, static_cast<int32_t>(std::lround(height * aspect)));
    else
        h = std::min(height, static_cast<int32_t>(std::lround(width / aspect)));
    const int32_t left = (width - w) / 2, top = (height - h) / 2;
    return ktRect(left, top, left + w, top + h);
}

ktRect ViewerController::renderFrame(double aspect) const {
    return renderFrameFit(window_->clientWidth(), window_->clientHeight(), aspect);
}

// The open document's scene wins over the caller's; the fallback counts only when there is no
// document or it has no scene.
SceneX* ViewerController::documentScene(SceneX* fallback) const {
    if (QuendSceneManager* doc = currentApplication().document())
        if (doc->scene() != nullptr) return doc->scene();
    return fallback;
}

CameraX* ViewerController::viewerCamera() const {
    return manipulator_ ? manipulator_->camera() : nullptr;
}

void ViewerController::attachScene(SceneX* scene) {
    // The old editor and manipulators are dropped before scene_ changes, as they were made with
    // the old scene's cameras.
    profileEditor_.reset();
    profileManipulator_.reset();
    manipulator_.reset();
    scene_ = documentScene(scene);
    const IntRect view = IntRect::ofView(window_->clientWidth(), window_->clientHeight());
    CameraX* camera = scene_ != nullptr ? scene_->findCamera("dflt_cam") : nullptr;
    CameraX* profileCamera = scene_ != nullptr ? scene_->findCamera("profile_cam") : nullptr;
    manipulator_ = std::make_unique<Manipulator>(camera, view);
    profileManipulator_ = std::make_unique<Manipulator>(profileCamera, view);
    profileEditor_ = std::make_unique<ProfileEditor>(profileCamera, view);
    manipulator_->setObjectAxisMode(objectAxisMode_ ? 1 : 0);
    dragTarget_ = kToManipulator;
    // The window's reset greys its own background; the renderer keeps the colour the project chose.
    QuendSceneManager* doc = currentApplication().document();
    const ColorRGBA kept = doc != nullptr ? doc->renderView().drawState.background : ColorRGBA();
    window_->resetBackground();
    if (doc != nullptr) doc->renderView().drawState.background = kept;
    // A new manipulator starts in camera mode: give it the viewer's mode before the tool, as light mode picks its
    // own tool.
    manipulator_->setMode(manipulatorMode(mode_));
    setTool(tool_);
}

void ViewerController::requestRedraw() {
    dirty_ = true;
    window_->redraw();
}

void ViewerController::setObjectAxisMode(bool on) {
    objectAxisMode_ = on;
    if (manipulator_) manipulator_->setObjectAxisMode(on ? 1 : 0);
}

void ViewerController::setMode(int32_t mode) {
    mode_ = mode;
    if (manipulator_) manipulator_->setMode(manipulatorMode(mode));
}

// Without a manipulator the number is kept as given, and attachScene calls again with it. With
// one, an unknown number becomes kNoTool and the manipulator is not given a new tool.
void ViewerController::setTool(int32_t tool) {
    tool_ = tool;
    // Zoom is handed to the manipulator like the rest but does not count as an active tool.
    toolActive_ = tool != kZoom && manipulatorTool(tool) >= 0;
    if (!manipulator_) return;
    const int32_t code = manipulatorTool(tool);
    if (code < 0) {
        tool_ = kNoTool;
        return;
    }
    manipulator_->setTool(code);
}

void ViewerController::syncModeButtons() {
    toolPalette_->setButtons(mode_, -1, false, false);
}

void ViewerController::syncToolButtons() {
    toolPalette_->setButtons(-1, tool_, false, false);
}

void ViewerController::setPaletteTool(int32_t tool) {
    toolActive_ = true;
    if (commandPalette_) commandPalette_->setToolButton(tool);
    currentPaletteTool_ = tool;
    // The three camera tools of the material set-up view differ only in the code. The mode is set
    // before the tool, as setMode can pick a tool of its own.
    auto profileCamera = [&](int32_t code) {
        dragTarget_ = kToProfileManipulator;
        if (profileManipulator_) {
            profileManipulator_->setMode(Manipulator::kCameraMode);
            profileManipulator_->setTool(code);
        }
    };
    switch (tool) {
    case 0:
    case 1:
    case 2:
        dragTarget_ = kToProfileEditor;
        if (profileEditor_) profileEditor_->setTool(tool);
        break;
    case 3:
        profileCamera(Manipulator::kDolly);
        break;
    case 4:
        profileCamera(Manipulator::kTrack);
        break;
    case 5:
        profileCamera(Manipulator::kZoom);
        break;
    default:
        dragTarget_ = kToNobody;
        toolActive_ = false;
        break;
    }
}

// Returns true when the key was used. The view decides its meaning: S is the edit tool in the
// material set-up view but scale in the scene view, and arrows are not used in the former.
bool ViewerController::handleKey(const ktEvent& event) {
    const int32_t key = letterOf(event.key);
    if (viewKind_ == kMaterialSetupView) {
        int32_t paletteTool = -1;
        switch (key) {
        case 'D':
            paletteTool = 3;
            break;
        case 'G':
            paletteTool = 4;
            break;
        case 'S':
            paletteTool = 0;
            break;
        case 'Z':
            paletteTool = 5;
            break;
        default:
            return false;
        }
        if (commandPalette_) commandPalette_->setToolButton(paletteTool);
        setPaletteTool(paletteTool);
        return true;
    }
    switch (key) {
    case 'C':
        toolPalette_->selectMode(ViewerToolPalettePart::kCameraButton, true, true);
        return true;
    case 'L':
        toolPalette_->selectMode(ViewerToolPalettePart::kLightButton, true, true);
        return true;
    case 'O':
        toolPalette_->selectMode(ViewerToolPalettePart::kObjectButton, true, true);
        return true;
    default:
        break;
    }
    struct ToolKey {
        int32_t key;
        int32_t tool;
    };
    static constexpr ToolKey kToolKeys[] = {{'T', kTumble}, {'R', kRoll}, {'M', kTrack}, {'D', kDolly},
                                            {'V', kPick},   {'Z', kZoom}, {'S', kScale}};
    for (const ToolKey& k : kToolKeys) {
        if (k.key == key) {
            toolPalette_->setButtons(-1, k.tool, true, false);
            return true;
        }
    }
    switch (event.key) {
    case win32::VK_LEFT:
        nudge(Manipulator::kLeft, event);
        return true;
    case win32::VK_RIGHT:
        nudge(Manipulator::kRight, event);
        return true;
    case win32::VK_UP:
        nudge(Manipulator::kUp, event);
        return true;
    case win32::VK_DOWN:
        nudge(Manipulator::kDown, event);
        return true;
    default:
        return false;
    }
}

void ViewerController::nudge(int32_t direction, const ktEvent& event) {
    if (manipulator_) manipulator_->nudge(direction, event.shift, event.alt, event.ctrl, event.alt, inPanel_ ? 1 : 0);
    dirty_ = true;
    window_->redraw();
    // Comes after the nudge so that the moved camera is what gets stored, and only for camera mode
    // in the scene view.
    if (viewKind_ == kSceneView && mode_ == kCameraMode) services_->saveCurrentCamera();
}

ObjectXStyle* ViewerController::currentObjectStyle() const {
    if (scene_ == nullptr) return nullptr;
    for (int32_t i = 0; i < scene_->selectionCount(); ++i) {
        SceneMember* member = scene_->selected(i);
        if (member == nullptr || member->kind() != 0) continue;
        // The current object is the first selected object; only an extruded object has a style.
        auto* object = dynamic_cast<ObjectX*>(member);
        // The search ends at the first member of kind 0 even if it has no such style, so a later
        // selected object is never used instead.
        return object != nullptr ? dynamic_cast<ObjectXStyle*>(object->style()) : nullptr;
    }
    return nullptr;
}

// Asking for the material set-up view while it is shown leads back to the scene view, as does
// asking in the panel or for another kind.
void ViewerController::setViewKind(int32_t kind) {
    if (!inPanel_ && kind == kMaterialSetupView && viewKind_ != kMaterialSetupView) {
        ObjectXStyle* style = currentObjectStyle();
        // Without a profile, a styled object or an editor the request is dropped before anything
        // changes, so the current view and palette stay.
        if (scene_ == nullptr || scene_->profileCount() < 1 || style == nullptr || !profileEditor_) return;
        profileEditor_->setStyle(style);
        // The fit follows setStyle so that it works on the new style's profiles.
        profileEditor_->fitView();
        viewKind_ = kMaterialSetupView;
        setPaletteTool(paletteTool_);
        toolPalette_->setVisible(false);
        commandPalette_->setVisible(true);
        requestRedraw();
        return;
    }
    viewKind_ = kSceneView;
    // setPaletteTool had pointed drags away from the scene, so they are turned back here.
    dragTarget_ = kToManipulator;
    toolPalette_->setButtons(mode_, tool_, false, true);
    if (commandPalette_) commandPalette_->setVisible(false);
    toolPalette_->setVisible(true);
    requestRedraw();
}

} // namespace qx
