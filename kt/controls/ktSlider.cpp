/*
 * Draws a label, a track and a triangular thumb, and keeps the value as a double. thumbCenter
 * turns the value into a pixel and positionToValue turns a pixel back into a value, both either
 * linearly or through the curve. The value changes by setValue, by the polled drag in onMouseDown
 * or by text from the optional number field; the last two also notify the parent. The track starts
 * at labelWidth_, which the first onDraw measures, and each paint rewrites the number field from
 * the value.
 */
#include "kt/controls/ktSlider.h"

#include "kt/controls/TextNumbers.h"
#include "kt/draw/ktColor.h"
#include "kt/draw/ktDevice.h"
#include "kt/draw/ktDrawingItem.h"
#include "platform/win32/Constants.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/User.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace qx {

using namespace win32;

namespace {

// The slider's background; the thumb is outlined in standard colour 6.
constexpr int32_t kFull = 0xFFFF;
constexpr int32_t kThumbStandardColor = 6;
constexpr int32_t kLabelFontHeight = 8;
constexpr int32_t kTrackRightMargin = 10;
constexpr int32_t kTrackBottomMargin = 7;
constexpr int32_t kThumbHalfWidth = 6;
constexpr int32_t kThumbHeight = 6;
constexpr int32_t kLabelGap = 10;
constexpr int32_t kFieldRightMargin = 50;
constexpr int32_t kFieldWidth = 40;
constexpr int32_t kFieldHeight = 16;
// The format's precision is one digit.
constexpr int32_t kMaxDecimals = 9;

// Truncated toward zero into the int32 range; a value that is no number gives 0. Typed values are not bounded by
// the range, and a conversion of a double outside int32 would be undefined.
int32_t truncated(double v) {
    // A NaN fails both comparisons below and would reach the cast, so it is caught first.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Zero decimals truncates instead of rounding: 2.7 is shown as "2". Otherwise the precision digit
// at index 3 of the format is replaced, so 2 decimals give "%0.2f"; counts outside 0 to 9 are cut
// to that range to stay a single digit.
void formatValue(char* out, size_t size, double value, int32_t decimals) {
    if (decimals == 0) {
        std::snprintf(out, size, "%d", truncated(value));
        return;
    }
    char format[] = "%0.0f";
    format[3] = static_cast<char>('0' + (decimals < 0 ? 0 : decimals > kMaxDecimals ? kMaxDecimals : decimals));
    std::snprintf(out, size, format, value);
}

} // namespace

ktSlider::ktSlider(const char* title, const ktRect& rect, ktWindow* parent, int32_t id, double minimum, double maximum,
                   double value, int32_t decimals, int32_t labelStyle, bool numberField, bool curved)
    : ktControl(rect, parent, title, id) {
    // Must come before the assignments, because it resets the same fields.
    ktSlider::init();
    minimum_ = minimum;
    maximum_ = maximum;
    value_ = value;
    decimals_ = decimals;
    labelStyle_ = labelStyle;
    curved_ = curved;
    if (curved) {
        // The curve's middle value is 1 when the minimum lies below 1, and otherwise a tenth of
        // the range above the minimum: 10 to 110 gives 20.
        double middle = minimum < 1.0 ? 1.0 : (maximum - minimum) / 10.0 + minimum;
        curve_ = std::make_unique<SliderCurve>(0.0, 1.0, minimum, middle, maximum);
    }
    create();
    if (numberField) {
        clientRect(fieldRect_);
        // The field becomes a child of the slider, hence its creation after create(). In a client
        // 200 wide it spans 150 to 190, ending where the track ends.
        fieldRect_.setXYWH(fieldRect_.right() - kFieldRightMargin, 0, kFieldWidth, kFieldHeight);
        numberField_ = std::make_unique<ktEditField>(fieldRect_, this, kFieldId, true, false, false, false, 0);
        numberField_->setText("0");
    }
}

ktSlider::~ktSlider() {
    // The field's native window is a child of the slider's: it goes first.
    numberField_.reset();
}

void ktSlider::init() {
    // The control's fields were set by its constructor; only the slider's are reset here.
    numberField_.reset();
    minimum_ = maximum_ = 0.0;
    lowLimitOn_ = highLimitOn_ = false;
    lowLimit_ = highLimit_ = 0.0;
    labelStyle_ = 0;
    // -1 means not measured yet; the next onDraw replaces it.
    labelWidth_ = -1;
    value_ = 0.0;
    thumbX_ = lastX_ = grabOffset_ = 0;
    decimals_ = 0;
    curved_ = false;
    curve_.reset();
    snapOn_ = false;
    snapValue_ = 0;
}

double ktSlider::range() {
    return maximum_ - minimum_;
}

double ktSlider::value() {
    return value_;
}

// Stores the value as given, without range, limits or snapping, and without notifying the parent.
// Only the drawn thumb is held to the track.
void ktSlider::setValue(double value) {
    value_ = value;
    redraw();
}

void ktSlider::setLimits(double low, double high) {
    setLowLimit(low);
    setHighLimit(high);
}

// The limits act on values typed into the number field. Dragging is held to the minimum and
// maximum instead.
void ktSlider::setLowLimit(double low) {
    lowLimitOn_ = true;
    lowLimit_ = low;
}

void ktSlider::setHighLimit(double high) {
    highLimitOn_ = true;
    highLimit_ = high;
}

void ktSlider::setSnap(int32_t value) {
    snapOn_ = true;
    snapValue_ = value;
}

int32_t ktSlider::trackRight() {
    ktRect r;
    clientRect(r);
    return r.right() - kTrackRightMargin;
}

int32_t ktSlider::trackLeft() {
    ktRect r;
    clientRect(r);
    return r.left() + labelWidth_;
}

int32_t ktSlider::trackY() {
    ktRect r;
    clientRect(r);
    return r.bottom() - kTrackBottomMargin;
}

int32_t ktSlider::trackWidth() {
    return trackRight() - trackLeft();
}

int32_t ktSlider::thumbLeft() {
    return thumbCenter() - kThumbHalfWidth;
}

int32_t ktSlider::thumbRight() {
    return thumbCenter() + kThumbHalfWidth;
}

int32_t ktSlider::thumbBottom() {
    return trackY() + kThumbHeight;
}

// With range 0 to 100, a label width of 40 and a track 200 wide, value 25 lands at 25 * 200 / 100
// + 40 = 90. On a curved slider a value below the minimum never reaches unmap and stays at the
// left end.
int32_t ktSlider::thumbCenter() {
    double center = labelWidth_;
    if (!curved_ || !curve_) {
        center = (value_ - minimum_) * trackWidth() / range() + labelWidth_;
    } else if (value_ >= minimum_) {
        center = curve_->unmap(value_) * trackWidth() + labelWidth_;
    }
    // An empty range or track divides by zero: the thumb then stays at the track's left end.
    if (std::isnan(center)) center = trackLeft();
    // The clamp also keeps the cast to int32 in range. The left end is tested last, so it wins
    // when the client is too narrow for a track.
    if (center > trackRight()) center = trackRight();
    if (center < trackLeft()) center = trackLeft();
    return static_cast<int32_t>(center);
}

// The inverse of thumbCenter: with the same numbers, thumbX_ 90 gives dx 50 and 100 * 50 / 200 =
// 25. A track without width gives the minimum, and so does a curved slider at or left of its
// start. Positions past the ends are not cut here; the drag loop does that.
void ktSlider::positionToValue() {
    int32_t dx = thumbX_ - trackLeft();
    int32_t width = trackWidth();
    double v = minimum_;
    if (width > 0) {
        if (!curved_ || !curve_) {
            v = range() * dx / width + minimum_;
        } else if (dx > 0) {
            v = curve_->map(static_cast<double>(dx) / width);
        }
    }
    if (!std::isfinite(v)) v = minimum_;
    // Snapping pulls in only values strictly closer than kSnapDistance, and it comes after the
    // finite check so that it compares real numbers.
    if (snapOn_ && std::fabs(v - snapValue_) < kSnapDistance) v = snapValue_;
    value_ = v;
}

// Values equal to a limit pass. The high limit is applied last and wins when the two are reversed:
// low 10 and high 5 turn 7 into 10 and then 5.
void ktSlider::applyLimits() {
    if (lowLimitOn_ && value_ < lowLimit_) value_ = lowLimit_;
    if (highLimitOn_ && value_ > highLimit_) value_ = highLimit_;
}

void ktSlider::fieldText(char* out, size_t size) const {
    formatValue(out, size, value_, decimals_);
    // Trailing zeros may go only behind a decimal point; without this test "100" would shrink to
    // "1". With 3 decimals, "2.500" becomes "2.5" and "3.000" becomes "3".
    if (decimals_ == 0 || !std::strchr(out, '.')) return;
    size_t n = std::strlen(out);
    while (n > 0 && out[n - 1] == '0') out[--n] = '\0';
    if (n > 0 && out[n - 1] == '.') out[--n] = '\0';
}

void ktSlider::labelText(char* out, size_t size) const {
    // The title is text, never a format: it is put in front of the formatted value.
    char number[400];
    // The buffer fits the largest double: sign, 309 digits, point and 9 decimals make 320
    // characters.
    formatValue(number, sizeof number, value_, decimals_);
    std::snprintf(out, size, "%s: %s", const_cast<ktSlider*>(this)->title(), number);
}

bool ktSlider::onEraseBackground(ktEvent&) {
    ktDevice device(this, true);
    if (!device.hdc()) return false;
    ktRect r;
    clientRect(r);
    device.fillRect(r, ktBrush(ktColor(kFull, kFull, kFull)));
    return false;
}

void ktSlider::drawLabel(ktDevice& device, const ktRect& client) {
    char text[ktWindow::kTitleSize + 420];
    // With a number field the value is shown there, so the label is the title alone.
    if (numberField_) {
        std::snprintf(text, sizeof text, "%s", title());
    } else {
        labelText(text, sizeof text);
    }
    if (labelStyle_ == 0) {
        device.drawText(text, client, ktDevice::kAlignVCenter);
        return;
    }
    ktRect r = client;
    r.setLeft(labelWidth_);
    ktFont font("MS Sans Serif", kLabelFontHeight, false, false);
    font.selectInto(&device);
    device.drawText(text, r, 0);
    font.deselect();
}

void ktSlider::drawTrack(ktDevice& device) {
    device.moveTo(trackLeft(), trackY());
    device.lineTo(trackRight(), trackY());
}

// The tip sits on the track and the base below it: with centre 90 and track at 23, the corners are
// (90, 23), (83, 30) and (97, 30).
void ktSlider::drawThumb(ktDevice& device) {
    const ktPoint corners[3] = {ktPoint(thumbCenter(), trackY()), ktPoint(thumbLeft() - 1, thumbBottom() + 1),
                                ktPoint(thumbRight() + 1, thumbBottom() + 1)};
    ktRegion triangle(corners, 3);
    device.frameRegion(triangle, ktBrush(ktColor(kThumbStandardColor)));
}

bool ktSlider::onDraw(ktEvent&) {
    ktPaintDevice device(this);
    if (!device.hdc()) return false;
    ktRect client;
    clientRect(client);
    device.fillRect(client, ktBrush(ktColor(kFull, kFull, kFull)));
    // Measured here because the text width needs a device, and before the drawing calls that
    // depend on it. The result is kept until init, so a title 50 pixels wide fixes the track's
    // start at 60.
    if (labelWidth_ == -1) {
        if (labelStyle_ == 1) {
            labelWidth_ = kLabelGap;
        } else if (title()[0] == '\0') {
            labelWidth_ = 0;
        } else {
            labelWidth_ = device.textWidth(title()) + kLabelGap;
        }
    }
    drawLabel(device, client);
    if (numberField_) {
        char text[400];
        fieldText(text, sizeof text);
        numberField_->setText(text);
    }
    drawTrack(device);
    if (!isDisabled()) drawThumb(device);
    return false;
}

int32_t ktSlider::cursorX() {
    POINT p{0, 0};
    GetCursorPos(&p);
    ScreenToClient(handle(), &p);
    // For a windowless slider the coordinates are relative to the top window, so its own left edge
    // there is subtracted.
    if (isWindowless()) {
        ktRect inTop;
        getRectInTop(inTop);
        p.x -= inTop.left();
    }
    return p.x;
}

bool ktSlider::onMouseDown(ktEvent& e) {
    if (isDisabled()) return false;
    int32_t x = e.point.x();
    lastX_ = x;
    if (thumbLeft() < x && x < thumbRight()) {
        grabOffset_ = thumbCenter() - x; // held where it was grabbed: the thumb does not jump
    } else {
        grabOffset_ = 0;
        lastX_ = -1; // jumps to the pointer at the first step
    }
    // The drag is polled: no message is processed until both buttons are up.
    while ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) || (GetAsyncKeyState(VK_RBUTTON) & 0x8000)) {
        int32_t px = cursorX();
        if (px == lastX_) continue;
        thumbX_ = px + 1 + grabOffset_;
        positionToValue();
        // The pointer may leave the track during a drag, so the value is brought back into the
        // range before it is drawn or reported.
        if (value_ < minimum_) value_ = minimum_;
        if (value_ >= maximum_) value_ = maximum_;
        lastX_ = px;
        redraw();
        // With Shift held the parent hears of each step, and its handler runs inside this loop;
        // otherwise it is told once, after release, even if the value did not change.
        if (GetAsyncKeyState(VK_SHIFT) & 0x8000) notify(0, kControlNotify);
    }
    notify(0, kControlNotify);
    return false;
}

// Nothing is left to do, since the loop in onMouseDown has already followed the drag to its end.
bool ktSlider::onMouseUp(ktEvent&) {
    return false;
}

bool ktSlider::onMouseMove(ktEvent&) {
    return false;
}

// Text without a leading number keeps the old value, yet the redraw still rewrites the field and
// the parent is still notified. A typed value may exceed the range: 150 on a 0 to 100 slider stays
// 150 unless a limit is set, with the thumb at the right end.
bool ktSlider::onCommand(ktEvent& e) {
    if (e.id != kFieldId || e.value != 1 || !numberField_) return false;
    char text[ktEditField::kTextLimit + 1];
    numberField_->getText(text);
    float typed = 0.0f;
    if (leadingFloat(text, typed)) value_ = typed;
    applyLimits();
    redraw();
    notify(0, kControlNotify);
    return false;
}

// The number field is a control of its own and has to be switched along with the slider.
void ktSlider::disable() {
    if (numberField_) numberField_->disable();
    ktControl::disable();
}

void ktSlider::enable() {
    if (numberField_) numberField_->enable();
    ktControl::enable();
}

} // namespace qx
