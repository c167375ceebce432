// Lighting styles: a style keeps copies of a scene's lights; applying it assigns them index by index under the
// scene's names (refused, with nothing renamed, when the style has fewer lights than the scene); copies take free
// names; libraries (".kdi") hold a scene per style, refuse an outer scene block, and ask once about clashing names.
#include "bins/QuendLightingStyle.h"
#include "bins/QuendLightingStyleManager.h"
#include "bins/StyleBin.h"
#include "bins/StyleTexts.h"
#include "scene/camera/LightX.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/io/DiskFile.h"
#include "scene/io/Serializable.h"
#include "scene/ports/ktPicture.h"
#include "tests/bins/BinFixtures.h"
#include "tests/bins/MaterialFixtures.h"
#include "tests/setup/kit/KitModalScript.h"

#include "tests/support/EachCase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace qx::test {
namespace {

// Checks lighting styles from the single style up to whole library files. Small scenes are built
// from name and intensity pairs, turned into styles filed in the bin, and then applied, copied,
// renamed, drawn, saved or loaded through the manager. Library tests often save a good file first
// and edit its text to get the input they need. The fixture gives every test its own application
// and folder, while the manager is looked up through the current application.
struct LightSpec {
    const char* name;
    double intensity;
};

// Each light joins the scene through its constructor, so nothing is added or deleted here. The
// order of the list becomes the light index, which is what applying a style pairs by.
std::unique_ptr<SceneX> lightScene(const char* name, std::vector<LightSpec> lights) {
    auto scene = std::make_unique<SceneX>(name);
    for (const LightSpec& l : lights) {
        auto* light = new LightX(scene.get(), l.name);
        light->setIntensity(l.intensity);
    }
    return scene;
}

// Names come in index order, so comparing two lists checks the pairing as well as the names.
std::vector<std::string> lightNames(SceneX& scene) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < scene.lightCount(); ++i) names.emplace_back(scene.light(i)->name());
    return names;
}

class LightingStyles : public testing::Test {
protected:
    QuendLightingStyleManager& manager() { return *currentLightingStyleManager(); }
    StyleBin& bin() { return manager().bin(); }
    SceneX& scene() { return kit.scene(); }
    // A style of the lights, filed at the first free row.
    QuendLightingStyle* saved(SceneX& lights) {
        // The first scene is the application's; the second is the one whose lights the style
        // copies.
        auto* style = new QuendLightingStyle(&scene(), &lights);
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns a pointer.
        EXPECT_TRUE(bin().placeItem(style, -2, -2));
        return style;
    }
    int32_t load(const std::string& path, bool replace) { return loadLibraryFile(manager(), path, replace); }

    // Members are built in this order and destroyed in reverse, so the capture is in place before
    // the application starts and until it has gone.
    DiagnosticsCapture quiet;
    kit::KitApplication kit{binOptions()};
    TempFolder folder;
};

TEST_F(LightingStyles, AStyleOfThreeLightsGivesATwoLightSceneItsFirstTwoUnderTheScenesNames) {
    auto source = lightScene("source", {{"A", 0.1}, {"B", 0.2}, {"C", 0.3}});
    QuendLightingStyle* style = saved(*source);
    ASSERT_NE(style->scene(), nullptr);
    EXPECT_EQ(lightNames(*style->scene()), (std::vector<std::string>{"A", "B", "C"}));
    auto target = lightScene("target", {{"Key", 0.9}, {"Fill", 0.8}});

    ASSERT_TRUE(manager().applyStyle(style, target.get()));
    EXPECT_EQ(lightNames(*target), (std::vector<std::string>{"Key", "Fill"}));
    // Key had 0.9 and takes 0.1 from A, the light at the same index; Fill goes from 0.8 to 0.2 in
    // the same way. C has no partner and is left out.
    EXPECT_DOUBLE_EQ(target->light(0)->intensity(), 0.1);
    EXPECT_DOUBLE_EQ(target->light(1)->intensity(), 0.2);
    // The style's lights carry the scene's names now, index by index.
    EXPECT_EQ(lightNames(*style->scene()), (std::vector<std::string>{"Key", "Fill", "C"}));
}

