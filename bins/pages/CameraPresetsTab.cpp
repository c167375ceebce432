/*
 * Turns the events of the camera page's controls into calls on the current camera view list and
 * the document's render view, and shows the state of both back in the controls. Events enter
 * through onCommand, which hands the two camera menus to onViewsMenu and onLensMenu and writes the
 * render settings itself; the way back is updateFromScene, showLens and setBackgroundColor. The
 * view list, viewer controller and document are looked up at each use, and a step whose target is
 * null is skipped. The lens menu has two ways to show a lens, a selected item for a preset and a
 * label such as "85 mm" for a free length, so code that changes one has to settle the other.
 */
#include "bins/pages/CameraPresetsTab.h"

#include "kt/controls/ktCheckbox.h"
#include "kt/controls/ktColorControl.h"
#include "kt/controls/ktInputDialog.h"
#include "kt/controls/ktMenu.h"
#include "kt/draw/ktColor.h"
#include "kt/draw/ktDevice.h"
#include "kt/draw/ktDrawingItem.h"
#include "kt/window/ModalLoop.h"
#include "scene/camera/CameraX.h"
#include "scene/doc/DefaultScene.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/ports/UiServices.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/dialogs/QuendLensDialog.h"
#include "setup/names/UserNames.h"
#include "setup/strings/UIStrings.h"
#include "setup/viewer/ViewerController.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace qx {

namespace {

constexpr int32_t kViewsFaceString = 45;
constexpr int32_t kOrthographicString = 57;
constexpr int32_t kFirstFocalLengthString = 58; // "Fisheye (12mm)" ... "Other..." are 58 to 64
constexpr int32_t kSoftwareRendererString = 65, kHiQualityString = 66;
constexpr int32_t kFirstAntiAliasString = 69; // 69 to 85: levels 1 to 17
constexpr int32_t kAntiAliasLevels = 17, kDefaultAntiAliasLevel = 7;
constexpr int32_t kAlphaString = 149, kBackgroundString = 154;
constexpr int32_t kLensDialogWidth = 190, kLensDialogHeight = 115;
// A camera's focal length within this many millimetres of a preset's is that preset (scene text keeps six decimals).
constexpr double kSameLens = 0.01;
// A standard colour: the rule between the columns, the painted frame's shadow, the swatch's first colour.
constexpr int32_t kRuleColour = 6, kShadowColour = 7, kWhite = 9;

// A missing string becomes "", so the controls made below never get a null text.
const char* text(int32_t id) {
    const char* s = uiString(id);
    return s != nullptr ? s : "";
}

// Null when the current application has no document, so each caller tests the result before using
// it.
RenderViewPort* renderView() {
    QuendSceneManager* document = currentApplication().document();
    return document != nullptr ? &document->renderView() : nullptr;
}

void requestViewerRedraw() {
    if (ViewerController* controller = currentViewerController()) controller->requestRedraw();
}

// The views menu as the list fills it.
class MenuSink : public ViewsMenuSink {
public:
    // The sink keeps a reference, so the menu must outlive it; refillViewsMenu makes one on the
    // stack for a single fill.
    explicit MenuSink(ktMenu& menu) : menu_(menu) {}
    void removeAllItems() override { menu_.removeAll(); }
    // The first argument is dropped: the value alone tells the items apart when onViewsMenu
    // receives the pick.
    void addItem(int32_t, const char* itemText, int32_t value) override { menu_.appendItem(itemText, value); }
    void addSeparator() override { menu_.appendSeparator(); }

private:
    ktMenu& menu_;
};

// "%d" as the lens names are scanned: leading blanks, a sign, digits; false when there is no number. A number past
// the int range stays at its end, which no menu item stands for either.
bool scanInt(const char* s, int32_t& out) {
    // On every false return out keeps the caller's value, which is why showLens can preset its
    // length to 0. Text after the digits is ignored: "12mm" gives 12.
    if (s == nullptr) return false;
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\f' || *s == '\v') ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    if (*s < '0' || *s > '9') return false;
    int64_t value = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        value = value * 10 + (*s - '0');
        // Holding the value at 2147483648 keeps the next multiplication by ten far inside 64 bits,
        // however many digits follow. The extra one above INT32_MAX lets a negative number still
        // reach INT32_MIN: "-99999999999" ends as -2147483648 and "99999999999" as 2147483647.
        if (value > INT32_MAX) value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    out = static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : (value > INT32_MAX ? INT32_MAX : value));
    return true;
}

} // namespace

