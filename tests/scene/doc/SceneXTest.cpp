/*
 * Checks the scene as a document: reading and writing its text, finding, selecting, removing and
 * purging members, and its bounds. Tests either construct members, which enter themselves in the
 * scene passed to them, or feed command lines to readSceneFromStream, and then question the scene.
 * The class table is shared by the whole process, so the fixture puts it back and registers the
 * test classes before each test, and puts it back again afterwards. Names such as "object1" are
 * expected exactly, which relies on the naming counter starting afresh in each test.
 */
#include "scene/doc/SceneX.h"

#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/core/Diagnostics.h"
#include "scene/io/Serializable.h"
#include "scene/member/FrameValues.h"
#include "scene/member/MemberClassTable.h"
#include "tests/scene/doc/TestMembers.h"
#include "tests/scene/doc/TextStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qx {
namespace {

using test::TestMember;
using test::TestObject;
using test::TextStream;

class SceneDoc : public ::testing::Test {
protected:
    void SetUp() override {
        resetMemberClasses();
        test::registerTestClasses();
    }
    void TearDown() override { resetMemberClasses(); }

    // A failed write is reported here, but the text so far still goes back to the caller's own
    // comparison.
    static std::string written(SceneX& scene) {
        TextStream s;
        EXPECT_EQ(scene.writeObject(s), 0);
        return s.text();
    }

    // The "begin" and class name of every block, in the order written.
    static std::vector<std::string> blocks(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            // Inner blocks are indented, so the spaces are passed over before the match. "begin "
            // has 6 characters: " begin CameraX" gives "CameraX".
            size_t at = line.find_first_not_of(' ');
            if (at != std::string::npos && line.compare(at, 6, "begin ") == 0) out.push_back(line.substr(at + 6));
        }
        return out;
    }

    // The caller must give the kind that belongs to the class, as nothing here checks it: 1 for
    // ObjectXStyle, 5 for ImageMap, 6 for ImageFile, 7 for MaterialX, 8 for the profiles.
    static TestMember* member(SceneX& scene, const char* cls, int32_t kind, const char* name) {
        return new TestMember(&scene, cls, kind, name);
    }
};

TEST_F(SceneDoc, NewSceneWritesOnlyItsName) {
    SceneX scene;
    EXPECT_EQ(written(scene), "begin SceneX\n\n name \"scene\"\n\nend SceneX\n\n");
    // Quotes inside a name are written with a backslash before them, so that they do not end the
    // quoted name early.
    SceneX named("a \"b\"");
    EXPECT_EQ(written(named), "begin SceneX\n\n name \"a \\\"b\\\"\"\n\nend SceneX\n\n");
}

TEST_F(SceneDoc, MembersAreWrittenListByListAndWriteFlagsLeaveThemOut) {
    SceneX scene;
    // The members are made in a jumbled order, so the order of the blocks can only come from the
    // scene's lists.
    new TestObject(&scene, "obj");
    member(scene, "ProfileT", 8, "prof");
    new LightX(&scene, "lamp");
    member(scene, "ObjectXStyle", 1, "style");
    new Group(&scene, "|QUEND_GROUP1");
    member(scene, "MaterialX", 7, "mat");
    member(scene, "ImageMap", 5, "map");
    member(scene, "ImageFile", 6, "file");
    new CameraX(&scene, "cam");
    const std::vector<std::string> all = {"SceneX",       "CameraX", "ImageFile", "ImageMap", "MaterialX",
                                          "ObjectXStyle", "Group",   "ObjectX",   "LightX",   "ProfileT"};
    EXPECT_EQ(blocks(written(scene)), all);

    scene.setObjectsWriteFlag(false);
    std::vector<std::string> noObjects = all;
    // Counting from the scene's own block at 0, entry 7 is "ObjectX". The group and the light have
    // to stay.
    noObjects.erase(noObjects.begin() + 7);
    EXPECT_EQ(blocks(written(scene)), noObjects);
}

