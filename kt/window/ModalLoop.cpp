#include "kt/window/ModalLoop.h"

#include "kt/window/ktEvent.h"
#include "kt/window/ktWindow.h"
#include "platform/win32/Constants.h"
#include "platform/win32/Dialogs.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/User.h"
#include "resources/ModuleResources.h"
#include "scene/platform/ModulePath.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qx {

using namespace win32;

namespace {

// The modal state of the host's thread: how many loops run, and whether the innermost one was asked to end.
struct ModalState {
    int32_t depth = 0;
    bool endRequested = false;
};
ModalState& modalState() {
    static ModalState state;
    return state;
}

struct EnableRequest {
    HWND except;
    bool enable;
    std::vector<HWND>* changed; // the windows whose state this call changed, or null
};

BOOL enableWindowUnlessExcluded(HWND window, LPARAM lParam) {
    auto* request = reinterpret_cast<EnableRequest*>(lParam);
    if (window == request->except) return TRUE;
    bool wasEnabled = IsWindowEnabled(window) != FALSE;
    if (request->changed && wasEnabled == request->enable) return TRUE;
    EnableWindow(window, request->enable ? TRUE : FALSE);
    if (request->changed) request->changed->push_back(window);
    return TRUE;
}

// One running loop: it disables the enabled windows of the thread and, however it ends (a script failure in a test
// throws through it), enables exactly those again and leaves the modal state as it found it.
class LoopScope {
public:
    explicit LoopScope(HWND window) {
        EnableRequest request{window, false, &disabled_};
        EnumThreadWindows(GetCurrentThreadId(), enableWindowUnlessExcluded, reinterpret_cast<LPARAM>(&request));
        ++modalState().depth;
        savedEnd_ = modalState().endRequested;
        modalState().endRequested = false;
    }
    ~LoopScope() {
        for (HWND w : disabled_) {
            if (IsWindow(w)) EnableWindow(w, TRUE);
        }
        --modalState().depth;
        modalState().endRequested = savedEnd_;
    }
    LoopScope(const LoopScope&) = delete;
    LoopScope& operator=(const LoopScope&) = delete;

private:
    std::vector<HWND> disabled_;
    bool savedEnd_ = false;
};

bool keyDown(int vk) {
    return (GetAsyncKeyState(vk) & 0x8000) != 0;
}

LONG_PTR alertDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        auto* params = reinterpret_cast<AlertParams*>(lParam);
        SetWindowLongA(dialog, GWL_USERDATA, lParam);
        const int ids[3] = {1, 2, kAlertButton3Id};
        const char* texts[3] = {params->button1, params->button2, params->button3};
        for (int i = 0; i < 3; ++i) {
            HWND button = GetDlgItem(dialog, ids[i]);
            if (!texts[i]) {
                ShowWindow(button, SW_HIDE);
            } else {
                SetWindowTextA(button, texts[i]);
            }
        }
        SetDlgItemTextA(dialog, kAlertMessageId, params->message ? params->message : "");
        RECT r{};
        GetWindowRect(dialog, &r);
        int x = static_cast<int16_t>((GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2);
        int y = static_cast<int16_t>((GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2);
        SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return 0;
    }
    if (msg == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case 1:
            EndDialog(dialog, 1);
            return 1;
        case 2:
            EndDialog(dialog, 2);
            return 1;
        case kAlertButton3Id:
            EndDialog(dialog, 3);
            return 1;
        default:
            return 0;
        }
    }
    return 0;
}

// Hands one message to its window. A menu or dialog opened by it that the window layer could not run fails only
// that step: the person is told on screen, and the window stays open with the edits made so far. Where the message
// cannot be shown either, or a test asked for strict modal entries, the failure goes on to the run.
void dispatchKeepingOn(const MSG& m) {
    try {
        DispatchMessageA(&m);
    } catch (const driver::ScriptFailure& e) {
        if (driver::strictModals()) throw;
        const std::string text = std::string(kWindowFailureText) + "\n" + e.what();
        try {
            MessageBoxA(m.hwnd ? GetAncestor(m.hwnd, GA_ROOT) : nullptr, text.c_str(), nullptr, MB_OK);
        } catch (const driver::ScriptFailure&) {
            throw e;
        }
    }
}

} // namespace

void idleAfterMessage() {
    HWND f = GetForegroundWindow();
    if (ktWindow* w = windowOf(f)) w->onIdle();
    HWND g = GetFocus();
    if (g && g != f) {
        if (ktWindow* w = windowOf(g)) w->onIdle();
    }
}

int32_t runModal(HWND window) {
    LoopScope scope(window);
    // Mouse input queued before the loop (the rest of the click that opened the window) never reaches it.
    MSG m;
    while (PeekMessageA(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {}
    int32_t last = 0;
    do {
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            WaitMessage();
            continue;
        }
        BOOL got = GetMessageA(&m, nullptr, 0, 0);
        last = static_cast<int32_t>(m.wParam);
        if (got == 0) break; // WM_QUIT ends the loop and is consumed
        TranslateMessage(&m);
        dispatchKeepingOn(m);
        idleAfterMessage();
    } while (!modalState().endRequested);
    return last;
}

void endModal() {
    if (modalState().depth > 0) {
        modalState().endRequested = true;
    } else {
        PostQuitMessage(0);
    }
}

bool isInModalLoop() {
    return modalState().depth > 0;
}

int32_t modalDepth() {
    return modalState().depth;
}

void resetModalState() {
    modalState() = ModalState{};
}

bool IsMouseButtonDown() {
    return keyDown(VK_LBUTTON) || keyDown(VK_RBUTTON);
}
bool IsShiftDown() {
    return keyDown(VK_SHIFT);
}
bool isAltDown() {
    return keyDown(VK_MENU);
}
bool isControlDown() {
    return keyDown(VK_CONTROL);
}
bool isCommandDown() {
    return keyDown(VK_CONTROL);
}
bool isSpaceDown() {
    return keyDown(VK_SPACE);
}
bool isEscapeDown() {
    return keyDown(VK_ESCAPE);
}
bool isCapsLockDown() {
    return keyDown(VK_CAPITAL);
}

int32_t showAlert(ktWindow* owner, const char* message, const char* button1, const char* button2, const char* button3,
                  int32_t extra) {
    ensureModuleResources();
    AlertParams params{button1, button2, button3, message, extra};
    HWND ownerWindow = owner ? owner->handle() : nullptr;
    MessageBeep(MB_ICONEXCLAMATION);
    return static_cast<int32_t>(DialogBoxParamA(static_cast<HINSTANCE>(moduleHandle()),
                                                MAKEINTRESOURCEA(kAlertTemplateId), ownerWindow, alertDialogProc,
                                                reinterpret_cast<LPARAM>(&params)));
}

void showMessageBox(const char* text) {
    MessageBoxA(nullptr, text, nullptr, MB_OK);
}

} // namespace qx