int32_t lensMenuIndexForName(const char* lensType) {
    int32_t n = 0;
    if (!scanInt(lensType, n)) n = 0;
    if (n == 0) return 0;
    // Item n + 1 exists for -1 to 7 only; any other number is a length no preset stands for.
    if (n < -1 || n > CameraPresetsTab::kOtherLensIndex - 1) return CameraPresetsTab::kOtherLensIndex;
    // The separator takes index 1, hence the shift by one: "1" selects index 2, the first focal
    // length, and "6" selects index 7. "-1" lands on index 0, the orthographic item.
    return n + 1;
}

CameraPresetsTab::CameraPresetsTab(const ktRect& rect, ktWindow* parent) : QuendTabBase(rect, parent) {
    // The window is created before the controls, which take it as their parent.
    create();
    viewsMenu_ = std::make_unique<ktMenu>(ktRect(6, 27, 113, 44), this, kViewsMenuId, false, false, false);
    addCaption(ktRect(6, 7, 113, 27), this, "Camera Presets", 0, 1, nullptr, false);
    lensMenu_ = std::make_unique<ktMenu>(ktRect(6, 51, 113, 68), this, kLensMenuId, false, false, false);
    addFill(ktRect(117, 5, 118, 134), this, ktColor(kRuleColour));
    renderMethodMenu_ = std::make_unique<ktMenu>(ktRect(123, 7, 253, 24), this, kRenderMethodId, false, false, false);
    antiAliasMenu_ = std::make_unique<ktMenu>(ktRect(123, 27, 253, 44), this, kAntiAliasId, false, false, false);
    addCaption(ktRect(123, 48, 242, 65), this, "Render to Comp", 0, 0, nullptr, false);
    alphaBox_ =
        std::make_unique<ktCheckbox>(ktRect(123, 70, 237, 86), this, text(kAlphaString), kAlphaBoxId, true, false);
    addCaption(ktRect(240, 70, 298, 88), this, text(kBackgroundString), 0, 1, nullptr, false);
    backgroundColorControl_ =
        std::make_unique<ktColorControl>(ktRect(254, 49, 291, 68), this, "", kBackgroundId, ktColor(kWhite));

    // In a constructor this virtual call runs this class's version; an override in a derived class
    // is not reached from here.
    refillViewsMenu();

    lensMenu_->appendItem(text(kOrthographicString), kOrthographicItem);
    lensMenu_->appendSeparator();
    // The bound is 10510 - 10503 - 1 = 6, so i runs from 0 to 6 and adds seven items: strings 58
    // to 64 with the values 10504 to 10510, the last being "Other...".
    for (int32_t i = 0; i <= kOtherLensItem - kOrthographicItem - 1; ++i)
        lensMenu_->appendItem(text(kFirstFocalLengthString + i), kOrthographicItem + 1 + i);
    lensMenu_->selectIndex(kNormalLensIndex);

    renderMethodMenu_->appendItem(text(kSoftwareRendererString), RenderViewPort::kSoftware);
    renderMethodMenu_->appendItem(text(kHiQualityString), RenderViewPort::kHiQualityGL);
    renderMethodMenu_->selectIndex(0);

    for (int32_t level = 1; level <= kAntiAliasLevels; ++level)
        antiAliasMenu_->appendItem(text(kFirstAntiAliasString + level - 1), level);
    antiAliasMenu_->selectValue(kDefaultAntiAliasLevel);

    alphaBox_->check();

    // Registration comes last because resetMenus, showLens and setBackgroundColor use the controls
    // without a null test, and the list can call them from here on.
    if (CameraViewList* list = currentCameraViewList()) list->setPages(this);
}

