#include "render/software/FrameRender.h"
#include "render/control/RenderControl.h"
#include "render/frontend/RenderView.h"
#include "render/software/ShadowMapImage.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/DefaultScene.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/profile/EdgeLibrary.h"
#include "tests/render/GoldenScenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>

namespace qx {
namespace {

using test::addCamera;
using test::addFace;

CameraX* orthoCamera(SceneX& scene) {
    CameraX* camera = addCamera(scene);
    camera->setProjection(CameraBase::kOrthographic);
    camera->setOrthoWidth(10);
    return camera;
}

RenderSettings smallFrame(double side, uint8_t grid) {
    RenderSettings s;
    s.width = s.height = side;
    s.aaGrid = grid;
    return s;
}

class FrameRender : public ::testing::Test {
protected:
    DiagnosticsCapture quiet;
    RenderControl control;
};

TEST_F(FrameRender, EmptySceneRendersAllZero) {
    SceneX scene;
    addCamera(scene);
    test::addLight(scene, "sun", LightX::kDirectional, Vector3(1, 1, 1), Vector3(0, 0, 0), 1, true);
    RenderSettings s = smallFrame(12, 3);
    s.setFlags(RenderSettings::kRenderShadows, true);
    std::unique_ptr<ImageBuffer> image = renderSoftwareFrame(scene, s, false, control);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->kind(), ImageBuffer::kRGBA);
    EXPECT_EQ(image->width(), 12);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            uint8_t px[4];
            image->getRGBA(x, y, px);
            ASSERT_EQ(px[0] | px[1] | px[2] | px[3], 0);
        }
}

TEST_F(FrameRender, HalfCoveredPixelsCarryCoverageAsAlpha) {
    for (int32_t unpremultiply : {0, 1}) {
        SceneX scene;
        orthoCamera(scene);
        test::addMaterial(scene, "paint", ColorRGBA(0.8f, 0.4f, 0.2f, 1), 0.0);
        test::addLight(scene, "ambient", LightX::kAmbient, Vector3(0, 0, 0), Vector3(0, 0, -1), 1.0f, false);
        // x up to -0.5 covers half of pixel 4 on a grid-2, 10 x 10 frame.
        addFace(scene, "left", {{-5, -5, -5}, {-0.5, -5, -5}, {-0.5, 5, -5}, {-5, 5, -5}})->setMaterial(0, "paint");
        RenderSettings s = smallFrame(10, 2);
        s.unpremultiply = unpremultiply;
        std::unique_ptr<ImageBuffer> image = renderSoftwareFrame(scene, s, false, control);
        ASSERT_NE(image, nullptr);
        uint8_t full[4], half[4];
        image->getRGBA(2, 5, full);
        image->getRGBA(4, 5, half);
        EXPECT_EQ(full[3], 255);
        EXPECT_EQ(half[3], 128);
        for (int k = 0; k < 3; ++k) {
            const int want = unpremultiply ? full[k] : full[k] / 2;
            EXPECT_NEAR(half[k], want, 1) << unpremultiply << " channel " << k;
        }
    }
}

TEST_F(FrameRender, SeeThroughSurfaceOverOpaqueIsOpaque) {
    SceneX scene;
    orthoCamera(scene);
    MaterialX* glass = test::addMaterial(scene, "glass", ColorRGBA(0.2f, 0.9f, 0.2f, 1), 0.5);
    glass->setFieldBits(MaterialX::kTransparency, true);
    test::addMaterial(scene, "wall", ColorRGBA(0.9f, 0.1f, 0.1f, 1), 0.0);
    test::addLight(scene, "ambient", LightX::kAmbient, Vector3(0, 0, 0), Vector3(0, 0, -1), 1.0f, false);
    addFace(scene, "front", {{-5, -5, -2}, {5, -5, -2}, {5, 5, -2}, {-5, 5, -2}})->setMaterial(0, "glass");
    addFace(scene, "back", {{-5, -5, -6}, {5, -5, -6}, {5, 5, -6}, {-5, 5, -6}})->setMaterial(0, "wall");
    RenderSettings s = smallFrame(6, 3);
    std::unique_ptr<ImageBuffer> image = renderSoftwareFrame(scene, s, false, control);
    ASSERT_NE(image, nullptr);
    uint8_t px[4];
    image->getRGBA(3, 3, px);
    EXPECT_EQ(px[3], 255);
    EXPECT_GT(px[0], 50); // the wall shows through
    EXPECT_GT(px[1], 50); // and the glass tints it
}

