// ktPictureButton: a button drawn from up to six bitmap pictures of the module, chosen by its state: normal, under
// the pointer (hover), on, on under the pointer, pressed and disabled. A missing look falls back to the normal
// picture, and a button without any picture shows a black cross. The button is draggable like every ktDragCtl when
// given a payload; a click notifies the parent (value 0) and never toggles the button: its owner calls setOn,
// setOff or toggle.
//
//     ktPictureButton b(ktRect(0, 0, 24, 24), palette, 12, 0);
//     b.setNormalPicture(410); b.setHoverPicture(411); b.setOnPicture(412);
//
// The button owns its pictures; pictures are drawn unscaled from the top-left corner.
#pragma once

#include "kt/controls/ktDragCtl.h"
#include "scene/ports/ktPicture.h"

#include <memory>

namespace qx {

class ktPictureButton : public ktDragCtl {
public:
    enum Look : int32_t { Normal = 0, Hover, On, OnHover, Pressed, Disabled, LookCount };

    ktPictureButton(const ktRect& rect, ktWindow* parent, int32_t id, int32_t dragPayload);
    ~ktPictureButton() override = default;

    bool onDraw(ktEvent& e) override;
    void init() override;

    virtual void setNormalPicture(int32_t resourceId);
    virtual void setOnPicture(int32_t resourceId);
    virtual void setOnHoverPicture(int32_t resourceId);
    virtual void setHoverPicture(int32_t resourceId);
    virtual void setPressedPicture(int32_t resourceId);
    virtual void setDisabledPicture(int32_t resourceId);
    virtual bool isOn();
    virtual void setOn();
    virtual void setOff();
    virtual void toggle();
    virtual ktPicture* normalPicture();
    virtual ktPicture* disabledPicture();
    virtual void deletePictures();
    virtual void deletePicture(std::unique_ptr<ktPicture>* picture);

    // The look the button shows now (before the fallbacks), and the picture it draws (null: the cross).
    Look currentLook();
    ktPicture* shownPicture();
    int32_t pictureId(Look look) const { return ids_[look]; }

protected:
    int32_t toggleState_ = 0;
    int32_t ids_[LookCount] = {};
    std::unique_ptr<ktPicture> pictures_[LookCount];

private:
    void setPicture(Look look, int32_t resourceId);
};

} // namespace qx
