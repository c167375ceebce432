// Member names written between double quotes read back through the file and handle streams, whatever they hold.
#include "scene/io/DiskFile.h"
#include "scene/io/FileSceneStream.h"
#include "scene/io/HandleSceneStream.h"

#include "tests/scene/io/FakeHostHandles.h"
#include "tests/scene/io/TempDir.h"
#include "tests/scene/member/FakeScene.h"

#include <gtest/gtest.h>

#include <string>

namespace qx {
namespace {

struct ReadBack {
    std::string name;
    double size;
};

// Writes a member named name (with size 2.5) and reads the block into a fresh member.
ReadBack throughFile(const std::string& name) {
    test::TempDir dir;
    std::string path = dir.file("scene.txt");
    test::FakeScene scene;
    test::Thing t(&scene, name.c_str());
    t.size = 2.5;
    {
        DiskFile out(path.c_str());
        EXPECT_EQ(out.create(), 0);
        FileSceneStream s(&scene);
        EXPECT_EQ(s.setOutput(&out), 0);
        EXPECT_EQ(t.writeObject(s), 0);
    }
    DiskFile in(path.c_str());
    EXPECT_EQ(in.openRead(), 0);
    test::FakeScene other;
    test::Thing copy(&other, "fresh");
    FileSceneStream r(&other);
    EXPECT_EQ(r.setInput(&in), 0);
    char token[256];
    EXPECT_EQ(r.readToken(token, sizeof token), 0); // begin
    EXPECT_EQ(r.readToken(token, sizeof token), 0); // Thing
    EXPECT_EQ(r.runCommandLoop(copy), 0);
    return {copy.name(), copy.size};
}

ReadBack throughHandle(const std::string& name) {
    test::FakeHostHandles host;
    HostHandle h = host.make(100);
    test::FakeScene scene;
    test::Thing t(&scene, name.c_str());
    t.size = 2.5;
    {
        HandleSceneStream s(&scene, host);
        EXPECT_EQ(s.setOutput(h, 8), 0);
        EXPECT_EQ(t.writeObject(s), 0);
        s.finish();
    }
    test::FakeScene other;
    test::Thing copy(&other, "fresh");
    HandleSceneStream r(&other, host);
    EXPECT_EQ(r.setInput(h, 8), 0);
    char token[256];
    EXPECT_EQ(r.readToken(token, sizeof token), 0);
    EXPECT_EQ(r.readToken(token, sizeof token), 0);
    EXPECT_EQ(r.runCommandLoop(copy), 0);
    return {copy.name(), copy.size};
}

TEST(NameRoundTrip, FileAndHandleStreams) {
    std::string manyQuotes;
    for (int i = 0; i < 125; ++i) manyQuotes += "x\"";
    struct Case {
        const char* what;
        std::string name;
        std::string readBack;
    } cases[] = {
        {"plain", "Light 3", "Light 3"},
        {"quotes", "say \"hi\" \"", "say \"hi\" \""},
        {"backslash before a quote", "a\\\"b", "a\\\"b"},
        {"other backslashes", "C:\\maps\\wood", "C:\\maps\\wood"},
        {"a trailing backslash cannot be stored", "folder\\", "folder"},
        // 250 characters escape to 375; the written text is cut at 255 without a lone backslash
        {"long with quotes", manyQuotes, manyQuotes.substr(0, 170)},
    };
    for (const Case& c : cases) {
        for (auto via : {throughFile, throughHandle}) {
            ReadBack r = via(c.name);
            EXPECT_EQ(r.name, c.readBack) << c.what;
            EXPECT_EQ(r.size, 2.5) << c.what; // the lines after the name are intact
        }
    }
}

} // namespace
} // namespace qx