CameraPresetsTab::~CameraPresetsTab() {
    // Only its own registration is withdrawn: when another page has registered with the list
    // since, that one stays.
    if (CameraViewList* list = currentCameraViewList(); list != nullptr && list->pages() == this)
        list->setPages(nullptr);
}

bool CameraPresetsTab::onCommand(ktEvent& e) {
    // May be null; the render cases below then change nothing, while the two camera menus work
    // without it.
    RenderViewPort* view = renderView();
    switch (e.id) {
    case kLensMenuId:
        onLensMenu(e);
        break;
    case kViewsMenuId:
        onViewsMenu(e);
        break;
    case kRenderMethodId:
        if (view != nullptr) view->method = static_cast<uint8_t>(e.value & 0xFF);
        break;
    case kAntiAliasId:
        if (view != nullptr) view->setAntiAliasLevel(e.value & 0xFF);
        break;
    case kBackgroundId:
        if (view != nullptr) {
            const ktColor& c = backgroundColorControl_->color();
            view->setBackgroundColor(c.r(), c.g(), c.b());
        }
        break;
    case kAlphaBoxId:
        if (view != nullptr) view->setUseAlphaMask(alphaBox_->isChecked());
        break;
    default:
        break;
    }
    requestViewerRedraw();
    return false;
}

bool CameraPresetsTab::onDraw(ktEvent&) {
    ktPaintDevice device(this);
    if (!device.hdc()) return false;
    ktRect r;
    clientRect(r);
    // The frame starts three pixels down, and the two short strokes rise from there to top - 4.
    // The top edge is left open between left and left + 23.
    const int32_t left = r.left(), right = r.right(), bottom = r.bottom(), top = r.top() + 3;
    device.moveTo(left, top);
    device.lineTo(left, bottom - 2);
    device.lineTo(right - 2, bottom - 2);
    device.lineTo(right - 2, top);
    device.lineTo(left + 23, top);
    device.lineTo(left + 23, top - 4);
    device.moveTo(left, top);
    device.lineTo(left, top - 4);
    // The shadow pen is selected only after the frame is drawn, so the frame keeps the device's
    // own pen. The shadow runs one pixel right of and below the frame's right and bottom edges.
    ktColor shadow(kShadowColour);
    ktPen pen(1, &shadow);
    pen.selectInto(&device);
    device.moveTo(right - 1, top + 1);
    device.lineTo(right - 1, bottom - 1);
    device.lineTo(left + 1, bottom - 1);
    return false;
}

void CameraPresetsTab::resetMenus() {
    viewsMenu_->selectIndex(0);
    lensMenu_->selectIndex(kNormalLensIndex);
}

void CameraPresetsTab::setBackgroundColor(const ColorRGBA& colour) {
    uint16_t words[3];
    colour.toWords(words);
    backgroundColorControl_->setColor(ktColor(words[0], words[1], words[2]));
}

void CameraPresetsTab::refillViewsMenu() {
    MenuSink sink(*viewsMenu_);
    if (CameraViewList* list = currentCameraViewList()) {
        list->fillViewsMenu(sink);
    } else {
        // Without a current list, a temporary one supplies the items, so the menu is filled in
        // either case.
        CameraViewList().fillViewsMenu(sink);
    }
    // The fixed face text is set after each fill, since the fill replaces the items.
    viewsMenu_->setLabel(text(kViewsFaceString), false);
}

