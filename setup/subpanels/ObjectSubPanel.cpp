/*
 * Holds what the object panels share: reaching the current object and its face through the
 * services, moving text in and out of fields, and telling a refused value once. Two flags,
 * reporting_ and writing_, together answer isBusy. The pair refusedField_ and refusedText_
 * remembers the last refusal until accept clears it for that field or another refusal replaces it.
 */
#include "setup/subpanels/ObjectSubPanel.h"

#include "kt/controls/ktEditField.h"
#include "kt/draw/ktDevice.h"
#include "kt/window/ModalLoop.h"
#include "platform/win32/User.h"
#include "scene/member/SceneMember.h"
#include "scene/profile/Profile.h"
#include "setup/selection/SelectionState.h"
#include "shapes/object/ObjectX.h"

#include <cstring>
#include <vector>

namespace qx {

ObjectSubPanel::ObjectSubPanel(const ktRect& rect, ktWindow* parent, ObjectPanelServices* services)
    : QuendTabBase(rect, parent), services_(services) {}

bool ObjectSubPanel::onCommand(ktEvent&) {
    return false;
}

bool ObjectSubPanel::onDraw(ktEvent&) {
    ktPaintDevice device(this);
    if (device.hdc() != nullptr) fillBackground(device);
    return false;
}

std::string ObjectSubPanel::fieldText(ktEditField* field) {
    if (field == nullptr || field->handle() == nullptr) return {};
    const int length = win32::GetWindowTextLengthA(field->handle());
    if (length <= 0) return {};
    // One more than the length, because GetWindowTextA counts the closing null in the size it is
    // given.
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    const int got = win32::GetWindowTextA(field->handle(), text.data(), length + 1);
    return std::string(text.data(), got > 0 ? static_cast<size_t>(got) : 0);
}

SceneMember* ObjectSubPanel::currentObject() {
    SelectionState* selection = services().selection();
    return selection != nullptr ? selection->currentObject() : nullptr;
}

Profile* ObjectSubPanel::currentFace(const char* className) {
    SceneMember* object = currentObject();
    // Both class names are compared before anything is cast, so a caller may cast the returned
    // face to the class it asked for.
    if (object == nullptr || std::strcmp(object->className(), "ObjectX") != 0) return nullptr;
    Profile* face = static_cast<ObjectX*>(object)->face();
    if (face == nullptr || std::strcmp(face->className(), className) != 0) return nullptr;
    return face;
}

void ObjectSubPanel::refuse(int32_t fieldId, const std::string& text, const char* message) {
    if (reporting_) return;
    if (fieldId == refusedField_ && text == refusedText_) return;
    refusedField_ = fieldId;
    refusedText_ = text;
    reporting_ = true;
    // If the box throws, the flag must still fall; left set, isBusy would stay true and later
    // refusals would be dropped silently.
    try {
        showMessageBox(message);
    } catch (...) {
        reporting_ = false;
        throw;
    }
    reporting_ = false;
}

void ObjectSubPanel::setFieldText(ktEditField* field, const std::string& text) {
    const bool was = writing_;
    writing_ = true;
    field->setText(text.c_str());
    writing_ = was;
}

void ObjectSubPanel::accept(int32_t fieldId) {
    if (fieldId == refusedField_) {
        refusedField_ = 0;
        refusedText_.clear();
    }
}

} // namespace qx
