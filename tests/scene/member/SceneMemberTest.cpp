/*
 * Checks how scene members take, keep and give up names. The first tests run candidates through
 * the scene's two name makers and compare the results; the rest build Thing members and look at
 * the scene's name table and at list 7, where new ones are entered. A name's entry points to one
 * member at a time, so construction, copying, renaming and destruction are judged by where that
 * pointer ends up. Members are declared after their scene and so die before it.
 */
#include "scene/member/SceneMember.h"

#include "tests/scene/io/MemorySceneStream.h"
#include "tests/scene/member/FakeScene.h"
#include "tests/support/CopyModePrint.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qx {
namespace {

using test::FakeScene;
using test::Thing;

// The name makers rewrite the caller's buffer in place, so the name is first copied into 256
// bytes: at most 255 characters and the terminator. With second set, the name is made against
// other as well as scene.
std::string unique(FakeScene& scene, const std::string& name, FakeScene* other = nullptr, bool second = false) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s", name.c_str());
    if (second)
        scene.uniqueName2(other, buffer);
    else
        scene.uniqueName(buffer);
    return buffer;
}

TEST(UniqueName, Examples) {
    FakeScene scene;
    Thing a(&scene, "Light 3.1"), b(&scene, "ball.1"), c(&scene, "x1");
    struct Case {
        std::string in, out;
    } cases[] = {
        {"Light 3", "Light 3.2"},
        {"ball.2", "ball.3"},
        {"ball.9", "ball.3"},
        {"object12", "object12.1"},
        {"x", "x2"},
        {"7", "71"},
        {"", "1"},
        {"x12", "x12.1"},
        {"ab", "ab.1"},
    };
    // Has to exist before the loop: with ball.1 and ball.2 both taken, ball.2 and ball.9 each lose
    // their number and get the lowest free one, ball.3.
    Thing d(&scene, "ball.2");
    for (const Case& k : cases) EXPECT_EQ(unique(scene, k.in), k.out) << k.in;
}

TEST(UniqueName, OnlyLiveNamesCount) {
    FakeScene scene;
    NameRef dangling(scene.names, "ball.1"); // named but bound to no member
    EXPECT_EQ(unique(scene, "ball.2"), "ball.1");
}

TEST(UniqueName, SecondFormIsFreeInBothScenes) {
    FakeScene here, there;
    Thing a(&here, "Light 1"), b(&there, "Light 2"), c(&there, "ball.1");
    // object12 is free in both scenes yet becomes object1: the number is dropped and counting
    // starts at 1. Light 3 comes out as it went in because 1 is taken here and 2 there.
    struct Case {
        std::string in, out;
    } cases[] = {{"Light 3", "Light 3"}, {"ball.2", "ball.2"}, {"object12", "object1"}, {"x", "x1"}};
    for (const Case& k : cases) EXPECT_EQ(unique(here, k.in, &there, true), k.out) << k.in;
}

TEST(UniqueName, LongNamesStayWithinTheNameBuffer) {
    FakeScene scene;
    // Fills the buffer to its last usable byte, so the suffix .1 has to replace characters at the
    // end instead of following them.
    std::string longName(255, 'n');
    Thing a(&scene, longName.c_str());
    std::string made = unique(scene, longName);
    EXPECT_LE(made.size(), 255u);
    EXPECT_EQ(made.substr(made.size() - 2), ".1");
    EXPECT_LE(unique(scene, longName, &scene, true).size(), 255u);
}

TEST(SceneMember, ConstructionAddsAndBindsTheName) {
    FakeScene scene;
    auto first = std::make_unique<Thing>(&scene, "m");
    EXPECT_EQ(scene.lists[7].size(), 1u);
    EXPECT_EQ(scene.names.find("m")->value, first.get());
    Thing second(&scene, "m"); // the name is rebound to the newer member
    EXPECT_EQ(scene.names.find("m")->value, &second);
    first.reset(); // and the older one going away leaves it there
    EXPECT_EQ(scene.names.find("m")->value, &second);
    EXPECT_EQ(scene.lists[7].size(), 1u);
    EXPECT_FALSE(second.isChanged());
    EXPECT_FALSE(second.isDefaultObject());
    EXPECT_TRUE(second.writeFlag());
    EXPECT_FALSE(second.isHierarchyKind());
}

TEST(SceneMember, DestructionLeavesTheNameBoundToNothing) {
    FakeScene scene;
    auto m = std::make_unique<Thing>(&scene, "lamp");
    // Keeps hold of the entry so that it can still be looked at once the member is gone.
    NameRef other(scene.names, "lamp");
    m.reset();
    EXPECT_EQ(other.object(), nullptr);
    EXPECT_TRUE(scene.lists[7].empty());
}

TEST(SceneMember, CopyModesChooseTheName) {
    struct Case {
        CopyMode mode;
        const char* name;
        bool added;
        bool takesEntry;
    } cases[] = {
        {CopyMode::kOverwrite, "Light 3", false, true}, {CopyMode::kRestore, "Light 3", false, true},
        {CopyMode::kReuse, "Light 3.1", true, true},    {CopyMode::kCopyAnew, "Light 3.1", true, true},
        {CopyMode::kCopy, "Light 3.1", true, true},     {CopyMode::kSnapshot, "Light 3.1", true, true},
    };
    FakeScene from;
    Thing source(&from, "Light 3");
    source.setWriteFlag(false);
    for (const Case& c : cases) {
        FakeScene to;
        Thing held(&to, "Light 3");
        {
            Thing copy(&to, source, c.mode);
            EXPECT_STREQ(copy.name(), c.name) << c.mode;
            // held is the one member already there; kOverwrite and kRestore bind the name to the
            // copy without entering the copy in the list.
            EXPECT_EQ(to.lists[7].size(), c.added ? 2u : 1u) << c.mode;
            EXPECT_EQ(to.names.find(c.name)->value, &copy) << c.mode;
            EXPECT_FALSE(copy.writeFlag()) << c.mode;
            EXPECT_EQ(copy.kind(), SceneMember::kMaterial);
        }
    }
    FakeScene empty;
    Thing copy(&empty, source, CopyMode::kCopyAnew);
    EXPECT_STREQ(copy.name(), "Light 3"); // no clash, the name is kept
}

TEST(SceneMember, NameLineAndRename) {
    FakeScene scene;
    Thing t(&scene, "say \"hi\"");
    test::MemorySceneStream s(&scene, "name \"say \\\"hi\\\"\" name \"other\"");
    // The qualified call runs the base class's own write, so the output is the name line alone.
    ASSERT_EQ(t.SceneMember::write(s), 0);
    EXPECT_EQ(s.out, " name \"say \\\"hi\\\"\"\n\n");
    ASSERT_EQ(t.processCommand(s), 0); // its own name: harmless
    EXPECT_STREQ(t.name(), "say \"hi\"");
    ASSERT_EQ(t.processCommand(s), 0);
    EXPECT_STREQ(t.name(), "other");
    EXPECT_EQ(scene.names.find("other")->value, &t);
    EXPECT_EQ(scene.names.find("say \"hi\""), nullptr);
}

} // namespace
} // namespace qx
