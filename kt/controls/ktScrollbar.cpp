/*
 * Keeps range and position in its own fields and uses the native scroll bar as their display. The
 * setters for range and position store their values and end in apply, which clamps the position
 * and sends everything to the native control. Relative moves compute a target first and go through
 * setPosition.
 */
#include "kt/controls/ktScrollbar.h"

#include "platform/win32/Constants.h"
#include "platform/win32/Dialogs.h"
#include "platform/win32/User.h"

#include <cstring>
#include <limits>

namespace qx {

using namespace win32;

namespace {

// Steps add in 64 bits and are cut to the int32 range before the clamp, so a huge step cannot wrap round.
int32_t saturated(int64_t value) {
    // For example, position 2147483600 plus 100 is cut to 2147483647, and apply then lowers it to
    // the maximum.
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace

ktScrollbar::ktScrollbar(const ktRect& rect, ktWindow* parent, int32_t id, bool vertical, int32_t minimum,
                         int32_t maximum, int32_t position)
    : ktControl(rect, parent, nullptr, id) {
    // The order matters: init zeroes the range and position, so it runs before they are stored;
    // style reads vertical_; and apply sends to hwnd_, which needs the created window.
    ktScrollbar::init();
    vertical_ = vertical;
    minimum_ = minimum;
    maximum_ = maximum;
    position_ = position;
    create();
    apply();
}

bool ktScrollbar::onCommand(ktEvent&) {
    return false;
}

DWORD ktScrollbar::style() const {
    DWORD s = WS_CHILD | WS_VISIBLE;
    // Without this bit the bar is horizontal, since SBS_HORZ is zero.
    if (vertical_) s |= SBS_VERT;
    return s;
}

// The buffer must hold at least 10 bytes: nine letters and the terminator.
void ktScrollbar::className(char* buffer) const {
    std::strcpy(buffer, "SCROLLBAR");
}

void ktScrollbar::init() {
    minimum_ = 0;
    maximum_ = 0;
    position_ = 0;
}

void ktScrollbar::setMinimum(int32_t value) {
    minimum_ = value;
    apply();
}

void ktScrollbar::setMaximum(int32_t value) {
    maximum_ = value;
    apply();
}

void ktScrollbar::setPosition(int32_t value) {
    position_ = value;
    apply();
}

int32_t ktScrollbar::minimum() const {
    return minimum_;
}

int32_t ktScrollbar::maximum() const {
    return maximum_;
}

int32_t ktScrollbar::position() const {
    return position_;
}

void ktScrollbar::setPageStep(int32_t step) {
    pageStep_ = step;
}

// A negative n goes back: from position 10 with a page step of 4, n = -3 gives -2, which a minimum
// of 0 turns into 0. The page step starts at 0, so pages move nothing until setPageStep is called.
void ktScrollbar::scrollPages(int32_t n) {
    setPosition(saturated(int64_t{position_} + int64_t{n} * pageStep_));
}

void ktScrollbar::scrollBy(int32_t n) {
    setPosition(saturated(int64_t{position_} + n));
}

void ktScrollbar::setRange(int32_t minimum, int32_t maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    apply();
}

// Setting all three before one clamp avoids intermediate ranges: going from 0..10 to 20..30 with
// position 25, a separate setPosition(25) made first would be cut to 10.
void ktScrollbar::setAll(int32_t minimum, int32_t maximum, int32_t position) {
    minimum_ = minimum;
    maximum_ = maximum;
    position_ = position;
    apply();
}

void ktScrollbar::spare() {}

void ktScrollbar::apply() {
    // For an empty list with range 0 to -1, position 0 first becomes -1 and then 0 again. The
    // range is sent before the position so that the native control already holds the range the
    // position belongs to; the TRUE asks it to redraw.
    if (position_ > maximum_) position_ = maximum_;
    if (position_ < minimum_) position_ = minimum_;
    SendMessageA(hwnd_, SBM_SETRANGE, static_cast<WPARAM>(minimum_), static_cast<LPARAM>(maximum_));
    SendMessageA(hwnd_, SBM_SETPOS, static_cast<WPARAM>(position_), TRUE);
}

} // namespace qx
