/*
 * Checks how a file spec keeps path, directory and name in step, searches a folder, and serves as
 * the target of ktFile. Splitting goes from path to the two parts and joining goes back; text
 * written directly into a buffer reaches the others when one of these runs. Tests that touch the
 * disk use a temporary folder whose fixture compares the number of open handles before and after,
 * so a search or file that stays open fails the test.
 */
#include "kt/files/ktFileSpec.h"
#include "kt/files/ktFile.h"

#include "scene/io/PathName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qx {
namespace {

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char dirTemplate[] = "/tmp/qx-filespec-XXXXXX";
        ASSERT_NE(::mkdtemp(dirTemplate), nullptr);
        dir_ = dirTemplate;
        handles_ = win32::openFileCount();
    }
    void TearDown() override {
        // Objects local to the test body are destroyed by now, so this also checks what their
        // destructors release.
        EXPECT_EQ(win32::openFileCount(), handles_); // searches and files were released
        EXPECT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }
    // The temporary stream closes at the end of the statement, so the bytes are in the file when
    // write returns.
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    }
    std::string dir_;
    int handles_ = 0;
};

TEST(ktFileSpecTest, SplitPathCases) {
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
    };
    const Case cases[] = {
        {"D:\\a\\b.ktm", "D:\\a\\", "b.ktm"},     {"/home/u/art.ai", "/home/u/", "art.ai"},
        {"D:\\mixed/b.ai", "D:\\mixed/", "b.ai"}, {"D:\\a\\", "D:\\a\\", ""},
        {"plain.ktm", "plain.ktm", "previous"}, // no separator: the name stays, the directory is the whole text
    };
    for (const Case& c : cases) {
        ktFileSpec spec;
        spec.setName("previous");
        // Writing into the buffer changes path alone; splitPath then updates the parts. The name
        // set beforehand shows whether the split replaced it.
        std::strcpy(spec.path(), c.path);
        spec.splitPath();
        EXPECT_STREQ(spec.directory(), c.directory) << c.path;
        EXPECT_STREQ(spec.name(), c.name) << c.path;
    }
    ktFileSpec built("D:\\a\\b.ktm");
    EXPECT_STREQ(built.directory(), "D:\\a\\");
    EXPECT_STREQ(built.name(), "b.ktm");
}

// A separator is added when the directory lacks one: a slash after /tmp/x, a backslash after D:\a
// or an empty directory. One that is already there is not doubled.
TEST(ktFileSpecTest, JoinPathCases) {
    struct Case {
        const char* directory;
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"D:\\a", "b", "D:\\a\\b"},   {"", "b", "\\b"}, {"/tmp/x", "b", "/tmp/x/b"}, {"/tmp/x/", "b", "/tmp/x/b"},
        {"D:\\a\\", "b", "D:\\a\\b"},
    };
    for (const Case& c : cases) {
        ktFileSpec spec;
        std::strcpy(spec.directory(), c.directory);
        // setName joins at once and also stores the added separator in directory, which the
        // concatenation below relies on.
        spec.setName(c.name);
        EXPECT_STREQ(spec.path(), c.path) << c.directory;
        EXPECT_EQ(std::string(spec.directory()) + spec.name(), spec.path());
    }
    ktFileSpec spec("D:\\lib\\a.ktm");
    spec.enterSubdirectory("old");
    EXPECT_STREQ(spec.path(), "D:\\lib\\old\\a.ktm");
    EXPECT_STREQ(spec.directory(), "D:\\lib\\old\\");
}

// The texts hold at most 259 characters. A single text that is too long keeps its end, while a
// join that does not fit empties path instead of naming a shortened one.
TEST(ktFileSpecTest, LongTextsNeverOverrunAndACutJoinNamesNothing) {
    std::string longName(400, 'n');
    ktFileSpec spec("/tmp/x/a");
    spec.setName(longName.c_str());
    EXPECT_EQ(std::strlen(spec.name()), 259u); // the last 259 characters
    EXPECT_STREQ(spec.path(), "");             // /tmp/x/ + 259 does not fit
    EXPECT_FALSE(spec.exists());
    // 1 + 300 + 8 = 309 characters; keeping the last 259 drops the front, so the file name
    // survives.
    std::string longPath = "/" + std::string(300, 'p') + "/file.ai";
    ktFileSpec fromLong(longPath.c_str());
    EXPECT_EQ(std::strlen(fromLong.path()), 259u);
    EXPECT_STREQ(fromLong.name(), "file.ai");
    ktFileSpec deep("/tmp/a.ai");
    // The step that does not fit leaves directory as it was and empties path.
    deep.enterSubdirectory(std::string(300, 's').c_str());
    EXPECT_STREQ(deep.directory(), "/tmp/");
    EXPECT_STREQ(deep.path(), "");
}

