/*
 * Asks for a focal length and reports through a LensResult owned by the caller, which must outlive
 * the dialog. Buttons and keys both lead to onCommand, which checks the number and ends the modal
 * loop.
 */
#include "setup/dialogs/QuendLensDialog.h"

#include "kt/controls/ktButton.h"
#include "kt/controls/ktEditField.h"
#include "kt/window/ktEvent.h"
#include "kt/window/ModalLoop.h"

#include <cstring>
#include <memory>

namespace qx {

namespace {
// Layout as (left, top, width, height) inside the window.
ktRect box(int32_t left, int32_t top, int32_t width, int32_t height) {
    // The OK button's box(98, 78, 68, 20) becomes ktRect(98, 78, 166, 98).
    return ktRect(left, top, left + width, top + height);
}
} // namespace

QuendLensDialog::QuendLensDialog(const ktRect& rect, const char* title, LensResult* result)
    : ktWindow(rect, nullptr, title, false, true, false), result_(result) {
    // Cleared first, so accepted is true only after OK has taken a number in range.
    if (result_ != nullptr) result_->accepted = false;
    create();
    // Each control is held until the next is made, so a failure part-way leaves nothing behind.
    std::unique_ptr<ktCaption> label(
        new ktCaption(box(32, 10, 135, 16), this, "Focal Length (in mm)", ktCaption::kStyleSystem, 0, nullptr, false));
    std::unique_ptr<ktEditField> field(
        new ktEditField(box(63, 38, 58, 22), this, kLengthId, true, false, false, false, 0));
    std::unique_ptr<ktButton> cancel(new ktButton(box(18, 78, 68, 20), this, "Cancel", kCancelId, true));
    std::unique_ptr<ktButton> ok(new ktButton(box(98, 78, 68, 20), this, "OK", kOkId, true));
    // Ownership moves to the raw members once all four controls exist; the destructor deletes
    // them.
    label_ = label.release();
    lengthField_ = field.release();
    cancelButton_ = cancel.release();
    okButton_ = ok.release();
    lengthField_->handDialogKeys();
    if (result_ != nullptr) lengthField_->setInt(result_->value);
    show();
}

QuendLensDialog::~QuendLensDialog() {
    delete okButton_;
    delete cancelButton_;
    delete lengthField_;
    delete label_;
}

void QuendLensDialog::typeName(char* buffer) const {
    std::strcpy(buffer, "QuendLensDialog");
}

bool QuendLensDialog::onCommand(ktEvent& e) {
    if (e.id == kOkId) {
        if (result_ == nullptr) return true;
        result_->value = lengthField_->getInt();
        // Both limits are allowed. Outside them the dialog stays open with accepted still false,
        // though value already holds the typed number, so callers must check accepted before using
        // it.
        if (result_->value >= kShortest && result_->value <= kLongest) {
            result_->accepted = true;
            endModal();
        }
    } else if (e.id == kCancelId) {
        endModal();
    }
    return true;
}

bool QuendLensDialog::onKeyDown(ktEvent& e) {
    // 3 is the Enter key as the window library's older key codes name it.
    constexpr int32_t kReturn = 13, kEnter = 3, kEscape = 27;
    if (e.key == kReturn || e.key == kEnter) {
        // Sends the OK button's id instead of closing here, so Enter goes through the same range
        // check.
        sendCommand(kOkId, 0, kControlNotify);
        return false;
    }
    if (e.key == kEscape) {
        sendCommand(kCancelId, 0, kControlNotify);
    }
    return false;
}

} // namespace qx
