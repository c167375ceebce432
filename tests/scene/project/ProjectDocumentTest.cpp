#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/material/ImageFile.h"
#include "scene/material/MaterialX.h"
#include "scene/object/ObjectP.h"
#include "tests/scene/project/ProjectFixture.h"

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace qx::test {
namespace {

// A scene worth saving: a camera, a light, an imported object, a material and an image file with a thumbnail.
void fillScene(SceneX& scene) {
    // The constructors attach each node to the scene they are given, so no pointer needs to be
    // kept here.
    new LightX(&scene, "key");
    // A new imported object's type "Unknown" reads back as OBJ; an OBJ import keeps its type.
    (new ObjectP(&scene, "model"))->setFileTypeCode(2);
    new MaterialX(&scene, "gold");
    auto* image = new ImageFile(&scene, "img");
    // A path that starts with a bar is not looked up on disk, so reloading this scene asks for no
    // image.
    image->setPath("|ExtMap2");
    auto thumb = std::make_unique<ktPicture>(2, 1, 24);
    // One byte that is not zero, in the second pixel, makes a thumbnail that is lost or shifted
    // show up in the compared text.
    thumb->pixel(1, 0)[2] = 0xAB;
    image->setThumbnail(std::move(thumb));
}

// The camera name is the only difference between the two texts. The header values 100, 50 and 3
// differ from the fall-back settings, so a test can tell which of the two took effect.
std::string startupText(bool withDefaultCamera) {
    return std::string("Version \"Quendrix WIN32-Pro Scene Format 3.0\"\nRenderSize 100 50\nDefaultGroup 3\n"
                       "begin SceneX\n name \"kept\"\n begin CameraX\n  name \"") +
           (withDefaultCamera ? "dflt_cam" : "other_cam") +
           "\"\n end CameraX\n begin MaterialX\n  name \"startMtl\"\n end MaterialX\nend SceneX\n"
           "begin QuendMaterialStyle\n name \"startSwatch\"\n place 0 0\nend QuendMaterialStyle\n";
}

TEST_F(ProjectTest, WithoutAStartupFileANewSceneIsTheUntitledDefaultWithFallBackSettings) {
    // These three preferences must reach the new scene: the save mode, the ground height and the
    // ground plane are checked below.
    app.prefs.saveMode = 1;
    app.prefs.groundOffset = -12;
    app.prefs.groundPlane = 0;
    ASSERT_EQ(doc.newScene(nullptr, true), 0);
    ASSERT_NE(doc.scene(), nullptr);
    EXPECT_STREQ(doc.scene()->name(), "Untitled");
    EXPECT_NE(doc.scene()->findCamera("dflt_cam"), nullptr);
    EXPECT_NE(doc.scene()->findMaterial("defaultMtl"), nullptr);
    EXPECT_EQ(doc.scene()->lightCount(), 7);
    EXPECT_STREQ(doc.lightBinScene()->name(), "##Quendrix Light Bin Scene##");
    const RenderViewPort& rv = doc.renderView();
    EXPECT_EQ(rv.settings.width, 640.0);
    EXPECT_EQ(rv.settings.height, 480.0);
    EXPECT_EQ(rv.settings.antiAliasLevel, 7);
    EXPECT_EQ(rv.method, 1);
    EXPECT_EQ(rv.settings.alphaMode, 4);
    EXPECT_EQ(rv.settings.flags & 1, 1);
    EXPECT_EQ(rv.settings.shadowMapSize, 512);
    EXPECT_EQ(rv.drawState.lightingMode, 2);
    EXPECT_EQ(rv.drawState.groundPlane, 0);
    EXPECT_EQ(rv.drawState.groundHeight, -12.0f);
    // A 16-bit colour channel scaled to the range 0 to 1: 58624 / 65535 is about 0.895.
    EXPECT_FLOAT_EQ(rv.drawState.background.r, 0xE500 / 65535.0f);
    EXPECT_EQ(rv.drawState.background.a, 1.0f);
    EXPECT_EQ(thumbnailSaveMode(), 1);
    // Pushed into the user interface: the viewer shows it, the renderer renders it, the window is redrawn.
    EXPECT_EQ(app.viewer.attached, doc.scene());
    EXPECT_EQ(app.viewer.viewKind, 0);
    EXPECT_EQ(rv.scene(), doc.scene());
    EXPECT_EQ(doc.scene()->undoHistory()->depth(), 5);
    // The redraw has to be the last request, after the viewer and the renderer have received the
    // scene.
    EXPECT_EQ(app.log.back(), "request " + std::to_string(static_cast<int32_t>(SetupRequest::kSetupRedraw)) + " 0");
}

TEST_F(ProjectTest, StartupFileIsUsedOnlyWhenItHoldsTheDefaultCamera) {
    // The pass without the camera runs second, so it also shows that the material and the swatch
    // of the first pass do not linger.
    for (bool withCamera : {true, false}) {
        SCOPED_TRACE(withCamera);
        dir.write(QuendSceneManager::kStartupFileName, startupText(withCamera));
        ASSERT_EQ(doc.newScene(nullptr, false), 0);
        // The file names its scene "kept", but a scene started from the startup file is still
        // untitled.
        EXPECT_STREQ(doc.scene()->name(), "Untitled");
        EXPECT_EQ(doc.scene()->findMaterial("startMtl") != nullptr, withCamera);
        EXPECT_EQ(app.bin(BinKind::kMaterials).size(), withCamera ? 1u : 0u);
        // Header lines apply whether or not the scene is kept; the fall-back settings only when it is not.
        EXPECT_EQ(app.prefs.defaultGroup, 3);
        EXPECT_EQ(doc.renderView().settings.width, withCamera ? 100.0 : 640.0);
    }
}

TEST_F(ProjectTest, ProjectPathThatDoesNotOpenLeavesNoScene) {
    // Starts with a valid scene, so the failure below is seen to remove the old scene and its
    // light bin as well.
    EXPECT_EQ(doc.newScene(nullptr, false), 0);
    EXPECT_EQ(doc.newScene(dir.file("missing.ktp").c_str(), false), -1);
    EXPECT_EQ(doc.scene(), nullptr);
    EXPECT_EQ(doc.lightBinScene(), nullptr);
}

TEST_F(ProjectTest, OpeningAFileWithAnUnknownVersionShowsOneMessageAndGivesTheDefaultScene) {
    // The unknown version line stands before a complete, usable project. That startMtl is absent
    // afterwards shows that the rest was not taken over.
    const std::string path = dir.write("old.ktp", "Version \"Quendrix BeOS 1.0\"\n" + startupText(true));
    ui.answers.push_back(path);
    EXPECT_TRUE(doc.openDialog());
    EXPECT_EQ(ui.dialogs, std::vector<std::string>{"9 Select 3D Quendrix Scene file or click Cancel to create an "
                                                   "Object"});
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_STREQ(doc.scene()->name(), "Untitled");
    EXPECT_EQ(doc.scene()->findMaterial("startMtl"), nullptr);
    // Cancelling gives false, whereas a file that was chosen but could not be read gave true and
    // the default scene.
    ui.answers.push_back(std::nullopt);
    EXPECT_FALSE(doc.openDialog());
}

TEST_F(ProjectTest, FlattenedProjectReloadsToTheSameTextWithBinaryThumbnails) {
    EXPECT_EQ(doc.newScene(nullptr, false), 0);
    fillScene(*doc.scene());
    new LightX(doc.lightBinScene(), "binLight");
    app.add(BinKind::kCameraViews, "front", 0, 0);
    app.add(BinKind::kMaterials, "chrome", 0, 1);
    app.add(BinKind::kLights, "warm", 2, 0);
    // Mode 1 would write thumbnails as hexadecimal. Flattening must write them in binary all the
    // same and then put both settings back.
    app.prefs.saveMode = 1;
    setThumbnailSaveMode(1);

    // Asks for 8 bytes to be left free before the text, the room that the prefix fills further
    // down.
    const std::string text = flatten(8);
    EXPECT_NE(text.find("BinaryThumbnail"), std::string::npos);
    EXPECT_NE(text.find(" **EndOfStream**\n"), std::string::npos);
    EXPECT_EQ(thumbnailSaveMode(), 1);
    EXPECT_EQ(app.prefs.saveMode, 1);

    // "FLATsize" is exactly 8 characters long, matching the offset of 8 given to the load, which
    // starts reading behind it.
    HostHandle h = handles.make("FLATsize" + text);
    ASSERT_EQ(doc.loadFromHandle(handles, h, true, 8, true), 0);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_NE(doc.scene()->findObject("model"), nullptr);
    // One entry and not two: the load replaced the bin's contents instead of adding to them.
    EXPECT_EQ(app.bin(BinKind::kMaterials).size(), 1u);
    EXPECT_EQ(flatten(8), text);
}

TEST_F(ProjectTest, SavedProjectReadsBackAndSavesToTheSameBytes) {
    EXPECT_EQ(doc.newScene(nullptr, false), 0);
    fillScene(*doc.scene());
    app.prefs.saveMode = 1;
    setThumbnailSaveMode(1);
    const std::string first = dir.file("one.ktp");
    const std::string second = dir.file("two.ktp");
    ASSERT_EQ(doc.saveProject(first.c_str(), false), 0);
    EXPECT_TRUE(ui.dialogs.empty());
    const std::string text = TempDir::read(first);
    // The save purges what nothing uses; what is written is hexadecimal under save mode 1.
    EXPECT_EQ(text.find("\"gold\""), std::string::npos);
    EXPECT_NE(text.find("begin ObjectP"), std::string::npos);

    // A second manager reads the file, so nothing the first one still holds in its scene can hide
    // a value missing from the file.
    QuendSceneManager other;
    DiskFile file(first.c_str());
    ASSERT_EQ(file.openRead(), 0);
    ASSERT_EQ(other.loadFile(file, false), 0);
    ASSERT_EQ(other.saveProject(second.c_str(), false), 0);
    EXPECT_EQ(TempDir::read(second), text);
}

TEST_F(ProjectTest, SavingWithoutANameAsksAndCancellingWritesNothing) {
    EXPECT_EQ(doc.newScene(nullptr, false), 0);
    ui.answers.push_back(std::nullopt);
    // An empty name and a null name both count as no name, and both lead to the dialog.
    EXPECT_EQ(doc.saveProject("", false), -1);
    EXPECT_EQ(ui.dialogs, std::vector<std::string>{"9 Save 3D Quendrix Project"});
    const std::string chosen = dir.file("chosen.ktp");
    ui.answers.push_back(chosen);
    EXPECT_EQ(doc.saveProject(nullptr, false), 0);
    // With a start position of 0, rfind matches only at the very beginning, so this tests for a
    // prefix.
    EXPECT_EQ(TempDir::read(chosen).rfind(" Version", 0), 0u);
    // A forced dialog asks even with a name.
    ui.answers.push_back(std::nullopt);
    EXPECT_EQ(doc.saveProject(chosen.c_str(), true), -1);
    EXPECT_EQ(ui.dialogs.size(), 3u);
}

// Saving with the file size limit below the project's size: every write past it fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // By default SIGXFSZ ends the process. While it is ignored, a write past the limit fails
        // with an error that the saving code can report.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without special rights.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        // The limit goes back before the handler, so there is no moment when the low limit is
        // paired with a signal that ends the process.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(ProjectTest, FailedSaveKeepsTheOldFileAndReportsFailure) {
    EXPECT_EQ(doc.newScene(nullptr, false), 0);
    const std::string path = dir.write("keep.ktp", "the previous project\n");
    {
        // The inner block ends the limit before the checks below, and the last save needs it gone
        // to succeed.
        FileSizeLimit limit(200);
        // A failed write returns 1, unlike the -1 that a cancelled dialog returns.
        EXPECT_EQ(doc.saveProject(path.c_str(), false), 1);
    }
    EXPECT_EQ(TempDir::read(path), "the previous project\n");
    // No partly written file may stay behind beside the project.
    EXPECT_FALSE(std::filesystem::exists(path + ".saving"));
    EXPECT_EQ(doc.saveProject(dir.file("no-such-folder/p.ktp").c_str(), false), 1);
    EXPECT_EQ(doc.saveProject(path.c_str(), false), 0);
    EXPECT_NE(TempDir::read(path), "the previous project\n");
}

TEST_F(ProjectTest, StartupFileHoldsNoObjectsAndNewScenesRestoreTheRest) {
    EXPECT_EQ(doc.newScene(nullptr, false), 0);
    fillScene(*doc.scene());
    // The flag makes the difference to the saved project above, where the same unused material was
    // purged.
    doc.scene()->findMaterial("gold")->setDefaultFlag(true); // kept by the purge
    app.add(BinKind::kObjectStyles, "bevel", 0, 0);
    app.prefs.saveMode = 1;
    setThumbnailSaveMode(1);
    ASSERT_EQ(doc.saveStartupScene(), 0);
    const std::string text = TempDir::read(startupPath());
    EXPECT_EQ(text.find("ObjectP"), std::string::npos);
    EXPECT_NE(text.find("\"gold\""), std::string::npos);
    EXPECT_EQ(thumbnailSaveMode(), 1);
    // The objects are still there and written again by the next flatten.
    EXPECT_NE(flatten().find("begin ObjectP"), std::string::npos);

    // This scene comes from the startup file just written, which brings back the material, the
    // light and the style but no objects.
    ASSERT_EQ(doc.newScene(nullptr, false), 0);
    EXPECT_EQ(doc.scene()->objectCount(), 0);
    EXPECT_NE(doc.scene()->findMaterial("gold"), nullptr);
    EXPECT_NE(doc.scene()->findLight("key"), nullptr);
    EXPECT_EQ(app.bin(BinKind::kObjectStyles).size(), 1u);
}

TEST_F(ProjectTest, StartupFileWithoutAModuleFolderIsAFailure) {
    // With an empty folder there is no place for the startup file, and the save reports -1.
    FolderLocation nowhere("");
    setPluginLocation(&nowhere);
    EXPECT_EQ(doc.saveStartupScene(), -1);
}

TEST_F(ProjectTest, WriteFailureInTheMiddleRestoresWriteFlagsAndSaveMode) {
    EXPECT_EQ(doc.newScene(nullptr, false), 0);
    fillScene(*doc.scene());
    setThumbnailSaveMode(1);
    // 100 bytes are too few for this scene, so the handle must grow partway through the text, and
    // the refused resize then throws.
    HostHandle h = handles.make(100);
    handles.failResizes = true;
    EXPECT_THROW((void)doc.writeToHandle(handles, h, 0, true, false), std::bad_alloc);
    handles.failResizes = false;
    EXPECT_EQ(thumbnailSaveMode(), 1);
    // Objects are left out of this write, so their write flags are in play when it breaks off.
    // They must be set again while the exception passes, or later saves would skip the objects.
    EXPECT_TRUE(doc.scene()->findObject("model")->writeFlag());
}

TEST_F(ProjectTest, SceneBodyAloneIsWrittenWithoutBeginAndEnd) {
    EXPECT_EQ(doc.newScene(nullptr, false), 0);
    new ObjectP(doc.scene(), "model");
    HostHandle h = handles.make(200);
    // The two false arguments leave out the begin and end lines around the scene and the objects
    // in it.
    ASSERT_EQ(doc.writeToHandle(handles, h, 0, false, false), 0);
    const std::string text = handleText(h);
    EXPECT_EQ(text.rfind(" name \"Untitled\"\n\n begin CameraX", 0), 0u);
    EXPECT_EQ(text.find("ObjectP"), std::string::npos);
}

TEST_F(ProjectTest, ClearingEmptiesBinsInOrderAndClearingNothingTouchesNothing) {
    app.add(BinKind::kMaterials, "m", 0, 0);
    // No scene exists yet, so this call must neither empty the bin nor send a request.
    doc.clear();
    EXPECT_TRUE(app.log.empty());
    EXPECT_EQ(app.bin(BinKind::kMaterials).size(), 1u);

    EXPECT_EQ(doc.newScene(nullptr, false), 0);
    app.add(BinKind::kMaterials, "m", 0, 0);
    app.add(BinKind::kCameraViews, "v", 0, 0);
    // Drops the entries made by the new scene and the added swatches, leaving only those of the
    // clear to compare.
    app.log.clear();
    doc.clear();
    // Builds a log entry in the recorded form: the request's number, then its argument, which is 0
    // for every request here.
    auto req = [](SetupRequest r, int32_t a = 0) {
        return "request " + std::to_string(static_cast<int32_t>(r)) + " " + std::to_string(a);
    };
    // The order is part of the check. The first four bins are emptied before their refresh
    // requests go out, while the camera views are refilled before their bin is cleared.
    const std::vector<std::string> expected = {
        "clearBin QuendMaterialStyle",
        req(SetupRequest::kMaterialEditRefreshBin),
        req(SetupRequest::kMaterialEditForgetSwatch),
        "clearBin QuendObjectStyle",
        req(SetupRequest::kObjectStylesRefresh),
        "clearBin QuendLightStyle",
        req(SetupRequest::kLightEditRefreshBin),
        req(SetupRequest::kLightEditDropSwatch),
        "clearBin QuendLightingStyle",
        req(SetupRequest::kLightingStylesRefreshBin),
        req(SetupRequest::kCameraPresetsRefillViews),
        "clearBin QuendCameraView",
    };
    EXPECT_EQ(app.log, expected);
    EXPECT_EQ(doc.scene(), nullptr);
    EXPECT_EQ(doc.renderView().scene(), nullptr);
    EXPECT_TRUE(app.bin(BinKind::kCameraViews).empty());
}

TEST_F(ProjectTest, ClearingObjectsDeletesVisibleObjectsOnlyAndResetsTheLights) {
    EXPECT_EQ(doc.newScene(nullptr, false), 0);
    const double intensity = doc.scene()->light(1)->intensity();
    // Moves the light away from its default, so that the exact comparison at the end proves a
    // reset.
    doc.scene()->light(1)->setIntensity(intensity + 0.5);
    new ObjectP(doc.scene(), "shown");
    auto* hidden = new ObjectP(doc.scene(), "hidden");
    // An object with the disabled flag counts as hidden, and clearing objects passes it over.
    hidden->setFlags(true, TransformNode::kFlagDisabled);
    doc.clearObjects();
    EXPECT_EQ(doc.scene()->findObject("shown"), nullptr);
    EXPECT_NE(doc.scene()->findObject("hidden"), nullptr);
    EXPECT_NE(doc.scene()->findCamera("dflt_cam"), nullptr);
    EXPECT_EQ(doc.scene()->light(1)->intensity(), intensity);
}

TEST_F(ProjectTest, UndoLevelsAreBounded) {
    EXPECT_EQ(doc.newScene(nullptr, false), 0);
    doc.setUndoLevels(12);
    EXPECT_EQ(doc.scene()->undoHistory()->depth(), 12);
    // A request far above the maximum is cut down to kMaxUndoLevels and not refused.
    doc.setUndoLevels(1 << 30);
    EXPECT_EQ(doc.scene()->undoHistory()->depth(), QuendSceneManager::kMaxUndoLevels);
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

TEST_F(ProjectTest, StoredMacStartupFileReadsAndFlattensToAStableText) {
    // The stored file is copied to the startup path, so newScene reads it with no dialog involved.
    std::filesystem::copy_file(std::string(QX_TEST_DATA) + "/project/mac-startup.ktp", startupPath());
    // The image has to be in place before the scene is made, because relinking happens while the
    // file is read.
    std::filesystem::create_directory(dir.file("Brinmoor Maps"));
    const std::string stone = dir.write("Brinmoor Maps/stone.tga", "image");
    ASSERT_EQ(doc.newScene(nullptr, false), 0);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(macFileFlag());
    EXPECT_STREQ(doc.scene()->name(), "Untitled");
    EXPECT_EQ(app.viewer.mode(), 2);
    EXPECT_EQ(app.viewer.tool(), 3);
    EXPECT_EQ(doc.renderView().method, 2);
    EXPECT_EQ(app.prefs.numberUndos, 8);
    EXPECT_EQ(app.bin(BinKind::kLightingStyles).size(), 1u);
    ASSERT_NE(doc.lightBinScene()->findLight("bin light"), nullptr);
    const ImageFile* image = doc.scene()->findImageFile("ImageFile1");
    ASSERT_NE(image, nullptr);
    // Found beside the module under another case, with a new thumbnail of the found file.
    EXPECT_EQ(std::string(image->path()), stone);
    ASSERT_NE(image->thumbnail(), nullptr);
    // The same width as in the image search tests, which shows that the thumbnail was made anew
    // from the file that was found.
    EXPECT_EQ(image->thumbnail()->width(), 37);

    const std::string text = flatten(8);
    HostHandle h = handles.make("FLATsize" + text);
    ASSERT_EQ(doc.loadFromHandle(handles, h, false, 8, false), 0);
    // The text is compared with the first flatten and not with the stored file, so the stored
    // layout may differ as long as the written form is stable.
    EXPECT_EQ(flatten(8), text);
}

} // namespace
} // namespace qx::test
