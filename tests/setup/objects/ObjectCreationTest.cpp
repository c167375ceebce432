// Object creation: text objects, Illustrator files opened per path, per layer and as a layer cycle with their names,
// styles and colour materials; the camera of a scene's first object; the replace and reload operations with their
// result codes, the located-file dialog and the undo of a replaced face.
#include "tests/setup/objects/ObjectFixture.h"

#include "kt/geometry/ktRect.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Win32.h"
#include "scene/camera/CameraX.h"
#include "scene/core/SystemErrors.h"
#include "scene/doc/DefaultScene.h"
#include "scene/material/MaterialX.h"
#include "scene/object/ObjectP.h"
#include "scene/profile/ProfileM.h"
#include "scene/style/ObjectXStyle.h"
#include "setup/objects/ModelCommands.h"
#include "setup/viewer/QuendViewerWindow.h"
#include "setup/viewer/ViewerController.h"
#include "shapes/illustrator/ProfileI.h"
#include "shapes/object/ObjectX.h"
#include "tests/setup/kit/SceneFixtures.h"

#include <cstring>
#include <filesystem>

namespace qx::test {
namespace {

namespace driver = win32::driver;

std::string art(const char* name) {
    return kit::testData(std::string("setup/objects/") + name);
}

// The class name is checked before the cast, because findObject also finds imported models. The
// result is null for a missing name and for an object of another class.
ObjectX* objectX(SceneX& scene, const std::string& name) {
    MappedObject* m = scene.findObject(name.c_str());
    return m != nullptr && std::strcmp(m->className(), "ObjectX") == 0 ? static_cast<ObjectX*>(m) : nullptr;
}

ObjectXStyle* styleOf(ObjectX& object) {
    return static_cast<ObjectXStyle*>(object.style());
}

// Empty when the slot has no material reference. The object must have a style, as its pointer is
// used unchecked.
std::string slotName(ObjectX& object, int32_t slot) {
    const NameRef* ref = styleOf(object)->materialRef(slot);
    return ref != nullptr ? ref->name() : std::string();
}

// Carries the wanted id into the enumeration callback and the window out of it, as the callback
// has a single parameter for both.
struct ControlSearch {
    int32_t id;
    win32::HWND found;
};

win32::BOOL findControl(win32::HWND hwnd, win32::LPARAM data) {
    auto* search = reinterpret_cast<ControlSearch*>(data);
    // TRUE lets the enumeration go on and FALSE ends it, so the first window with the id is the
    // one kept.
    if (win32::GetDlgCtrlID(hwnd) != search->id) return win32::TRUE;
    search->found = hwnd;
    return win32::FALSE;
}

// The text of a control of the dialog or of its child template.
std::string controlText(win32::HWND dialog, int32_t id) {
    // EnumChildWindows also visits the children of children, which is what reaches controls inside
    // the child template. With no match the text stays empty.
    ControlSearch search{id, nullptr};
    win32::EnumChildWindows(dialog, findControl, reinterpret_cast<win32::LPARAM>(&search));
    char text[512] = {};
    if (search.found != nullptr) (void)win32::GetWindowTextA(search.found, text, sizeof text);
    return text;
}

class ObjectCreationTest : public ObjectFixture {
protected:
    // The names of the objects the scene holds beyond the first n.
    std::vector<std::string> objectsFrom(int32_t n) {
        // Scene order, with new objects at the end. A count taken before an operation therefore
        // gives exactly what the operation added, or an empty list.
        std::vector<std::string> names;
        for (int32_t i = n; i < scene->objectCount(); ++i) names.emplace_back(scene->object(i)->name());
        return names;
    }
    // Opens the artwork through the scripted Illustrator dialog.
    int32_t open(const std::string& path, std::vector<std::pair<int32_t, bool>> options, bool layerCycle = false) {
        // The script lives until the open has returned, so its answers are in place for as long as
        // the dialog can appear.
        kit::KitModalScript script;
        script.illustratorDialog("Open", path, std::move(options));
        return openIllustratorFile(state, true, layerCycle);
    }
};

TEST_F(ObjectCreationTest, TextObjectTakesTheFirstFreeNames) {
    // "Object 1" and "Text 1" are taken beforehand, so both counters have to move on to 2.
    kit::addCube(*scene, "Object 1", 10);
    kit::addTextObject(*scene, "Text 1", "x", kit::kitFont("dejavu/DejaVuSans.ttf"));
    // Counted after the two fixture objects are made, so the difference below belongs to the text
    // object alone.
    const int32_t before = undoCount();
    ASSERT_EQ(createTextObject(state, "abc"), 0);
    ObjectX* made = objectX(*scene, "Object 2");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->faceRef().name(), "Text 2");
    // The style is named after the new object and not numbered by itself: "Object 2" plus "-style
    // 1".
    EXPECT_STREQ(made->styleRef().name(), "Object 2-style 1");
    EXPECT_NE(styleOf(*made), nullptr);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"Object 2"});
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_EQ(made->groupIndex(), 1);  // the default set
    EXPECT_TRUE(camera.calls.empty()); // the scene had objects
}

