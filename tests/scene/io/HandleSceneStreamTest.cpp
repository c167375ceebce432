#include "scene/io/HandleSceneStream.h"

#include "tests/scene/io/FakeHostHandles.h"
#include "tests/scene/member/FakeScene.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace qx {
namespace {

using test::FakeHostHandles;

std::vector<std::string> tokensOf(FakeHostHandles& host, HostHandle h, int32_t offset, int32_t size = 256) {
    test::FakeScene scene;
    HandleSceneStream s(&scene, host);
    EXPECT_EQ(s.setInput(h, offset), 0);
    std::vector<std::string> out;
    std::vector<char> buffer(static_cast<size_t>(size));
    while (s.readToken(buffer.data(), size) == 0) out.push_back(buffer.data());
    EXPECT_EQ(s.canRead(), 0);
    return out;
}

TEST(HandleSceneStream, WritesFromTheOffsetAndTrimsAfterTheEndMarker) {
    FakeHostHandles host;
    HostHandle h = host.make(20, 'x');
    std::memcpy(FakeHostHandles::block(h).bytes.data(), "FLAT\0\0\0\0", 8);
    test::FakeScene scene;
    test::Thing t(&scene, "a \"b\"");
    {
        HandleSceneStream s(&scene, host);
        ASSERT_EQ(s.setOutput(h, 8), 0);
        ASSERT_EQ(t.writeObject(s), 0);
        s.push(&t);
        s.setLine("text\n");
        s.writeLine(); // depth 2
        s.pop();
        s.finish();
    }
    std::string text = " begin Thing\n\n"
                       "  name \"a \\\"b\\\"\"\n\n"
                       "  size 1.500000\n\n"
                       " end Thing\n\n"
                       "  text\n\n"
                       " **EndOfStream**\n";
    std::string got = FakeHostHandles::text(h);
    ASSERT_EQ(got.size(), 8 + text.size() + 1);
    EXPECT_EQ(got.substr(0, 8), std::string("FLAT\0\0\0\0", 8));
    EXPECT_EQ(got.substr(8, text.size()), text);
    // Each step doubled the handle; the last resize trims it to the text and its terminator.
    EXPECT_EQ(host.resizes, (std::vector<int32_t>{40, 80, 160, static_cast<int32_t>(got.size())}));
    EXPECT_EQ(FakeHostHandles::block(h).locks, 0);

    // Read back token for token; nothing after the marker is read.
    got.insert(got.size() - 1, "ignored after the marker\n");
    HostHandle back = host.make(got);
    EXPECT_EQ(tokensOf(host, back, 8), (std::vector<std::string>{"begin", "Thing", "name", "a \"b\"", "size",
                                                                 "1.500000", "end", "Thing", "text"}));
    test::FakeScene other;
    test::Thing copy(&other, "fresh");
    HandleSceneStream r(&other, host);
    EXPECT_EQ(r.setInput(back, 8), 0);
    char token[16];
    ASSERT_EQ(r.readToken(token, sizeof token), 0);
    ASSERT_EQ(r.readToken(token, sizeof token), 0);
    EXPECT_EQ(r.runCommandLoop(copy), 0);
    EXPECT_STREQ(copy.name(), "a \"b\"");
}

// Each resize moves the text written so far: steps of a fixed size made a scene holding a large model quadratic to
// write (minutes for a million triangles), so each step is the handle's size so far, and a host that cannot give that
// much is asked for less, down to the first step (the handle's size after the offset).
TEST(HandleSceneStream, OutputGrowsByItsSizeSoFarAndByLessWhereTheHostRefuses) {
    struct Case {
        const char* what;
        int32_t largestBlock, lines;
        std::vector<int32_t> resizes; // the grows, before the trim at the end
    } cases[] = {
        {"doubling", INT32_MAX, 120, {100000, 200000}},
        {"ten megabytes in eight moves",
         INT32_MAX,
         10000,
         {100000, 200000, 400000, 800000, 1600000, 3200000, 6400000, 12800000}},
        {"refused past 160,000 bytes: half as much", 160000, 120, {100000, 200000, 150000}},
        {"refused past 149,995 bytes: down to the first step", 149995, 120, {100000, 200000, 150000, 149992}},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        FakeHostHandles host;
        host.largestBlock = c.largestBlock;
        HostHandle h = host.make(50000);
        test::FakeScene scene;
        HandleSceneStream s(&scene, host);
        ASSERT_EQ(s.setOutput(h, 8), 0) << c.what;
        std::string line(999, 'l');
        for (int i = 0; i < c.lines; ++i) {
            s.setLine("%s", line.c_str());
            s.writeLine(); // 1 space, 999 characters, a line feed
        }
        EXPECT_EQ(host.resizes, c.resizes) << c.what;
        s.finish();
        const std::vector<char>& bytes = FakeHostHandles::block(h).bytes;
        ASSERT_EQ(bytes.size(), 8u + static_cast<size_t>(c.lines) * 1001u + 17u + 1u) << c.what;
        EXPECT_EQ(std::string(bytes.data() + 8 + (c.lines - 1) * 1001, 1001), " " + line + "\n") << c.what;
    });
}

TEST(HandleSceneStream, TokensAndComments) {
    FakeHostHandles host;
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> tokens;
    } cases[] = {
        {"lines, blanks and comments", "a b\r\n\n\n# 800 elements\n\tc # d\n", {"a", "b", "c"}},
        {"escaped quotes; a string ends with its line", "\"x\\\"y\" \"open\nz\n", {"x\"y", "open", "z"}},
        {"a backslash alone is ordinary", "\"c:\\dir\\\" q\n", {"c:\\dir\" q"}},
        {"no end marker: the end of the handle", "last", {"last"}},
        {"the marker ends the input", "a\n **EndOfStream**\nb\n", {"a"}},
    };
    for (const Case& c : cases) EXPECT_EQ(tokensOf(host, host.make(c.bytes), 0), c.tokens) << c.what;
}

