// The model import and export commands: the format told by the extension, the messages of a failed import, the
// undo, selection, set, camera, centring and scale of an import, a failed reader leaving the scene as it was, the
// export scope, the export scale on the root and its restoration on every way out, and what reaches the writers.
#include "tests/setup/objects/ObjectFixture.h"

#include "modelio/FactFile.h"
#include "modelio/ModelFormats.h"
#include "platform/win32/FileDialogs.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Win32.h"
#include "scene/core/Diagnostics.h"
#include "scene/material/MaterialX.h"
#include "scene/member/ObjectPlacement.h"
#include "scene/object/ObjectP.h"
#include "setup/objects/ModelCommands.h"
#include "setup/strings/UIStrings.h"

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <new>
#include <utility>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::test {
namespace {

namespace driver = win32::driver;

// Tight bound for values that are set or halved directly in doubles. Results that pass through
// rotations or a file use wider bounds of their own, 1e-6 and 1e-3.
constexpr double kTol = 1e-9;

void expectNear(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, kTol) << what;
    EXPECT_NEAR(a.y, b.y, kTol) << what;
    EXPECT_NEAR(a.z, b.z, kTol) << what;
}

// The extension is passed with its dot and exactly as the message shows it, which is not always as
// the file spells it: BOX.OBJX needs ".objX" here.
std::string unknownExtensionText(const std::string& ext) {
    return "Unable to open file with extension: " + ext +
           "\r\rBe sure to select the correct file type\rin the import dialog.\r";
}

std::string importFailedText(const std::string& format) {
    return "This " + format +
           " file was unable to be imported.\rPerhaps the wrong format was selected,\ror the file is of an "
           "unsupported version.";
}

const std::string kNoObjectsText = "No valid objects were found in this file.\rPerhaps the wrong format was "
                                   "selected,\ror the file is of an unsupported version.";

win32::HWND findControl(win32::HWND root, int id) {
    for (win32::HWND c = win32::GetWindow(root, win32::GW_CHILD); c; c = win32::GetWindow(c, win32::GW_HWNDNEXT)) {
        if (win32::GetDlgCtrlID(c) == id) return c;
        if (win32::HWND below = findControl(c, id)) return below;
    }
    return nullptr;
}

// The save dialog: the type row chosen from the dropped list rowsDown rows below its first (FACT; then C4D, OBJ, LWO,
// DXF), the path typed into the name field, and OK.
void answerSave(const std::string& path, int32_t rowsDown) {
    // The expectation is only stored here and runs later, inside exportModel, when answerSave has
    // already returned. The path and the row are therefore captured by value.
    driver::expectModal(driver::ModalKind::FileDialog, [path, rowsDown](const driver::ModalEntry& e) {
        win32::HWND types = win32::GetDlgItem(e.window, win32::kFileTypesId);
        if (rowsDown > 0) {
            // The answer for the dropped list must be waiting before the click that opens it. Rows
            // are answered from 1, so rowsDown 2 returns 3, the OBJ row; rowsDown 0 keeps the
            // first row and opens no list.
            driver::expectModal(driver::ModalKind::Menu,
                                [rowsDown](const driver::ModalEntry&) { return win32::LONG_PTR{rowsDown + 1}; });
            driver::clickClient(types, 10, 10);
        }
        driver::pumpMessages();
        win32::HWND name = win32::GetDlgItem(e.window, win32::kFileNameId);
        win32::SetFocus(name);
        // Selects whatever the name field already holds, so that the typed path replaces it
        // instead of being joined to it. The "\r" after the path is the Enter key that accepts the
        // dialog.
        win32::SendMessageA(name, win32::EM_SETSEL, 0, -1);
        driver::typeText(path + "\r");
        return static_cast<win32::LONG_PTR>(0);
    });
}

// Readers standing in for the OBJ reader.
int32_t gCalls = 0;