// Three style lights meet four scene lights. The check on the count must come before the first
// rename or assignment, otherwise the scene or the style would be left half changed.
TEST_F(LightingStyles, AStyleWithFewerLightsThanTheSceneIsRefusedAndNothingIsRenamed) {
    auto source = lightScene("source", {{"A", 0.1}, {"B", 0.2}, {"C", 0.3}});
    QuendLightingStyle* style = saved(*source);
    auto target = lightScene("target", {{"P", 0.9}, {"Q", 0.8}, {"R", 0.7}, {"S", 0.6}});
    int32_t undos = 0, redos = 0;
    getUndoState(*target, undos, redos);

    EXPECT_FALSE(manager().applyStyle(style, target.get()));
    EXPECT_EQ(lightNames(*target), (std::vector<std::string>{"P", "Q", "R", "S"}));
    EXPECT_DOUBLE_EQ(target->light(0)->intensity(), 0.9);
    EXPECT_EQ(lightNames(*style->scene()), (std::vector<std::string>{"A", "B", "C"}));
    int32_t undosAfter = 0;
    getUndoState(*target, undosAfter, redos);
    // A refusal must not leave an empty undo level behind either.
    EXPECT_EQ(undosAfter, undos);
}

// The names cross on purpose. Index 0 pairs the style's Q with the scene's P, so P ends at 0.25;
// pairing by name would give it 0.75.
TEST_F(LightingStyles, SwappedNamesArePairedByIndexNotByName) {
    auto source = lightScene("source", {{"Q", 0.25}, {"P", 0.75}});
    QuendLightingStyle* style = saved(*source);
    auto target = lightScene("target", {{"P", 1.0}, {"Q", 1.0}});

    ASSERT_TRUE(manager().applyStyle(style, target.get()));
    EXPECT_EQ(lightNames(*target), (std::vector<std::string>{"P", "Q"}));
    EXPECT_DOUBLE_EQ(target->findLight("P")->intensity(), 0.25);
    EXPECT_DOUBLE_EQ(target->findLight("Q")->intensity(), 0.75);
    EXPECT_EQ(lightNames(*style->scene()), (std::vector<std::string>{"P", "Q"}));
}

// The style is made from the very scene it is applied to, so the light counts agree and the style
// cannot be refused for having too few.
TEST_F(LightingStyles, ApplyingRecordsOneUndoLevelForTheScenesLights) {
    QuendLightingStyle* style = saved(scene());
    int32_t before = 0, redos = 0;
    getUndoState(scene(), before, redos);
    ASSERT_TRUE(manager().applyStyle(style, &scene()));
    int32_t after = 0;
    getUndoState(scene(), after, redos);
    // The whole assignment is one level, so a single undo takes it back however many lights the
    // scene has.
    EXPECT_EQ(after, before + 1);
}

TEST_F(LightingStyles, ACopyTakesTheFirstFreeNumberAfterTheName) {
    auto source = lightScene("source", {{"A", 0.5}});
    QuendLightingStyle* style = saved(*source);
    ASSERT_TRUE(style->rename("X"));
    // The style's scene follows the style's name.
    EXPECT_STREQ(style->scene()->name(), "X");
    QuendLightingStyle* copy = manager().addCopy(style, true);
    ASSERT_NE(copy, nullptr);
    // The number is added straight to the name, without a blank: X gives X1.
    EXPECT_STREQ(copy->name(), "X1");
    // The original took row 0 of the empty bin, so the copy lands in row 1.
    EXPECT_EQ(copy->row(), 1);
    EXPECT_EQ(lightNames(*copy->scene()), (std::vector<std::string>{"A"}));
    // A copy's picture is the original's, not a new render.
    ASSERT_NE(copy->thumbnail(-1, -1), nullptr);
    EXPECT_FALSE(copy->isThumbnailDirty());
}