TEST(ktFileSpecTest, DefaultExtensionsAndTables) {
    struct Case {
        int32_t type;
        const char* out;
    };
    // Numbers without a default extension, whether rows of the table such as 5 or out of range,
    // leave the buffer alone; the text keep makes that visible.
    const Case cases[] = {{0, ".ai"}, {1, ".bmp"}, {17, ".*"}, {5, "keep"}, {15, "keep"}, {-1, "keep"}, {99, "keep"}};
    ktFileSpec spec;
    for (const Case& c : cases) {
        char out[16] = "keep";
        spec.defaultExtension(c.type, out);
        EXPECT_STREQ(out, c.out) << c.type;
    }
    // Every row, as the dialogs offer them by index.
    const char* const types[kFileTypeCount][2] = {
        {"Adobe Illustrator 8 (or earlier) Files (*.ai)", "*.ai"},
        {"Images (*.tga)", "*.tga"},
        {"PICT (*.pic)", "*.pic"},
        {"Targa (*.tga)", "*.tga"},
        {"Bitmap (*.bmp)", "*.bmp"},
        {"Brinmoor Material Library (*.ktm)", "*.ktm"},
        {"Brinmoor Object Style Library (*.kts)", "*.kts"},
        {"Brinmoor Light Library (*.ktl)", "*.ktl"},
        {"Brinmoor Lighting Styling Library (*.kti)", "*.kdi"},
        {"Brinmoor Project (*.ktp)", "*.ktp"},
        {"FACT (*.fac)", "*.fac"},
        {"C4D (*.c4d)", "*.c4d"},
        {"OBJ (*.obj)", "*.obj"},
        {"DXF (*.dxf)", "*.dxf"},
        {"LWO (*.lwo)", "*.lwo"},
        {"Font files", "*.ttf;*.pfb;*.pfa"},
        {"Text files", "*.txt"},
        {"All files", "*.*"},
    };
    // Callers pass plain row numbers, so moving a row would change what their dialogs offer.
    for (int32_t i = 0; i < kFileTypeCount; ++i) {
        EXPECT_STREQ(ktFileTypeTable[i].name, types[i][0]) << i;
        EXPECT_STREQ(ktFileTypeTable[i].pattern, types[i][1]) << i;
    }
    const char* const models[kModelTypeCount][2] = {
        {"All formats", "*.fac;*.c4d;*.obj;*.lwo;*.dxf"},
        {"ElectricImage Models (*.fac)", "*.fac"},
        {"Cinema 4D Models (*.c4d)", "*.c4d"},
        {"Wavefront Models (*.obj)", "*.obj"},
        {"Lightwave Models (*.lwo)", "*.lwo"},
        {"Autocad Models (*.dxf)", "*.dxf"},
    };
    for (int32_t i = 0; i < kModelTypeCount; ++i) {
        EXPECT_STREQ(ktModelTypeTable[static_cast<size_t>(i)].name, models[i][0]) << i;
        EXPECT_STREQ(ktModelTypeTable[static_cast<size_t>(i)].pattern, models[i][1]) << i;
    }
    for (const ktFileType& t : ktFileTypeTable) {
        EXPECT_LE(std::strlen(t.name), 255u);
        EXPECT_LE(std::strlen(t.pattern), 31u);
    }
}

using ktFileSpecFolderTest = TempFolder;