// A cube turned and moved by the file, with its pivot off the centre.
ReadError turnedCube(const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created, const float*) {
    ++gCalls;
    // The scene is reached through the root it is given, so the same reader serves the fixture's
    // scene, a plain scene and a scratch scene alike.
    auto& scene = *static_cast<SceneX*>(root->owner());
    // Two objects, so that work done once per import can be told from work done once per object,
    // as in the undo levels of a scaled import.
    for (const char* name : {"one", "two"}) {
        ObjectP* cube = kit::addCube(scene, name, 10);
        cube->setFileName(path);
        Transform& t = cube->transform();
        t.setRotate(Vector3(10, 20, 30));
        // Three different factors show an axis mixed up with another: at an import scale of 0.5
        // they must become 1, 1.5 and 2.
        t.setScale(Vector3(2, 3, 4));
        t.setTranslate(Vector3(40, -60, 80));
        cube->markChanged();
        created.push(cube);
    }
    return ReadError();
}

// Makes an object and a material, then fails as a reader that meets a damaged part would.
ReadError failsHalfWay(const char*, TransformNode* root, PtrArrayOf<ObjectP>& created, const float*) {
    auto& scene = *static_cast<SceneX*>(root->owner());
    // The object is reported through created but the material below is in no list, so the import
    // has to find and remove it without help from the reader.
    created.push(kit::addCube(scene, "partial", 10));
    new MaterialX(&scene, "partial material");
    return ReadError(ReadCode::kDamaged, "damaged half way");
}

// Writers standing in for the real ones: they note what reached them.
struct WriterSeen {
    // The -1 values are ones no successful export passes, so a writer that was never called cannot
    // look like one that got format 0 or an empty list.
    int32_t format = -1;
    float angle = -1;
    bool best = false, bake = false;
    int32_t count = -1;
    Vector3 rootScale;
    std::vector<std::string> names;
};
WriterSeen gSeen;
// A writer receives the object list but no scene. This pointer lets noteWriter reach the root; the
// fixture sets it and clears it again.
SceneX* gScene = nullptr;

int32_t noteWriter(int32_t format, const char*, PtrArrayOf<MappedObject> list, bool best, bool bake, float angle) {
    gSeen.format = format;
    gSeen.angle = angle;
    gSeen.best = best;
    gSeen.bake = bake;
    gSeen.count = list.count();
    // Names are appended, so gSeen has to be reset before each export or the names of the previous
    // one stay in front.
    for (int32_t i = 0; i < list.count(); ++i) gSeen.names.emplace_back(list.at(i)->name());
    // The scale is read while the writer runs, because the export scale sits on the root just for
    // that time and is taken off before exportModel returns.
    gSeen.rootScale = gScene->rootGroup()->transform().scale();
    return 0;
}

int32_t throwingWriter(int32_t, const char*, PtrArrayOf<MappedObject>, bool, bool, float) {
    throw std::bad_alloc();
}

int32_t failingWriter(int32_t, const char*, PtrArrayOf<MappedObject>, bool, bool, float) {
    return -1;
}

class ModelCommandsTest : public ObjectFixture {
protected:
    ModelCommandsTest() {
        // The base fixture is already constructed at this point, so its scene exists and the
        // pointer can be taken.
        gScene = scene.get();
        gSeen = {};
        gCalls = 0;
    }
    // This body runs before the base fixture is destroyed, so the global is cleared while the
    // scene is still alive and never points to a dead one.
    ~ModelCommandsTest() override { gScene = nullptr; }

    // Imports the file through the scripted open dialog.
    int32_t import(const std::string& path, kit::KitModalScript& script, SceneX* target = nullptr) {
        script.fileDialog("Open", "All formats", path);
        // A null target imports into the scene of state with undo, selection and camera. A given
        // scene receives just the objects and their scale.
        return importModel(state, target, nullptr, nullptr);
    }
};

