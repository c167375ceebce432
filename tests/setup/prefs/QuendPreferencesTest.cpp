// The application's preferences: factory values, the shared preview scene and thumbnail renderer, the custom edges
// of the plug-in folder, the header keys that carry the values through a project, and the start-up file written by
// "Save all settings as default".
#include "setup/prefs/QuendPreferences.h"

#include "host/Application.h"
#include "render/control/RenderControl.h"
#include "render/frontend/RenderView.h"
#include "scene/camera/CameraX.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/material/MaterialX.h"
#include "scene/member/MappedObject.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/profile/Profile.h"
#include "scene/project/QuendSceneManager.h"
#include "scene/style/ObjectXStyle.h"
#include "setup/strings/UIStrings.h"
#include "shapes/illustrator/IllustratorReader.h"
#include "tests/setup/kit/KitApplication.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qx::test {
namespace {

// Gives each entry as class name, a space and the member's name. The list is sorted, so two scenes
// that got the same profiles in a different order compare equal. Repeated entries are kept, so a
// profile loaded twice makes the lists differ.
std::vector<std::string> profileNames(SceneX& scene) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < scene.profileCount(); ++i) {
        SceneMember* p = scene.memberAt(8, i);
        names.push_back(std::string(p->className()) + " " + p->name());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(QuendPreferences, InitGivesTheApplicationItsTextsAndPreferencesWithFactoryValues) {
    kit::KitApplication app(kit::KitOptions::noScene());
    EXPECT_STREQ(uiString(2), "3D Quendrix Set-Up Window");
    // Compares addresses, not values: the global accessor must hand out the application's own
    // object, so that a change made through either is seen by both.
    ASSERT_EQ(currentPreferences(), &app.preferences());
    const QuendPreferences& p = app.preferences();
    EXPECT_EQ(p.defaultGroup, 1);
    EXPECT_EQ(p.shadowQuality, 512);
    EXPECT_EQ(p.duplicationOffset[0], 50.0);
    EXPECT_EQ(p.duplicationOffset[1], -50.0);
    EXPECT_EQ(p.duplicationOffset[2], 0.0);
    EXPECT_EQ(p.groundPlane, 1);
    EXPECT_EQ(p.groundOffset, 0);
    EXPECT_EQ(p.numberUndos, 5);
    EXPECT_EQ(p.advancedGLLighting, 0);
    EXPECT_EQ(p.hideGLRenderWindows, 1);
    EXPECT_EQ(p.showTexturesECW, 0);
    EXPECT_EQ(p.showTexturesComp, 0);
    EXPECT_EQ(p.showTexturesSetup, 0);
    EXPECT_EQ(p.hardShadingAngle, 20.0);
    EXPECT_EQ(p.saveMode, 0);
}

TEST(QuendPreferences, ANewObjectHasNoResourcesUntilThePreviewSceneIsLoaded) {
    QuendPreferences p;
    EXPECT_EQ(p.userEdgeStyles, nullptr);
    EXPECT_EQ(p.thumbnailRenderer, nullptr);
    EXPECT_EQ(p.previewScene, nullptr);
    // No application exists here, so the setter has to work on a bare object without a preview
    // scene. It takes a bool, while the field is an integer flag that reads back as 1.
    p.setAdvancedGLLighting(true);
    EXPECT_EQ(p.advancedGLLighting, 1);
}

TEST(QuendPreferences, ThePreviewSceneHoldsTheBallAndTheRendererDrawsItAsSwatches) {
    kit::KitApplication app(kit::KitOptions::noScene());
    QuendPreferences& p = app.preferences();
    ASSERT_NE(p.previewScene, nullptr);
    SceneX& balls = *p.previewScene;
    EXPECT_STREQ(balls.name(), "renderBalls");
    EXPECT_NE(balls.findCamera("dflt_cam"), nullptr);
    EXPECT_NE(balls.findMember("ball"), nullptr);
    EXPECT_NE(balls.findMaterial("ballMtl"), nullptr);
    EXPECT_GT(balls.lightCount(), 0);
    ASSERT_NE(p.thumbnailRenderer, nullptr);
    // The renderer must point at this very scene object; one with equal contents would not follow
    // later changes to the preview scene.
    EXPECT_EQ(p.thumbnailRenderer->scene(), &balls);
    EXPECT_EQ(p.thumbnailRenderer->subMode(), 1);
    ASSERT_NE(p.userEdgeStyles, nullptr);
    EXPECT_STREQ(p.userEdgeStyles->name(), "UserEdgeStyles");

    // The renderer draws the ball as a swatch picture.
    RenderControl control;
    // A default RenderControl is enough for a swatch. The result is checked for null with ASSERT
    // because the next lines read its size.
    ImageBuffer* swatch = p.thumbnailRenderer->renderSoftware(control, true, false, false, false);
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->width(), 50);
    EXPECT_EQ(swatch->height(), 50);
}

