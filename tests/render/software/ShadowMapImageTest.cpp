#include "render/software/ShadowMapImage.h"
#include "render/control/RenderControl.h"
#include "scene/core/Diagnostics.h"
#include "scene/ports/RenderViewPort.h"
#include "tests/render/GoldenScenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qx {
namespace {

TEST(ShadowMapImage, KernelForSoftnessSixAndClampedSoftness) {
    ShadowMapImage map(false, Matrix4(), 8, 8, 6);
    ASSERT_EQ(map.kernelSize(), 11);
    const std::vector<float>& k = map.kernel();
    const float centre = k[5 * 11 + 5];
    EXPECT_NEAR(k[0] / centre, std::pow(2.0, -4.0), 1e-6);
    EXPECT_NEAR(k[10 * 11 + 10] / centre, std::pow(2.0, -4.0), 1e-6);
    float sum = 0;
    for (float w : k) sum += w;
    EXPECT_NEAR(sum, 1.0f, 1e-5);
    struct Case {
        int32_t softness, n;
    } cases[] = {{1, 1}, {0, 1}, {-7, 1}, {16, 31}, {1000000, 31}};
    for (const Case& c : cases) EXPECT_EQ(ShadowMapImage(false, Matrix4(), 4, 4, c.softness).kernelSize(), c.n);
    LightX light(nullptr, "lamp");
    light.setShadowSoftness(0);
    EXPECT_EQ(light.shadowSoftness(), 1);
    light.setShadowSoftness(500);
    EXPECT_EQ(light.shadowSoftness(), LightX::kMaxShadowSoftness);
}

TEST(ShadowMapImage, SoftTestAndItsEdges) {
    ShadowMapImage hard(true, Matrix4(), 4, 4, 1);
    hard.setDepth(1, 1, 10.0);
    struct Case {
        int32_t x, y;
        double depth, lit;
    } cases[] = {
        {1, 1, 10.5, 0.0},   // behind the stored surface
        {1, 1, 10.001, 1.0}, // exactly 0.001 behind does not occlude
        {1, 1, 9.0, 1.0},    // in front
        {2, 2, 50.0, 1.0},   // nothing stored: never occludes
        {-1, 0, 1.0, 0.0},   // outside the map: an occluding sample of weight 1
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(hard.shadowFactor(c.x, c.y, c.depth), c.lit) << c.x << " " << c.depth;

    // Softness 2 (3 x 3) at a corner: five of nine samples lie outside, each weighing 1/9, and the four inside all
    // occlude: the sum passes 1 and the lit fraction is held at 0 instead of going negative.
    ShadowMapImage soft(true, Matrix4(), 4, 4, 2);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) soft.setDepth(x, y, 5.0);
    EXPECT_EQ(soft.shadowFactor(0, 0, 10.0), 0.0);
    EXPECT_NEAR(soft.shadowFactor(0, 0, 1.0), 1.0 - 5.0 / 9.0, 1e-12);
    EXPECT_EQ(soft.shadowFactor(1, 1, 1.0), 1.0);
}

// The soft test over windows inside the map, across its edges and outside it, against the sums written out: the
// same value to the last bit wherever the window lies.
TEST(ShadowMapImage, SoftTestEverywhereMatchesTheSumOfItsWindow) {
    for (int32_t softness : {1, 2, 3}) {
        ShadowMapImage map(true, Matrix4(), 9, 9, softness);
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 9; ++x)
                if ((x * 7 + y * 3) % 5 != 0) map.setDepth(x, y, 1.0 + double((x * 13 + y * 29) % 11) * 0.37);
        const int32_t n = map.kernelSize(), half = n / 2;
        for (int32_t iy = -3; iy < 12; ++iy)
            for (int32_t ix = -3; ix < 12; ++ix)
                for (double depth : {0.5, 2.4, 3.5, 5.0}) {
                    double sum = 0;
                    for (int32_t i = 0; i < n; ++i)
                        for (int32_t j = 0; j < n; ++j) {
                            double stored = 0;
                            if (map.depthAt(ix - half + i, iy - half + j, stored) != 0)
                                sum += 1.0 / (double(n) * n);
                            else if (stored > 1e-5 && stored + 0.001 < depth)
                                sum += map.kernel()[size_t(j) * size_t(n) + size_t(i)];
                        }
                    const double want = std::clamp(1.0 - sum, 0.0, 1.0);
                    ASSERT_EQ(map.shadowFactor(ix, iy, depth), want)
                        << softness << " " << ix << "," << iy << " " << depth;
                }
    }
}

