// ktInputDialog: asks the user for one line of text or one integer in a small modal dialog built from a dialog
// template of the module (template 172: a prompt, an edit control, OK and Cancel).
//
//     ktInputDialog ask(172, viewer, "Please name this view:", 1004, 1003, nullptr, "");
//     char name[64];
//     if (ask.runText(name, sizeof name) == 0 && name[0]) ...   // OK
//
// The dialog object can be run any number of times; the parent is not owned.
#pragma once

#include "kt/window/ktWindow.h"
#include "platform/win32/Types.h"

#include <cstdint>

namespace qx {

class ktInputDialog {
public:
    static constexpr int32_t kTextSize = 256;
    // The module's input dialog and its controls.
    static constexpr int32_t kTemplateId = 172;
    static constexpr int32_t kPromptId = 1004;
    static constexpr int32_t kEditId = 1003;

    ktInputDialog(int32_t templateId, ktWindow* parent, const char* prompt, int32_t promptId, int32_t editId,
                  const char* defaultText, const char* title);
    virtual ~ktInputDialog() = default;
    ktInputDialog(const ktInputDialog&) = delete;
    ktInputDialog& operator=(const ktInputDialog&) = delete;

    // 0 on OK with the number in out (left unchanged when the text holds none); -1 when cancelled or not shown.
    [[nodiscard]] virtual int32_t runInt(int32_t* out);
    // 0 on OK with the text in out (at most 255 characters and never more than outSize - 1); -1, writing nothing,
    // when cancelled, when the dialog cannot be shown or when there is no template.
    [[nodiscard]] virtual int32_t runText(char* out, int32_t outSize);
    virtual void init();

    const char* text() const { return text_; }

private:
    friend win32::LONG_PTR inputDialogProc(win32::HWND, win32::UINT, win32::WPARAM, win32::LPARAM);
    [[nodiscard]] int32_t run();

    char text_[kTextSize] = {};
    int32_t promptId_ = 0;
    char prompt_[kTextSize] = {};
    char title_[kTextSize] = {};
    int32_t editId_ = 0;
    char defaultText_[kTextSize] = {};
    int32_t templateId_ = 0;
    ktWindow* parent_ = nullptr;
};

win32::LONG_PTR inputDialogProc(win32::HWND hwnd, win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam);

} // namespace qx
