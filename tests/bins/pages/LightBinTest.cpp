// The light bin: swatches that stand for copies in the light-bin scene, applying a swatch (the light's on/off state
// kept), drags between the editor's docks (Alt copies, a plain drag moves and unplaces the occupant), deleting with
// the lights, light libraries (the whole light-bin scene, then the placed swatches; appended below the rows in use
// or in place of the bin; clashing names renamed without a question; a bad file changing nothing), and the icon.
#include "bins/QuendLightManager.h"

#include "bins/QuendLightStyle.h"
#include "bins/StyleBin.h"
#include "bins/SwatchDock.h"
#include "bins/pages/LightEditTab.h"
#include "bins/pages/LightsTab.h"
#include "bins/pages/PageRequests.h"
#include "host/PushedLights.h"
#include "kt/controls/ktSlider.h"
#include "scene/camera/LightX.h"
#include "scene/io/DiskFile.h"
#include "scene/ports/ktPicture.h"
#include "tests/bins/BinFixtures.h"
#include "tests/bins/pages/PageFixture.h"
#include "tests/scene/io/FakeHostHandles.h"
#include "tests/scene/io/MemorySceneStream.h"
#include "tests/setup/kit/KitModalScript.h"
#include "tests/support/EachCase.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace qx::test {
namespace {

class LightBin : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        lightsTab_ = std::make_unique<LightsTab>(ktRect(0, 0, 300, 140), nullptr);
        editor_ = std::make_unique<LightEditTab>(ktRect(0, 0, 320, 400), nullptr);
        lightsTab_->fillLightMenu();
        folder_ =
            std::filesystem::temp_directory_path() / ("qx-lightbin-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        editor_.reset();
        lightsTab_.reset();
        std::filesystem::remove_all(folder_);
        PageFixture::TearDown();
    }
    LightX* sceneLight(const char* name) { return scene().findLight(name); }
    QuendLightStyle* swatchAt(int32_t row, int32_t column) {
        return dynamic_cast<QuendLightStyle*>(lights().bin().itemAt(row, column));
    }
    std::string path(const char* name) { return (folder_ / name).string(); }
    int32_t load(const std::string& p, bool replace) { return loadLibraryFile(lights(), p, replace); }

    std::unique_ptr<LightsTab> lightsTab_;
    std::unique_ptr<LightEditTab> editor_;
    std::filesystem::path folder_;
};

