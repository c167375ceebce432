/*
 * A strip of eleven buttons, each drawn by its own child window, that turns clicks into mode and
 * tool changes of the viewer's controller. Clicks come in through a button's face or the palette's
 * own mouse handlers and meet in handleCommand, which leads to selectMode, selectTool or a
 * service. buttons_ holds the state and views_ the faces at the same index; setOn, setEnabled and
 * setHover change the first and refresh the second. The mode decides which tools are enabled, so
 * it is settled before a tool is checked or chosen.
 */
#include "setup/viewer/ViewerToolPalette.h"

#include "setup/viewer/QuendViewerWindow.h"
#include "setup/viewer/ViewerController.h"

#include <cstring>

namespace qx {

namespace {

struct ToolButton {
    int32_t tool;
    int32_t id;
};

// Read in both directions by toolOfButton and buttonOfTool, and walked by selectMode to enable or
// disable the tools. The mode buttons and the textures switch are absent, so a change of mode
// leaves their enabled state alone.
constexpr ToolButton kToolButtons[] = {
    {ViewerController::kTumble, ViewerToolPalette::kTumbleButton},
    {ViewerController::kRoll, ViewerToolPalette::kRollButton},
    {ViewerController::kTrack, ViewerToolPalette::kTrackButton},
    {ViewerController::kDolly, ViewerToolPalette::kDollyButton},
    {ViewerController::kPick, ViewerToolPalette::kPickButton},
    {ViewerController::kZoom, ViewerToolPalette::kZoomButton},
    {ViewerController::kScale, ViewerToolPalette::kScaleButton},
};

bool isModeButton(int32_t id) {
    return id == ViewerToolPalettePart::kCameraButton || id == ViewerToolPalettePart::kLightButton ||
           id == ViewerToolPalettePart::kObjectButton;
}

} // namespace

// One button's face: a child window showing the picture of the button's state, passing clicks to the palette.
class ViewerPaletteButton : public ktWindow {
public:
    ViewerPaletteButton(ViewerToolPalette& palette, int32_t id, int32_t x)
        : ktWindow(ktRect(x, 0, x + ViewerToolPalette::kButtonWidth, ViewerToolPalette::kButtonHeight), &palette, "",
                   true, false, palette.isWindowless()),
          palette_(palette), id_(id) {
        create();
    }
    void showPicture(int32_t picture) {
        // shown_ starts at -1, so even a first picture numbered 0 is set; later repeats cost no
        // repaint.
        if (picture == shown_) return;
        shown_ = picture;
        setBackgroundPicture(picture);
        invalidate();
    }
    bool onMouseDown(ktEvent&) override {
        press(0);
        return false;
    }
    // The pointer is followed by holding the mouse while it is over the button, as the window library's controls
    // do, so that its leaving is seen too.
    bool onMouseMove(ktEvent& e) override {
        if (isWindowless()) return false;
        ktRect r;
        clientRect(r);
        r.moveToOrigin();
        const bool over = r.Contains(e.point);
        // Only crossing the button's edge acts, so capture and release alternate however many
        // moves arrive in between.
        if (over == over_) return false;
        over_ = over;
        if (over)
            captureMouse();
        else
            releaseMouse();
        palette_.setHover(id_, over);
        return false;
    }
    bool onDoubleClick(ktEvent&) override {
        press(1);
        return false;
    }

private:
    void press(int32_t value) {
        const ViewerToolPalette::Button* b = palette_.button(id_);
        // A disabled button drops its click here, because handleCommand does not check the flag
        // itself.
        if (b != nullptr && b->enabled) palette_.handleCommand(id_, value);
    }

