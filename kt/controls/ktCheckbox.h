// ktCheckbox: a check box the library draws itself, a 13 x 13 box at the left or right edge and a label beside it.
// The square look toggles at every click released inside; the round look behaves as a radio button: a click checks
// it, and only the program unchecks it. Every change by a click is told to the parent (control id, value 0, type
// 0x13), which reads isChecked(); check() and uncheck() tell nobody.
//
//     ktCheckbox* box = new ktCheckbox(ktRect(10, 10, 150, 30), page, "Show grid", 12, true, false);
//     box->check();
//
// The label is fixed at construction (at most 255 characters); the layout is computed once from the client area.
#pragma once

#include "kt/window/ktControl.h"

namespace qx {

class ktDevice;

class ktCheckbox : public ktControl {
public:
    static constexpr int32_t kLabelSize = 256;
    static constexpr int32_t kBoxSide = 13;

    ktCheckbox(const ktRect& rect, ktWindow* parent, const char* title, int32_t id, bool boxOnLeft, bool round);
    ~ktCheckbox() override = default;

    void show() override;
    void hide() override;
    bool onCommand(ktEvent& e) override;
    bool onDraw(ktEvent& e) override;
    bool onDoubleClick(ktEvent& e) override;
    bool onMouseDown(ktEvent& e) override;
    bool onMouseUp(ktEvent& e) override;
    bool onMouseMove(ktEvent& e) override;
    void init() override;

    virtual void check();
    virtual void uncheck();
    virtual bool isChecked() const;

    const char* label() const { return label_; }
    const ktRect& boxRect() const { return boxRect_; }
    const ktRect& labelRect() const { return labelRect_; }

private:
    void layOut();
    void drawSquare(ktDevice& device, int32_t state);
    void drawRound(ktDevice& device, int32_t state);

    char label_[kLabelSize] = {};
    bool boxOnLeft_ = true;
    ktRect boxRect_;
    bool checked_ = false;
    ktRect labelRect_;
    bool round_ = false;
};

} // namespace qx