TEST_F(FrameRender, AbortInTheThirdTileLeavesNoImageAndNoShadowMap) {
    SceneX scene;
    addCamera(scene);
    addFace(scene, "wall", {{-50, -50, -20}, {50, -50, -20}, {50, 50, -20}, {-50, 50, -20}});
    LightX* sun = test::addLight(scene, "sun", LightX::kDirectional, Vector3(1, 2, 3), Vector3(0, 0, 0), 1, true);
    RenderSettings s = smallFrame(40, 1);
    s.maxTileArea = 100; // 10 x 10 tiles: 16 of them
    s.shadowMapSize = 64;
    s.setFlags(RenderSettings::kRenderShadows, true);
    static int32_t frameTilePolls;
    frameTilePolls = 0;
    control.setProgress(
        [](void* c, int32_t done, int32_t total) {
            if (total == 16 && done >= 2) static_cast<RenderControl*>(c)->abort(0);
            if (total == 16) ++frameTilePolls;
        },
        &control);
    EXPECT_EQ(renderSoftwareFrame(scene, s, false, control), nullptr);
    EXPECT_EQ(sun->shadowMap(), nullptr);
    EXPECT_GT(frameTilePolls, 0);
    EXPECT_TRUE(control.aborted());
    control.setProgress(nullptr, nullptr);
    // Without the abort the same render completes and still leaves no map behind.
    EXPECT_NE(renderSoftwareFrame(scene, s, false, control), nullptr);
    EXPECT_EQ(sun->shadowMap(), nullptr);
}

// Frames of one run make a light's map again only when what it is made from changed, and a kept map gives the
// frame a map made afresh would.
TEST_F(FrameRender, ShadowMapsAreKeptWhileTheirInputsStay) {
    std::unique_ptr<SceneX> scene = test::bevelledTextScene();
    ASSERT_NE(scene, nullptr) << "DejaVu Sans Bold is not installed";
    RenderView view;
    view.setAntiAliasLevel(6);
    RenderSettings s = view.settings;
    s.width = 120;
    s.height = 90;
    s.shadowMapSize = 256;
    s.setFlags(RenderSettings::kRenderShadows, true);
    clearKeptShadowMaps();
    // Each visibility stage announces itself: the frame's, and one per map that is made.
    auto stages = [&](std::vector<uint8_t>* bytes) {
        DiagnosticsCapture capture;
        std::unique_ptr<ImageBuffer> frame = renderSoftwareFrame(*scene, s, false, control);
        EXPECT_NE(frame, nullptr);
        if (frame != nullptr && bytes != nullptr) {
            bytes->assign(size_t(frame->width()) * size_t(frame->height()) * 4, 0);
            for (int32_t y = 0; y < frame->height(); ++y)
                EXPECT_EQ(frame->readRowRGBA(y, bytes->data() + size_t(y) * size_t(frame->width()) * 4), 0);
        }
        int32_t count = 0;
        for (size_t at = 0; (at = capture.output().find("creating visibility tiles", at)) != std::string::npos; ++at)
            ++count;
        return count;
    };
    EXPECT_EQ(stages(nullptr), 3);
    EXPECT_EQ(stages(nullptr), 1);
    // Only the camera moves: both maps stay, and the frame is the one fresh maps give.
    scene->findCamera("dflt_cam")->setEye(Vector3(10, 80, 200));
    std::vector<uint8_t> kept, fresh;
    EXPECT_EQ(stages(&kept), 1);
    clearKeptShadowMaps();
    EXPECT_EQ(stages(&fresh), 3);
    EXPECT_TRUE(kept == fresh);
    // A softer spot: its map alone is made again.
    scene->findLight("spot")->setShadowSoftness(3);
    EXPECT_EQ(stages(nullptr), 2);
    // The ground moves: it is in both maps.
    scene->findObject("ground")->transform().setTranslate(Vector3(0, -4, 0));
    EXPECT_EQ(stages(nullptr), 3);
    EXPECT_EQ(stages(nullptr), 1);
    // Two scenes of the same objects and lights make the same maps: only what they are made from counts.
    std::unique_ptr<SceneX> one = test::bevelledTextScene(), two = test::bevelledTextScene();
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    const ShadowMapInputs sunOne = shadowMapInputs(*one, *one->findLight("sun"), s);
    EXPECT_EQ(sunOne, shadowMapInputs(*two, *two->findLight("sun"), s));
    EXPECT_NE(sunOne, shadowMapInputs(*one, *one->findLight("spot"), s));
    // A step far below what any frame shows is still another map; -0 and 0 are one number; a NaN matches nothing.
    auto& ground = *two->findObject("ground");
    const Vector3 at = ground.transform().translate();
    ground.transform().setTranslate(Vector3(at.x, at.y, std::nextafter(at.z, 1.0)));
    EXPECT_NE(sunOne, shadowMapInputs(*two, *two->findLight("sun"), s));
    ground.transform().setTranslate(Vector3(at.x, at.y, 0.0));
    const ShadowMapInputs atZero = shadowMapInputs(*two, *two->findLight("sun"), s);
    ground.transform().setTranslate(Vector3(at.x, at.y, -0.0));
    EXPECT_EQ(atZero, shadowMapInputs(*two, *two->findLight("sun"), s));
    ground.transform().setTranslate(Vector3(at.x, std::nan(""), at.z));
    const ShadowMapInputs withNaN = shadowMapInputs(*two, *two->findLight("sun"), s);
    EXPECT_NE(withNaN, withNaN);
    clearKeptShadowMaps();
    for (int32_t i = 0; i < scene->lightCount(); ++i) EXPECT_EQ(scene->light(i)->shadowMap(), nullptr);
}