// Four names are refused before one is accepted. The accepted one stands last, so the name checked
// after the loop is the one it set.
TEST_F(LightingStyles, RenamesRefuseNamesTheSceneHoldsAndNamesNoUserMayType) {
    auto source = lightScene("source", {{"A", 0.5}});
    QuendLightingStyle* style = saved(*source);
    const std::string before = style->name();
    struct Case {
        const char* name;
        bool accepted;
    };
    for (const Case& c : {Case{"Light 1", false}, Case{"|ExtMap2", false}, Case{"ends\\", false}, Case{"", false},
                          Case{"Evening", true}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(style->rename(c.name), c.accepted);
    }
    EXPECT_STREQ(style->name(), "Evening");
    // Guards the check above: had the style been called Evening from the start, that check would
    // prove nothing about the rename.
    EXPECT_NE(before, "Evening");
}

TEST_F(LightingStyles, ThePictureIsKeptAtTheDocksSizeAndShowsTheStylesOwnLights) {
    auto bright = lightScene("bright", {{"A", 1.0}});
    auto dark = lightScene("dark", {{"A", 0.0}});
    QuendLightingStyle* lit = saved(*bright);
    QuendLightingStyle* unlit = saved(*dark);
    ktPicture* a = lit->thumbnail(-1, -1);
    ktPicture* b = unlit->thumbnail(-1, -1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->width(), styletext::kPictureWidth);
    EXPECT_EQ(a->height(), styletext::kPictureHeight);
    // The dock asks for exactly the kept size: no new render.
    const uint8_t centre = a->pixel(55, 36)[1];
    EXPECT_EQ(lit->thumbnail(styletext::kPictureWidth, styletext::kPictureHeight), a);
    // Another size draws the kept picture again instead of rendering the current scene.
    ktPicture* small = lit->thumbnail(55, 36);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->width(), 55);
    // (27, 18) is the middle of a 55 by 36 picture, so it has to match the centre value read from
    // the full size. A render of the current scene's lights could differ there.
    EXPECT_EQ(small->pixel(27, 18)[1], centre);
    // Two styles of different lights show different balls.
    int32_t differing = 0;
    // The full size is fetched again after the small one, rather than relying on the pointer taken
    // earlier.
    ktPicture* c = lit->thumbnail(styletext::kPictureWidth, styletext::kPictureHeight);
    for (int32_t y = 0; y < c->height(); ++y)
        for (int32_t x = 0; x < c->width(); ++x) differing += c->pixel(x, y)[1] != b->pixel(x, y)[1];
    // The two scenes differ in intensity alone, 1.0 against 0.0. Asking for more than 100
    // differing pixels keeps a few stray ones from passing as a different ball.
    EXPECT_GT(differing, 100);
}

// Saves, loads with replace and saves again. Equal files show that reading loses nothing the
// writer puts out, including a description with quotes in it.
TEST_F(LightingStyles, ALibraryRoundTripKeepsEveryStylesSceneByteForByte) {
    auto one = lightScene("one", {{"A", 0.1}, {"B", 0.2}});
    auto two = lightScene("two", {{"C", 0.3}});
    QuendLightingStyle* first = saved(*one);
    first->setDescription("Warm \"evening\" light");
    saved(*two);
    const std::string path = folder.file("styles.kdi");
    ASSERT_EQ(manager().saveLibraryFile(path.c_str()), 0);
    const std::string text = fileText(path);
    EXPECT_NE(text.find("begin QuendLightingStyle"), std::string::npos);
    // A quote inside the description is written with a backslash before it, so that it does not
    // end the string; reading takes the backslash away again.
    EXPECT_NE(text.find("Description \"Warm \\\"evening\\\" light\""), std::string::npos);
    // The first block of the file is already a style. Its scene sits inside it, unlike a material
    // library, which starts with a shared scene block.
    EXPECT_EQ(text.find("begin QuendLightingStyle"), text.find("begin"));

    ASSERT_EQ(load(path, true), 0);
    // With replace the two styles in the bin make way for the two from the file; appending would
    // give four. Styles fetched before the load are not used after it.
    ASSERT_EQ(bin().count(), 2);
    auto* back = dynamic_cast<QuendLightingStyle*>(bin().itemAt(0, 0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->description(), "Warm \"evening\" light");
    EXPECT_EQ(lightNames(*back->scene()), (std::vector<std::string>{"A", "B"}));
    const std::string again = folder.file("again.kdi");
    ASSERT_EQ(manager().saveLibraryFile(again.c_str()), 0);
    EXPECT_EQ(fileText(again), text);
}

TEST_F(LightingStyles, ASavedLibraryHasThePermissionsOfEveryOtherSaveAndLeavesNothingBeside) {
    auto one = lightScene("one", {{"A", 0.1}});
    saved(*one);
    struct Case {
        const char* name;
        mode_t umask;
        int oldMode; // -1: no library there before
        mode_t expected;
    };
    // A new file gets 0666 less the umask: 022 leaves 0644 and 077 leaves 0600. A replaced file
    // keeps its 0640, where a freshly made one would have got 0644.
    const Case cases[] = {
        {"new, shared umask", 022, -1, 0644},
        {"new, private umask", 077, -1, 0600},
        {"replaced, keeps its own", 022, 0640, 0640},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        // A folder for each case, so the file count at the end sees nothing from the other cases.
        TempFolder own;
        const std::string path = own.file("styles.kdi");
        if (c.oldMode >= 0) {
            writeWhole(path, "old");
            // The mode is set after the file is written, because the umask also affects the mode a
            // file is created with.
            ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.oldMode)), 0);
        }
        // The umask belongs to the whole process. It is changed just around the save and put back
        // before any check can leave the case early.
        const mode_t before = ::umask(c.umask);
        const int32_t result = manager().saveLibraryFile(path.c_str());
        ::umask(before);
        ASSERT_EQ(result, 0) << c.name;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << c.name;
        // The mask drops the file type bits that stat reports along with the permissions.
        EXPECT_EQ(st.st_mode & 07777, c.expected) << c.name;
        EXPECT_NE(fileText(path).find("begin QuendLightingStyle"), std::string::npos) << c.name;
        int files = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
            ++files;
        // One entry means that the save left no temporary or backup file next to the library.
        EXPECT_EQ(files, 1) << c.name;
    });
}

