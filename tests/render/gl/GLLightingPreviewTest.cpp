// The lights page's preview: the library sphere lit by the scene's directional lights, with their icons.
#include "render/gl/GLLightingPreview.h"
#include "render/gl/GLLightTable.h"
#include "render/gl/GLViewTargets.h"
#include "scene/doc/DefaultScene.h"
#include "scene/profile/EdgeLibrary.h"
#include "shapes/ShapeClasses.h"
#include "tests/render/gl/GLTestSupport.h"
#include "tests/render/gl/PngFiles.h"
#include "tests/shapes/text/TextTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace qx {
namespace {

class LightingPreview : public test::GLFixture {
protected:
    static void SetUpTestSuite() { test::registerShapesAndEdgeLibrary(); }
    void SetUp() override {
        test::GLFixture::SetUp();
        if (IsSkipped()) return;
        scene_ = createDefaultScene("lights", true);
        // Only the lights a test adds.
        while (scene_->lightCount() > 0) delete scene_->light(0);
        view_.setScene(scene_.get(), 0);
    }

    // A directional light whose icon stands at that place beside the unit sphere (the preview camera looks at the
    // sphere from 9 units away).
    LightX* directional(const char* name, const Vector3& place) {
        auto* light = new LightX(scene_.get(), name);
        light->setType(LightX::kDirectional);
        light->transform().setTranslate(place);
        return light;
    }

    // Draws the preview into a 96 x 96 window; answers its pixels (bottom row first, blue green red alpha).
    std::vector<uint8_t> draw(LightX* edited = nullptr) {
        std::vector<uint8_t> frame(96 * 96 * 4, 0);
        GLViewTargets gl;
        GLWindowSurface window{1, {frame.data(), 96, 96, 96 * 4, 32}, 32};
        gl.drawPreview(view_, window, 2, edited);
        return frame;
    }
    // The OpenGL lights the preview places, from a drawing of its own.
    int32_t placedLights() {
        test::BitmapTarget target(96, 96);
        PreviewDisplayLists lists;
        buildPreviewDisplayLists(lists);
        GLDrawState state;
        GLLightTable lights;
        drawLightingPreview(*scene_, *scene_->findCamera("lighting_cam"), state, nullptr, lists, &lights);
        deletePreviewDisplayLists(lists);
        return lights.lightCount;
    }
    static int32_t covered(const std::vector<uint8_t>& f) {
        int32_t n = 0;
        for (size_t i = 3; i < f.size(); i += 4) n += f[i] != 0;
        return n;
    }

    std::unique_ptr<SceneX> scene_;
    RenderViewPort view_;
};

TEST_F(LightingPreview, OnlyDirectionalLightsArePlaced) {
    directional("key", Vector3(1.4, 1.4, 0));
    auto* point = new LightX(scene_.get(), "point");
    point->setType(LightX::kPoint);
    auto* spot = new LightX(scene_.get(), "spot");
    spot->setType(LightX::kSpot);
    auto* ambient = new LightX(scene_.get(), "ambient");
    ambient->setType(LightX::kAmbient);
    const std::vector<uint8_t> f = draw();
    EXPECT_EQ(placedLights(), 1);
    EXPECT_GT(covered(f), 96 * 96 / 10) << "the sphere";
    // The centre of the sphere faces the camera and the light.
    const uint8_t* centre = &f[(48 * 96 + 48) * 4];
    EXPECT_GT(centre[2], 60);
    EXPECT_EQ(f[3], 0) << "transparent black around it";
}

// Eight directional lights fill every OpenGL light, and the icons are no longer drawn.
TEST_F(LightingPreview, EightDirectionalLightsShowNoIcons) {
    for (int32_t i = 0; i < 7; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "l%d", i);
        directional(name, Vector3(0.4 * i - 1.2, 1.5, 0));
    }
    const int32_t withIcons = covered(draw());
    EXPECT_EQ(placedLights(), 7);
    directional("l7", Vector3(0, -1.5, 0));
    const int32_t without = covered(draw());
    EXPECT_EQ(placedLights(), 8);
    while (scene_->lightCount() > 0) delete scene_->light(0);
    const int32_t sphereOnly = covered(draw());
    EXPECT_EQ(without, sphereOnly);
    EXPECT_GT(withIcons, sphereOnly) << "icons in front of the sphere's surroundings";
}

TEST_F(LightingPreview, EditedLightIsBoxedInTheFirstSelectedColour) {
    LightX* light = directional("key", Vector3(-1.3, 1.3, 0.5));
    auto red = [](const std::vector<uint8_t>& f) {
        int32_t n = 0;
        for (size_t i = 0; i < f.size(); i += 4) n += f[i + 2] > 200 && f[i + 1] < 60 && f[i] < 60;
        return n;
    };
    EXPECT_EQ(red(draw()), 0);
    const std::vector<uint8_t> f = draw(light);
    EXPECT_GT(red(f), 10);
    test::expectGolden(test::imageFromBottomUp(f.data(), 96, 96, 96 * 4, true), "lighting-preview.png");
}

// Two views each build the lists in their own context; the first one going leaves the second one's lists alone.
TEST_F(LightingPreview, ListsOfAnotherContextSurviveAViewGoing) {
    directional("key", Vector3(1.4, 1.4, 0));
    std::vector<uint8_t> a(96 * 96 * 4, 0), b(96 * 96 * 4, 0);
    auto second = std::make_unique<GLViewTargets>();
    {
        GLViewTargets first;
        GLWindowSurface wa{1, {a.data(), 96, 96, 96 * 4, 32}, 32};
        first.drawPreview(view_, wa, 2);
        GLWindowSurface wb{2, {b.data(), 96, 96, 96 * 4, 32}, 32};
        second->drawPreview(view_, wb, 2);
    }
    std::fill(b.begin(), b.end(), 0);
    GLWindowSurface wb{2, {b.data(), 96, 96, 96 * 4, 32}, 32};
    second->drawPreview(view_, wb, 2);
    EXPECT_GT(covered(b), 96 * 96 / 10) << "the sphere still drawn";
}

TEST_F(LightingPreview, WithoutTheLibraryOnlyTheClearColourShows) {
    directional("key", Vector3(1.4, 1.4, 0));
    resetEdgeLibrary();
    const int32_t n = covered(draw());
    EXPECT_EQ(loadEdgeLibrary(), 0);
    EXPECT_EQ(n, 0);
}

} // namespace
} // namespace qx
