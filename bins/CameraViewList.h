// CameraViewList: the application's camera views. Index 0 is the current view "##QuendCurrentCameraView##", which
// every camera command here and every release and camera nudge in the viewer refresh, so that project files carry
// the last camera position; indices 1 and up are the saved views, in the order they were added or read. It holds the
// commands on the viewer camera (the current viewer controller's manipulator camera): standard views, saved views,
// fits, lens presets and free focal lengths, each storing the camera in view 0 afterwards.
//
//     CameraViewList& views = *currentCameraViewList();   // the current application's (its bins own it)
//     views.applyViewPreset(4, true);        // "High Right", with an undo level
//     views.addView("Close");                // a saved view from the viewer camera
//     views.applyViewPreset(9 + 1, true);    // back to saved view 1
//
// The list owns its views. Every operation looks the viewer camera up afresh and leaves the camera alone when there
// is none. The pages that show the list (the camera presets tab) are reached through CameraViewPages.
#pragma once

#include "bins/QuendCameraView.h"
#include "scene/math/ColorRGBA.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

class CameraX;
class SceneX;

// What the camera presets tab does for the list: its menus reset, the lens shown, its background colour.
class CameraViewPages {
public:
    virtual ~CameraViewPages() = default;
    virtual void resetMenus() {}
    virtual void showLens(const char* lensType) { (void)lensType; }
    virtual void setBackgroundColor(const ColorRGBA& colour) { (void)colour; }
};

// A "Views..." menu as fillViewsMenu builds it; the window layer's menu implements it.
class ViewsMenuSink {
public:
    virtual ~ViewsMenuSink() = default;
    virtual void removeAllItems() = 0;
    // uiString is the item text's number in the interface string catalogue, -1 for a view's own name.
    virtual void addItem(int32_t uiString, const char* text, int32_t value) = 0;
    virtual void addSeparator() = 0;
};

class CameraViewList {
public:
    static constexpr const char* kCurrentViewName = "##QuendCurrentCameraView##";
    // Menu values: the eight standard views, the three commands, then 10523 + i for saved view i.
    static constexpr int32_t kFrontItem = 10512, kFitAllItem = 10520, kFitSelectedItem = 10521, kSaveViewItem = 10522,
                             kSavedViewItemBase = 10523;
    static constexpr int32_t kSavedViewIndexBase = 9;
    static constexpr double kFitMargin = 0.1;

    CameraViewList();
    virtual ~CameraViewList();
    CameraViewList(const CameraViewList&) = delete;
    CameraViewList& operator=(const CameraViewList&) = delete;

    int32_t count() const { return static_cast<int32_t>(views_.size()); }
    QuendCameraView* view(int32_t i) const { return i >= 0 && i < count() ? views_[i].get() : nullptr; }

    // A saved view named name from the viewer camera, appended; null for a name the user may not type (empty,
    // beginning with "|", ending in "\"), which scene text could not carry back.
    QuendCameraView* addView(const char* name);
    QuendCameraView* findView(const char* name) const;
    void removeView(const char* name);
    void clear();
    void resyncCameras();
    void fillViewsMenu(ViewsMenuSink& menu) const;
    // The viewer camera into view 0 (made when missing); without a viewer camera view 0 stays as it was, which is all
    // a caller could do about it.
    void saveCurrentCamera();
    bool captureCamera(QuendCameraView* view) const;
    void applyView(QuendCameraView* view);
    void applyViewPreset(int32_t index, bool withUndo);
    void fitAll(bool withUndo);
    void fitSelected();
    void applyLensPreset(int32_t preset, bool withUndo);
    void setLensFocalLength(int32_t millimetres, bool withUndo);

    // A view for the project reader: it joins the list when its "Name" line is read; until then the list keeps it
    // aside (and frees it with the list or at clear).
    QuendCameraView* makeReaderView();
    // A view that has read its name joins the list at the end.
    void join(QuendCameraView* view);

    void setPages(CameraViewPages* pages) { pages_ = pages; }
    CameraViewPages* pages() const { return pages_; }

private:
    std::vector<std::unique_ptr<QuendCameraView>> views_;
    std::vector<std::unique_ptr<QuendCameraView>> pending_;
    CameraViewPages* pages_ = nullptr;
};

// The viewer camera: the current viewer controller's manipulator camera, or null.
CameraX* viewerCamera();
// The viewer camera's focal length; 0 without one.
double currentLensFocalLength();
// The pushed-state scene's camera of the viewer camera's name (made when missing) takes the viewer camera's values.
void pushViewerCamera(SceneX* pushedState);
// The viewer camera takes the values of the pushed-state scene's camera of its name; nothing when there is none.
void popViewerCamera(SceneX* pushedState);
// Makes the document scene's missing fixed cameras again (re-attaching the viewers to them), gives "dflt_cam" and
// "profile_cam" the viewer window's aspect and "lighting_cam" standard view 8 with lens preset 4.
void syncDefaultCameras();
void setCameraTabBackgroundColor(const ColorRGBA& colour);

// What holds an application's camera views: the application's bins, or an application port that keeps a list of
// its own (a stand-in application without bins).
class CameraViewSource {
public:
    virtual ~CameraViewSource() = default;
    virtual CameraViewList* cameraViews() = 0;
};

// The current application's list: the port's own when it is a CameraViewSource, else its bins', else null.
CameraViewList* currentCameraViewList();
// Stores the viewer camera as the current view of currentCameraViewList(), if any: what the viewer services of the
// bins do when the viewer asks them to save its camera.
void storeInCurrentCameraViews();

} // namespace qx