TEST_F(LightingStyles, ASceneBlockAtTheOuterLevelStopsTheReadAndTakesNothing) {
    auto one = lightScene("one", {{"A", 0.1}});
    saved(*one);
    const std::string path = folder.file("styles.kdi");
    ASSERT_EQ(manager().saveLibraryFile(path.c_str()), 0);
    const std::string bad = folder.file("bad.kdi");
    // A good library follows the outer scene block, so a reader that skipped the block and went on
    // would find a style to take.
    writeWhole(bad, " begin SceneX\n\n name \"x\"\n\n end SceneX\n\n" + fileText(path));
    EXPECT_EQ(load(bad, true), -1);
    // Replace was asked for, yet the style is still there: the bin may be emptied only once the
    // read has succeeded.
    EXPECT_EQ(bin().count(), 1);
    const ReadError& why = manager().libraryReadError();
    EXPECT_EQ(why.code(), ReadCode::kDamaged);
    EXPECT_NE(why.reason().find("Error processing scene command <<begin>>"), std::string::npos) << why.text();
}

// The file holds Dawn in row 0 and Dusk in row 1. By the time it is loaded, Dawn's row is 2 and
// Dusk's is 0, so the rows show whether the bin's places or the file's were used.
TEST_F(LightingStyles, TwoClashingStylesAskOnceAndReplaceOldPutsBothInTheOldRows) {
    auto one = lightScene("one", {{"A", 0.1}});
    auto two = lightScene("two", {{"B", 0.2}});
    QuendLightingStyle* a = saved(*one);
    QuendLightingStyle* b = saved(*two);
    ASSERT_TRUE(a->rename("Dawn"));
    ASSERT_TRUE(b->rename("Dusk"));
    const std::string path = folder.file("styles.kdi");
    ASSERT_EQ(manager().saveLibraryFile(path.c_str()), 0);
    // The bin moves on: the two styles now sit in rows 2 and 0, and another takes row 1.
    auto three = lightScene("three", {{"C", 0.3}});
    ASSERT_TRUE(bin().placeItem(a, 2, 0));
    // Moving Dawn to row 2 freed row 0, so the third style is filed there and Dusk is still in row
    // 1.
    saved(*three);
    ASSERT_EQ(b->row(), 1);
    ASSERT_TRUE(bin().placeItem(b, 0, 0));
    // Looked up by elimination, because putting Dusk into the row the third style held may have
    // moved that style.
    QuendBinItem* middle = nullptr;
    for (int32_t i = 0; i < bin().count(); ++i)
        if (bin().item(i) != a && bin().item(i) != b) middle = bin().item(i);
    ASSERT_TRUE(bin().placeItem(middle, 1, 0));

    kit::KitModalScript script;
    // Button 1 replaces the old styles. One answer is scripted for two clashing names, and the
    // empty leftovers below show that it was used.
    script.alert(1, "lighting styles");
    ASSERT_EQ(load(path, false), 0);
    EXPECT_TRUE(script.leftovers().empty());
    ASSERT_EQ(bin().count(), 3);
    auto* dawn = dynamic_cast<QuendLightingStyle*>(bin().itemAt(2, 0));
    auto* dusk = dynamic_cast<QuendLightingStyle*>(bin().itemAt(0, 0));
    ASSERT_NE(dawn, nullptr);
    ASSERT_NE(dusk, nullptr);
    EXPECT_STREQ(dawn->name(), "Dawn");
    EXPECT_STREQ(dusk->name(), "Dusk");
    // Dusk carries the light of its own style, so the two replacements were not mixed up when
    // their rows changed order.
    EXPECT_DOUBLE_EQ(dusk->scene()->light(0)->intensity(), 0.2);
}