TEST_F(ModelCommandsTest, TheFormatComesFromTheExtension) {
    folder.copyInto("BOX.OBJ", kit::testData("modelio/obj/box.obj"));
    folder.copyInto("box.objx", kit::testData("modelio/obj/box.obj"));
    kit::KitModalScript script;
    // Called directly and not through import(), because this case also wants the chosen path and
    // the format handed back.
    script.fileDialog("Open", "All formats", folder.path("BOX.OBJ"));
    char path[260] = {};
    int32_t format = -1;
    ASSERT_EQ(importModel(state, nullptr, path, &format), 0);
    EXPECT_EQ(format, kModelFormatObj);
    EXPECT_EQ(std::string(path), folder.path("BOX.OBJ"));
    ASSERT_GT(scene->objectCount(), 0);
    EXPECT_EQ(static_cast<ObjectP*>(scene->object(0))->fileType(), kModelFormatObj);
    // The scene was empty before, so equal counts mean that the import selected everything it
    // made.
    EXPECT_EQ(scene->selectionCount(), scene->objectCount());

    // Taken after the successful import, so the refused ones below must leave those objects
    // untouched as well.
    const std::string before = sceneText();
    script.messageBox(unknownExtensionText(".objx"));
    // The file holds the same readable OBJ data as before. It is refused for its extension alone:
    // ".objx" begins with ".obj" but is not equal to it.
    EXPECT_EQ(import(folder.path("box.objx"), script), kModelUnknownExtension);
    EXPECT_EQ(sceneText(), before);
    // The message shows the extension with its first four characters in lower case.
    folder.copyInto("BOX.OBJX", kit::testData("modelio/obj/box.obj"));
    // The first four characters are the dot and "OBJ", which become ".obj"; the fifth, "X", stays
    // as typed.
    script.messageBox(unknownExtensionText(".objX"));
    EXPECT_EQ(import(folder.path("BOX.OBJX"), script), kModelUnknownExtension);
    EXPECT_EQ(sceneText(), before);
}

TEST_F(ModelCommandsTest, AFailedReadNamesTheFormatAndAnEmptyOneSaysSo) {
    // The texts come from the interface catalogue.
    const std::shared_ptr<void> texts = installUIStrings();
    folder.copyInto("empty.obj", kit::testData("modelio/obj/invalid/empty.obj"));
    kit::KitModalScript script;
    // gone.dxf is never made, so the DXF reader fails on a missing file. The message names the
    // format told by the extension, although nothing could be read.
    script.messageBox(importFailedText("DXF"));
    EXPECT_NE(import(folder.path("gone.dxf"), script), 0);
    script.messageBox(kNoObjectsText);
    // A file that is read without error but holds no object is a failure too, with its own text
    // and the code -1.
    EXPECT_EQ(import(folder.path("empty.obj"), script), -1);
    EXPECT_EQ(scene->objectCount(), 0);
    // Neither failure may leave an undo level, or the user's next undo would appear to do nothing.
    EXPECT_EQ(undoCount(), 0);
}

TEST_F(ModelCommandsTest, AReaderFailingHalfWayLeavesTheSceneAsItWas) {
    // An object from before the import shows that the clean-up removes what the reader made and
    // not the whole scene.
    kit::addCube(*scene, "mine", 10);
    // The content does not matter: the override set below never looks into the file.
    folder.write("broken.obj", "v 0 0 0\n");
    setModelReaderOverride(kModelFormatObj, failsHalfWay);
    const std::string before = sceneText();
    kit::KitModalScript script;
    script.messageBox(importFailedText("OBJ"));
    EXPECT_EQ(import(folder.path("broken.obj"), script), -1);
    EXPECT_EQ(sceneText(), before);
    EXPECT_EQ(scene->findMaterial("partial material"), nullptr);
}

