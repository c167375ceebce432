#include "scene/doc/SceneX.h"
#include "scene/io/DiskFile.h"
#include "scene/io/FileSceneStream.h"
#include "scene/material/ImageFile.h"
#include "scene/material/ImageMap.h"
#include "scene/material/MaterialX.h"
#include "scene/material/ThumbnailModes.h"
#include "scene/ports/ktPicture.h"
#include "tests/scene/material/MaterialTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace qx {
namespace {

// A scene of a material, its map and the map's image file with a thumbnail, through a real file in both thumbnail
// forms: the raw rows must sit exactly between the tokens around them.
TEST(MaterialFile, ThumbnailsSurviveAFileRoundTrip) {
    for (int32_t saveMode : {0, 1}) {
        setThumbnailSaveMode(saveMode);
        SceneX scene("file");
        auto* map = new ImageMap(&scene, "wood");
        map->setImageFile("C:\\tex\\wood.tga");
        auto picture = std::make_unique<ktPicture>(37, 32, 24);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 37; ++x)
                for (int32_t c = 0; c < 3; ++c) picture->pixel(x, y)[c] = static_cast<uint8_t>(x * 7 + y * 3 + c);
        map->setThumbnail(std::move(picture));
        auto* m = new MaterialX(&scene, "mat");
        m->setColorMap("wood");

        char path[] = "/tmp/qx-material-XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        ::close(fd);
        {
            DiskFile out(path);
            ASSERT_EQ(out.create(), 0);
            FileSceneStream s(nullptr);
            s.pop();
            EXPECT_EQ(s.setOutput(&out), 0);
            ASSERT_EQ(scene.writeObject(s), 0);
        }
        DiskFile in(path);
        ASSERT_EQ(in.openRead(), 0);
        FileSceneStream r(nullptr);
        r.pop();
        EXPECT_EQ(r.setInput(&in), 0);
        char token[16];
        EXPECT_EQ(r.readToken(token, sizeof token), 0);
        EXPECT_EQ(r.readToken(token, sizeof token), 0);
        std::unique_ptr<SceneX> back = readSceneFromStream(r);
        std::remove(path);
        ASSERT_NE(back, nullptr) << r.readerMessage();
        ImageMap* wood = back->findImageMap("wood");
        ASSERT_NE(wood, nullptr);
        ASSERT_NE(wood->thumbnail(), nullptr) << saveMode;
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 37; ++x)
                ASSERT_EQ(wood->thumbnail()->pixel(x, y)[1], static_cast<uint8_t>(x * 7 + y * 3 + 1));
        ASSERT_NE(back->findMaterial("mat"), nullptr);
        EXPECT_EQ(back->findMaterial("mat")->colorMap(), wood);
        EXPECT_EQ(test::textOf(*back), test::textOf(scene));
    }
    resetThumbnailModes();
}

// The layer maps of the host: the map and its image file carry the "|ExtMap" name, the image comes from the
// cache's named images, and relinking never looks for it on disk.
TEST(MaterialFile, LayerMapsAreNamedImages) {
    test::TinyImageCache cache;
    cache.add("|ExtMap2", test::TinyImage(1, 1, {test::kGreen}));
    SceneX scene("layers");
    auto* map = static_cast<ImageMap*>(scene.externalImageMap(2));
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->name(), "|ExtMap2");
    ASSERT_NE(map->imageFile(), nullptr);
    EXPECT_STREQ(map->imageFile()->name(), "ImageFile1");
    EXPECT_STREQ(map->imageFileSpec(), "|ExtMap2");
    EXPECT_EQ(scene.relinkImageFiles(nullptr), 0);
    EXPECT_STREQ(map->imageFileSpec(), "|ExtMap2");

    auto* m = new MaterialX(&scene, "mat");
    EXPECT_FALSE(scene.usesExternalMap(2));
    m->setTransparencyMap("|ExtMap2");
    EXPECT_TRUE(scene.usesExternalMap(2));
    int32_t sampled = 0;
    ColorRGBA c;
    EXPECT_EQ(map->sample(0, 0, 1, 1, sampled, c), 0);
    EXPECT_EQ(c, test::kGreen);
}

} // namespace
} // namespace qx