TEST(HandleSceneStream, LongLinesAreReadWholeAndTokensCut) {
    FakeHostHandles host;
    HostHandle h = host.make(64);
    test::FakeScene scene;
    std::vector<unsigned char> bytes(2047, 0x5A);
    {
        HandleSceneStream s(&scene, host);
        EXPECT_EQ(s.setOutput(h, 0), 0);
        s.push(&scene);
        s.push(&scene); // depth 3: the written line is longer than the line buffer
        s.writeHex(bytes.data(), 2047);
        s.writeLine();
        s.setLine("after \"%s\"", std::string(5000, 's').c_str());
        s.writeLine();
        s.finish();
    }
    std::vector<std::string> got = tokensOf(host, h, 0, 8192);
    ASSERT_EQ(got.size(), 3u);
    std::string hex;
    for (int i = 0; i < 2047; ++i) hex += "5a";
    EXPECT_EQ(got[0], hex);
    EXPECT_EQ(got[0].size(), 4094u);
    EXPECT_EQ(got[1], "after");
    EXPECT_EQ(got[2].size(), 4095u - 7u); // the line buffer cut the string, its quote included
    got = tokensOf(host, h, 0, 10);
    EXPECT_EQ(got[0], "5a5a5a5a5");
}

TEST(HandleSceneStream, ReadBytes) {
    FakeHostHandles host;
    HostHandle h = host.make(std::string("Data\n\x01\x02\x03tail\n", 13));
    test::FakeScene scene;
    HandleSceneStream s(&scene, host);
    EXPECT_EQ(s.setInput(h, 0), 0);
    char token[8];
    ASSERT_EQ(s.readToken(token, sizeof token), 0);
    EXPECT_EQ(s.position(), 5);
    char raw[16] = {};
    EXPECT_EQ(s.readBytes(raw, 9), -3); // more than remain: nothing read
    EXPECT_EQ(s.position(), 5);
    ASSERT_EQ(s.readBytes(raw, 3), 0);
    EXPECT_EQ(std::string(raw, 3), "\x01\x02\x03");
    ASSERT_EQ(s.readToken(token, sizeof token), 0);
    EXPECT_STREQ(token, "tail");
    EXPECT_EQ(s.readToken(token, sizeof token), -3);
}

TEST(HandleSceneStream, OutputThatCannotGrowRaisesBadAlloc) {
    struct Case {
        const char* what;
        bool fail, doNothing;
        int32_t offset;
    } cases[] = {
        {"attached at the handle's end", false, false, 16},
        {"the host fails the resize", true, false, 0},
        {"the host claims success and leaves the block", false, true, 0},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        FakeHostHandles host;
        host.failResizes = c.fail;
        host.resizesDoNothing = c.doNothing;
        HostHandle h = host.make(16);
        test::FakeScene scene;
        HandleSceneStream s(&scene, host);
        ASSERT_EQ(s.setOutput(h, c.offset), 0) << c.what;
        if (c.offset == 16) {
            EXPECT_EQ(s.growOutput(), 100) << c.what;
        }
        s.setLine("0123456789");
        if (c.offset == 0) {
            EXPECT_EQ(s.writeLine(), 0) << c.what; // 12 of 16 bytes
            EXPECT_EQ(s.writeBytes("abc", 3), 0) << c.what;
        }
        EXPECT_THROW(s.writeLine(), std::bad_alloc) << c.what;
        EXPECT_THROW(s.writeBytes("x", 1), std::bad_alloc) << c.what;
        EXPECT_EQ(FakeHostHandles::block(h).bytes.size(), 16u) << c.what;
    });
}

// Sequence data holds the host glue's eight bytes before the text, and the record's spare zero bytes after it: the
// bytes a reader message names are the text's own (as a file of the same text would give them), and the zeros end
// the input instead of reading as one more (empty) keyword.
TEST(HandleSceneStream, PositionsCountFromTheTextAndTrailingZerosAreNoText) {
    FakeHostHandles host;
    HostHandle h = host.make(std::string("TAG\x01size") + "name x\n" + std::string(3, '\0'));
    test::FakeScene scene;
    HandleSceneStream s(&scene, host);
    ASSERT_EQ(s.setInput(h, 8), 0);
    char token[16];
    ASSERT_EQ(s.readToken(token, sizeof token), 0);
    EXPECT_STREQ(token, "name");
    EXPECT_EQ(s.position(), 7); // past the line taken, counted from the text's first byte
    ASSERT_EQ(s.readToken(token, sizeof token), 0);
    EXPECT_STREQ(token, "x");
    EXPECT_EQ(s.readToken(token, sizeof token), -3);
    EXPECT_EQ(s.canRead(), 0);
}

TEST(HandleSceneStream, AttachFailures) {
    FakeHostHandles host;
    HostHandle h = host.make(8);
    test::FakeScene scene;
    HandleSceneStream s(&scene, host);
    EXPECT_EQ(s.setOutput(h, 9), -1);
    EXPECT_EQ(s.setInput(h, -1), -1);
    host.failLocks = true;
    EXPECT_EQ(s.setInput(h, 0), -1);
    EXPECT_EQ(s.setOutput(h, 0), -1);
    EXPECT_EQ(s.canRead(), 0);
    char token[4];
    EXPECT_EQ(s.readToken(token, sizeof token), -3);
    EXPECT_EQ(s.growOutput(), 100);
}

} // namespace
} // namespace qx
