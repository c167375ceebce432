/*
 * Checks the scenes a user starts from: the default document and the small lighting previews. The
 * default scene is built once per test and compared by name, order and value, then written and
 * read back as text. The functions that fill it (light rig, lens presets and view presets) are
 * also run alone on small scenes, to show what they skip, refuse or leave unchanged. Lights and
 * cameras are found by position, so the order in which they were made is part of what is tested.
 */
#include "scene/doc/DefaultScene.h"

#include "scene/camera/CameraX.h"
#include "scene/camera/LightMath.h"
#include "scene/camera/LightX.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "scene/member/TransformNode.h"
#include "scene/object/ObjectP.h"
#include "tests/scene/doc/TextStream.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <string>

namespace qx {
namespace {

std::unique_ptr<SceneX> defaultScene() {
    return createDefaultScene("Untitled", true);
}

TEST(DefaultScene, Members) {
    auto scene = defaultScene();
    EXPECT_STREQ(scene->name(), "Untitled");
    ASSERT_EQ(scene->groupCount(), 1); // no transform sets declared yet: group 0 only
    EXPECT_STREQ(scene->group(0)->name(), "|QUEND_GROUP0");
    ASSERT_EQ(scene->cameraCount(), 3);
    EXPECT_STREQ(scene->camera(0)->name(), "dflt_cam");
    EXPECT_STREQ(scene->camera(1)->name(), "profile_cam");
    EXPECT_STREQ(scene->camera(2)->name(), "lighting_cam");
    ASSERT_EQ(scene->materialCount(), 1);
    EXPECT_STREQ(scene->material(0)->name(), "defaultMtl");
    EXPECT_TRUE(scene->material(0)->isDefaultObject());
    ASSERT_EQ(scene->objectStyleCount(), 1);
    EXPECT_STREQ(scene->objectStyle(0)->name(), "defaultObjXStyle");
    EXPECT_TRUE(scene->objectStyle(0)->isDefaultObject());
    EXPECT_EQ(scene->objectCount(), 0);
    EXPECT_EQ(scene->lightCount(), 7);
}

// Returns the scene with its begin line, which the round trip removes because the scene reader
// starts after it.
std::string written(SceneX& scene) {
    test::TextStream out;
    scene.writeObject(out);
    return out.text();
}

TEST(DefaultScene, TextRoundTrip) {
    auto scene = defaultScene();
    const std::string text = written(*scene);
    test::TextStream in(text.substr(text.find('\n') + 1)); // the block's contents, after its begin line
    std::unique_ptr<SceneX> read(readSceneFromStream(in));
    ASSERT_NE(read, nullptr);
    // Comparing the text of the second scene with that of the first covers every written member at
    // once, including their order.
    EXPECT_EQ(written(*read), text);
}

TEST(DefaultScene, LightRig) {
    struct Row {
        const char* name;
        int32_t type;
        float r, g, b;
        double intensity;
        Vector3 rotation;
        bool enabled;
    };
    // The rows follow the order of the scene's lights, because the loop pairs them by index.
    // Lights 4 to 6 share one setting and start disabled.
    const Row rows[] = {
        {"Ambient", LightX::kAmbient, 0.099992f, 0.099992f, 0.099992f, 1.0, {0, 0, 0}, true},
        {"Light 1", LightX::kDirectional, 1, 1, 1, 1.0, {-38.1, -42.2, 0}, true},
        {"Light 2", LightX::kDirectional, 1, 0.87f, 0.698f, 0.8, {48.38, 94.154, 0}, true},
        {"Light 3", LightX::kDirectional, 1, 0.71f, 0.63f, 0.3, {10.588, -170, 0}, true},
        {"Light 4", LightX::kDirectional, 0.39215f, 0.333f, 0.25882f, 0.8, {0, 180, 0}, false},
        {"Light 5", LightX::kDirectional, 0.39215f, 0.333f, 0.25882f, 0.8, {0, 180, 0}, false},
        {"Light 6", LightX::kDirectional, 0.39215f, 0.333f, 0.25882f, 0.8, {0, 180, 0}, false},
    };
    auto scene = defaultScene();
    for (int32_t i = 0; i < 7; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        LightX* light = scene->light(i);
        EXPECT_STREQ(light->name(), row.name);
        EXPECT_EQ(light->type(), row.type);
        EXPECT_EQ(light->falloff(), kFalloffNone);
        // Colours are compared exactly, since the row holds the same float values; the rotations
        // below get a small tolerance.
        EXPECT_EQ(light->color().r, row.r);
        EXPECT_EQ(light->color().g, row.g);
        EXPECT_EQ(light->color().b, row.b);
        EXPECT_EQ(light->color().a, 1.0f);
        EXPECT_EQ(light->intensity(), row.intensity);
        EXPECT_EQ(light->isEnabled(), row.enabled);
        const Vector3 rot = light->transform().rotate();
        EXPECT_NEAR(rot.x, row.rotation.x, 1e-9);
        EXPECT_NEAR(rot.y, row.rotation.y, 1e-9);
        EXPECT_NEAR(rot.z, row.rotation.z, 1e-9);
    }
    // Pins the ambient level to the last bit. The nearby 0.1f would be 0x3DCCCCCD, so rounding the
    // constant to 0.1 fails here.
    EXPECT_EQ(std::bit_cast<uint32_t>(scene->light(0)->color().r), 0x3DCCC89Bu);
}

TEST(DefaultScene, RigKeepsDisabledLightsAndSkipsMissingPositions) {
    SceneX scene("few");
    // The constructor enters the light in the scene, so a takes rig position 0 and b position 1.
    auto* a = new LightX(&scene, "a");
    auto* b = new LightX(&scene, "b");
    // The qualified name selects TransformNode's version, which takes the switch first and the bit
    // second. An unqualified call on a light takes the bits first.
    b->TransformNode::setFlags(true, TransformNode::kFlagDisabled);
    createDefaultLightRig(&scene, false); // the full rig on a scene of two lights
    // The rig fills existing lights and makes none: positions 2 to 6 have no light here and are
    // passed over. Position 1 is enabled in the default scene, but b was disabled beforehand and
    // stays so.
    EXPECT_EQ(scene.lightCount(), 2);
    EXPECT_EQ(a->type(), LightX::kAmbient);
    EXPECT_EQ(b->type(), LightX::kDirectional);
    EXPECT_FALSE(b->isEnabled());
}

TEST(DefaultScene, Cameras) {
    auto scene = defaultScene();
    CameraX* dflt = scene->findCamera("dflt_cam");
    EXPECT_EQ(dflt->projection(), CameraBase::kPerspective);
    EXPECT_EQ(dflt->eye().z, 300);
    EXPECT_NEAR(dflt->fieldOfView(), 50, 1e-6);
    EXPECT_EQ(dflt->nearClip(), 0.1);
    EXPECT_EQ(dflt->farClip(), 10000);

    // This camera has the values that lens "0" gives in LensByName, orthographic with aperture
    // 200. The lighting camera has those of lens "4", perspective with aperture 35 and lens 85.
    CameraX* profile = scene->findCamera("profile_cam");
    EXPECT_EQ(profile->projection(), CameraBase::kOrthographic);
    EXPECT_EQ(profile->aperture(), 200);
    EXPECT_STREQ(profile->lensType(), "0");

    CameraX* lighting = scene->findCamera("lighting_cam");
    EXPECT_EQ(lighting->projection(), CameraBase::kPerspective);
    EXPECT_EQ(lighting->aperture(), 35);
    EXPECT_EQ(lighting->lens(), 85);
    EXPECT_STREQ(lighting->lensType(), "4");
    EXPECT_EQ(lighting->eye().x, 0);
    EXPECT_EQ(lighting->eye().y, 0);
    EXPECT_EQ(lighting->eye().z, 9); // preset 8 does not fit the view
    EXPECT_EQ(lighting->distance(), 9);
}

// The text is either "#" and a focal length, or the number of a preset. Both store a lens type,
// but "wide" is stored as "0" because that is the preset it falls back to. For "#lens" the
// projection, aperture and type change although the length is refused, so the lens stays at 20.
// Preset 0 also leaves the lens alone.
TEST(DefaultScene, LensByName) {
    struct Case {
        const char* text;
        int32_t projection;
        double aperture, lens;
        const char* lensType;
    };
    // The camera starts orthographic with aperture 10, lens 20 and lens type "x".
    const Case cases[] = {
        {"#35", CameraBase::kPerspective, 35, 35, "#35"},
        {"1", CameraBase::kPerspective, 35, 12, "1"},
        {"2", CameraBase::kPerspective, 35, 28, "2"},
        {"3", CameraBase::kPerspective, 35, 50, "3"},
        {"4", CameraBase::kPerspective, 35, 85, "4"},
        {"5", CameraBase::kPerspective, 35, 200, "5"},
        {"0", CameraBase::kOrthographic, 200, 20, "0"},
        {"6", CameraBase::kPerspective, 35, 1000, "6"},
        {"9", CameraBase::kOrthographic, 10, 20, "x"}, // no such preset: nothing changes
        {"-1", CameraBase::kOrthographic, 10, 20, "x"},
        {"#lens", CameraBase::kPerspective, 35, 20, "#lens"}, // a focal length of 0 is refused
        {"wide", CameraBase::kOrthographic, 200, 20, "0"},    // no number: preset 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SceneX scene("s");
        CameraX cam(&scene, "cam");
        // These starting values differ from what the accepted perspective rows produce, so a field
        // that was not touched can be told from one that was set.
        cam.setProjection(CameraBase::kOrthographic);
        cam.setAperture(10);
        cam.setLens(20);
        cam.setLensType("x");
        applyLensByName(&cam, c.text);
        EXPECT_EQ(cam.projection(), c.projection);
        EXPECT_EQ(cam.aperture(), c.aperture);
        EXPECT_EQ(cam.lens(), c.lens);
        EXPECT_STREQ(cam.lensType(), c.lensType);
    }
    // All three functions accept a null camera and simply return.
    applyLensByName(nullptr, "#35");
    applyLensPreset(nullptr, 1);
    applyCameraViewPreset(nullptr, 1);
}

TEST(DefaultScene, ViewPresetsOutsideTheTableChangeNothing) {
    // The two values lie just outside the range 0 to 8.
    for (int32_t preset : {9, -1}) {
        SceneX scene("s");
        CameraX cam(&scene, "cam");
        cam.setEye(Vector3(1, 2, 3));
        cam.setDistance(4);
        applyCameraViewPreset(&cam, preset);
        EXPECT_EQ(cam.eye().x, 1);
        EXPECT_EQ(cam.eye().z, 3);
        EXPECT_EQ(cam.distance(), 4);
    }
}

// Presets 0 to 7 fit the view to the scene's objects; preset 8 (the lighting camera's) places the camera only.
TEST(DefaultScene, OnlyTheEightViewPresetsOfTheMenuFit) {
    SceneX scene("s");
    auto* object = new ObjectP(&scene, "far");
    // The triangle spans x 100 to 102 and y 0 to 2, so its centre is (101, 1), well away from the
    // camera's starting target.
    const int32_t v[3] = {object->mesh().addVertex(Vector3(100, 0, 0)), object->mesh().addVertex(Vector3(102, 0, 0)),
                          object->mesh().addVertex(Vector3(100, 2, 0))};
    object->mesh().addPolygon(kPolygonFace, 0, 3, v, 0, nullptr, 0, nullptr);
    // The mesh was filled directly, so the object's bounds are marked stale; the fit below depends
    // on bounds that cover the new vertices.
    object->addStateFlags(ObjectP::kBoundsStale);
    CameraX cam(&scene, "cam");
    // Preset 8 goes first, while the target is still at x 0. After a fit the target would already
    // have moved to 101.
    applyCameraViewPreset(&cam, 8);
    EXPECT_EQ(cam.target().x, 0);
    EXPECT_EQ(cam.distance(), 9);
    applyCameraViewPreset(&cam, 0);
    EXPECT_NEAR(cam.target().x, 101, 1e-9); // fitted: the target is the object's centre
    EXPECT_NEAR(cam.target().y, 1, 1e-9);
}

// With no scene to take lights from, the preview supplies three of its own, named like the first
// three of the default rig.
TEST(DefaultScene, PreviewSceneWithoutALightsScene) {
    std::unique_ptr<SceneX> scene(createLightingPreviewScene("renderBalls", nullptr));
    ASSERT_EQ(scene->cameraCount(), 1);
    EXPECT_STREQ(scene->camera(0)->name(), "dflt_cam");
    EXPECT_EQ(scene->camera(0)->projection(), CameraBase::kOrthographic);
    ASSERT_EQ(scene->lightCount(), 3);
    EXPECT_STREQ(scene->light(0)->name(), "Ambient");
    EXPECT_STREQ(scene->light(1)->name(), "Light 1");
    EXPECT_STREQ(scene->light(2)->name(), "Light 2");
    ASSERT_NE(scene->findObject("ball"), nullptr);
    // The ball refers to its material by name, so the scene must also hold a material of that
    // name, which the next check confirms.
    EXPECT_STREQ(scene->findObject("ball")->materialNames()[0].name(), "ballMtl");
    EXPECT_NE(scene->findMaterial("ballMtl"), nullptr);
}

TEST(DefaultScene, PreviewSceneTakesTheEnabledLights) {
    SceneX lights("lights");
    new LightX(&lights, "key");
    // The disabled light stands between two enabled ones, to show that the result closes the gap:
    // "rim" moves from position 2 to 1. No default light is added once lights are supplied.
    auto* off = new LightX(&lights, "off");
    off->TransformNode::setFlags(true, TransformNode::kFlagDisabled);
    new LightX(&lights, "rim");
    std::unique_ptr<SceneX> scene(createLightingPreviewScene("renderlight", &lights));
    ASSERT_EQ(scene->lightCount(), 2);
    EXPECT_STREQ(scene->light(0)->name(), "key");
    EXPECT_STREQ(scene->light(1)->name(), "rim");
}

} // namespace
} // namespace qx