// Two layered artwork files give their profiles; a junk file, a sub-folder and a broken file give nothing and stop
// nothing.
TEST(QuendPreferences, CustomEdgesComeFromTheArtworkInThePluginFolderOnceEach) {
    kit::KitOptions options = kit::KitOptions::noScene();
    // The leading letters place the bad entries between the two good ones: layers.ai sorts first
    // and objects.ai last. A loader that goes by name and gives up at the first failure would miss
    // the profiles of objects.ai.
    options.pluginFiles = {{"Custom Edges/a layers.ai", "illustrator/layers.ai"},
                           {"Custom Edges/m junk.ai", "illustrator/later-version.eps"},
                           {"Custom Edges/z objects.ai", "illustrator/objects.ai"}};
    kit::KitApplication app(options);
    // Starts with a valid-looking header and then ends in the middle of a section line, so the
    // reader meets the end of the file while still parsing.
    app.plugin().write("Custom Edges/b broken.ai", "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n%AI5_Begin");
    // The length of 9 is given because the text starts with a zero byte: three control bytes and
    // the six letters of "binary". Without it the string would end at once and the file would be
    // empty.
    app.plugin().write("Custom Edges/c notes.txt", std::string("\0\1\2binary", 9));
    app.plugin().makeFolder("Custom Edges/d folder.ai");
    // A pipe would block a reader for ever: only regular files are offered.
    ASSERT_EQ(::mkfifo(app.plugin().path("Custom Edges/e pipe.ai").c_str(), 0600), 0);
    QuendPreferences& p = app.preferences();
    // The extra entries were written after the application was built, so the folder has to be read
    // again here for them to count.
    ASSERT_TRUE(p.loadCustomEdges());
    const std::vector<std::string> expected = profileNames(*p.userEdgeStyles);
    ASSERT_FALSE(expected.empty());
    // A match at position 0 means the entry starts with the class name, since profileNames puts
    // that first. So no profile of another class got in.
    for (const std::string& name : expected) EXPECT_EQ(name.rfind("ProfileI ", 0), 0u) << name;

    // The same set as the two good files read alone, and again after a second and a third reload.
    SceneX alone("alone");
    // Reads the good files directly, without the folder scan, which gives an expected result that
    // does not depend on loadCustomEdges.
    for (const char* file : {"illustrator/layers.ai", "illustrator/objects.ai"}) {
        IllustratorReader reader(&alone);
        const std::string path = kit::testData(file);
        reader.setFile(path.c_str());
        ASSERT_TRUE(reader.parse(true, nullptr, false, false)) << file;
    }
    EXPECT_EQ(expected, profileNames(alone));
    // Each reload has to replace the earlier profiles. If it added to them, the sorted list would
    // hold every name twice after the first round and differ from expected.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(p.loadCustomEdges());
        EXPECT_EQ(profileNames(*p.userEdgeStyles), expected) << round;
    }
}

TEST(QuendPreferences, AMissingFolderOrAnUnknownPluginFolderGivesAnEmptySceneAndTrue) {
    kit::KitApplication app(kit::KitOptions::noScene());
    QuendPreferences& p = app.preferences();
    ASSERT_TRUE(p.loadCustomEdges());
    ASSERT_NE(p.userEdgeStyles, nullptr);
    EXPECT_EQ(p.userEdgeStyles->profileCount(), 0);

    // Without a plug-in folder nothing is listed, not even a folder of that name where the process runs.
    class Unknown : public PluginLocation {
    public:
        int32_t modulePath(char*, int32_t) override { return -1; }
    } unknown;
    // The location is a global pointer, here set to a local object, so it has to be put back
    // before this scope ends. The checks in between are EXPECTs on purpose of that order: an
    // ASSERT would return early and leave the pointer dangling.
    setPluginLocation(&unknown);
    EXPECT_TRUE(p.loadCustomEdges());
    EXPECT_EQ(p.userEdgeStyles->profileCount(), 0);
    setPluginLocation(&app.plugin());
}