TEST_F(LightBin, SavingOneLightTwiceGivesTwoCopies) {
    LightX* light = sceneLight("Light 2");
    light->setIntensity(0.7);
    const int32_t before = lightBin().lightCount();
    QuendLightStyle* first = lights().addLight(light, -2, -2);
    QuendLightStyle* second = lights().addLight(light, -2, -2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(lights().bin().count(), 2);
    EXPECT_EQ(lightBin().lightCount(), before + 2);
    EXPECT_NE(first->light(), light);
    EXPECT_NE(std::string(first->name()), second->name());
    EXPECT_EQ(first->light()->owner(), &lightBin());
    EXPECT_EQ(second->light()->intensity(), 0.7);
    EXPECT_EQ(first->row(), 0);
    EXPECT_EQ(first->column(), 0);
    EXPECT_EQ(second->column(), 1);
    EXPECT_STREQ(light->name(), "Light 2");
    EXPECT_EQ(scene().findLight("Light 2"), light);
    EXPECT_TRUE(first->light()->isDefaultObject());
}

// The bin holds one swatch per light. Saving a light that a swatch of the bin already names (a light of the
// light-bin scene) makes no second swatch or light: the swatch it has is the one filed, at the cell the save asks
// for (its occupant unplaced) or, for the first free cell, at its own cell, or at the first free one when it has
// none. That swatch is the answer, and its light stays kept from purging.
TEST_F(LightBin, SavingALightTheBinAlreadyNamesFilesItsOwnSwatch) {
    QuendLightStyle* a = lights().addLight(sceneLight("Light 1"), 0, 0);
    QuendLightStyle* b = lights().addLight(sceneLight("Light 2"), 0, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const int32_t lightsBefore = lightBin().lightCount();
    struct Case {
        const char* what;
        QuendLightStyle* saved;
        int32_t row, column;
        int32_t expectRow, expectColumn;
        bool otherPlaced;
    };
    // In turn, each on the bin the one before left.
    const std::vector<Case> cases = {
        {"onto the other swatch's cell", a, 0, 1, 0, 1, false},
        {"onto a free cell", a, 2, 3, 2, 3, false},
        {"to the first free cell: stays where it is", a, -2, -2, 2, 3, false},
        {"to the first free cell while unplaced: the first free cell", b, -2, -2, 0, 0, true},
    };
    test::eachCase(cases, [&](const Case& c) {
        LightX* light = c.saved->light();
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(lights().addLight(light, c.row, c.column), c.saved) << c.what;
        EXPECT_EQ(swatchAt(c.expectRow, c.expectColumn), c.saved) << c.what;
        EXPECT_EQ(c.saved->row(), c.expectRow) << c.what;
        EXPECT_EQ(c.saved->column(), c.expectColumn) << c.what;
        EXPECT_EQ(c.saved->light(), light) << c.what;
        EXPECT_TRUE(light->isDefaultObject()) << c.what;
        EXPECT_EQ((c.saved == a ? b : a)->isPlaced(), c.otherPlaced) << c.what;
        EXPECT_EQ(lights().bin().count(), 2) << c.what;
        EXPECT_EQ(lightBin().lightCount(), lightsBefore) << c.what;
    });
}

TEST_F(LightBin, ApplyingToALightThatIsOffKeepsItOff) {
    LightX* source = sceneLight("Light 3");
    source->setIntensity(0.25);
    source->setColor(ColorRGBA(1, 0, 0, 1));
    source->setCastsShadow(true);
    source->setShadowSoftness(3);
    QuendLightStyle* swatch = lights().addLight(source, -2, -2);
    LightX* target = sceneLight("Light 1");
    setLightOn(*target, false);
    QuendLightStyle targetSwatch(&scene(), target, CopyMode::kReuse);
    const int32_t before = undoLevels();
    swatch->applyTo(targetSwatch);
    EXPECT_EQ(undoLevels(), before + 1);
    EXPECT_EQ(target->intensity(), 0.25);
    EXPECT_EQ(target->color().g, 0.0f);
    EXPECT_TRUE(target->castsShadow());
    EXPECT_EQ(target->shadowSoftness(), 3);
    EXPECT_FALSE(isLightOn(*target));
    EXPECT_STREQ(target->name(), "Light 1");
}

TEST_F(LightBin, DoubleClickAndLargeDockDropApplyToTheEditedLight) {
    LightX* source = sceneLight("Light 4");
    source->setIntensity(0.4);
    lights().addLight(source, 0, 0);
    editor_->refreshBin(false);
    ASSERT_STREQ(lightsTab_->currentLight()->name(), "Light 1");
    EXPECT_TRUE(lights().onDockDrop(editor_->binDock(0, 0), nullptr));
    EXPECT_EQ(sceneLight("Light 1")->intensity(), 0.4);
    EXPECT_EQ(editor_->intensitySlider()->value(), 40);

    source->setIntensity(0.9);
    lights().addLight(source, 0, 1);
    editor_->refreshBin(false);
    EXPECT_TRUE(lights().onDockDrop(editor_->binDock(0, 1), editor_->bigDock()));
    EXPECT_EQ(sceneLight("Light 1")->intensity(), 0.9);
    EXPECT_EQ(lights().bin().selectedCount(), 0);
}

TEST_F(LightBin, APlainDragMovesAndAnAltDragCopies) {
    QuendLightStyle* a = lights().addLight(sceneLight("Light 1"), 0, 0);
    QuendLightStyle* b = lights().addLight(sceneLight("Light 2"), 0, 1);
    editor_->refreshBin(false);
    pressDock(editor_->binDock(0, 0), false);
    EXPECT_TRUE(lights().onDockDrop(editor_->binDock(0, 0), editor_->binDock(0, 1)));
    EXPECT_EQ(a->row(), 0);
    EXPECT_EQ(a->column(), 1);
    EXPECT_FALSE(b->isPlaced());
    EXPECT_EQ(lights().bin().count(), 2);
    EXPECT_NE(b->light(), nullptr);
    EXPECT_EQ(a->selectionState(), QuendBinItem::kSelected);

    pressDock(editor_->binDock(0, 1), true);
    EXPECT_TRUE(lights().onDockDrop(editor_->binDock(0, 1), editor_->binDock(1, 2)));
    EXPECT_EQ(a->column(), 1);
    QuendLightStyle* copy = swatchAt(1, 2);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, a);
    EXPECT_NE(copy->light(), a->light());
    EXPECT_EQ(lights().bin().count(), 3);
}

TEST_F(LightBin, DraggingTheEditedLightIntoTheBinSavesACopy) {
    editor_->refreshBin(false);
    EXPECT_TRUE(lights().onDockDrop(editor_->bigDock(), editor_->binDock(1, 3)));
    QuendLightStyle* saved = swatchAt(1, 3);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->light()->owner(), &lightBin());
    EXPECT_EQ(scene().findLight("Light 1"), lightsTab_->currentLight());
}