TEST_F(SceneDoc, BeginNamesMembersFromTheSharedCounter) {
    // The reader starts inside the scene, so the text has no "begin SceneX", only the closing
    // line. Each "begin" draws a number even if a name line replaces the made-up name later: the
    // objects take 1 and 2, the camera 3 and the light 4 before it becomes "key". That is why the
    // group in the second scene gets 5.
    TextStream in("begin ObjectX\nend ObjectX\nbegin ObjectX\nend ObjectX\nbegin CameraX\nend CameraX\n"
                  "begin LightX\nname \"key\"\nend LightX\nend SceneX\n");
    std::unique_ptr<SceneX> scene(readSceneFromStream(in));
    ASSERT_TRUE(scene) << in.readerMessage();
    EXPECT_EQ(in.depth(), 0);
    EXPECT_EQ(scene->objectCount(), 2);
    EXPECT_STREQ(scene->memberAt(0, 0)->name(), "object1");
    EXPECT_STREQ(scene->memberAt(0, 1)->name(), "object2");
    EXPECT_STREQ(scene->camera(0)->name(), "camera3");
    EXPECT_STREQ(scene->light(0)->name(), "key");

    // A second scene read goes on counting.
    TextStream again("begin Group\nend Group\nend SceneX\n");
    std::unique_ptr<SceneX> second(readSceneFromStream(again));
    ASSERT_TRUE(second);
    EXPECT_STREQ(second->group(0)->name(), "|QUEND_GROUP5");
}

TEST_F(SceneDoc, FailingCommandsEndTheScene) {
    struct Case {
        const char* text;
        const char* command;
    } cases[] = {
        {"begin Widget\n", "begin"},       // a class the scene does not make
        {"begin objectx\n", "begin"},      // class names match exactly
        {"select \"nobody\"\n", "select"}, // no live member of that name
        {"end MaterialX\n", "end"},        // the end of another class
    };
    for (const Case& c : cases) {
        // A good object comes first, so that the failure hits a scene that already owns something
        // and has to be torn down with it.
        TextStream in(std::string("begin ObjectX\nend ObjectX\n") + c.text + "end SceneX\n");
        EXPECT_EQ(readSceneFromStream(in).get(), nullptr) << c.text;
        EXPECT_EQ(in.depth(), 0) << c.text; // the made scene is gone and nothing of it stays on the stack
        std::string expect = std::string("Error processing scene command <<") + c.command + ">> for class <<SceneX>>";
        // Just the start of the message is compared; what follows the class name is left open.
        EXPECT_EQ(std::string(in.readerMessage()).substr(0, expect.size()), expect) << c.text;
    }
    // Failing "begin" lines did not use the counter: 4 good objects were made.
    SceneX scene;
    // The four cases each made one good object, numbers 1 to 4, so this one is the fifth.
    TextStream in("begin ObjectX\nend ObjectX\nend SceneX\n");
    ASSERT_EQ(readSceneFromStream(in, scene), 0);
    EXPECT_STREQ(scene.memberAt(0, 0)->name(), "object5");
}

TEST_F(SceneDoc, AGivenSceneKeepsWhatWasReadBeforeAFailure) {
    SceneX scene;
    TextStream in("begin ObjectX\nname \"a\"\nend ObjectX\nbegin ObjectX\nbogus 1 2\nend MaterialX\n");
    // The overload that fills a given scene answers with a status and takes nothing back: the
    // count of 2 below includes the object whose reading broke off.
    EXPECT_EQ(readSceneFromStream(in, scene), -1);
    EXPECT_EQ(scene.objectCount(), 2);
    EXPECT_EQ(in.depth(), 2); // the scene and the object being read stay for the caller
}

