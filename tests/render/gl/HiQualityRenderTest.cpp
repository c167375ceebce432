// The Hi-Quality OpenGL frame on each target, its aborts and failures, and the whole-frame reading of the passes.
#include "render/gl/HiQualityRender.h"
#include "render/control/RenderControl.h"
#include "render/gl/AccumBuffer.h"
#include "render/gl/GLSceneDrawing.h"
#include "render/gl/GLTargets.h"
#include "render/gl/GLViewTargets.h"
#include "render/gl/RenderBufferWindow.h"
#include "scene/ports/RenderViewPort.h"
#include "shapes/build/PreviewDrawing.h"
#include "tests/render/gl/GLTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace qx {
namespace {

class HiQuality : public test::GLFixture {
protected:
    void SetUp() override {
        test::GLFixture::SetUp();
        resetScreenMetrics();
        scene_ = test::cubeScene();
        view_.setScene(scene_.get(), 0);
        view_.drawState.lightingMode = 2;
    }
    void TearDown() override { resetScreenMetrics(); }

    int32_t render(ktPicture& picture, bool showWindow, int32_t grid = 2) {
        return render(picture, showWindow, grid, control_);
    }
    int32_t render(ktPicture& picture, bool showWindow, int32_t grid, RenderControl& control) {
        HiQualitySettings s;
        s.aaGrid = grid;
        return renderHiQualityGL(gl_, view_, s, picture, true, showWindow, control);
    }

