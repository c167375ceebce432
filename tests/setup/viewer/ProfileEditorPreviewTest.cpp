// The profile preview drawn from the editor's own state: split points at the positions of their interval sets, and
// the hover point of a press on an outline where the editor puts it, gone after the release.
#include "platform/gl/Wgl.h"
#include "render/gl/GLViewTargets.h"
#include "scene/ports/RenderViewPort.h"
#include "setup/viewer/ProfileEditor.h"
#include "tests/setup/kit/ProfileViewFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qx {
namespace {

class ProfileEditorPreview : public testing::Test {
protected:
    static constexpr int32_t kW = test::ProfileView::kWidth, kH = test::ProfileView::kHeight;

    void SetUp() override {
        if (!wgl::driverAvailable()) GTEST_SKIP() << "no EGL surfaceless driver";
        ASSERT_TRUE(v.ready()) << "the edge library or the Illustrator fixture is missing";
        editor = std::make_unique<ProfileEditor>(v.camera, test::ProfileView::view());
        editor->setStyle(v.style);
        view.setScene(v.scene.get(), 0);
        gl.profileEditor = &editor->drawState();
    }

    void draw() {
        frame.assign(static_cast<size_t>(kW) * kH * 4, 0);
        GLWindowSurface window{1, {frame.data(), kW, kH, kW * 4, 32}, 32};
        gl.drawPreview(view, window, 3);
    }
    // Mark-red pixels (the arrowheads of split points) in a box beside a view point: the outside edge's arrowheads
    // point away from the middle, to the left of the mirrored outline.
    int32_t redLeftOf(const Point2& p) const {
        double x, y;
        test::ProfileView::pixelOf(p, x, y);
        const int32_t cx = static_cast<int32_t>(std::lround(x));
        const int32_t cy = kH - 1 - static_cast<int32_t>(std::lround(y)); // rows of the frame count upward
        int32_t n = 0;
        for (int32_t py = cy - 6; py <= cy + 6; ++py)
            for (int32_t px = cx - 20; px <= cx + 2; ++px) {
                const uint8_t* c = &frame[(static_cast<size_t>(py) * kW + px) * 4];
                n += c[2] > 200 && c[1] > 30 && c[1] < 80 && c[0] < 30;
            }
        return n;
    }
    void press(const Point2& p) {
        double x, y;
        test::ProfileView::pixelOf(p, x, y);
        editor->mouseDown(x, y, 0);
    }

    test::ProfileView v;
    std::unique_ptr<ProfileEditor> editor;
    RenderViewPort view;
    GLViewTargets gl;
    std::vector<uint8_t> frame;
};

// On the bevel's straight part, at y: the position of a split point and its view point.
double bevelT(double y) {
    return (std::sqrt(200.0) + y - 10) / (80 + 2 * std::sqrt(200.0));
}

TEST_F(ProfileEditorPreview, SplitPointsAndTheHoverPointShowWhereTheEditorSays) {
    const Point2 split = test::ProfileView::outside(10, 40), hover = test::ProfileView::outside(10, 70);
    draw();
    EXPECT_EQ(redLeftOf(split), 0) << "no split yet";
    EXPECT_EQ(redLeftOf(hover), 0);

    test::ProfileView::splitSet(v.outsideSet(), bevelT(40), 1, 2);
    draw();
    EXPECT_GT(redLeftOf(split), 15) << "the split point's arrowhead";
    EXPECT_EQ(redLeftOf(hover), 0);

    press(hover);
    ASSERT_NE(editor->displayFlags() & ProfileEditorState::kHoverPoint, 0);
    ASSERT_NEAR(editor->drawState().pointerT, bevelT(70), 1e-9);
    draw();
    EXPECT_GT(redLeftOf(hover), 15) << "the hover point where a click would split";
    EXPECT_GT(redLeftOf(split), 15);

    // Hidden split points take their arrowheads with them; the release ends the hover (and adds the split).
    editor->setSplitsShown(false);
    draw();
    EXPECT_EQ(redLeftOf(split), 0);
    editor->setSplitsShown(true);
    editor->mouseUp();
    draw();
    EXPECT_EQ(editor->displayFlags() & ProfileEditorState::kHoverPoint, 0);
    EXPECT_GT(redLeftOf(hover), 15) << "now a split point";
    EXPECT_EQ(v.outsideSet().count(), 3);
}

} // namespace
} // namespace qx