TEST_F(ModelCommandsTest, TheFirstImportOfASceneSetsTheCameraAndLaterOnesLeaveIt) {
    folder.copyInto("box.obj", kit::testData("modelio/obj/box.obj"));
    kit::KitModalScript script;
    ASSERT_EQ(import(folder.path("box.obj"), script), 0);
    // The scene was empty, so the lens preset and then the view preset are applied. The comparison
    // checks their order and that each is applied once.
    EXPECT_EQ(camera.calls, (std::vector<std::string>{"lens 3", "view 4"}));
    EXPECT_EQ(camera.redraws, 1);
    EXPECT_EQ(undoCount(), 1);
    TransformNode* parent = static_cast<TransformNode*>(scene->object(0))->parent();
    ASSERT_NE(parent, nullptr);
    EXPECT_STREQ(parent->name(), "|QUEND_GROUP1"); // the default set
    // Without this the calls of the first import would still be in the list and the check below
    // could not tell them from new ones.
    camera.calls.clear();
    // The same file again: what differs is that the scene now holds objects, and that alone keeps
    // the camera as the user may have set it.
    ASSERT_EQ(import(folder.path("box.obj"), script), 0);
    EXPECT_TRUE(camera.calls.empty());
}

TEST_F(ModelCommandsTest, CentringMovesTheNewObjectsToTheOriginAndShowsTheViewAgain) {
    modelImportOptions().moveObjectsToCenter = true;
    folder.write("turned.obj", "v 0 0 0\n");
    setModelReaderOverride(kModelFormatObj, turnedCube);
    kit::KitModalScript script;
    ASSERT_EQ(import(folder.path("turned.obj"), script), 0);
    // The first "view 4" belongs to the first import into an empty scene, the second follows the
    // move, when the objects stand somewhere else.
    EXPECT_EQ(camera.calls, (std::vector<std::string>{"lens 3", "view 4", "view 4"}));
    EXPECT_EQ(undoCount(), 2); // the creation, then the move
    std::vector<MappedObject*> objects;
    for (int32_t i = 0; i < scene->objectCount(); ++i) objects.push_back(scene->object(i));
    // The centre is that of all the objects taken together. The import moves the group as a whole,
    // so this is the point that has to reach the origin.
    const Vector3 centre = centerOfObjects(objects.data(), static_cast<int32_t>(objects.size()));
    EXPECT_NEAR(centre.x, 0.0, 1e-6);
    EXPECT_NEAR(centre.y, 0.0, 1e-6);
    EXPECT_NEAR(centre.z, 0.0, 1e-6);
}

TEST_F(ModelCommandsTest, ImportScaleHalvesTheScaleMovesThePivotHalfwayAndKeepsTheRotation) {
    modelImportOptions().importScale = 0.5f;
    folder.write("turned.obj", "v 0 0 0\n");
    setModelReaderOverride(kModelFormatObj, turnedCube);

    // The same read without the scale, for the positions the reader gave.
    SceneX plain("plain");
    PtrArrayOf<ObjectP> made;
    // The reader is called without the import command, so these values are what the file gives
    // before any scaling. They are the reference for the halved values below.
    ASSERT_TRUE(turnedCube("turned.obj", plain.rootGroup(), made, nullptr).ok());
    std::vector<Vector3> pivots, scales;
    for (int32_t i = 0; i < made.count(); ++i) {
        pivots.push_back(pivotInWorld(*made.at(i)));
        scales.push_back(made.at(i)->transform().scale());
    }

    kit::KitModalScript script;
    ASSERT_EQ(import(folder.path("turned.obj"), script), 0);
    ASSERT_EQ(scene->objectCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        auto* object = static_cast<TransformNode*>(scene->object(i));
        const Vector3 s = scales[static_cast<size_t>(i)], p = pivots[static_cast<size_t>(i)];
        // The factor is multiplied into the object's own scale and does not replace it: (2, 3, 4)
        // becomes (1, 1.5, 2).
        expectNear(object->transform().scale(), Vector3(s.x / 2, s.y / 2, s.z / 2), "scale");
        // The pivot is compared in world space, since the objects are turned and the pivot is off
        // their centre. Halving the scale alone would not bring it halfway to the origin.
        expectNear(pivotInWorld(*object), Vector3(p.x / 2, p.y / 2, p.z / 2), "pivot");
        expectNear(object->transform().rotate(), Vector3(10, 20, 30), "rotation");
    }
    EXPECT_EQ(undoCount(), 1 + 2); // the creation, then one level per scaled object

    // Into another scene: only the objects and their scale, no undo, selection or camera.
    SceneX scratch("scratch");
    camera.calls.clear();
    ASSERT_EQ(import(folder.path("turned.obj"), script, &scratch), 0);
    EXPECT_EQ(scratch.objectCount(), 2);
    // Still the two objects of the first import: nothing of the second one reached the fixture's
    // scene.
    EXPECT_EQ(scene->objectCount(), 2);
    EXPECT_EQ(scene->selectionCount(), 0);
    EXPECT_TRUE(camera.calls.empty());
    expectNear(static_cast<TransformNode*>(scratch.object(0))->transform().scale(), Vector3(1, 1.5, 2), "scale");
}