// The values written into a project come back through its header keys into the live preferences, and the keys that
// drive live objects reach them.
TEST(QuendPreferences, HeaderKeysCarryTheValuesThroughAProject) {
    kit::KitApplication app;
    QuendPreferences& p = app.preferences();
    // Each value differs from the factory one, for example 4 against 1 for the group and 9 against
    // 5 for the undos. A key that is not carried through therefore shows up as the factory value.
    p.defaultGroup = 4;
    p.shadowQuality = 1024;
    p.duplicationOffset[0] = 10;
    p.duplicationOffset[1] = 20;
    p.duplicationOffset[2] = -30;
    p.groundPlane = 0;
    p.groundOffset = -25;
    p.numberUndos = 9;
    p.advancedGLLighting = 1;
    p.hideGLRenderWindows = 0;
    p.showTexturesECW = 1;
    p.showTexturesComp = 1;
    p.showTexturesSetup = 1;
    p.hardShadingAngle = 35.0;
    const std::string project = app.plugin().path("values.ktp");
    ASSERT_EQ(app.document().saveProject(project.c_str(), false), 0);

    // Assigns only the PreferenceValues part of the object. The plain values go back to the
    // defaults, while the preview scene and the other resources in the derived class stay as they
    // are.
    static_cast<PreferenceValues&>(p) = PreferenceValues();
    // Moves the live render setting away from the saved 1024, so that finding 1024 there
    // afterwards proves the header key reached it.
    app.document().renderView().settings.shadowMapSize = 512;
    ASSERT_EQ(app.document().newScene(project.c_str(), false), 0);
    EXPECT_EQ(p.defaultGroup, 4);
    EXPECT_EQ(p.shadowQuality, 1024);
    EXPECT_EQ(app.document().renderView().settings.shadowMapSize, 1024);
    EXPECT_EQ(p.duplicationOffset[0], 10);
    EXPECT_EQ(p.duplicationOffset[1], 20);
    EXPECT_EQ(p.duplicationOffset[2], -30);
    EXPECT_EQ(p.groundPlane, 0);
    EXPECT_EQ(p.groundOffset, -25);
    // The whole-number offset of -25 also arrives in the view's draw state, as a float.
    EXPECT_EQ(app.document().renderView().drawState.groundHeight, -25.0f);
    EXPECT_EQ(p.numberUndos, 9);
    EXPECT_EQ(p.advancedGLLighting, 1);
    EXPECT_EQ(p.hideGLRenderWindows, 0);
    EXPECT_EQ(p.showTexturesECW, 1);
    EXPECT_EQ(p.showTexturesComp, 1);
    EXPECT_EQ(p.showTexturesSetup, 1);
    EXPECT_EQ(p.hardShadingAngle, 35.0);
    // The preview resources are the preferences' own, untouched by the project.
    EXPECT_NE(p.previewScene, nullptr);
}

// Every host call truncates the angle anyway, so the project keeps only its whole degrees.
TEST(QuendPreferences, TheHardShadingAngleTravelsInWholeDegrees) {
    kit::KitApplication app;
    // 20.7 tells cutting off from rounding: cut off it gives 20, rounded it would give 21.
    app.preferences().hardShadingAngle = 20.7;
    const std::string project = app.plugin().path("angle.ktp");
    ASSERT_EQ(app.document().saveProject(project.c_str(), false), 0);
    // Neither the saved nor the expected angle, so the 20 read below can only come from the
    // project.
    app.preferences().hardShadingAngle = 45.0;
    ASSERT_EQ(app.document().newScene(project.c_str(), false), 0);
    EXPECT_EQ(app.preferences().hardShadingAngle, 20.0);
}

