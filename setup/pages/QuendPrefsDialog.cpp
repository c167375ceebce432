/*
 * Shows the application's preferences in a modal dialog and writes changes into the shared values
 * as the controls report them; OK only ends the modal loop. The constructor loads the controls
 * from the preferences. From then on handleEvent carries a change to the preference and, where one
 * is concerned, to the renderer, the document or the object defaults. Restore sends factory values
 * to all of these and back to the controls, then saves. Document, scene and renderer may be
 * missing, so they are looked up when needed and tested before use.
 */
#include "setup/pages/QuendPrefsDialog.h"

#include "setup/pages/PageLinks.h"

#include "kt/controls/TextNumbers.h"
#include "kt/draw/ktColor.h"
#include "kt/geometry/ktRect.h"
#include "kt/window/ModalLoop.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/material/MaterialX.h"
#include "scene/material/ThumbnailModes.h"
#include "scene/member/MappedObject.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/profile/Profile.h"
#include "scene/project/QuendSceneManager.h"
#include "scene/style/ObjectXStyle.h"
#include "setup/pages/PageLinks.h"
#include "setup/prefs/QuendPreferences.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace qx {

namespace {

// Standard interface colours of the separator lines.
constexpr int32_t kSeparatorLight = 2;
constexpr int32_t kSeparatorDark = 4;
// Advanced GL lighting after "Restore": the preferences' factory value, so the box, the preference and the renderer
// agree.
constexpr bool kFactoryAdvancedLighting = false;
constexpr const char* kFactoryEdge = "Bevel, Medium";

struct ShadowItem {
    const char* text;
    int32_t value;
};
// The texts are round names for the exact sizes handed to the renderer: "1000" stands for 1024.
// Values must stay in ascending order, because shadowIndex takes the first one that is large
// enough.
constexpr ShadowItem kShadowItems[] = {{"250", 256},   {"500", 512},   {"1000", 1024}, {"1500", 1536},
                                       {"2000", 2048}, {"3000", 3072}, {"4000", 4096}};

ktRect box(int32_t left, int32_t top, int32_t width, int32_t height) {
    return ktRect(left, top, left + width, top + height);
}

// Returns a reference, so a write through it changes the application's live preferences at once.
PreferenceValues& prefs() {
    return currentApplication().preferences();
}

// Null when no document is open. The view belongs to the document, so the dialog asks for it at
// each use and keeps no pointer as a member.
RenderViewPort* renderer() {
    QuendSceneManager* document = currentApplication().document();
    return document != nullptr ? &document->renderView() : nullptr;
}

SceneX* documentScene() {
    QuendSceneManager* document = currentApplication().document();
    return document != nullptr ? document->scene() : nullptr;
}

void setUndoDepth(int32_t depth) {
    if (QuendSceneManager* document = currentApplication().document()) document->setUndoLevels(depth);
}

// The renderer's advanced-lighting bit of its drawing flags.
constexpr uint8_t kAdvancedLightingBit = 4;

// Touches only the one bit and leaves the other drawing flags alone: flags of 3 become 7 when
// switched on, and 7 becomes 3 when switched off. The casts bring the promoted int back to a byte.
void setRendererAdvancedLighting(bool on) {
    if (RenderViewPort* rv = renderer()) {
        uint8_t& flags = rv->drawState.textureFlags;
        flags = on ? static_cast<uint8_t>(flags | kAdvancedLightingBit)
                   : static_cast<uint8_t>(flags & ~kAdvancedLightingBit);
    }
}

// The format rounds to the nearest whole number and does not cut: 20.9 would read "21". A caller
// that wants the whole part has to truncate first.
void setWhole(ktEditField& field, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%0.0f", value);
    field.setText(text);
}

void setBox(ktCheckbox& box, bool on) {
    if (on)
        box.check();
    else
        box.uncheck();
    box.redraw();
}

} // namespace

// Item positions equal group numbers, as the menu is filled from 0 up. A stored group out of range
// shows as the nearest end, so -3 selects item 0.
int32_t QuendPrefsDialog::setNumberIndex(int32_t defaultGroup) {
    return std::clamp(defaultGroup, 0, kMaxDefaultGroup);
}

