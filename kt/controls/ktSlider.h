// ktSlider: the library's owner-drawn slider for a floating-point value between a minimum and a maximum: a white
// box with a title, a thin track near its bottom edge and a triangular thumb under it, optionally with a small
// numeric field at its top right in which the value can be typed. Dragging follows the pointer in a polling loop
// (the mouse-down handler returns when both buttons are up); a curved slider maps the thumb to the value along a
// power curve (SliderCurve), and a snap value pulls values within 3 of it onto it. The parent hears the control
// notification (value 0) after every drag, after each drag step while Shift is held, and after a typed value.
//
//     ktSlider s("Light Intensity", ktRect(10, 10, 210, 50), editor, 5, 0.0, 100.0, 50.0, 0, 1, true, false);
//     ... on notify: light.intensity = s.value();
//
// The slider owns its number field and its curve. A slider whose minimum equals its maximum, or whose track has no
// width, keeps its thumb at the track's left end and gives its minimum when dragged.
#pragma once

#include "kt/controls/SliderCurve.h"
#include "kt/controls/ktEditField.h"
#include "kt/window/ktControl.h"

#include <cstdint>
#include <memory>

namespace qx {

class ktDevice;

class ktSlider : public ktControl {
public:
    // The number field's control id, and how close a value must come to the snap value to take it.
    static constexpr int32_t kFieldId = 1;
    static constexpr double kSnapDistance = 3.0;

    ktSlider(const char* title, const ktRect& rect, ktWindow* parent, int32_t id, double minimum, double maximum,
             double value, int32_t decimals, int32_t labelStyle, bool numberField, bool curved);
    ~ktSlider() override;

    bool onCommand(ktEvent& e) override;
    bool onDraw(ktEvent& e) override;
    bool onEraseBackground(ktEvent& e) override;
    bool onMouseDown(ktEvent& e) override;
    bool onMouseUp(ktEvent& e) override;
    bool onMouseMove(ktEvent& e) override;
    void init() override;
    void disable() override;
    void enable() override;

    virtual double range();
    virtual double value();
    virtual void setValue(double value);
    virtual void setLimits(double low, double high);
    virtual void setLowLimit(double low);
    virtual void setHighLimit(double high);
    virtual void setSnap(int32_t value);
    virtual void drawTrack(ktDevice& device);
    virtual void drawThumb(ktDevice& device);
    virtual int32_t trackRight();
    virtual int32_t trackLeft();
    virtual int32_t trackY();
    virtual int32_t trackWidth();
    virtual int32_t thumbLeft();
    virtual int32_t thumbRight();
    virtual int32_t thumbCenter();
    virtual int32_t thumbBottom();
    virtual void positionToValue();
    virtual void applyLimits();

    ktEditField* numberField() const { return numberField_.get(); }
    const SliderCurve* curve() const { return curve_.get(); }
    int32_t labelWidth() const { return labelWidth_; }
    // The texts the slider shows for its value: the number field's (trailing zeros trimmed) and the label's.
    void fieldText(char* out, size_t size) const;
    void labelText(char* out, size_t size) const;

protected:
    std::unique_ptr<ktEditField> numberField_;
    ktRect fieldRect_;
    double minimum_ = 0.0;
    double maximum_ = 0.0;
    bool lowLimitOn_ = false;
    bool highLimitOn_ = false;
    double lowLimit_ = 0.0;
    double highLimit_ = 0.0;
    int32_t labelStyle_ = 0;
    int32_t labelWidth_ = -1;
    double value_ = 0.0;
    int32_t thumbX_ = 0;
    int32_t lastX_ = 0;
    int32_t grabOffset_ = 0;
    int32_t decimals_ = 0;
    bool curved_ = false;
    std::unique_ptr<SliderCurve> curve_;
    bool snapOn_ = false;
    int32_t snapValue_ = 0;

private:
    void drawLabel(ktDevice& device, const ktRect& client);
    // The cursor's x in the slider's client coordinates.
    int32_t cursorX();
};

} // namespace qx
