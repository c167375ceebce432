#include "scene/material/MaterialX.h"

#include "scene/doc/SceneX.h"
#include "scene/material/ImageFile.h"
#include "scene/material/ImageMap.h"
#include "tests/scene/material/MaterialTestSupport.h"
#include "tests/support/CopyModePrint.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qx {
namespace {

using test::MaterialScene;
using test::readInto;
using test::textOf;

const std::string kNewMaterial = "begin MaterialX\n\n name \"m\"\n\n"
                                 " ambient 0.150000 0.150000 0.150000\n"
                                 " diffuse 0.900000 0.900000 0.900000\n"
                                 " specular 80.000000 0.200000\n"
                                 " transparency 0.000000\n"
                                 " ambientFlag 0\n diffuseFlag 1\n specularFlag 1\n transparencyFlag 1\n"
                                 " colorMapFlag 0\n reflectionMapFlag 0\n transparencyMapFlag 0\n bumpMapFlag 0\n"
                                 "end MaterialX\n\n";

std::string body(const std::string& text) {
    return text.substr(text.find('\n') + 1);
}

TEST(MaterialXText, NewMaterialWritesExactAndReadsBack) {
    MaterialScene scene;
    auto* m = new MaterialX(&scene, "m");
    EXPECT_EQ(textOf(*m), kNewMaterial);

    auto* back = new MaterialX(&scene, "n");
    back->setFieldBits(0xff, true);
    back->setDiffuse(ColorRGBA(0, 0, 0, 1));
    ASSERT_EQ(readInto(*back, body(kNewMaterial)), 0);
    EXPECT_EQ(back->componentFlags(), 14);
    EXPECT_EQ(back->ambient(), ColorRGBA(0.15f, 0.15f, 0.15f, 0)); // alpha is not stored
    EXPECT_EQ(back->diffuse(), ColorRGBA(0.9f, 0.9f, 0.9f, 0));
    double e = 0, s = 0;
    back->specular(e, s);
    EXPECT_EQ(e, 80.0);
    EXPECT_EQ(s, 0.2);
    back->rename("m");
    EXPECT_EQ(textOf(*back), kNewMaterial);
}

TEST(MaterialXText, MapsWriteTheirLinesOnlyWhenTheyResolve) {
    MaterialScene scene;
    auto* m = new MaterialX(&scene, "m");
    m->setReflectivity(0.7);
    m->setReflectionMap("sky");
    m->setBumpMap("bumps");
    m->setBumpAmount(0.5);
    m->setColorMap("wood");
    m->setFieldBits(MaterialX::kReflectionMap | MaterialX::kBumpMap, true);
    const std::string unresolved = textOf(*m);
    EXPECT_EQ(unresolved.find("Map \""), std::string::npos);
    EXPECT_EQ(unresolved.find("reflectivity"), std::string::npos);

    new ImageMap(&scene, "sky");
    new ImageMap(&scene, "bumps");
    new test::Thing(&scene, "wood"); // a name held by another class is no map
    const std::string text = textOf(*m);
    EXPECT_NE(text.find(" transparency 0.000000\n reflectionMap \"sky\"\n reflectivity 0.700000\n"
                        " bumpMap \"bumps\" 0.500000\n ambientFlag 0\n"),
              std::string::npos);
    EXPECT_NE(text.find(" reflectionMapFlag 1\n transparencyMapFlag 0\n bumpMapFlag 1\n"), std::string::npos);

    // The reflectivity does not travel without its map: a new material reads back its own.
    auto* back = new MaterialX(&scene, "back");
    readInto(*back, body(unresolved));
    EXPECT_EQ(back->reflectivity(), 0.0);
    readInto(*back, body(text));
    EXPECT_EQ(back->reflectionMap(), m->reflectionMap());
    EXPECT_EQ(back->reflectivity(), 0.7);
    EXPECT_EQ(back->bumpAmount(), 0.5);
}

// The flag lines come last and decide, whatever the value lines set before them.
TEST(MaterialXText, ReadersSetBitsAndFlagLinesDecide) {
    struct Case {
        const char* text;
        int32_t flags;
    };
    const Case cases[] = {
        {"ambient 1 0 0", 14 | 0x01},
        {"diffuse 1", 14},
        {"specular 3 0.5 transparency 0.5", 14},
        {"colorMap \"w\"", 14 | 0x10},
        {"colorMap \"w\" colorMapFlag 0", 14},
        {"reflectionMap \"r\" transparencyMap \"t\" bumpMap \"b\" 2", 14 | 0x20 | 0x40 | 0x80},
        {"ambientFlag on diffuseFlag off specularFlag 0 transparencyFlag 7", 0x01 | 0x08},
        {"reflectivity 0.5", 14},
        {"diffuseFlag maybe", 14},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        MaterialScene scene;
        auto* m = new MaterialX(&scene, "m");
        ASSERT_EQ(readInto(*m, std::string(c.text) + " end MaterialX\n"), 0) << c.text;
        EXPECT_EQ(m->componentFlags(), c.flags) << c.text;
    });
    MaterialScene scene;
    auto* m = new MaterialX(&scene, "m");
    readInto(*m, "colorMap \"w\" colorMapFlag 0 diffuse 0.5 x end MaterialX\n");
    EXPECT_EQ(m->diffuse(), ColorRGBA(0.5f, 0, 0, 0)); // components not read stay 0
    EXPECT_STREQ(m->colorMapRef().name(), "w");
}

