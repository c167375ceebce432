// The scenes of the golden frames and the frame benchmarks: a bevelled text standing on a ground plane, lit by a
// spot and a directional light that cast shadows; and an imported OBJ model with an image-mapped material.
#pragma once

#include "scene/camera/LightX.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/material/ImageMap.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/ShapeClasses.h"
#include "shapes/object/ObjectX.h"
#include "shapes/text/ProfileT.h"
#include "tests/render/RenderTestScene.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace qx::test {

inline const char* kGoldenFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

inline LightX* addLight(SceneX& scene, const char* name, int32_t type, const Vector3& eye, const Vector3& target,
                        float level, bool shadows) {
    auto* light = new LightX(&scene, name);
    light->setType(type);
    light->setMode(CameraBase::kLookAt);
    light->setEye(eye);
    light->setTarget(target);
    light->setColor(ColorRGBA(level, level, level, 1));
    light->setCastsShadow(shadows);
    light->setShadowSoftness(2);
    return light;
}

// Null when the font is not installed.
inline std::unique_ptr<SceneX> bevelledTextScene(const char* text = "Qx", int32_t shadowLights = 2) {
    if (!std::filesystem::exists(kGoldenFont)) return nullptr;
    registerShapeClasses();
    // A library that did not load leaves the bevel unfound, which the golden images show.
    if (edgeLibraryScene() == nullptr) (void)loadEdgeLibrary();
    auto scene = std::make_unique<SceneX>();
    SceneX& s = *scene;
    CameraX* camera = addCamera(s);
    camera->setMode(CameraBase::kLookAt);
    camera->setEye(Vector3(30, 90, 190));
    camera->setTarget(Vector3(0, 8, -10));

    addMaterial(s, "gold", ColorRGBA(0.85f, 0.6f, 0.15f, 1), 0.0)->setSpecular(30, 0.6);
    addMaterial(s, "floor", ColorRGBA(0.55f, 0.6f, 0.7f, 1), 0.0);

    auto* profile = new ProfileT(&s, "text");
    if (profile->setFont(kGoldenFont, -1) != 0) return nullptr;
    profile->setText(text);
    const char* bevel = "Round Edges, Small";
    if (createLibraryProfile(&s, findLibraryProfile(bevel)) == nullptr) return nullptr;
    auto* style = new ObjectXStyle(&s, "style", ObjectXStyle::kAllParts);
    style->setPerimProfile(bevel);
    style->setDepth(20);
    style->setMitreMethod(1);
    for (int32_t slot = 0; slot < 4; ++slot) style->setMaterial(slot, "gold");
    auto* object = new ObjectX(&s, "object");
    object->setFace("text");
    object->setStyle("style");

    // The ground: a quad under the text, facing up.
    ObjectP* floor =
        addFace(s, "ground", {{-300, -10.5, 200}, {300, -10.5, 200}, {300, -10.5, -300}, {-300, -10.5, -300}});
    floor->setMaterial(0, "floor");

    addLight(s, "ambient", LightX::kAmbient, Vector3(0, 0, 0), Vector3(0, 0, -1), 0.25f, false);
    LightX* spot =
        addLight(s, "spot", LightX::kSpot, Vector3(-110, 200, 150), Vector3(0, 0, -10), 0.8f, shadowLights >= 1);
    spot->setAngles(25, 35);
    addLight(s, "sun", LightX::kDirectional, Vector3(160, 220, 40), Vector3(0, 0, 0), 0.5f, shadowLights >= 2);
    if (shadowLights >= 3)
        addLight(s, "spot2", LightX::kSpot, Vector3(150, 150, 200), Vector3(0, 0, -10), 0.4f, true)->setAngles(30, 40);
    return scene;
}

// The imported OBJ model regr01 with one image-mapped material on all its sections, seen from the front-right.
inline std::unique_ptr<SceneX> objModelScene(const std::string& dataFolder) {
    auto scene = std::make_unique<SceneX>();
    SceneX& s = *scene;
    auto* object = new ObjectP(&s, "model");
    if (!object->loadMeshFile((dataFolder + "/modelio/obj/regr01.obj").c_str()).ok()) return nullptr;
    auto* map = new ImageMap(&s, "hopperMap");
    map->setImageFile((dataFolder + "/render/images/hopper.rgb").c_str());
    // The model's sections beyond the object's six slots take the scene's default material: both are the one
    // image-mapped material.
    MaterialX* skin = addMaterial(s, "defaultMtl", ColorRGBA(0.8f, 0.8f, 0.8f, 1), 0.0);
    skin->setColorMap("hopperMap");
    skin->setFieldBits(MaterialX::kColorMap, true);
    const Box3 box = object->worldBoundsAt(1);
    const Vector3 centre = box.center();
    const double size = std::max({box.x.max - box.x.min, box.y.max - box.y.min, box.z.max - box.z.min});
    CameraX* camera = addCamera(s);
    camera->setMode(CameraBase::kLookAt);
    camera->setEye(centre + Vector3(1.4, 1.0, 2.4).scaled(size));
    camera->setTarget(centre);
    addLight(s, "ambient", LightX::kAmbient, Vector3(0, 0, 0), Vector3(0, 0, -1), 0.35f, false);
    addLight(s, "key", LightX::kDirectional, centre + Vector3(1, 2, 2).scaled(size), centre, 0.8f, false);
    return scene;
}

} // namespace qx::test