// A summarized map answers as the window's own sums to the last bit: windows lying in blocks with nothing in front
// of the point, windows reaching a block that has, empty blocks, and depths just either side of the bias.
TEST(ShadowMapImage, SummarizedMapAnswersAsItsWindows) {
    for (int32_t softness : {1, 3, 5}) {
        constexpr int32_t kSide = 40;
        ShadowMapImage plain(true, Matrix4(), kSide, kSide, softness), summarized(true, Matrix4(), kSide, kSide, softness);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                // Blocks left empty, blocks of one far depth, and a few near depths scattered in.
                if (x >= 16 && x < 24) continue;
                const double depth = (x * 7 + y * 13) % 37 == 0 ? 1.0 + double((x + y) % 5) : 6.0;
                plain.setDepth(x, y, depth);
                summarized.setDepth(x, y, depth);
            }
        summarized.summarizeDepths(3);
        const int32_t half = plain.kernelSize() / 2;
        int32_t lit = 0, shaded = 0;
        for (int32_t iy = half; iy + half < kSide; ++iy)
            for (int32_t ix = half; ix + half < kSide; ++ix)
                for (double depth : {0.5, 1.0011, 2.5, 6.001, 6.0009999, 7.0}) {
                    const double want = plain.shadowFactor(ix, iy, depth);
                    ASSERT_EQ(summarized.shadowFactor(ix, iy, depth), want)
                        << softness << " " << ix << "," << iy << " " << depth;
                    (want == 1.0 ? lit : shaded)++;
                }
        EXPECT_GT(lit, 1000);
        EXPECT_GT(shaded, 1000);
        // A depth set afterwards is seen: the summary goes with it.
        summarized.setDepth(20, 20, 0.5);
        plain.setDepth(20, 20, 0.5);
        EXPECT_EQ(summarized.shadowFactor(20, 20, 2.0), plain.shadowFactor(20, 20, 2.0));
        EXPECT_LT(summarized.shadowFactor(20, 20, 2.0), 1.0);
    }
}

TEST(ShadowMapImage, BuiltMapsOfSpotAndDirectionalLights) {
    RenderControl control;
    DiagnosticsCapture quiet;
    SceneX scene;
    test::addCamera(scene);
    LightX* spot = test::addLight(scene, "spot", LightX::kSpot, Vector3(0, 50, 0), Vector3(0, 0, 0), 1, true);
    spot->setAngles(20, 30);
    LightX* sun = test::addLight(scene, "sun", LightX::kDirectional, Vector3(3, 50, 2), Vector3(0, 0, 0), 1, true);
    RenderSettings settings;
    settings.shadowMapSize = 32;
    // Over a scene without objects nothing reaches a map.
    std::unique_ptr<ShadowMapImage> empty = buildShadowMap(scene, *sun, settings, control);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->lens(), 1.0);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            double d = -1;
            ASSERT_EQ(empty->depthAt(x, y, d), 0);
            ASSERT_EQ(d, 0.0);
        }
    // The spot's map looks with a field of view of twice the outer cone: lens 0.5 / tan(30 degrees).
    std::unique_ptr<ShadowMapImage> spotMap = buildShadowMap(scene, *spot, settings, control);
    ASSERT_NE(spotMap, nullptr);
    EXPECT_NEAR(spotMap->lens(), 0.5 / std::tan(30 * M_PI / 180), 1e-6);
    EXPECT_EQ(scene.findCamera("shadowmapLight"), nullptr);

    // A floating square over a floor: a point on the floor under the square is shadowed, one beside it is lit.
    test::addFace(scene, "square", {{-5, 10, -5}, {5, 10, -5}, {5, 10, 5}, {-5, 10, 5}});
    test::addFace(scene, "floor", {{-40, 0, -40}, {40, 0, -40}, {40, 0, 40}, {-40, 0, 40}});
    for (LightX* light : {sun, spot}) {
        std::unique_ptr<ShadowMapImage> map = buildShadowMap(scene, *light, settings, control);
        ASSERT_NE(map, nullptr);
        light->updateDirection();
        light->setShadowMap(map.get());
        light->setShadowDarkness(1.0);
        EXPECT_LT(light->shadowFactor(Vector3(0, 0.01, 0)), 0.5) << light->name();
        EXPECT_GT(light->shadowFactor(Vector3(15, 0.01, 15)), 0.99) << light->name();
        EXPECT_GT(light->shadowFactor(Vector3(0, 10.5, 0)), 0.99) << light->name();
        light->setShadowMap(nullptr);
        // The summary the build notes tile by tile is the one a scan of the whole map makes: a map of 300 pixels is
        // built in tiles of 100, which cut the summary's 8-pixel blocks.
        RenderSettings larger = settings;
        larger.shadowMapSize = 300;
        std::unique_ptr<ShadowMapImage> tiled = buildShadowMap(scene, *light, larger, control);
        ASSERT_NE(tiled, nullptr);
        const std::vector<double> noted = tiled->nearestDepths();
        ASSERT_EQ(noted.size(), 38u * 38u);
        EXPECT_GT(std::count_if(noted.begin(), noted.end(), [](double d) { return std::isfinite(d); }), 10);
        tiled->summarizeDepths(2);
        EXPECT_TRUE(tiled->nearestDepths() == noted) << light->name();
    }
}

TEST(ShadowMapImage, AbortedBuildGivesNoMap) {
    RenderControl control;
    DiagnosticsCapture quiet;
    SceneX scene;
    test::addCamera(scene);
    test::addFace(scene, "floor", {{-40, 0, -40}, {40, 0, -40}, {40, 0, 40}, {-40, 0, 40}});
    LightX* sun = test::addLight(scene, "sun", LightX::kDirectional, Vector3(3, 50, 2), Vector3(0, 0, 0), 1, true);
    RenderSettings settings;
    settings.shadowMapSize = 32;
    control.abort(0);
    EXPECT_EQ(buildShadowMap(scene, *sun, settings, control), nullptr);
    EXPECT_EQ(scene.findCamera("shadowmapLight"), nullptr);
}

} // namespace
} // namespace qx
