#include "setup/viewer/ViewerParts.h"

#include "kt/geometry/ktRect.h"
#include "setup/viewer/ViewerController.h"

namespace qx {

namespace {

int32_t modeOfButton(int32_t id) {
    switch (id) {
    case ViewerToolPalettePart::kObjectButton:
        return ViewerController::kObjectMode;
    case ViewerToolPalettePart::kLightButton:
        return ViewerController::kLightMode;
    default:
        return ViewerController::kCameraMode;
    }
}

int32_t buttonOfMode(int32_t mode) {
    switch (mode) {
    case ViewerController::kObjectMode:
        return ViewerToolPalettePart::kObjectButton;
    case ViewerController::kLightMode:
        return ViewerToolPalettePart::kLightButton;
    default:
        return ViewerToolPalettePart::kCameraButton;
    }
}

} // namespace

std::unique_ptr<ViewerWindowPart> HeadlessViewerParts::makeWindow(const ktRect& rect, ktWindow*, ViewerController&) {
    return std::make_unique<HeadlessViewerWindow>(rect.width(), rect.height());
}

std::unique_ptr<ViewerToolPalettePart> HeadlessViewerParts::makeToolPalette(const ktRect&, ktWindow*,
                                                                            ViewerController& controller) {
    return std::make_unique<HeadlessToolPalette>(controller);
}

std::unique_ptr<ViewerCommandPalettePart> HeadlessViewerParts::makeCommandPalette(const ktRect&, ktWindow*,
                                                                                  ViewerController&) {
    return std::make_unique<HeadlessCommandPalette>();
}

bool HeadlessToolPalette::toolEnabled(int32_t tool) const {
    switch (modeButton) {
    case kLightButton:
        return tool == ViewerController::kTumble;
    case kCameraButton:
        return tool != ViewerController::kScale;
    default:
        return true;
    }
}

void HeadlessToolPalette::setButtons(int32_t mode, int32_t tool, bool checkDisabled, bool force) {
    if (mode != -1) selectMode(buttonOfMode(mode), force, false);
    // The mode has already changed here: camera mode with kScale and checkDisabled switches the
    // mode, then refuses the tool.
    if (checkDisabled && tool >= 0 && tool <= ViewerController::kScale && !toolEnabled(tool)) return;
    if (tool == -1) return;
    // kNoTool, 7, lies past kScale, so it is shown as tumble.
    const int32_t t = tool > ViewerController::kScale || tool < 0 ? ViewerController::kTumble : tool;
    if (t == shownTool) return;
    shownTool = t;
    controller_.setTool(t);
}

void HeadlessToolPalette::selectMode(int32_t buttonId, bool force, bool) {
    if (buttonId != kCameraButton && buttonId != kLightButton && buttonId != kObjectButton) return;
    const bool changed = buttonId != modeButton;
    if (!changed && !force) return;
    modeButton = buttonId;
    controller_.setMode(modeOfButton(buttonId));
    // Light mode allows one tool, so it is sent directly; setButtons would send nothing if tumble
    // was already shown.
    if (buttonId == kLightButton) {
        shownTool = ViewerController::kTumble;
        controller_.setTool(ViewerController::kTumble);
    } else {
        controller_.syncToolButtons();
    }
}

} // namespace qx
