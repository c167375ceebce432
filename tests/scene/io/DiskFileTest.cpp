/*
 * Checks the file wrapper against real files in a temporary folder: big-endian fields, line
 * reading, going back to a marked position, and which paths may be opened in which mode. Calls
 * report success as 0, and a file must be opened in a fitting mode before it is read or written.
 * The byte-order helpers at the end work on plain values and need no file.
 */
#include "scene/io/DiskFile.h"

#include "tests/scene/io/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace qx {
namespace {

TEST(DiskFile, BigEndianFieldsRoundTrip) {
    test::TempDir dir;
    std::string path = dir.file("fields.bin");
    {
        // The block ends this object's life before the bytes are read back, since nothing closes
        // the file by hand.
        DiskFile f(path.c_str());
        ASSERT_EQ(f.create(), 0);
        EXPECT_EQ(f.writeU8(0xAB), 0);
        EXPECT_EQ(f.writeU16BE(4660), 0);
        EXPECT_EQ(f.writeU32BE(0x01020304u), 0);
        EXPECT_EQ(f.writeFloatBE(1.0f), 0);
        EXPECT_EQ(f.writeU8(2), 0);
    }
    // The fields take 1 + 2 + 4 + 4 + 1 = 12 bytes; 4660 is 0x1234 and 1.0f is 3F 80 00 00. The
    // length is given because the text contains zero bytes.
    EXPECT_EQ(test::TempDir::read(path), std::string("\xAB\x12\x34\x01\x02\x03\x04\x3F\x80\x00\x00\x02", 12));
    DiskFile f(path.c_str());
    ASSERT_EQ(f.openRead(), 0);
    EXPECT_EQ(f.size(), 12u);
    uint8_t b = 0;
    uint16_t s = 0;
    uint32_t u = 0;
    float x = 0;
    EXPECT_EQ(f.readU8(b), 0);
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(f.readU16BE(s), 0);
    EXPECT_EQ(s, 4660);
    EXPECT_EQ(f.readU32BE(u), 0);
    EXPECT_EQ(u, 0x01020304u);
    EXPECT_EQ(f.readFloatBE(x), 0);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(f.readBool(b), 0);
    EXPECT_EQ(b, 1); // the byte 2 reads as true
    u = 77;
    EXPECT_EQ(f.readU32BE(u), -1); // short read: reported, value kept
    EXPECT_EQ(u, 77u);
}

TEST(DiskFile, ReadLine) {
    test::TempDir dir;
    std::string path = dir.write("lines.txt", "ab\r\ncd\n\n\nefghi");
    DiskFile f(path.c_str());
    ASSERT_EQ(f.openRead(), 0);
    char buffer[16];
    struct Step {
        int32_t n;
        const char* text;
    } steps[] = {{10, "ab"}, {10, "cd"}, {3, "efg"}, {3, "hi"}, {3, ""}};
    // The limit counts characters without the terminator, so 3 cuts "efghi" into "efg" and "hi".
    // Line ends are removed, CR LF included, and the empty lines after "cd" are skipped. At the
    // end of the file the result is 0 and an empty string.
    for (const Step& s : steps) {
        EXPECT_EQ(f.readLine(buffer, s.n), static_cast<int32_t>(std::strlen(s.text)));
        EXPECT_STREQ(buffer, s.text);
    }
}

TEST(DiskFile, MarkAndSeekWriteASizeAfterTheContents) {
    test::TempDir dir;
    std::string path = dir.file("chunk.bin");
    DiskFile f(path.c_str());
    ASSERT_EQ(f.openReadWrite(), 0);
    f.write("HEAD", 4);
    ASSERT_EQ(f.mark(), 0);
    EXPECT_EQ(f.position(), 4);
    f.writeU32BE(0);
    f.write("body!", 5);
    // Returns to the mark at offset 4 and overwrites the placeholder with the size of the body,
    // which is known only now.
    ASSERT_EQ(f.seekFromMark(0), 0);
    f.writeU32BE(5);
    f.close();
    EXPECT_EQ(f.size(), 0u);
    EXPECT_EQ(test::TempDir::read(path), std::string("HEAD\0\0\0\5body!", 13));
    DiskFile a(path.c_str());
    ASSERT_EQ(a.openAppend(), 0);
    a.write("+", 1);
    a.close();
    EXPECT_EQ(test::TempDir::read(path).back(), '+');
}

TEST(DiskFile, OpenFailuresAndNonRegularFiles) {
    test::TempDir dir;
    std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string missing = dir.file("missing");
    struct Case {
        std::string path;
        int32_t read, append, readWrite;
    } cases[] = {
        {missing, 1, -1, 0},    // read-write creates it
        {dir.path(), 1, -1, 1}, // a folder
        {fifo, 1, -1, 1},       // a pipe would block
        {"/dev/zero", 1, 0, 1}, // a device would never end
    };
    // Read-write must come last, because it creates the missing file and the earlier modes have to
    // find it absent. The deletion after the loop removes that file, and a second deletion then
    // fails.
    for (const Case& c : cases) {
        DiskFile f(c.path.c_str());
        EXPECT_EQ(f.openRead(), c.read) << c.path;
        EXPECT_FALSE(f.isOpen() && c.read != 0);
        f.close();
        if (c.path != "/dev/zero") {
            EXPECT_EQ(f.openAppend(), c.append) << c.path;
            f.close();
        }
        EXPECT_EQ(f.openReadWrite(), c.readWrite) << c.path;
        f.close();
    }
    DiskFile none(nullptr);
    EXPECT_EQ(none.openRead(), 1);
    EXPECT_EQ(none.create(), 1);
    EXPECT_EQ(deleteFile(missing.c_str()), 0);
    EXPECT_LT(deleteFile(missing.c_str()), 0);
}

TEST(DiskFile, ByteOrderSwaps) {
    uint16_t s = 0x1234;
    // Equal order codes leave the value alone and different ones reverse its bytes. The result is
    // both returned and stored in the argument, so s stays 0x3412 after the second call.
    EXPECT_EQ(swapShortIfNeeded(1, 1, s), 0x1234);
    EXPECT_EQ(swapShortIfNeeded(1, 2, s), 0x3412);
    EXPECT_EQ(s, 0x3412);
    uint32_t l = 0x01020304u;
    EXPECT_EQ(swapLongIfNeeded(0, 0, l), 0x01020304u);
    EXPECT_EQ(swapLongIfNeeded(0, 1, l), 0x04030201u);
}

} // namespace
} // namespace qx