TEST_F(ModelCommandsTest, NothingToExportAnswers203AndWritesNoFile) {
    ObjectP* cube = kit::addCube(*scene, "cube", 10);
    struct Case {
        int32_t scope;
        bool hidden;
    };
    // Two ways to an empty list: the selected scope with nothing selected, and the visible scope
    // with the one object disabled.
    for (const Case c :
         {Case{ModelExportOptions::kSelectedObjects, false}, Case{ModelExportOptions::kVisibleObjects, true}}) {
        modelExportOptions().exportScope = c.scope;
        // The first pass clears the flag, so the cube is visible there and the empty selection is
        // the sole reason that nothing is exported.
        cube->setFlags(c.hidden, TransformNode::kFlagDisabled);
        scene->select(nullptr);
        answerSave(folder.path("none"), 0);
        EXPECT_EQ(exportModel(state), kModelNothingToExport) << c.scope;
        // The dialog is given "none" without an extension and the FACT type adds ".fac", so this
        // is the name under which a file would appear.
        EXPECT_FALSE(folder.exists("none.fac")) << c.scope;
        expectNear(scene->rootGroup()->transform().scale(), Vector3(1, 1, 1), "root scale");
    }
}

TEST_F(ModelCommandsTest, ExportScaleDoublesTheWrittenCoordinatesAndTheRootScaleComesBackExactly) {
    ObjectP* cube = kit::addCube(*scene, "cube", 10);
    cube->transform().setTranslate(Vector3(5, 6, 7));
    // Uneven and different from 1, so a root that is reset to (1, 1, 1) after the export instead
    // of restored would be noticed.
    const Vector3 rootScale(1.5, 0.75, 2.25);
    scene->rootGroup()->transform().setScale(rootScale);
    (void)cube->getMesh(1, nullptr);
    Box3 original;
    cube->worldBounds(original);
    // The cube's edge is 10, so it reaches 5 beyond its centre: (5 + 5) x 1.5 = 15. This confirms
    // that worldBounds includes the root scale before the doubled values are derived from it.
    ASSERT_NEAR(original.x.max, 15.0, 1e-9);
    modelExportOptions().exportScale = 2.0f;
    answerSave(folder.path("doubled"), 0);
    ASSERT_EQ(exportModel(state), 0);
    const Vector3 after = scene->rootGroup()->transform().scale();
    // Compared exactly, not within a tolerance: the root must get its saved value back, not one
    // recomputed from the scaled one, or repeated exports could drift.
    EXPECT_EQ(after.x, rootScale.x);
    EXPECT_EQ(after.y, rootScale.y);
    EXPECT_EQ(after.z, rootScale.z);

    SceneX back("back");
    PtrArrayOf<ObjectP> created;
    // Read into a fresh scene, whose root adds no scale of its own, so the box below shows the
    // coordinates as they stand in the file.
    ASSERT_TRUE(read_fact(folder.path("doubled.fac").c_str(), back.rootGroup(), created).ok());
    ASSERT_EQ(created.count(), 1);
    Box3 read;
    created.at(0)->worldBounds(read);
    EXPECT_NEAR(read.x.min, 2 * original.x.min, 1e-3);
    // Here 2 x 15 = 30, and in z 2 x (7 + 5) x 2.25 = 54. The wider tolerance allows for the way
    // through the file.
    EXPECT_NEAR(read.x.max, 2 * original.x.max, 1e-3);
    EXPECT_NEAR(read.z.max, 2 * original.z.max, 1e-3);
}

