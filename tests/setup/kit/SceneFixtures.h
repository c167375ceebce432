// Scene fixtures of the Set-Up tests: a 300 x 200 viewer looking down the z axis at two cubes at different depths,
// transform sets ("|QUEND_GROUP" n), lights, and extruded text objects with a library bevel.
//
//   test::ViewerScene v;                          // "dflt_cam" at (0, 0, 200) looking at the origin, aspect 1.5
//   ObjectP* front = v.addCube("front", {0, 0, 50}, 20);
//   test::putInSet(*v.scene, *front, 3);          // under "|QUEND_GROUP3", made when missing
//   ObjectX* logo = test::addBevelledText(*v.scene, "logo", "A");   // null when no font is installed
//
// The scene owns every member; the fixture owns the scene.
#pragma once

#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/member/ObjectPlacement.h"
#include "scene/member/TransformNode.h"
#include "scene/mesh/PolyMesh.h"
#include "scene/object/ObjectP.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/profile/Profile.h"
#include "scene/style/ObjectXStyle.h"
#include "setup/viewer/IntRect.h"
#include "shapes/ShapeClasses.h"
#include "shapes/object/ObjectX.h"
#include "shapes/text/ProfileT.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace qx::test {

// The Set-Up viewer's client size.
inline constexpr int32_t kViewWidth = 300;
inline constexpr int32_t kViewHeight = 200;
// The library bevel of the extruded fixtures.
inline constexpr const char* kFixtureBevel = "Bevel, Medium";

// A cube of half side h around the origin: six four-cornered faces in material section 0.
inline void addCubeMesh(PolyMesh& mesh, double h) {
    const Vector3 corners[8] = {{-h, -h, -h}, {h, -h, -h}, {-h, h, -h}, {h, h, -h},
                                {-h, -h, h},  {h, -h, h},  {-h, h, h},  {h, h, h}};
    int32_t v[8];
    for (int32_t i = 0; i < 8; ++i) v[i] = mesh.addVertex(corners[i]);
    const int32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        const int32_t corner[4] = {v[f[0]], v[f[1]], v[f[2]], v[f[3]]};
        mesh.addPolygon(kPolygonFace, 0, 4, corner, 0, nullptr, 0, nullptr);
    }
}

// The group of transform set n, made under the root when the scene has none.
inline Group* setGroup(SceneX& scene, int32_t n) {
    char name[32];
    makeGroupName(n, name, sizeof name);
    if (Group* g = scene.findGroup(name)) return g;
    return new Group(&scene, name);
}

// Puts the node into transform set n.
inline Group* putInSet(SceneX& scene, TransformNode& node, int32_t n) {
    Group* g = setGroup(scene, n);
    (void)node.setParentByName(g->name()); // a set is never below the node, so the move is not refused
    return g;
}

struct ViewerScene {
    std::unique_ptr<SceneX> scene = std::make_unique<SceneX>("viewer");
    CameraX* camera = nullptr;

    ViewerScene() {
        registerShapeClasses();
        camera = new CameraX(scene.get(), "dflt_cam");
        camera->setMode(CameraBase::kLookAt);
        camera->setEye(Vector3(0, 0, 200));
        camera->setTarget(Vector3(0, 0, 0));
        camera->setAspect(static_cast<double>(kViewWidth) / kViewHeight);
    }

    static IntRect view() { return IntRect::ofView(kViewWidth, kViewHeight); }

    ObjectP* addCube(const char* name, const Vector3& at, double halfSide) {
        auto* cube = new ObjectP(scene.get(), name);
        addCubeMesh(cube->mesh(), halfSide);
        // The mesh was filled behind the object's back: its box is made again on the next request.
        cube->addStateFlags(ObjectP::kBoundsStale);
        cube->transform().setTranslate(at);
        return cube;
    }

    LightX* addLight(const char* name, int32_t type) {
        auto* light = new LightX(scene.get(), name);
        light->setType(type);
        return light;
    }
};

// The installed DejaVu Sans, or empty.
inline std::string fixtureFont() {
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return std::filesystem::exists(path) ? std::string(path) : std::string();
}

// An extruded object of the text in the fixture font, 20 deep, with the library bevel on its outside and hole
// edges; the face and style are named after the object. Null when the font or the edge library is missing.
inline ObjectX* addBevelledText(SceneX& scene, const char* name, const char* text) {
    registerShapeClasses();
    (void)createBuiltinImages(); // as start-up loads the library: with the backdrops of swatches
    if (edgeLibraryScene() == nullptr) return nullptr;
    const std::string font = fixtureFont();
    if (font.empty()) return nullptr;
    Profile* bevel = createLibraryProfile(&scene, findLibraryProfile(kFixtureBevel));
    if (bevel == nullptr) return nullptr;
    const std::string face = std::string(name) + " face", styleName = std::string(name) + " style";
    auto* profile = new ProfileT(&scene, face.c_str());
    if (profile->setFont(font.c_str(), -1) != 0) return nullptr;
    profile->setText(text);
    auto* style = new ObjectXStyle(&scene, styleName.c_str(), ObjectXStyle::kAllParts);
    style->setPerimProfile(bevel->name());
    style->setHoleProfile(bevel->name());
    style->setDepth(20);
    auto* object = new ObjectX(&scene, name);
    object->setFace(face.c_str());
    object->setStyle(styleName.c_str());
    return object;
}

} // namespace qx::test
