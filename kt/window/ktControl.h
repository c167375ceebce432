// ktControl: the base of every control of the window library. It adds to ktWindow a control id (what id() answers,
// the native child id and the id of every notification), the pressed, hilited and disabled states, hover tracking by
// mouse capture, and notify(), by which a control tells its parent it was used (type 0x13: value 0 a click released
// inside, 1 a double click). A disabled control still tracks and redraws, but sends nothing.
//
//     class Swatch : public ktControl {
//     public:
//         Swatch(ktRect& r, ktWindow* parent, int32_t id) : ktControl(r, parent, "", id) { create(); }
//         bool onDraw(ktEvent& e) override { ... isHilitedAndPressed() ... }
//     };
#pragma once

#include "kt/window/ktWindow.h"

namespace qx {

class ktControl : public ktWindow {
public:
    ktControl(const ktRect& rect, ktWindow* parent, const char* title, int32_t id);
    ~ktControl() override = default;

    void typeName(char* buffer) const override;
    int32_t id() const override;
    bool onDoubleClick(ktEvent& e) override;
    bool onMouseDown(ktEvent& e) override;
    bool onMouseUp(ktEvent& e) override;
    bool onMouseMove(ktEvent& e) override;
    void init() override;

    // Native: the client area from the origin, and no visible, enabled child of the control under the point.
    // Windowless: the rectangle in the top window. Both edges inclusive.
    virtual bool hitTest(const ktPoint& p);
    void redraw() override;
    virtual void disable();
    virtual void enable();
    virtual bool isDisabled() const;
    virtual void onMouseEnter(const ktPoint& p);
    virtual void onMouseLeave(const ktPoint& p);
    virtual bool isHilited() const;
    virtual bool isHilitedAndPressed() const;
    virtual bool isPressed() const;
    virtual void enableHoverRedraw();
    virtual void notify(int32_t value, int32_t type);

protected:
    bool pressed_ = false;
    bool disabled_ = false;
    int32_t controlId_ = 0;
    bool inside_ = false;
    bool redrawOnHover_ = false;
    bool muteClick_ = false;
};

} // namespace qx
