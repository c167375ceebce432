/*
 * Buttons are left to the system: the class creates a native one, gives it the shared font and
 * passes its messages through buttonProc to the system's own procedure. Captions and fills paint
 * themselves in onDraw. Both of their constructors clear the fields with init, store the arguments
 * and call create last, so the window is not created with half-set fields.
 */
#include "kt/controls/ktButton.h"

#include "kt/draw/PictureDrawing.h"
#include "kt/draw/ktDevice.h"
#include "kt/draw/ktDrawingItem.h"
#include "kt/window/ktEvent.h"
#include "platform/win32/Constants.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/User.h"

#include <cstring>

namespace qx {

using namespace win32;

namespace {

// VARIABLE_PITCH of the font's pitch and family byte.
constexpr DWORD kVariablePitch = 0x02;

HFONT gButtonFont = nullptr;
int32_t gButtonFontHeight = 0;

// Eight points at the screen's resolution, truncated toward zero, with a fixed average width of 4 pixels.
void makeButtonFont() {
    HDC screen = GetDC(nullptr);
    // At 96 pixels per inch this is 96 * 8 / 72 = 10, negated to -10; GDI takes a negative height
    // as the character height without internal leading.
    const int32_t height = -((GetDeviceCaps(screen, LOGPIXELSX) * 8) / 72);
    ReleaseDC(nullptr, screen);
    gButtonFont = CreateFontA(height, 4, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, kVariablePitch | FF_SWISS, "MS Sans Serif");
    // The height is stored only with a font, so it stays 0 after a failure and the next button
    // tries again.
    if (gButtonFont) gButtonFontHeight = height;
}

} // namespace

// ---- ktButton -------------------------------------------------------------------------------------------------------

ktButton::ktButton(const ktRect& rect, ktWindow* parent, const char* title, int32_t id, bool systemFont)
    : ktControl(rect, parent, title, id) {
    setId(id); // the native child id the system's WM_COMMAND carries
    // create comes before subclass and WM_SETFONT because both need the native handle.
    create();
    subclass();
    systemFont_ = systemFont;
    // Even a button that keeps the system's font makes the shared one if it is still missing; it
    // just does not receive it.
    if (!gButtonFont) makeButtonFont();
    if (gButtonFont && !systemFont_ && handle())
        SendMessageA(handle(), WM_SETFONT, reinterpret_cast<WPARAM>(gButtonFont), TRUE);
}

DWORD ktButton::style() const {
    // BS_PUSHBUTTON is 0, so a plain push button needs no style bit of its own.
    return WS_CHILD | WS_VISIBLE;
}

void ktButton::className(char* buffer) const {
    std::strcpy(buffer, "BUTTON");
}

void ktButton::disable() {
    EnableWindow(handle(), FALSE);
}

void ktButton::enable() {
    EnableWindow(handle(), TRUE);
}

void ktButton::setLabel(const char* text) {
    SetWindowTextA(handle(), text);
}

HFONT ktButton::sharedFont() {
    return gButtonFont;
}

int32_t ktButton::sharedFontHeight() {
    return gButtonFontHeight;
}

// WM_SETFONT does not hand over ownership, so buttons still alive would be left with a deleted
// font; call this once they are gone.
void ktButton::resetSharedFont() {
    if (gButtonFont) DeleteObject(gButtonFont);
    gButtonFont = nullptr;
    gButtonFontHeight = 0;
}

void ktButton::subclass() {
    HWND h = handle();
    if (!h) return;
    // The old procedure is stored before the new one is installed, because buttonProc answers 0 to
    // everything while oldProc_ is null.
    oldProc_ = reinterpret_cast<WNDPROC>(GetWindowLongA(h, GWL_WNDPROC));
    SetWindowLongA(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ktButton::buttonProc));
}

LRESULT ktButton::buttonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The window property must hold a ktWindow pointer, since the void pointer is cast back to
    // that type before dynamic_cast checks for a button. A missing property gives null and ends
    // below.
    auto* button = dynamic_cast<ktButton*>(static_cast<ktWindow*>(GetPropA(hwnd, kWindowProperty)));
    if (!button) return 0;
    if (msg == WM_DESTROY) {
        // Putting the system's procedure back here means that messages after WM_DESTROY, such as
        // WM_NCDESTROY, no longer come through this function.
        if (button->oldProc_) SetWindowLongA(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(button->oldProc_));
        button->oldProc_ = nullptr;
    }
    if (!button->oldProc_) return 0;
    // CallWindowProcA is required because GetWindowLongA may return a special handle that cannot
    // be called as a function.
    return CallWindowProcA(button->oldProc_, hwnd, msg, wParam, lParam);
}