TEST_F(ObjectCreationTest, TheFirstObjectOfAnEmptySceneSetsTheCamera) {
    ASSERT_EQ(scene->objectCount(), 0);
    ASSERT_EQ(createTextObject(state, "abc"), 0);
    EXPECT_EQ(camera.calls, (std::vector<std::string>{"lens 3", "view 4"}));
    camera.calls.clear();
    // The scene now holds the first text, so this one must not move the camera again.
    ASSERT_EQ(createTextObject(state, "def"), 0);
    EXPECT_TRUE(camera.calls.empty());
}

TEST_F(ObjectCreationTest, AMissingDefaultStyleIsAnInternalError) {
    SceneX bare("bare");
    // A scene made by hand like this one has no default style, which creating an object depends
    // on. That is raised as an exception and not returned as a code.
    state.setScene(&bare);
    try {
        (void)createTextObject(state, "abc");
        FAIL() << "no error raised";
    } catch (const eQuendError& e) {
        EXPECT_EQ(e.code, kErrorMissingDefaultStyle);
    }
}

TEST_F(ObjectCreationTest, LayerObjectsAreNamedUniquelyWithTheirStyles) {
    kit::addCube(*scene, "Object 3", 10);
    // The cube counts as an object too; starting behind it leaves just the layers' objects in the
    // lists below.
    const int32_t first = scene->objectCount();
    ASSERT_EQ(open(art("layered.ai"), {{1005, true}, {1018, false}}), 0);
    // The speck layer gives no outline and no object.
    EXPECT_EQ(objectsFrom(first), (std::vector<std::string>{"Object 3.1", "Two.1", "Three.1"}));
    ObjectX* o = objectX(*scene, "Object 3.1");
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->styleRef().name(), "Object 3.1-style");
    // The selection is the new objects in the order they were made, without the cube that was
    // there before.
    EXPECT_EQ(selectedNames(), objectsFrom(first));
    EXPECT_TRUE(camera.calls.empty());
}

TEST_F(ObjectCreationTest, ATakenStyleNameGetsANumber) {
    kit::addCube(*scene, "Object 3", 10);
    // The name is taken by a material and not by a style, which shows that style names are kept
    // apart from those of other kinds of member as well.
    new MaterialX(scene.get(), "Object 3.1-style");
    ASSERT_EQ(open(art("layered.ai"), {{1005, true}, {1018, false}}), 0);
    ObjectX* o = objectX(*scene, "Object 3.1");
    ASSERT_NE(o, nullptr);
    // The number is put straight behind the taken name, with no dot or space: "-style" becomes
    // "-style1".
    EXPECT_STREQ(o->styleRef().name(), "Object 3.1-style1");
}