TEST_F(SceneDoc, PartialTextGivesThePartialScene) {
    // The text stops before the camera and the scene are closed. Running out of text is not a
    // failure: the camera counts as read, name included, and the stack is still emptied.
    TextStream in("name \"half\"\nbegin ObjectX\nname \"a\"\nend ObjectX\nbegin CameraX\nname \"c\"\n");
    std::unique_ptr<SceneX> scene(readSceneFromStream(in));
    ASSERT_TRUE(scene);
    EXPECT_STREQ(scene->name(), "half");
    EXPECT_EQ(scene->objectCount(), 1);
    EXPECT_NE(scene->findCamera("c"), nullptr);
    EXPECT_EQ(in.depth(), 0);
}

TEST_F(SceneDoc, SelectLines) {
    // "select" makes "o" the whole selection, and "selectToggle" then adds "m" behind it because
    // it was not selected.
    TextStream in("begin MaterialX\nname \"m\"\nend MaterialX\nbegin ObjectX\nname \"o\"\nend ObjectX\n"
                  "select \"o\"\nselectToggle \"m\"\n");
    std::unique_ptr<SceneX> scene(readSceneFromStream(in));
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->selectionCount(), 2);
    EXPECT_STREQ(scene->selected(0)->name(), "o");
    EXPECT_STREQ(scene->selected(1)->name(), "m");

    // This text is read into the scene that already exists, so its names find the members of the
    // first read. "select" drops "o" and leaves "m" alone; the toggle takes "m" off again.
    TextStream again("select \"m\"\nselectToggle \"m\"\n");
    ASSERT_EQ(readSceneFromStream(again, *scene), 0);
    EXPECT_EQ(scene->selectionCount(), 0);

    // "delete" has no name of its own and works on the selection left by the line before.
    TextStream del("select \"o\"\ndelete\n");
    ASSERT_EQ(readSceneFromStream(del, *scene), 0);
    EXPECT_EQ(scene->objectCount(), 0);
}

TEST_F(SceneDoc, SelectionHoldsEachMemberOnceInOrder) {
    SceneX scene;
    SceneMember* a = member(scene, "MaterialX", 7, "a");
    SceneMember* b = new TestObject(&scene, "b");
    SceneMember* c = new CameraX(&scene, "c");
    // Adding a member twice or adding null changes nothing, so this block gives a, b, c. Moving c
    // gives c, a, b; toggling a takes it out and leaves c, b; moving a, now unselected, puts it in
    // and gives a, c, b.
    scene.addToSelection(a);
    scene.addToSelection(b);
    scene.addToSelection(a); // already there
    scene.addToSelection(nullptr);
    scene.addToSelection(c);
    EXPECT_EQ(scene.selectionCount(), 3);
    scene.moveToFrontOfSelection(c);
    EXPECT_EQ(scene.selected(0), c);
    EXPECT_EQ(scene.selected(1), a);
    EXPECT_EQ(scene.selected(2), b);
    scene.toggleSelect(a);
    EXPECT_EQ(scene.selectionCount(), 2);
    EXPECT_EQ(scene.selected(1), b);
    scene.moveToFrontOfSelection(a); // not selected: goes in front
    EXPECT_EQ(scene.firstSelected(), a);
    EXPECT_EQ(scene.selectionCount(), 3);
    // Selecting replaces the whole selection, and selecting null only empties it.
    scene.select(b);
    EXPECT_EQ(scene.selectionCount(), 1);
    scene.select(nullptr);
    EXPECT_EQ(scene.firstSelected(), nullptr);
}

TEST_F(SceneDoc, DeleteSelectionDeletesOnlyPlacedMembersAndProfiles) {
    SceneX scene;
    SceneMember* mat = member(scene, "MaterialX", 7, "mat");
    scene.addToSelection(mat);
    scene.addToSelection(new TestObject(&scene, "obj"));
    scene.addToSelection(member(scene, "ProfileT", 8, "prof"));
    scene.addToSelection(new CameraX(&scene, "cam"));
    scene.addToSelection(member(scene, "ObjectXStyle", 1, "style"));
    // The selection ends empty even for the members that survive: the object, the profile and the
    // camera are destroyed, while the material and the style are merely deselected.
    scene.deleteSelection();
    EXPECT_EQ(scene.selectionCount(), 0);
    EXPECT_EQ(scene.objectCount(), 0);
    EXPECT_EQ(scene.profileCount(), 0);
    EXPECT_EQ(scene.cameraCount(), 0);
    EXPECT_EQ(scene.materialCount(), 1);
    EXPECT_EQ(scene.objectStyleCount(), 1);
    EXPECT_EQ(scene.findMember("mat"), mat);
}

