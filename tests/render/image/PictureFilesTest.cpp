// Pictures from SGI and Targa files for the window library: the file resampled into the asked size, top row first.
#include "render/frontend/RenderView.h"
#include "scene/core/Diagnostics.h"
#include "scene/ports/ImageCache.h"
#include "scene/ports/PictureFile.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/ports/ktPicture.h"
#include "tests/render/PngFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace qx {
namespace {

std::string imagePath(const char* name) {
    return std::string(QX_TEST_DATA) + "/render/images/" + name;
}

class PictureFilesTest : public ::testing::Test {
protected:
    // The reader comes with the renderer's other ports at start-up; all of them are taken back for the next tests.
    void SetUp() override { installRenderPorts(); }
    void TearDown() override {
        setPictureFileReader(nullptr);
        setRenderViewMaker(nullptr);
        setImageCache(nullptr);
    }
};

TEST_F(PictureFilesTest, AFileAtItsOwnSizeComesOutTopRowFirst) {
    struct Case {
        const char* file;
        const char* reference;
        bool ppm;
    };
    const Case cases[] = {
        {"200x32_rgb_bl_raw.tga", "200x32_rgb.png", false},
        {"200x32_rgb_bl_rle.tga", "200x32_rgb.png", false},
        {"hopper.sgi", "hopper.ppm", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::RgbaPicture ref;
        ASSERT_TRUE(c.ppm ? test::readPpm(imagePath(c.reference), ref) : test::readPng(imagePath(c.reference), ref));
        std::unique_ptr<ktPicture> p = pictureFromFile(imagePath(c.file).c_str(), ref.width, ref.height);
        ASSERT_EQ(p->width(), ref.width);
        ASSERT_EQ(p->height(), ref.height);
        EXPECT_EQ(p->bitsPerPixel(), 24);
        int differing = 0;
        for (int y = 0; y < ref.height; ++y)
            for (int x = 0; x < ref.width; ++x) {
                const uint8_t* got = p->pixel(x, y); // blue, green, red
                const uint8_t* want = ref.at(x, y);
                if (got[0] != want[2] || got[1] != want[1] || got[2] != want[0]) ++differing;
            }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(PictureFilesTest, AFileIsResampledIntoTheAskedSize) {
    test::RgbaPicture ref;
    ASSERT_TRUE(test::readPng(imagePath("200x32_rgb.png"), ref));
    std::unique_ptr<ktPicture> p = pictureFromFile(imagePath("200x32_rgb_bl_raw.tga").c_str(), 50, 8);
    ASSERT_EQ(p->width(), 50);
    ASSERT_EQ(p->height(), 8);
    // Each target pixel is the average of a 4 x 4 block of the file, top block first.
    int worst = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 50; ++x)
            for (int k = 0; k < 3; ++k) {
                int sum = 0;
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 4; ++dx) sum += ref.at(4 * x + dx, 4 * y + dy)[k];
                worst = std::max(worst, std::abs(p->pixel(x, y)[2 - k] - sum / 16));
            }
    EXPECT_LE(worst, 1);
}

TEST_F(PictureFilesTest, UnreadableFilesAndBadSizes) {
    DiagnosticsCapture capture;
    std::unique_ptr<ktPicture> broken = pictureFromFile(imagePath("rgba16.tga").c_str(), 4, 3);
    ASSERT_EQ(broken->width(), 4); // the asked size, black
    EXPECT_EQ(broken->pixel(3, 2)[2], 0);
    std::unique_ptr<ktPicture> missing = pictureFromFile("/nonexistent/none.rgb", 2, 2);
    EXPECT_EQ(missing->width(), 2);
    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, -1}, std::pair{kMaxFilePictureSide + 1, 1}})
        EXPECT_FALSE(pictureFromFile(imagePath("hopper.sgi").c_str(), w, h)->isValid()) << w << " x " << h;
    EXPECT_FALSE(pictureFromFile(nullptr, 4, 4)->isValid());
}

} // namespace
} // namespace qx
