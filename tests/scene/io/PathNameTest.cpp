/*
 * Checks how path text is cut, stripped and split, how a folder's entries are numbered, and how a
 * path beside the plugin's module is built. Most cases are tables of input and expected text that
 * run through PathName or a free function. The folder test needs real files, so it fills a TempDir
 * first. The plugin test replaces the process-wide plugin location, so it must put the default
 * back before it ends.
 */
#include "scene/io/PathName.h"

#include "scene/platform/PluginLocation.h"
#include "tests/scene/io/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qx {
namespace {

TEST(PathName, KeepsTheLast259Characters) {
    // 300 characters go in: the 41 leading a's are dropped and the tail, which holds the file name
    // in a real path, is kept.
    std::string text = std::string(41, 'a') + std::string(259, 'b');
    EXPECT_EQ(std::string(PathName(text.c_str()).c_str()), std::string(259, 'b'));
    std::string exact(259, 'c');
    EXPECT_EQ(std::string(PathName(exact.c_str()).c_str()), exact);
    EXPECT_TRUE(PathName().isEmpty());
}

// The suffix goes only when both of the last two comma fields are whole integers, with a sign or
// leading blanks allowed. "a,b.ai,1,-3" therefore keeps its first comma, while "art.ai,2x,0" stays
// whole.
TEST(PathName, StripsTheNumberSuffix) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"art.ai,2,0", "art.ai"},
        {",0,0", ""},
        {"a,b.ai,1,-3", "a,b.ai"},
        {"art.ai,2", "art.ai,2"},
        {"art.ai,x,0", "art.ai,x,0"},
        {"art.ai,2,y", "art.ai,2,y"},
        {"art.ai,2x,0", "art.ai,2x,0"},
        {"art.ai, 2, 0", "art.ai"},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(PathName(c.in, true).c_str(), c.out) << c.in;
        EXPECT_STREQ(PathName(c.in, false).c_str(), c.in) << c.in;
    }
}

TEST(PathName, Parts) {
    struct Case {
        const char* path;
        const char* parent;
        const char* name;
    } cases[] = {
        {"C:\\maps\\stone.tga", "C:\\maps", "stone.tga"},
        {"/home/u/art/logo.ai", "/home/u/art", "logo.ai"},
        {"mixed/dir\\file.txt", "mixed/dir", "file.txt"},
        {"C:file.txt", "C:", "C:file.txt"},
        {"file.txt", "", "file.txt"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // fileName must run first, because toParentFolder shortens p in place. The two differ on
        // "C:file.txt": the colon ends the parent "C:" but does not start the file name.
        PathName p(c.path);
        char name[64];
        p.fileName(name, sizeof name);
        EXPECT_STREQ(name, c.name) << c.path;
        p.toParentFolder();
        EXPECT_STREQ(p.c_str(), c.parent) << c.path;
    }
    PathName folder("/plug/in");
    // Only the last part of the argument is appended, joined with a forward slash, whatever
    // separators the argument used.
    folder.appendFileName("C:\\Users\\x\\Brinmoor Maps\\wood.tga");
    EXPECT_STREQ(folder.c_str(), "/plug/in/wood.tga");
    char small[4];
    PathName("dir/abcdef").fileName(small, sizeof small);
    EXPECT_STREQ(small, "abc");
    PathName("x").fileName(nullptr, 4); // ignored
}

TEST(PathName, StringHelpers) {
    char out[8];
    PathName::takeRightmostChars("abcdef", out, 3);
    EXPECT_STREQ(out, "def");
    // A count beyond the text's length yields the whole text, not an error.
    PathName::takeRightmostChars("ab", out, 5);
    EXPECT_STREQ(out, "ab");
    PathName::takeRightmostChars("ab", out, 0);
    EXPECT_STREQ(out, "");
    EXPECT_STREQ(PathName::copyString(out, sizeof out, "0123456789"), "0123456");
}

// Names sort by byte value, so "C.txt" stands before "a.txt". Numbers 0 and 1 both give ".", and 6
// is past the five entries.
TEST(FolderEntries, DotEntriesFirstThenByName) {
    test::TempDir dir;
    dir.write("b.txt", "");
    dir.write("a.txt", "");
    dir.write("C.txt", "");
    const char* expected[] = {".", "..", "C.txt", "a.txt", "b.txt"};
    for (int32_t n = 0; n <= 5; ++n) {
        auto entry = nthFolderEntry(dir.path().c_str(), n);
        ASSERT_TRUE(entry) << n;
        EXPECT_EQ(std::string(entry->c_str()), dir.path() + "/" + expected[n < 1 ? 0 : n - 1]) << n;
    }
    EXPECT_FALSE(nthFolderEntry(dir.path().c_str(), 6));
    EXPECT_FALSE(nthFolderEntry(dir.file("missing").c_str(), 1));
}

class FixedLocation : public PluginLocation {
public:
    explicit FixedLocation(std::string p) : path(std::move(p)) {}
    int32_t modulePath(char* out, int32_t size) override {
        // The terminator must fit too; a path that is too long fails with -1 and is not cut.
        if (path.size() + 1 > static_cast<size_t>(size)) return -1;
        std::memcpy(out, path.c_str(), path.size() + 1);
        return 0;
    }
    std::string path;
};

// "/d/" and 256 characters make 259, the most a PathName holds; one more is refused with an empty
// path, where the constructor would have cut the front.
TEST(PathBesidePlugin, UsesTheModulesFolder) {
    struct Case {
        std::string module;
        std::string name;
        int32_t result;
        std::string path;
    } cases[] = {
        {"/opt/fx/QuendAEPro.aex", "Brinmoor Quendrix Startup", 0, "/opt/fx/Brinmoor Quendrix Startup"},
        {"C:\\Plug-ins\\QuendAEPro.aex", "Custom Edges", 0, "C:\\Plug-ins/Custom Edges"},
        {"QuendAEPro.aex", "x", -1, ""},
        {"/QuendAEPro.aex", "x", -1, ""}, // the separator must stand at index 1 or later
        {"/d/m.aex", std::string(256, 'n'), 0, "/d/" + std::string(256, 'n')},
        {"/d/m.aex", std::string(257, 'n'), -1, ""}, // would not fit
    };
    for (const Case& c : cases) {
        FixedLocation where(c.module);
        setPluginLocation(&where);
        PathName out;
        EXPECT_EQ(pathBesidePlugin(out, c.name.c_str()), c.result) << c.module;
        EXPECT_EQ(std::string(out.c_str()), c.path) << c.module;
    }
    // Null brings back the default location, so no pointer to a FixedLocation of the loop stays in
    // use.
    setPluginLocation(nullptr);
    // By default, the folder of the loaded module that holds this code (here: the test program's).
    PathName out;
    ASSERT_EQ(pathBesidePlugin(out, "x"), 0);
    // The folder depends on where the test program was built, so only the last two characters are
    // compared.
    EXPECT_EQ(std::string(out.c_str()).substr(std::strlen(out.c_str()) - 2), "/x");
}

} // namespace
} // namespace qx
