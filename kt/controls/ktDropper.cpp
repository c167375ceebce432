/*
 * Replaces a button's click notification with a modal colour pick. notify() runs TrackPick(),
 * which polls the mouse buttons and the screen, feeds each valid sample to the target swatch, and
 * returns only when the pick is over. The parent is told last.
 */
#include "kt/controls/ktDropper.h"

#include "kt/controls/ktColorControl.h"
#include "kt/draw/ktColor.h"
#include "platform/win32/Constants.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/User.h"
#include "resources/ModuleResources.h"

namespace qx {

using namespace win32;

namespace {

bool aButtonIsDown() {
    // The high bit tells whether the button is down at this moment.
    return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) || (GetAsyncKeyState(VK_RBUTTON) & 0x8000);
}

} // namespace

ktDropper::ktDropper(const ktRect& rect, ktWindow* parent, int32_t id, ktColorControl* target)
    : ktPictureButton(rect, parent, id, 0) {
    ktDropper::init();
    enableHoverRedraw();
    SetWindowTextA(handle(), "Dropper");
    setNormalPicture(kPicture);
    setHoverPicture(kPicture);
    setPressedPicture(kPicture);
    setDisabledPicture(kPicture);
    setOnHoverPicture(kPicture);
    setOnPicture(kOnPicture);
    colorTarget_ = target;
}

void ktDropper::init() {
    colorTarget_ = nullptr;
}

void ktDropper::notify(int32_t value, int32_t type) {
    TrackPick(value, type);
}

void ktDropper::TrackPick(int32_t value, int32_t type) {
    setOn();
    HDC screen = GetDC(nullptr);
    ensureModuleResources();
    if (HCURSOR cursor = LoadCursorA(instance(), MAKEINTRESOURCEA(kCursor))) SetCursor(cursor);
    releaseMouse();
    // The click that started the pick is over; the pick itself starts with the next press.
    while (!aButtonIsDown()) {}
    // The test is at the end, so even a very short press yields one sample.
    do {
        POINT p{0, 0};
        GetCursorPos(&p);
        COLORREF c = GetPixel(screen, p.x, p.y);
        if (colorTarget_ && c != CLR_INVALID) {
            colorTarget_->setColor(ktColor(GetRValue(c) << 8, GetGValue(c) << 8, GetBValue(c) << 8));
        }
    } while (aButtonIsDown());
    ReleaseDC(nullptr, screen);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    MSG m;
    // Removes the mouse messages queued during the pick, or the picking click would also act on
    // one of this thread's windows.
    while (PeekMessageA(&m, nullptr, WM_MOUSEFIRST, WM_MBUTTONDBLCLK, PM_REMOVE)) {}
    setOff();
    // Calls the base directly, because this class's own notify() would start another pick.
    ktControl::notify(value, type);
}

} // namespace qx