TEST_F(LightingStyles, RenameNewAppendsUnderAFreeNameAndIgnoreNewTakesNothing) {
    auto one = lightScene("one", {{"A", 0.1}});
    QuendLightingStyle* a = saved(*one);
    ASSERT_TRUE(a->rename("Dawn"));
    const std::string path = folder.file("styles.kdi");
    ASSERT_EQ(manager().saveLibraryFile(path.c_str()), 0);
    {
        // This script answers with button 3, ignore new, and goes out of scope before the next one
        // is set up.
        kit::KitModalScript script;
        script.alert(3);
        ASSERT_EQ(load(path, false), 0);
        EXPECT_EQ(bin().count(), 1);
    }
    kit::KitModalScript script;
    script.alert(2);
    ASSERT_EQ(load(path, false), 0);
    ASSERT_EQ(bin().count(), 2);
    ASSERT_NE(bin().itemAt(1, 0), nullptr);
    // Button 2 renames: Dawn is taken, so the loaded style becomes Dawn1 and goes into the row
    // below.
    EXPECT_STREQ(bin().itemAt(1, 0)->name(), "Dawn1");
}

TEST_F(LightingStyles, AStyleKeepsEachLightOnOrOffAsInTheSceneItWasSavedFrom) {
    auto lights = lightScene("lights", {{"A", 0.1}, {"B", 0.2}});
    // The qualified name calls the TransformNode version directly, without virtual dispatch.
    lights->light(1)->TransformNode::setFlags(true, TransformNode::kFlagDisabled);
    // Makes sure that the flag took effect in the source, so the checks on the copy below mean
    // something.
    ASSERT_FALSE(lights->light(1)->castsShadow());
    QuendLightingStyle* style = saved(*lights);
    ASSERT_NE(style->scene(), nullptr);
    ASSERT_EQ(style->scene()->lightCount(), 2);
    // The first light must stay on, which rules out a copy that switches off every light.
    EXPECT_TRUE(style->scene()->light(0)->isEnabled());
    EXPECT_FALSE(style->scene()->light(1)->isEnabled());
    EXPECT_FALSE(style->scene()->light(1)->castsShadow());
}

// A description read back is kept up to 254 characters; a longer one is ignored.
TEST_F(LightingStyles, DescriptionsOf255CharactersOrMoreAreIgnoredWhenRead) {
    auto one = lightScene("one", {{"A", 0.1}});
    saved(*one)->setDescription("short");
    const std::string path = folder.file("styles.kdi");
    ASSERT_EQ(manager().saveLibraryFile(path.c_str()), 0);
    const std::string text = fileText(path);
    // The position is taken once from the untouched text. Each case edits a fresh copy, so the
    // position stays right for both.
    const size_t at = text.find("Description \"short\"");
    ASSERT_NE(at, std::string::npos);
    struct Case {
        size_t length;
        bool kept;
    } cases[] = {{254, true}, {255, false}};
    eachCase(cases, [&](const Case& c) {
        const std::string description(c.length, 'd');
        std::string edited = text;
        edited.replace(at, std::strlen("Description \"short\""), "Description \"" + description + "\"");
        const std::string file = folder.file("edited.kdi");
        writeWhole(file, edited);
        // The load succeeds for 255 characters too: the overlong description is dropped, not the
        // style or the library.
        ASSERT_EQ(load(file, true), 0) << c.length;
        auto* back = dynamic_cast<QuendLightingStyle*>(bin().itemAt(0, 0));
        ASSERT_NE(back, nullptr) << c.length;
        // At 255 the description comes back empty instead of cut to 254, unlike typed text, which
        // is cut.
        EXPECT_EQ(back->description(), c.kept ? description : std::string()) << c.length;
    });
}

