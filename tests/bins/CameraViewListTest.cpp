/*
 * Runs the list of camera views against a real viewer controller, scene and undo history, with a
 * small fake application between them. The viewer's store callback and several of the tested
 * functions reach the list or the viewer through the current application, so it is set before they
 * run and cleared before its object goes away. Presets, lenses and saved views go from the list to
 * the viewer camera, and the camera's state is then stored back as view 0, which is made when
 * first needed. Further tests take views through their block text and restore the scene's fixed
 * cameras.
 */
#include "bins/CameraViewList.h"

#include "kt/geometry/ktRect.h"
#include "kt/window/ktEvent.h"
#include "platform/win32/Constants.h"
#include "scene/camera/CameraX.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/viewer/QuendViewerWindow.h"
#include "setup/viewer/ViewerController.h"
#include "tests/scene/io/MemorySceneStream.h"
#include "tests/setup/kit/SceneFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qx {
namespace {

// The pointers are borrowed: each test sets them to objects of its own and clears them before
// those objects die. A null viewer stands for an application without a viewer camera.
class ViewsApp : public ApplicationPort, public CameraViewSource {
public:
    PreferenceValues& preferences() override { return prefs; }
    ViewerPort* setupViewer() override { return viewer; }
    QuendSceneManager* document() override { return doc; }
    CameraViewList* cameraViews() override { return views; }

    PreferenceValues prefs;
    ViewerPort* viewer = nullptr;
    QuendSceneManager* doc = nullptr;
    CameraViewList* views = nullptr;
};

// Viewer services that store the viewer camera in the current application's views, as the module's do.
struct StoringServices : ViewerWindowServices {
    void saveCurrentCamera() override { storeInCurrentCameraViews(); }
};

// A Set-Up viewer of 300 x 200 on the fixture scene, current in a fake application whose list is the fixture's; the
// viewer's camera nudges store into it.
class CameraViews : public testing::Test {
protected:
    // The list is made known last, after the scene is attached, so nothing during set-up can store
    // into it and each test starts with an empty list.
    void SetUp() override {
        setCurrentApplication(&app);
        app.viewer = &controller;
        controller.attachScene(v.scene.get());
        v.addCube("cube", {0, 0, 0}, 20);
        app.views = &list;
    }
    // The current application is reached through a global pointer that would dangle once the
    // fixture is destroyed.
    void TearDown() override {
        app.views = nullptr;
        setCurrentApplication(nullptr);
    }
    int32_t undoLevels() {
        int32_t undos = 0, redos = 0;
        getUndoState(*v.scene, undos, redos);
        return undos;
    }

    // Members are destroyed in reverse order, so the controller goes before the services and the
    // scene it refers to.
    ViewsApp app;
    test::ViewerScene v;
    StoringServices services;
    // With no parent window and no window factory, the tests of this fixture work on the
    // controller directly.
    ViewerController controller{ktRect(0, 0, test::kViewWidth, test::kViewHeight), ktRect(0, 200, 320, 222), nullptr,
                                false, ViewerPorts{nullptr, &services}};
    CameraViewList list;
};

// Keeps the text and the command value of each item and drops the first argument. A separator is
// recorded as a dash with value 0.
struct RecordingMenu : ViewsMenuSink {
    void removeAllItems() override { items.clear(); }
    void addItem(int32_t, const char* text, int32_t value) override { items.emplace_back(text, value); }
    void addSeparator() override { items.emplace_back("-", 0); }
    std::vector<std::pair<std::string, int32_t>> items;
};

TEST_F(CameraViews, StandardViewsAreTheScenesPresetsAndCreateViewZero) {
    // The twin starts equal to the viewer camera and gets each preset through the scene's own
    // function, so the two can be compared exactly after every step.
    auto* twin = new CameraX(v.scene.get(), "twin");
    twin->assign(*v.camera);
    for (int32_t preset = 0; preset <= 8; ++preset) {
        list.applyViewPreset(preset, false);
        applyCameraViewPreset(twin, preset);
        EXPECT_EQ(v.camera->eye().x, twin->eye().x) << preset;
        EXPECT_EQ(v.camera->eye().y, twin->eye().y) << preset;
        EXPECT_EQ(v.camera->eye().z, twin->eye().z) << preset;
        EXPECT_EQ(v.camera->distance(), twin->distance()) << preset;
        EXPECT_EQ(v.camera->tumbleLeftRight(), twin->tumbleLeftRight()) << preset;
        EXPECT_EQ(v.camera->tumbleUpDown(), twin->tumbleUpDown()) << preset;
    }
    // Nine presets leave a single view: the first one makes view 0 and the later ones overwrite
    // it.
    ASSERT_EQ(list.count(), 1);
    EXPECT_STREQ(list.view(0)->name, CameraViewList::kCurrentViewName);
    EXPECT_EQ(list.view(0)->distance, v.camera->distance());

    RecordingMenu menu;
    list.fillViewsMenu(menu);
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"Front", 10512},     {"High Right", 10513},   {"High Left", 10514},
        {"Low Right", 10515}, {"Low Left", 10516},     {"Right", 10517},
        {"Left", 10518},      {"Top", 10519},          {"-", 0},
        {"Fit All", 10520},   {"Fit Selected", 10521}, {"Save View...", 10522}};
    EXPECT_EQ(menu.items, expected);
}

