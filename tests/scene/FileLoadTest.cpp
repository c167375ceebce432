/*
 * Checks loading files into memory, the error value that reports a refusal, and the cursor that
 * reads little-endian data. The load tests put real files, a directory and a pipe into a temporary
 * Folder and run tables of cases against them. The paths are usable only while their Folder lives,
 * because its destructor deletes the whole tree. The ReadError and ByteCursor tests work on memory
 * alone.
 */
#include "scene/core/FileLoad.h"
#include "scene/core/ByteCursor.h"
#include "scene/core/ReadError.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

// A folder of its own for one test, removed with everything in it.
class Folder {
public:
    // The process id keeps test processes that run side by side apart. Two Folders alive in one
    // process would share a path, and the first to go would delete the other's files.
    Folder() : path_(::testing::TempDir() + "qx_fileload_" + std::to_string(::getpid())) {
        std::filesystem::create_directories(path_);
    }
    ~Folder() {
        // With an error code, remove_all reports a failed removal here instead of throwing out of
        // the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the folder while the original still uses it.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::string file(const std::string& name, const std::string& bytes) const {
        const std::string p = path_ + "/" + name;
        FILE* f = std::fopen(p.c_str(), "wb");
        // An ASSERT_ macro returns without a value, which a function returning a string cannot do,
        // so the null check after this line ends the call by hand.
        EXPECT_NE(f, nullptr) << p;
        if (f == nullptr) return p;
        if (!bytes.empty()) {
            EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        }
        std::fclose(f);
        return p;
    }
    std::string path(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

TEST(FileLoad, ReadsRegularFilesWholeAndSaysWhyItRefusesTheRest) {
    Folder folder;
    // The length is explicit because the text holds a zero byte, where a plain C string would end:
    // 9 bytes up to the newline, the zero, 6 letters and 0xff make 17. The limit cases of 17 and
    // 16 depend on this count.
    const std::string text = std::string("line one\n\0binary\xff", 17);
    const std::string whole = folder.file("whole.bin", text);
    const std::string empty = folder.file("empty.bin", "");
    const std::string directory = folder.path("sub");
    std::filesystem::create_directory(directory);
    const std::string pipe = folder.path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string missing = folder.path("missing.bin");
    struct Case {
        const char* what;
        std::string path;
        uint64_t limit;
        ReadCode code;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"a file", whole, kAnyFileSize, ReadCode::kOk, text, ""},
        {"a file at its limit", whole, 17, ReadCode::kOk, text, ""},
        {"an empty file", empty, kAnyFileSize, ReadCode::kOk, "", ""},
        {"one byte over the limit", whole, 16, ReadCode::kTooLarge, "",
         whole + " holds 17 bytes, more than the 16 read."},
        {"a directory", directory, kAnyFileSize, ReadCode::kCannotOpen, "",
         directory + " cannot be opened as a regular file."},
        // A pipe without a writer would block a plain open and read for ever.
        {"a pipe", pipe, kAnyFileSize, ReadCode::kCannotOpen, "", pipe + " cannot be opened as a regular file."},
        {"a missing file", missing, kAnyFileSize, ReadCode::kCannotOpen, "",
         missing + " cannot be opened as a regular file."},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        // Starts non-empty, so a refused load that left the buffer untouched would fail the
        // comparison with the expected empty bytes.
        std::string asText = "left over";
        const ReadError e = loadFile(c.path.c_str(), asText, c.limit);
        EXPECT_EQ(e.code(), c.code) << c.what;
        EXPECT_EQ(e.ok(), c.code == ReadCode::kOk) << c.what;
        EXPECT_EQ(e.reason(), c.reason) << c.what;
        EXPECT_EQ(asText, c.bytes) << c.what;
        // The other buffers read the same bytes.
        std::vector<uint8_t> asBytes(3, 7);
        EXPECT_EQ(loadFile(c.path.c_str(), asBytes, c.limit).code(), c.code) << c.what;
        EXPECT_EQ(std::string(asBytes.begin(), asBytes.end()), c.bytes) << c.what;
        FileBytes asBlock;
        EXPECT_EQ(loadFile(c.path.c_str(), asBlock, c.limit).code(), c.code) << c.what;
        EXPECT_EQ(std::string(asBlock.view()), c.bytes) << c.what;
    });
    std::string none = "left over";
    // A null path gets the same code as a file that cannot be opened, and the buffer is still
    // emptied.
    const ReadError e = loadFile(nullptr, none);
    EXPECT_EQ(e.code(), ReadCode::kCannotOpen);
    EXPECT_EQ(none, "");
}