TEST_F(LightingStyles, ABlockInsideAStyleOtherThanItsSceneStopsTheRead) {
    auto one = lightScene("one", {{"A", 0.1}});
    saved(*one);
    const std::string path = folder.file("styles.kdi");
    ASSERT_EQ(manager().saveLibraryFile(path.c_str()), 0);
    std::string text = fileText(path);
    const size_t style = text.find("begin QuendLightingStyle");
    ASSERT_NE(style, std::string::npos);
    // The search starts at the style block, so the scene found is the one inside it.
    const size_t nested = text.find("begin SceneX", style);
    ASSERT_NE(nested, std::string::npos);
    // LightX is a real scene class, so the read has to stop because of where the block stands and
    // not just because the name is unknown.
    text.replace(nested, std::strlen("begin SceneX"), "begin LightX");
    const std::string bad = folder.file("bad.kdi");
    writeWhole(bad, text);
    EXPECT_EQ(load(bad, false), -1);
    EXPECT_EQ(bin().count(), 1);
    EXPECT_EQ(manager().libraryReadError().code(), ReadCode::kDamaged);
}

TEST_F(LightingStyles, AStyleWithoutSceneWritesNoBlockAndTheLibraryStaysReadable) {
    auto one = lightScene("one", {{"A", 0.1}});
    saved(*one);
    // Without a source scene the style has no lights to keep, though it can still be placed in the
    // bin like any other.
    auto* empty = new QuendLightingStyle(&scene(), nullptr);
    ASSERT_TRUE(bin().placeItem(empty, -2, -2));
    const std::string path = folder.file("styles.kdi");
    ASSERT_EQ(manager().saveLibraryFile(path.c_str()), 0);
    const std::string text = fileText(path);
    // The first and last match are the same, so there are not two style blocks although two styles
    // are in the bin.
    EXPECT_EQ(text.find("begin QuendLightingStyle"), text.rfind("begin QuendLightingStyle"));
    ASSERT_EQ(load(path, true), 0);
    EXPECT_EQ(bin().count(), 1);
}

// Each line break gives one blank, and a return followed by a newline counts as one break. A
// backslash is dropped at the end but kept inside, and 300 characters are cut to 254.
TEST(StyleTexts, TypedDescriptionsKeepQuotesTurnLineBreaksIntoBlanksAndDropAFinalBackslash) {
    struct Case {
        std::string typed;
        std::string kept;
    };
    const std::string longText(300, 'x');
    for (const Case& c : {Case{"plain", "plain"}, Case{"say \"hi\"", "say \"hi\""}, Case{"two\r\nlines", "two lines"},
                          Case{"a\nb\rc", "a b c"}, Case{"path\\", "path"}, Case{"a\\b", "a\\b"},
                          Case{longText, std::string(254, 'x')}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(typedDescription(c.typed), c.kept);
    }
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

// The fuzz targets' seeds are real libraries: they read whole.
TEST_F(LightingStyles, TheFuzzSeedReadsWhole) {
    ASSERT_EQ(load(std::string(QX_TEST_DATA) + "/../bins/LightingStyleLibraryFuzzSeed.kdi", false), 0);
    ASSERT_EQ(bin().count(), 2);
    auto* dawn = dynamic_cast<QuendLightingStyle*>(bin().itemAt(0, 0));
    ASSERT_NE(dawn, nullptr);
    EXPECT_EQ(dawn->description(), "Warm \"early\" light");
    EXPECT_EQ(lightNames(*dawn->scene()), (std::vector<std::string>{"Key", "Fill"}));
    EXPECT_FALSE(dawn->scene()->light(1)->isEnabled());
    ASSERT_NE(dawn->thumbnail(-1, -1), nullptr);
    EXPECT_EQ(dawn->thumbnail(-1, -1)->pixel(1, 0)[0], 0x10);
    // With two styles in all, rows 0 and 2 leave row 1 empty: the load keeps gaps instead of
    // closing the rows up.
    ASSERT_NE(bin().itemAt(2, 0), nullptr);
}

} // namespace
} // namespace qx::test