// FindFirst starts the search but leaves the name alone; the first FindNext delivers that first
// match, so a plain while loop sees each match once. The folder comes from the spec's directory,
// and its name plays no part in the matching.
TEST_F(ktFileSpecFolderTest, FindHandsOutTheFirstMatchOnceThenTheRestThenFalseForEver) {
    for (const char* n : {"b.ai", "a.ai", "c.ktm"}) write(n, "x");
    ktFileSpec spec((dir_ + "/ignored").c_str());
    EXPECT_TRUE(spec.FindFirst(0));
    EXPECT_STREQ(spec.name(), "ignored"); // nothing handed out yet
    std::vector<std::string> names;
    while (spec.FindNext()) {
        names.emplace_back(spec.name());
        EXPECT_EQ(std::string(spec.path()), dir_ + "/" + names.back());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a.ai", "b.ai"}));
    EXPECT_FALSE(spec.searching()); // released when it ran out
    EXPECT_FALSE(spec.FindNext());
    EXPECT_FALSE(spec.FindNext());

    EXPECT_TRUE(spec.FindFirst(17));
    ktFileSpec copy(spec); // a copy starts with no search
    EXPECT_FALSE(copy.searching());
    EXPECT_FALSE(copy.FindNext());
    ktFileSpec assigned;
    assigned = spec; // nor does an assigned one own the search
    EXPECT_FALSE(assigned.searching());
    EXPECT_TRUE(spec.FindNext());
    EXPECT_STREQ(spec.name(), "a.ai");
    spec.endSearch(); // stops early and releases
    EXPECT_FALSE(spec.FindNext());

    // A missing folder and a folder without a match both answer false and leave no handle open.
    ktFileSpec none((dir_ + "/missing/x").c_str());
    EXPECT_FALSE(none.FindFirst(0));
    EXPECT_FALSE(none.searching());
    ktFileSpec noMatch((dir_ + "/x").c_str());
    EXPECT_FALSE(noMatch.FindFirst(1)); // no "*.bmp"
    {
        ktFileSpec open((dir_ + "/x").c_str());
        EXPECT_TRUE(open.FindFirst(0));
    } // the destructor releases the search
}

TEST_F(ktFileSpecFolderTest, ExistsAndPathCopy) {
    write("here.ktm", "x");
    ktFileSpec spec((dir_ + "\\here.ktm").c_str());
    EXPECT_TRUE(spec.exists());
    spec.setName("gone.ktm");
    EXPECT_FALSE(spec.exists());
    PathName out;
    spec.getPath(out);
    EXPECT_STREQ(out.c_str(), spec.path());
    spec.clear();
    EXPECT_STREQ(spec.path(), "");
    EXPECT_FALSE(spec.exists());
}

TEST_F(ktFileSpecFolderTest, OpenModesOnExistingAndMissingFiles) {
    struct Case {
        int32_t mode;
        bool exists;
        int32_t answer;
    };
    // Mode 1 needs an existing file and mode 3 a missing one; modes 0 and 2 accept both, and 4 and
    // -1 are refused even though the file exists.
    const Case cases[] = {{0, false, 0}, {0, true, 0},  {1, false, -1}, {1, true, 0},  {2, false, 0},
                          {2, true, 0},  {3, false, 0}, {3, true, -1},  {4, true, -1}, {-1, true, -1}};
    for (const Case& c : cases) {
        std::string path = dir_ + "/f.bin";
        ::unlink(path.c_str());
        if (c.exists) write("f.bin", "old");
        ktFileSpec spec(path.c_str());
        ktFile file(&spec);
        EXPECT_EQ(file.Open(c.mode, true), c.answer) << c.mode << " " << c.exists;
        EXPECT_EQ(file.isOpen(), c.answer == 0);
    }
}

TEST_F(ktFileSpecFolderTest, ReadWriteAndShortReads) {
    ktFileSpec spec((dir_ + "/data.bin").c_str());
    {
        // The block ends this object's life, so its handle is released before the file is opened
        // again below.
        ktFile file(&spec);
        ASSERT_EQ(file.Open(ktFile::kCreateNew, true), 0);
        EXPECT_EQ(file.Write("abcdef", 6), 0);
        EXPECT_EQ(file.Open(ktFile::kOpenExisting, false), 0); // a second open closes the first handle
    }
    ktFile file(&spec);
    ASSERT_EQ(file.Open(ktFile::kOpenExisting, false), 0);
    char buf[16] = {};
    // The file holds six bytes and 16 are asked for, so the answer does not tell how many were
    // read; the zeroed buffer keeps the text terminated.
    EXPECT_EQ(file.Read(buf, sizeof buf), 0); // more than remains still answers 0
    EXPECT_STREQ(buf, "abcdef");
    EXPECT_EQ(file.Write("x", 1), -1); // opened for reading: the write fails and the file stays open
    EXPECT_TRUE(file.isOpen());
    ktFile closed(&spec);
    EXPECT_EQ(closed.Read(buf, 1), -1);
    EXPECT_EQ(closed.Write(buf, 1), -1);
    // The constructor accepts a null spec, and it is Open that refuses it.
    ktFile none(nullptr);
    EXPECT_EQ(none.Open(0, false), -1);
}

} // namespace
} // namespace qx