TEST(FileLoad, OpenFileRefusesWhatIsNoRegularFileOnlyWhenAsked) {
    Folder folder;
    const std::string whole = folder.file("whole.bin", "abc");
    const std::string directory = folder.path("sub");
    std::filesystem::create_directory(directory);
    struct Case {
        std::string path;
        bool regularOnly;
        bool opens;
    } cases[] = {{whole, true, true}, {whole, false, true}, {directory, true, false}, {directory, false, true}};
    qx::test::eachCase(cases, [&](const Case& c) {
        // A directory can be opened for reading on POSIX systems, so only the regularOnly flag
        // makes its two cases differ. The caller owns the descriptor and closes it.
        const int fd = openFile(c.path.c_str(), O_RDONLY, c.regularOnly);
        EXPECT_EQ(fd >= 0, c.opens) << c.path << " " << c.regularOnly;
        if (fd >= 0) ::close(fd);
    });
    EXPECT_EQ(openFile(nullptr, O_RDONLY, false), -1);
}

TEST(ReadError, FormatsItsTextAndCutsItWhereAskedOnly) {
    const ReadError ok;
    EXPECT_TRUE(ok.ok());
    EXPECT_STREQ(ok.text(), "");
    const ReadError full = ReadError::format(ReadCode::kTruncated, "%s at byte %d", "cut", 12);
    EXPECT_FALSE(full.ok());
    EXPECT_EQ(full.code(), ReadCode::kTruncated);
    EXPECT_STREQ(full.text(), "cut at byte 12");
    const std::string longName(300, 'x');
    EXPECT_EQ(ReadError::format(ReadCode::kDamaged, "%s", longName.c_str()).reason(), longName);
    // The cap counts the whole formatted text: "<<" takes 2 of the 255 characters, 253 of the 300
    // x's follow, and the closing ">>" is lost.
    EXPECT_EQ(ReadError::formatCapped(ReadCode::kDamaged, 255, "<<%s>>", longName.c_str()).reason(),
              "<<" + longName.substr(0, 253));
    EXPECT_STREQ(readCodeName(ReadCode::kShortRead), "short read");
}

TEST(ByteCursor, LittleEndianFieldsAndBlocksStopAtTheEnd) {
    const uint8_t data[] = {0x34, 0x12, 0xAA, 0xBB, 0xCC};
    ByteCursor c(data, sizeof data);
    // The low byte comes first: 0x34 + 0x12 * 256 = 0x1234.
    EXPECT_EQ(c.u16LE(), 0x1234);
    const uint8_t* block = c.bytes(2);
    // The block points into the caller's data rather than at a copy, so that data must outlive it.
    ASSERT_EQ(block, data + 2);
    EXPECT_EQ(c.position(), 4u);
    // A block longer than what remains gives nothing, fails the cursor and leaves it at the end.
    EXPECT_EQ(c.bytes(2), nullptr);
    EXPECT_TRUE(c.failed());
    EXPECT_TRUE(c.atEnd());
    // Once the cursor has failed, a field reads as 0.
    EXPECT_EQ(c.u16LE(), 0);

    ByteCursor d(data, sizeof data);
    EXPECT_NE(d.bytes(5), nullptr);
    EXPECT_FALSE(d.failed());
    // An empty block is allowed even at the end: it yields the end pointer, not null, and does not
    // fail the cursor.
    EXPECT_EQ(d.bytes(0), data + 5);
    EXPECT_FALSE(d.failed());
}

} // namespace
} // namespace qx