void CameraPresetsTab::onViewsMenu(ktEvent& e) {
    // The standard views' items in menu order, as preset indices.
    static constexpr int32_t kPresetOfItem[] = {0, 4, 6, 5, 7, 1, 2, 3};
    CameraViewList* list = currentCameraViewList();
    const int32_t v = e.value;
    if (list != nullptr) {
        // The eight standard items go through the table because the menu's order differs from the
        // preset numbering: the second item, offset 1, applies preset 4.
        if (v >= CameraViewList::kFrontItem && v < CameraViewList::kFrontItem + 8) {
            list->applyViewPreset(kPresetOfItem[v - CameraViewList::kFrontItem], true);
        } else if (v == CameraViewList::kFitAllItem) {
            list->fitAll(true);
        } else if (v == CameraViewList::kFitSelectedItem) {
            list->fitSelected();
        } else if (v == CameraViewList::kSaveViewItem) {
            saveView();
        } else {
            // Saved view i has the value 10523 + i and the index 9 + i.
            list->applyViewPreset(v - (CameraViewList::kSavedViewItemBase - CameraViewList::kSavedViewIndexBase), true);
        }
    }
    // Asked for here as well as in onCommand, because the page adapter calls this method directly
    // for the panel's Views menu.
    requestViewerRedraw();
}

void CameraPresetsTab::updateFromScene() {
    if (CameraX* camera = viewerCamera()) showCameraLens(*camera);
    if (RenderViewPort* view = renderView()) {
        antiAliasMenu_->selectValue(view->getAntiAliasLevel());
        renderMethodMenu_->selectValue(view->method);
        // Mode 4 is the one shown as checked; any other mode clears the box.
        if (view->settings.alphaMode == 4)
            alphaBox_->check();
        else
            alphaBox_->uncheck();
        setCameraTabBackgroundColor(view->drawState.background);
    }
}

void CameraPresetsTab::showLens(const char* lensType) {
    // Null is treated as an empty name, which selects index 0.
    if (lensType == nullptr) lensType = "";
    if (lensType[0] == '#') {
        int32_t length = 0;
        (void)scanInt(lensType + 1, length); // a length that is no number stays 0, shown as no lens
        char face[32];
        std::snprintf(face, sizeof face, "%d mm", length);
        lensMenu_->setLabel(face, false);
        return;
    }
    lensMenu_->setLabel("", true);
    lensMenu_->selectIndex(lensMenuIndexForName(lensType));
}

void CameraPresetsTab::showCameraLens(const CameraBase& camera) {
    const char* name = camera.lensType();
    // The projection outranks the name: an orthographic camera shows the orthographic item even if
    // its name is a preset's or "#85".
    if (camera.projection() == CameraBase::kOrthographic) {
        showLens("0");
        return;
    }
    const double length = camera.lens();
    if (name[0] != '#') {
        // Undoes the index shift: the name "3" gives index 4 and preset 3. A name of "0" or
        // without a number gives -1, so it skips the comparison and the length itself is shown.
        const int32_t preset = lensMenuIndexForName(name) - 1;
        if (preset >= 1 && std::fabs(lensPresetLength(preset) - length) <= kSameLens) {
            showLens(name);
            return;
        }
    } else {
        int32_t named = 0;
        // A free-length name is believed only if it agrees with the length: "#85" with 85.004
        // shows "85 mm", but "#85" with 60 falls through and shows "60 mm".
        if (scanInt(name + 1, named) && std::fabs(named - length) <= kSameLens) {
            showLens(name);
            return;
        }
    }
    // Infinity or NaN cannot be shown as a length, so the name decides after all; the test also
    // keeps such values from the integer cast below.
    if (!std::isfinite(length)) {
        showLens(name);
        return;
    }
    char face[32];
    const double whole = std::round(length);
    // The size test keeps the cast within int range. A length of 49.995 shows as "50 mm" and 42.5
    // as "42.5 mm"; a huge one takes the other branch, where snprintf cuts the text to fit face.
    if (std::fabs(length - whole) <= kSameLens && std::fabs(whole) < INT32_MAX) {
        std::snprintf(face, sizeof face, "%d mm", static_cast<int32_t>(whole));
    } else {
        std::snprintf(face, sizeof face, "%.1f mm", length);
    }
    lensMenu_->setLabel(face, false);
}