TEST_F(CameraViews, SavedViewIsIndexNinePlusItsPlaceAndTakesTwoUndoLevels) {
    // Applying a preset first makes view 0, so the view saved below takes place 1.
    list.applyViewPreset(4, false);
    v.camera->setEye(Vector3(1, 2, 3));
    v.camera->setDistance(77);
    ASSERT_NE(list.addView("Close"), nullptr);
    // Moves the camera away from the saved state, so that the distance 77 seen later can only come
    // from the view.
    list.applyViewPreset(0, false);
    ASSERT_NE(v.camera->distance(), 77);

    RecordingMenu menu;
    list.fillViewsMenu(menu);
    // Eight standard views, a separator, the one saved view, another separator and three commands
    // make 14.
    ASSERT_EQ(menu.items.size(), 14u);
    EXPECT_EQ(menu.items[8], std::make_pair(std::string("-"), 0));
    EXPECT_EQ(menu.items[9], std::make_pair(std::string("Close"), 10524));
    EXPECT_EQ(menu.items[10], std::make_pair(std::string("-"), 0));

    const int32_t before = undoLevels();
    // The index is 9 + 1 = 10, the view at place 1. The camera takes its values, and view 0 is
    // updated to match.
    list.applyViewPreset(CameraViewList::kSavedViewIndexBase + 1, true);
    EXPECT_EQ(v.camera->distance(), 77);
    EXPECT_EQ(v.camera->eye().y, 2);
    EXPECT_EQ(list.view(0)->distance, 77);
    EXPECT_EQ(undoLevels(), before + 2);

    // View 0 and indices past the end change nothing but the optional undo level.
    v.camera->setDistance(55);
    // 9 stands for view 0, 11 and 40 lie past the last view, and -3 is below the range. View 0
    // still holds distance 77 here, so applying it at index 9 would show as a change from 55.
    for (int32_t index : {9, 11, 40, -3}) {
        list.applyViewPreset(index, true);
        EXPECT_EQ(v.camera->distance(), 55) << index;
    }
}

TEST_F(CameraViews, FindIsExactAndRemovalMovesLaterViewsUp) {
    // Stores view 0 first, so the named views start at place 1.
    list.saveCurrentCamera();
    ASSERT_NE(list.addView("Close"), nullptr);
    ASSERT_NE(list.addView("Wide"), nullptr);
    // The case of letters counts, so "close" does not find "Close".
    EXPECT_EQ(list.findView("close"), nullptr);
    EXPECT_EQ(list.findView("Close"), list.view(1));
    // Saving under an existing name: the old view goes, the new one joins at the end.
    list.removeView("Close");
    ASSERT_NE(list.addView("Close"), nullptr);
    EXPECT_STREQ(list.view(1)->name, "Wide");
    EXPECT_STREQ(list.view(2)->name, "Close");
    list.removeView("nothing");
    // View 0, Wide and the Close added again; removing an unknown name changed nothing.
    EXPECT_EQ(list.count(), 3);
}

