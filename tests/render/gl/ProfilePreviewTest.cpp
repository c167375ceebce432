// The material set-up view: labels, outlines and markers at the places the layout computes.
#include "render/gl/ProfilePreview.h"
#include "render/gl/GLViewTargets.h"
#include "render/gl/ProfilePreviewImages.h"
#include "scene/doc/DefaultScene.h"
#include "scene/profile/Curve2.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/profile/InputProfile2.h"
#include "scene/profile/Profile.h"
#include "scene/profile/ProfileProperty.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/ShapeClasses.h"
#include "tests/render/gl/GLTestSupport.h"
#include "tests/render/gl/PngFiles.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace qx {
namespace {

TEST(ProfilePreviewImages, SizesAndColours) {
    struct Case {
        PreviewLabel label;
        int32_t w, h;
    } cases[] = {{PreviewLabel::kHoles, 10, 57},
                 {PreviewLabel::kOutside, 10, 81},
                 {PreviewLabel::kBack, 35, 9},
                 {PreviewLabel::kFront, 46, 9}};
    for (const Case& c : cases) {
        const PreviewImage& image = previewLabel(c.label);
        EXPECT_EQ(image.width, c.w);
        EXPECT_EQ(image.height, c.h);
        int32_t ink = 0;
        for (size_t i = 0; i < image.rgb.size(); i += 3) {
            EXPECT_TRUE(image.rgb[i] == 255 || (image.rgb[i] >= 189 && image.rgb[i] <= 238));
            ink += image.rgb[i] == 189;
        }
        EXPECT_GT(ink, 20);
    }
    for (int32_t m = -1; m <= 6; ++m) {
        const PreviewImage& marker = materialMarker(m);
        ASSERT_EQ(marker.width, kMarkerSide);
        const uint8_t* side = marker.at(3, 6);
        const bool green = m >= 0 && m <= 5;
        EXPECT_EQ(side[1] > side[0], green) << m;
        EXPECT_EQ(marker.at(0, 0)[0], 255) << "a white square around the button";
    }
    EXPECT_EQ(materialMarker(-1).at(6, 6)[0], 0) << "the cross";
}

class ProfilePreview : public test::GLFixture {
protected:
    static constexpr int32_t kSide = 200;
    // One window pixel is s = 150 / 200 profile units; the view is centred on (-16.5, 50).
    static constexpr double kS = 0.75;

    static void SetUpTestSuite() {
        registerShapeClasses();
        if (edgeLibraryScene() == nullptr) {
            EXPECT_EQ(loadEdgeLibrary(), 0);
        }
    }
    void SetUp() override {
        test::GLFixture::SetUp();
        if (IsSkipped()) return;
        scene_ = createDefaultScene("profiles", true);
        CameraX* camera = scene_->findCamera("profile_cam");
        camera->setMode(CameraBase::kLookAt);
        camera->setEye(Vector3(-16.5, 50, 100));
        camera->setTarget(Vector3(-16.5, 50, 0));
        camera->setProjection(CameraBase::kOrthographic);
        camera->setOrthoWidth(150);
        camera->setAspect(1);
        view_.setScene(scene_.get(), 0);
        style_ = static_cast<ObjectXStyle*>(scene_->findObjectStyle("defaultObjXStyle"));
        ASSERT_NE(style_, nullptr);
        gl_.profileEditor = &editor_;
    }

    // The window's pixels (bottom row first).
    std::vector<uint8_t> draw() {
        std::vector<uint8_t> frame(kSide * kSide * 4, 0);
        GLWindowSurface window{1, {frame.data(), kSide, kSide, kSide * 4, 32}, 32};
        gl_.drawPreview(view_, window, 3);
        return frame;
    }
    // The window pixel of a profile point.
    static void pixelOf(double x, double y, int32_t& px, int32_t& py) {
        px = static_cast<int32_t>((x + 16.5 + 75) / kS);
        py = static_cast<int32_t>((y - 50 + 75) / kS);
    }
    static const uint8_t* at(const std::vector<uint8_t>& f, int32_t x, int32_t y) {
        return &f[(static_cast<size_t>(y) * kSide + x) * 4];
    }

