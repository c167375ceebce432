// The host's draft frame: a bitmap context on the frame picture, alpha from the depth buffer, and golden frames of
// bevelled text.
#include "render/gl/GLSceneDrawing.h"
#include "render/control/RenderControl.h"
#include "render/gl/GLViewTargets.h"
#include "render/gl/HiQualityRender.h"
#include "scene/doc/DefaultScene.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/ShapeClasses.h"
#include "shapes/build/PreviewDrawing.h"
#include "shapes/object/ObjectX.h"
#include "shapes/text/ProfileT.h"
#include "shapes/text/TextSettings.h"
#include "tests/render/gl/GLTestSupport.h"
#include "tests/render/gl/PngFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <vector>

namespace qx {
namespace {

using test::GLFixture;

// A font of the Debian font packages the setup installs; empty when missing.
std::string installedFont(const std::string& relative) {
    const std::string path = "/usr/share/fonts/truetype/" + relative;
    return std::filesystem::exists(path) ? path : std::string();
}

struct DraftView {
    explicit DraftView(SceneX* scene, double width, double height) {
        view.setScene(scene, 0);
        view.setRenderSize(width, height);
        view.drawState.lightingMode = 2;
        view.drawState.meshQuality = 1;
    }
    RenderViewPort view;
    GLViewTargets gl;
};

TEST_F(GLFixture, DraftFrameAlphaFromDepth) {
    auto scene = test::cubeScene();
    DraftView d(scene.get(), 64, 48);
    d.view.drawState.showSelection = 1;
    d.view.drawState.groundPlane = 0;
    ktPicture* frame = d.gl.renderDraftFrame(d.view, {0, 0, 64, 48}, 32, false, false, false);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->width(), 64);
    ASSERT_EQ(frame->height(), 48);
    EXPECT_EQ(frame->pixel(32, 24)[3], 255) << "covered by the cube";
    EXPECT_GT(frame->pixel(32, 24)[2], frame->pixel(32, 24)[1]) << "red material";
    EXPECT_EQ(frame->pixel(0, 0)[3], 0) << "background";
    EXPECT_EQ(frame->pixel(63, 47)[3], 0);
    int32_t covered = 0;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const uint8_t a = frame->pixel(x, y)[3];
            EXPECT_TRUE(a == 0 || a == 255);
            covered += a == 255;
        }
    EXPECT_GT(covered, 64 * 48 / 20);
    EXPECT_LT(covered, 64 * 48 / 2);

    // What the view had is back; the camera keeps its aspect.
    EXPECT_EQ(d.view.drawState.showSelection, 1);
    EXPECT_EQ(d.view.drawState.aspectOverride, 0.0f);
    EXPECT_EQ(scene->findCamera("dflt_cam")->aspect(), 1.0);

    // Another size makes a new picture.
    ktPicture* larger = d.gl.renderDraftFrame(d.view, {0, 0, 80, 60}, 32, false, false, false);
    EXPECT_EQ(larger->width(), 80);
    EXPECT_EQ(larger->pixel(40, 30)[3], 255);
}

TEST_F(GLFixture, DraftFrameWithoutDefaultCameraRaises) {
    auto scene = test::cubeScene();
    scene->findCamera("dflt_cam")->rename("other");
    DraftView d(scene.get(), 16, 16);
    EXPECT_THROW(d.gl.renderDraftFrame(d.view, {0, 0, 16, 16}, 32, false, false, false), std::bad_alloc);
}

