// Material library files: what a save writes, loads into a fresh application, appends below the rows in use,
// the clash question and its three answers, and reads that fail without changing the bin; swatches in projects.
#include "tests/bins/MaterialFixtures.h"

#include "scene/io/DiskFile.h"
#include "scene/material/ImageMap.h"
#include "scene/project/QuendSceneManager.h"
#include "tests/setup/kit/KitModalScript.h"
#include "tests/support/EachCase.h"

#include <sstream>
#include <string>
#include <vector>

namespace qx {
namespace {

using Library = test::MaterialBinTest;

// Checks the path of material swatches through library and project files. Each test fills the bin
// through the fixture, saves it, changes or replaces the application's state and loads the file
// back, then compares the swatches by name, row and column. Materials live in the scene and
// swatches in the bin, so many tests look at both. The outer blocks of a saved file are told apart
// by indentation: lines with exactly one leading blank are kept, and deeper or empty ones are
// skipped.
std::vector<std::string> outerLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.size() > 1 && line[0] == ' ' && line[1] != ' ') out.push_back(line.substr(1));
    return out;
}

// Loads into the current application's manager, not the fixture's, so a test that starts a second
// application fills that one. The result is the manager's: 0 for success and -1 for a failed read.
int32_t load(const std::string& path, bool replace) {
    DiskFile in(path.c_str());
    EXPECT_EQ(in.openRead(), 0);
    return currentMaterialManager()->loadLibrary(in, replace);
}

struct Cell {
    std::string name;
    int32_t row, column;
    bool operator==(const Cell&) const = default;
};
// Lets a failed comparison print swatches in a readable form, such as gold@1,3.
std::ostream& operator<<(std::ostream& os, const Cell& c) {
    return os << c.name << "@" << c.row << "," << c.column;
}

// Swatches come in the bin's own order, not sorted by row, so the expected lists below depend on
// the order of filing.
std::vector<Cell> cells(StyleBin& bin) {
    std::vector<Cell> out;
    for (int32_t i = 0; i < bin.count(); ++i)
        out.push_back({bin.item(i)->name(), bin.item(i)->row(), bin.item(i)->column()});
    return out;
}

TEST_F(Library, SaveWritesTheMaterialsOfPlacedSwatchesThenTheirBlocks) {
    test::TempFolder dir;
    QuendMaterialStyle* gold = swatch("gold", 0, 0);
    ASSERT_TRUE(gold->setColorMap("/maps/gold.tga", nullptr));
    swatch("silver", 0, 2);
    // Row and column -1 leave the swatch unplaced, and a save passes over unplaced swatches and
    // their materials.
    swatch("loose", -1, -1);
    ASSERT_EQ(manager().saveLibraryFile(dir.file("two.ktm").c_str()), 0);
    const std::string text = test::fileText(dir.file("two.ktm"));
    // Searching backwards from position 0 can match there alone, so this checks how the file
    // begins.
    EXPECT_EQ(text.rfind(" begin SceneX\n\n  name \"MaterialLib\"\n\n", 0), 0u);
    // One scene block holds both materials, and one block for each placed swatch follows it. The
    // swatches name their materials, so the scene has to come first.
    const std::vector<std::string> outer = {"begin SceneX",
                                            "end SceneX",
                                            "begin QuendMaterialStyle",
                                            "end QuendMaterialStyle",
                                            "begin QuendMaterialStyle",
                                            "end QuendMaterialStyle"};
    EXPECT_EQ(outerLines(text), outer);
    // The blanks matter: a material's name stands three deep inside the scene, a swatch's Name two
    // deep in its own block.
    for (const char* inner : {"  begin MaterialX\n", "  begin ImageMap\n", "  begin ImageFile\n", "   name \"gold\"\n",
                              "   name \"silver\"\n", "  Name \"gold\"\n", "  BinPosition 0 2\n"})
        EXPECT_NE(text.find(inner), std::string::npos) << inner;
    EXPECT_EQ(text.find("loose"), std::string::npos);
}

