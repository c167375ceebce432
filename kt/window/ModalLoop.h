// Modal loops, key-state queries and alerts.
//
// Every window that waits for the user runs runModal() on its native window until one of its handlers calls
// endModal(). Loops nest (a dialog opened from the Set-Up window runs its own inside the Set-Up window's, which runs
// inside the host's call): each loop disables the other top-level windows of the thread that were enabled when it
// started, and enables exactly those again when it ends, so an inner loop never gives the host back its windows
// while an outer loop still runs.
//
//     dialog->show();
//     int32_t last = runModal(dialog->handle());   // a handler calls endModal()
//     int32_t answer = showAlert(owner, "Replace the file?", "Replace", "Cancel", nullptr, 1);  // 1, 2 or 3
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>

namespace qx {

class ktWindow;

// The first line of what a person is told when the window layer could not run a step (a menu or dialog that could
// not be shown or answered); the layer's own reason follows on the next line.
inline constexpr const char* kWindowFailureText = "The operation could not be completed.";

int32_t runModal(win32::HWND window);
// Inside a modal loop: the innermost loop ends after the message being handled. Outside any loop: a WM_QUIT is
// posted to the thread, which ends the next loop that takes it.
void endModal();
bool isInModalLoop();
int32_t modalDepth();
void idleAfterMessage();
void resetModalState(); // tests: no loop running, nothing requested

bool IsMouseButtonDown();
bool IsShiftDown();
bool isAltDown();
bool isControlDown();
bool isCommandDown();
bool isSpaceDown();
bool isEscapeDown();
bool isCapsLockDown();

// The block the alert's dialog procedure receives.
struct AlertParams {
    const char* button1;
    const char* button2;
    const char* button3;
    const char* message;
    int32_t extra;
};

inline constexpr int32_t kAlertTemplateId = 1000;
inline constexpr int32_t kAlertMessageId = 11;
inline constexpr int32_t kAlertButton3Id = 10;

// The three-button alert of dialog 1000: 1, 2 or 3 for the button pressed (Escape and the close box answer 2). A
// null button text hides that button. DialogBoxParamA's failure value when the dialog cannot be shown.
int32_t showAlert(ktWindow* owner, const char* message, const char* button1, const char* button2, const char* button3,
                  int32_t extra);
void showMessageBox(const char* text);

} // namespace qx
