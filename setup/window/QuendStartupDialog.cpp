/*
 * Shows the start-up choices as six buttons and carries out the chosen one inside the caller's
 * modal loop. A click reaches onCommand, which prepares the document, starts any follow-up command
 * and then calls endModal; Escape takes the same path as "Cancel". newScene reports failure by
 * throwing, which skips both the follow-up and endModal, so the code running the loop has to catch
 * it.
 */
#include "setup/window/QuendStartupDialog.h"

#include "kt/controls/ktButton.h"
#include "kt/draw/ktDevice.h"
#include "kt/draw/ktDrawingItem.h"
#include "kt/window/ModalLoop.h"
#include "scene/core/SystemErrors.h"
#include "scene/platform/WaitCursor.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/window/SetupCommands.h"

#include <cstring>

namespace qx {

namespace {

// One button's id, label, place and size; the size is turned into edges when the button is made.
struct ButtonSpec {
    int32_t id;
    const char* label;
    int32_t left, top, width, height;
    bool systemFont;
};
// Row i describes buttons_[i], so the row count must match the 6 used in the loops. "Cancel" ends
// at 185 + 60 = 245, level with the right edge of the wide buttons, 45 + 200.
const ButtonSpec kButtons[] = {
    {QuendStartupDialog::kNewScene, "Create a New Scene", 45, 18, 200, 24, true},
    {QuendStartupDialog::kOpenScene, "Open an existing Scene", 45, 57, 200, 24, true},
    {QuendStartupDialog::kVectorShape, "Create Vector Shape Object", 45, 106, 200, 24, true},
    {QuendStartupDialog::kLayerCycling, "Create Layer Cycling Object", 45, 142, 200, 24, true},
    {QuendStartupDialog::kImportModel, "Import 3D Object", 45, 178, 200, 24, true},
    {QuendStartupDialog::kCancel, "Cancel", 185, 227, 60, 18, false},
};

// Puts the arrow back on every way out of a handler, an exception included.
struct BusyCursor {
    WaitCursor cursor{true};
    // This body runs before the cursor member is destroyed.
    ~BusyCursor() { WaitCursor::restoreArrowCursor(); }
};

} // namespace

// Both tests are needed: the table may be null, and calling an empty std::function throws.
void QuendStartupDialog::openIllustrator(int32_t kind) const {
    if (commands_ != nullptr && commands_->openIllustratorFile) commands_->openIllustratorFile(kind);
}

// The window is created before the buttons that take it as parent, and shown once they are all in
// place.
QuendStartupDialog::QuendStartupDialog(const ktRect& rect, const char* title, const SetupCommands* commands)
    : ktWindow(rect, nullptr, title, false, true, false), commands_(commands) {
    create();
    for (size_t i = 0; i < 6; ++i) {
        const ButtonSpec& b = kButtons[i];
        buttons_[i] = std::make_unique<ktButton>(ktRect(b.left, b.top, b.left + b.width, b.top + b.height), this,
                                                 b.label, b.id, b.systemFont);
    }
    beforeShow();
    show();
}

QuendStartupDialog::~QuendStartupDialog() {
    for (auto& b : buttons_) b.reset();
}

void QuendStartupDialog::typeName(char* buffer) const {
    std::strcpy(buffer, "QuendStartupDialog");
}

// Searches the table because the ids have a gap: 6 belongs to no button and gives null.
ktButton* QuendStartupDialog::button(int32_t id) const {
    for (size_t i = 0; i < 6; ++i)
        if (kButtons[i].id == id) return buttons_[i].get();
    return nullptr;
}

// A missing document and a non-zero result both leave as eQuendError, so a normal return means the
// scene was made.
void QuendStartupDialog::newScene() {
    QuendSceneManager* doc = currentApplication().document();
    if (doc == nullptr) throw eQuendError{kErrorSetupUnavailable};
    const int32_t result = doc->newScene(nullptr, true);
    if (result != 0) throw eQuendError{result};
}

bool QuendStartupDialog::onCommand(ktEvent& e) {
    switch (e.id) {
    case kNewScene: {
        BusyCursor busy;
        newScene();
        endModal();
        break;
    }
    case kOpenScene: {
        BusyCursor busy;
        QuendSceneManager* doc = currentApplication().document();
        // If nothing was opened, the choice turns into a new scene with a vector shape object.
        // Without a document, newScene throws here.
        if (doc == nullptr || !doc->openDialog()) {
            newScene();
            openIllustrator(SetupCommands::kVectorShapeObject);
        }
        endModal();
        break;
    }
    case kVectorShape:
    case kLayerCycling: {
        BusyCursor busy;
        // The scene comes first, since the Illustrator object made next needs one to go into.
        newScene();
        openIllustrator(e.id == kVectorShape ? SetupCommands::kVectorShapeObject : SetupCommands::kLayerCyclingObject);
        endModal();
        break;
    }
    case kImportModel: {
        BusyCursor busy;
        newScene();
        if (commands_ != nullptr && commands_->importModel) commands_->importModel();
        endModal();
        break;
    }
    // Ends the dialog without touching the document.
    case kCancel: {
        BusyCursor busy;
        endModal();
        break;
    }
    default:
        break;
    }
    return false;
}

// Escape is rewritten as a "Cancel" command in the caller's own event, so e.id is changed on
// return.
bool QuendStartupDialog::onKeyDown(ktEvent& e) {
    if (e.key != kEscapeKey) return false;
    e.id = kCancel;
    return onCommand(e);
}

bool QuendStartupDialog::onDraw(ktEvent&) {
    ktPaintDevice device(this);
    if (device.hdc() == nullptr) return false;
    (void)fillBackground(device); // a window without a background brush shows what the device held
    ktPen pen(1, nullptr);
    pen.selectInto(&device);
    // The lines lie midway in the gaps between button groups: 94 between 57 + 24 = 81 and 106, 215
    // between 178 + 24 = 202 and 227. From 65 to 225 they are centred on the wide buttons.
    for (int32_t y : {94, 215}) {
        device.moveTo(65, y);
        device.lineTo(225, y);
    }
    return false;
}

} // namespace qx
