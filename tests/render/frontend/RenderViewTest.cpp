/*
 * Checks RenderView from its defaults to finished pictures. The first tests need no scene: they
 * cover settings, the numbered anti-alias levels and size units. The later ones build a small
 * scene, render it through a RenderControl, and read pixels from the view's own result or from a
 * ktPicture. They also pin down what a render leaves behind: settings are put back after rendering
 * to a picture, and setting a scene discards the last result. The last test goes through the
 * installed port maker.
 */
#include "render/frontend/RenderView.h"
#include "render/control/RenderControl.h"
#include "scene/core/Diagnostics.h"
#include "scene/ports/ImageCache.h"
#include "scene/ports/ktPicture.h"
#include "tests/render/RenderTestScene.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(RenderView, DefaultsAndMethod) {
    RenderView view;
    EXPECT_EQ(view.method, RenderViewPort::kSoftware);
    const RenderSettings& s = view.settings;
    EXPECT_EQ(s.flags, 8);
    EXPECT_EQ(s.width, 320.0);
    EXPECT_EQ(s.height, 240.0);
    EXPECT_EQ(s.dotsPerInch, 72.0);
    EXPECT_EQ(s.alphaMode, 4);
    EXPECT_EQ(s.bitsPerChannel, 8);
    EXPECT_EQ(s.aaGrid, 3);
    EXPECT_EQ(s.maxTileArea, 10000);
    EXPECT_EQ(s.meshQuality, 1);
    EXPECT_EQ(s.blurMode, 0);
    EXPECT_FLOAT_EQ(s.blurRadius, 2.5f);
    EXPECT_FLOAT_EQ(s.blurParameter, 1.0f);
    EXPECT_EQ(s.shadowMapSize, 512);
    EXPECT_EQ(s.cutBehindOpaque, 1);
    EXPECT_EQ(s.unpremultiply, 1);
    EXPECT_EQ(s.targetAspect, 0.0);
    // Grid 3 without blur is level 6; the default radius of 2.5 matches no level but is not looked
    // at while blurMode is 0.
    EXPECT_EQ(view.antiAliasLevelFromSettings(), 6);
    EXPECT_EQ(view.getAntiAliasLevel(), 6);
    EXPECT_EQ(view.result(), nullptr);
    // Starting from 9 shows that a failed getPixel writes zeros instead of leaving the values
    // alone.
    uint8_t r = 9, g = 9, b = 9, a = 9;
    EXPECT_FALSE(view.getPixel(0, 0, r, g, b, a));
    EXPECT_EQ(r + g + b + a, 0);
}

TEST(RenderView, AntiAliasLevelsBothWays) {
    RenderView view;
    // The seventeen levels: grid, blur, radius and the menu's text.
    struct Level {
        int32_t grid, blurMode;
        float radius;
        const char* text;
    } levels[17] = {
        {1, 0, 0.0f, "No AntiAliasing"}, {2, 0, 0.0f, "2x2"}, {2, 1, 0.6f, "2x2 +0.6"}, {2, 1, 1.0f, "2x2 +1.0"},
        {2, 1, 1.5f, "2x2 +1.5"},        {3, 0, 0.0f, "3x3"}, {3, 1, 0.6f, "3x3 +0.6"}, {3, 1, 1.0f, "3x3 +1.0"},
        {3, 1, 1.5f, "3x3 +1.5"},        {4, 0, 0.0f, "4x4"}, {4, 1, 0.6f, "4x4 +0.6"}, {4, 1, 1.0f, "4x4 +1.0"},
        {4, 1, 1.5f, "4x4 +1.5"},        {5, 0, 0.0f, "5x5"}, {5, 1, 0.6f, "5x5 +0.6"}, {5, 1, 1.0f, "5x5 +1.0"},
        {5, 1, 1.5f, "5x5 +1.5"},
    };
    for (int32_t level = 1; level <= 17; ++level) {
        const Level& want = levels[level - 1];
        // Made non-zero each time, so that the 0 checked below must come from setAntiAliasLevel.
        view.settings.blurParameter = 1.0f;
        view.setAntiAliasLevel(level);
        EXPECT_EQ(view.settings.aaGrid, want.grid) << level;
        EXPECT_EQ(view.settings.blurMode, want.blurMode) << level;
        EXPECT_FLOAT_EQ(view.settings.blurRadius, want.radius) << level;
        EXPECT_EQ(view.settings.blurParameter, 0.0f);
        EXPECT_EQ(view.antiAliasLevelFromSettings(), level);
        EXPECT_EQ(view.getAntiAliasLevel(), level);
        EXPECT_STREQ(antiAliasLevelEntry(level).menuText, want.text);
    }
    // Levels outside 1 to 17 fall back to level 1 instead of indexing past the table.
    for (int32_t level : {0, 18, -3, 256}) {
        view.setAntiAliasLevel(level);
        EXPECT_EQ(view.settings.aaGrid, 1) << level;
        EXPECT_EQ(view.settings.blurMode, 0);
        EXPECT_EQ(view.antiAliasLevelFromSettings(), 1);
    }
    // A radius need only be near a level's own: 1.509 is 0.009 off 1.5 and still gives level 5,
    // while 0.62 is 0.02 off 0.6 and falls to level 1.
    struct Radius {
        float radius;
        int32_t level;
    } radii[] = {{0.605f, 3}, {0.62f, 1}, {0.995f, 4}, {1.509f, 5}, {2.5f, 1}};
    for (const Radius& r : radii) {
        view.settings.aaGrid = 2;
        view.settings.blurMode = 1;
        view.settings.blurRadius = r.radius;
        EXPECT_EQ(view.antiAliasLevelFromSettings(), r.level) << r.radius;
    }
    // No level has a grid of 6, so this too reads back as level 1.
    view.settings.aaGrid = 6;
    view.settings.blurMode = 0;
    EXPECT_EQ(view.antiAliasLevelFromSettings(), 1);
}