TEST_F(Library, EmptyBinWritesOnlyTheEmptyLibraryScene) {
    test::TempFolder dir;
    swatch("loose", -1, -1);
    ASSERT_EQ(manager().saveLibraryFile(dir.file("empty.ktm").c_str()), 0);
    EXPECT_EQ(test::fileText(dir.file("empty.ktm")), " begin SceneX\n\n  name \"MaterialLib\"\n\n end SceneX\n\n");
}

TEST_F(Library, SaveThatCannotWriteReportsItAndLeavesNoFile) {
    test::TempFolder dir;
    swatch("gold", 0, 0);
    // The folder does not exist and the save does not create it.
    EXPECT_EQ(manager().saveLibraryFile(dir.file("missing/folder/x.ktm").c_str()), -1);
    EXPECT_EQ(manager().saveLibraryFile(""), -1);
    EXPECT_TRUE(test::fileText(dir.file("missing/folder/x.ktm")).empty());
}

TEST_F(Library, LoadIntoAFreshApplicationGivesEqualMaterialsAndPositions) {
    test::TempFolder dir;
    // Image files are looked for when a library is read: this one exists.
    const std::string bumpFile = dir.file("bump.tga");
    test::writeWhole(bumpFile, "tga");
    QuendMaterialStyle* gold = swatch("gold", 1, 3, 0.8f);
    gold->setTransparency(40);
    ASSERT_TRUE(gold->setBumpMap(bumpFile.c_str(), nullptr));
    // A picture of an unusual size, so that the width of 2 after the load shows it came from the
    // file and was not drawn anew.
    gold->setThumbnail(std::make_unique<ktPicture>(2, 2, 24));
    swatch("silver", 0, 0, 0.3f);
    ASSERT_EQ(manager().saveLibraryFile(dir.file("lib.ktm").c_str()), 0);

    // The new application becomes the current one, so the load goes there and finds neither the
    // swatches nor the materials of the first.
    kit::KitApplication fresh(test::binOptions());
    ASSERT_EQ(load(dir.file("lib.ktm"), false), 0);
    StyleBin& bin = currentMaterialManager()->bin();
    EXPECT_EQ(cells(bin), (std::vector<Cell>{{"gold", 1, 3}, {"silver", 0, 0}}));
    MaterialX* m = fresh.scene().findMaterial("gold");
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->diffuse().r, 0.8f);
    // The swatch takes transparency in percent and the material holds a fraction: 40 becomes 0.4.
    EXPECT_DOUBLE_EQ(m->transparency(), 0.4);
    ASSERT_NE(m->bumpMap(), nullptr);
    EXPECT_EQ(m->bumpMap()->imageFileSpec(), bumpFile);
    EXPECT_TRUE(m->hasComponent(MaterialX::kBumpMap));
    // A loaded material gets the default flag, which keeps it through a purge even when no object
    // uses it.
    EXPECT_TRUE(m->isDefaultObject());
    ASSERT_NE(bin.item(0)->thumbnail(-1, -1), nullptr);
    EXPECT_EQ(bin.item(0)->thumbnail(-1, -1)->width(), 2);
    // The count reaches to the last row in use: gold in row 1 makes two rows.
    EXPECT_EQ(bin.rows(), 2);
    // Makes the fixture's application current again before the second one is destroyed at the end
    // of the test.
    kit.makeCurrent();
}

TEST_F(Library, AppendedRowsLandBelowTheRowsInUse) {
    test::TempFolder dir;
    swatch("a", 0, 1);
    swatch("b", 1, 4);
    ASSERT_EQ(manager().saveLibraryFile(dir.file("rows.ktm").c_str()), 0);
    manager().clear();
    scene().purgeUnused(1);
    swatch("c", 0, 0);
    swatch("d", 2, 0);
    // Row 1 is empty, but d in row 2 makes three rows, and appended rows are counted from there.
    ASSERT_EQ(bin().rows(), 3);
    ASSERT_EQ(load(dir.file("rows.ktm"), false), 0);
    std::vector<Cell> got = cells(bin());
    ASSERT_EQ(got.size(), 4u);
    // The file's rows 0 and 1 move down by three to 3 and 4, while the columns stay 1 and 4.
    EXPECT_EQ(got[2].row, 3);
    EXPECT_EQ(got[2].column, 1);
    EXPECT_EQ(got[3].row, 4);
    EXPECT_EQ(got[3].column, 4);
}