TEST_F(CameraViews, NamesScenesTextCannotCarryAreRefused) {
    // The written name stands between quotes, which a trailing backslash would break. Empty names
    // and names that start with a bar are refused too.
    for (const char* name : {"", "|QUEND_GROUP 1", "back\\"}) EXPECT_EQ(list.addView(name), nullptr) << name;
    EXPECT_EQ(list.addView(nullptr), nullptr);
    // A refused name does not even bring view 0 into being.
    EXPECT_EQ(list.count(), 0);
}

TEST_F(CameraViews, LensPresetsAndFocalLengths) {
    list.applyLensPreset(2, false);
    const double lens = v.camera->lens();
    // Copied into a string so that the checks below compare the text itself and not two pointers.
    const std::string name = v.camera->lensType();
    // Numbers outside the preset range leave the lens and its type as preset 2 set them, on the
    // camera and in view 0 alike.
    for (int32_t preset : {7, -1}) {
        list.applyLensPreset(preset, true);
        EXPECT_EQ(v.camera->lens(), lens);
        EXPECT_EQ(name, v.camera->lensType());
        EXPECT_EQ(name, list.view(0)->lensType);
    }
    list.setLensFocalLength(85, true);
    // A free focal length is kept in the lens type as # and the number, while a preset's type is
    // the bare number, such as "4".
    EXPECT_STREQ(v.camera->lensType(), "#85");
    EXPECT_EQ(v.camera->projection(), CameraBase::kPerspective);
    EXPECT_DOUBLE_EQ(v.camera->lens(), 85);
    EXPECT_STREQ(list.view(0)->lensType, "#85");
    EXPECT_DOUBLE_EQ(currentLensFocalLength(), 85);
}

TEST_F(CameraViews, ACameraNudgeInTheViewerStoresViewZero) {
    ktEvent left(nullptr);
    // The modifiers are cleared explicitly, so the key counts as a plain left arrow.
    left.ctrl = left.alt = left.shift = false;
    left.key = win32::VK_LEFT;
    ASSERT_TRUE(controller.handleKey(left));
    // The test itself never calls the list. The controller's key handling calls the services,
    // which store the camera through the current application.
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.view(0)->eye.x, v.camera->eye().x);
    EXPECT_EQ(list.view(0)->tumbleLeftRight, v.camera->tumbleLeftRight());
}

TEST(CameraViewsViewerWindow, EveryReleaseInTheViewerStoresViewZero) {
    ViewerWindowFactory factory;
    ViewsApp app;
    setCurrentApplication(&app);
    CameraViewList list;
    app.views = &list;
    StoringServices services;
    {
        // The inner block ends while the application is still current, so the window, controller
        // and scene are destroyed before the list is withdrawn and the global pointer cleared.
        test::ViewerScene v;
        ktWindow root(ktRect(0, 0, 400, 300), nullptr, "root", true, false, true);
        ViewerController controller(ktRect(0, 0, 300, 200), ktRect(0, 200, 320, 222), &root, false,
                                    ViewerPorts{&factory, &services});
        app.viewer = &controller;
        controller.attachScene(v.scene.get());
        auto* window = static_cast<QuendViewerWindow*>(controller.window());
        ktEvent e(nullptr);
        e.shift = e.ctrl = e.alt = false;
        // A press, a drag of 40 to the right and 30 down, and a release; the view is checked after
        // the release.
        e.point.set(100, 100);
        window->onMouseDown(e);
        e.point.set(140, 130);
        window->onMouseMove(e);
        window->onMouseUp(e);
        ASSERT_EQ(list.count(), 1);
        EXPECT_EQ(list.view(0)->eye.x, v.camera->eye().x);
        EXPECT_EQ(list.view(0)->tumbleLeftRight, v.camera->tumbleLeftRight());
        // Cleared here because the controller dies at the end of this block while the application
        // lives on.
        app.viewer = nullptr;
    }
    app.views = nullptr;
    setCurrentApplication(nullptr);
}

TEST_F(CameraViews, FitAllTakesAnUndoLevelWhenAsked) {
    // Starts far outside, so fitting the scene has to bring the camera nearer than 5000.
    v.camera->setEye(Vector3(0, 0, 5000));
    const int32_t before = undoLevels();
    list.fitAll(true);
    EXPECT_EQ(undoLevels(), before + 1);
    EXPECT_LT(v.camera->eye().z, 5000);
    EXPECT_EQ(list.count(), 1);
}