// Unit 2 is inches and 3 millimetres; 0, 1 and the unknown 5 count as pixels. Two inches at 150
// dpi are 300 pixels, or 50.8 mm. A converted pixel size is raised to at least 1, so 0.5 becomes
// 1.0, but the separate pixel outputs keep 0.5, and equal units leave even 0.25 alone.
TEST(RenderView, RenderSizeUnits) {
    struct Case {
        int32_t from, to;
        double dpi, w, h;
        double wantW, wantH, pixelW, pixelH;
    } cases[] = {
        {0, 2, 72, 300, 200, 300.0 / 72, 200.0 / 72, 300, 200},
        {1, 0, 72, 0.5, 10, 1.0, 10, 0.5, 10},
        {2, 3, 150, 2, 1, 50.8, 25.4, 300, 150},
        {3, 1, 72, 25.4, 50.8, 72.0, 144.0, 72, 144},
        {0, 0, 72, 0.25, 3, 0.25, 3, 0.25, 3},
        {5, 0, 72, 0.5, 30, 1.0, 30, 0.5, 30},
    };
    for (const Case& c : cases) {
        double w = c.w, h = c.h, pw = 0, ph = 0;
        RenderView::convertRenderSizeUnits(c.from, c.to, c.dpi, w, h, pw, ph);
        EXPECT_NEAR(w, c.wantW, 1e-9) << c.from << "->" << c.to;
        EXPECT_NEAR(h, c.wantH, 1e-9);
        EXPECT_NEAR(pw, c.pixelW, 1e-9);
        EXPECT_NEAR(ph, c.pixelH, 1e-9);
    }
}

// A Hi-Quality render stopped at its first poll gives no picture, so a caller never shows a part-drawn frame as the
// result; the same render left alone gives one.
TEST(RenderView, AStoppedHiQualityRenderGivesNoPicture) {
    SceneX scene;
    test::addCamera(scene);
    RenderView view;
    view.setScene(&scene, 0);
    view.method = RenderViewPort::kHiQualityGL;
    DiagnosticsCapture quiet;
    RenderControl stopped;
    // A lambda passed as a plain function pointer cannot capture, so the control reaches it as the
    // context.
    stopped.setProgress([](void* context, int32_t, int32_t) { static_cast<RenderControl*>(context)->abort(7); },
                        &stopped);
    EXPECT_EQ(view.renderToPicture(stopped, 40, 30, true, false), nullptr);
    RenderControl control;
    std::unique_ptr<ktPicture> picture = view.renderToPicture(control, 40, 30, true, false);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isValid());
}