TEST_F(Library, RowsMovedDownByAnAppendStayWithinSixteenBits) {
    test::TempFolder dir;
    test::writeWhole(dir.file("far.ktm"),
                     " begin SceneX\n  name \"MaterialLib\"\n  begin MaterialX\n   name \"far\"\n  end MaterialX\n"
                     " end SceneX\n begin QuendMaterialStyle\n  Name \"far\"\n  BinPosition 99999 1\n"
                     " end QuendMaterialStyle\n");
    swatch("near", 2, 0);
    ASSERT_EQ(load(dir.file("far.ktm"), false), 0);
    QuendBinItem* far = bin().findByName("far");
    ASSERT_NE(far, nullptr);
    // Below the three rows in use, row 99999 would become 100002. It is held at the largest cell
    // number, and the column is untouched.
    EXPECT_EQ(far->row(), QuendBinItem::kMaxCell);
    EXPECT_EQ(far->column(), 1);
}

TEST_F(Library, ClashAsksOnceAndEachAnswerDoesItsPart) {
    test::TempFolder dir;
    swatch("gold", 1, 3, 0.9f);
    swatch("silver", 0, 0, 0.9f);
    swatch("bronze", 0, 1, 0.9f);
    ASSERT_EQ(manager().saveLibraryFile(dir.file("clash.ktm").c_str()), 0);
    // The live materials change; the library keeps red 0.9. "bronze" will not clash.
    struct Case {
        int32_t button;
        const char* what;
    } cases[] = {{1, "Replace old"}, {2, "Rename new"}, {3, "Ignore new"}};
    test::eachCase(cases, [&](const Case& c) {
        // Brings the scene back to the same start for every case. The default flag has to go
        // before the purge, or the materials of the case before would survive and clash as well.
        manager().clear();
        for (const char* name : {"gold", "silver", "bronze"})
            if (MaterialX* m = scene().findMaterial(name)) m->setDefaultFlag(false);
        scene().purgeUnused(1);
        swatch("gold", 1, 3, 0.1f);
        swatch("silver", 0, 0, 0.1f);
        kit::KitModalScript script;
        script.alert(c.button, "name conflict");
        ASSERT_EQ(load(dir.file("clash.ktm"), false), 0) << c.what;
        EXPECT_TRUE(script.leftovers().empty()) << c.what;
        MaterialX* gold = scene().findMaterial("gold");
        ASSERT_NE(gold, nullptr);
        if (c.button == 1) {
            EXPECT_FLOAT_EQ(gold->diffuse().r, 0.9f);
            // Gold and silver are replaced where they are and bronze is added, which makes three.
            EXPECT_EQ(bin().count(), 3);
            EXPECT_EQ(bin().findByName("gold")->row(), 1);
            EXPECT_EQ(bin().findByName("gold")->column(), 3);
            EXPECT_NE(bin().findByName("bronze"), nullptr);
        } else if (c.button == 2) {
            EXPECT_FLOAT_EQ(gold->diffuse().r, 0.1f);
            // The two live swatches stay and all three from the file are added, which makes five.
            EXPECT_EQ(bin().count(), 5);
            // Loaded swatches follow the two live ones, and gold was saved first, so index 2 is
            // the renamed gold. Its material must carry the new name and the file's red of 0.9.
            QuendBinItem* renamed = bin().item(2);
            ASSERT_NE(renamed, nullptr);
            EXPECT_STRNE(renamed->name(), "gold");
            ASSERT_NE(scene().findMaterial(renamed->name()), nullptr);
            EXPECT_FLOAT_EQ(scene().findMaterial(renamed->name())->diffuse().r, 0.9f);
        } else {
            EXPECT_FLOAT_EQ(gold->diffuse().r, 0.1f);
            // No loaded swatch at all, not even for the material that did not clash.
            EXPECT_EQ(bin().count(), 2);
            // The material itself still joins the scene; ignoring leaves out its swatch.
            EXPECT_NE(scene().findMaterial("bronze"), nullptr);
        }
    });
}