TEST_F(ModelCommandsTest, AThrowingWriterLeavesTheRootScaleAsItWas) {
    kit::addCube(*scene, "cube", 10);
    const Vector3 rootScale(1.5, 0.75, 2.25);
    scene->rootGroup()->transform().setScale(rootScale);
    modelExportOptions().exportScale = 2.0f;
    setModelWriterOverride(kModelFormatFact, throwingWriter);
    answerSave(folder.path("thrown"), 0);
    // The exception has to pass out of exportModel unchanged; the root scale must then have been
    // restored while the stack was unwound, as no normal return took place.
    EXPECT_THROW((void)exportModel(state), std::bad_alloc);
    const Vector3 after = scene->rootGroup()->transform().scale();
    EXPECT_EQ(after.x, rootScale.x);
    EXPECT_EQ(after.y, rootScale.y);
    EXPECT_EQ(after.z, rootScale.z);
}

TEST_F(ModelCommandsTest, AFailingWriterIsReported) {
    kit::addCube(*scene, "cube", 10);
    setModelWriterOverride(kModelFormatFact, failingWriter);
    kit::KitModalScript script;
    const std::string path = folder.path("failed.fac");
    script.messageBox("The FACT file could not be written:\r" + path);
    answerSave(folder.path("failed"), 0);
    EXPECT_EQ(exportModel(state), -1);
}

// Makes a folder refuse new files while it lives: immutable where the system allows it (as root, whom permissions
// do not stop; the files in it stay writable), read-only otherwise.
class RefusingFolder {
public:
    explicit RefusingFolder(const std::string& path) : path_(path) {
        // The flag calls work on an open descriptor. It stays open for the object's life because
        // the destructor needs it to lift the flag again.
        fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            // The flags are read, changed and written back, so the others the folder carries are
            // kept. A failure of either call leaves immutable_ false and leads to the permission
            // change.
            flags |= FS_IMMUTABLE_FL;
            immutable_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (!immutable_) ::chmod(path.c_str(), 0555);
    }
    ~RefusingFolder() {
        // Undoes the one way that was taken. It has to happen before the test folder is cleaned
        // up, since files cannot be removed from a folder in this state.
        if (immutable_) {
            int flags = 0;
            if (::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                (void)::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
            }
        } else {
            ::chmod(path_.c_str(), 0755);
        }
        if (fd_ >= 0) ::close(fd_);
    }

private:
    std::string path_;
    int fd_ = -1;
    bool immutable_ = false;
};

TEST_F(ModelCommandsTest, AnExportIntoAFolderThatRefusesNewFilesSaysTheFolderRefusedAndKeepsTheOldFile) {
    kit::addCube(*scene, "cube", 10);
    const std::string path = folder.path("kept.fac");
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("old", f);
        std::fclose(f);
    }
    // Checked before the folder is closed as well, so that the false answer below is known to come
    // from the refusal.
    EXPECT_TRUE(folderTakesNewFile(path.c_str()));
    {
        RefusingFolder refusing(std::filesystem::path(path).parent_path().string());
        // A fatal failure returns from the test here, and the destructor of refusing still opens
        // the folder again.
        ASSERT_FALSE(folderTakesNewFile(path.c_str())) << "the folder still takes new files";
        kit::KitModalScript script;
        script.messageBox(std::string("The FACT file could not be written:\r") + path +
                          "\rIts folder does not allow a new file to be made in it;\rthe file there stays as it was.");
        answerSave(folder.path("kept"), 0);
        // The save dialog asks before the old file is replaced: yes.
        driver::expectModal(driver::ModalKind::MessageBox,
                            [](const driver::ModalEntry&) { return static_cast<win32::LONG_PTR>(win32::IDYES); });
        EXPECT_EQ(exportModel(state), -1);
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char back[8] = {};
    // The buffer has room for eight bytes, so a longer file would be noticed. Its remaining zeros
    // end the text for the comparison below.
    EXPECT_EQ(std::fread(back, 1, sizeof back, f), 3u);
    std::fclose(f);
    EXPECT_STREQ(back, "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()),
                            std::filesystem::directory_iterator()),
              1)
        << "nothing left beside the file";
}

