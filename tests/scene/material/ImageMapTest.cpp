#include "scene/material/ImageMap.h"

#include "scene/material/ImageFile.h"
#include "scene/material/ThumbnailModes.h"
#include "scene/ports/ktPicture.h"
#include "tests/scene/material/MaterialTestSupport.h"
#include "tests/support/CopyModePrint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace qx {
namespace {

using test::kBlue;
using test::kGreen;
using test::kRed;
using test::MaterialScene;
using test::readInto;
using test::textOf;
using test::TinyImage;
using test::TinyImageCache;

void expectColour(const ColorRGBA& got, const ColorRGBA& want) {
    EXPECT_FLOAT_EQ(got.r, want.r);
    EXPECT_FLOAT_EQ(got.g, want.g);
    EXPECT_FLOAT_EQ(got.b, want.b);
    EXPECT_FLOAT_EQ(got.a, want.a);
}

TEST(ImageMapText, NewMapWritesExactAndRoundTrips) {
    MaterialScene scene;
    auto* map = new ImageMap(&scene, "map");
    const std::string plain = "begin ImageMap\n\n name \"map\"\n\n domain 0.000000 0.000000 1.000000 1.000000\n\n"
                              " translate 0.000000 0.000000 0.000000\n\n rotate 0.000000 0.000000 0.000000\n\n"
                              " scale 1.000000 1.000000 1.000000\n\nend ImageMap\n\n";
    EXPECT_EQ(textOf(*map), plain);

    map->setImageFile("C:\\maps\\wood.tga");
    map->setDomain(Box2(0.25, 0, 0.75, 2));
    map->transform().setScale(Vector3(1, 2, 3));
    map->transform().setRotate(Vector3(0, 90, -45.5));
    const std::string placed = "begin ImageMap\n\n name \"map\"\n\n imageFile \"ImageFile1\"\n\n"
                               " domain 0.250000 0.000000 0.750000 2.000000\n\n"
                               " translate 0.000000 0.000000 0.000000\n\n rotate 0.000000 90.000000 -45.500000\n\n"
                               " scale 1.000000 2.000000 3.000000\n\nend ImageMap\n\n";
    EXPECT_EQ(textOf(*map), placed);

    auto* back = new ImageMap(&scene, "other");
    ASSERT_EQ(readInto(*back, placed.substr(placed.find('\n') + 1)), 0);
    EXPECT_EQ(back->imageFile(), map->imageFile());
    EXPECT_EQ(back->inverseSpan(), Point2(2, 0.5));
    EXPECT_EQ(textOf(*back), placed);
}

TEST(ImageMap, SetImageFileSharesAndNamesFreely) {
    MaterialScene scene;
    auto* taken = new ImageFile(&scene, "ImageFile1");
    taken->setPath("taken.tga");
    auto* a = new ImageMap(&scene, "a");
    auto* b = new ImageMap(&scene, "b");
    a->setImageFile("stone.tga");
    a->setImageFile("stone.tga");
    b->setImageFile("stone.tga");
    EXPECT_EQ(scene.count(SceneMember::kImageFile), 2);
    ASSERT_NE(a->imageFile(), nullptr);
    EXPECT_STREQ(a->imageFile()->name(), "ImageFile2");
    EXPECT_EQ(b->imageFile(), a->imageFile());
    b->setImageFile("taken.tga");
    EXPECT_EQ(b->imageFile(), taken);
    EXPECT_STREQ(b->imageFileSpec(), "taken.tga");
    b->setImageFileName(nullptr);
    EXPECT_EQ(b->imageFileSpec(), nullptr);
}

// A map whose image file name is held by a member of another class has no image file.
TEST(ImageMap, ImageFileOfAnotherClassIsNone) {
    MaterialScene scene;
    new test::Thing(&scene, "pic");
    auto* map = new ImageMap(&scene, "map");
    map->setImageFileName("pic");
    EXPECT_EQ(map->imageFile(), nullptr);
    int32_t sampled = 7;
    ColorRGBA c;
    EXPECT_EQ(map->sample(0, 0, 1, 1, sampled, c), -1);
    EXPECT_EQ(sampled, 0);
    EXPECT_EQ(textOf(*map).find("imageFile"), std::string::npos);
}

class ImageMapSampling : public ::testing::Test {
protected:
    ImageMapSampling() {
        map = new ImageMap(&scene, "map");
        map->setImageFile("rgb.tga");
        cache.add("rgb.tga", TinyImage(3, 1, {kRed, kGreen, kBlue}));
    }
    ColorRGBA sample(double u0, double v0, double u1, double v1) {
        int32_t sampled = 0;
        ColorRGBA c(9, 9, 9, 9);
        EXPECT_EQ(map->sample(u0, v0, u1, v1, sampled, c), 0);
        EXPECT_EQ(sampled, 1);
        return c;
    }
    MaterialScene scene;
    TinyImageCache cache;
    ImageMap* map;
};

// Domain ends fall on the centres of the first and last pixels, and coordinates beyond repeat the edge pixels.
TEST_F(ImageMapSampling, FootprintsMapOntoPixelCentres) {
    // [0, 1] covers from the centre of the red pixel to the centre of the blue one: half of each, all of green.
    expectColour(sample(0, 0, 1, 1), ColorRGBA(0.25f, 0.5f, 0.25f, 1));
    expectColour(sample(1.2, 0, 1.5, 1), kBlue);
    expectColour(sample(-3, 0, -1, 0), kRed);
    expectColour(sample(0.5, 0.5, 0.5, 0.5), kGreen);
    EXPECT_EQ(cache.images["rgb.tga"]->last, (std::vector<double>{1, 0, 1, 0}));

    map->setDomain(Box2(0.25, 0, 0.75, 1));
    EXPECT_EQ(map->inverseSpan(), Point2(2, 1));
    expectColour(sample(0.25, 0, 0.25, 0), kRed);
    expectColour(sample(0.75, 0, 0.75, 0), kBlue);
    EXPECT_EQ(cache.images["rgb.tga"]->last, (std::vector<double>{2, 0, 2, 0}));
}

// A domain of no width has no inverse span: every coordinate falls on the first column, never outside the image.
TEST_F(ImageMapSampling, ZeroSpanDomainStaysFinite) {
    map->setDomain(Box2(0.5, 0, 0.5, 1));
    EXPECT_EQ(map->inverseSpan(), Point2(0, 1));
    expectColour(sample(0.1, 0, 0.9, 1), kRed);
    for (double x : cache.images["rgb.tga"]->last) EXPECT_TRUE(std::isfinite(x));
}

TEST_F(ImageMapSampling, ChannelsAndBrightness) {
    struct Case {
        int32_t channel;
        int32_t result;
        float value;
    };
    // The footprint [0, 0.5] averages red (weight 0.5) and green (weight 0.5).
    const Case cases[] = {
        {0, 0, 0.5f}, {1, 0, 0.5f}, {2, 0, 0.0f}, {3, 0, 0.299f * 0.5f + 0.587f * 0.5f}, {4, -1, -7.0f},
    };
    for (const Case& c : cases) {
        int32_t sampled = 0;
        float value = -7.0f;
        EXPECT_EQ(map->sampleChannel(0, 0, 0.5, 0, c.channel, sampled, value), c.result) << c.channel;
        EXPECT_FLOAT_EQ(value, c.value) << c.channel;
    }
    cache.add("rgb.tga", TinyImage(1, 1, {ColorRGBA(1, 1, 1, 0.25f)}, true));
    int32_t sampled = 0;
    float alpha = 0;
    EXPECT_EQ(map->sampleChannel(0, 0, 1, 1, 3, sampled, alpha), 0);
    EXPECT_FLOAT_EQ(alpha, 0.25f);
}

TEST_F(ImageMapSampling, MissingImagesAreNotSampled) {
    int32_t sampled = 5;
    ColorRGBA c;
    map->setImageFile("nowhere.tga");
    EXPECT_EQ(map->sample(0, 0, 1, 1, sampled, c), -1);
    EXPECT_EQ(sampled, 0);
    cache.add("empty.tga", TinyImage(0, 0, {}));
    map->setImageFile("empty.tga");
    EXPECT_EQ(map->sample(0, 0, 1, 1, sampled, c), -1);
    EXPECT_EQ(sampled, 0);
}

// The older form held the path and thumbnail in the map itself.
TEST(ImageMapText, OlderFormMakesTheImageFile) {
    MaterialScene scene;
    auto* map = new ImageMap(&scene, "old");
    ASSERT_EQ(readInto(*map, "image \"D:\\tex\\brick.tga,0,0\" ThumbnailSize 2 1 Thumbnail 0000ffff0000 "
                             "domain 0 0 1 nonsense end ImageMap\n"),
              0);
    ASSERT_NE(map->imageFile(), nullptr);
    EXPECT_STREQ(map->imageFile()->name(), "ImageFile1");
    EXPECT_STREQ(map->imageFileSpec(), "D:\\tex\\brick.tga");
    ASSERT_NE(map->thumbnail(), nullptr);
    EXPECT_EQ(map->thumbnail()->pixel(0, 0)[2], 0xff);
    EXPECT_EQ(map->thumbnail()->pixel(1, 0)[0], 0xff);
    EXPECT_EQ(map->domain().x.max, 1.0); // the unreadable domain line changed nothing

    // Without an image file a thumbnail has nowhere to go; its rows are then skipped as unknown words.
    auto* bare = new ImageMap(&scene, "bare");
    EXPECT_EQ(readInto(*bare, "ThumbnailSize 2 1 Thumbnail 0000ffff0000 end ImageMap\n"), 0);
    EXPECT_EQ(bare->thumbnail(), nullptr);
}

// The image file that copies of a map name, by copy mode, when the target already has an image file of that name.
TEST(ImageMapCopy, ImageFileIsCarriedByMode) {
    struct Case {
        CopyMode mode;
        bool namesSourceScene;
        const char* targetPathAfter;
        int32_t targetFiles;
    };
    const Case cases[] = {
        {CopyMode::kOverwrite, false, "src.tga", 1}, // the target's file takes the source's path
        {CopyMode::kReuse, false, "src.tga", 1},
        {CopyMode::kCopyAnew, false, "src.tga", 1},
        {CopyMode::kSnapshot, true, "dst.tga", 1}, // the copy keeps naming the source scene's file
    };
    for (const Case& c : cases) {
        MaterialScene from, to;
        auto* map = new ImageMap(&from, "m");
        map->setImageFile("src.tga");
        auto* theirs = new ImageFile(&to, "ImageFile1");
        theirs->setPath("dst.tga");
        auto* copy = new ImageMap(&to, *map, c.mode);
        EXPECT_EQ(copy->imageFile() == map->imageFile(), c.namesSourceScene) << c.mode;
        EXPECT_STREQ(theirs->path(), c.targetPathAfter) << c.mode;
        EXPECT_EQ(to.count(SceneMember::kImageFile), c.targetFiles) << c.mode;
    }

    // Into a scene without that name the image file is copied, thumbnail and all.
    MaterialScene from, to;
    auto* map = new ImageMap(&from, "m");
    map->setImageFile("src.tga");
    map->setThumbnail(std::make_unique<ktPicture>(2, 2, 24));
    auto* copy = new ImageMap(&to, *map, CopyMode::kReuse);
    ASSERT_NE(copy->imageFile(), nullptr);
    EXPECT_NE(copy->imageFile(), map->imageFile());
    EXPECT_EQ(copy->imageFile()->owner(), &to);
    EXPECT_NE(copy->thumbnail(), nullptr);

    // assignByName refers to the target's name and copies nothing into it.
    auto* theirs = new ImageFile(&to, "ImageFile7");
    theirs->setPath("keep.tga");
    auto* other = new ImageMap(&from, "n");
    other->setImageFileName("ImageFile7");
    auto* file7 = new ImageFile(&from, "ImageFile7");
    file7->setPath("changed.tga");
    copy->assignByName(*other);
    EXPECT_EQ(copy->imageFile(), theirs);
    EXPECT_STREQ(theirs->path(), "keep.tga");
    copy->assign(*other);
    EXPECT_STREQ(theirs->path(), "changed.tga");
}

} // namespace
} // namespace qx
