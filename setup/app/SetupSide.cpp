/*
 * Ties the selection, the Set-Up window and the effect-controls panel together for one
 * application. The window is built with the side, while the panel appears on the first
 * createEffectPanel call and can be released and made again. Both hold a viewer, and current_
 * points at one of them without owning it, so whatever destroys a pane has to move or clear
 * current_ first. Requests pass through the services, the selection and the pages before the side
 * answers them itself. Calls from the selection go the other way, through pagePart to the page
 * that holds the matching part.
 */
#include "setup/app/SetupSide.h"

#include "host/Application.h"
#include "kt/controls/ktCheckbox.h"
#include "kt/window/ModalLoop.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/app/SetupApplicationParts.h"
#include "setup/app/SetupServices.h"
#include "setup/prefs/QuendPreferences.h"
#include "setup/strings/UIStrings.h"
#include "setup/viewer/ViewerController.h"
#include "setup/window/EffectControlsPanel.h"
#include "setup/window/SetupMainWindow.h"
#include "host/HostCallState.h"

namespace qx {

namespace {

constexpr int32_t kSetsOfNewHosts = 8;
constexpr int32_t kSetsOfOldHosts = 3;

// Null when the application has no scene manager; createEffectPanel hands the result to
// attachScene as it is.
SceneX* documentScene(EffectApplication& app) {
    return app.sceneManager() != nullptr ? app.sceneManager()->scene() : nullptr;
}

} // namespace

SetupSide::SetupSide(EffectApplication& application, SetupServices* services)
    : application_(application), services_(services) {
    // Done before the window is built, because the window receives the selection. Until window_ is
    // assigned, pagePart answers null, so a call back from the selection during that time is
    // dropped.
    selection_.setPages(this);
    window_ = std::make_unique<SetupMainWindow>(
        ktRect(kWindowLeft, kWindowTop, kWindowLeft + kWindowWidth, kWindowTop + kWindowHeight), uiString(2), true,
        &selection_, viewerPorts(), services_ != nullptr ? &services_->commands() : nullptr,
        services_ != nullptr ? &services_->pageFactories() : nullptr);
    current_ = window_->viewer();
}

SetupSide::~SetupSide() {
    // The panel was made with a pointer to the window, so it goes first. current_ is cleared
    // before the window takes its viewer away, and the selection loses its pages last because the
    // window was given a pointer to it.
    panel_.reset();
    current_ = nullptr;
    window_.reset();
    selection_.setPages(nullptr);
}

ViewerPorts SetupSide::viewerPorts() const {
    return services_ != nullptr ? services_->viewerPorts() : ViewerPorts{};
}

ViewerPort* SetupSide::setupViewer() {
    return window_ ? window_->viewer() : nullptr;
}

ViewerPort* SetupSide::panelViewer() {
    return panel_ ? panel_->viewer() : nullptr;
}

ViewerPort* SetupSide::currentViewer() {
    return current_;
}

void SetupSide::makeSetupViewerCurrent() {
    current_ = window_->viewer();
}

void SetupSide::makePanelViewerCurrent() {
    if (panel_) current_ = panel_->viewer();
}

// Each stage that returns true ends the search. A kSetupRedraw that the services, the selection
// and the pages all decline reaches the switch and redraws the current viewer. The result is true
// on every path, so a caller cannot tell an answered request from a dropped one.
bool SetupSide::request(SetupRequest what, SceneX*, int32_t argument) {
    if (services_ != nullptr && services_->answerFirst(what, argument)) return true;
    if (selection_.request(what)) return true;
    if (window_) {
        // Slots are asked in ascending order, so when two pages would answer the same request, the
        // lower slot wins. Empty slots are skipped.
        for (int32_t i = 0; i < kSetupPageSlotCount; ++i) {
            SetupPage* page = window_->page(static_cast<SetupPageSlot>(i));
            if (page != nullptr && page->request(what, argument)) return true;
        }
    }
    switch (what) {
    case SetupRequest::kSetupRedraw:
        if (current_ != nullptr) current_->requestRedraw();
        return true;
    case SetupRequest::kPanelRefillViews:
        if (panel_) panel_->refillViewsMenu();
        return true;
    default:
        // Requests of pages that are not there go nowhere.
        return true;
    }
}

void SetupSide::releasePanel() {
    // The comparison needs the panel's viewer, so it comes before the reset. A current_ that
    // already points at the Set-Up viewer is left alone.
    if (panel_ && current_ == panel_->viewer()) current_ = window_ ? window_->viewer() : nullptr;
    panel_.reset();
}

EffectControlsPanel* SetupSide::createEffectPanel(win32::HWND parentWindow, const ktRect& frame) {
    if (!panel_) {
        // The count is fixed when the panel is made: 8 sets for a new host, 3 otherwise.
        const int32_t sets = hostCallState().isNewHost ? kSetsOfNewHosts : kSetsOfOldHosts;
        panel_ = std::make_unique<EffectControlsPanel>(frame, nullptr, window_.get(), sets, viewerPorts(),
                                                       services_ != nullptr ? &services_->commands() : nullptr);
        panel_->attach(parentWindow, frame.left(), frame.top());
        current_ = panel_->viewer();
        current_->attachScene(documentScene(application_));
        panel_->refillViewsMenu();
        // Both flags are read only while the panel is being made; a later call with the panel
        // present does not look at them.
        if (application_.useCompCamera) panel_->enableCameraControls(false);
        if (application_.useCompLights) panel_->enableLightControls(false);
        return panel_.get();
    }
    // Only the corner of the frame is used here: ktRect(0, 0, 319, 260) attaches at 0, 0, and its
    // width and height are not read.
    panel_->attach(parentWindow, frame.left(), frame.top());
    current_ = panel_->viewer();
    current_->attachScene(documentScene(application_));
    return panel_.get();
}

// ---- SelectionPages

SelectionPages* SetupSide::pagePart(int32_t slot) const {
    // Null has three causes: no window yet, no page in the slot, or a page without a selection
    // part. The forwarding methods below treat them alike and do nothing.
    SetupPage* page = window_ ? window_->page(static_cast<SetupPageSlot>(slot)) : nullptr;
    return page != nullptr ? page->selectionPart() : nullptr;
}

void SetupSide::objectTabShowCurrent(SceneMember* currentObject, int32_t set) {
    if (SelectionPages* part = pagePart(static_cast<int32_t>(SetupPageSlot::kObject)))
        part->objectTabShowCurrent(currentObject, set);
}

void SetupSide::objectTabFillSelectionMenu() {
    if (SelectionPages* part = pagePart(static_cast<int32_t>(SetupPageSlot::kObject)))
        part->objectTabFillSelectionMenu();
}

void SetupSide::shapeTabLoadFromObject(SceneMember* currentObject) {
    // Both slots are told, as the loop does not stop at the first part it finds.
    for (SetupPageSlot slot : {SetupPageSlot::kShape, SetupPageSlot::kImportedObject})
        if (SelectionPages* part = pagePart(static_cast<int32_t>(slot))) part->shapeTabLoadFromObject(currentObject);
}

void SetupSide::materialPaletteRefresh() {
    if (SelectionPages* part = pagePart(static_cast<int32_t>(SetupPageSlot::kMaterialPalette)))
        part->materialPaletteRefresh();
}

bool SetupSide::materialSetupEnabled() const {
    // The box itself holds the state, so there is no separate flag to keep in step. Without a
    // window the answer is false.
    return window_ && !window_->materialSetUpBox()->isDisabled();
}

void SetupSide::setMaterialSetupEnabled(bool on) {
    if (!window_) return;
    if (on) {
        window_->materialSetUpBox()->enable();
    } else {
        window_->materialSetUpBox()->disable();
    }
}

ProfileEditor* SetupSide::currentProfileEditor() {
    return current_ != nullptr ? current_->profileEditor() : nullptr;
}

SceneX* SetupSide::userEdgeStyles() {
    // Casting the address gives null for preferences of another type, where casting the reference
    // would throw.
    auto* preferences = dynamic_cast<QuendPreferences*>(&application_.preferences());
    return preferences != nullptr ? preferences->userEdgeStyles.get() : nullptr;
}

void SetupSide::objectStyleManagerMarkNeedsUpdate(const char* styleName) {
    if (SelectionPages* part = pagePart(static_cast<int32_t>(SetupPageSlot::kObjectStyles)))
        part->objectStyleManagerMarkNeedsUpdate(styleName);
}

bool SetupSide::effectControlsPanelSelectSet(int32_t n) {
    // False tells the caller that no panel took the set number.
    if (!panel_) return false;
    panel_->selectSet(n);
    return true;
}

bool SetupSide::alertYesNo(const char* message) {
    // Only an answer of 1 counts as yes; any other result is a no.
    return showAlert(window_.get(), message, "Yes", "No", nullptr, 1) == 1;
}

// ---- Lookup

SetupSide* setupSideOf(EffectApplication& application) {
    // dynamic_cast passes a null pointer through, so a missing side and a side of another type
    // both give null.
    return dynamic_cast<SetupSide*>(application.setupSide());
}

SetupSide* currentSetupSide() {
    EffectApplication* app = currentEffectApplication();
    return app != nullptr ? setupSideOf(*app) : nullptr;
}

} // namespace qx