// The off-screen preview keeps its first size and draws the background with the scene's colour.
// Drawings made for looking at while editing (the viewer, the panel's off-screen viewer, draft frames) tell the mesh
// build that what it builds next is a preview.
TEST_F(GLFixture, PreviewDrawingsMarkTheNextBuildsAsPreviews) {
    auto scene = test::cubeScene();
    DraftView d(scene.get(), 40, 30);
    std::vector<uint8_t> frame(40 * 30 * 4, 0);
    const GLWindowSurface window{7, {frame.data(), 40, 30, 160, 32}, 32};
    const std::function<void()> drawings[] = {
        [&] { (void)d.gl.renderDraftFrame(d.view, {0, 0, 40, 30}, 32, false, false, false); },
        [&] { (void)d.gl.drawPreviewOffscreen(d.view, {0, 0, 40, 30}, 32, false, false, false); },
        [&] { d.gl.drawPreview(d.view, window, 0); },
    };
    for (const std::function<void()>& draw : drawings) {
        resetPreviewDrawing();
        draw();
        EXPECT_TRUE(previewDrawing());
    }
    resetPreviewDrawing();
}

TEST_F(GLFixture, OffscreenPreviewKeepsItsFirstSize) {
    auto scene = test::cubeScene();
    DraftView d(scene.get(), 40, 30);
    ktPicture* first = d.gl.drawPreviewOffscreen(d.view, {0, 0, 40, 30}, 32, false, false, false);
    ktPicture* second = d.gl.drawPreviewOffscreen(d.view, {0, 0, 50, 50}, 32, false, false, false);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->width(), 40);
    EXPECT_NEAR(second->pixel(0, 0)[2], 230, 1);
    EXPECT_EQ(second->pixel(0, 0)[3], 0) << "no alpha in the bitmap format";
}

// The viewer draws into its window's framebuffer at the swap, with the overlay of the render frame.
TEST_F(GLFixture, PreviewDrawsIntoTheWindowWithTheOverlay) {
    auto scene = test::cubeScene();
    DraftView d(scene.get(), 320, 240);
    std::vector<uint8_t> frame(100 * 60 * 4, 0);
    GLWindowSurface window{7, {frame.data(), 100, 60, 400, 32}, 32};
    d.gl.viewerFrame = [](int32_t w, int32_t h, double aspect, int32_t& fw, int32_t& fh) {
        fh = h;
        fw = static_cast<int32_t>(h * aspect);
        (void)w;
    };
    d.gl.drawPreview(d.view, window, 0);
    EXPECT_EQ(d.view.drawState.frameWidth, 80);
    EXPECT_EQ(d.view.drawState.frameHeight, 60);
    const uint8_t* outside = &frame[(30 * 100 + 2) * 4];
    const uint8_t* inside = &frame[(30 * 100 + 20) * 4];
    EXPECT_NEAR(outside[2], 161, 2) << "background 0.9 darkened by 0.3 black";
    EXPECT_NEAR(inside[2], 230, 1);
    const uint8_t* cube = &frame[(30 * 100 + 50) * 4];
    EXPECT_GT(cube[2], 2 * cube[1]);
}

class BevelledTextGolden : public GLFixture {
protected:
    static void SetUpTestSuite() {
        registerShapeClasses();
        if (edgeLibraryScene() == nullptr) {
            EXPECT_EQ(loadEdgeLibrary(), 0);
        }
    }
    void TearDown() override { resetTextSettings(); }
};

// "3D Text" in DejaVu Sans, 20 deep with a round library bevel, in the default scene from the high right view.
std::unique_ptr<SceneX> bevelledTextScene(const std::string& font) {
    std::unique_ptr<SceneX> scene(createDefaultScene("golden", true));
    auto* profile = new ProfileT(scene.get(), "text");
    if (profile->setFont(font.c_str(), -1) != 0) return nullptr;
    profile->setText("3D Text");
    const char* bevel = "Round Edges, Small";
    if (createLibraryProfile(scene.get(), findLibraryProfile(bevel)) == nullptr) return nullptr;
    auto* style = new ObjectXStyle(scene.get(), "style", ObjectXStyle::kAllParts);
    style->setPerimProfile(bevel);
    style->setDepth(20);
    style->setMitreMethod(1);
    auto* object = new ObjectX(scene.get(), "object");
    object->setFace("text");
    object->setStyle("style");
    applyCameraViewPreset(scene->findCamera("dflt_cam"), 4);
    return scene;
}

