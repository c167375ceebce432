/*
 * Keeps the saved camera views and moves their settings to and from the current viewer's camera.
 * Slot 0 holds the latest camera state and is overwritten by saveCurrentCamera, so the views
 * offered in menus start at slot 1. Operations that move the camera fetch it afresh, save undo
 * before the change where asked, and end by storing the result in slot 0. Views read from a
 * project wait in a pending list until they join. The free functions at the end copy the viewer's
 * camera between scene states and put the default cameras in order.
 */
#include "bins/CameraViewList.h"

#include "bins/BinManagers.h"
#include "host/Application.h"

#include "scene/camera/CameraX.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/member/SceneCopy.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/viewer/ViewerController.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qx {

namespace {

// The same rule as every name a user types: a name beginning with "|" is the system's own, and one ending in "\"
// would escape its closing quote in scene text.
bool allowedViewName(const char* name) {
    // The empty name must be refused here, because the next line reads the character at length
    // minus one.
    if (name == nullptr || name[0] == '\0' || name[0] == '|') return false;
    return name[std::strlen(name) - 1] != '\\';
}

// Accepts a null camera, so callers can save undo before they test for one.
void saveCameraUndo(CameraX* camera) {
    if (camera != nullptr) saveUndoObject(camera, false);
}

struct MenuItem {
    int32_t uiString;
    const char* text;
    int32_t value;
};

constexpr MenuItem kStandardItems[] = {
    {46, "Front", 10512},    {47, "High Right", 10513}, {48, "High Left", 10514}, {49, "Low Right", 10515},
    {50, "Low Left", 10516}, {51, "Right", 10517},      {52, "Left", 10518},      {53, "Top", 10519},
};
constexpr MenuItem kCommandItems[] = {
    {54, "Fit All", CameraViewList::kFitAllItem},
    {55, "Fit Selected", CameraViewList::kFitSelectedItem},
    {56, "Save View...", CameraViewList::kSaveViewItem},
};

} // namespace

// The port's own CameraViewSource takes precedence over the application's bins; null means there
// is neither, and callers must check for it.
CameraViewList* currentCameraViewList() {
    ApplicationPort& port = currentApplication();
    if (auto* source = dynamic_cast<CameraViewSource*>(&port)) return source->cameraViews();
    auto* application = dynamic_cast<Application*>(&port);
    auto* bins = application != nullptr ? dynamic_cast<BinManagers*>(application->bins()) : nullptr;
    return bins != nullptr ? bins->views() : nullptr;
}

void storeInCurrentCameraViews() {
    if (CameraViewList* current = currentCameraViewList()) current->saveCurrentCamera();
}

// Looked up on each call and not stored, so the result follows the current controller. It is null
// when there is no controller.
CameraX* viewerCamera() {
    ViewerController* controller = currentViewerController();
    return controller != nullptr ? controller->viewerCamera() : nullptr;
}

// Returns 0.0 when there is no camera.
double currentLensFocalLength() {
    CameraX* camera = viewerCamera();
    return camera != nullptr ? camera->lens() : 0.0;
}

CameraViewList::CameraViewList() {
    views_.reserve(10);
}

CameraViewList::~CameraViewList() = default;

// Duplicate names are accepted, and findView then returns the earliest. On an empty list the new
// view would land in slot 0, so saveCurrentCamera has to run first if the view is to be listed and
// kept.
QuendCameraView* CameraViewList::addView(const char* name) {
    if (!allowedViewName(name)) return nullptr;
    views_.push_back(std::make_unique<QuendCameraView>(name, viewerCamera()));
    return views_.back().get();
}

QuendCameraView* CameraViewList::findView(const char* name) const {
    if (name == nullptr) return nullptr;
    for (const auto& v : views_)
        if (std::strcmp(v->name, name) == 0) return v.get();
    return nullptr;
}

// Destroys the view, so pointers to it end here. Later views move down one slot, which changes
// their menu values and preset indices until the menu is filled again.
void CameraViewList::removeView(const char* name) {
    QuendCameraView* view = findView(name);
    if (view == nullptr) return;
    views_.erase(std::find_if(views_.begin(), views_.end(), [&](const auto& v) { return v.get() == view; }));
    views_.shrink_to_fit();
}

