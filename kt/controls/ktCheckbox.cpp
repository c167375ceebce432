/*
 * Keeps a checked flag in step with mouse clicks and paints the box and label from it. Press and
 * move go to ktControl first and then repaint; a release inside flips checked_ and tells the
 * parent. A round box that is already checked leaves these events to ktControl, so a click cannot
 * clear it. onDraw folds the checked, pressed and hilited flags into one state number, and paints
 * into rectangles that layOut() computed once in the constructor.
 */
#include "kt/controls/ktCheckbox.h"

#include "kt/draw/ktDevice.h"
#include "kt/draw/ktDrawingItem.h"
#include "platform/win32/Gdi.h"

#include <cstring>

namespace qx {

using namespace win32;

namespace {

// Grey 128 of a disabled label.
constexpr COLORREF kDisabledText = 0x808080;

void line(ktDevice& device, int32_t colorIndex, std::initializer_list<ktPoint> points) {
    ktColor color(colorIndex);
    ktPen pen(1, &color);
    pen.selectInto(&device);
    auto it = points.begin();
    device.moveTo(it->x(), it->y());
    for (++it; it != points.end(); ++it) device.lineTo(it->x(), it->y());
}

// Half a disc about (cx, cy), stroked and filled in one colour.
void halfDisc(ktDevice& device, int32_t cx, int32_t cy, int32_t radius, int32_t start, int32_t colorIndex) {
    ktColor color(colorIndex);
    ktPen pen(1, &color);
    ktBrush brush(color);
    pen.selectInto(&device);
    brush.selectInto(&device);
    HDC dc = device.hdc();
    BeginPath(dc);
    // AngleArc first draws a line from the current point to the start of its arc, so the centre
    // must be set here. Angles run counterclockwise from the x axis: 45 gives the upper left half,
    // 225 the lower right.
    MoveToEx(dc, cx, cy, nullptr);
    AngleArc(dc, cx, cy, static_cast<DWORD>(radius), static_cast<float>(start), 180.0f);
    MoveToEx(dc, cx, cy, nullptr);
    EndPath(dc);
    StrokeAndFillPath(dc);
}

void disc(ktDevice& device, int32_t l, int32_t t, int32_t r, int32_t b, int32_t colorIndex) {
    ktColor color(colorIndex);
    ktPen pen(1, &color);
    ktBrush brush(color);
    pen.selectInto(&device);
    brush.selectInto(&device);
    Ellipse(device.hdc(), l, t, r, b);
}

} // namespace

ktCheckbox::ktCheckbox(const ktRect& rect, ktWindow* parent, const char* title, int32_t id, bool boxOnLeft, bool round)
    : ktControl(rect, parent, nullptr, id) {
    // Must come before the parameters are stored, because init() empties the label and puts the
    // box back on the left.
    ktCheckbox::init();
    create();
    boxOnLeft_ = boxOnLeft;
    round_ = round;
    if (title) {
        std::strncpy(label_, title, kLabelSize - 1);
        // strncpy writes no terminator when the title has 255 characters or more.
        label_[kLabelSize - 1] = '\0';
    }
    layOut();
}

void ktCheckbox::init() {
    checked_ = false;
    label_[0] = '\0';
    boxOnLeft_ = true;
}

void ktCheckbox::layOut() {
    ktRect c;
    clientRect(c);
    const int32_t h = c.height();
    boxRect_.set(0, 0, kBoxSide, kBoxSide);
    // Centres the box vertically, one pixel low: a client area with top 0 and height 20 gives 0 +
    // 1 + 7 / 2 = 4.
    boxRect_.offset(0, c.top() + 1 + (h - kBoxSide) / 2);
    labelRect_ = c;
    if (!boxOnLeft_) {
        boxRect_.offset(c.width() - kBoxSide, 0);
        labelRect_.set(labelRect_.left(), labelRect_.top(), boxRect_.left() - 2, labelRect_.bottom());
    } else {
        labelRect_.set(boxRect_.right() + 2, labelRect_.top(), labelRect_.right(), labelRect_.bottom());
    }
}

void ktCheckbox::show() {
    ktWindow::show();
}

void ktCheckbox::hide() {
    ktWindow::hide();
}

bool ktCheckbox::onCommand(ktEvent& e) {
    e.id = id();
    ktWindow* p = parent();
    return p ? p->onCommand(e) : true;
}

bool ktCheckbox::onDoubleClick(ktEvent&) {
    return true;
}

bool ktCheckbox::onMouseDown(ktEvent& e) {
    if (isDisabled()) return false;
    if (round_ && checked_) return ktControl::onMouseDown(e);
    ktControl::onMouseDown(e);
    // Runs the move step at once, so that the box is repainted on the press itself and not only
    // when the pointer next moves.
    ktCheckbox::onMouseMove(e);
    return false;
}

bool ktCheckbox::onMouseMove(ktEvent& e) {
    if (isDisabled()) return false;
    if (round_ && checked_) return ktControl::onMouseMove(e);
    ktControl::onMouseMove(e);
    redraw();
    return false;
}

bool ktCheckbox::onMouseUp(ktEvent& e) {
    if (isDisabled()) return false;
    if (round_ && checked_) {
        muteClick_ = true;
        ktControl::onMouseUp(e);
        return false;
    }
    // Read before the base handler, which ends the press and may change the hilite. A release
    // outside neither toggles nor notifies.
    const bool inside = isHilited();
    muteClick_ = true; // the box tells its parent itself, after the toggle
    ktControl::onMouseUp(e);
    if (inside) checked_ = !checked_;
    redraw();
    // Comes after the toggle, so a parent that calls isChecked() in its handler gets the new
    // value.
    if (inside) notify(0, kControlNotify);
    return false;
}

void ktCheckbox::check() {
    checked_ = true;
    redraw();
}

void ktCheckbox::uncheck() {
    checked_ = false;
    redraw();
}

bool ktCheckbox::isChecked() const {
    return checked_;
}

bool ktCheckbox::onDraw(ktEvent&) {
    ktPaintDevice device(this);
    if (!device.hdc()) return false;
    fillBackground(device);
    // 0 is unchecked and 2 checked; 1 is added while the button is held over the box, so a checked
    // box being pressed is 3.
    int32_t state = checked_ ? 2 : 0;
    if (isPressed() && isHilited()) state += 1;
    if (round_) {
        drawRound(device, state);
    } else {
        drawSquare(device, state);
    }
    ktFont font("MS Sans Serif", 8, false, false);
    font.selectInto(&device);
    COLORREF previous = SetTextColor(device.hdc(), isDisabled() ? kDisabledText : 0);
    device.drawTextTransparent(label_, labelRect_, ktDevice::kAlignVCenter);
    SetTextColor(device.hdc(), previous);
    return false;
}

void ktCheckbox::drawSquare(ktDevice& device, int32_t state) {
    const int32_t l = boxRect_.left(), t = boxRect_.top(), r = boxRect_.right(), b = boxRect_.bottom();
    // Right and bottom are exclusive. For a box at (0, 0) the outer ring lies on pixels 0 and 12,
    // the inner ring on 1 and 11, and the inset leaves 2 to 10 for the filling.
    line(device, 9, {{l, b - 1}, {r - 1, b - 1}, {r - 1, t}});
    line(device, 7, {{r - 2, t}, {l, t}, {l, b - 1}});
    line(device, 8, {{l + 1, b - 2}, {r - 2, b - 2}, {r - 2, t + 1}});
    line(device, 6, {{r - 3, t + 1}, {l + 1, t + 1}, {l + 1, b - 2}});
    ktRect inside = boxRect_;
    inside.inset(2, 2);
    device.fillRect(inside, ktBrush(ktColor((state & 1) ? 7 : 9)));
    if (state >= 2) {
        ktColor black(6);
        ktPen pen(2, &black);
        pen.selectInto(&device);
        device.moveTo(inside.left() + 1, inside.top() + 3);
        device.lineTo(inside.left() + 3, inside.bottom() - 2);
        device.lineTo(inside.right() - 1, inside.top() + 1);
    }
}

void ktCheckbox::drawRound(ktDevice& device, int32_t state) {
    const int32_t l = boxRect_.left(), t = boxRect_.top(), r = boxRect_.right(), b = boxRect_.bottom();
    const int32_t cx = l + boxRect_.width() / 2, cy = t + boxRect_.height() / 2, radius = boxRect_.width() / 2;
    halfDisc(device, cx, cy, radius, 45, 7);
    halfDisc(device, cx, cy, radius, 225, 9);
    // The order matters: these smaller half discs cover all but a thin rim of the two before them,
    // and the disc below covers all but a rim of these. State counts only from 2 up, which adds
    // the dot.
    halfDisc(device, cx, cy, radius - 1, 225, 8);
    halfDisc(device, cx, cy, radius - 1, 45, 6);
    disc(device, l + 2, t + 2, r - 2, b - 2, 9);
    if (state >= 2) disc(device, l + 4, t + 4, r - 4, b - 4, 6);
}

} // namespace qx
