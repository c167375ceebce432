// Golden 160 x 120 frames of the software renderer, compared with PNG files a person has looked at. Set
// QX_WRITE_GOLDENS=1 to write the frames (into tests/data/render/golden) instead of comparing them.
#include "render/control/RenderControl.h"
#include "render/frontend/RenderView.h"
#include "render/software/FrameRender.h"
#include "render/texture/TextureImageCache.h"
#include "scene/core/Diagnostics.h"
#include "scene/ports/ImageCache.h"
#include "scene/ports/RenderViewPort.h"
#include "tests/render/GoldenScenes.h"
#include "tests/render/PngFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace qx {
namespace {

// Rendering differs between the optimised and the sanitizer build only in the last bits of floating point.
constexpr int32_t kChannelTolerance = 3;
// Out of 160 x 120 = 19200 pixels, 40 is about 0.2 percent.
constexpr int32_t kDifferingPixelsAllowed = 40;

std::string goldenPath(const std::string& name) {
    return std::string(QX_TEST_DATA) + "/render/golden/" + name + ".png";
}

// Copies the frame into tightly packed RGBA bytes, turning it upside down: picture row 0 is read
// from frame row height - 1, which is row 119 of a 120-row frame.
test::RgbaPicture pictureOf(ImageBuffer& frame) {
    test::RgbaPicture p;
    p.width = frame.width();
    p.height = frame.height();
    p.pixels.assign(size_t(p.width) * size_t(p.height) * 4, 0);
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            frame.getRGBA(x, p.height - 1 - y, &p.pixels[(size_t(y) * size_t(p.width) + size_t(x)) * 4]);
    return p;
}

// The ASSERT and GTEST_SKIP macros here return from this helper only, so a caller's statements
// after the call still run, whether the comparison failed or a golden was written.
void compareWithGolden(ImageBuffer& frame, const std::string& name) {
    const test::RgbaPicture got = pictureOf(frame);
    const char* write = std::getenv("QX_WRITE_GOLDENS");
    if (write != nullptr && std::string(write) == "1") {
        ASSERT_TRUE(test::writePng(goldenPath(name), got));
        GTEST_SKIP() << "wrote " << goldenPath(name);
    }
    test::RgbaPicture want;
    ASSERT_TRUE(test::readPng(goldenPath(name), want)) << goldenPath(name);
    // Both sizes must agree before the loop, which indexes the golden's pixels by the size of the
    // rendered picture.
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    int32_t differing = 0, worst = 0;
    for (size_t i = 0; i < got.pixels.size(); i += 4) {
        // A pixel is judged by its worst channel and counted once: differences of 3, 0, 0, 0 pass,
        // while 4, 0, 0, 0 or 4, 4, 4, 4 each add one.
        int32_t d = 0;
        for (size_t k = 0; k < 4; ++k)
            d = std::max(d, std::abs(int32_t(got.pixels[i + k]) - int32_t(want.pixels[i + k])));
        worst = std::max(worst, d);
        if (d > kChannelTolerance) ++differing;
    }
    // Only the number of differing pixels decides; the largest difference is reported but has no
    // limit of its own.
    EXPECT_LE(differing, kDifferingPixelsAllowed) << name << ": largest channel difference " << worst;
}

class GoldenFrame : public ::testing::TestWithParam<int32_t> {};

TEST_P(GoldenFrame, BevelledTextOnAPlaneWithShadows) {
    DiagnosticsCapture quiet;
    std::unique_ptr<SceneX> scene = test::bevelledTextScene();
    if (scene == nullptr) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    RenderControl control;
    RenderView view;
    view.setAntiAliasLevel(GetParam());
    // The renderer is given this copy and not the view, so the anti-alias level has to be set
    // before the copy is taken.
    RenderSettings settings = view.settings;
    settings.width = 160;
    settings.height = 120;
    settings.setFlags(RenderSettings::kRenderShadows, true);
    std::unique_ptr<ImageBuffer> frame = renderSoftwareFrame(*scene, settings, false, control);
    ASSERT_NE(frame, nullptr);
    // Each level has its own golden, such as text-shadows-aa6.
    compareWithGolden(*frame, "text-shadows-aa" + std::to_string(GetParam()));
    for (int32_t i = 0; i < scene->lightCount(); ++i) EXPECT_EQ(scene->light(i)->shadowMap(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(AntiAliasLevels, GoldenFrame, ::testing::Values(1, 6, 17));

TEST(GoldenFrames, ImportedModelWithAnImageMap) {
    RenderControl control;
    DiagnosticsCapture quiet;
    std::unique_ptr<SceneX> scene = test::objModelScene(QX_TEST_DATA);
    ASSERT_NE(scene, nullptr);
    ImageCache* previous = setImageCache(&textureImageCache());
    // Emptied first, so that the count after the render covers this scene's images alone.
    textureImageCache().clearFileImages();
    RenderView view;
    view.setAntiAliasLevel(6);
    RenderSettings settings = view.settings;
    settings.width = 160;
    settings.height = 120;
    std::unique_ptr<ImageBuffer> frame = renderSoftwareFrame(*scene, settings, false, control);
    EXPECT_EQ(textureImageCache().fileImageCount(), 1u);
    // The previous cache goes back before the ASSERT below, which could otherwise leave the test
    // early with this one still installed for later tests.
    setImageCache(previous);
    textureImageCache().clearFileImages();
    ASSERT_NE(frame, nullptr);
    compareWithGolden(*frame, "obj-imagemap");
}

} // namespace
} // namespace qx