// The clash question speaks of materials: an image map of the library whose name the scene already uses takes a
// free name without asking, and the scene's own map (another material's picture) stays as it was.
TEST_F(Library, ImageMapOfTheSameNameIsRenamedWithoutAQuestion) {
    test::TempFolder dir;
    const std::string woodPath = dir.file("wood.tga"), stonePath = dir.file("stone.tga");
    test::writeWhole(woodPath, "wood");
    test::writeWhole(stonePath, "stone");
    QuendMaterialStyle* wood = swatch("wood", 0, 0);
    ASSERT_TRUE(wood->setColorMap(woodPath.c_str(), nullptr));
    ASSERT_STREQ(wood->material()->colorMapRef().name(), "ImageMap1");
    ASSERT_EQ(manager().saveLibraryFile(dir.file("maps.ktm").c_str()), 0);
    manager().clear();
    // The old material and its map must be gone before stone is made, so that stone's map can take
    // the name ImageMap1 and clash with the one in the file.
    if (MaterialX* m = scene().findMaterial("wood")) m->setDefaultFlag(false);
    scene().purgeUnused(1);
    ASSERT_EQ(scene().findMaterial("wood"), nullptr);
    QuendMaterialStyle* stone = swatch("stone", 0, 1);
    ASSERT_TRUE(stone->setColorMap(stonePath.c_str(), nullptr));
    ASSERT_STREQ(stone->material()->colorMapRef().name(), "ImageMap1");

    kit::KitModalScript script;
    ASSERT_EQ(load(dir.file("maps.ktm"), false), 0);
    EXPECT_TRUE(script.leftovers().empty());
    // Had the loaded map taken over the name, stone would now show the picture of wood.
    EXPECT_EQ(stone->colorMapImage(), stonePath);
    MaterialX* loaded = scene().findMaterial("wood");
    ASSERT_NE(loaded, nullptr);
    EXPECT_STRNE(loaded->colorMapRef().name(), "ImageMap1");
    ASSERT_NE(loaded->colorMap(), nullptr);
    EXPECT_EQ(std::string(loaded->colorMap()->imageFileSpec()), woodPath);
}

TEST_F(Library, ReadsThatFailChangeNothing) {
    test::TempFolder dir;
    swatch("kept", 0, 0);
    // The second case is the telling one: a good scene and a good swatch are read before the bad
    // block, so nothing may be taken over until the whole file has been read.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"a swatch block without a scene block stops at its name",
         " begin QuendMaterialStyle\n  Name \"gold\"\n  BinPosition 0 1\n end QuendMaterialStyle\n"},
        {"a good swatch, then a block of another kind",
         " begin SceneX\n  name \"MaterialLib\"\n  begin MaterialX\n   name \"gold\"\n  end MaterialX\n end SceneX\n"
         " begin QuendMaterialStyle\n  Name \"gold\"\n  BinPosition 0 1\n end QuendMaterialStyle\n"
         " begin QuendObjectStyle\n end QuendObjectStyle\n"},
        {"a block of another kind",
         " begin SceneX\n  name \"MaterialLib\"\n end SceneX\n begin QuendLightStyle\n end QuendLightStyle\n"},
        {"a damaged scene block",
         " begin SceneX\n  name \"MaterialLib\"\n  begin MaterialX\n   name \"x\"\n  end MaterialX\n"
         "  begin NoSuchClass\n end SceneX\n"},
    };
    test::eachCase(cases, [&](const Case& c) {
        test::writeWhole(dir.file("bad.ktm"), c.text);
        const int32_t materials = scene().materialCount();
        // Replacing must fail as harmlessly as appending, with the old swatch still in the bin.
        for (bool replace : {false, true}) {
            EXPECT_EQ(load(dir.file("bad.ktm"), replace), -1) << c.what;
            EXPECT_EQ(cells(bin()), (std::vector<Cell>{{"kept", 0, 0}})) << c.what;
            // Materials from a scene block that was read in full must not stay in the scene when a
            // later block fails.
            EXPECT_EQ(scene().materialCount(), materials) << c.what;
        }
    });
}