TEST_F(ObjectCreationTest, AStrokedOnlyPathGivesWallsWithTheStrokeColour) {
    const int32_t materials = scene->materialCount();
    ASSERT_EQ(open(art("stroked.ai"), {{1006, true}, {1018, false}}), 0);
    ASSERT_EQ(scene->objectCount(), 1);
    ObjectX* o = static_cast<ObjectX*>(scene->object(0));
    ObjectXStyle* style = styleOf(*o);
    // The outer and hole walls alone: a path that is stroked but not filled has no surface to show
    // at front or back.
    EXPECT_EQ(style->partMask(), ObjectXStyle::kPerimPart | ObjectXStyle::kHolePart);
    EXPECT_EQ(slotName(*o, 0), "defaultMtl"); // no fill material
    const std::string stroke = slotName(*o, 1);
    // rfind with position 0 can match at the very start only, so this is a test for the prefix.
    EXPECT_EQ(stroke.rfind("AIColor ", 0), 0u) << stroke;
    MaterialX* blue = scene->findMaterial(stroke.c_str());
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->diffuse().b, 1.0f);
    EXPECT_EQ(blue->diffuse().r, 0.0f);
    // One new material, the stroke's. The missing fill must not add one.
    EXPECT_EQ(scene->materialCount(), materials + 1);
    MtlIntervalSet* walls = style->perimProperty(0);
    ASSERT_NE(walls, nullptr);
    ASSERT_EQ(walls->count(), 1);
    // The wall material is given by slot number: 1 is the stroke slot read above, so the walls do
    // not take the default material of slot 0.
    EXPECT_EQ(walls->interval(0).material, 1);
    PolyMesh* mesh = o->getMesh(1, nullptr);
    // Leaving out the faces must not leave the object without geometry; the walls alone still have
    // to give polygons.
    ASSERT_NE(mesh, nullptr);
    EXPECT_GT(mesh->polygonCount(), 0);
}

TEST_F(ObjectCreationTest, PathsOfOneFillShareItsMaterialAndAPathWithoutFillTakesThePrevious) {
    ASSERT_EQ(open(art("coloured.ai"), {{1006, true}, {1018, false}}), 0);
    ASSERT_EQ(scene->objectCount(), 4);
    std::vector<std::string> fills;
    for (int32_t i = 0; i < 4; ++i) fills.push_back(slotName(*static_cast<ObjectX*>(scene->object(i)), 0));
    // The paths are green, red, red and one without fill. Equal names in the second and third mean
    // one shared material, and the fourth takes over the red of the path before it.
    EXPECT_NE(fills[0], fills[1]);
    EXPECT_EQ(fills[1], fills[2]);
    EXPECT_EQ(fills[3], fills[2]);
    for (const std::string& f : fills) EXPECT_EQ(f.rfind("AIColor ", 0), 0u) << f;
    MaterialX* green = scene->findMaterial(fills[0].c_str());
    MaterialX* red = scene->findMaterial(fills[1].c_str());
    ASSERT_TRUE(green != nullptr && red != nullptr);
    EXPECT_EQ(green->diffuse().g, 1.0f);
    EXPECT_EQ(red->diffuse().r, 1.0f);
    // The front face points to slot 0, the slot whose material was compared above, so the fill is
    // what the viewer sees.
    EXPECT_EQ(styleOf(*static_cast<ObjectX*>(scene->object(0)))->frontMtlidx(), 0);
}

TEST_F(ObjectCreationTest, ALayerCycleOfThreeUsableLayersIsOneObject) {
    const int32_t profiles = scene->profileCount();
    ASSERT_EQ(open(art("layered.ai"), {{1008, true}, {1018, false}}, true), 0);
    ASSERT_EQ(scene->objectCount(), 1);
    ObjectX* o = static_cast<ObjectX*>(scene->object(0));
    Profile* face = o->face();
    ASSERT_NE(face, nullptr);
    // Fatal on a mismatch, since the cast in the next step is valid for a ProfileM alone.
    ASSERT_STREQ(face->className(), "ProfileM");
    auto* cycle = static_cast<ProfileM*>(face);
    EXPECT_STREQ(cycle->name(), "Layer Cycle 1");
    EXPECT_EQ(cycle->profileCount(), 3);
    // The three layer profiles and the cycle; the speck's profile was deleted.
    EXPECT_EQ(scene->profileCount(), profiles + 4);
    // The layers, the cycle and the object are made as one step: a single undo takes all of them
    // back.
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(camera.calls, (std::vector<std::string>{"lens 3", "view 4"}));
}

TEST_F(ObjectCreationTest, AnOpenWithoutUndoLeavesTheHistoryEmpty) {
    kit::KitModalScript script;
    script.illustratorDialog("Open", art("coloured.ai"), {{1018, false}});
    // Called directly, because open() always asks for undo. The objects are the same four as with
    // undo; just the history differs.
    ASSERT_EQ(openIllustratorFile(state, false, false), 0);
    EXPECT_EQ(scene->objectCount(), 4);
    EXPECT_EQ(undoCount(), 0);
}

