// Saved camera views through the project document: the application hands the project reader and writer the list's
// views, as the Set-Up application does.
#include "bins/CameraViewList.h"

#include "kt/geometry/ktRect.h"
#include "scene/camera/CameraX.h"
#include "scene/doc/SceneX.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/viewer/ViewerController.h"
#include "tests/scene/io/FakeHostHandles.h"

#include <gtest/gtest.h>

#include <string>

namespace qx {
namespace {

// A small application whose one bin is the camera view list, so that a project written and read
// through the document carries the list's views. The test saves two views, writes the project into
// a handle, empties the list, loads the same text and compares both the views and a second write.
// The document is given no pointer to the list, so this object must be the current application
// while the document works.
class ListApp : public ApplicationPort, public CameraViewSource {
public:
    PreferenceValues& preferences() override { return prefs; }
    ViewerPort* setupViewer() override { return viewer; }
    QuendSceneManager* document() override { return doc; }
    int32_t binEntryCount(BinKind kind) override { return kind == BinKind::kCameraViews ? list.count() : 0; }
    BinEntry binEntry(BinKind kind, int32_t i) override {
        BinEntry e;
        if (kind == BinKind::kCameraViews) e.item = list.view(i);
        return e;
    }
    Serializable* makeBinBlock(BinKind kind, SceneX*) override {
        return kind == BinKind::kCameraViews ? list.makeReaderView() : nullptr;
    }
    void clearBin(BinKind kind) override {
        if (kind == BinKind::kCameraViews) list.clear();
    }
    CameraViewList* cameraViews() override { return &list; }

    PreferenceValues prefs;
    ViewerPort* viewer = nullptr;
    QuendSceneManager* doc = nullptr;
    CameraViewList list;
};

// A failed write is recorded but does not stop the caller, who goes on with whatever text the
// handle holds.
std::string written(QuendSceneManager& doc, test::FakeHostHandles& handles) {
    std::string start(2000, '\0');
    HostHandle h = handles.make(start);
    EXPECT_EQ(doc.writeToHandle(handles, h, 0, true, false), 0);
    return test::FakeHostHandles::text(h);
}

TEST(CameraViewProject, TwoSavedViewsReadBackAsViewsZeroOneTwoAndTheViewerModeIsCamera) {
    ListApp app;
    setCurrentApplication(&app);
    {
        QuendSceneManager doc;
        app.doc = &doc;
        ASSERT_EQ(doc.newScene(nullptr, false), 0);
        ViewerController viewer(ktRect(0, 0, 300, 200), ktRect(0, 200, 320, 222), nullptr, false);
        app.viewer = &viewer;
        viewer.attachScene(nullptr);
        ASSERT_NE(viewer.viewerCamera(), nullptr);

        app.list.applyViewPreset(4, false);
        viewer.viewerCamera()->setDistance(321.5);
        ASSERT_NE(app.list.addView("Close"), nullptr);
        app.list.setLensFocalLength(85, false);
        ASSERT_NE(app.list.addView("Long lens"), nullptr);

        test::FakeHostHandles handles;
        const std::string text = written(doc, handles);
        EXPECT_NE(text.find("ViewerMode \"CAMERA\""), std::string::npos);
        EXPECT_NE(text.find("Name \"Close\"\n\n"), std::string::npos);
        EXPECT_NE(text.find("Distance 321.500000\n\n"), std::string::npos);

        app.list.clear();
        ASSERT_EQ(app.list.count(), 0);
        HostHandle h = handles.make(text);
        ASSERT_EQ(doc.loadFromHandle(handles, h, false, 0, false), 0);
        // Two views were saved but three come back: index 0 belongs to the current view, and the
        // saved ones follow from index 1.
        ASSERT_EQ(app.list.count(), 3);
        EXPECT_STREQ(app.list.view(0)->name, CameraViewList::kCurrentViewName);
        EXPECT_STREQ(app.list.view(1)->name, "Close");
        // 321.5 is exact in binary and six decimals hold it whole, so plain equality is enough
        // here.
        EXPECT_EQ(app.list.view(1)->distance, 321.5);
        EXPECT_STREQ(app.list.view(2)->name, "Long lens");
        EXPECT_STREQ(app.list.view(2)->lensType, "#85");
        // Writing again after the load must give the same text, which covers all that the checks
        // above don't name.
        EXPECT_EQ(written(doc, handles), text);
        // Cleared while the controller still exists, since it is destroyed at the closing brace;
        // the document goes after it, and its pointer is cleared below.
        app.viewer = nullptr;
    }
    app.doc = nullptr;
    setCurrentApplication(nullptr);
}

} // namespace
} // namespace qx
