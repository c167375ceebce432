/*
 * Lets the user pick one of the scene's lights, switch it on or off and disable shadows for the
 * whole render view. fillLightMenu rebuilds the menu from the scene and ends in selectLight, which
 * is where the menu, the checkboxes, the viewer's manipulator, the preview and the light editor
 * are brought to the same light. Menu position, scene index and currentIndex_ are meant to agree,
 * so the menu must be filled again when the scene's lights change. The light editor is reached
 * through the application's page slots and may be absent.
 */
#include "bins/pages/LightsTab.h"

#include "bins/LightPages.h"
#include "bins/pages/QuendLightingViewer.h"
#include "host/PushedLights.h"
#include "kt/controls/ktCheckbox.h"
#include "kt/controls/ktMenu.h"
#include "kt/draw/ktColor.h"
#include "kt/draw/ktDevice.h"
#include "kt/draw/ktDrawingItem.h"
#include "scene/camera/LightX.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/viewer/Manipulator.h"
#include "setup/viewer/ViewerController.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

// Standard colours of the separator lines and of the preview's five frame rings, outermost first.
constexpr int32_t kLineDark = 6, kLineShadow = 7, kLineLight = 9;
constexpr int32_t kRingColours[5] = {10, 11, 12, 13, 10};
// The preview's place on the page (left, top, width, height) and the outer ring's corner.
constexpr int32_t kPreviewLeft = 12, kPreviewTop = 14, kPreviewWidth = 108, kPreviewHeight = 110;
// Five pixels left of and above the preview, one for each ring: 12 - 5 = 7 and 14 - 5 = 9.
constexpr int32_t kRingLeft = 7, kRingTop = 9;

// Turns a width and a height into right and bottom edges: box(12, 14, 108, 110) ends at 120 and
// 124.
ktRect box(int32_t left, int32_t top, int32_t width, int32_t height) {
    return ktRect(left, top, left + width, top + height);
}

// Null without a document or while the document has no scene; callers treat that as a scene with
// no lights.
SceneX* currentScene() {
    QuendSceneManager* document = currentApplication().document();
    return document != nullptr ? document->scene() : nullptr;
}

RenderViewPort* documentRenderView() {
    QuendSceneManager* document = currentApplication().document();
    return document != nullptr ? &document->renderView() : nullptr;
}

// Without a document the answer is false, so the "Disable All Shadows" box then shows as checked.
bool shadowsOn() {
    RenderViewPort* view = documentRenderView();
    return view != nullptr && view->settings.testFlags(RenderSettings::kRenderShadows);
}

void setShadowsOn(bool on) {
    if (RenderViewPort* view = documentRenderView()) view->settings.setFlags(RenderSettings::kRenderShadows, on);
}

void requestViewerRedraw() {
    if (ViewerController* controller = currentViewerController()) controller->requestRedraw();
}

} // namespace

// Builds the controls but leaves the light menu empty; fillLightMenu has to run before a light can
// be picked.
LightsTab::LightsTab(const ktRect& rect, ktWindow* parent)
    : QuendTabBase(rect, parent), application_(&currentApplication()) {
    create();
    lightMenu_ = std::make_unique<ktMenu>(box(150, 44, 130, 17), this, kLightMenuId, false, false, false);
    onBox_ = std::make_unique<ktCheckbox>(box(150, 74, 120, 20), this, "Turn On This Light", kOnBoxId, true, false);
    shadowsBox_ =
        std::make_unique<ktCheckbox>(box(160, 109, 118, 20), this, "Disable All Shadows", kShadowsBoxId, true, false);
    // The box shows the project's setting; building the page never changes what renders do.
    if (shadowsOn())
        shadowsBox_->uncheck();
    else
        shadowsBox_->check();
    // Stays disabled until selectLight picks a light other than the ambient one.
    shadowsBox_->disable();
    addFill(box(140, 35, 150, 1), this, ktColor(kLineDark));
    addFill(box(140, 101, 150, 1), this, ktColor(kLineDark));
    addFill(box(130, 9, 1, 122), this, ktColor(kLineShadow));
    addFill(box(131, 9, 1, 122), this, ktColor(kLineLight));
    preview_ =
        std::make_unique<QuendLightingViewer>(box(kPreviewLeft, kPreviewTop, kPreviewWidth, kPreviewHeight), this);
    if (LightPages* pages = lightPageSlots(application_)) pages->lightsTab = this;
}