TEST_F(ObjectCreationTest, CentringAfterOpeningMovesTheObjectsAndShowsTheViewAgain) {
    // No option is changed here. The other opens into an empty scene pass 1018 as false and see
    // "view 4" once, while this one sees it again after the move.
    ASSERT_EQ(open(art("triangle.ai"), {}), 0);
    EXPECT_EQ(camera.calls, (std::vector<std::string>{"lens 3", "view 4", "view 4"}));
    Box3 box;
    static_cast<TransformNode*>(scene->object(0))->worldBounds(box);
    // The object stands alone in the scene, so the centre of its own box is the point that was
    // moved to the origin.
    EXPECT_NEAR(box.center().x, 0.0, 1e-6);
    EXPECT_NEAR(box.center().y, 0.0, 1e-6);
}

TEST_F(ObjectCreationTest, AFileWithoutUsablePathsMakesNothing) {
    kit::KitModalScript script;
    script.illustratorDialog("Open", art("speck.ai"), {});
    script.messageBox(kNoUsablePathsText);
    const std::string before = sceneText();
    // Nothing usable in the file is reported by a message and by -1, which a caller can tell from
    // the separate code of a cancelled dialog.
    EXPECT_EQ(openIllustratorFile(state, true, false), -1);
    EXPECT_EQ(scene->objectCount(), 0);
    EXPECT_EQ(scene->selectionCount(), 0);
    EXPECT_EQ(undoCount(), 0);
}

TEST_F(ObjectCreationTest, CancellingTheDialogChangesNothing) {
    kit::KitModalScript script;
    driver::expectModal(driver::ModalKind::FileDialog,
                        [](const driver::ModalEntry&) { return static_cast<win32::LONG_PTR>(win32::IDCANCEL); });
    // The whole scene is compared as text, so a profile or material left behind would show as well
    // as an object.
    const std::string before = sceneText();
    EXPECT_EQ(openIllustratorFile(state, true, false), kIllustratorDialogCancelled);
    EXPECT_EQ(sceneText(), before);
}

TEST_F(ObjectCreationTest, ReplaceCodesBeforeAnyDialog) {
    ObjectX* text = kit::addTextObject(*scene, "Words", "ab", kit::kitFont("dejavu/DejaVuSans.ttf"));
    ObjectP* cube = kit::addCube(*scene, "Cube", 10);
    ObjectX* logo = kit::addArtworkObject(*scene, "Logo", art("triangle.ai"));
    ASSERT_TRUE(text != nullptr && cube != nullptr && logo != nullptr);
    struct Case {
        // A -2 marks a call that is left out for that selection. No dialog is scripted in this
        // test, so only combinations that end with a code beforehand can be called.
        std::vector<SceneMember*> selected;
        int32_t replace;
        int32_t reload;
    };
    const Case cases[] = {
        {{}, kReplaceNoCurrentObject, kReplaceNoCurrentObject},
        {{logo, cube}, kReplaceSeveralSelected, -2},
        {{text}, kReplaceWrongKind, kReplaceWrongKind},
        {{cube}, kReplaceWrongKind, -2},
        // A plain Illustrator object (no layer) is replaced through its dialog but never reloaded.
        {{logo}, -2, kReplaceWrongKind},
    };
    for (const Case& c : cases) {
        scene->select(nullptr);
        for (SceneMember* m : c.selected) scene->addToSelection(m);
        // The selection was changed on the scene itself, so state is brought up to date before the
        // commands ask it for the current object.
        state.update();
        if (c.replace != -2) {
            EXPECT_EQ(replaceIllustratorFile(state), c.replace) << c.selected.size();
        }
        if (c.reload != -2) {
            EXPECT_EQ(reloadObjects(state), c.reload) << c.selected.size();
        }
    }
    scene->select(text);
    EXPECT_EQ(replaceModelFile(state), kReplaceWrongKind);
    scene->select(logo);
    scene->addToSelection(cube);
    // One of the two is of the wrong kind for a model, yet the answer is about the number: the
    // count is checked before the kinds.
    EXPECT_EQ(replaceModelFile(state), kReplaceSeveralSelected);
}