void CameraViewList::clear() {
    syncDefaultCameras();
    if (pages_ != nullptr) pages_->resetMenus();
    views_.clear();
    // Views handed out by makeReaderView that have not joined are destroyed as well, so no reader
    // may still be using one.
    pending_.clear();
}

void CameraViewList::resyncCameras() {
    syncDefaultCameras();
    if (pages_ != nullptr) pages_->resetMenus();
}

void CameraViewList::fillViewsMenu(ViewsMenuSink& menu) const {
    menu.removeAllItems();
    for (const MenuItem& item : kStandardItems) menu.addItem(item.uiString, item.text, item.value);
    // Slot 0 is left out. With three views the menu gets base + 1 and base + 2; with only slot 0
    // the separator is dropped too.
    if (count() > 1) {
        menu.addSeparator();
        for (int32_t i = 1; i < count(); ++i) menu.addItem(-1, views_[i]->name, kSavedViewItemBase + i);
    }
    menu.addSeparator();
    for (const MenuItem& item : kCommandItems) menu.addItem(item.uiString, item.text, item.value);
}

// Makes slot 0 if the list is empty. Without a camera the capture fails and the slot keeps its
// previous contents.
void CameraViewList::saveCurrentCamera() {
    if (views_.empty()) views_.push_back(std::make_unique<QuendCameraView>(kCurrentViewName, nullptr));
    captureCamera(views_[0].get());
}

bool CameraViewList::captureCamera(QuendCameraView* view) const {
    CameraX* camera = viewerCamera();
    if (camera == nullptr || view == nullptr) return false;
    view->capture(*camera);
    return true;
}

void CameraViewList::applyView(QuendCameraView* view) {
    CameraX* camera = viewerCamera();
    if (camera != nullptr && view != nullptr) {
        // Undo is saved before the first setter, so that it records the camera as it was before
        // the view.
        saveCameraUndo(camera);
        camera->setEye(view->eye);
        camera->setLensType(view->lensType);
        camera->setTarget(view->target);
        camera->setDistance(view->distance);
        camera->setTumbleLeftRight(view->tumbleLeftRight);
        camera->setTumbleUpDown(view->tumbleUpDown);
        camera->setRoll(view->roll);
        camera->setOrthoWidth(view->orthoWidth);
        applyLensByName(camera, view->lensType);
        if (pages_ != nullptr) pages_->showLens(view->lensType);
    }
    saveCurrentCamera();
}

void CameraViewList::applyViewPreset(int32_t index, bool withUndo) {
    CameraX* camera = viewerCamera();
    if (withUndo) saveCameraUndo(camera);
    // Indices 0 to 8 are fixed presets; saved views are numbered from kSavedViewIndexBase.
    if (index >= 0 && index <= 8) {
        applyCameraViewPreset(camera, index);
        saveCurrentCamera();
        return;
    }
    // An index of kSavedViewIndexBase + 2 gives 2 and applies views_[2]. The base itself gives 0,
    // which is refused because slot 0 is not a saved view.
    const int32_t i = index - kSavedViewIndexBase;
    if (i > 0 && i < count()) applyView(views_[i].get());
}

void CameraViewList::fitAll(bool withUndo) {
    CameraX* camera = viewerCamera();
    if (withUndo) saveCameraUndo(camera);
    if (camera != nullptr) camera->fitAll(kFitMargin);
    saveCurrentCamera();
}

void CameraViewList::fitSelected() {
    CameraX* camera = viewerCamera();
    saveCameraUndo(camera);
    if (camera != nullptr) camera->fitSelected(kFitMargin);
    saveCurrentCamera();
}

void CameraViewList::applyLensPreset(int32_t preset, bool withUndo) {
    CameraX* camera = viewerCamera();
    if (withUndo) saveCameraUndo(camera);
    if (preset < 0 || preset > 6) return;
    // The qualifier is needed: inside the class the plain name finds this member and not the free
    // function.
    qx::applyLensPreset(camera, preset);
    saveCurrentCamera();
}