// Clears the slot only if it still names this tab, so a newer tab's entry survives.
LightsTab::~LightsTab() {
    LightPages* pages = lightPageSlots(application_);
    if (pages != nullptr && pages->lightsTab == this) pages->lightsTab = nullptr;
}

// The items must exist before restyleItems sets their styles, and the preview is attached to the
// scene before selectLight gives it a light. With no lights the index passed on is -1, which
// selectLight never uses because it handles an empty scene first.
void LightsTab::fillLightMenu() {
    lightMenu_->removeAll();
    SceneX* scene = currentScene();
    const int32_t count = scene != nullptr ? scene->lightCount() : 0;
    // The value carries the light's scene index, which onCommand gets back by subtracting
    // kFirstLightValue.
    for (int32_t i = 0; i < count; ++i) lightMenu_->appendItem(scene->light(i)->name(), kFirstLightValue + i);
    if (shadowsOn())
        shadowsBox_->uncheck();
    else
        shadowsBox_->check();
    restyleItems();
    if (LightEditorPage* editor = lightPagesOf(application_).lightEditor) editor->refreshBin(true);
    preview_->attachScene();
    // Position 0 holds "Ambient" in the default rig; a scene of one light picks that one.
    selectLight(std::min(1, count - 1));
}

void LightsTab::restyleItems() {
    SceneX* scene = currentScene();
    const int32_t count = scene != nullptr ? scene->lightCount() : 0;
    // Stops at the shorter of the two lists, so a menu that does not yet match the scene is not
    // overrun.
    for (int32_t i = 0; i < count && i < lightMenu_->itemCount(); ++i) {
        LightX* light = scene->light(i);
        lightMenu_->setStyleForValue(kFirstLightValue + i, light->castsShadow(), !isLightOn(*light), false);
    }
    lightMenu_->redraw();
}

// An index out of range is held to the nearest light: with 4 lights, -3 picks 0 and 9 picks 3.
void LightsTab::selectLight(int32_t index) {
    SceneX* scene = currentScene();
    const int32_t count = scene != nullptr ? scene->lightCount() : 0;
    LightEditorPage* editor = lightPagesOf(application_).lightEditor;
    // With no lights the stored pointer is cleared, and the editor is given null, which makes it
    // disable its controls.
    if (count == 0) {
        currentLight_ = nullptr;
        currentIndex_ = 0;
        lightMenu_->disable();
        onBox_->uncheck();
        onBox_->disable();
        shadowsBox_->disable();
        preview_->setLight(nullptr, false);
        if (editor != nullptr) editor->loadLight(nullptr);
        preview_->redraw();
        return;
    }
    index = std::clamp(index, 0, count - 1);
    // Set before the editor is told, because the editor asks this tab for the current light when
    // it handles its commands.
    currentLight_ = scene->light(index);
    currentIndex_ = index;
    lightMenu_->enable();
    onBox_->enable();
    lightMenu_->selectIndex(index);
    ViewerController* controller = currentViewerController();
    Manipulator* manipulator = controller != nullptr ? controller->manipulator() : nullptr;
    // The ambient light has no place in the preview, so that gets no light, and the manipulator is
    // given index 0 whatever the ambient light's own position is.
    if (std::strcmp(currentLight_->name(), kAmbientName) == 0) {
        if (manipulator != nullptr) manipulator->selectLight(0);
        preview_->setLight(nullptr, false);
        shadowsBox_->uncheck();
        shadowsBox_->disable();
    } else {
        if (manipulator != nullptr) manipulator->selectLight(index);
        preview_->setLight(currentLight_, true);
        shadowsBox_->enable();
    }
    if (isLightOn(*currentLight_))
        onBox_->check();
    else
        onBox_->uncheck();
    if (editor != nullptr) editor->loadLight(currentLight_);
    preview_->redraw();
}