TEST_F(ObjectCreationTest, CancellingTheReplaceDialogAnswers209) {
    ObjectX* logo = kit::addArtworkObject(*scene, "Logo", art("triangle.ai"));
    ASSERT_NE(logo, nullptr);
    scene->select(logo);
    kit::KitModalScript script;
    driver::expectModal(driver::ModalKind::FileDialog,
                        [](const driver::ModalEntry&) { return static_cast<win32::LONG_PTR>(win32::IDCANCEL); });
    EXPECT_EQ(replaceIllustratorFile(state), kIllustratorDialogCancelled);
}

TEST_F(ObjectCreationTest, AReplacedFaceKeepsItsNameAndUndoBringsTheOldOutlineBack) {
    ASSERT_EQ(open(art("coloured.ai"), {{1018, false}}), 0);
    ObjectX* o = static_cast<ObjectX*>(scene->object(0));
    scene->select(o);
    state.update();
    // Copied into a string, because the replacement deletes the old face and a pointer to its name
    // could not be used afterwards. The box is kept by value for the same reason.
    const std::string faceName = o->faceRef().name();
    const Box2 oldBox = o->face()->bounds();
    const int32_t profiles = scene->profileCount();
    const int32_t levels = undoCount();

    kit::KitModalScript script;
    script.illustratorDialog("Open", art("triangle.ai"), {});
    ASSERT_EQ(replaceIllustratorFile(state), 0);
    ASSERT_NE(o->face(), nullptr);
    // The object refers to its face by name. By taking over the old name the new profile fits
    // without a change to that reference.
    EXPECT_STREQ(o->face()->name(), faceName.c_str());
    EXPECT_EQ(scene->profileCount(), profiles); // the old profile is gone, the new one took its name
    const Box2 newBox = o->face()->bounds();
    // The triangle is 80 wide, which tells its outline from the old one here and again after the
    // redo.
    EXPECT_NEAR(newBox.x.max - newBox.x.min, 80.0, 1e-6);
    EXPECT_EQ(undoCount(), levels + 1);

    ASSERT_GE(undo(*scene), 0);
    // Looked up again after the undo and not used through the earlier pointer, since restoring a
    // step may put another instance in its place.
    o = objectX(*scene, scene->object(0)->name());
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->face(), nullptr);
    EXPECT_STREQ(o->face()->name(), faceName.c_str());
    (void)o->face()->getOutlines(1.5, 20, nullptr);
    // Compared with the box copied before the replacement, so it is the old outline that is back
    // and not merely a face with the old name.
    const Box2 back = o->face()->bounds();
    EXPECT_NEAR(back.x.min, oldBox.x.min, 1e-6);
    EXPECT_NEAR(back.x.max, oldBox.x.max, 1e-6);
    EXPECT_NEAR(back.y.max, oldBox.y.max, 1e-6);

    ASSERT_GE(redo(*scene), 0);
    o = objectX(*scene, scene->object(0)->name());
    ASSERT_TRUE(o != nullptr && o->face() != nullptr);
    EXPECT_STREQ(o->face()->name(), faceName.c_str());
    (void)o->face()->getOutlines(1.5, 20, nullptr);
    const Box2 again = o->face()->bounds();
    EXPECT_NEAR(again.x.max - again.x.min, 80.0, 1e-6);
}

TEST_F(ObjectCreationTest, ReplacingALayerCycleReadsTheNewLayers) {
    ASSERT_EQ(open(art("layered.ai"), {{1008, true}, {1018, false}}, true), 0);
    // Kept through all the replacements below: the cycle itself stays in place and just the layers
    // in it are exchanged.
    auto* cycle = static_cast<ProfileM*>(static_cast<ObjectX*>(scene->object(0))->face());
    kit::KitModalScript script;
    script.illustratorDialog("Open", art("triangle.ai"), {});
    EXPECT_EQ(replaceIllustratorFile(state), 0);
    // The three layers are dropped and the one of the new file takes their place; the new ones are
    // not added to the old.
    EXPECT_EQ(cycle->profileCount(), 1);

    // The new layers are taken as they are: a speck still gives a profile.
    script.illustratorDialog("Open", art("speck.ai"), {});
    EXPECT_EQ(replaceIllustratorFile(state), 0);
    EXPECT_EQ(cycle->profileCount(), 1);

    folder.write("plain.ai", "no artwork here\n");
    script.illustratorDialog("Open", folder.path("plain.ai"), {});
    script.messageBox(kNoUsablePathsText);
    EXPECT_EQ(replaceIllustratorFile(state), kReloadCycleEmpty);
    // The file is found empty before the cycle is changed, so after the failure it still holds the
    // one layer it had.
    EXPECT_EQ(cycle->profileCount(), 1);
}

