// ktScrollbar: a native "SCROLLBAR" child with an integer range, a position clamped into it and a page step. The
// user's scrolling reaches the scroll bar's parent as scroll events carrying the bar's id (line up 14, line down 13,
// page up 16, page down 15, thumb released 17 with the position as value, anything else 19); the parent moves the
// position with the operations below and lays out what it scrolls.
//
//     ktScrollbar bar(ktRect(180, 0, 196, 200), bin, 3, true, 0, 0, 0);
//     bar.setRange(0, rows - 1); bar.setPageStep(4);
//     ... on event type 15: bar.scrollPages(1); and the rows are laid out from bar.position()
#pragma once

#include "kt/window/ktControl.h"

namespace qx {

class ktScrollbar : public ktControl {
public:
    ktScrollbar(const ktRect& rect, ktWindow* parent, int32_t id, bool vertical, int32_t minimum, int32_t maximum,
                int32_t position);
    ~ktScrollbar() override = default;

    bool onCommand(ktEvent& e) override;
    win32::DWORD style() const override;
    void className(char* buffer) const override;
    void init() override;

    virtual void setMinimum(int32_t value);
    virtual void setMaximum(int32_t value);
    virtual void setPosition(int32_t value);
    virtual int32_t minimum() const;
    virtual int32_t maximum() const;
    virtual int32_t position() const;
    virtual void setPageStep(int32_t step);
    virtual void scrollPages(int32_t n);
    virtual void scrollBy(int32_t n);
    virtual void setRange(int32_t minimum, int32_t maximum);
    virtual void setAll(int32_t minimum, int32_t maximum, int32_t position);
    virtual void spare();
    // Clamps the position into the range (the minimum wins when the range is reversed) and hands range and
    // position to the native control.
    virtual void apply();

    bool isVertical() const { return vertical_; }
    int32_t pageStep() const { return pageStep_; }

private:
    bool vertical_ = false;
    int32_t minimum_ = 0;
    int32_t maximum_ = 0;
    int32_t position_ = 0;
    int32_t pageStep_ = 0;
};

} // namespace qx