// Golden frames were made with the driver recorded beside them; llvmpipe is deterministic for one version. The
// picture's row 0 is the bottom row.
void checkGolden(ktPicture& picture, const std::string& name, bool opaque = false) {
    test::expectGolden(
        test::imageFromBottomUp(picture.pixel(0, 0), picture.width(), picture.height(), picture.width() * 4, opaque),
        name);
}

TEST_F(BevelledTextGolden, DraftFrames) {
    const std::string font = installedFont("dejavu/DejaVuSans.ttf");
    if (font.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    auto scene = bevelledTextScene(font);
    ASSERT_NE(scene, nullptr);
    testing::internal::CaptureStdout();
    DraftView d(scene.get(), 320, 240);
    ktPicture* frame = d.gl.renderDraftFrame(d.view, {0, 0, 320, 240}, 32, false, false, false);
    checkGolden(*frame, "draft-bevelled-text.png");

    d.view.drawState.lightingMode = 0;
    frame = d.gl.renderDraftFrame(d.view, {0, 0, 320, 240}, 32, false, false, false);
    checkGolden(*frame, "draft-bevelled-text-wireframe.png");

    d.view.drawState.lightingMode = 1;
    d.view.drawState.groundPlane = 1;
    frame = d.gl.drawPreviewOffscreen(d.view, {0, 0, 320, 240}, 32, true, true, false);
    checkGolden(*frame, "preview-bevelled-text-flat-grid.png", true);
    testing::internal::GetCapturedStdout();
}

// The host makes a view for every effect instance; a view made after another has gone draws with the draft context
// the other left (a new one would set the driver up again), and its frame is the one a fresh context draws, whatever
// the other view drew last.
TEST_F(BevelledTextGolden, DraftFrameOfAViewMadeAfterAnotherHasGone) {
    const std::string font = installedFont("dejavu/DejaVuSans.ttf");
    if (font.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    auto scene = bevelledTextScene(font);
    ASSERT_NE(scene, nullptr);
    auto cube = test::cubeScene();
    testing::internal::CaptureStdout();
    uint64_t left = 0;
    {
        DraftView other(cube.get(), 64, 48);
        other.view.drawState.lightingMode = 0;
        ASSERT_NE(other.gl.renderDraftFrame(other.view, {0, 0, 64, 48}, 32, true, true, true), nullptr);
        left = wgl::contextSerial(other.gl.draftContext());
    }
    DraftView d(scene.get(), 320, 240);
    ktPicture* frame = d.gl.renderDraftFrame(d.view, {0, 0, 320, 240}, 32, false, false, false);
    EXPECT_EQ(wgl::contextSerial(d.gl.draftContext()), left) << "the context the other view left";
    checkGolden(*frame, "draft-bevelled-text.png");
    testing::internal::GetCapturedStdout();
}

// Hi-Quality frames on a pbuffer at grids 1, 3 and 5: alpha from OpenGL, softer edges as the grid grows.
TEST_F(BevelledTextGolden, HiQualityFrames) {
    const std::string font = installedFont("dejavu/DejaVuSans.ttf");
    if (font.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    auto scene = bevelledTextScene(font);
    ASSERT_NE(scene, nullptr);
    testing::internal::CaptureStdout();
    DraftView d(scene.get(), 320, 240);
    for (int32_t grid : {1, 3, 5}) {
        ktPicture picture(320, 240, 32);
        HiQualitySettings s;
        s.aaGrid = grid;
        RenderControl control;
        ASSERT_EQ(renderHiQualityGL(d.gl, d.view, s, picture, true, false, control), kHiQualityDone);
        checkGolden(picture, "hiquality-bevelled-text-grid" + std::to_string(grid) + ".png");
    }
    testing::internal::GetCapturedStdout();
}

} // namespace
} // namespace qx