TEST_F(ObjectCreationTest, ReloadOfAMovedLayerFileAsksWhereItIs) {
    // A copy in the test folder, because the test moves the file later and the shared artwork must
    // stay where it is.
    folder.copyInto("art/layered.ai", art("layered.ai"));
    ASSERT_EQ(open(folder.path("art/layered.ai"), {{1005, true}, {1018, false}}), 0);
    ObjectX* two = objectX(*scene, "Two.1");
    ASSERT_NE(two, nullptr);
    scene->select(two);
    state.update();
    // Moved after the open, so the path stored in the profile now leads nowhere and the reload has
    // to ask.
    std::filesystem::rename(folder.path("art/layered.ai"), folder.path("moved.ai"));

    kit::KitModalScript script;
    std::string prompt, row;
    const std::string moved = folder.path("moved.ai");
    driver::expectModal(driver::ModalKind::FileDialog, [&](const driver::ModalEntry& entry) {
        // The prompt has to be read while the dialog is open. The variables are captured by
        // reference, which works because they outlive the reload that runs this answer.
        prompt = controlText(entry.window, 1004);
        driver::typeText(moved + "\r");
        return static_cast<win32::LONG_PTR>(0);
    });
    const std::string oldFace = two->faceRef().name();
    EXPECT_EQ(reloadObjects(state), 0);
    // The prompt shows the file name without its folder.
    EXPECT_EQ(prompt, "Please locate Adobe Illustrator\xA8 file: layered.ai");
    ASSERT_NE(two->face(), nullptr);
    // A reload gives the object a newly named face, unlike a replacement, which keeps the old
    // name.
    EXPECT_STRNE(two->face()->name(), oldFace.c_str());
    // The layer is found again by its name, so the object gets "Two" and not the first layer of
    // the moved file.
    EXPECT_STREQ(static_cast<ProfileI*>(two->face())->layerName(), "Two");
    // The new place is stored in the profile, so the next reload can find the file without asking.
    EXPECT_EQ(std::string(static_cast<ProfileI*>(two->face())->filename()).find("moved.ai") != std::string::npos, true);
}

TEST_F(ObjectCreationTest, ReloadOfALayerCycleTakesTheLayersOfItsFileAgain) {
    folder.copyInto("cycle.ai", art("layered.ai"));
    ASSERT_EQ(open(folder.path("cycle.ai"), {{1008, true}, {1018, false}}, true), 0);
    auto* cycle = static_cast<ProfileM*>(static_cast<ObjectX*>(scene->object(0))->face());
    // Three at first, since opening leaves out the speck. The reload below counts four because it
    // does not sort out layers.
    ASSERT_EQ(cycle->profileCount(), 3);
    const int32_t levels = undoCount();
    EXPECT_EQ(reloadObjects(state), 0);
    // A reload takes every layer as it is, the speck among them.
    EXPECT_EQ(cycle->profileCount(), 4);
    EXPECT_EQ(undoCount(), levels + 1);
}

