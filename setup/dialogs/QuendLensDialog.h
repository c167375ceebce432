// QuendLensDialog: the small modal window that asks for a focal length in whole millimetres (the camera presets
// page's "Other..." lens). The caller owns the result record, which outlives the dialog; only an accepted value is
// applied.
//
//     LensResult result{35, false};
//     QuendLensDialog* dialog = new QuendLensDialog(ktRect(0, 0, 190, 115), "", &result);   // shown at once
//     runModal(dialog->handle());
//     delete dialog;
//     if (result.accepted) ... result.value ...
//
// OK accepts only 2 to 10000 and otherwise stays open; Cancel ends with accepted false. Return is OK, Escape Cancel.
#pragma once

#include "kt/window/ktWindow.h"

#include <cstdint>

namespace qx {

class ktButton;
class ktCaption;
class ktEditField;

struct LensResult {
    int32_t value = 0;
    bool accepted = false;
};

class QuendLensDialog : public ktWindow {
public:
    static constexpr int32_t kOkId = 1, kCancelId = 2, kLengthId = 3;
    // The focal lengths the lens accepts, in millimetres.
    static constexpr int32_t kShortest = 2, kLongest = 10000;

    // A top-level dialog-framed window without parent, with its four controls, shown. result may be null.
    QuendLensDialog(const ktRect& rect, const char* title, LensResult* result);
    ~QuendLensDialog() override;

    void typeName(char* buffer) const override;
    bool onCommand(ktEvent& e) override;
    // Return and keypad Enter act as "OK", Escape as "Cancel", also while the field has the focus.
    bool onKeyDown(ktEvent& e) override;

    ktEditField* lengthField() const { return lengthField_; }
    ktButton* okButton() const { return okButton_; }
    ktButton* cancelButton() const { return cancelButton_; }

private:
    ktButton* okButton_ = nullptr;
    ktButton* cancelButton_ = nullptr;
    ktEditField* lengthField_ = nullptr;
    ktCaption* label_ = nullptr;
    LensResult* result_ = nullptr;
};

} // namespace qx
