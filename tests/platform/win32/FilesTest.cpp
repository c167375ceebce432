/*
 * Runs Win32-style file calls against real files and checks the returned value, the error left in
 * GetLastError and what is on disk afterwards. The fixture makes a temporary directory for the
 * test, then removes it and compares the number of open handles with the count taken at the start.
 * Tables drive the disposition, search and pattern tests, while POSIX and stream calls prepare the
 * files. Pattern matching and the module name need no directory, so those tests do without the
 * fixture.
 */
#include "platform/win32/Files.h"
#include "platform/win32/User.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace win32 {
namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the template has to be a writable array and
        // not a string literal.
        char dirTemplate[] = "/tmp/qx-files-XXXXXX";
        ASSERT_NE(::mkdtemp(dirTemplate), nullptr);
        dir_ = dirTemplate;
        // The count is a baseline and not assumed to be zero, so a handle left open elsewhere in
        // the process is not blamed on this test.
        handlesBefore_ = openFileCount();
    }
    void TearDown() override {
        EXPECT_EQ(openFileCount(), handlesBefore_); // every handle a test opened was released
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // The stream is a temporary that dies at the end of the statement, which flushes and closes
    // the file before the next call looks at it.
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const { return qx::test::fileText(path(name)); }
    std::string dir_;
    int handlesBefore_ = 0;
};

TEST_F(FilesTest, DispositionsOnExistingAndMissingFiles) {
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;         // GetLastError afterwards
        const char* content; // of the file afterwards (null: no file)
    };
    // A success can still carry an error code: CREATE_ALWAYS and OPEN_ALWAYS both report
    // ERROR_ALREADY_EXISTS when the file was there, and the content tells them apart, empty after
    // the first and "old" after the second.
    const Case cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
    };
    for (bool writeAccess : {false, true}) {
        for (const Case& c : cases) {
            // Truncating needs write access, so the two TRUNCATE_EXISTING rows are left out of the
            // read-only pass: 8 rows run there and 10 with writing.
            if (c.disposition == TRUNCATE_EXISTING && !writeAccess) continue;
            SCOPED_TRACE(::testing::Message()
                         << "disposition " << c.disposition << " exists " << c.exists << " write " << writeAccess);
            // Rounds share one name, so the file of the round before is unlinked first; that may
            // fail because nothing is there, and the result is ignored.
            std::string name = "f.bin";
            ::unlink(path(name).c_str());
            if (c.exists) write(name, "old");
            DWORD access = GENERIC_READ | (writeAccess ? GENERIC_WRITE : 0);
            HANDLE h = CreateFileA(path(name).c_str(), access, 0, nullptr, c.disposition, 0, nullptr);
            EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
            // Read before CloseHandle, which could change it. Rows with ERROR_SUCCESS also need
            // the open to clear an older code: CREATE_ALWAYS on a missing file comes right after a
            // round that ended in ERROR_FILE_EXISTS.
            EXPECT_EQ(GetLastError(), c.error);
            if (h != INVALID_HANDLE_VALUE) {
                EXPECT_TRUE(CloseHandle(h));
            }
            if (c.content) {
                EXPECT_EQ(read(name), c.content);
            } else {
                EXPECT_EQ(GetFileAttributesA(path(name).c_str()), INVALID_FILE_ATTRIBUTES);
            }
        }
    }
}