void CameraPresetsTab::onLensMenu(ktEvent& e) {
    const int32_t v = e.value;
    CameraViewList* list = currentCameraViewList();
    if (v >= kOrthographicItem && v <= kLastLensPresetItem) {
        // The menu value becomes a preset number counted from orthographic as 0: 10506 applies
        // preset 3.
        if (list != nullptr) list->applyLensPreset(v - kOrthographicItem, true);
    } else if (v == kOtherLensItem) {
        // A cancelled dialog changed nothing: the menu names the camera's lens again, not "Other...".
        if (!askLensLength()) {
            if (CameraX* camera = viewerCamera()) showCameraLens(*camera);
        }
    }
    // After "Other..." the label must stay, since askLensLength or showCameraLens has just set it;
    // after a preset, an old "85 mm" has to go.
    if (v != kOtherLensItem) lensMenu_->setLabel("", true);
    requestViewerRedraw();
}

bool CameraPresetsTab::askLensLength() {
    const double focal = currentLensFocalLength();
    LensResult result;
    // Toward zero, and a length no int can hold (scene text can carry any number) as the dialog's refusal.
    result.value = std::isfinite(focal) && std::fabs(focal) < INT32_MAX ? static_cast<int32_t>(focal) : 0;
    {
        // The dialog holds a pointer to result, so result is declared outside this block and
        // outlives it; the dialog is destroyed before the answer is applied.
        std::unique_ptr<QuendLensDialog> dialog =
            std::make_unique<QuendLensDialog>(ktRect(0, 0, kLensDialogWidth, kLensDialogHeight), kLensDialogTitle, &result);
        runModal(dialog->handle());
    }
    if (!result.accepted) return false;
    requestViewerRedraw();
    if (CameraViewList* list = currentCameraViewList()) list->setLensFocalLength(result.value, true);
    char face[32];
    std::snprintf(face, sizeof face, "%d mm", result.value);
    // Set after the list has applied the length, so this text stands whatever the list did to the
    // menu meanwhile.
    lensMenu_->setLabel(face, false);
    return true;
}

// The buffer must hold ktInputDialog::kTextSize bytes. It is emptied again on a nonzero result, so
// no half-typed name is left, and an accepted empty name counts as a cancel.
bool CameraPresetsTab::askViewName(char* buffer) {
    buffer[0] = '\0';
    ktInputDialog ask(ktInputDialog::kTemplateId, topWindow(), kViewNamePrompt, ktInputDialog::kPromptId,
                      ktInputDialog::kEditId, "", "");
    if (ask.runText(buffer, ktInputDialog::kTextSize) != 0) {
        buffer[0] = '\0';
        return false;
    }
    return buffer[0] != '\0';
}

void CameraPresetsTab::saveView() {
    char name[ktInputDialog::kTextSize];
    if (!askViewName(name)) return;
    CameraViewList* list = currentCameraViewList();
    if (list == nullptr) return;
    // Scene text could not carry such a name back (or would take it for the system's own): say so, keep the views.
    if (!isAllowedUserName(name)) {
        uiServices().showMessageBox(kRefusedViewName);
        return;
    }
    if (list->findView(name) != nullptr) {
        // Any answer but 1, the "Yes" button, leaves the old view and the menu as they were. The
        // old view is removed only after this answer, and before the new one is added, so the two
        // never share the name in the list.
        if (showAlert(topWindow(), kReplaceViewQuestion, "Yes", "No", nullptr, 0) != 1) return;
        list->removeView(name);
    }
    (void)list->addView(name); // the menu is filled again from the list below, whatever it now holds
    refillViewsMenu();
    QuendSceneManager* document = currentApplication().document();
    // The panel has a Views menu with the same items, so it is told to refill too; without a
    // document the request carries a null scene.
    currentApplication().request(SetupRequest::kPanelRefillViews, document != nullptr ? document->scene() : nullptr, 0);
}

} // namespace qx
