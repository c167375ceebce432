/*
 * Checks how the texture image cache answers a name. A file path is read once and its image kept
 * until a reset, and a file that cannot be read still yields an image, one without a size. A name
 * such as |ExtMap7 is looked up among images added by hand and then falls back to the current
 * image. The first three tests use local caches, so their counts start at zero, while the last
 * swaps the program-wide one.
 */
#include "render/texture/TextureImageCache.h"
#include "render/image/ImageBuffer.h"
#include "scene/core/Diagnostics.h"

#include <gtest/gtest.h>

#include <string>

namespace qx {
namespace {

std::string imagePath(const char* name) {
    return std::string(QX_TEST_DATA) + "/render/images/" + name;
}

// The red value marks which image a lookup returned. The buffer dies on return, so the texture
// must hold its own pixels.
std::unique_ptr<TextureImage> solid(const char* name, uint8_t red) {
    ImageBuffer image(2, 2, ImageBuffer::kRGB, nullptr, 0);
    const uint8_t px[3] = {red, 0, 0};
    for (int i = 0; i < 4; ++i) image.setPixelRGB(i % 2, i / 2, px);
    return std::make_unique<TextureImage>(&image, name);
}

TEST(TextureImageCache, FileImagesAreReadOnceUntilReset) {
    TextureImageCache cache;
    const std::string path = imagePath("200x32_rgb_bl_raw.tga");
    TextureImage* first = cache.findOrLoad(path.c_str());
    ASSERT_NE(first, nullptr);
    int32_t w = 0, h = 0;
    EXPECT_EQ(first->size(w, h), 0);
    EXPECT_EQ(w, 200);
    EXPECT_STREQ(first->name(), path.c_str());
    EXPECT_EQ(cache.findOrLoad(path.c_str()), first);
    EXPECT_EQ(cache.loadCount(), 1);
    // The load count survives the reset, so reading the file again takes it from 1 to 2.
    cache.reset(42);
    EXPECT_EQ(cache.fileImageCount(), 0u);
    ASSERT_NE(cache.findOrLoad(path.c_str()), nullptr);
    EXPECT_EQ(cache.loadCount(), 2);
}

TEST(TextureImageCache, MissingOrRefusedFilesAreMissingTexturesReadOnce) {
    for (const char* file : {"missing.tga", "missing.sgi", "200x32_p_bl_raw.tga", "hopper.bw", "picture.tif"}) {
        TextureImageCache cache;
        const std::string path = imagePath(file);
        DiagnosticsCapture capture;
        TextureImage* image = cache.findOrLoad(path.c_str());
        ASSERT_NE(image, nullptr) << file;
        int32_t w = 0, h = 0;
        EXPECT_EQ(image->size(w, h), -1);
        EXPECT_NE(capture.text().find("Texture image " + path + " is missing or cannot be read"), std::string::npos)
            << capture.text();
        capture.clear();
        // Found again under its name: no second read, no second message, no growth.
        EXPECT_EQ(cache.findOrLoad(path.c_str()), image);
        EXPECT_EQ(cache.loadCount(), 1);
        EXPECT_EQ(cache.fileImageCount(), 1u);
        EXPECT_EQ(capture.text(), "");
    }
}

TEST(TextureImageCache, NamedImagesFallBackToTheCurrentImage) {
    TextureImageCache cache;
    EXPECT_EQ(cache.findOrLoad("|ExtMap7"), nullptr);
    cache.setCurrentImage(solid("current", 9));
    TextureImage* current = cache.currentImage();
    EXPECT_EQ(cache.findOrLoad("|ExtMap7"), current);
    cache.addNamedImage(solid("|ExtMap7", 1));
    // A second image under a name already taken does not replace the first: the lookup below finds
    // red 1, not 2.
    cache.addNamedImage(solid("|ExtMap7", 2));
    TextureImage* named = cache.findOrLoad("|ExtMap7");
    ASSERT_NE(named, nullptr);
    EXPECT_NE(named, current);
    uint8_t px[3];
    named->boxAverage(0, 0, 0, 0, px);
    EXPECT_EQ(px[0], 1);
    // Exact, case-sensitive names.
    EXPECT_EQ(cache.findOrLoad("|extmap7"), current);
    cache.clearNamedImages();
    EXPECT_EQ(cache.findOrLoad("|ExtMap7"), current);
    cache.setCurrentImage(nullptr);
    EXPECT_EQ(cache.findOrLoad("|ExtMap7"), nullptr);
}

TEST(TextureImageCache, InstalledAsTheSceneModelsCache) {
    // Clearing the cache first makes the check below prove the installation. The former cache goes
    // back at the end, or later tests in this process would run with this one.
    ImageCache* before = setImageCache(nullptr);
    installImageCache();
    EXPECT_EQ(imageCache(), &textureImageCache());
    setImageCache(before);
}

} // namespace
} // namespace qx