// What a material marks is what a purge keeps: its four maps and, through each map, the map's image file.
TEST(MaterialX, MarkingReachesEveryMapAndItsImageFile) {
    MaterialScene scene;
    auto* m = new MaterialX(&scene, "m");
    std::vector<ImageMap*> maps;
    for (const char* name : {"colour", "reflection", "transparency", "bump", "spare"}) {
        auto* map = new ImageMap(&scene, name);
        map->setImageFile((std::string(name) + ".tga").c_str());
        ASSERT_NE(map->imageFile(), nullptr) << name;
        maps.push_back(map);
    }
    m->setColorMap("colour");
    m->setReflectionMap("reflection");
    m->setTransparencyMap("transparency");
    m->setBumpMap("bump");
    m->markChanged();
    EXPECT_TRUE(m->isChanged());
    for (ImageMap* map : maps) {
        const bool named = std::string(map->name()) != "spare";
        EXPECT_EQ(map->isChanged(), named) << map->name();
        EXPECT_EQ(map->imageFile()->isChanged(), named) << map->name();
    }
}

TEST(MaterialX, MapSettersAndQueries) {
    MaterialScene scene;
    auto* m = new MaterialX(&scene, "m");
    m->setFieldBits(0x10, true);
    m->setColorMap("w");
    EXPECT_TRUE(m->hasComponent(0x10));
    m->setColorMap(nullptr);
    EXPECT_FALSE(m->hasComponent(0x10));
    EXPECT_EQ(m->colorMapRef().registry(), &globalNameRegistry());

    m->setBumpMap("|ExtMap2");
    EXPECT_TRUE(m->usesExternalMap(2));
    EXPECT_FALSE(m->usesExternalMap(21));
    m->setBumpMap("|ExtMap21");
    EXPECT_TRUE(m->usesExternalMap(21));
    EXPECT_FALSE(m->usesExternalMap(2));

    struct Case {
        int32_t flags;
        int32_t needs;
    };
    const Case cases[] = {{14, 0}, {0x10, 1}, {0x40, 1}, {0x80, 3}, {0xA0, 7}, {0x30, 5}, {0x20, 4}};
    for (const Case& c : cases) {
        m->setFieldBits(0xff, false);
        m->setFieldBits(c.flags, true);
        EXPECT_EQ(m->shadingNeeds(), c.needs) << c.flags;
    }
    EXPECT_TRUE(m->isOpaque());
}

