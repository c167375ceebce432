/*
 * Shows one colour as a framed fill and lets a click replace it through the system's chooser. The
 * click arrives in notify(), which holds the parent's notification back until a colour is
 * confirmed and stored in color_. Both setters copy the channels, but only setColor() repaints.
 */
#include "kt/controls/ktColorControl.h"

#include "kt/draw/ktDevice.h"
#include "kt/draw/ktDrawingItem.h"
#include "platform/win32/ColorChooser.h"
#include "platform/win32/User.h"

#include <algorithm>

namespace qx {

using namespace win32;

namespace {

COLORREF gCustomColors[kCustomColorCount] = {};

} // namespace

ktColorControl::ktColorControl(const ktRect& rect, ktWindow* parent, const char* title, int32_t id, ktColor colour)
    : ktControl(rect, parent, title, id) {
    color_.set(6);
    // Set before create(), so the window has its colour from the first paint.
    setColorQuiet(colour);
    create();
}

COLORREF* ktColorControl::customColors() {
    return gCustomColors;
}

void ktColorControl::resetCustomColors() {
    std::fill(std::begin(gCustomColors), std::end(gCustomColors), COLORREF{0});
}

const ktColor& ktColorControl::color() const {
    return color_;
}

void ktColorControl::setColor(const ktColor& colour) {
    color_.setRGB(colour.r(), colour.g(), colour.b());
    redraw();
}

void ktColorControl::setColorQuiet(ktColor colour) {
    color_.setRGB(colour.r(), colour.g(), colour.b());
}

bool ktColorControl::onDraw(ktEvent&) {
    ktPaintDevice device(this);
    if (!device.hdc()) return false;
    ktRect r;
    clientRect(r);
    ktRect inside = r;
    inside.inset(1, 1);
    device.fillRect(inside, ktBrush(color_));
    device.frameRect(r);
    return false;
}

void ktColorControl::notify(int32_t value, int32_t) {
    ktWindow* top = topWindow();
    CHOOSECOLORA cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = top ? top->handle() : nullptr;
    cc.rgbResult = color_.colorRef();
    cc.lpCustColors = gCustomColors;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
    // Gives up the mouse capture before the modal chooser opens, since the dialog needs the mouse
    // itself.
    if (GetCapture()) releaseMouse();
    // Cancelling ends here: the colour stays and the parent hears nothing.
    if (!ChooseColorA(&cc)) return;
    const COLORREF c = cc.rgbResult;
    // Moves each 8-bit channel into the high byte of a 16-bit one: 255 becomes 65280.
    color_.setRGB(GetRValue(c) << 8, GetGValue(c) << 8, GetBValue(c) << 8);
    redraw();
    ktControl::notify(value, kControlNotify);
}

} // namespace qx