TEST_F(SceneDoc, LookupsAnswerOnlyTheirOwnKind) {
    SceneX scene;
    // Members of every kind share one set of names, so a lookup for one kind can hit a member of
    // another. It must then answer null, or the caller would get a pointer of the wrong type.
    member(scene, "MaterialX", 7, "shared");
    CameraX* cam = new CameraX(&scene, "cam");
    EXPECT_EQ(scene.findCamera("cam"), cam);
    EXPECT_EQ(scene.findCamera("shared"), nullptr);
    EXPECT_EQ(scene.findLight("cam"), nullptr);
    EXPECT_EQ(scene.findGroup("cam"), nullptr);
    EXPECT_EQ(scene.findObjectStyle("shared"), nullptr);
    EXPECT_NE(scene.findMemberOfKind("shared", 7), nullptr);
    EXPECT_EQ(scene.findMember("nobody"), nullptr);
}

TEST_F(SceneDoc, AMemberThatLeavesKeepsANameTakenSince) {
    SceneX scene;
    SceneMember* old = member(scene, "MaterialX", 7, "m");
    SceneMember* fresh = member(scene, "MaterialX", 7, "m"); // a duplicate name in text rebinds it
    EXPECT_EQ(scene.findMember("m"), fresh);
    // Selected on purpose: a purged member has to leave the selection too, or the scene would keep
    // a pointer to a deleted object.
    scene.addToSelection(old);
    scene.purgeUnused(1); // neither is used: both go, the newer first
    EXPECT_EQ(scene.materialCount(), 0);
    EXPECT_EQ(scene.selectionCount(), 0);

    // This time the older member goes and the newer one stays. When a leaves, the name already
    // belongs to b, so the removal must not unbind it.
    SceneMember* a = member(scene, "MaterialX", 7, "a");
    SceneMember* b = member(scene, "MaterialX", 7, "a");
    b->setDefaultFlag(true);
    scene.purgeUnused(1); // a is not marked and goes; b keeps the name
    EXPECT_EQ(scene.findMember("a"), b);
    (void)a;
}

TEST_F(SceneDoc, RemovingAMemberThatIsNotListedOnlySaysSo) {
    SceneX scene;
    TestMember* m = member(scene, "MaterialX", 7, "m");
    // The capture has to exist before the calls whose messages it collects. The material is listed
    // under kind 7, so kinds 3 and 12 give one message each and leave it in its list.
    DiagnosticsCapture capture;
    scene.removeMember(m, 3);
    scene.removeMember(m, 12);
    scene.removeMember(m, 9); // the root's kind: nothing to say
    EXPECT_EQ(capture.output(), "Exception: SceneMember unable to be removed from scene!\n"
                                "Exception: SceneMember unable to be removed from scene!\n");
    EXPECT_EQ(scene.materialCount(), 1);
}