// A material "mat" with a colour map "Wood" (image file "w.tga", domain u max 0.5) copied into a scene that already
// holds "mat" and "Wood" (its own "mine.tga", domain u max 1).
struct CopySetup {
    CopySetup() {
        source = new MaterialX(&from, "mat");
        source->setDiffuse(ColorRGBA(1, 0, 0, 1));
        source->setColorMap("Wood");
        source->setFieldBits(0x10, true);
        auto* w = new ImageMap(&from, "Wood");
        w->setImageFile("w.tga");
        w->setDomain(Box2(0, 0, 0.5, 1));
        theirs = new MaterialX(&to, "mat");
        theirW = new ImageMap(&to, "Wood");
        theirW->setImageFile("mine.tga");
    }
    MaterialScene from, to;
    MaterialX* source;
    MaterialX* theirs;
    ImageMap* theirW;
};

class MaterialCopy : public ::testing::Test, protected CopySetup {};

TEST_F(MaterialCopy, ModesDecideNamesAndMaps) {
    struct Case {
        CopyMode mode;
        const char* name;
        const char* mapName;
        bool namesTheirW;
        double theirWDomainMax;
        int32_t maps;
    };
    const Case cases[] = {
        {CopyMode::kOverwrite, "mat", "Wood", true, 0.5, 1},     // the target's W takes the source's content
        {CopyMode::kReuse, "mat.1", "Wood", true, 1.0, 1},       // W reused as it is
        {CopyMode::kCopyAnew, "mat.1", "Wood.1", false, 1.0, 2}, // always a new map
        {CopyMode::kCopy, "mat.1", "Wood", true, 1.0, 1},        {CopyMode::kRestore, "mat", "Wood", true, 1.0, 1},
        {CopyMode::kSnapshot, "mat.1", "Wood", false, 1.0, 1}, // still the source scene's W
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        CopySetup fresh;
        // Modes 0 and 4 take the name over from the live "mat" without joining the scene's list (the copy
        // operations assign instead in that case), so this test owns those copies.
        auto* copy = new MaterialX(&fresh.to, *fresh.source, c.mode);
        std::unique_ptr<MaterialX> unlisted(c.mode == CopyMode::kOverwrite || c.mode == CopyMode::kRestore ? copy
                                                                                                           : nullptr);
        EXPECT_STREQ(copy->name(), c.name) << c.mode;
        EXPECT_EQ(copy->diffuse(), ColorRGBA(1, 0, 0, 1));
        ASSERT_NE(copy->colorMap(), nullptr) << c.mode;
        EXPECT_STREQ(copy->colorMap()->name(), c.mapName) << c.mode;
        EXPECT_EQ(copy->colorMap() == fresh.theirW, c.namesTheirW) << c.mode;
        EXPECT_EQ(fresh.theirW->domain().x.max, c.theirWDomainMax) << c.mode;
        EXPECT_EQ(fresh.to.count(SceneMember::kImageMap), c.maps) << c.mode;
    });
}

TEST_F(MaterialCopy, IntoAScenewithoutTheMapCopiesIt) {
    MaterialScene empty;
    auto* copy = new MaterialX(&empty, *source, CopyMode::kCopy);
    ASSERT_NE(copy->colorMap(), nullptr);
    EXPECT_EQ(copy->colorMap()->owner(), &empty);
    EXPECT_STREQ(copy->colorMap()->imageFileSpec(), "w.tga");
    EXPECT_EQ(empty.count(SceneMember::kImageFile), 1);
}

