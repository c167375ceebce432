/*
 * Keeps a resource id and an owned bitmap for each look and paints one of them according to the
 * disabled, toggle and hilite state. The picture setters funnel into setPicture, which loads at
 * once, so painting only has to pick: onDraw asks shownPicture, which asks currentLook and then
 * falls back to the normal picture. Switching on or off repaints but does not notify the parent.
 */
#include "kt/controls/ktPictureButton.h"

#include "kt/draw/PictureDrawing.h"
#include "kt/draw/PictureResource.h"
#include "kt/draw/ktDevice.h"
#include "kt/draw/ktDrawingItem.h"
#include "platform/win32/Gdi.h"
#include "resources/ModuleResources.h"

namespace qx {

using namespace win32;

namespace {

constexpr int kCrossPenWidth = 2;

} // namespace

ktPictureButton::ktPictureButton(const ktRect& rect, ktWindow* parent, int32_t id, int32_t dragPayload)
    : ktDragCtl(rect, parent, "", id, dragPayload) {
    ktPictureButton::init();
    create();
}

void ktPictureButton::init() {
    toggleState_ = 0;
    for (int32_t i = 0; i < LookCount; ++i) {
        ids_[i] = 0;
        pictures_[i].reset();
    }
}

// An unchanged id returns early, with no reload and no repaint. Otherwise the old bitmap is
// released before the new one is loaded, and id 0 leaves the slot empty.
void ktPictureButton::setPicture(Look look, int32_t resourceId) {
    if (resourceId == ids_[look]) return;
    pictures_[look].reset();
    ids_[look] = resourceId;
    if (resourceId != 0) {
        ensureModuleResources();
        pictures_[look] = pictureFromResource(instance(), resourceId);
    }
    update();
}

void ktPictureButton::setNormalPicture(int32_t id) {
    setPicture(Normal, id);
}
void ktPictureButton::setOnPicture(int32_t id) {
    setPicture(On, id);
}
void ktPictureButton::setOnHoverPicture(int32_t id) {
    setPicture(OnHover, id);
}
void ktPictureButton::setHoverPicture(int32_t id) {
    setPicture(Hover, id);
}
void ktPictureButton::setPressedPicture(int32_t id) {
    setPicture(Pressed, id);
}
void ktPictureButton::setDisabledPicture(int32_t id) {
    setPicture(Disabled, id);
}

bool ktPictureButton::isOn() {
    return toggleState_ == 1;
}

void ktPictureButton::setOn() {
    toggleState_ = 1;
    redraw();
}

void ktPictureButton::setOff() {
    toggleState_ = 0;
    redraw();
}

void ktPictureButton::toggle() {
    if (toggleState_ == 0) {
        setOn();
    } else if (toggleState_ == 1) {
        setOff();
    }
}

// The button keeps ownership: the pointer is null for an empty slot and dangles once that slot is
// given another id or cleared.
ktPicture* ktPictureButton::normalPicture() {
    return pictures_[Normal].get();
}
ktPicture* ktPictureButton::disabledPicture() {
    return pictures_[Disabled].get();
}

void ktPictureButton::deletePictures() {
    for (auto& picture : pictures_) picture.reset();
}

void ktPictureButton::deletePicture(std::unique_ptr<ktPicture>* picture) {
    if (picture) picture->reset();
}

// The tests run in order of priority: disabled beats on, and on beats pressed. OnHover and Pressed
// are returned only when loaded, so with just an On picture set, hovering still gives On instead
// of dropping to Normal.
ktPictureButton::Look ktPictureButton::currentLook() {
    if (isDisabled()) return Disabled;
    if (toggleState_ == 1) return isHilited() && pictures_[OnHover] ? OnHover : On;
    if (!isHilited()) return Normal;
    if (!isHilitedAndPressed()) return Hover;
    return pictures_[Pressed] ? Pressed : Hover;
}

ktPicture* ktPictureButton::shownPicture() {
    ktPicture* chosen = pictures_[currentLook()].get();
    return chosen ? chosen : pictures_[Normal].get();
}

bool ktPictureButton::onDraw(ktEvent&) {
    ktPaintDevice device(this);
    if (!device.hdc()) return false;
    if (ktPicture* picture = shownPicture()) {
        drawPictureAt(device, *picture, 0, 0);
        return false;
    }
    ktRect r;
    clientRect(r);
    // A button without pictures shows a black cross.
    ktPen pen(kCrossPenWidth, nullptr);
    pen.selectInto(&device);
    device.moveTo(r.left(), r.top());
    device.lineTo(r.right(), r.bottom());
    device.moveTo(r.right(), r.top());
    device.lineTo(r.left(), r.bottom());
    // GDI objects must not be deleted while selected, so the pen leaves the device before its
    // destructor runs.
    pen.deselect();
    return false;
}

} // namespace qx
