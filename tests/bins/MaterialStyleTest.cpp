// The material swatch as the editor's model: unit conversions with undo, the defaults of a swatch without material,
// the map slots, copying a material, and the rendered thumbnail.
#include "tests/bins/MaterialFixtures.h"

#include "kt/draw/ktColor.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/UndoHistory.h"
#include "scene/material/ImageMap.h"
#include "scene/material/ThumbnailModes.h"
#include "scene/ports/ktPicture.h"
#include "tests/scene/io/MemorySceneStream.h"
#include "tests/support/EachCase.h"

#include <functional>
#include <string>

namespace qx {
namespace {

using Materials = test::MaterialBinTest;

// Only the undo levels matter to these tests; the redo count is dropped.
int32_t undoCount(SceneX& scene) {
    int32_t undos = 0, redos = 0;
    getUndoState(scene, undos, redos);
    return undos;
}

// Each case checks a setter twice, by the value stored in the material and by the value the editor
// reads back. The cases run in order on one material, and the second relies on the first.
TEST_F(Materials, EditorUnitsConvertAndEachSetterRecordsAnUndoLevel) {
    QuendMaterialStyle* s = swatch("gold", 0, 0);
    MaterialX* m = s->material();
    m->setSpecular(33.0, 0.1);
    struct Case {
        const char* what;
        std::function<void()> set;
        std::function<double()> stored, shown;
        double wantStored, wantShown;
    } cases[] = {
        {"brightness", [&] { s->setHighlightBrightness(0.8); },
         [&] {
             double e, st;
             m->specular(e, st);
             return st;
         },
         [&] { return s->getHighlightBrightness(); }, 0.8, 0.8},
        {"sharpness keeps the brightness", [&] { s->setHighlightSharpness(64); },
         [&] {
             double e, st;
             m->specular(e, st);
             // Exponent and strength are added so that one number checks both: sharpness 64 plus
             // the brightness 0.8 left by the case before gives 64.8. A setter that reset the
             // brightness would change the sum.
             return e + st;
         },
         [&] { return s->getHighlightSharpness(); }, 64.8, 64},
        {"transparency", [&] { s->setTransparency(25); }, [&] { return m->transparency(); },
         [&] { return s->getTransparency(); }, 0.25, 25},
        {"bumpiness", [&] { s->setBumpiness(40); }, [&] { return m->bumpAmount(); }, [&] { return s->getBumpiness(); },
         0.4, 40},
        {"reflectivity", [&] { s->setReflectivity(5); }, [&] { return m->reflectivity(); },
         [&] { return s->getReflectivity(); }, 0.05, 5},
    };
    test::eachCase(cases, [&](const Case& c) {
        const int32_t before = undoCount(scene());
        s->thumbnail(-1, -1);
        // Cleared just before the setter runs, so that a raised flag can only come from the
        // setter.
        s->setThumbnailDirty(false);
        c.set();
        EXPECT_NEAR(c.stored(), c.wantStored, 1e-9) << c.what;
        EXPECT_NEAR(c.shown(), c.wantShown, 1e-9) << c.what;
        // The undo list holds at most five levels here, so the count grows by one per setter and
        // then stays at 5.
        EXPECT_EQ(undoCount(scene()), std::min(before + 1, 5)) << c.what;
        EXPECT_TRUE(s->isThumbnailDirty()) << c.what;
    });
    ktColor colour(0);
    // A colour box channel has 16 bits and the material stores floats, so 65535 becomes 1.0. Alpha
    // is set to 1 as well, though the colour box has no value for it.
    colour.setRGB(65535, 0, 32768);
    s->setColor(colour);
    EXPECT_FLOAT_EQ(m->diffuse().r, 1.0f);
    EXPECT_FLOAT_EQ(m->diffuse().a, 1.0f);
    ktColor back(0);
    s->getColor(back);
    EXPECT_EQ(back.r(), 65535);
    EXPECT_EQ(back.g(), 0);
    EXPECT_EQ(back.b(), 32768);
}

// A colour box reads each channel times 65536, kept within 16 bits.
TEST_F(Materials, ColourBoxReadsEachChannelTimes65536) {
    QuendMaterialStyle* s = swatch("paint", 0, 0);
    // 0.25 gives 16384 and 0.5 gives 32768. Blue lies beyond full strength: 2.0 would give 131072,
    // so it is held at 65535.
    s->material()->setDiffuse(ColorRGBA(0.25f, 0.5f, 2.0f, 1.0f));
    ktColor colour(0);
    s->getColor(colour);
    EXPECT_EQ(colour.r(), 16384);
    EXPECT_EQ(colour.g(), 32768);
    EXPECT_EQ(colour.b(), 65535);
}

// A new swatch for a material takes the place of the bin's swatch of that name, and that swatch's selection with it.
TEST_F(Materials, SwatchMadeForAMaterialReplacesTheBinsSwatchOfItsName) {
    QuendMaterialStyle* old = swatch("gold", 0, 0);
    QuendMaterialStyle* other = swatch("silver", 0, 1);
    // Selecting the swatch first lets the test see that its replacement also takes it out of the
    // selection count.
    bin().clickSelect(old, false);
    ASSERT_EQ(bin().selectedCount(), 1);
    const int32_t before = bin().count();
    // The new swatch is not filed in the bin by its constructor: the count falls by one and the
    // name is no longer found there, while the other swatch stays.
    QuendMaterialStyle fresh(&scene(), old->material(), CopyMode::kOverwrite);
    EXPECT_EQ(bin().count(), before - 1);
    EXPECT_EQ(bin().findByName("gold"), nullptr);
    EXPECT_TRUE(bin().contains(other));
    EXPECT_EQ(bin().selectedCount(), 0);
    ASSERT_NE(fresh.material(), nullptr);
    EXPECT_STREQ(fresh.name(), "gold");
    EXPECT_TRUE(fresh.material()->isDefaultObject());
}

// Compares the written block in both save modes: mode 1 writes the picture as hex text, mode 0 as
// raw bytes.
TEST_F(Materials, BlockOfAMaterialAtZeroTwoWithAFortyPixelThumbnail) {
    QuendMaterialStyle* s = swatch("gold", 0, 2);
    auto picture = std::make_unique<ktPicture>(40, 40, 24);
    // The first byte of each pixel is x + y, at most 78, so it fits in a byte and differs between
    // neighbours in a row. The other two bytes are left alone and are expected as zeros.
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x) picture->pixel(x, y)[0] = static_cast<uint8_t>(x + y);
    s->setThumbnail(std::move(picture));
    // The save mode is a setting outside the swatch, so it is reset before the test and again at
    // its end, to keep it from reaching other tests.
    resetThumbnailModes();
    setThumbnailSaveMode(1);
    test::MemorySceneStream text(nullptr);
    ASSERT_EQ(s->writeObject(text), 0);
    std::string want = " begin QuendMaterialStyle\n\n  Name \"gold\"\n\n  BinPosition 0 2\n\n"
                       "  ThumbnailSize 40 40\n\n  Thumbnail\n\n";
    static const char digits[] = "0123456789abcdef";
    for (int32_t y = 0; y < 40; ++y) {
        want += "  ";
        for (int32_t x = 0; x < 40; ++x) {
            // The byte is written as two lower-case hex digits, high half first: the last pixel,
            // 39 + 39 = 78, becomes "4e" and, with its two zero bytes, "4e0000".
            const int32_t b = x + y;
            want += digits[b >> 4];
            want += digits[b & 15];
            want += "0000";
        }
        want += "\n";
    }
    want += " end QuendMaterialStyle\n\n";
    EXPECT_EQ(text.out, want);