TEST_F(SceneDoc, PurgeKeepsTheDefaultsAndWhatTheyUse) {
    SceneX scene;
    TestMember* dm = member(scene, "MaterialX", 7, "defaultMtl");
    // References go by name, so one can be made before its member exists; the map of that name
    // follows on the next line. The default material holds on to "usedFile" only through
    // "usedMap", so the purge has to follow whole chains.
    dm->refer("usedMap");
    TestMember* usedMap = member(scene, "ImageMap", 5, "usedMap");
    usedMap->refer("usedFile");
    member(scene, "ImageFile", 6, "usedFile");
    TestMember* ds = member(scene, "ObjectXStyle", 1, "defaultObjXStyle");
    ds->refer("edge");
    member(scene, "ProfileT", 8, "edge");
    member(scene, "MaterialX", 7, "spare");
    member(scene, "ObjectXStyle", 1, "spareStyle");
    member(scene, "ImageMap", 5, "spareMap");
    member(scene, "ProfileT", 8, "spareProfile");
    TestObject* obj = new TestObject(&scene, "obj");
    // The second chain starts at an object: "obj" uses "objStyle", which uses "objMat". It lasts
    // only as long as objects themselves are kept.
    obj->setStyle("objStyle");
    TestMember* objStyle = member(scene, "ObjectXStyle", 1, "objStyle");
    objStyle->refer("objMat");
    member(scene, "MaterialX", 7, "objMat");
    new CameraX(&scene, "cam");
    new LightX(&scene, "lamp");
    new Group(&scene, "|QUEND_GROUP1");

    // Reading sets the default flags.
    TextStream in("");
    // An empty text is enough: no line mentions the two defaults, yet both come out flagged.
    ASSERT_EQ(readSceneFromStream(in, scene), 0);
    EXPECT_TRUE(dm->isDefaultObject());
    EXPECT_TRUE(ds->isDefaultObject());

    // With 1 the objects are kept, and with them the styles and materials they lead to. The four
    // "spare" members are reached from neither a default nor an object.
    scene.purgeUnused(1);
    for (const char* gone : {"spare", "spareStyle", "spareMap", "spareProfile"})
        EXPECT_EQ(scene.findMember(gone), nullptr) << gone;
    for (const char* kept : {"defaultMtl", "usedMap", "usedFile", "defaultObjXStyle", "edge", "obj", "objStyle",
                             "objMat", "cam", "lamp", "|QUEND_GROUP1"})
        EXPECT_NE(scene.findMember(kept), nullptr) << kept;

    scene.purgeUnused(0); // objects are not kept now, nor what only they used
    EXPECT_EQ(scene.findMember("obj"), nullptr);
    EXPECT_EQ(scene.findMember("objStyle"), nullptr);
    EXPECT_EQ(scene.findMember("objMat"), nullptr);
    EXPECT_NE(scene.findMember("cam"), nullptr);
}

TEST_F(SceneDoc, IsReferencedByClass) {
    SceneX scene;
    // One chain runs from here through every kind that needs a user: object, style, material, map,
    // file. The "free" members have the same classes but nothing that leads to them.
    TestObject* obj = new TestObject(&scene, "obj");
    obj->setStyle("usedStyle");
    member(scene, "ObjectXStyle", 1, "usedStyle")->refer("usedMat");
    member(scene, "MaterialX", 7, "usedMat")->refer("usedMap");
    member(scene, "ImageMap", 5, "usedMap")->refer("usedFile");
    member(scene, "ImageFile", 6, "usedFile");
    member(scene, "ObjectXStyle", 1, "freeStyle");
    member(scene, "MaterialX", 7, "freeMat");
    member(scene, "ImageMap", 5, "freeMap");
    member(scene, "ProfileT", 8, "freeProfile");
    new CameraX(&scene, "cam");
    new LightX(&scene, "lamp");
    new Group(&scene, "|QUEND_GROUP1");
    // No reference leads to these two. "imported" counts as used because of its class; "widget"
    // has a class that the test table does not hold and counts as unused.
    member(scene, "ObjectP", 0, "imported");
    member(scene, "Widget", 7, "widget");
    struct Case {
        const char* name;
        bool used;
    } cases[] = {
        {"obj", true},       {"imported", true}, {"cam", true},          {"lamp", true},     {"|QUEND_GROUP1", true},
        {"usedStyle", true}, {"usedMat", true},  {"usedMap", true},      {"usedFile", true}, {"freeStyle", false},
        {"freeMat", false},  {"freeMap", false}, {"freeProfile", false}, {"widget", false},
    };
    for (const Case& c : cases) EXPECT_EQ(scene.isReferenced(scene.findMember(c.name)), c.used) << c.name;
}