// Finds the first item at least as large as the stored quality: 1000 gives index 2, the item for
// 1024. A value above 4096 matches none and gives index 0.
int32_t QuendPrefsDialog::shadowIndex(int32_t shadowQuality) {
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kShadowItems)); ++i)
        if (kShadowItems[i].value >= shadowQuality) return i;
    return 0;
}

// The window is created and centred before the controls, which are its children, and shown last,
// so it appears with all its values filled in.
QuendPrefsDialog::QuendPrefsDialog(const ktRect& rect, const char* title)
    : ktWindow(rect, nullptr, title, false, true, false) {
    create();
    centerOnScreen();
    PreferenceValues& p = prefs();

    setNumber_ = std::make_unique<ktMenu>(box(140, 17, 44, 16), this, kSetNumber, false, false, false);
    // The item's value is the group plus one, which handleEvent takes off again: group 3 sits at
    // position 3 with value 4.
    for (int32_t n = 0; n <= kMaxDefaultGroup; ++n) {
        char item[8];
        std::snprintf(item, sizeof item, "%d", n);
        setNumber_->appendItem(item, n + 1);
    }
    setNumber_->selectIndex(setNumberIndex(p.defaultGroup));
    caption(25, 18, 113, 12, "Default Set Number", 0);

    shadow_ = std::make_unique<ktMenu>(box(140, 42, 90, 16), this, kShadow, false, false, false);
    for (const ShadowItem& item : kShadowItems) shadow_->appendItem(item.text, item.value);
    shadow_->selectIndex(shadowIndex(p.shadowQuality));
    caption(25, 44, 113, 12, "Shadow Quality", 0);

    caption(25, 69, 100, 12, "Duplication Offset", 0);
    const int32_t offsetLeft[3] = {142, 203, 265};
    const char* axisName[3] = {"X", "Y", "Z"};
    for (int32_t axis = 0; axis < 3; ++axis) {
        // The ids of the three fields must be consecutive in the order X, Y, Z: handleEvent
        // subtracts kOffsetX to get the axis back.
        offset_[axis] = std::make_unique<ktEditField>(box(offsetLeft[axis], 67, 40, 18), this, kOffsetX + axis, false,
                                                      false, false, false, 0);
        setWhole(*offset_[axis], p.duplicationOffset[axis]);
        caption(offsetLeft[axis] - 12, 69, 11, 12, axisName[axis], 0);
    }

    caption(25, 94, 110, 15, "Default Hard Shading", 0);
    hardShading_ =
        std::make_unique<ktEditField>(box(142, 92, 40, 18), this, kHardShading, false, false, false, false, 0);
    // The whole part: 20.9 degrees show as 20.
    setWhole(*hardShading_, std::trunc(p.hardShadingAngle));
    // A letter o set a little higher than its neighbours serves as the degree sign.
    caption(185, 89, 11, 12, "o", 0);

    saveFormat_ = std::make_unique<ktMenu>(box(140, 119, 90, 16), this, kSaveFormat, false, false, false);
    saveFormat_->appendItem("Binary (for smaller files)", 1);
    saveFormat_->appendItem("ASCII (for Macintosh compatibility)", 2);
    showSaveMode(p.saveMode);
    caption(25, 120, 100, 12, "Save Project Data As", 0);

    caption(25, 150, 100, 12, "Number of Undos", 0);
    undos_ = std::make_unique<ktEditField>(box(142, 147, 40, 18), this, kUndos, false, false, false, false, 0);
    undos_->setInt(p.numberUndos);
    separator(180);

    ground_ = std::make_unique<ktCheckbox>(box(25, 185, 200, 15), this, "Show ground plane in preview windows", kGround,
                                           true, false);
    if (p.groundPlane != 0) ground_->check();
    caption(245, 187, 48, 12, "Offset: Y", 0);
    groundOffset_ =
        std::make_unique<ktEditField>(box(295, 185, 40, 18), this, kGroundOffset, false, false, false, false, 0);
    groundOffset_->setInt(p.groundOffset);
    advancedLighting_ = std::make_unique<ktCheckbox>(
        box(25, 202, 230, 15), this, "Use Advanced GL Lighting in Draft Rendering", kAdvancedLighting, true, false);
    if (p.advancedGLLighting != 0) advancedLighting_->check();
    hideRenderWindows_ = std::make_unique<ktCheckbox>(
        box(25, 219, 200, 15), this, "Hide GL Render Windows (if possible)", kHideRenderWindows, true, false);
    if (p.hideGLRenderWindows != 0) hideRenderWindows_->check();
    caption(25, 247, 132, 12, "Show OpenGL Textures in:", 0);
    texturesSetup_ =
        std::make_unique<ktCheckbox>(box(45, 262, 200, 15), this, "The Set-Up Window", kTexturesSetup, true, false);
    if (p.showTexturesSetup != 0) texturesSetup_->check();
    texturesEcw_ = std::make_unique<ktCheckbox>(box(45, 279, 200, 15), this, "The Effect Controls Window", kTexturesEcw,
                                                true, false);
    if (p.showTexturesECW != 0) texturesEcw_->check();
    texturesComp_ = std::make_unique<ktCheckbox>(box(45, 296, 220, 15), this, "The Comp Window when in Draft Mode",
                                                 kTexturesComp, true, false);
    if (p.showTexturesComp != 0) texturesComp_->check();
    separator(326);

    caption(25, 350, 210, 15, "Save current Material as default", 1);
    saveMaterial_ = std::make_unique<ktButton>(box(263, 347, 72, 20), this, "Save", kSaveMaterial, true);
    caption(25, 379, 210, 15, "Save all settings as default", 1);
    saveAll_ = std::make_unique<ktButton>(box(263, 376, 72, 20), this, "Save", kSaveAll, true);
    caption(25, 410, 210, 18, "Restore to factory settings", 1);
    restore_ = std::make_unique<ktButton>(box(263, 405, 72, 20), this, "Restore", kRestore, true);
    ok_ = std::make_unique<ktButton>(box(153, 439, 72, 20), this, "OK", kOk, true);
    show();
}