    setThumbnailSaveMode(0);
    test::MemorySceneStream raw(nullptr);
    ASSERT_EQ(s->writeObject(raw), 0);
    const std::string head = " begin QuendMaterialStyle\n\n  Name \"gold\"\n\n  BinPosition 0 2\n\n"
                             "  ThumbnailSize 40 40\n\n  BinaryThumbnail\n";
    const std::string tail = " end QuendMaterialStyle\n\n";
    // The raw picture is 40 x 40 pixels of 3 bytes, 4800 in all, with no padding or line breaks.
    // Only its length and the text around it are compared.
    ASSERT_EQ(raw.out.size(), head.size() + 4800 + tail.size());
    EXPECT_EQ(raw.out.substr(0, head.size()), head);
    EXPECT_EQ(raw.out.substr(head.size() + 4800), tail);
    resetThumbnailModes();
}

TEST_F(Materials, SwatchWithoutMaterialAnswersTheDefaults) {
    // Built from a scene alone, the swatch has a name but no material, so its getters have to
    // answer without one.
    QuendMaterialStyle s(&scene());
    EXPECT_STREQ(s.name(), "New Material.1");
    EXPECT_EQ(s.material(), nullptr);
    EXPECT_EQ(s.getHighlightSharpness(), 20.0);
    EXPECT_EQ(s.getHighlightBrightness(), 0.5);
    EXPECT_EQ(s.getBumpiness(), 0);
    EXPECT_EQ(s.getTransparency(), 0);
    EXPECT_EQ(s.getReflectivity(), 0);
    ktColor colour(0);
    s.getColor(colour);
    ktColor grey(17);
    EXPECT_EQ(colour.r(), grey.r());
    EXPECT_EQ(colour.b(), grey.b());
    s.setThumbnailDirty(false);
    // With no material there is nowhere to store the value, yet the setter still marks the
    // thumbnail as out of date.
    s.setTransparency(50);
    EXPECT_TRUE(s.isThumbnailDirty());
    // Without a material there is nothing to render, so the result is null and callers have to
    // check for it. Such a swatch is not written to the file either.
    EXPECT_EQ(s.thumbnail(50, 50), nullptr);
    EXPECT_FALSE(s.writesBlock());
}

TEST_F(Materials, FileMapsAreNumberedAndHostLayerMapsShared) {
    QuendMaterialStyle* s = swatch("wood", 0, 0);
    ktPicture picture(4, 4, 24);
    ASSERT_TRUE(s->setColorMap("/maps/a.tga", &picture));
    // Setting the same file again makes a second map instead of reusing the first, and the slot
    // then refers to the newer one, ImageMap2.
    ASSERT_TRUE(s->setColorMap("/maps/a.tga", &picture));
    EXPECT_NE(scene().findImageMap("ImageMap1"), nullptr);
    ASSERT_NE(scene().findImageMap("ImageMap2"), nullptr);
    EXPECT_STREQ(s->material()->colorMapRef().name(), "ImageMap2");
    EXPECT_STREQ(s->colorMapImage(), "/maps/a.tga");
    ASSERT_NE(s->colorMapThumbnail(), nullptr);
    // The width of 4 shows that the map's thumbnail comes from the picture passed in; the path
    // itself need not exist.
    EXPECT_EQ(s->colorMapThumbnail()->width(), 4);
    EXPECT_TRUE(s->colorMapEnabled());

    const int32_t maps = scene().imageMapCount();
    ASSERT_TRUE(s->setBumpMap("|ExtMap3", nullptr));
    // A name beginning with "|" stands for a host layer and is used as the map's own name, so the
    // second call finds the existing map and the scene gains only one.
    ASSERT_TRUE(s->setBumpMap("|ExtMap3", nullptr));
    EXPECT_EQ(scene().imageMapCount(), maps + 1);
    EXPECT_STREQ(s->material()->bumpMapRef().name(), "|ExtMap3");

    // Switched off, the slot keeps its map; on again, it shows the same image.
    s->setBumpMapEnabled(false);
    EXPECT_FALSE(s->bumpMapEnabled());
    EXPECT_STREQ(s->material()->bumpMapRef().name(), "|ExtMap3");
    s->setBumpMapEnabled(true);
    EXPECT_STREQ(s->bumpMapImage(), "|ExtMap3");

    // A layer-map name held by a member of another kind is never used as an image map.
    material("|ExtMap5", 0.1f);
    // The name is already taken by a material, so the call fails and the slot stays empty.
    EXPECT_FALSE(s->setTransparencyMap("|ExtMap5", nullptr));
    EXPECT_EQ(s->transparencyMapImage(), nullptr);
    // Clearing a map leaves its bit for the editor to switch.
    ASSERT_TRUE(s->setColorMap(nullptr, nullptr));
    EXPECT_EQ(s->colorMapImage(), nullptr);
    EXPECT_TRUE(s->colorMapEnabled());
}

TEST_F(Materials, CopyingAMaterialCarriesValuesAndMapsAndClearsMissingMaps) {
    QuendMaterialStyle* s = swatch("source", 0, 0, 0.75f);
    s->setReflectivity(30);
    ASSERT_TRUE(s->setColorMap("/maps/c.tga", nullptr));
    // Switched off in the source so that the copy has to clear a component too, not just set
    // values.
    s->material()->setFieldBits(MaterialX::kSpecular, false);
    // The source refers to a map that does not exist, with its bit on, while the target starts
    // with another name and its bit off. Each way the copy could go wrong therefore leaves a
    // different trace.
    s->material()->setBumpMap("nothing here");
    s->material()->setFieldBits(MaterialX::kBumpMap, true);

    // The target lives in another scene, so the colour map has to be found there after the copy
    // and not merely in the swatch's scene.
    SceneX other("other");
    auto* target = new MaterialX(&other, "target");
    target->setBumpMap("old bump");
    target->setFieldBits(MaterialX::kBumpMap, false);
    copyMaterialInto(*s, *target);
    EXPECT_FLOAT_EQ(target->diffuse().r, 0.75f);
    EXPECT_DOUBLE_EQ(target->reflectivity(), 0.3);
    EXPECT_FALSE(target->hasComponent(MaterialX::kSpecular));
    ASSERT_NE(target->colorMap(), nullptr);
    EXPECT_STREQ(target->colorMap()->imageFileSpec(), "/maps/c.tga");
    EXPECT_TRUE(target->hasComponent(MaterialX::kColorMap));
    // The bump map names nothing in the swatch's scene: the target's map is cleared, its bit left.
    EXPECT_EQ(target->bumpMap(), nullptr);
    EXPECT_STRNE(target->bumpMapRef().name(), "old bump");
    EXPECT_FALSE(target->hasComponent(MaterialX::kBumpMap));
}

TEST_F(Materials, ApplyToCopiesIntoTheTargetsMaterialWithUndoAndThePicture) {
    QuendMaterialStyle* from = swatch("from", 0, 0, 0.9f);
    QuendMaterialStyle* to = swatch("to", 0, 1, 0.1f);
    // A 3 by 3 picture is told by its width from one rendered at the usual size.
    from->setThumbnail(std::make_unique<ktPicture>(3, 3, 24));
    const int32_t before = undoCount(scene());
    from->applyTo(to);
    EXPECT_FLOAT_EQ(to->material()->diffuse().r, 0.9f);
    // The whole copy counts as a single undo level, however many values it changes.
    EXPECT_EQ(undoCount(scene()), before + 1);
    ASSERT_NE(to->thumbnail(-1, -1), nullptr);
    // The picture travels with the values, so the target shows the source's thumbnail without a
    // new rendering. Its name is not copied.
    EXPECT_EQ(to->thumbnail(-1, -1)->width(), 3);
    EXPECT_STREQ(to->name(), "to");
}

TEST_F(Materials, ThumbnailIsTheBallOverTheBackdropAndBeyondItTheBackdropsEdge) {
    DiagnosticsCapture quiet;
    QuendMaterialStyle* s = swatch("red", 0, 0, 1.0f);
    ktPicture* small = s->thumbnail(50, 50);
    ASSERT_NE(small, nullptr);
    EXPECT_FALSE(s->isThumbnailDirty());
    // The ball in the middle is lit and reddish; the corner is the backdrop.
    const uint8_t* centre = small->pixel(25, 25);
    // A pixel's bytes run blue, green, red, so index 2 is the red channel and index 1 the green
    // one.
    EXPECT_GT(centre[2], centre[1]);
    const Backdrop* backdrop = swatchBackdrop();
    ASSERT_NE(backdrop, nullptr);
    ktPicture* large = s->thumbnail(60, 60);
    ASSERT_NE(large, nullptr);
    // The backdrop is 50 pixels wide and high. In the 60 pixel thumbnail, a pixel beyond it
    // repeats the nearest edge: (55, 10) must match the backdrop at (49, 10), and (59, 59) its
    // corner (49, 49).
    for (auto [x, y] : {std::pair{55, 10}, std::pair{10, 59}, std::pair{59, 59}}) {
        const uint8_t level = backdrop->level(std::min(x, 49), std::min(y, 49));
        EXPECT_EQ(large->pixel(x, y)[0], level) << x << "," << y;
        EXPECT_EQ(large->pixel(x, y)[2], level) << x << "," << y;
    }
}

// A colour map (an SGI and a Targa file) shades the ball; the thumbnail still shows the ball over the backdrop.
TEST_F(Materials, ThumbnailOfAMaterialWithAColourMapIsStillTheBall) {
    DiagnosticsCapture quiet;
    struct Case {
        const char* image;
    };
    const Case cases[] = {{"render/images/hopper.rgb"}, {"render/images/200x32_rgba_bl_rle.tga"}};
    test::eachCase(cases, [&](const Case& c) {
        SCOPED_TRACE(c.image);
        QuendMaterialStyle* s = swatch("mapped", 0, 0, 1.0f);
        const std::string path = std::string(QX_TEST_DATA) + "/" + c.image;
        // No picture is passed along, so the image has to come from the file itself.
        ASSERT_TRUE(s->setColorMap(path.c_str(), nullptr));
        ktPicture* picture = s->thumbnail(50, 50);
        ASSERT_NE(picture, nullptr);
        const Backdrop* backdrop = swatchBackdrop();
        ASSERT_NE(backdrop, nullptr);
        int32_t ball = 0;
        // Counts the pixels in the middle 20 by 20 square whose first byte differs from the
        // backdrop. More than 300 of the 400 must differ, which leaves room for ball pixels that
        // happen to match it.
        for (int32_t y = 15; y < 35; ++y)
            for (int32_t x = 15; x < 35; ++x) ball += picture->pixel(x, y)[0] != backdrop->level(x, y);
        EXPECT_GT(ball, 300);
    });
}

} // namespace
} // namespace qx