// A depth of 0 leaves nothing to undo; a later depth of 5 gives five fresh levels.
TEST(QuendPreferences, NumberUndosFromAProjectSetsTheUndoDepth) {
    kit::KitApplication app;
    const std::string project = app.plugin().path("undo.ktp");
    for (int32_t depth : {0, 5}) {
        app.preferences().numberUndos = depth;
        ASSERT_EQ(app.document().saveProject(project.c_str(), false), 0);
        // Neither of the two depths under test, so the value found after loading must have come
        // from the file.
        app.preferences().numberUndos = 7;
        ASSERT_EQ(app.document().newScene(project.c_str(), false), 0);
        EXPECT_EQ(app.preferences().numberUndos, depth);
        // Fetched after newScene, in each round, because loading replaces the scene and a
        // reference from before would be stale.
        SceneX& scene = app.scene();
        SceneMember* camera = scene.findCamera("dflt_cam");
        ASSERT_NE(camera, nullptr);
        // Seven saves are more than either depth allows. With a depth of 5 the history stays at
        // five levels, with 0 it stays empty.
        for (int i = 0; i < 7; ++i) saveUndoObject(camera, false);
        ASSERT_NE(scene.undoHistory(), nullptr);
        EXPECT_EQ(scene.undoHistory()->undoCount(), depth) << depth;
        // Ten undos are more than there are levels; the surplus calls must do nothing. Afterwards
        // every level has moved to the redo side, so depth 5 gives 0 undos and 5 redos.
        for (int i = 0; i < 10; ++i) (void)undo(scene);
        int32_t undos = -1, redos = -1;
        getUndoState(scene, undos, redos);
        EXPECT_EQ(undos, 0) << depth;
        EXPECT_EQ(redos, depth) << depth;
    }
}

// Stands in for the windows that know what is being edited. Both pointers start as null, which
// means nothing is edited, and a case sets just the one it needs.
class EditedMaterial : public DefaultSources {
public:
    MaterialX* material = nullptr;
    ObjectXStyle* style = nullptr;
    MaterialX* editedMaterial() override { return material; }
    ObjectXStyle* currentObjectStyle() override { return style; }
};

TEST(QuendPreferences, SaveMaterialAsDefaultCopiesTheEditedMaterialOnlyWhenBothExist) {
    kit::KitApplication app;
    SceneX& scene = app.scene();
    MaterialX* target = scene.findMaterial("defaultMtl");
    ASSERT_NE(target, nullptr);
    const ColorRGBA before = target->diffuse();
    saveMaterialAsDefault(); // no edited material: nothing changes
    EXPECT_EQ(target->diffuse(), before);

    EditedMaterial sources;
    sources.material = new MaterialX(&scene, "Gold");
    sources.material->setDiffuse(ColorRGBA(0.8f, 0.6f, 0.1f, 1.0f));
    saveMaterialAsDefault(&sources);
    EXPECT_EQ(target->diffuse(), ColorRGBA(0.8f, 0.6f, 0.1f, 1.0f));
    // The values are copied but not the name, since the default material is looked up by that
    // name.
    EXPECT_STREQ(target->name(), "defaultMtl");
}

TEST(QuendPreferences, SaveAllAsDefaultMakesTheCurrentStyleTheDefaultStyle) {
    kit::KitApplication app;
    SceneX& scene = app.scene();
    // The lookup returns a more general type. The cast gives null for a style of another class,
    // which the ASSERT catches before depth is read.
    auto* target = dynamic_cast<ObjectXStyle*>(scene.findObjectStyle("defaultObjXStyle"));
    ASSERT_NE(target, nullptr);
    EditedMaterial sources;
    sources.style = new ObjectXStyle(&scene, "deep", ObjectXStyle::kAllParts);
    sources.style->setDepth(123.0);
    // Only the style is set in the sources and the edited material is null, so this also shows
    // that a missing material does not keep the style from being saved.
    EXPECT_EQ(saveAllAsDefault(&sources), 0);
    EXPECT_EQ(target->depth(), 123.0);
    EXPECT_STREQ(target->name(), "defaultObjXStyle");
}

TEST(QuendPreferences, SaveAllAsDefaultWritesTheStartupFileIntoThePluginFolder) {
    kit::KitApplication app;
    app.preferences().shadowQuality = 2048;
    // Makes sure the file is not there beforehand; otherwise finding it after the call would prove
    // nothing.
    EXPECT_FALSE(app.plugin().exists(QuendSceneManager::kStartupFileName));
    EXPECT_EQ(saveAllAsDefault(), 0);
    ASSERT_TRUE(app.plugin().exists(QuendSceneManager::kStartupFileName));

    // The next new scene reads its values from it.
    app.preferences().shadowQuality = 512;
    // No project path is given, so the scene comes from the start-up file. The live value was just
    // put back to 512, so 2048 must have been read from there.
    ASSERT_EQ(app.document().newScene(nullptr, false), 0);
    EXPECT_EQ(app.preferences().shadowQuality, 2048);
}

} // namespace
} // namespace qx::test
