// The material set-up view of the Set-Up tests: a 300 x 200 view through an orthographic "profile_cam" centred on
// (-16.5, 50) and 180 units across, and an extruded object whose style has the library bevel on its outside edge
// and a small Illustrator bevel (tests/data/setup/hole-edge.ai: (0, 0), (4, 8), (4, 92), (0, 100)) on its hole
// edge, each with its own material intervals. The object is selected, as when the view is open.
//
//   test::ProfileView v;
//   ASSERT_TRUE(v.ready());
//   double x, y;  v.pixelOf(ProfileView::outside(10, 50), x, y);   // a point of the bevel, mirrored
//
// The scene owns every member; the fixture owns the scene.
#pragma once

#include "scene/camera/CameraX.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/math/Point2.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/profile/Profile.h"
#include "scene/profile/ProfileProperty.h"
#include "scene/style/ObjectXStyle.h"
#include "setup/viewer/IntRect.h"
#include "shapes/ShapeClasses.h"
#include "shapes/illustrator/IllustratorReader.h"
#include "shapes/illustrator/ProfileI.h"
#include "shapes/object/ObjectX.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qx::test {

struct ProfileView {
    static constexpr int32_t kWidth = 300;
    static constexpr int32_t kHeight = 200;
    static constexpr double kOrthoWidth = 180;
    static constexpr double kCentreX = -16.5, kCentreY = 50;

    std::unique_ptr<SceneX> scene = std::make_unique<SceneX>("profiles");
    CameraX* camera = nullptr;
    ObjectXStyle* style = nullptr;
    ObjectX* object = nullptr;
    Profile* bevel = nullptr;
    ProfileI* holeEdge = nullptr;

    ProfileView() {
        registerShapeClasses();
        (void)createBuiltinImages(); // as start-up loads the library: with the backdrops of swatches
        camera = new CameraX(scene.get(), "profile_cam");
        camera->setMode(CameraBase::kLookAt);
        camera->setProjection(CameraBase::kOrthographic);
        camera->setEye(Vector3(kCentreX, kCentreY, 100));
        camera->setTarget(Vector3(kCentreX, kCentreY, 0));
        camera->setDistance(100);
        camera->setOrthoWidth(kOrthoWidth);
        camera->setAspect(static_cast<double>(kWidth) / kHeight);

        bevel = createLibraryProfile(scene.get(), findLibraryProfile("Bevel, Medium"));
        const std::string art = std::string(QX_TEST_DATA) + "/setup/hole-edge.ai";
        IllustratorReader reader(scene.get());
        reader.setFile(art.c_str());
        if (reader.parse(false, nullptr, false, false) && !reader.profiles().empty())
            holeEdge = reader.profiles()[0].profile;
        if (bevel == nullptr || holeEdge == nullptr) return;

        style = new ObjectXStyle(scene.get(), "edges", ObjectXStyle::kAllParts);
        style->setTrackProfile(0);
        style->setTrackProperties(0);
        style->setPerimProfile(bevel->name());
        style->setHoleProfile(holeEdge->name());
        style->syncPerimPropertySets();
        style->syncHolePropertySets();
        object = new ObjectX(scene.get(), "logo");
        object->setStyle(style->name());
        scene->select(object);
    }

    bool ready() const { return style != nullptr; }
    static IntRect view() { return IntRect::ofView(kWidth, kHeight); }
    // Profile units per view pixel.
    static double pixel() { return kOrthoWidth / (kWidth - 1); }

    // The view point of a point of the outside edge profile, which the view mirrors.
    static Point2 outside(double x, double y) { return Point2(-33 - x, y); }
    // The window pixel (rows downward) of a view point.
    static void pixelOf(const Point2& p, double& x, double& y) {
        const double height = kOrthoWidth * kHeight / kWidth;
        x = (p.x - (kCentreX - kOrthoWidth / 2)) / kOrthoWidth * (kWidth - 1);
        y = (kCentreY + height / 2 - p.y) / height * (kHeight - 1);
    }

    MtlIntervalSet& outsideSet() { return *style->perimProperty(0); }
    MtlIntervalSet& holeSet() { return *style->holeProperty(0); }
    // Gives a set the intervals [0, t] of slot a and [t, 1] of slot b.
    static void splitSet(MtlIntervalSet& set, double t, int32_t a, int32_t b) {
        Array<MtlInterval> list(0, 4);
        list.append(MtlInterval(0, t, a));
        list.append(MtlInterval(t, 1, b));
        set.setIntervals(list);
    }
    int32_t undoLevels() {
        int32_t undo = 0, redo = 0;
        getUndoState(*scene, undo, redo);
        return undo;
    }
};

} // namespace qx::test
