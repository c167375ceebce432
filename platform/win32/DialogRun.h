// The dialog manager's run of a template record, shared by DialogBoxParamA, MessageBoxA and the colour chooser
// (never included from outside platform/win32).
#pragma once

#include "platform/win32/Dialogs.h"
#include "platform/win32/InputDriver.h"

#include <string>

namespace win32 {

// Creates the dialog, sends WM_INITDIALOG with the parameter and runs its loop until EndDialog. When it is up, the
// script's step of the given kind (name and data as the entry shows them) answers: runLoopAnswer lets the loop run
// on the input the step queued, any other answer presses that control. -1 when the dialog cannot be made.
LONG_PTR runDialog(HINSTANCE instance, const DialogTemplate* t, HWND owner, DLGPROC proc, LPARAM param,
                   driver::ModalKind kind, const std::string& name, LONG_PTR runLoopAnswer, void* data);

} // namespace win32