TEST(RenderView, FittedPictureShowsTheBackgroundWhereNothingWasRendered) {
    SceneX scene;
    test::addCamera(scene);
    RenderView view;
    view.setScene(&scene, 0);
    view.setBackgroundColour(ColorRGBA(0.2f, 0.4f, 1.0f, 1.0f));
    // Level 9 and the 320 x 240 size both differ from what this picture needs or from the
    // defaults, so the checks at the end can tell restored settings from reset ones.
    view.setAntiAliasLevel(9);
    DiagnosticsCapture quiet;
    RenderControl control;
    std::unique_ptr<ktPicture> picture = view.renderToPicture(control, 100, 100, true, false);
    ASSERT_TRUE(picture->isValid());
    // 320 x 240 fitted into 100 x 100 is 100 x 75, placed 12 rows down.
    for (int32_t y = 0; y < 100; ++y) {
        const uint8_t* p = picture->pixel(50, y);
        // The 25 spare rows split into 12 above and 13 below, so rows 12 to 86 are the 75 rendered
        // ones. Bytes run blue, green, red, alpha: 0.4 x 255 = 102 for green and 0.2 x 255 = 51
        // for red.
        const bool inside = y >= 12 && y < 87;
        EXPECT_EQ(p[3], inside ? 255 : 0) << y;
        if (inside) {
            EXPECT_EQ(p[0], 255); // blue
            EXPECT_EQ(p[1], 102);
            EXPECT_EQ(p[2], 51);
        }
    }
    // Everything is restored.
    EXPECT_EQ(view.settings.width, 320.0);
    EXPECT_EQ(view.settings.height, 240.0);
    EXPECT_EQ(view.antiAliasLevelFromSettings(), 9);
    EXPECT_EQ(view.settings.targetAspect, 0.0);
    EXPECT_EQ(view.result(), nullptr);
}

TEST(RenderView, RenderLargerThanThePictureIsCut) {
    SceneX scene;
    test::addCamera(scene);
    test::addFace(scene, "face", {{-100, -100, -20}, {100, -100, -20}, {100, 100, -20}, {-100, 100, -20}});
    RenderView view;
    view.setScene(&scene, 0);
    view.setRenderSize(64, 48);
    view.setAntiAliasLevel(1);
    // The frame of 64 x 48 is larger than this picture both ways, so copying must stop at 16
    // columns and 8 rows.
    ktPicture picture(16, 8, 32);
    DiagnosticsCapture quiet;
    RenderControl control;
    view.renderSoftwareToPicture(control, picture, false);
    // The face covers the whole view: every pixel of the picture was written, and nothing outside it.
    EXPECT_EQ(picture.pixel(15, 7)[3], 255);
    EXPECT_EQ(picture.pixel(0, 0)[3], 255);
}

// In a 4 x 4 result (3, 3) is the last pixel and x = 4 is refused. Passing the same scene again
// still drops the result.
TEST(RenderView, SetSceneDropsTheLastResult) {
    SceneX scene;
    test::addCamera(scene);
    RenderView view;
    view.setScene(&scene, 0);
    view.setRenderSize(4, 4);
    DiagnosticsCapture quiet;
    RenderControl control;
    ASSERT_NE(view.renderSoftware(control, false, false, false, false), nullptr);
    uint8_t r, g, b, a;
    EXPECT_TRUE(view.getPixel(3, 3, r, g, b, a));
    EXPECT_FALSE(view.getPixel(4, 0, r, g, b, a));
    view.setScene(&scene, 0);
    EXPECT_EQ(view.result(), nullptr);
}

TEST(RenderView, InstallsItselfAsTheDocumentsView) {
    installRenderPorts();
    std::unique_ptr<RenderViewPort> made = makeRenderView();
    EXPECT_NE(dynamic_cast<RenderView*>(made.get()), nullptr);
    // Level 7 is grid 3 with a 0.6 blur; setting it through the port shows that the base interface
    // reaches the same settings.
    made->setAntiAliasLevel(7);
    EXPECT_EQ(made->settings.aaGrid, 3);
    EXPECT_EQ(made->settings.blurMode, 1);
    // The maker and the image cache are set for the whole process, so both are cleared to keep
    // them out of later tests.
    setRenderViewMaker(nullptr);
    setImageCache(nullptr);
}

} // namespace
} // namespace qx