TEST_F(LightBin, RefusedDrops) {
    editor_->refreshBin(false);
    SwatchDock material(ktRect(0, 0, 60, 60), editor_.get(), 1, SwatchDock::kMaterialKind, true, false);
    EXPECT_FALSE(lights().onDockDrop(nullptr, editor_->bigDock()));
    EXPECT_FALSE(lights().onDockDrop(editor_->binDock(0, 0), editor_->bigDock())); // shows nothing
    EXPECT_FALSE(lights().onDockDrop(&material, editor_->bigDock()));
    EXPECT_FALSE(lights().onDockDrop(editor_->bigDock(), &material));
}

TEST_F(LightBin, DeletingSwatchesDeletesTheirLights) {
    QuendLightStyle* a = lights().addLight(sceneLight("Light 1"), -2, -2);
    QuendLightStyle* b = lights().addLight(sceneLight("Light 2"), -2, -2);
    const std::string keptName = b->name();
    const int32_t before = lightBin().lightCount();
    lights().bin().clickSelect(a, false);
    lights().deleteItems(true);
    EXPECT_EQ(lights().bin().count(), 1);
    EXPECT_EQ(lightBin().lightCount(), before - 1);
    EXPECT_NE(lightBin().findLight(keptName.c_str()), nullptr);
    EXPECT_EQ(lights().bin().selectedCount(), 0);
    lights().deleteItems(false);
    EXPECT_EQ(lights().bin().count(), 0);
    EXPECT_EQ(lightBin().lightCount(), before - 2);
    EXPECT_EQ(lights().bin().rows(), 0);
    // The scene's own lights never go with swatches.
    EXPECT_EQ(scene().lightCount(), 7);
}

TEST_F(LightBin, ALibraryHoldsTheWholeLightBinSceneThenThePlacedSwatches) {
    QuendLightStyle* placed = lights().addLight(sceneLight("Light 1"), 0, 0);
    (void)placed->thumbnail(4, 3);
    QuendLightStyle* unplaced = lights().addLight(sceneLight("Light 2"), 0, 1);
    unplaced->setBinPosition(-1, -1);
    const std::string file = path("lights.ktl");
    ASSERT_EQ(lights().saveLibraryFile(file.c_str()), 0);
    const std::string text = fileText(file);
    // The fuzz target's seed is such a library.
    if (const char* dir = std::getenv("QX_WRITE_GOLDENS"))
        std::ofstream(std::string(dir) + "/LightLibraryFuzzSeed.ktl", std::ios::binary) << text;
    EXPECT_NE(text.find("ThumbnailSize 4 3"), std::string::npos);
    const size_t scene = text.find("begin SceneX");
    const size_t sceneEnd = text.find("end SceneX");
    const size_t swatch = text.find("begin QuendLightStyle");
    ASSERT_NE(scene, std::string::npos);
    ASSERT_NE(swatch, std::string::npos);
    EXPECT_LT(scene, swatch);
    EXPECT_LT(sceneEnd, swatch);
    // Both lights are in the scene block; only the placed swatch has a block.
    EXPECT_NE(text.find(unplaced->name()), std::string::npos);
    EXPECT_EQ(text.find("begin QuendLightStyle", swatch + 1), std::string::npos);
    EXPECT_NE(text.find("BinPosition 0 0"), std::string::npos);
}