TEST_F(SceneDoc, NextFreeNumberIsTheLargestInUse) {
    SceneX scene;
    for (const char* n : {"obj1", "obj12", "obj3a", "object7", "obj", "obj99999999999"})
        member(scene, "MaterialX", 7, n);
    EXPECT_EQ(scene.nextFreeNumber("obj"), 2147483647); // a run of digits too long for 32 bits
    // The new name no longer starts with "obj", so the capped number drops out. Of the names left,
    // "obj12" has the largest number.
    scene.findMember("obj99999999999")->rename("xobj");
    EXPECT_EQ(scene.nextFreeNumber("obj"), 12);
    // With no such name the answer is 0, so a caller who adds 1 starts numbering at 1.
    EXPECT_EQ(scene.nextFreeNumber("light"), 0);
}

TEST_F(SceneDoc, ExternalImageMapsAndLayerMapUse) {
    SceneX scene;
    // The first call makes the map and, through the class table, an image file whose path is the
    // map's name. The second call has to find that map instead of making another.
    SceneMember* first = scene.externalImageMap(2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(scene.externalImageMap(2), first);
    EXPECT_STREQ(first->name(), "|ExtMap2");
    EXPECT_EQ(scene.imageMapCount(), 1);
    ASSERT_EQ(scene.imageFileCount(), 1);
    EXPECT_STREQ(scene.memberAt(6, 0)->name(), "ImageFile1");
    EXPECT_EQ(static_cast<TestMember*>(scene.memberAt(6, 0))->path, "|ExtMap2");

    member(scene, "MaterialX", 7, "|ExtMap3"); // not an image map: nothing is made and nothing handed out
    EXPECT_EQ(scene.externalImageMap(3), nullptr);
    EXPECT_EQ(scene.imageMapCount(), 1);

    // "|ExtMap21" begins with "|ExtMap2", so this catches a check that compares only the start of
    // the name.
    member(scene, "MaterialX", 7, "m")->refer("|ExtMap21");
    EXPECT_FALSE(scene.usesExternalMap(2));
    EXPECT_TRUE(scene.usesExternalMap(21));
}

TEST_F(SceneDoc, QuestionsForOtherClassesGoThroughTheClassTable) {
    SceneX scene;
    TestObject* a = new TestObject(&scene, "a");
    TestObject* b = new TestObject(&scene, "b");
    TestObject* c = new TestObject(&scene, "c");
    SceneMember* s1 = member(scene, "ObjectXStyle", 1, "s1");
    member(scene, "ObjectXStyle", 1, "s2");
    // Four picks give one style: a and b share "s1", the name given to c has no member, and
    // picking s1 itself adds no second entry.
    a->setStyle("s1");
    b->setStyle("s1");
    c->setStyle("none");
    PtrArrayOf<SceneMember> picked;
    PtrArrayOf<SceneMember> styles;
    picked.push(a);
    picked.push(b);
    picked.push(c);
    picked.push(s1);
    scene.collectStyles(picked, styles);
    ASSERT_EQ(styles.count(), 1);
    EXPECT_EQ(styles.at(0), s1);

    TestMember* profiles[] = {member(scene, "ProfileT", 8, "t"), member(scene, "ProfileM", 8, "m"),
                              member(scene, "ProfileI", 8, "i")};
    scene.touchProfiles();
    EXPECT_EQ(profiles[0]->touches, 1);
    EXPECT_EQ(profiles[1]->touches, 0); // layer-cycling profiles follow the profiles they list
    EXPECT_EQ(profiles[2]->touches, 1);

    TestMember* f1 = member(scene, "ImageFile", 6, "f1");
    TestMember* f2 = member(scene, "ImageFile", 6, "f2");
    f2->path = "missing";
    // The test hook reports a file as not found only if its path is "missing" and a search is
    // given, so the null call answers 0. The search pointer is tested for null and never read, so
    // any address will do. Two calls that each visit both files give the counts of 2 below.
    EXPECT_EQ(scene.relinkImageFiles(nullptr), 0);
    int search = 0;
    EXPECT_EQ(scene.relinkImageFiles(&search), -1);
    EXPECT_EQ(f1->touches, 2);
    EXPECT_EQ(f2->touches, 2);
}

TEST_F(SceneDoc, QueryAndDumpEchoOnlyWhereThereIsOutput) {
    for (const char* command : {"query", "?", "dump"}) {
        // The false gives a stream without output. The commands then have nothing to echo and must
        // let the read go on to the closing line.
        TextStream quiet(std::string("begin ObjectX\nend ObjectX\n") + command + "\nend SceneX\n", false);
        std::unique_ptr<SceneX> scene(readSceneFromStream(quiet));
        ASSERT_TRUE(scene) << command;
        EXPECT_EQ(scene->objectCount(), 1) << command;
        EXPECT_EQ(quiet.depth(), 0) << command;
    }
    TextStream loud("name \"s\"\nquery\ndump\nend SceneX\n");
    std::unique_ptr<SceneX> scene(readSceneFromStream(loud));
    ASSERT_TRUE(scene);
    // "query" echoes the scene as a whole block, one space in because the scene is still open on
    // the stack. "dump" echoes just the contents, without the begin and end lines.
    EXPECT_EQ(loud.text(), " begin SceneX\n\n  name \"s\"\n\n end SceneX\n\n name \"s\"\n\n");
}

TEST_F(SceneDoc, BoundsCoverObjectsAndLights) {
    SceneX scene;
    EXPECT_TRUE(scene.bounds().x.isEmpty());
    TestObject* obj = new TestObject(&scene, "obj");
    obj->transform().setTranslate(Vector3(10, 0, 0));
    LightX* lamp = new LightX(&scene, "lamp");
    lamp->transform().setTranslate(Vector3(0, -5, 0));
    lamp->TransformNode::setFlags(true, TransformNode::kFlagDisabled); // the node's switch, not the light's own flags
    ASSERT_FALSE(lamp->isEnabled());
    // Lights count whether they are on or not.
    Box3 b = scene.bounds();
    // The light counts as the point (0, -5, 0) and gives the smallest x and y. The object around
    // (10, 0, 0) gives the smallest z and all three maxima, with x reaching 10 + 1 = 11.
    EXPECT_EQ(b.minCorner(), Vector3(0, -5, -1));
    EXPECT_EQ(b.maxCorner(), Vector3(11, 1, 1));
}

TEST_F(SceneDoc, WriteReadWriteIsStable) {
    SceneX scene("round \"trip\"");
    new CameraX(&scene, "cam");
    LightX* spot = new LightX(&scene, "spot");
    spot->setType(LightX::kSpot);
    new Group(&scene, "|QUEND_GROUP3");
    TestObject* obj = new TestObject(&scene, "obj");
    // The parent is given by name, so the group has to be in the scene by now for this to answer
    // 0.
    EXPECT_EQ(obj->setParentByName("|QUEND_GROUP3"), 0);
    member(scene, "MaterialX", 7, "mat")->refer("map");
    member(scene, "ImageMap", 5, "map");
    // Comparing whole texts covers names, parent, light type and references together: whatever is
    // written but lost or reordered in reading shows up as a difference.
    const std::string first = written(scene);

    std::string body = first.substr(first.find('\n') + 1); // the containing block reads "begin SceneX"
    TextStream in(body);
    std::unique_ptr<SceneX> back(readSceneFromStream(in));
    ASSERT_TRUE(back) << in.readerMessage();
    EXPECT_EQ(written(*back), first);
}

} // namespace
} // namespace qx