QuendPrefsDialog::~QuendPrefsDialog() = default;

// The caller's buffer needs room for 17 bytes: the 16 letters and the terminating zero.
void QuendPrefsDialog::typeName(char* buffer) const {
    std::strcpy(buffer, "QuendPrefsDialog");
}

// Finds the push buttons only. The ids of menus, fields and check boxes give null just like
// unknown ones, so a caller must test the result.
ktButton* QuendPrefsDialog::button(int32_t id) const {
    switch (id) {
    case kOk:
        return ok_.get();
    case kSaveMaterial:
        return saveMaterial_.get();
    case kSaveAll:
        return saveAll_.get();
    case kRestore:
        return restore_.get();
    default:
        return nullptr;
    }
}

// The dialog never changes a caption after making it, so it needs no member of its own;
// decorations_ owns it, like the separator lines, for as long as the dialog lives.
void QuendPrefsDialog::caption(int32_t left, int32_t top, int32_t width, int32_t height, const char* text,
                               int32_t fontStyle) {
    decorations_.push_back(
        std::make_unique<ktCaption>(box(left, top, width, height), this, text, fontStyle, 0, nullptr, false));
}

// separator(180) draws the light line at 180 and the dark one at 182, with one row of background
// between them.
void QuendPrefsDialog::separator(int32_t top) {
    decorations_.push_back(std::make_unique<ktFill>(box(24, top, 327, 1), this, ktColor(kSeparatorLight)));
    decorations_.push_back(std::make_unique<ktFill>(box(24, top + 2, 327, 1), this, ktColor(kSeparatorDark)));
}

// Any mode other than 0 counts as ASCII. The label is set after the item is selected, so that the
// closed menu carries the short word and not the item's longer text.
void QuendPrefsDialog::showSaveMode(uint8_t mode) {
    saveFormat_->selectIndex(mode == 0 ? 0 : 1);
    saveFormat_->setLabel(mode == 0 ? "Binary" : "ASCII", true);
}

// Reads the preferences and not the controls, so callers must store the new values first. Without
// a renderer the change stays in the preferences alone.
void QuendPrefsDialog::applyGround() {
    PreferenceValues& p = prefs();
    if (RenderViewPort* rv = renderer()) {
        rv->drawState.groundPlane = p.groundPlane != 0 ? 1 : 0;
        rv->drawState.groundHeight = static_cast<float>(p.groundOffset);
    }
}