TEST_F(LightBin, AppendingGoesBelowTheRowsAndLoadingReplaces) {
    // A library of one row.
    lights().addLight(sceneLight("Light 3"), 0, 2);
    const std::string file = path("row.ktl");
    ASSERT_EQ(lights().saveLibraryFile(file.c_str()), 0);
    lights().deleteItems(false);

    QuendLightStyle* a = lights().addLight(sceneLight("Light 1"), 0, 0);
    QuendLightStyle* b = lights().addLight(sceneLight("Light 2"), 1, 4);
    (void)a;
    (void)b;
    ASSERT_EQ(lights().bin().rows(), 2);
    ASSERT_EQ(load(file, false), 0);
    QuendLightStyle* appended = swatchAt(2, 2);
    ASSERT_NE(appended, nullptr);
    EXPECT_EQ(lights().bin().count(), 3);
    EXPECT_EQ(appended->light()->owner(), &lightBin());

    const int32_t beforeReplace = lightBin().lightCount();
    ASSERT_EQ(load(file, true), 0);
    EXPECT_EQ(lights().bin().count(), 1);
    ASSERT_NE(swatchAt(0, 2), nullptr);
    // The three former swatches' lights went; the library's light came (the library's scene held two).
    EXPECT_LT(lightBin().lightCount(), beforeReplace);
}

TEST_F(LightBin, AClashingNameIsRenamedWithoutAQuestion) {
    LightX* original = new LightX(&lightBin(), "Light 1");
    original->setIntensity(0.1);
    {
        SceneX other("other");
        auto* incoming = new LightX(&other, "Light 1");
        incoming->setIntensity(0.9);
        QuendLightStyle swatch(&other, incoming, CopyMode::kReuse);
        swatch.setBinPosition(0, 0);
        // A library written by hand: the scene block, then the swatch.
        MemorySceneStream out(&other);
        ASSERT_EQ(other.writeObject(out), 0);
        ASSERT_EQ(swatch.writeObject(out), 0);
        std::ofstream(path("clash.ktl"), std::ios::binary) << out.out;
    }
    kit::KitModalScript script; // any question would fail here
    ASSERT_EQ(load(path("clash.ktl"), false), 0);
    EXPECT_EQ(lightBin().findLight("Light 1"), original);
    EXPECT_EQ(original->intensity(), 0.1);
    QuendLightStyle* loaded = swatchAt(0, 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STRNE(loaded->name(), "Light 1");
    EXPECT_EQ(loaded->light()->intensity(), 0.9);
    EXPECT_TRUE(script.leftovers().empty());
}

TEST_F(LightBin, ABadLibraryChangesNothing) {
    lights().addLight(sceneLight("Light 1"), 0, 0);
    const int32_t lightsBefore = lightBin().lightCount();
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"a swatch naming no light",
         "begin QuendLightStyle\n Name \"Nobody\"\n BinPosition 0 0\nend QuendLightStyle\n"},
        {"another class", "begin QuendMaterialStyle\n Name \"x\"\nend QuendMaterialStyle\n"},
    };
    eachCase(cases, [&](const auto& c) {
        std::ofstream(path("bad.ktl"), std::ios::binary) << c.text;
        EXPECT_EQ(load(path("bad.ktl"), true), -1) << c.what;
        EXPECT_EQ(lights().bin().count(), 1) << c.what;
        EXPECT_EQ(lightBin().lightCount(), lightsBefore) << c.what;
    });
}

TEST_F(LightBin, AStreamSwatchNamesNothingUntilItsNameLine) {
    QuendLightStyle fresh(&lightBin());
    EXPECT_STREQ(fresh.name(), "New Light.1");
    EXPECT_EQ(fresh.light(), nullptr);
    MemorySceneStream out(&lightBin());
    EXPECT_EQ(fresh.write(out), -1);
    EXPECT_TRUE(out.out.empty());
}

TEST_F(LightBin, TheIconIsFiftyPixelsAndGreyBeyond) {
    QuendLightStyle* swatch = lights().addLight(sceneLight("Light 1"), -2, -2);
    ktPicture* icon = swatch->thumbnail(60, 60);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width(), 60);
    EXPECT_FALSE(swatch->isThumbnailDirty());
    for (int32_t p : {50, 55, 59}) {
        EXPECT_EQ(icon->pixel(p, 10)[0], QuendLightStyle::kOutsideGrey) << p;
        EXPECT_EQ(icon->pixel(10, p)[1], QuendLightStyle::kOutsideGrey) << p;
    }
    // A light that is off leaves the ball unlit: the icon differs from the lit one.
    ktPicture lit(*swatch->thumbnail(50, 50));
    setLightOn(*swatch->light(), false);
    swatch->markThumbnailDirty();
    ktPicture* dark = swatch->thumbnail(50, 50);
    int32_t differing = 0;
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 50; ++x) differing += lit.pixel(x, y)[2] != dark->pixel(x, y)[2];
    EXPECT_GT(differing, 50);
}