TEST_F(CameraViews, PushAndPopTheViewerCamera) {
    SceneX pushed("## SetupWin Pushed stuff ##");
    popViewerCamera(&pushed); // no camera of the name: nothing
    EXPECT_EQ(pushed.findCamera("dflt_cam"), nullptr);
    v.camera->setEye(Vector3(4, 5, 6));
    // Pushing puts a copy of the viewer camera into the given scene under the same name, and
    // popping looks for that name there.
    pushViewerCamera(&pushed);
    CameraX* kept = pushed.findCamera("dflt_cam");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->eye().y, 5);
    // Moved again after the push, so the 6 checked below can only come from the pushed copy.
    v.camera->setEye(Vector3(0, 0, 900));
    popViewerCamera(&pushed);
    EXPECT_EQ(v.camera->eye().z, 6);
}

TEST_F(CameraViews, NoViewerCameraLeavesEverythingAloneButViewZeroIsMade) {
    app.viewer = nullptr;
    list.saveCurrentCamera();
    ASSERT_EQ(list.count(), 1);
    // View 0 is made even without a camera to read; its lens type is then empty.
    EXPECT_STREQ(list.view(0)->lensType, "");
    QuendCameraView snapshot;
    EXPECT_FALSE(list.captureCamera(&snapshot));
    EXPECT_STREQ(snapshot.name, "tempname");
    EXPECT_EQ(currentLensFocalLength(), 0);
}

std::string writeText(Serializable& object) {
    test::MemorySceneStream out(nullptr);
    // Takes off one level of indentation, so the block starts at the margin. The swatch tests
    // write without this, and their begin lines have a leading space.
    out.pop();
    EXPECT_EQ(object.writeObject(out), 0);
    return out.out;
}

TEST_F(CameraViews, TwoSavedViewsReadBackIntoAClearedList) {
    // The fractions are exact in binary and fit six decimals, so writing and reading them back
    // loses nothing.
    v.camera->setEye(Vector3(1.5, -2.25, 300));
    v.camera->setTarget(Vector3(0, 1, 0));
    v.camera->setDistance(250.125);
    v.camera->setTumbleLeftRight(30);
    v.camera->setTumbleUpDown(-12.5);
    v.camera->setRoll(2);
    v.camera->setOrthoWidth(420);
    list.saveCurrentCamera();
    ASSERT_NE(list.addView("Close \"up\""), nullptr);
    // Changes the lens after Close was saved, so Close keeps type 3 and only Wide gets #85.
    list.setLensFocalLength(85, false);
    ASSERT_NE(list.addView("Wide"), nullptr);

    const std::string golden = "begin QuendCameraView\n\n"
                               " Name \"Close \\\"up\\\"\"\n\n"
                               " Lens-type \"3\"\n\n"
                               " Eye 1.500000 -2.250000 300.000000\n\n"
                               " Target 0.000000 1.000000 0.000000\n\n"
                               " Distance 250.125000\n\n"
                               " Tumble-left-right 30.000000\n\n"
                               " Tumble-up-down -12.500000\n\n"
                               " Roll 2.000000\n\n"
                               " OrthoWidth 420.000000\n\n"
                               "end QuendCameraView\n\n";
    std::string text;
    for (int32_t i = 0; i < list.count(); ++i) text += writeText(*list.view(i));
    EXPECT_EQ(writeText(*list.view(1)), golden);

    CameraViewList read;
    std::string rest = text;
    for (int32_t i = 0; i < 3; ++i) {
        // The reading loop expects the lines after begin, so the block's first line is cut off.
        const size_t bodyStart = rest.find('\n') + 1;
        // Searches for the end line with one line break but steps over two, which also removes the
        // blank line after it; the rest then starts with the next begin.
        const size_t end = rest.find("end QuendCameraView\n") + std::string("end QuendCameraView\n\n").size();
        test::MemorySceneStream in(nullptr, rest.substr(bodyStart, end - bodyStart));
        // The list hands out a view for the reader to fill, and the view joins the list through
        // its name, as the tests below show.
        QuendCameraView* reader = read.makeReaderView();
        EXPECT_EQ(in.runCommandLoop(*reader), 0);
        rest = rest.substr(end);
    }
    ASSERT_EQ(read.count(), 3);
    std::string again;
    for (int32_t i = 0; i < read.count(); ++i) again += writeText(*read.view(i));
    EXPECT_EQ(again, text);
    EXPECT_STREQ(read.view(0)->name, CameraViewList::kCurrentViewName);
    EXPECT_STREQ(read.view(1)->name, "Close \"up\"");
    EXPECT_STREQ(read.view(2)->lensType, "#85");
}