// Only the edited axis is read from its field. The fields show rounded numbers, so reading all
// three back would lose fractions: a stored 2.6 on another axis shows as "3" and would become 3.
void QuendPrefsDialog::applyOffsets(int32_t changedAxis) {
    double offsets[3];
    std::copy(prefs().duplicationOffset, prefs().duplicationOffset + 3, offsets);
    offsets[changedAxis] = offset_[changedAxis]->getFloat();
    std::copy(offsets, offsets + 3, prefs().duplicationOffset);
}

// Each setting takes effect when its event arrives, so nothing is left to apply when the dialog
// closes. The answer is true for every id, known or not.
bool QuendPrefsDialog::handleEvent(ktEvent* e) {
    PreferenceValues& p = prefs();
    switch (e->id) {
    case kOk:
        endModal();
        break;
    case kSetNumber:
        p.defaultGroup = std::clamp(e->value - 1, 0, kMaxDefaultGroup);
        break;
    case kShadow:
        p.shadowQuality = e->value;
        if (RenderViewPort* rv = renderer()) rv->settings.shadowMapSize = e->value;
        break;
    case kSaveFormat: {
        // Item values 1 and 2 become modes 0 and 1. The preference, the thumbnail setting and the
        // menu's label each need the mode, and Restore sets the same three.
        const uint8_t mode = e->value == 1 ? 0 : 1;
        p.saveMode = mode;
        setThumbnailSaveMode(mode);
        showSaveMode(mode);
        break;
    }
    case kSaveMaterial:
        saveMaterialAsDefault();
        break;
    case kSaveAll:
        (void)saveAllAsDefault(); // the save writes beside the start-up file, so a failure leaves the earlier one whole
        break;
    case kRestore:
        restoreFactorySettings();
        break;
    case kOffsetX:
    case kOffsetY:
    case kOffsetZ:
        // Turns the field's id into an axis from 0 to 2.
        applyOffsets(e->id - kOffsetX);
        break;
    case kGround:
        p.groundPlane = ground_->isChecked() ? 1 : 0;
        applyGround();
        break;
    case kGroundOffset:
        p.groundOffset = groundOffset_->getInt();
        applyGround();
        break;
    case kUndos: {
        // Setting a depth empties the undo history: only a finished edit (focus lost or Enter) that names a new
        // depth sets one, so clicking in and out or typing the digits of a number keeps the history.
        if (e->value != 1) break;
        char text[ktEditField::kTextLimit + 1];
        undos_->getText(text);
        int32_t n = 0;
        // Text without a leading number, a depth outside 0 to kMaxUndos and the depth already in
        // force all leave the preference and the history untouched. With 20 undos set, entering 20
        // again therefore keeps every step.
        if (!leadingInt(text, n) || n < 0 || n > kMaxUndos || n == p.numberUndos) break;
        p.numberUndos = n;
        setUndoDepth(n);
        break;
    }
    case kAdvancedLighting:
        // The preference goes through the application's setter and the renderer's flag is set
        // apart from it; both calls are needed for the two to agree.
        currentApplication().setAdvancedGLLighting(advancedLighting_->isChecked());
        setRendererAdvancedLighting(advancedLighting_->isChecked());
        break;
    case kHideRenderWindows:
        p.hideGLRenderWindows = hideRenderWindows_->isChecked() ? 1 : 0;
        break;
    case kTexturesEcw:
        p.showTexturesECW = texturesEcw_->isChecked() ? 1 : 0;
        break;
    case kTexturesComp:
        p.showTexturesComp = texturesComp_->isChecked() ? 1 : 0;
        break;
    case kTexturesSetup:
        p.showTexturesSetup = texturesSetup_->isChecked() ? 1 : 0;
        break;
    case kHardShading:
        p.hardShadingAngle = hardShading_->getFloat();
        // MappedObject holds its default angle apart from the preferences, so a new angle has to
        // be handed to it as well.
        MappedObject::setDefaultHardShadingAngle(p.hardShadingAngle);
        break;
    default:
        break;
    }
    return true;
}