// The picture keeps its bytes blue, green, red: a red light gives a ball whose lit side is red, not blue.
TEST_F(LightBin, ARedLightShowsARedBall) {
    LightX* light = sceneLight("Light 1");
    ASSERT_NE(light, nullptr);
    light->setColor(ColorRGBA(1.0f, 0.0f, 0.0f, 1.0f));
    QuendLightStyle* swatch = lights().addLight(light, -2, -2);
    ktPicture* icon = swatch->thumbnail(50, 50);
    ASSERT_NE(icon, nullptr);
    int32_t red = 0, blue = 0;
    for (int32_t y = 0; y < 50; ++y) {
        for (int32_t x = 0; x < 50; ++x) {
            const uint8_t* p = icon->pixel(x, y);
            red += p[2] > p[0] + 40;
            blue += p[0] > p[2] + 40;
        }
    }
    EXPECT_GT(red, 50);
    EXPECT_EQ(blue, 0);
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

TEST_F(LightBin, PlacedSwatchesTravelInTheProject) {
    QuendLightStyle* a = lights().addLight(sceneLight("Light 2"), 0, 3);
    (void)a->thumbnail(5, 4);
    lights().addLight(sceneLight("Light 4"), 2, 1);
    QuendLightStyle* unplaced = lights().addLight(sceneLight("Light 5"), -2, -2);
    unplaced->setBinPosition(-1, -1);
    FakeHostHandles handles;
    const std::string text = projectText(document(), handles);
    EXPECT_NE(text.find("begin QuendLightStyle"), std::string::npos);

    lights().clearBin();
    HostHandle h = handles.make(text);
    ASSERT_EQ(document().loadFromHandle(handles, h, false, 0, false), 0);
    ASSERT_NE(swatchAt(0, 3), nullptr);
    ASSERT_NE(swatchAt(2, 1), nullptr);
    EXPECT_EQ(swatchAt(0, 3)->light()->owner(), document().lightBinScene());
    EXPECT_NE(swatchAt(0, 3)->thumbnail(-1, -1), nullptr);
    EXPECT_EQ(lights().bin().count(), 2);
    // The light-bin scene and the swatches read back as they were written (the viewer's camera may differ).
    const std::string again = projectText(document(), handles);
    const std::string binScene = "name \"##Quendrix Light Bin Scene##\"";
    ASSERT_NE(text.find(binScene), std::string::npos);
    EXPECT_EQ(again.substr(again.find(binScene)), text.substr(text.find(binScene)));
    // The editor let go of the old scene's light before that scene went; refreshed, it edits the new scene's light.
    EXPECT_EQ(editor_->editedSwatch(), nullptr);
    ASSERT_TRUE(answerPageRequest(SetupRequest::kLightsTabFillMenu, 0));
    ASSERT_NE(editor_->editedSwatch(), nullptr);
    EXPECT_EQ(editor_->editedSwatch()->light(), lightsTab_->currentLight());
    EXPECT_EQ(lightsTab_->currentLight()->owner(), document().scene());
}

} // namespace
// A library whose swatch names a light that a later scene block of the file made something else: the load ends
// without throwing out of the reader and leaves no swatch without its light.
TEST_F(LightBin, SwatchNamingNoLightOfTheLibraryIsDropped) {
    const std::string p = path("no-light.ktl");
    {
        static const char kBytes[] = " begin SceneX\x0a""\x0a"" \x0a""  begin LightX   name \x22""Light 1\x22""end LightX end SceneX begin QuendLightStyle\x0a""\x0a""  Name \x22""Light 1\x22""\x0a"" end QuendLightStyle\x0a""\x0b""\x0b""\x0b""\x0b"" begin SceneX\x0a""\x0a""e begin CameraX \x01""\x00"" name \x22""Light 1\x22""";
        std::ofstream out(p, std::ios::binary);
        out.write(kBytes, sizeof kBytes - 1);
    }
    const int32_t r = load(p, false);
    EXPECT_TRUE(r == 0 || r == -1);
    for (int32_t i = 0; i < lights().bin().count(); ++i) {
        auto* style = dynamic_cast<QuendLightStyle*>(lights().bin().item(i));
        ASSERT_NE(style, nullptr);
        EXPECT_NE(style->light(), nullptr);
    }
}

} // namespace qx::test