    std::unique_ptr<SceneX> scene_;
    RenderViewPort view_;
    GLViewTargets gl_;
    ProfileEditorState editor_;
    ObjectXStyle* style_ = nullptr;
};

TEST_F(ProfilePreview, WithoutAStyleOnlyTheBackground) {
    view_.drawState.lightingMode = 2;
    const std::vector<uint8_t> f = draw();
    for (size_t i = 0; i < f.size(); i += 4) ASSERT_NEAR(f[i + 2], 230, 1);
    EXPECT_EQ(view_.drawState.lightingMode, 2) << "restored";
}

// The front cap's marker: its lower-left corner at (-16.5 - 6.5s, -16s); green for a material, the red cross for
// none. The labels and the guides are drawn around the profiles.
TEST_F(ProfilePreview, CapMarkersAndLabelsWhereTheLayoutPutsThem) {
    editor_.style = style_;
    editor_.displayFlags = ProfileEditorState::kSplitMarkers;
    int32_t x = 0, y = 0;
    pixelOf(-16.5 - 6.5 * kS, -16 * kS, x, y);
    // Greener or redder pixels in the marker's square (a pixel of slack for the raster position's rounding).
    auto tint = [&](const std::vector<uint8_t>& f) {
        int32_t green = 0, red = 0;
        for (int32_t dy = -1; dy <= kMarkerSide; ++dy)
            for (int32_t dx = -1; dx <= kMarkerSide; ++dx) {
                const uint8_t* p = at(f, x + dx, y + dy);
                green += p[1] > 2 * p[2] && p[1] > 100;
                red += p[2] > 2 * p[1] && p[2] > 100;
            }
        return green - red;
    };
    style_->setFrontMtlidx(2);
    std::vector<uint8_t> f = draw();
    EXPECT_GT(tint(f), 40) << "green";
    style_->setFrontMtlidx(-1);
    f = draw();
    EXPECT_LT(tint(f), -40) << "red";

    // The holes label's corner at (-14s, 50 - 29s): light grey letters.
    pixelOf(-14 * kS, 50 - 29 * kS, x, y);
    int32_t grey = 0;
    for (int32_t dy = 0; dy < 57; ++dy)
        for (int32_t dx = 0; dx < 10; ++dx) grey += at(f, x + dx, y + dy)[0] == 189;
    EXPECT_GT(grey, 20);
    // The solid black line at y = 0 between x = -2 and -31.
    pixelOf(-10, 0, x, y);
    bool black = false;
    for (int32_t dy = -1; dy <= 1; ++dy) black |= at(f, x, y + dy)[0] == 0;
    EXPECT_TRUE(black);
}

// Interval markers sit 9.5s inside the middle of their stretch; material -1 shows the red cross. While the hole
// properties track the outside ones, the hole side draws no markers of its own.
TEST_F(ProfilePreview, IntervalMarkersFollowTheirMaterial) {
    editor_.style = style_;
    editor_.displayFlags = ProfileEditorState::kSplitMarkers;
    auto count = [](const std::vector<uint8_t>& f, bool green) {
        int32_t n = 0;
        for (size_t i = 0; i < f.size(); i += 4) {
            const uint8_t b = f[i], g = f[i + 1], r = f[i + 2];
            n += green ? (g > 150 && r < 70 && b < 70) : (r > 150 && g < 70 && b < 70 && r != 255);
        }
        return n;
    };
    Array<MtlInterval> list;
    list.append(MtlInterval(0, 1, 3));
    style_->setPerimIntervals(-1, list);
    const std::vector<uint8_t> green = draw();
    list[0].material = -1;
    style_->setPerimIntervals(-1, list);
    const std::vector<uint8_t> red = draw();
    EXPECT_GT(count(green, true), count(red, true));
    EXPECT_GT(count(red, false), count(green, false));
}

// The view with handles and materials shown: intervals of materials 1 and 6, no material on the front cap.
TEST_F(ProfilePreview, Golden) {
    editor_.style = style_;
    editor_.displayFlags = ProfileEditorState::kSplitHandles | ProfileEditorState::kSplitMarkers;
    Array<MtlInterval> list;
    list.append(MtlInterval(0, 0.5, 0));
    list.append(MtlInterval(0.5, 1, 5));
    style_->setPerimIntervals(-1, list);
    style_->setFrontMtlidx(-1);
    style_->setTrackProperties(0);
    const std::vector<uint8_t> f = draw();
    test::expectGolden(test::imageFromBottomUp(f.data(), kSide, kSide, kSide * 4, true), "profile-preview.png");
}

// While the hole properties track the outside ones, the hole side is dashed and half intense, without handles.
TEST_F(ProfilePreview, TrackedHoleSideHasNoHandles) {
    editor_.style = style_;
    editor_.displayFlags = ProfileEditorState::kSplitHandles;
    auto handles = [](const std::vector<uint8_t>& f) {
        int32_t n = 0;
        for (size_t i = 0; i < f.size(); i += 4) n += f[i] == 255 && f[i + 1] > 60 && f[i + 1] < 90 && f[i + 2] == 0;
        return n;
    };
    auto halfGrey = [](const std::vector<uint8_t>& f) {
        int32_t n = 0;
        for (size_t i = 0; i < f.size(); i += 4) n += f[i] == 0 && f[i + 1] == 0 && f[i + 2] == 0;
        return n;
    };
    style_->setTrackProperties(1);
    const std::vector<uint8_t> tracked = draw();
    style_->setTrackProperties(0);
    const std::vector<uint8_t> own = draw();
    EXPECT_GT(handles(tracked), 0) << "the outside side's handles";
    EXPECT_GT(handles(own), handles(tracked)) << "the hole side's handles join them";
    EXPECT_GT(halfGrey(own), halfGrey(tracked)) << "a full, solid hole outline instead of a dashed grey one";
}

// The stretch a dragged material would cover (the hit interval, or with a break dragged the intervals either side of
// it) is drawn along its own outline: the curve at 32 even steps of the parameter, one strip of 32 lines whose ends
// are the outline's points at the stretch's two ends exactly, whatever the flattened outline's corners are. The
// interval from 0.2 to 0.9 is one whose end a step of (0.9 - 0.2) from 0.2 misses by a rounding.
TEST_F(ProfilePreview, AHighlightedStretchIsTheCurveAtThirtyTwoStepsWithExactEnds) {
    Array<MtlInterval> list;
    list.append(MtlInterval(0, 0.2, 0));
    list.append(MtlInterval(0.2, 0.9, 1));
    list.append(MtlInterval(0.9, 1, 2));
    style_->setPerimIntervals(-1, list);
    Profile* outside = style_->perimProfile();
    ASSERT_NE(outside, nullptr);
    ASSERT_NE(outside->sourceCurves(), nullptr);
    ASSERT_GT(outside->sourceCurves()->curveCount(), 0);
    const CompositeCurve2& curve = outside->sourceCurves()->curve(0);
    editor_.style = style_;
    editor_.faceHit = ProfileEditorState::kIntervalMarker;
    editor_.outline = 0;
    editor_.index = 1;

    constexpr int32_t kSteps = 32;
    constexpr double kPixel = 2; // window pixels per profile unit below
    struct Case {
        int32_t highlight;
        double a, b;
    };
    const std::vector<Case> cases = {{1, 0.2, 0.9}, {2, 0.0, 0.9}};
    test::eachCase(cases, [&](const Case& c) {
        Point2 n;
        const Point2 start = curve.evaluate(c.a, &n), end = curve.evaluate(c.b, &n);
        const std::vector<Point2> points = highlightedStretch(curve, c.a, c.b);
        ASSERT_EQ(points.size(), size_t{kSteps + 1});
        EXPECT_EQ(points.front().x, start.x);
        EXPECT_EQ(points.front().y, start.y);
        EXPECT_EQ(points.back().x, end.x) << "the outline's own point at the stretch's end";
        EXPECT_EQ(points.back().y, end.y);
        for (int32_t i = 1; i < kSteps; ++i) {
            const Point2 on = curve.evaluate(c.a + (c.b - c.a) * i / kSteps, &n);
            EXPECT_NEAR(points[static_cast<size_t>(i)].x, on.x, 1e-9) << i;
            EXPECT_NEAR(points[static_cast<size_t>(i)].y, on.y, 1e-9) << i;
        }

        // Drawn (outside side: mirrored to x = -33 - x): lines as OpenGL's feedback gives them, in window pixels of
        // an orthographic view with the profile's origin at (100, 50).
        test::BitmapTarget target(200, 300);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-100 / kPixel, 100 / kPixel, -50 / kPixel, 250 / kPixel, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        std::vector<GLfloat> feedback(4096);
        glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_3D, feedback.data());
        glRenderMode(GL_FEEDBACK);
        drawMaterialMarker(outside, editor_, Point2(-10, 50), 1, c.highlight, kSideOutside | kSideFullColour);
        const GLint used = glRenderMode(GL_RENDER);
        ASSERT_GT(used, 0);
        std::vector<Point2> strip;
        int32_t lines = 0;
        for (GLint i = 0; i < used;) {
            const GLint token = static_cast<GLint>(feedback[static_cast<size_t>(i)]);
            if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
                const Point2 from(feedback[static_cast<size_t>(i) + 1], feedback[static_cast<size_t>(i) + 2]);
                const Point2 to(feedback[static_cast<size_t>(i) + 4], feedback[static_cast<size_t>(i) + 5]);
                if (lines == 0) strip.push_back(from);
                EXPECT_NEAR(from.x, strip.back().x, 1e-3) << "line " << lines << " starts where the last ended";
                EXPECT_NEAR(from.y, strip.back().y, 1e-3) << "line " << lines;
                strip.push_back(to);
                ++lines;
                i += 7;
            } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                       token == GL_COPY_PIXEL_TOKEN) {
                i += 4;
            } else if (token == GL_PASS_THROUGH_TOKEN) {
                i += 2;
            } else {
                FAIL() << "feedback token " << token;
            }
        }
        ASSERT_EQ(lines, kSteps);
        for (size_t i = 0; i < strip.size(); ++i) {
            EXPECT_NEAR(strip[i].x, 100 + kPixel * (-33 - points[i].x), 1e-3) << i;
            EXPECT_NEAR(strip[i].y, 50 + kPixel * points[i].y, 1e-3) << i;
        }
    });
}

} // namespace
} // namespace qx