TEST_F(FilesTest, WriteReadAndSizeWithBackslashPaths) {
    ASSERT_EQ(::mkdir(path("sub").c_str(), 0755), 0);
    std::string windowsStyle = dir_ + "\\sub\\data.bin";
    HANDLE h = CreateFileA(windowsStyle.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(h, "abcdef", 6, &done, nullptr));
    EXPECT_EQ(done, 6u);
    // Starts at a nonzero value so that the 0 expected below can only come from GetFileSize
    // writing the high half.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 6u);
    EXPECT_EQ(high, 0u);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(read("sub/data.bin"), "abcdef");

    // The new handle starts at offset 0 and its position moves with the reads: 4 bytes, then the 2
    // left of 6, then none.
    h = CreateFileA(windowsStyle.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buf[16] = {};
    EXPECT_TRUE(ReadFile(h, buf, 4, &done, nullptr));
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    EXPECT_TRUE(ReadFile(h, buf, 16, &done, nullptr)); // more than remains: the rest, and success
    EXPECT_EQ(done, 2u);
    EXPECT_TRUE(ReadFile(h, buf, 16, &done, nullptr)); // at the end: success with nothing
    EXPECT_EQ(done, 0u);
    EXPECT_FALSE(WriteFile(h, "x", 1, &done, nullptr)); // opened for reading only
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h)); // once only
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FilesTest, OnlyRegularFilesOpen) {
    ASSERT_EQ(::mkdir(path("d").c_str(), 0755), 0);
    // A plain blocking open of a pipe for reading waits for a writer, and there is none here, so a
    // call that went ahead with it would hang the test.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0644), 0);
    for (const char* name : {"d", "pipe"}) {
        SCOPED_TRACE(name);
        for (DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS}) {
            HANDLE h = CreateFileA(path(name).c_str(), GENERIC_READ, 0, nullptr, disposition, 0, nullptr);
            EXPECT_EQ(h, INVALID_HANDLE_VALUE); // and never blocks on the pipe
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        }
    }
    HANDLE h = CreateFileA("/dev/null", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileA("", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    // 9 lies outside the dispositions, which run from 1 to 5, so the number itself is refused.
    EXPECT_EQ(CreateFileA(path("x").c_str(), GENERIC_READ, 0, nullptr, 9, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(FilesTest, AttributesOfFilesDirectoriesAndMissingPaths) {
    write("a.txt", "1");
    ASSERT_EQ(::mkdir(path("d").c_str(), 0755), 0);
    EXPECT_EQ(GetFileAttributesA(path("a.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
    // The directory bit is masked out because other attribute bits may accompany it, while the
    // plain file above must equal FILE_ATTRIBUTE_NORMAL exactly.
    EXPECT_EQ(GetFileAttributesA((dir_ + "\\d").c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA(path("none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA(path("a.txt/below").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(""), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FilesTest, FindHandsOutEachMatchOnceInNameOrder) {
    for (const char* name : {"b.ai", "A.AI", "c.txt", "noext", "d.ai.bak"}) write(name, "x");
    ASSERT_EQ(::mkdir(path("sub.ai").c_str(), 0755), 0);
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    // "*.*" also finds names without a dot, such as noext. "*.ai" ignores case but must reach the
    // end of the name, so A.AI matches and d.ai.bak does not. The lists for "*" and "*.*" leave
    // out "." and "..".
    const Case cases[] = {
        {"*.ai", {"A.AI", "b.ai", "sub.ai"}},
        {"*.*", {"A.AI", "b.ai", "c.txt", "d.ai.bak", "noext", "sub.ai"}},
        {"?.txt", {"c.txt"}},
        {"*", {"A.AI", "b.ai", "c.txt", "d.ai.bak", "noext", "sub.ai"}},
        {"*.ktm", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        for (const std::string& sep : {std::string("/"), std::string("\\")}) {
            WIN32_FIND_DATAA fd{};
            std::vector<std::string> got;
            HANDLE h = FindFirstFileA((dir_ + sep + c.pattern).c_str(), &fd);
            if (c.names.empty()) {
                EXPECT_EQ(h, INVALID_HANDLE_VALUE);
                EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
                continue;
            }
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            // FindFirstFileA has already filled fd with the first match, so the body runs once
            // before FindNextFileA is asked for more.
            do {
                got.emplace_back(fd.cFileName);
                if (got.back() == "sub.ai") {
                    EXPECT_EQ(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
                } else {
                    EXPECT_EQ(fd.nFileSizeLow, 1u);
                }
            } while (FindNextFileA(h, &fd));
            EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
            EXPECT_FALSE(FindNextFileA(h, &fd)); // and stays at the end
            EXPECT_TRUE(FindClose(h));
            EXPECT_EQ(got, c.names);
        }
    }
    WIN32_FIND_DATAA fd{};
    // A missing directory is told apart from a directory without matches, which gave
    // ERROR_FILE_NOT_FOUND above.
    EXPECT_EQ(FindFirstFileA(path("missing/*.ai").c_str(), &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA((dir_ + "/").c_str(), &fd), INVALID_HANDLE_VALUE);
}

TEST(FilePatternTest, MatchesLikeTheFindCalls) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.ai", "x.ai", true},
        {"*.ai", "X.Ai", true},
        {"*.ai", "x.aix", false},
        {"*.ai", ".ai", true},
        {"*.*", "noext", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*b*b*b*", "abababab", true},
        {"*b*b*b*c", "bbbbbbbbbbbbbbbbbbbb", false},
        {"", "a", false},
        {"*", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesFindPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    }
    EXPECT_EQ(_stricmp("Model.OBJ", "model.obj"), 0);
    // In byte order "a" (97) would come after "B" (66); only folding the case puts it first.
    EXPECT_LT(_stricmp("a", "B"), 0);
    EXPECT_GT(_stricmp("ab", "a"), 0);
}

TEST(ModuleFileNameTest, NamesAnExistingFileAndTruncatesToTheBuffer) {
    char buf[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
    ASSERT_GT(n, 0u);
    ASSERT_LT(n, MAX_PATH);
    EXPECT_EQ(buf[0], '/');
    EXPECT_EQ(GetFileAttributesA(buf), FILE_ATTRIBUTE_NORMAL);
    char small[5];
    // The result is the buffer size and not the path's length: four characters and the terminator
    // fill the 5 bytes, so small holds the first 4 characters of buf.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 5u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), std::string(buf, 4));
}

} // namespace
} // namespace win32