    std::unique_ptr<SceneX> scene_;
    RenderViewPort view_;
    GLViewTargets gl_;
    RenderControl control_;
};

// Escape held at the polls the counter picks; Caps Lock never.
class CountedEscape : public RenderKeyState {
public:
    std::function<bool()> escape;
    bool isKeyDown(int32_t key) override { return key == kEscape && escape(); }
};

// Counted over the picture: pixels fully covered, partly covered (edges), and untouched.
struct Coverage {
    int32_t full = 0, partial = 0, empty = 0;
};
Coverage coverage(const ktPicture& p) {
    Coverage c;
    for (int32_t y = 0; y < p.height(); ++y)
        for (int32_t x = 0; x < p.width(); ++x) {
            const uint8_t a = p.pixel(x, y)[3];
            (a == 255 ? c.full : a == 0 ? c.empty : c.partial)++;
        }
    return c;
}

// Hidden render windows and pbuffers: no window, alpha from OpenGL's own 8 bits, edges partly covered.
TEST_F(HiQuality, PbufferTargetWithoutWindow) {
    ktPicture picture(64, 48, 32);
    ASSERT_EQ(render(picture, false), kHiQualityDone);
    EXPECT_EQ(gl_.renderBufferWindow(), nullptr);
    EXPECT_EQ(gl_.hiQualityBitmapContext(), nullptr);
    EXPECT_EQ(wgl::wglGetCurrentContext(), nullptr) << "no context stays current";
    const Coverage c = coverage(picture);
    EXPECT_GT(c.full, 100);
    EXPECT_GT(c.partial, 10) << "the jittered passes soften the edges";
    EXPECT_GT(c.empty, 100);
    const uint8_t* centre = picture.pixel(32, 24);
    EXPECT_GT(centre[2], 2 * centre[1]);
    const uint8_t* corner = picture.pixel(0, 0);
    EXPECT_EQ(corner[0] | corner[1] | corner[2], 0) << "background black while rendering";
    EXPECT_NEAR(view_.drawState.background.r, 0.9f, 1e-6) << "the view's background comes back";
}

// Frames of one size keep the pbuffer and its context, and come out the same as the first; another size makes a new
// one. The kept context is never left current.
TEST_F(HiQuality, PbufferIsKeptForTheNextFrameOfItsSize) {
    ktPicture first(64, 48, 32), second(64, 48, 32), other(40, 30, 32);
    ASSERT_EQ(render(first, false), kHiQualityDone);
    ASSERT_NE(gl_.hiQualityPbuffer(), nullptr);
    const wgl::HGLRC context = gl_.hiQualityPbuffer()->context();
    const PbufferTarget* kept = gl_.hiQualityPbuffer().get();
    ASSERT_EQ(render(second, false), kHiQualityDone);
    EXPECT_EQ(gl_.hiQualityPbuffer().get(), kept);
    EXPECT_EQ(gl_.hiQualityPbuffer()->context(), context);
    EXPECT_EQ(wgl::wglGetCurrentContext(), nullptr);
    for (int32_t y = 0; y < 48; ++y)
        ASSERT_EQ(std::memcmp(first.pixel(0, y), second.pixel(0, y), 64 * 4), 0) << "row " << y;
    ASSERT_EQ(render(other, false), kHiQualityDone);
    ASSERT_NE(gl_.hiQualityPbuffer(), nullptr);
    EXPECT_EQ(gl_.hiQualityPbuffer()->width(), 40);
    EXPECT_GT(coverage(other).full, 0);
}

TEST_F(HiQuality, WindowTargetWhenTheFrameFits) {
    ktPicture picture(64, 48, 32);
    ASSERT_EQ(render(picture, true), kHiQualityDone);
    ASSERT_NE(gl_.renderBufferWindow(), nullptr);
    const RenderBufferWindow& w = *gl_.renderBufferWindow();
    EXPECT_EQ(w.title(), "3D Quendrix OpenGL Render Buffer - Please Wait");
    EXPECT_FALSE(w.isVisible()) << "hidden again, kept for the next render";
    EXPECT_EQ(w.openCount(), 1);
    EXPECT_EQ(w.clientRect().width(), 64);
    EXPECT_EQ(w.clientRect().right, 1920 - 2 * 3);
    EXPECT_NE(gl_.hiQualityWindowContext(), nullptr);
    EXPECT_GT(coverage(picture).full, 100);
    EXPECT_GT(coverage(picture).partial, 10);

    ASSERT_EQ(render(picture, true), kHiQualityDone);
    EXPECT_EQ(gl_.renderBufferWindow()->openCount(), 2) << "the same window";
}

// Too large for the work area: the bitmap context on the picture itself, alpha from depth.
TEST_F(HiQuality, BitmapTargetWhenTheFrameDoesNotFit) {
    screenMetrics().workArea = {0, 0, 50, 50};
    ktPicture picture(64, 48, 32);
    ASSERT_EQ(render(picture, true), kHiQualityDone);
    EXPECT_EQ(gl_.renderBufferWindow(), nullptr);
    EXPECT_NE(gl_.hiQualityBitmapContext(), nullptr);
    const Coverage c = coverage(picture);
    EXPECT_GT(c.full, 100);
    EXPECT_GT(c.partial, 10);
    EXPECT_GT(c.empty, 100);
}

// A final render starts: the meshes built for it take the best tiles and edge meshing, even after a preview.
TEST_F(HiQuality, AFinalRenderEndsThePreviewDrawing) {
    setPreviewDrawing(true);
    ktPicture picture(16, 16, 32);
    EXPECT_EQ(render(picture, false), kHiQualityDone);
    EXPECT_FALSE(previewDrawing());
    resetPreviewDrawing();
}

// A host frame takes OpenGL's rows in the order they are read, bottom row first; a picture of the Set-Up window
// takes them in reverse. The camera looks above the cube, so the cube is in the lower half of the image.
TEST_F(HiQuality, HostFrameRowsAsReadSetUpPictureReversed) {
    CameraX* camera = scene_->findCamera("dflt_cam");
    camera->setEye(Vector3(0, 40, 200));
    camera->setTarget(Vector3(0, 40, 0));
    for (bool showWindow : {false, true}) {
        for (bool hostFrame : {true, false}) {
            ktPicture picture(32, 32, 32);
            HiQualitySettings s;
            s.aaGrid = 1;
            ASSERT_EQ(renderHiQualityGL(gl_, view_, s, picture, hostFrame, showWindow, control_), kHiQualityDone);
            int32_t firstRows = 0, lastRows = 0;
            for (int32_t y = 0; y < 32; ++y)
                for (int32_t x = 0; x < 32; ++x)
                    if (picture.pixel(x, y)[3] == 255) ++(y < 16 ? firstRows : lastRows);
            const bool cubeInFirstRows = firstRows > 0 && lastRows == 0;
            const bool cubeInLastRows = lastRows > 0 && firstRows == 0;
            EXPECT_EQ(cubeInFirstRows, hostFrame) << firstRows << " / " << lastRows << ", window " << showWindow;
            EXPECT_EQ(cubeInLastRows, !hostFrame) << firstRows << " / " << lastRows << ", window " << showWindow;
        }
    }
}

TEST_F(HiQuality, EmptyPictureOrNoCameraFails) {
    ktPicture empty(0, 0, 32);
    EXPECT_EQ(render(empty, false), kHiQualityFailed);
    scene_->findCamera("dflt_cam")->rename("elsewhere");
    new LightX(scene_.get(), "another");
    ktPicture picture(16, 16, 32);
    // A camera of another name still draws; a scene without any does not.
    EXPECT_EQ(render(picture, false), kHiQualityDone);
    delete scene_->findCamera("elsewhere");
    EXPECT_EQ(render(picture, false), kHiQualityFailed);
    EXPECT_FALSE(control_.stoppedEarly());
}

// The key stops the render between passes with the standard allocation exception; seen only inside a pass, the
// render ends as cancelled. The host's callback in force stops it as well.
TEST_F(HiQuality, AbortsBetweenAndInsidePasses) {
    ktPicture picture(16, 16, 32);
    int32_t polls = 0;
    CountedEscape keys;
    keys.escape = [&] { return ++polls == 3; }; // after the two polls before the passes
    RenderControl atFirstPassPoll(&keys);
    EXPECT_THROW(render(picture, false, 2, atFirstPassPoll), std::bad_alloc);
    EXPECT_TRUE(atFirstPassPoll.stoppedEarly());
    EXPECT_FALSE(atFirstPassPoll.aborted()) << "a key is no abort with a code";
    EXPECT_EQ(wgl::wglGetCurrentContext(), nullptr);

    struct HostStop {
        RenderControl control;
        int32_t polls = 0;
    } insidePass;
    insidePass.control.setProgress(
        [](void* context, int32_t, int32_t) {
            auto* h = static_cast<HostStop*>(context);
            if (++h->polls == 4) h->control.abort(7); // the object poll of the first pass
        },
        &insidePass);
    EXPECT_EQ(render(picture, false, 2, insidePass.control), kHiQualityCancelled);
    EXPECT_TRUE(insidePass.control.stoppedEarly());
    EXPECT_EQ(insidePass.control.abortResultCode(), 7);

    polls = 0;
    keys.escape = [&] { return ++polls == 1; };
    RenderControl beforeAll(&keys);
    EXPECT_EQ(render(picture, false, 2, beforeAll), kHiQualityCancelled);

    EXPECT_EQ(render(picture, false, 2), kHiQualityDone);
    EXPECT_FALSE(control_.stoppedEarly());
}

// One read of the whole frame per pass gives the bytes the row-by-row reads give, with alpha from depth too.
TEST_F(HiQuality, WholeFrameReadingEqualsRowByRow) {
    for (bool bitmap : {false, true}) {
        test::BitmapTarget target(40, 30);
        std::unique_ptr<PbufferTarget> pbuffer;
        ktPicture dummy(40, 30, 32);
        if (!bitmap) {
            bool ok = false;
            pbuffer = std::make_unique<PbufferTarget>(dummy, ok);
            ASSERT_TRUE(ok && pbuffer->makeCurrent());
        }
        GLDrawState state;
        state.lightingMode = 2;
        state.viewportWidth = 40;
        state.viewportHeight = 30;
        glViewport(0, 0, 40, 30);
        std::vector<uint8_t> a(40 * 30 * 4), b(40 * 30 * 4);
        GLAccumBuffer whole(40, 160, 30, a.data()), rows(40, 160, 30, b.data());
        whole.beginPasses();
        rows.beginPasses();
        EXPECT_EQ(whole.alphaFromDepth(), bitmap);
        for (int32_t pass = 0; pass < 2; ++pass) {
            state.jitterX = pass * 0.5;
            ASSERT_EQ(drawScene(*scene_, state, nullptr, nullptr), kDrawn);
            whole.accumulate();
            rows.accumulateRowByRow();
        }
        whole.resolve(false);
        rows.resolve(false);
        EXPECT_EQ(a, b) << (bitmap ? "bitmap" : "pbuffer");
        wgl::wglMakeCurrent(nullptr, nullptr);
    }
}

} // namespace
} // namespace qx
