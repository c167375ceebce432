/*
 * Builds the whole dialog in its constructor from the selection; the command handler then writes
 * edits back or undoes them. Two records carry the work: shown_ pairs each field's text with the
 * exact number behind it, so apply can tell an edit from an untouched field, and openings_ keeps
 * the selected objects' starting values by name for restoreOpening. apply reads fields through
 * valueOf, sends changed groups to the selection and renews shown_ through remember. Cancel calls
 * restoreOpening only after an apply. With nothing selected the constructor stops before create.
 */
#include "setup/subpanels/QuendStatsWindow.h"

#include "kt/controls/TextNumbers.h"
#include "kt/controls/ktButton.h"
#include "kt/controls/ktCheckbox.h"
#include "kt/controls/ktEditField.h"
#include "kt/window/ModalLoop.h"
#include "platform/win32/Constants.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/User.h"
#include "scene/core/PtrArray.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/member/MappedObject.h"
#include "scene/member/ObjectPlacement.h"
#include "scene/member/TransformNode.h"
#include "setup/selection/SelectionState.h"
#include "setup/subpanels/ObjectPanelServices.h"
#include "setup/subpanels/ObjectSubPanel.h"
#include "shapes/object/ObjectX.h"

#include <cstdio>
#include <cstring>

namespace qx {

namespace {

// The three rows of every column, and where each column's fields and labels stand.
constexpr int32_t kRowTops[3] = {54, 78, 102};
constexpr int32_t kLabelTops[3] = {56, 80, 104};
constexpr const char* kRowNames[3] = {"X", "Y", "Z"};
constexpr int32_t kFieldWidth = 41, kFieldHeight = 18;
constexpr int32_t kPositionLeft = 23, kRotationLeft = 89, kScaleLeft = 155, kDraftLeft = 252, kBestLeft = 300;
// The button row starts this far left of the window's middle.
constexpr int32_t kButtonRowOffset = 105;

ktRect box(int32_t left, int32_t top, int32_t width, int32_t height) {
    return ktRect(left, top, left + width, top + height);
}

// The format must take exactly one double; snprintf cuts a result of more than 399 characters.
std::string formatNumber(const char* format, double value) {
    // "%f" of a double can run to 300 digits and more.
    char text[400];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Room the field's frame and its text's inset take from its width.
constexpr int32_t kFieldInset = 4;
// At most this many decimals: what "%f" shows.
constexpr int32_t kMostDecimals = 6;

// The value with as many decimals as the field shows whole (trailing zeros dropped): a cut number reads as another
// one. The field stands for the exact value all the same while its text is left as shown.
std::string fittedNumber(ktEditField& field, double value) {
    // The field must already have its window, since its client width and its own font decide what
    // fits. A client area 41 wide leaves room for 37.
    win32::HWND hwnd = field.handle();
    win32::RECT client{};
    win32::GetClientRect(hwnd, &client);
    const int32_t room = static_cast<int32_t>(client.right - client.left) - kFieldInset;
    win32::HDC dc = win32::GetDC(hwnd);
    auto font = reinterpret_cast<win32::HGDIOBJ>(win32::SendMessageA(hwnd, win32::WM_GETFONT, 0, 0));
    // A fresh device context measures with its default font, so the field's font is selected
    // first. The old font goes back before the context is released. A field that reports no font
    // is measured with the default one.
    win32::HGDIOBJ old = dc != nullptr && font != nullptr ? win32::SelectObject(dc, font) : nullptr;
    std::string text;
    // Tries fewer decimals until the text fits: 1234.567891 is tried as 1234.567891, 1234.56789,
    // 1234.5679, 1234.568 and so on. If even the whole number is too wide, the loop ends with that
    // text.
    for (int32_t decimals = kMostDecimals; decimals >= 0; --decimals) {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(decimals), value);
        text = buffer;
        // Only text with a point loses zeros, so 100 stays 100. 10.500000 becomes 10.5, and
        // 2.000000 becomes "2." and then 2.
        if (text.find('.') != std::string::npos) {
            text.erase(text.find_last_not_of('0') + 1);
            if (text.back() == '.') text.pop_back();
        }
        // A tiny negative value such as -0.0000001 rounds to -0.000000 and is trimmed to -0 before
        // it gets here.
        if (text == "-0") text = "0";
        win32::SIZE size{};
        // Without a device context nothing can be measured, so the first text, with up to six
        // decimals, is taken.
        if (dc == nullptr ||
            (win32::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size) &&
             size.cx <= room))
            break;
    }
    if (old != nullptr) win32::SelectObject(dc, old);
    if (dc != nullptr) win32::ReleaseDC(hwnd, dc);
    return text;
}

// Any negative angle shows as the word, not just -1. The exact negative value still goes into
// shown_, so leaving the field alone writes nothing.
std::string angleText(double angle) {
    return angle < 0 ? QuendStatsWindow::kFileAngle : formatNumber("%g", angle);
}

// Compares the exact class name: an object whose class reports another name gets no meshing
// columns.
bool isExtruded(const SceneMember* member) {
    return member != nullptr && std::strcmp(member->className(), "ObjectX") == 0;
}

// Whether an object holds other values than it did at opening.
template <typename Opening>
bool differsFromOpening(MappedObject& object, const Opening& o) {
    Transform& now = static_cast<TransformNode&>(object).transform();
    Transform then = o.transform;
    // The comparison is exact, without tolerance, so the smallest change counts as a difference.
    auto same = [](const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    if (!same(now.translate(), then.translate()) || !same(now.rotate(), then.rotate()) ||
        !same(now.scale(), then.scale()) || !same(now.origin(), then.origin()))
        return true;
    if (object.hardShadingAngle() != o.angle) return true;
    // The cast below is valid only for an extruded object; restoreOpening has already checked that
    // the object's class still agrees with this flag.
    if (!o.extruded) return false;
    auto& x = static_cast<ObjectX&>(object);
    return x.draftTileResolution().x != o.draftTile.x || x.draftTileResolution().y != o.draftTile.y ||
           x.bestTileResolution().x != o.bestTile.x || x.bestTileResolution().y != o.bestTile.y ||
           x.draftEdgeMeshing() != o.draftEdge || x.bestEdgeMeshing() != o.bestEdge || x.meshingOn() != o.meshingOn;
}

} // namespace

QuendStatsWindow::QuendStatsWindow(const ktRect& rect, const char* title, ObjectPanelServices* services)
    : ktWindow(rect, nullptr, title, false, true, false), services_(services) {
    SelectionState* selection = this->services().selection();
    SceneMember* first = selection != nullptr ? selection->firstSelected() : nullptr;
    // Leaves handle() and every control pointer null. apply tests the handle for this reason.
    if (first == nullptr) return;
    isObjectX_ = isExtruded(first);
    // The width must be settled before create, and the button row further down is centred on it. A
    // 356 wide rectangle becomes 252 wide for an object without meshing.
    if (!isObjectX_) setRect(ktRect(rect_.left(), rect_.top(), rect_.right() - kMeshingColumnsWidth, rect_.bottom()));
    create();

    // With nothing selected the window opens on the identity.
    (void)selection->currentTransform(openingTransform_);
    // A call that returns false leaves the tile at its default. Both calls write meshingOn_, which
    // has a single checkbox for the two qualities.
    if (isObjectX_) {
        double tile[2] = {0, 0};
        if (selection->meshingSettings(true, tile, draftEdge_, meshingOn_)) draftTile_ = Point2(tile[0], tile[1]);
        if (selection->meshingSettings(false, tile, bestEdge_, meshingOn_)) bestTile_ = Point2(tile[0], tile[1]);
    }
    (void)selection->hardShadingAngle(angle_); // an object without the angle keeps the default shown
    applied_ = false;
    char name[SceneInterface::kNameBufferSize];
    (void)selection->firstSelectedName(name); // with nothing selected the title shows an empty name

    // Every selected object's own values, so that "Cancel" after "Apply" gives each back what it had.
    int32_t index = 0;
    while (SceneMember* member = selection->nextSelectedObject(index)) {
        Opening o;
        // The name, not the pointer, identifies the object later, so restoreOpening looks it up
        // afresh and can pass over one that is gone. The casts here are unchecked and rely on the
        // selection handing out only mapped objects.
        o.name = member->name();
        o.transform = static_cast<TransformNode*>(member)->transform();
        o.angle = static_cast<MappedObject*>(member)->hardShadingAngle();
        if (isExtruded(member)) {
            auto* x = static_cast<ObjectX*>(member);
            o.extruded = true;
            o.draftTile = x->draftTileResolution();
            o.bestTile = x->bestTileResolution();
            o.draftEdge = x->draftEdgeMeshing();
            o.bestEdge = x->bestEdgeMeshing();
            o.meshingOn = x->meshingOn();
        }
        openings_.push_back(std::move(o));
    }

    nameCaption_ = caption(box(23, 10, 282, 16), name, 1, 0);
    caption(box(11, 40, 65, 14), "Position", 0, 1);
    caption(box(77, 40, 65, 14), "Rotation", 0, 1);
    caption(box(143, 40, 65, 14), "Scale", 0, 1);
    if (isObjectX_) {
        caption(box(241, 40, 65, 14), "Draft", 0, 1);
        caption(box(290, 40, 65, 14), "Best", 0, 1);
    }
    // The fourth column of letters stands before the Draft fields and is made for extruded objects
    // only; the Best fields have no letters of their own.
    const int32_t labelLefts[4] = {8, 74, 140, 238};
    for (int32_t column = 0; column < (isObjectX_ ? 4 : 3); ++column) {
        for (int32_t row = 0; row < 3; ++row)
            caption(box(labelLefts[column], kLabelTops[row], 14, 14), kRowNames[row], 0, 1);
    }

    // The stored translation is replaced by the first object's pivot in world coordinates before
    // the columns are filled, because that is the position the fields show.
    openingTransform_.setTranslate(pivotInWorld(*static_cast<TransformNode*>(first)));
    const Vector3 position = openingTransform_.translate(), rotation = openingTransform_.rotate(),
                  scale = openingTransform_.scale();
    const double columns[3][3] = {
        {position.x, position.y, position.z}, {rotation.x, rotation.y, rotation.z}, {scale.x, scale.y, scale.z}};
    const int32_t lefts[3] = {kPositionLeft, kRotationLeft, kScaleLeft};
    for (int32_t column = 0; column < 3; ++column) {
        for (int32_t row = 0; row < 3; ++row) {
            // Ids run down each column: rotation Y is column 1, row 1, so 10 + 3 + 1 = 14. apply
            // and the Reset buttons count on this order.
            const int32_t id = kPositionX + column * 3 + row;
            ktEditField* field = numberField(id, lefts[column], kRowTops[row], kFieldWidth, kFieldHeight);
            // The field has to exist first, as fittedNumber measures with it.
            show(id, fittedNumber(*field, columns[column][row]), columns[column][row]);
        }
    }
    if (isObjectX_) {
        auto* meshing = new ktCheckbox(box(267, 24, 66, 16), this, "Meshing", kMeshing, true, false);
        controls_.emplace_back(meshing);
        meshingBox_ = meshing;
        if (meshingOn_) meshingBox_->check();
        // Kept apart from meshingOn_ because apply moves it on to the last applied state, while
        // meshingOn_ keeps the opening one.
        shownMeshingOn_ = meshingOn_;
        // Rows 0 and 1 are the tile resolution in X and Y, row 2 is the edge length. apply passes
        // them to setMeshing in the same order.
        const double draft[3] = {draftTile_.x, draftTile_.y, draftEdge_};
        const double best[3] = {bestTile_.x, bestTile_.y, bestEdge_};
        for (int32_t row = 0; row < 3; ++row) {
            numberField(kDraftX + row, kDraftLeft, kRowTops[row], kFieldWidth, kFieldHeight);
            show(kDraftX + row, formatNumber("%g", draft[row]), draft[row]);
        }
        for (int32_t row = 0; row < 3; ++row) {
            numberField(kBestX + row, kBestLeft, kRowTops[row], kFieldWidth, kFieldHeight);
            show(kBestX + row, formatNumber("%g", best[row]), best[row]);
        }
    }
    pushButton(kResetPosition, box(23, 124, 40, 16), "Reset");
    pushButton(kResetRotation, box(89, 124, 40, 16), "Reset");
    pushButton(kResetScale, box(155, 124, 40, 16), "Reset");
    numberField(kHardShading, 23, 154, 40, 16);
    show(kHardShading, angleText(angle_), angle_);
    caption(box(73, 154, 100, 16), "Hard Shading Angle", 0, 0);

    // For a window 356 wide this gives 178 - 105 = 73, so the buttons start at 73, 143 and 213. At
    // 252 wide they start at 21, 91 and 161.
    const int32_t x = rect_.width() / 2 - kButtonRowOffset;
    pushButton(kApply, box(x, 185, 62, 20), "Apply");
    pushButton(kCancel, box(x + 70, 185, 62, 20), "Cancel");
    pushButton(kOk, box(x + 140, 185, 62, 20), "OK");

    beforeShow();
    ktWindow::show();
}

QuendStatsWindow::~QuendStatsWindow() {
    // Deletes the controls in the order they were made, while the window still exists. The
    // pointers in fields_ and buttons_ do not own anything.
    for (auto& control : controls_) control.reset();
}

void QuendStatsWindow::typeName(char* buffer) const {
    std::strcpy(buffer, "QuendStatsWindow");
}

ktCaption* QuendStatsWindow::caption(const ktRect& rect, const char* text, int32_t style, int32_t alignment) {
    auto* label = new ktCaption(rect, this, text, style, alignment, nullptr, false);
    controls_.emplace_back(label);
    return label;
}

ktEditField* QuendStatsWindow::numberField(int32_t id, int32_t left, int32_t top, int32_t width, int32_t height) {
    auto* field = new ktEditField(box(left, top, width, height), this, id, true, false, false, false, 0);
    field->handDialogKeys();
    controls_.emplace_back(field);
    // The id is the index, so an id above 29 needs a larger fields_ and shown_. Slots of ids that
    // are not edit fields stay null.
    fields_[static_cast<size_t>(id)] = field;
    return field;
}

ktButton* QuendStatsWindow::pushButton(int32_t id, const ktRect& rect, const char* title) {
    auto* button = new ktButton(rect, this, title, id, false);
    controls_.emplace_back(button);
    // The same scheme with 22 slots: the highest button id is 21.
    buttons_[static_cast<size_t>(id)] = button;
    return button;
}

ktEditField* QuendStatsWindow::field(int32_t id) const {
    return id >= 0 && id < static_cast<int32_t>(fields_.size()) ? fields_[static_cast<size_t>(id)] : nullptr;
}

ktButton* QuendStatsWindow::button(int32_t id) const {
    return id >= 0 && id < static_cast<int32_t>(buttons_.size()) ? buttons_[static_cast<size_t>(id)] : nullptr;
}

// Text and value must be recorded together with the display, because valueOf trusts the value
// whenever the field still reads as this text.
void QuendStatsWindow::show(int32_t id, const std::string& text, double value) {
    fields_[static_cast<size_t>(id)]->setText(text.c_str());
    shown_[static_cast<size_t>(id)] = Shown{text, value};
}

double QuendStatsWindow::valueOf(int32_t id, bool& changed) {
    const Shown& shown = shown_[static_cast<size_t>(id)];
    const std::string text = ObjectSubPanel::fieldText(fields_[static_cast<size_t>(id)]);
    // A scale of 0.123456789 may be shown as 0.1235; while that text stands, the result is still
    // 0.123456789.
    if (text == shown.text) {
        changed = false;
        return shown.value;
    }
    changed = true;
    // The word must match exactly, capitals included; other text is read as a number.
    if (id == kHardShading && text == kFileAngle) return kFileAngleValue;
    double value = 0;
    // Text that does not start with a number counts as 0.
    return leadingDouble(text.c_str(), value) ? value : 0.0;
}

// Makes the present text the new reference. For an untouched field valueOf returns the old exact
// value, so it survives; for an edited one the number read takes its place. After 2.5 is typed and
// applied, a second apply finds that text unchanged and writes nothing.
void QuendStatsWindow::remember(int32_t id) {
    bool changed = false;
    const double value = valueOf(id, changed);
    shown_[static_cast<size_t>(id)] = Shown{ObjectSubPanel::fieldText(fields_[static_cast<size_t>(id)]), value};
}

void QuendStatsWindow::apply() {
    SelectionState* selection = services().selection();
    if (selection == nullptr || handle() == nullptr) return;

    // Positions 0 to 2 are the translation, 3 to 5 the rotation, 6 to 8 the scale, following the
    // ids 10 to 18.
    double values[9];
    bool transformChanged = false;
    for (int32_t i = 0; i < 9; ++i) {
        bool changed = false;
        values[i] = valueOf(kPositionX + i, changed);
        transformChanged = transformChanged || changed;
    }
    // One edited field sends the whole transform; the eight untouched fields supply their exact
    // values, not the rounded text.
    if (transformChanged) {
        Transform t("rst", "xyz");
        t.setTranslate(Vector3(values[0], values[1], values[2]));
        t.setRotate(Vector3(values[3], values[4], values[5]));
        t.setScale(Vector3(values[6], values[7], values[8]));
        selection->applyTransform(t, nullptr);
    }
    if (isObjectX_) {
        const bool on = meshingBox_->isChecked();
        // The on/off state travels with each setMeshing call, so switching the checkbox sends both
        // draft and best. Without a switch, editing only a Best field sends only best.
        const bool onChanged = on != shownMeshingOn_;
        for (int32_t quality = 0; quality < 2; ++quality) {
            const int32_t first = quality == 0 ? kDraftX : kBestX;
            bool changed = onChanged;
            double v[3];
            for (int32_t row = 0; row < 3; ++row) {
                bool rowChanged = false;
                v[row] = valueOf(first + row, rowChanged);
                changed = changed || rowChanged;
            }
            if (changed) selection->setMeshing(quality == 0, v[0], v[1], v[2], on);
        }
        shownMeshingOn_ = on;
    }
    bool angleChanged = false;
    const double angle = valueOf(kHardShading, angleChanged);
    if (angleChanged) selection->setHardShadingAngle(angle);

    // Must come after all fields have been read and sent; renewing the records earlier would make
    // the edits look unchanged.
    for (int32_t i = 0; i < 9; ++i) remember(kPositionX + i);
    if (isObjectX_) {
        for (int32_t row = 0; row < 3; ++row) {
            remember(kDraftX + row);
            remember(kBestX + row);
        }
    }
    remember(kHardShading);
    // Set even when nothing was edited. A later Cancel then compares the objects and finds none to
    // restore from this call.
    applied_ = true;
}

void QuendStatsWindow::restoreOpening() {
    SelectionState* selection = services().selection();
    SceneX* scene = selection != nullptr ? selection->scene() : nullptr;
    if (scene == nullptr) return;
    std::vector<std::pair<MappedObject*, const Opening*>> changed;
    PtrArrayOf<MappedObject> members;
    for (const Opening& o : openings_) {
        // An object no longer found under its opening name, or now of another kind, is left as it
        // is.
        MappedObject* object = scene->findObject(o.name.c_str());
        if (object == nullptr || isExtruded(object) != o.extruded) continue;
        // Untouched objects are left out, so a restore without differences returns below before it
        // saves any undo state.
        if (!differsFromOpening(*object, o)) continue;
        changed.emplace_back(object, &o);
        members.push(object);
    }
    if (changed.empty()) return;
    // Has to run before the loop writes, so that the undo state holds the applied values and not
    // the restored ones.
    saveUndoObjects(members, false);
    for (auto& [object, o] : changed) {
        static_cast<TransformNode*>(object)->transform() = o->transform;
        if (object->hardShadingAngle() != o->angle) object->setHardShadingAngle(o->angle, true);
        if (o->extruded) {
            auto* x = static_cast<ObjectX*>(object);
            x->setDraftTileResolution(o->draftTile);
            x->setBestTileResolution(o->bestTile);
            x->setDraftEdgeMeshing(o->draftEdge);
            x->setBestEdgeMeshing(o->bestEdge);
            x->setMeshingOn(o->meshingOn);
            x->addStateFlags(static_cast<int32_t>(ObjectX::kRebuildForced));
        }
        object->markChanged();
    }
}

bool QuendStatsWindow::onCommand(ktEvent& e) {
    switch (e.id) {
    case kOk:
        apply();
        endModal();
        break;
    case kCancel:
        // Without an earlier apply the objects were never written from here, so closing is enough.
        if (applied_) restoreOpening();
        endModal();
        break;
    case kApply:
        apply();
        services().redrawSetupWindow();
        break;
    case kResetPosition:
    case kResetRotation:
    case kResetScale: {
        // Reset ids follow the column order: Reset for rotation is 20, so the first field is 10 +
        // (20 - 19) * 3 = 13.
        const int32_t first = kPositionX + (e.id - kResetPosition) * 3;
        const char* text = e.id == kResetScale ? "1" : "0";
        // Only the field's text changes, not its record in shown_. The new text therefore counts
        // as an edit and reaches the objects at the next Apply or OK.
        for (int32_t row = 0; row < 3; ++row) fields_[static_cast<size_t>(first + row)]->setText(text);
        break;
    }
    default:
        break;
    }
    return false;
}

bool QuendStatsWindow::onKeyDown(ktEvent& e) {
    // The keys send the button's command instead of calling apply or restoreOpening directly, so
    // the closing steps stay in onCommand alone.
    if (e.key == 13 || e.key == 3) {
        sendCommand(kOk, 0, 19);
        return true;
    }
    if (e.key == 27) {
        sendCommand(kCancel, 0, 19);
        return true;
    }
    return false;
}

} // namespace qx
