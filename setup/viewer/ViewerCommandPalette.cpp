/*
 * Builds a strip of one menu and five picture buttons and turns their commands into calls on the
 * controller, its profile editor and its palette commands. The splits button is a switch of its
 * own, while the edit, track, dolly and zoom buttons exclude one another through selectButton,
 * which keeps the pressed one in currentButton_. A click arrives in onCommand, which marks the
 * button and then calls the controller's setPaletteTool; that calls back into setToolButton, which
 * marks it once more.
 */
#include "setup/viewer/ViewerCommandPalette.h"

#include "kt/controls/ktMenu.h"
#include "kt/controls/ktPictureButton.h"
#include "kt/window/ktEvent.h"
#include "setup/strings/UIStrings.h"
#include "setup/viewer/ProfileEditor.h"
#include "setup/viewer/ViewerController.h"

namespace qx {

namespace {

constexpr int32_t kClearSplitsString = 34, kFitAllString = 36, kSwapString = 37, kDeleteString = 38;
constexpr int32_t kButtonWidth = 24, kButtonHeight = 22;
// The palette tools the buttons stand for.
constexpr int32_t kEditTool = 0, kDollyTool = 3, kTrackTool = 4, kZoomTool = 5;

// A button's looks by their bitmap resources: normal, on, under the pointer, pressed.
struct ButtonSpec {
    int32_t id;
    int32_t x;
    int32_t normal, on, hilited, pressed;
};
// With a width of 24, track (221 to 245), dolly (245 to 269) and zoom (269 to 293) sit edge to
// edge, so widening the buttons means moving these as well.
constexpr ButtonSpec kButtons[] = {
    {ViewerCommandPalette::kSplitsButton, 149, 168, 174, 206, 174},
    {ViewerCommandPalette::kEditButton, 185, 178, 179, 193, 179},
    {ViewerCommandPalette::kTrackButton, 221, 171, 189, 194, 189},
    // Dolly and zoom look as the tool palette's buttons of the same tools.
    {ViewerCommandPalette::kDollyButton, 245, 119, 120, 202, 120},
    {ViewerCommandPalette::kZoomButton, 269, 170, 190, 191, 190},
};

// A missing string becomes an empty one, so the menu never gets a null pointer.
const char* text(int32_t id) {
    const char* s = uiString(id);
    return s != nullptr ? s : "";
}

std::unique_ptr<ktPictureButton> makeButton(const ButtonSpec& spec, ktWindow* parent) {
    auto b =
        std::make_unique<ktPictureButton>(ktRect(spec.x, 0, spec.x + kButtonWidth, kButtonHeight), parent, spec.id, 0);
    b->setNormalPicture(spec.normal);
    b->setOnPicture(spec.on);
    b->setHoverPicture(spec.hilited);
    b->setPressedPicture(spec.pressed);
    return b;
}

} // namespace

ViewerCommandPalette::ViewerCommandPalette(const ktRect& rect, ktWindow* parent, ViewerController& controller)
    : QuendTabBase(rect, parent), controller_(controller) {
    create();
    menu_ = std::make_unique<ktMenu>(ktRect(12, 2, 132, 19), this, kMenuId, false, false, false);
    menu_->appendItem(text(kClearSplitsString), kClearSplitsItem);
    menu_->appendItem(text(kFitAllString), kFitAllItem);
    menu_->appendSeparator();
    menu_->appendItem(text(kSwapString), kSwapItem);
    menu_->appendItem(text(kDeleteString), kDeleteItem);
    menu_->selectIndex(0);
    menu_->setLabel(kMenuTitle, false);
    for (const ButtonSpec& spec : kButtons) {
        std::unique_ptr<ktPictureButton> b = makeButton(spec, this);
        switch (spec.id) {
        case kSplitsButton:
            splitsButton_ = std::move(b);
            break;
        case kEditButton:
            editButton_ = std::move(b);
            break;
        case kTrackButton:
            trackButton_ = std::move(b);
            break;
        case kDollyButton:
            dollyButton_ = std::move(b);
            break;
        // Zoom takes whatever has no case above, so a new entry in kButtons needs its own case or
        // it would replace the zoom button.
        default:
            zoomButton_ = std::move(b);
            break;
        }
    }
    // The starting looks are set on the buttons directly, because this runs inside the
    // controller's constructor, before attachScene has made a profile editor to tell.
    splitsButton_->setOn();
    editButton_->setOn();
    currentButton_ = editButton_.get();
}

ViewerCommandPalette::~ViewerCommandPalette() = default;

ktPictureButton* ViewerCommandPalette::button(int32_t id) const {
    switch (id) {
    case kSplitsButton:
        return splitsButton_.get();
    case kEditButton:
        return editButton_.get();
    case kTrackButton:
        return trackButton_.get();
    case kDollyButton:
        return dollyButton_.get();
    case kZoomButton:
        return zoomButton_.get();
    default:
        return nullptr;
    }
}

bool ViewerCommandPalette::splitsShown() const {
    return splitsButton_->isOn();
}

// Changes the button and, once there is one, the editor. The viewer is not redrawn from here;
// onCommand asks for that afterwards.
void ViewerCommandPalette::setSplits(bool on) {
    if (on)
        splitsButton_->setOn();
    else
        splitsButton_->setOff();
    splitsButton_->redraw();
    if (ProfileEditor* editor = controller_.profileEditor()) editor->setSplitsShown(on);
}

void ViewerCommandPalette::showSplits() {
    if (!splitsShown()) setSplits(true);
}

// The old button goes off before the new one goes on, so passing the current button again leaves
// it on, which refresh relies on. Null leaves none of the four tool buttons pressed.
void ViewerCommandPalette::selectButton(ktPictureButton* b) {
    if (currentButton_ != nullptr) {
        currentButton_->setOff();
        currentButton_->redraw();
    }
    currentButton_ = b;
    if (b != nullptr) {
        b->setOn();
        b->redraw();
    }
}

void ViewerCommandPalette::refresh() {
    selectButton(currentButton_);
}

// Called from the controller's setPaletteTool, so it must not call that method back or the two
// would recurse without end. Tools 1 and 2 share the edit button with tool 0 but leave the splits
// as they are; an unknown number changes nothing.
void ViewerCommandPalette::setToolButton(int32_t paletteTool) {
    switch (paletteTool) {
    case kEditTool:
        showSplits();
        selectButton(editButton_.get());
        break;
    case 1:
    case 2:
        selectButton(editButton_.get());
        break;
    case kDollyTool:
        selectButton(dollyButton_.get());
        break;
    case kTrackTool:
        selectButton(trackButton_.get());
        break;
    case kZoomTool:
        selectButton(zoomButton_.get());
        break;
    default:
        break;
    }
}

void ViewerCommandPalette::setVisible(bool visible) {
    if (visible)
        show();
    else
        hide();
}

void ViewerCommandPalette::doMenuCommand(ktEvent& e) {
    switch (e.value) {
    case kClearSplitsItem:
        controller_.paletteCommands().clearAllSplits();
        controller_.requestRedraw();
        break;
    case kFitAllItem:
        if (ProfileEditor* editor = controller_.profileEditor()) editor->fitView();
        controller_.requestRedraw();
        break;
    case kSwapItem:
        controller_.paletteCommands().swapMaterials();
        break;
    case kDeleteItem:
        controller_.paletteCommands().deleteSelectedMaterials();
        break;
    default:
        break;
    }
}

bool ViewerCommandPalette::onCommand(ktEvent& e) {
    switch (e.id) {
    case kMenuId:
        doMenuCommand(e);
        // Puts the menu back on the entry the constructor chose, whichever command ran.
        menu_->selectIndex(0);
        break;
    case kSplitsButton:
        setSplits(!splitsShown());
        controller_.requestRedraw();
        break;
    case kEditButton:
        // The editor tool always works with the splits shown.
        showSplits();
        selectButton(editButton_.get());
        controller_.setPaletteTool(kEditTool);
        controller_.requestRedraw();
        break;
    case kTrackButton:
        selectButton(trackButton_.get());
        controller_.setPaletteTool(kTrackTool);
        break;
    case kDollyButton:
        selectButton(dollyButton_.get());
        controller_.setPaletteTool(kDollyTool);
        break;
    case kZoomButton:
        selectButton(zoomButton_.get());
        controller_.setPaletteTool(kZoomTool);
        // A double click also fits the profiles, after the zoom tool has been set; the fit needs a
        // profile editor, which does not exist before attachScene.
        if (e.value == 1) {
            if (ProfileEditor* editor = controller_.profileEditor()) editor->fitView();
            controller_.requestRedraw();
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace qx
