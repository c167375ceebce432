/*
 * Shows a modal dialog with a prompt and an edit control and hands back what the user typed. The
 * constructor copies its texts into fixed fields; runText and runInt both call run, which passes
 * this object to inputDialogProc as the dialog's start parameter. The procedure fills the controls
 * from those fields and, on OK, stores the edit text in text_, which the two callers read after
 * the dialog has closed. A result of 0 means OK, and -1 means cancelled or not shown.
 */
#include "kt/controls/ktInputDialog.h"

#include "kt/controls/TextNumbers.h"
#include "platform/win32/Constants.h"
#include "platform/win32/Dialogs.h"
#include "platform/win32/Edit.h"
#include "platform/win32/User.h"
#include "resources/ModuleResources.h"
#include "scene/platform/ModulePath.h"

#include <algorithm>
#include <cstring>

namespace qx {

using namespace win32;

namespace {

// Copies at most 255 characters: the fields are 256 bytes with their terminator.
void copyText(char* field, const char* text) {
    size_t length = strnlen(text, ktInputDialog::kTextSize - 1);
    std::memcpy(field, text, length);
    field[length] = '\0';
}

} // namespace

ktInputDialog::ktInputDialog(int32_t templateId, ktWindow* parent, const char* prompt, int32_t promptId,
                             int32_t editId, const char* defaultText, const char* title) {
    // Empties the prompt, title and default text first, so a null argument leaves an empty string.
    ktInputDialog::init();
    templateId_ = templateId;
    parent_ = parent;
    if (prompt) copyText(prompt_, prompt);
    promptId_ = promptId;
    editId_ = editId;
    if (defaultText) copyText(defaultText_, defaultText);
    if (title) copyText(title_, title);
}

void ktInputDialog::init() {
    promptId_ = 0;
    prompt_[0] = '\0';
    title_[0] = '\0';
    editId_ = 0;
    defaultText_[0] = '\0';
    templateId_ = 0;
    parent_ = nullptr;
}

int32_t ktInputDialog::run() {
    if (templateId_ == 0) return -1;
    ensureModuleResources();
    HWND owner = parent_ ? parent_->handle() : nullptr;
    LONG_PTR result = DialogBoxParamA(static_cast<HINSTANCE>(moduleHandle()),
                                      MAKEINTRESOURCEA(static_cast<uint16_t>(templateId_)), owner, inputDialogProc,
                                      reinterpret_cast<LPARAM>(this));
    // Folds the results of DialogBoxParamA: 0 comes from IDOK, while -1 stands for Cancel and for
    // a dialog that could not be created.
    return result == 0 ? 0 : -1;
}

int32_t ktInputDialog::runText(char* out, int32_t outSize) {
    if (run() != 0) return -1;
    if (out && outSize > 0) {
        // One byte is kept for the terminator: outSize 64 takes at most 63 characters, and outSize
        // 1 gives an empty string.
        size_t length = std::min(strnlen(text_, kTextSize - 1), static_cast<size_t>(outSize - 1));
        std::memcpy(out, text_, length);
        out[length] = '\0';
    }
    return 0;
}

int32_t ktInputDialog::runInt(int32_t* out) {
    if (run() != 0) return -1;
    int32_t value = 0;
    if (out && leadingInt(text_, value)) *out = value;
    return 0;
}

LONG_PTR inputDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<ktInputDialog*>(lParam);
        // Only WM_INITDIALOG carries the pointer, so it is kept in the window's user data for the
        // WM_COMMAND messages that follow.
        SetWindowLongA(hwnd, GWL_USERDATA, lParam);
        if (!dialog) return FALSE;
        SetWindowTextA(hwnd, dialog->title_);
        SetDlgItemTextA(hwnd, dialog->promptId_, dialog->prompt_);
        SetDlgItemTextA(hwnd, dialog->editId_, dialog->defaultText_);
        SetFocus(GetDlgItem(hwnd, dialog->editId_));
        // The starting text is shown selected, so that typing replaces it.
        SendDlgItemMessageA(hwnd, dialog->editId_, EM_SETSEL, 0, -1);
        return FALSE; // the focus is set
    }
    if (msg != WM_COMMAND) return FALSE;
    auto* dialog = reinterpret_cast<ktInputDialog*>(GetWindowLongA(hwnd, GWL_USERDATA));
    if (!dialog) return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK:
        // Cleared first, so a failed read does not leave the answer of an earlier run.
        dialog->text_[0] = '\0';
        GetDlgItemTextA(hwnd, dialog->editId_, dialog->text_, ktInputDialog::kTextSize);
        EndDialog(hwnd, 0);
        return TRUE;
    case IDCANCEL:
        EndDialog(hwnd, -1);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace qx