void CameraViewList::setLensFocalLength(int32_t millimetres, bool withUndo) {
    CameraX* camera = viewerCamera();
    if (withUndo) saveCameraUndo(camera);
    char lens[QuendCameraView::kLensTypeSize];
    // Builds the lens name from the number, so 35 becomes "#35"; snprintf keeps the text within
    // the buffer.
    std::snprintf(lens, sizeof lens, "%c%d", '#', millimetres);
    if (camera != nullptr) applyLensByName(camera, lens);
    saveCurrentCamera();
}

// The list owns the view while it is being read, and the pointer stays valid after joining because
// only the ownership moves.
QuendCameraView* CameraViewList::makeReaderView() {
    pending_.push_back(std::make_unique<QuendCameraView>(nullptr, nullptr));
    pending_.back()->setJoinList(this);
    return pending_.back().get();
}

void CameraViewList::join(QuendCameraView* view) {
    // Only a view this list made for reading joins; a second "Name" line, or a view owned elsewhere, changes nothing.
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const auto& v) { return v.get() == view; });
    if (it == pending_.end()) return;
    // The move leaves a null entry in pending_, which the erase removes at once.
    views_.push_back(std::move(*it));
    pending_.erase(it);
}

// Finds or makes the camera of the same name in the pushed state and copies the viewer's settings
// into it. Nothing is assigned when both are the same object.
void pushViewerCamera(SceneX* pushedState) {
    CameraX* camera = viewerCamera();
    if (pushedState == nullptr || camera == nullptr) return;
    auto* copy = dynamic_cast<CameraX*>(findOrCopyNamedObject(*pushedState, *camera));
    if (copy != nullptr && copy != camera) copy->assign(*camera);
}

// The reverse of pushViewerCamera, matched by name. It makes no camera, so if the pushed state has
// none of that name the viewer's camera is left alone.
void popViewerCamera(SceneX* pushedState) {
    CameraX* camera = viewerCamera();
    if (pushedState == nullptr || camera == nullptr) return;
    CameraX* kept = pushedState->findCamera(camera->name());
    if (kept != nullptr && kept != camera) camera->assign(*kept);
}

// Missing cameras are restored first, so that the lookups by name further down can find them.
void syncDefaultCameras() {
    ApplicationPort& app = currentApplication();
    QuendSceneManager* doc = app.document();
    SceneX* scene = doc != nullptr ? doc->scene() : nullptr;
    if (scene == nullptr) return;
    // Scene text may lack a fixed camera; a viewer without one could not show or move anything, so it is made
    // again and the viewers are bound to it.
    if (restoreFixedCameras(scene) > 0) {
        for (ViewerPort* viewer : {app.setupViewer(), app.panelViewer()})
            if (viewer != nullptr) viewer->attachScene(scene);
    }
    if (ViewerController* controller = currentViewerController()) {
        const int32_t w = controller->window()->clientWidth();
        const int32_t h = controller->window()->clientHeight();
        // A window with no width or height leaves the aspect as it was and avoids dividing by
        // zero.
        if (w > 0 && h > 0) {
            // The cast keeps the fraction: 800 by 600 gives about 1.33, where whole-number
            // division would give 1.
            const double aspect = static_cast<double>(w) / h;
            for (const char* name : {"dflt_cam", "profile_cam"})
                if (CameraX* camera = scene->findCamera(name)) camera->setAspect(aspect);
        }
    }
    // This camera goes back to the same view and lens on every call, so changes made to it do not
    // outlast a clear or resync.
    if (CameraX* lighting = scene->findCamera("lighting_cam")) {
        applyCameraViewPreset(lighting, 8);
        applyLensPreset(lighting, 4);
    }
}

// Does nothing until a view list exists and has its pages set.
void setCameraTabBackgroundColor(const ColorRGBA& colour) {
    CameraViewList* list = currentCameraViewList();
    if (list != nullptr && list->pages() != nullptr) list->pages()->setBackgroundColor(colour);
}

} // namespace qx