TEST_F(Library, ReplaceEmptiesTheBinOnlyAfterAGoodRead) {
    test::TempFolder dir;
    swatch("new", 0, 4);
    ASSERT_EQ(manager().saveLibraryFile(dir.file("one.ktm").c_str()), 0);
    manager().clear();
    swatch("old", 0, 0);
    ASSERT_EQ(load(dir.file("one.ktm"), true), 0);
    EXPECT_EQ(cells(bin()), (std::vector<Cell>{{"new", 0, 4}}));
    // The old swatch's material, used by nothing, went with the purge.
    EXPECT_EQ(scene().findMaterial("old"), nullptr);
}

TEST_F(Library, SwatchWhoseMaterialIsGoneWritesNoBlockAndTheFileReadsBack) {
    test::TempFolder dir;
    QuendMaterialStyle* gone = swatch("gone", 0, 0);
    swatch("here", 0, 1);
    // The default flag was all that held the material, since a swatch does not count as a use.
    // After the purge the swatch stays in the bin with a null material.
    gone->material()->setDefaultFlag(false);
    scene().purgeUnused(1);
    ASSERT_EQ(gone->material(), nullptr);
    ASSERT_EQ(manager().saveLibraryFile(dir.file("gone.ktm").c_str()), 0);
    const std::string text = test::fileText(dir.file("gone.ktm"));
    // Neither the swatch nor a material of that name is written; a swatch block without its
    // material would make the file fail to load.
    EXPECT_EQ(text.find("gone"), std::string::npos);
    manager().clear();
    scene().purgeUnused(1);
    ASSERT_EQ(load(dir.file("gone.ktm"), false), 0);
    EXPECT_EQ(cells(bin()), (std::vector<Cell>{{"here", 0, 1}}));
}

TEST_F(Library, ProjectsCarryThePlacedSwatches) {
    test::TempFolder dir;
    swatch("gold", 2, 1, 0.7f);
    swatch("loose", -1, -1);
    QuendMaterialStyle* gone = swatch("gone", 0, 0);
    gone->material()->setDefaultFlag(false);
    scene().purgeUnused(1);
    ASSERT_EQ(kit.document().saveProject(dir.file("p.ktp").c_str(), false), 0);
    const std::string text = test::fileText(dir.file("p.ktp"));
    EXPECT_NE(text.find("begin QuendMaterialStyle"), std::string::npos);
    // The search is for the swatch's line, spelled Name. A material writes name in small letters,
    // so it would not be found by this.
    EXPECT_EQ(text.find("Name \"loose\""), std::string::npos);

    kit::KitApplication fresh(test::binOptions());
    const std::string project = dir.file("p.ktp");
    DiskFile in(project.c_str());
    ASSERT_EQ(in.openRead(), 0);
    ASSERT_EQ(fresh.document().loadFile(in, false), 0);
    // Unlike an appended library, the swatch returns to the very cell it was saved from, and
    // neither the unplaced swatch nor the one without a material comes back.
    EXPECT_EQ(cells(currentMaterialManager()->bin()), (std::vector<Cell>{{"gold", 2, 1}}));
    EXPECT_TRUE(fresh.scene().findMaterial("gold")->isDefaultObject());
    kit.makeCurrent();
}

} // namespace
} // namespace qx