// A name that is only referred to (a forward name) counts as no member: mode 0 makes the map under it, mode 1 just
// takes the name.
TEST_F(MaterialCopy, ForwardNames) {
    MaterialScene target;
    auto* waiting = new MaterialX(&target, "other");
    waiting->setColorMap("Wood");
    auto* byAssign = new MaterialX(&target, *source, CopyMode::kOverwrite);
    ASSERT_NE(byAssign->colorMap(), nullptr);
    EXPECT_EQ(waiting->colorMap(), byAssign->colorMap());

    MaterialScene second;
    auto* waiting2 = new MaterialX(&second, "other");
    waiting2->setColorMap("Wood");
    auto* byName = new MaterialX(&second, *source, CopyMode::kReuse);
    EXPECT_EQ(byName->colorMap(), nullptr);
    EXPECT_STREQ(byName->colorMapRef().name(), "Wood");
    EXPECT_EQ(second.count(SceneMember::kImageMap), 0);
}

// A map name held in the target by a member of another class is left alone: the map comes over under a free name.
TEST_F(MaterialCopy, NameOfAnotherClassIsNeverOverwritten) {
    for (CopyMode mode : {CopyMode::kOverwrite, CopyMode::kReuse, CopyMode::kCopy, CopyMode::kRestore}) {
        MaterialScene target;
        auto* thing = new test::Thing(&target, "Wood");
        auto* copy = new MaterialX(&target, *source, mode);
        EXPECT_EQ(target.member("Wood"), thing) << mode;
        ASSERT_NE(copy->colorMap(), nullptr) << mode;
        EXPECT_STREQ(copy->colorMap()->name(), "Wood.1") << mode;
    }
}

TEST_F(MaterialCopy, AssignAndAssignByName) {
    theirs->assign(*source);
    EXPECT_EQ(theirs->diffuse(), ColorRGBA(1, 0, 0, 1));
    EXPECT_EQ(theirs->colorMap(), theirW);
    EXPECT_STREQ(theirW->imageFileSpec(), "w.tga");
    EXPECT_STREQ(theirs->bumpMapRef().name(), "unnamed");
    EXPECT_EQ(theirs->bumpMapRef().registry(), &to.names);

    theirW->setImageFile("mine.tga");
    theirs->assignByName(*source);
    EXPECT_EQ(theirs->colorMap(), theirW);
    EXPECT_STREQ(theirW->imageFileSpec(), "mine.tga");

    // Within one scene the source's handles are shared.
    auto* sibling = new MaterialX(&from, "sibling");
    sibling->assign(*source);
    EXPECT_TRUE(sibling->colorMapRef().sameEntry(source->colorMapRef()));
    EXPECT_EQ(from.count(SceneMember::kImageMap), 1);
}

} // namespace
} // namespace qx

namespace qx {
namespace {

// In a whole scene: image files, maps and materials are written before the materials need them, made by "begin"
// through the class table, and the text reads back to the same text.
TEST(MaterialSceneText, SceneWithMapsRoundTrips) {
    SceneX scene("maps");
    auto* m = new MaterialX(&scene, "mat");
    auto* colour = new ImageMap(&scene, "colour");
    auto* bump = new ImageMap(&scene, "bump");
    colour->setImageFile("C:\\tex\\wood.tga");
    bump->setImageFile("C:\\tex\\wood.tga");
    EXPECT_EQ(scene.imageFileCount(), 1);
    EXPECT_EQ(scene.imageFile(0), colour->imageFile());
    EXPECT_EQ(scene.findMaterial("mat"), m);
    m->setColorMap("colour");
    m->setBumpMap("bump");
    m->setFieldBits(MaterialX::kColorMap | MaterialX::kBumpMap, true);
    const std::string text = textOf(scene);

    test::ByteSceneStream in(nullptr, text.substr(text.find('\n') + 1));
    in.pop();
    std::unique_ptr<SceneX> back = readSceneFromStream(in);
    ASSERT_NE(back, nullptr) << in.readerMessage();
    EXPECT_EQ(textOf(*back), text);
    auto* read = back->findMaterial("mat");
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->bumpMap(), nullptr);
    EXPECT_STREQ(read->bumpMap()->imageFileSpec(), "C:\\tex\\wood.tga");
}

} // namespace
} // namespace qx