    ViewerToolPalette& palette_;
    int32_t id_;
    int32_t shown_ = -1;
    bool over_ = false;
};

ViewerToolPalette::Pictures ViewerToolPalette::picturesOf(int32_t id, bool inPanel) {
    switch (id) {
    case kCameraButton:
        return {104, 103, 197, 356};
    case kLightButton:
        return {110, 108, 198, 312};
    case kObjectButton:
        return inPanel ? Pictures{313, 314, 315, 0} : Pictures{109, 107, 200, 0};
    case kTexturesButton:
        return {114, 208, 196, 0, 310};
    case kTumbleButton:
        return {127, 115, 195, 128};
    case kRollButton:
        return {122, 123, 203, 121};
    case kTrackButton:
        return {116, 117, 199, 207};
    case kDollyButton:
        return {119, 120, 202, 118};
    case kScaleButton:
        return {125, 126, 204, 124};
    case kPickButton:
        return {132, 130, 205, 322};
    case kZoomButton:
        return {170, 190, 191, 316};
    default:
        return {0, 0, 0, 0};
    }
}

// Disabled wins over on, and on over hover. A picture number of 0 means there is none and falls
// back: a selected button under the pointer without onHilited shows its plain on picture, and a
// disabled one without a disabled picture is drawn as if enabled.
int32_t ViewerToolPalette::pictureShown(int32_t id) const {
    const Button* b = button(id);
    if (b == nullptr) return 0;
    const Pictures p = picturesOf(id, inPanel_);
    if (!b->enabled && p.disabled != 0) return p.disabled;
    if (b->on) return b->hover && p.onHilited != 0 ? p.onHilited : p.on;
    return b->hover && p.hilited != 0 ? p.hilited : p.normal;
}

void ViewerToolPalette::setHover(int32_t id, bool over) {
    Button* b = find(id);
    if (b == nullptr || b->hover == over) return;
    b->hover = over;
    showPicture(*b);
}

void ViewerToolPalette::showPicture(const Button& b) {
    // The index comes from the address, so b must be an element of buttons_ itself, never a copy.
    // A slot that has no face is skipped.
    const int32_t i = static_cast<int32_t>(&b - buttons_);
    if (i >= 0 && i < kButtonCount && views_[i]) views_[i]->showPicture(pictureShown(b.id));
}

int32_t ViewerToolPalette::toolOfButton(int32_t id) {
    for (const ToolButton& b : kToolButtons)
        if (b.id == id) return b.tool;
    return -1;
}

// Always yields a button: a tool outside the table gets tumble, whereas toolOfButton reports an
// unknown id as -1.
int32_t ViewerToolPalette::buttonOfTool(int32_t tool) {
    for (const ToolButton& b : kToolButtons)
        if (b.tool == tool) return b.id;
    return kTumbleButton;
}

ViewerToolPalette::ViewerToolPalette(const ktRect& rect, ktWindow* parent, ViewerController& controller, bool)
    : ktWindow(rect, parent, "", true, false, parent != nullptr && parent->isWindowless()), controller_(controller),
      inPanel_(controller.inPanel()), buttons_{{kCameraButton, 0, false, true},   {kLightButton, 24, false, true},
                                               {kObjectButton, 48, false, true},  {kTexturesButton, 85, false, true},
                                               {kTumbleButton, 122, false, true}, {kRollButton, 146, false, true},
                                               {kTrackButton, 170, false, true},  {kDollyButton, 194, false, true},
                                               {kScaleButton, 218, false, true},  {kPickButton, 255, false, true},
                                               {kZoomButton, 279, false, true}} {
    create();
    for (int32_t i = 0; i < kButtonCount; ++i) {
        views_[i] = std::make_unique<ViewerPaletteButton>(*this, buttons_[i].id, buttons_[i].x);
        showPicture(buttons_[i]);
    }
    // Set directly rather than through selectMode and selectTool, so these two send nothing to the
    // controller or its services while the palette is being built.
    setOn(kCameraButton, true);
    setOn(kTumbleButton, true);
    // The palette opens in camera mode, which has no SCALE.
    setEnabled(kScaleButton, false);
}

ViewerToolPalette::~ViewerToolPalette() {
    // The faces hold a reference to this palette and have it as their parent window, so they go
    // first, while its members still exist.
    for (auto& view : views_) view.reset();
}

void ViewerToolPalette::typeName(char* buffer) const {
    // The buffer must hold at least 13 characters, the terminator included.
    std::strcpy(buffer, "QuendTabBase");
}

ViewerToolPalette::Button* ViewerToolPalette::find(int32_t id) {
    for (Button& b : buttons_)
        if (b.id == id) return &b;
    return nullptr;
}

const ViewerToolPalette::Button* ViewerToolPalette::button(int32_t id) const {
    for (const Button& b : buttons_)
        if (b.id == id) return &b;
    return nullptr;
}

void ViewerToolPalette::setOn(int32_t id, bool on) {
    if (Button* b = find(id)) {
        b->on = on;
        showPicture(*b);
    }
}

void ViewerToolPalette::setEnabled(int32_t id, bool enabled) {
    if (Button* b = find(id)) {
        b->enabled = enabled;
        showPicture(*b);
    }
}

// The right and bottom edges are excluded: the light button, at x 24, is tested for 24 up to but
// not including 24 + kButtonWidth. A miss gives 0, for which the callers' button() lookup is
// expected to be null.
int32_t ViewerToolPalette::buttonAt(int32_t x, int32_t y) const {
    if (y < 0 || y >= kButtonHeight) return 0;
    for (const Button& b : buttons_)
        if (x >= b.x && x < b.x + kButtonWidth) return b.id;
    return 0;
}

void ViewerToolPalette::setVisible(bool visible) {
    if (visible)
        show();
    else
        hide();
}

// Moves the on state to id and returns whether it did so. The old button is turned off before
// currentMode_ is overwritten, since its id is lost afterwards. Neither the controller nor the
// enabled flag is involved; that is left to the callers.
bool ViewerToolPalette::selectModeButton(int32_t id, bool force) {
    if (!force && id == currentMode_) return false;
    setOn(currentMode_, false);
    currentMode_ = id;
    setOn(id, true);
    return true;
}

bool ViewerToolPalette::selectToolButton(int32_t id, bool force) {
    if (!force && id == currentTool_) return false;
    setOn(currentTool_, false);
    currentTool_ = id;
    setOn(id, true);
    return true;
}

void ViewerToolPalette::selectMode(int32_t id, bool force, bool paneFlag) {
    if (!isModeButton(id)) return;
    // selectModeButton has to be called before force is tested: the other way round, a forced
    // change would skip it and leave the old button on. With force, a mode already selected is
    // announced again and its tools enabled afresh.
    if (!selectModeButton(id, false) && !force) return;
    ViewerWindowServices& services = controller_.services();
    switch (id) {
    case kObjectButton:
        services.showMode(ViewerController::kObjectMode, paneFlag);
        controller_.setMode(ViewerController::kObjectMode);
        // The flags must fit the new mode before the tools are synced, because setButtons refuses
        // tools by them.
        for (const ToolButton& b : kToolButtons) setEnabled(b.id, true);
        controller_.syncToolButtons();
        break;
    case kLightButton:
        services.showMode(ViewerController::kLightMode, paneFlag);
        controller_.setMode(ViewerController::kLightMode);
        for (const ToolButton& b : kToolButtons) setEnabled(b.id, b.id == kTumbleButton && lightsAllowed_);
        // A tumble button left disabled above stays unselected: the mode then allows no tool.
        (void)selectToolButton(kTumbleButton, false);
        controller_.setTool(ViewerController::kTumble);
        break;
    default:
        services.showMode(ViewerController::kCameraMode, paneFlag);
        controller_.setMode(ViewerController::kCameraMode);
        // SCALE is off in camera mode either way; cameraAllowed_ false disables the other six
        // tools too.
        for (const ToolButton& b : kToolButtons) setEnabled(b.id, b.id != kScaleButton && cameraAllowed_);
        controller_.syncToolButtons();
        break;
    }
}

void ViewerToolPalette::selectTool(int32_t id, bool force) {
    const int32_t tool = toolOfButton(id);
    if (tool < 0) return;
    // Same order as in selectMode: testing force first would short-circuit and leave the old
    // tool's button on.
    if (selectToolButton(id, false) || force) controller_.setTool(tool);
}

void ViewerToolPalette::showTexturesSwitch() {
    setOn(kTexturesButton, controller_.services().showTextures());
}

void ViewerToolPalette::setButtons(int32_t mode, int32_t tool, bool checkDisabled, bool force) {
    if (mode != -1) {
        const int32_t id = mode == ViewerController::kObjectMode  ? kObjectButton
                           : mode == ViewerController::kLightMode ? kLightButton
                                                                  : kCameraButton;
        selectMode(id, force, false);
    }
    // selectMode has run, so the flags are the new mode's: camera mode with kScale and
    // checkDisabled changes the mode and stops here. The lookup cannot be null, as buttonOfTool's
    // results all have an entry in buttons_.
    if (checkDisabled && tool >= 0 && tool <= ViewerController::kScale && !button(buttonOfTool(tool))->enabled) return;
    // kNoTool, 7, passes the check above untested and selects tumble. A tool whose button is
    // already selected sends nothing to the controller.
    if (tool != -1)
        selectTool(tool >= 0 && tool <= ViewerController::kScale ? buttonOfTool(tool) : kTumbleButton, false);
    showTexturesSwitch();
}

// Sends the current mode and tool to the controller again although neither button changes. The
// mode goes first because it may replace the tool: in light mode, currentTool_ is tumble by the
// time the second call reads it.
void ViewerToolPalette::refresh() {
    selectMode(currentMode_, true, false);
    selectTool(currentTool_, true);
    showTexturesSwitch();
}

void ViewerToolPalette::setCameraAllowed(bool allowed) {
    if (allowed == cameraAllowed_) return;
    cameraAllowed_ = allowed;
    // Force is needed because the camera button is already selected and selectMode would otherwise
    // return early. In another mode the stored flag waits until camera mode is next chosen.
    if (currentMode_ == kCameraButton) selectMode(kCameraButton, true, false);
}

void ViewerToolPalette::setLightsAllowed(bool allowed) {
    if (allowed == lightsAllowed_) return;
    lightsAllowed_ = allowed;
    if (currentMode_ == kLightButton) selectMode(kLightButton, true, false);
}

// Affects the mode button alone: clicks on it are dropped, but the current mode and its tools
// stay, and selectMode called from code still works.
void ViewerToolPalette::enableCameraButton(bool enabled) {
    setEnabled(kCameraButton, enabled);
}

void ViewerToolPalette::enableLightButton(bool enabled) {
    setEnabled(kLightButton, enabled);
}

void ViewerToolPalette::handleCommand(int32_t id, int32_t value) {
    ViewerWindowServices& services = controller_.services();
    const bool doubleClick = value == 1;
    if (isModeButton(id)) {
        // A double click repeats the mode's whole setup even if it is already current, and passes
        // the pane flag to showMode.
        selectMode(id, doubleClick, doubleClick);
        if (id == kObjectButton && services.hasPanel()) services.panelSelectSet(controller_.setNumber());
        return;
    }
    if (id == kTexturesButton) {
        // The new state is the opposite of what the button shows, not of what the services report;
        // showTexturesSwitch brings the two together again.
        const bool shown = !button(kTexturesButton)->on;
        setOn(kTexturesButton, shown);
        services.setShowTextures(shown);
        controller_.requestRedraw();
        return;
    }
    // In the panel a double click on pick falls through and selects the tool like a single click.
    if (id == kPickButton && doubleClick && !controller_.inPanel()) {
        services.selectAllVisible();
        services.updateSelection();
        controller_.requestRedraw();
        return;
    }
    if (id == kZoomButton && doubleClick) {
        services.fitAll(true);
        if (!isWindowless()) controller_.requestRedraw();
        return;
    }
    // Ids without a tool are ignored by selectTool, and a click on the current tool changes
    // nothing.
    selectTool(id, false);
}

bool ViewerToolPalette::onMouseDown(ktEvent& e) {
    const int32_t id = buttonAt(e.point.x(), e.point.y());
    const Button* b = button(id);
    if (b != nullptr && b->enabled) handleCommand(id, 0);
    return false;
}

bool ViewerToolPalette::onDoubleClick(ktEvent& e) {
    const int32_t id = buttonAt(e.point.x(), e.point.y());
    const Button* b = button(id);
    if (b != nullptr && b->enabled) handleCommand(id, 1);
    return false;
}

} // namespace qx