TEST(ModelFormatsTest, AStoredTypeWithoutAReaderIsRefusedAndNeverReadAsAnotherFormat) {
    SceneX scene("s");
    char name[kModelFormatNameSize];
    PtrArrayOf<ObjectP> created;
    // The path names no file. Getting kUnknownFormat and not a failure to open shows that the type
    // is refused before the file is touched.
    const ReadError e = importByFormat(ObjectP::k3ds, name, "/nonexistent/x.3ds", scene.rootGroup(), &created);
    EXPECT_EQ(e.code(), ReadCode::kUnknownFormat);
    EXPECT_STREQ(e.text(), "3DS models cannot be read.");
    EXPECT_EQ(created.count(), 0);

    // Stored type names read back as the formats that stored them; one no record stores is no format.
    ObjectP object(&scene, "o");
    // Has to exist before the names are set, since it collects the error that the unknown type
    // raises.
    DiagnosticsCapture capture;
    const std::pair<const char*, int32_t> cases[] = {
        {"FACT", ObjectP::kFact}, {"C4D", ObjectP::kC4D}, {"OBJ", ObjectP::kObj},     {"DXF", ObjectP::kDxf},
        {"LWO", ObjectP::kLwo},   {"3DS", ObjectP::k3ds}, {"STL", ObjectP::kUnknown}, {"obj", ObjectP::kUnknown}};
    for (const auto& [text, code] : cases) {
        // One object takes all the names in turn, so "STL" after "3DS" must really set kUnknown
        // and not keep the earlier type. The lower case "obj" is unknown too: stored names, unlike
        // extensions, are matched by case.
        object.setFileTypeName(text);
        EXPECT_EQ(object.fileType(), code) << text;
        if (code != ObjectP::kUnknown) {
            EXPECT_STREQ(object.fileTypeName(), text);
        }
    }
    EXPECT_NE(capture.errors().find("\"STL\" is not known"), std::string::npos) << capture.errors();
}

TEST_F(ModelCommandsTest, TheWritersGetTheWholeAngleTheQualityAndTheBake) {
    kit::addCube(*scene, "a", 10);
    kit::addCube(*scene, "b", 10);
    // The fraction is cut off and not rounded: 45.9 reaches the writers as 45, where rounding
    // would give 46.
    currentApplication().preferences().hardShadingAngle = 45.9;
    modelExportOptions().exportQuality = ModelExportOptions::kDraft;
    modelExportOptions().bakeTransforms = false;
    modelExportOptions().exportScale = 3.0f;
    struct Case {
        int32_t clicks;
        int32_t format;
        const char* name;
    };
    // The rows follow the dialog, not the format codes: LWO stands before DXF in the list, while
    // its code comes after.
    const Case cases[] = {{0, kModelFormatFact, "f"},
                          {1, kModelFormatC4d, "c"},
                          {2, kModelFormatObj, "o"},
                          {3, kModelFormatLwo, "l"},
                          {4, kModelFormatDxf, "d"}};
    for (const Case& c : cases) {
        setModelWriterOverride(c.format, noteWriter);
        gSeen = {};
        answerSave(folder.path(c.name), c.clicks);
        ASSERT_EQ(exportModel(state), 0) << c.name;
        EXPECT_EQ(gSeen.format, c.format) << c.name;
        EXPECT_EQ(gSeen.angle, 45.0f) << c.name;
        EXPECT_FALSE(gSeen.best) << c.name;
        EXPECT_FALSE(gSeen.bake) << c.name;
        EXPECT_EQ(gSeen.count, 2) << c.name;
        // The factor is 3 in every pass. Were the root not restored after each export, the second
        // pass would see 9 and the third 27.
        expectNear(gSeen.rootScale, Vector3(3, 3, 3), c.name);
    }
}