// Repaints both pictures of the light: the preview here and the swatch in the editor's large dock.
void LightsTab::refreshPreview() {
    preview_->redraw();
    if (LightEditorPage* editor = lightPagesOf(application_).lightEditor) editor->refreshCurrentSwatch();
}

// The box reads the opposite way to the flag: rendering shadows means unchecked.
void LightsTab::resetShadows() {
    shadowsBox_->enable();
    setShadowsOn(true);
    shadowsBox_->uncheck();
}

// Changes only the menu text at currentIndex_; the light itself has been renamed by the caller.
void LightsTab::renameCurrentItem(const char* name) {
    lightMenu_->setItemText(currentIndex_, name);
    lightMenu_->redraw();
}

// The viewer is asked to redraw after any command, including ids not handled here.
bool LightsTab::onCommand(ktEvent& e) {
    switch (e.id) {
    case kOnBoxId:
        if (currentLight_ != nullptr) {
            // Undo is saved before the light is switched, and the menu is restyled afterwards
            // because an item's style shows whether its light is off.
            saveUndoObject(currentLight_, false);
            setLightOn(*currentLight_, onBox_->isChecked());
            restyleItems();
            preview_->redraw();
        }
        break;
    case kShadowsBoxId:
        setShadowsOn(!shadowsBox_->isChecked());
        break;
    case kLightMenuId:
        selectLight(e.value - kFirstLightValue);
        preview_->redraw();
        break;
    default:
        break;
    }
    requestViewerRedraw();
    return false;
}

// Draws the page outline, then a shadow line along its right and bottom edges, then the rings
// around the preview. Nothing is drawn if no device context could be had.
bool LightsTab::onDraw(ktEvent&) {
    ktPaintDevice device(this);
    if (!device.hdc()) return false;
    ktRect r;
    clientRect(r);
    const int32_t left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    // The outline's top edge is left open between left + 23 and left + 47, with a short upright
    // line at each end of the gap.
    device.moveTo(left, top + 3);
    device.lineTo(left, bottom - 2);
    device.lineTo(right - 2, bottom - 2);
    device.lineTo(right - 2, top + 3);
    device.lineTo(left + 47, top + 3);
    device.lineTo(left + 47, top - 1);
    device.moveTo(left + 23, top - 1);
    device.lineTo(left + 23, top + 3);
    device.lineTo(left, top + 3);
    {
        ktColor shadow(kLineShadow);
        ktPen pen(1, &shadow);
        pen.selectInto(&device);
        device.moveTo(right - 1, top + 4);
        device.lineTo(right - 1, bottom - 1);
        device.lineTo(left + 1, bottom - 1);
    }
    for (int32_t k = 0; k < 5; ++k) {
        ktColor colour(kRingColours[k]);
        ktPen pen(1, &colour);
        pen.selectInto(&device);
        const int32_t l = kRingLeft + k, t = kRingTop + k;
        // The 10 is five rings on each side. Ring 0 runs from (7, 9) to (124, 128) and ring 4 from
        // (11, 13) to (120, 124), right against the preview's box.
        const int32_t rr = kRingLeft + kPreviewWidth + 10 - 1 - k, b = kRingTop + kPreviewHeight + 10 - 1 - k;
        device.moveTo(l, t);
        device.lineTo(rr, t);
        device.lineTo(rr, b);
        device.lineTo(l, b);
        device.lineTo(l, t);
    }
    return false;
}

} // namespace qx