// ---- ktCaption ------------------------------------------------------------------------------------------------------

ktCaption::ktCaption(const ktRect& rect, ktWindow* parent, const char* title, int32_t fontStyle, int32_t alignment,
                     const ktColor* colour, bool opaque)
    : ktWindow(rect, parent, title, true, false, false) {
    ktCaption::init();
    if (colour) color_ = *colour;
    opaque_ = opaque;
    // This must follow init, which empties the face name and size; an unknown style leaves them
    // empty.
    setFontStyle(fontStyle);
    alignment_ = alignment;
    create();
}

void ktCaption::init() {
    faceName_[0] = '\0';
    fontSize_ = 0;
    bold_ = false;
    alignment_ = 0;
    color_.set(1);
}

void ktCaption::typeName(char* buffer) const {
    std::strcpy(buffer, "ktCaption");
}

void ktCaption::setFontStyle(int32_t style) {
    if (style == kStyleArial) {
        std::strcpy(faceName_, "Arial");
        fontSize_ = 14;
        bold_ = false;
    } else if (style == kStyleSystem) {
        std::strcpy(faceName_, "System");
        fontSize_ = 10;
        bold_ = true;
    }
}

void ktCaption::setText(const char* text) {
    setTitle(text);
    redraw();
}

// Nothing is erased here because onDraw lays down the caption's ground itself, in its own colour
// or the window's background.
bool ktCaption::onEraseBackground(ktEvent&) {
    return false;
}

bool ktCaption::onDraw(ktEvent&) {
    ktPaintDevice paint(this);
    if (!paint.hdc()) return false;
    ktRect r;
    clientRect(r);
    // A windowless caption shares its top window's context with everything drawn after it: it is drawn whole
    // off-screen and copied whole.
    std::unique_ptr<ktOffscreenDevice> offscreen;
    if (isWindowless()) offscreen = std::make_unique<ktOffscreenDevice>(this);
    ktDevice& device = offscreen ? static_cast<ktDevice&>(*offscreen) : paint;
    ktFont font(faceName_, fontSize_, bold_, false);
    font.selectInto(&device);
    // Values other than 1 and 2 become 0, so an odd alignment never reaches drawText.
    const int32_t align = alignment_ == 1 ? 1 : (alignment_ == 2 ? 2 : 0);
    if (opaque_) {
        device.fillRect(r, ktBrush(color_));
        // The background colour matches the fill, so text drawn with opaque cells shows no boxes
        // around the letters.
        device.setBackColor(color_);
        device.drawText(title(), r, align);
    } else {
        const bool picture = fillBackground(device);
        if (picture && offscreen) {
            // Off-screen there is nothing behind the text yet: the part of the top window's picture the caption
            // covers is put there first, so the caption looks as a native one does over the picture.
            ktRect inTop;
            getRectInTop(inTop);
            drawPicturePart(device, *topWindow()->background(), inTop, r);
        }
        SetTextColor(device.hdc(), 0);
        device.drawTextTransparent(title(), r, align);
    }
    // The font leaves the device while both still exist, as GDI does not delete a font that is
    // selected into a context.
    font.deselect();
    // Only now does a windowless caption reach the window; a native one was drawn straight into
    // paint.
    if (offscreen) offscreen->CopyTo(&paint);
    return false;
}

// ---- ktFill ---------------------------------------------------------------------------------------------------------

ktFill::ktFill(const ktRect& rect, ktWindow* parent, const ktColor& colour)
    : ktWindow(rect, parent, nullptr, true, false, false) {
    ktFill::init();
    // The colour is set after init, which would otherwise discard it.
    color_ = std::make_unique<ktColor>(colour);
    create();
}

// After this color_ is null: onDraw paints nothing, and color() must not be called until a colour
// is set again.
void ktFill::init() {
    color_.reset();
}

void ktFill::typeName(char* buffer) const {
    std::strcpy(buffer, "ktFill");
}

bool ktFill::onDraw(ktEvent&) {
    ktPaintDevice device(this);
    if (!device.hdc() || !color_) return false;
    ktRect r;
    clientRect(r);
    device.fillRect(r, ktBrush(*color_));
    return false;
}

} // namespace qx