// Takes most factory values from a freshly built PreferenceValues and writes each to the
// preference, to whatever uses it and to its control, since setting one does not refresh the
// others. The default material and object style are reset next. The two saves come last, because
// run earlier they would store the values being replaced.
void QuendPrefsDialog::restoreFactorySettings() {
    const PreferenceValues factory;
    PreferenceValues& p = prefs();
    SceneX* scene = documentScene();
    RenderViewPort* rv = renderer();

    // Once settings are restored, earlier edits can no longer be undone.
    if (scene != nullptr) clearUndoHistory(*scene);
    p.defaultGroup = factory.defaultGroup;
    setNumber_->selectIndex(setNumberIndex(factory.defaultGroup));
    p.shadowQuality = factory.shadowQuality;
    if (rv != nullptr) rv->settings.shadowMapSize = factory.shadowQuality;
    shadow_->selectIndex(shadowIndex(factory.shadowQuality));
    std::copy(factory.duplicationOffset, factory.duplicationOffset + 3, p.duplicationOffset);
    for (int32_t axis = 0; axis < 3; ++axis) setWhole(*offset_[axis], factory.duplicationOffset[axis]);
    p.groundPlane = factory.groundPlane;
    p.groundOffset = factory.groundOffset;
    applyGround();
    setBox(*ground_, factory.groundPlane != 0);
    groundOffset_->setInt(factory.groundOffset);
    p.numberUndos = factory.numberUndos;
    setUndoDepth(factory.numberUndos);
    undos_->setInt(factory.numberUndos);
    // These three, the hidden render windows, advanced lighting and the save mode get fixed values
    // here and do not follow the factory object.
    p.showTexturesSetup = p.showTexturesComp = p.showTexturesECW = 0;
    setBox(*texturesSetup_, false);
    setBox(*texturesComp_, false);
    setBox(*texturesEcw_, false);
    p.hideGLRenderWindows = 1;
    setBox(*hideRenderWindows_, true);
    currentApplication().setAdvancedGLLighting(kFactoryAdvancedLighting);
    setRendererAdvancedLighting(kFactoryAdvancedLighting);
    setBox(*advancedLighting_, kFactoryAdvancedLighting);
    // The anti-alias level goes to the renderer alone: no preference is written and no control of
    // this dialog shows it.
    if (rv != nullptr) rv->setAntiAliasLevel(kFactoryAntiAliasLevel);
    p.hardShadingAngle = factory.hardShadingAngle;
    MappedObject::setDefaultHardShadingAngle(factory.hardShadingAngle);
    setWhole(*hardShading_, factory.hardShadingAngle);
    p.saveMode = 0;
    setThumbnailSaveMode(0);
    showSaveMode(0);
    if (scene != nullptr) {
        scene->touchProfiles();
        // The default material and style are looked up by name, and a scene without one of them
        // skips its step. The request goes out after the reset, so whoever answers it finds the
        // factory values in place.
        if (MaterialX* material = scene->findMaterial("defaultMtl")) {
            material->resetDefaults();
            currentApplication().request(SetupRequest::kMaterialEditReset, scene, 0);
        }
        if (SceneMember* member = scene->findObjectStyle("defaultObjXStyle")) {
            // The cast is unchecked and relies on the member found under this name being an
            // ObjectXStyle.
            auto* style = static_cast<ObjectXStyle*>(member);
            style->resetDefaults();
            // A profile the scene already holds is used before a new one is made from the library,
            // which avoids a second copy. If the library does not know the name, or no profile can
            // be made, the style keeps the edges resetDefaults gave it.
            const int32_t index = findLibraryProfile(kFactoryEdge);
            Profile* edge = nullptr;
            if (index >= 0) edge = scene->findProfile(kFactoryEdge);
            if (edge == nullptr && index >= 0) edge = createLibraryProfile(scene, index);
            if (edge != nullptr) {
                style->setPerimProfile(edge->name());
                style->setHoleProfile(edge->name());
            }
        }
    }
    saveMaterialAsDefault();
    // The save writes beside the start-up file, so a failure leaves the earlier one whole.
    if (QuendSceneManager* document = currentApplication().document()) (void)document->saveStartupScene();
}

// Returns only after the modal loop has ended. The inner block destroys the dialog before the
// viewer is asked to redraw, so its window is gone by then.
void showPreferencesDialog(PageLinks& links) {
    {
        QuendPrefsDialog dialog(ktRect(0, 0, QuendPrefsDialog::kWidth, QuendPrefsDialog::kHeight),
                                QuendPrefsDialog::kTitle);
        (void)runModal(dialog.handle()); // the dialog's buttons apply or drop the settings themselves
    }
    links.requestViewerRedraw();
}

} // namespace qx