TEST_F(ObjectCreationTest, LayerNamesThatAUserCouldNotTypeAreMadeTypeable) {
    // A minimal Illustrator file: one layer with one filled triangle through (0, 0), (30, 0) and
    // (30, 30). The layer bears the name of a transform set, which users may not type.
    folder.write("reserved.ai", "%!PS-Adobe-3.0 \n%%Creator: Adobe Illustrator(R) 8.0\n%%EndComments\n%%EndProlog\n"
                                "%%BeginSetup\n%%EndSetup\n%AI5_BeginLayer\n1 1 1 1 0 0 0 79 128 255 0 50 Lb\n"
                                "(|QUEND_GROUP2) Ln\n0 0 m\n30 0 l\n30 30 l\nf\nLB\n%AI5_EndLayer--\n%%EOF\n");
    ASSERT_EQ(open(folder.path("reserved.ai"), {{1005, true}, {1018, false}}), 0);
    ASSERT_EQ(scene->objectCount(), 1);
    // The leading bar is dropped and the layer number added: "|QUEND_GROUP2" becomes
    // "QUEND_GROUP2.1".
    EXPECT_STREQ(scene->object(0)->name(), "QUEND_GROUP2.1");
    // The object goes to the default set 1; a layer name that reads like set 2 does not steer it
    // there.
    EXPECT_STREQ(static_cast<TransformNode*>(scene->object(0))->parent()->name(), "|QUEND_GROUP1");
}

int32_t gReads = 0;

// Stands in for the OBJ reader: two cubes named "a" and "b" whose size tells this read from the first.
ReadError twoCubes(const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created, const float*) {
    ++gReads;
    for (const char* name : {"a", "b"}) {
        // An edge of 40 against the 10 of the objects in the scene, so a mesh that was really
        // exchanged shows in its width.
        ObjectP* cube = kit::addCube(*static_cast<SceneX*>(root->owner()), name, 40);
        cube->setFileName(path);
        created.push(cube);
    }
    return ReadError();
}

TEST_F(ObjectCreationTest, ReplacingAModelGivesTheObjectTheNewFilesMesh) {
    folder.copyInto("box.obj", kit::testData("modelio/obj/box.obj"));
    ObjectP* mine = kit::addCube(*scene, "mine", 100);
    mine->transform().setTranslate(Vector3(1, 2, 3));
    scene->select(mine);
    state.update();
    const int32_t levels = undoCount();
    kit::KitModalScript script;
    script.fileDialog("Open", "All formats", folder.path("box.obj"));
    ASSERT_EQ(replaceModelFile(state), 0);
    // The object now records the format, the path and the source object of the new file, which is
    // what a later reload goes by. Its own name stays.
    EXPECT_EQ(mine->fileType(), kModelFormatObj);
    EXPECT_EQ(std::string(mine->fileName()), folder.path("box.obj"));
    EXPECT_STRNE(mine->origName(), "");
    EXPECT_STREQ(mine->name(), "mine");
    Box3 box;
    mine->localBounds(box, 1);
    EXPECT_LT(box.x.max - box.x.min, 10.0); // the box of the file, not the 100 cube
    EXPECT_EQ(undoCount(), levels + 1);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"mine"});
    EXPECT_EQ(scene->objectCount(), 1); // the file's objects stayed in the scratch scene

    driver::expectModal(driver::ModalKind::FileDialog,
                        [](const driver::ModalEntry&) { return static_cast<win32::LONG_PTR>(win32::IDCANCEL); });
    // Cancelling has its own code here too, separate from the Illustrator one.
    EXPECT_EQ(replaceModelFile(state), kModelDialogCancelled);
}

TEST_F(ObjectCreationTest, AMissingModelFileIsAskedForAndCancellingSkipsTheObject) {
    ObjectP* p = kit::addCube(*scene, "lost", 10);
    // The folder was never made, so the stored path is certain to be missing and the reload must
    // ask for the file.
    p->setFileName(folder.path("gone/model.obj").c_str());
    p->setFileTypeCode(kModelFormatObj);
    scene->select(p);
    state.update();
    std::string prompt, title, row;
    driver::expectModal(driver::ModalKind::FileDialog, [&](const driver::ModalEntry& entry) {
        prompt = controlText(entry.window, 1004);
        title = entry.name;
        // The filter is a list of texts divided by zero characters. The string takes it up to the
        // first zero, which is the label of the first row.
        row = static_cast<const win32::OPENFILENAMEA*>(entry.data)->lpstrFilter;
        return static_cast<win32::LONG_PTR>(win32::IDCANCEL);
    });
    const std::string before = sceneText();
    // The one selected object is skipped, so nothing is left to reload. The answer is therefore
    // the wrong-kind code and not that of a cancelled dialog.
    EXPECT_EQ(reloadObjects(state), kReplaceWrongKind);
    EXPECT_EQ(prompt, "Please locate the file: model.obj");
    EXPECT_EQ(title, "Open");
    EXPECT_EQ(row, "All files");
    EXPECT_EQ(sceneText(), before);
}