TEST_F(ModelCommandsTest, TheScopeChoosesTheObjectsAndTheirOrder) {
    ObjectP* a = kit::addCube(*scene, "a", 10);
    ObjectP* b = kit::addCube(*scene, "b", 10);
    kit::addCube(*scene, "c", 10)->setFlags(true, TransformNode::kFlagDisabled);
    setModelWriterOverride(kModelFormatFact, noteWriter);
    struct Case {
        int32_t scope;
        std::vector<std::string> names;
    };
    // All and visible objects come in scene order, and all includes the disabled "c". Selected
    // objects come in the order of selection, here "b" before "a".
    const Case cases[] = {{ModelExportOptions::kAllObjects, {"a", "b", "c"}},
                          {ModelExportOptions::kSelectedObjects, {"b", "a"}},
                          {ModelExportOptions::kVisibleObjects, {"a", "b"}}};
    for (const Case& c : cases) {
        scene->select(b);
        scene->addToSelection(a);
        modelExportOptions().exportScope = c.scope;
        gSeen = {};
        answerSave(folder.path("scope"), 0);
        ASSERT_EQ(exportModel(state), 0) << c.scope;
        EXPECT_EQ(gSeen.names, c.names) << c.scope;
    }
}

TEST(ModelFormatsTest, NamesExtensionsAndTheWholeAngle) {
    const char* names[] = {"FACT", "C4D", "OBJ", "DXF", "LWO"};
    // The codes run from 0 without gaps and index names, so a format added to the count needs its
    // entry in that array too.
    for (int32_t f = 0; f < kModelFormatCount; ++f) {
        EXPECT_STREQ(modelFormatName(f), names[f]);
        EXPECT_EQ(modelFormatOfExtension(modelFormatExtension(f)), f);
    }
    EXPECT_STREQ(modelFormatName(5), "Unknown");
    EXPECT_STREQ(modelFormatName(-1), "Unknown");
    // Case is ignored whatever the extension's length; only whole extensions match.
    for (const char* ext : {".OBJ", ".Obj", ".oBJ"}) EXPECT_EQ(modelFormatOfExtension(ext), kModelFormatObj) << ext;
    EXPECT_EQ(modelFormatOfExtension(".LwO"), kModelFormatLwo);
    EXPECT_EQ(modelFormatOfExtension(".objx"), -1);
    EXPECT_EQ(modelFormatOfExtension(".OBJX"), -1);
    EXPECT_EQ(modelFormatOfExtension(".ob"), -1);
    EXPECT_EQ(modelFormatOfExtension(""), -1);
    char name[kModelFormatNameSize];
    PtrArrayOf<ObjectP> created;
    // No root is given: a code outside the range is refused before the root is needed, and the
    // name is still filled in.
    EXPECT_FALSE(importByFormat(7, name, "x", nullptr, &created).ok());
    EXPECT_STREQ(name, "Unknown");
    PreferenceValues p;
    // Cutting goes towards zero on both sides: 45.9 gives 45 and -3.7 gives -3, where rounding
    // down would give -4.
    for (const auto& [angle, whole] : std::vector<std::pair<double, int32_t>>{{45.9, 45}, {20.0, 20}, {-3.7, -3}}) {
        p.hardShadingAngle = angle;
        EXPECT_EQ(wholeHardShadingAngle(p), whole) << angle;
    }
}

} // namespace
} // namespace qx::test