TEST(QuendCameraViewText, LongNamesAndLensTypesAreCutAndBadNumbersIgnored) {
    CameraViewList list;
    QuendCameraView* reader = list.makeReaderView();
    const std::string longName(400, 'n');
    // The name comes last on purpose: values read before it must still be in the view once it has
    // joined.
    const std::string body =
        "Lens-type \"#123456789012345\"\nDistance oops\nRoll 7\nName \"" + longName + "\"\nend QuendCameraView\n";
    test::MemorySceneStream in(nullptr, body);
    (void)in.runCommandLoop(*reader);
    ASSERT_EQ(list.count(), 1);
    // Cut to 11 characters, the # and ten digits. The name below is cut from 400 characters to
    // 255.
    EXPECT_EQ(std::string(list.view(0)->lensType), "#1234567890");
    EXPECT_EQ(std::strlen(list.view(0)->name), 255u);
    // An unreadable number leaves the field at 0 and does not stop the loop, which goes on to read
    // the roll of 7.
    EXPECT_EQ(list.view(0)->distance, 0);
    EXPECT_EQ(list.view(0)->roll, 7);
}

TEST(QuendCameraViewText, AViewWithoutANameNeverJoins) {
    CameraViewList list;
    QuendCameraView* reader = list.makeReaderView();
    test::MemorySceneStream in(nullptr, "Roll 3\nend QuendCameraView\n");
    (void)in.runCommandLoop(*reader);
    EXPECT_EQ(list.count(), 0);
    // Clearing must also cope with a reader view that was handed out but never joined.
    list.clear();
}

TEST(SyncDefaultCameras, MissingFixedCamerasComeBackAndTheLightingCameraIsReset) {
    ViewsApp app;
    setCurrentApplication(&app);
    QuendSceneManager doc;
    app.doc = &doc;
    ASSERT_EQ(doc.newScene(nullptr, false), 0);
    SceneX* scene = doc.scene();
    ASSERT_NE(scene, nullptr);
    ViewerController controller(ktRect(0, 0, 400, 200), ktRect(0, 200, 320, 222), nullptr, false);
    app.viewer = &controller;
    delete scene->findCamera("dflt_cam");
    delete scene->findCamera("lighting_cam");
    // Detaches the viewer, so it has no camera and the sync has to connect it again, not just make
    // the missing cameras.
    controller.attachScene(nullptr);
    EXPECT_EQ(controller.viewerCamera(), nullptr);

    syncDefaultCameras();
    CameraX* dflt = scene->findCamera("dflt_cam");
    CameraX* lighting = scene->findCamera("lighting_cam");
    ASSERT_NE(dflt, nullptr);
    ASSERT_NE(lighting, nullptr);
    EXPECT_EQ(controller.viewerCamera(), dflt);
    // The viewer is 400 x 200, which gives an aspect of 2. The profile camera was never deleted
    // but gets the viewer's aspect as well.
    EXPECT_DOUBLE_EQ(dflt->aspect(), 2.0);
    EXPECT_DOUBLE_EQ(scene->findCamera("profile_cam")->aspect(), 2.0);

    auto* twin = new CameraX(scene, "twin");
    // The lighting camera is expected to match view preset 8 with lens preset 4. The twin gets the
    // same two presets, so the test needs no fixed coordinates.
    applyCameraViewPreset(twin, 8);
    applyLensPreset(twin, 4);
    // Disturbs a lighting camera that exists, to show that a sync resets it and does not only fill
    // in a missing one.
    lighting->setEye(Vector3(9, 9, 9));
    syncDefaultCameras();
    EXPECT_EQ(lighting->eye().x, twin->eye().x);
    EXPECT_EQ(lighting->lens(), twin->lens());
    EXPECT_STREQ(lighting->lensType(), "4");
    setCurrentApplication(nullptr);
}

} // namespace
} // namespace qx