TEST_F(ObjectCreationTest, ReloadOfSeveralImportedObjectsOfOneFileReadsItOnce) {
    folder.write("model.obj", "# stands in\n");
    const std::string path = folder.path("model.obj");
    std::vector<ObjectP*> objects;
    // The original name links each object to a cube of the reader: "mine a" looks for "a" and
    // "mine b" for "b".
    for (const char* origin : {"a", "b"}) {
        ObjectP* p = kit::addCube(*scene, (std::string("mine ") + origin).c_str(), 10);
        p->setFileName(path.c_str());
        p->setFileTypeCode(kModelFormatObj);
        p->setOrigName(origin);
        scene->addToSelection(p);
        objects.push_back(p);
    }
    state.update();
    gReads = 0;
    setModelReaderOverride(kModelFormatObj, twoCubes);
    const int32_t levels = undoCount();
    EXPECT_EQ(reloadObjects(state), 0);
    // Both objects name the same file, so one read serves both, while each object still gets an
    // undo level of its own.
    EXPECT_EQ(gReads, 1);
    EXPECT_EQ(undoCount(), levels + 2);
    for (ObjectP* p : objects) {
        Box3 box;
        p->localBounds(box, 1);
        EXPECT_NEAR(box.x.max - box.x.min, 40.0, 1e-6) << p->name();
        EXPECT_STREQ(p->name(), p == objects[0] ? "mine a" : "mine b");
    }
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

// Viewer services that count the camera stores asked of them.
struct StoreCounter : ViewerWindowServices {
    void saveCurrentCamera() override { ++stores; }
    int32_t stores = 0;
};

// An application whose current viewer is the controller under test.
class ViewerApplication : public ApplicationPort {
public:
    // The viewer is borrowed, not owned: the controller has to live as long as this application is
    // the current one.
    explicit ViewerApplication(ViewerPort* viewer) : viewer_(viewer) {}
    PreferenceValues& preferences() override { return preferences_; }
    ViewerPort* setupViewer() override { return viewer_; }

private:
    PreferenceValues preferences_;
    ViewerPort* viewer_;
};

TEST(CameraPresetPortTest, TheDefaultsSetTheViewerCameraAndStoreIt) {
    ViewerScene v;
    StoreCounter counter;
    ViewerController controller(ktRect(0, 0, kViewWidth, kViewHeight), ktRect(0, 200, 320, 222), nullptr, false,
                                ViewerPorts{nullptr, &counter});
    controller.attachScene(v.scene.get());
    ViewerApplication app(&controller);
    // The port is given no viewer. It finds the controller through the current application, which
    // must be set before the first preset.
    setCurrentApplication(&app);

    CameraPresetPort port;
    port.applyLensPreset(kFirstObjectLensPreset);
    port.applyViewPreset(kFirstObjectViewPreset);
    port.applyViewPreset(99); // no such preset: nothing
    CameraX expected(v.scene.get(), "expected");
    // The same presets in the same order on a second camera give the expected values, so the test
    // does not repeat the numbers of the presets.
    applyLensPreset(&expected, kFirstObjectLensPreset);
    applyCameraViewPreset(&expected, kFirstObjectViewPreset);
    EXPECT_EQ(v.camera->lens(), expected.lens());
    EXPECT_EQ(v.camera->eye().x, expected.eye().x);
    EXPECT_EQ(v.camera->eye().y, expected.eye().y);
    EXPECT_EQ(v.camera->eye().z, expected.eye().z);
    // One store for each preset that exists. The unknown preset 99 must not store a camera that
    // did not change.
    EXPECT_EQ(counter.stores, 2);

    // The application is a local object, so the global pointer is cleared before it goes. This
    // also sets up the case without a viewer.
    setCurrentApplication(nullptr);
    // Without a viewer nothing happens.
    port.applyLensPreset(kFirstObjectLensPreset);
    port.requestRedraw();
    EXPECT_EQ(counter.stores, 2);
}

} // namespace
} // namespace qx::test