TEST_F(FrameRender, MemoryBudget) {
    EXPECT_EQ(renderMemoryBudget(3000000, false), 1976000);
    EXPECT_EQ(renderMemoryBudget(3000000, true), 988000);
    EXPECT_EQ(renderMemoryBudget(0, false), 0);
    // 24 GiB free: held to the cap, never wrapped into a small or negative budget.
    EXPECT_EQ(renderMemoryBudget(uint64_t{24} << 30, false), kMaxRenderBudget);
    ImageBuffer paged(1000, 1000, 4, 8, nullptr, renderMemoryBudget(3000000, false));
    ASSERT_TRUE(paged.isPaged());
    EXPECT_EQ(paged.pixelBuffer()->store()->residentLimit(), 95);
    EXPECT_THROW(ImageBuffer(1000, 1000, 4, 8, nullptr, renderMemoryBudget(3000000, true)), std::bad_alloc);
    ImageBuffer roomy(1000, 1000, 4, 8, nullptr, renderMemoryBudget(uint64_t{24} << 30, true));
    EXPECT_FALSE(roomy.isPaged());
}

// The backdrops are painted only by the call that loads the edge library: a library an earlier test loaded is
// loaded again for them.
void builtinImages() {
    if (swatchBackdrop() != nullptr) return;
    resetEdgeLibrary();
    (void)createBuiltinImages();
}

TEST_F(FrameRender, SwatchIsCompositedOverItsBackdropAndFlipped) {
    registerShapeClasses();
    builtinImages();
    const Backdrop* backdrop = swatchBackdrop();
    ASSERT_NE(backdrop, nullptr);
    SceneX scene;
    orthoCamera(scene);
    test::addMaterial(scene, "paint", ColorRGBA(1, 1, 1, 1), 0.0);
    test::addLight(scene, "ambient", LightX::kAmbient, Vector3(0, 0, 0), Vector3(0, 0, -1), 1.0f, false);
    // The top half of the view: rows 0..24 of the flipped swatch.
    addFace(scene, "top", {{-5, 0, -5}, {5, 0, -5}, {5, 5, -5}, {-5, 5, -5}})->setMaterial(0, "paint");
    std::unique_ptr<ImageBuffer> swatch = renderSwatchPreview(scene, control);
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->width(), 50);
    EXPECT_EQ(swatch->height(), 50);
    uint8_t px[4];
    swatch->getRGBA(10, 5, px);
    EXPECT_EQ(px[3], 255);
    EXPECT_GE(px[0], 250);
    for (int32_t y : {30, 45, 49}) {
        swatch->getRGBA(7, y, px);
        EXPECT_EQ(px[0], backdrop->level(7, y)) << y;
        EXPECT_EQ(px[3], 0);
    }
}

TEST_F(FrameRender, RenderViewRendersSwatchesAndLightIcons) {
    registerShapeClasses();
    builtinImages();
    SceneX scene;
    orthoCamera(scene);
    RenderView view;
    view.setScene(&scene, 2);
    ImageBuffer* icon = view.renderSoftware(control, true, false, true, true);
    ASSERT_NE(icon, nullptr);
    uint8_t px[4];
    icon->getRGBA(25, 25, px);
    EXPECT_EQ(px[0], lightIconBackdrop()->level(25, 25));
}

} // namespace
} // namespace qx
