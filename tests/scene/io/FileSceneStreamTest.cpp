/*
 * Checks the scene stream that reads tokens and raw bytes from a disk file and writes indented
 * lines to one. Input arrives in chunks, so most reading cases compare results whose bytes fall on
 * both sides of a chunk border, along with the position the stream reports. Writing is checked by
 * exact text and by reading a block back into a fresh member. The file must be open before it is
 * given to the stream, and it has to outlive that use.
 */
#include "scene/io/FileSceneStream.h"

#include "scene/io/DiskFile.h"
#include "tests/scene/io/TempDir.h"
#include "tests/scene/member/FakeScene.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

// The position is the offset of the character that ended the token, not the one after it.
struct Token {
    std::string text;
    int32_t position;
    bool operator==(const Token&) const = default;
};

// Googletest prints tokens through this when a comparison fails; the cut at 40 characters keeps
// long ones readable.
std::ostream& operator<<(std::ostream& os, const Token& t) {
    return os << "{" << (t.text.size() > 40 ? t.text.substr(0, 40) + "..." : t.text) << " @" << t.position << "}";
}

// Every token of bytes read through a file stream, with the stream's position after each.
std::vector<Token> tokensOf(const std::string& bytes, int32_t size = 4096) {
    test::TempDir dir;
    std::string path = dir.write("in.txt", bytes);
    // Declared before the stream, so it is destroyed after it.
    DiskFile file(path.c_str());
    EXPECT_EQ(file.openRead(), 0);
    test::FakeScene scene;
    FileSceneStream s(&scene);
    EXPECT_EQ(s.setInput(&file), 0);
    std::vector<Token> out;
    std::vector<char> buffer(static_cast<size_t>(size));
    while (s.readToken(buffer.data(), size) == 0) out.push_back({buffer.data(), s.position()});
    EXPECT_EQ(s.canRead(), 0);
    return out;
}

TEST(FileSceneStream, Tokens) {
    // In the first case "ab" fills offsets 0 and 1, so the position is 2, the blank after it. For
    // a quoted string it is the closing quote: the string after "name" opens at 5 and closes at
    // 10. A backslash escapes a quote but not another backslash, so two backslashes and a quote
    // are read as one backslash and a quote.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Token> tokens;
    } cases[] = {
        {"words, blanks and CR LF", "ab  cd\r\n\tef\n", {{"ab", 2}, {"cd", 6}, {"ef", 11}}},
        {"the last token without a line feed is dropped", "a b", {{"a", 1}}},
        {"comments", "# 800 elements\nx # tail\ny#z\n", {{"x", 16}, {"y#z", 27}}},
        {"quoted strings with escaped quotes",
         "name \"a\\\"b\" \"c\\d\" \"\\\\\"\" \"l1\nl2\"\n",
         {{"name", 4}, {"a\"b", 10}, {"c\\d", 16}, {"\\\"", 22}, {"l1\nl2", 30}}},
        {"quotes inside a plain token are ordinary", "a\"b\" c\n", {{"a\"b\"", 4}, {"c", 6}}},
        {"an unclosed string is dropped", "x \"open\n", {{"x", 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(tokensOf(c.bytes), c.tokens) << c.what;
}

TEST(FileSceneStream, TokensSplitAtChunkBoundaries) {
    // The part before the border is padded with blanks to exactly one chunk: chunk - 3 blanks and
    // three characters leave the rest to start the next read.
    const size_t chunk = FileSceneStream::kChunkSize;
    struct Case {
        const char* what;
        std::string before; // placed so that the interesting part straddles byte 4095
        std::string rest;
        std::vector<std::string> tokens;
    } cases[] = {
        {"an escaped quote split in two", std::string(chunk - 3, ' ') + "\"a\\", "\"b\" next\n", {"a\"b", "next"}},
        {"a closing quote first in the next chunk", std::string(chunk - 3, ' ') + "\"ab", "\" next\n", {"ab", "next"}},
        {"a token ending at the chunk end", std::string(chunk - 3, ' ') + "abc", " next\n", {"abc", "next"}},
        {"a comment cut in half", std::string(chunk - 5, ' ') + "# com", "ment\nnext\n", {"next"}},
        {"a comment ending at the chunk end", std::string(chunk - 5, ' ') + "# co\n", "next\n", {"next"}},
        {"a token spanning three chunks",
         std::string(100, ' ') + std::string(chunk - 100, 't'),
         std::string(chunk + 50, 't') + " next\n",
         {std::string(1023, 't'), "next"}},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        // A wrong padding would move the border away from the interesting part, and the case would
        // pass without testing it.
        ASSERT_EQ(c.before.size(), chunk) << c.what;
        std::vector<Token> got = tokensOf(c.before + c.rest);
        std::vector<std::string> texts;
        for (const Token& t : got) texts.push_back(t.text);
        EXPECT_EQ(texts, c.tokens) << c.what;
        // The position after the last token is the blank that ended it, whatever the chunks did.
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back().position, static_cast<int32_t>(c.before.size() + c.rest.size() - 1)) << c.what;
    });
}

TEST(FileSceneStream, LongTokensAreCutNeverOverrun) {
    std::string big(3000, 'q');
    std::vector<Token> got = tokensOf("\"" + big + "\" " + big + "\nend\n", 4096);
    // Three tokens and no more: what goes beyond 1023 characters is consumed with its token and
    // does not come back as another one.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].text, std::string(1023, 'q'));
    EXPECT_EQ(got[1].text, std::string(1023, 'q'));
    EXPECT_EQ(got[2].text, "end");
    // The size includes the terminator, so 4 leaves room for three characters.
    got = tokensOf("abcdef\n", 4);
    EXPECT_EQ(got[0].text, "abc");
}

TEST(FileSceneStream, ReadBytesAcrossChunks) {
    std::string payload;
    // Steps of 7 run through all 256 byte values, so the data contains quotes, blanks, line feeds
    // and zeros, which readBytes must pass on untouched.
    for (int i = 0; i < 9000; ++i) payload += static_cast<char>(i * 7);
    test::TempDir dir;
    std::string path = dir.write("bin", "Data\n" + payload + "tail\n");
    DiskFile file(path.c_str());
    ASSERT_EQ(file.openRead(), 0);
    test::FakeScene scene;
    FileSceneStream s(&scene);
    EXPECT_EQ(s.setInput(&file), 0);
    char token[16];
    ASSERT_EQ(s.readToken(token, sizeof token), 0);
    std::string got(9000, '\0');
    // Reading starts after the line feed that ended "Data", so the payload covers offsets 5 to
    // 9004 and crosses two chunk borders. The position is again that of the last byte taken.
    ASSERT_EQ(s.readBytes(got.data(), 9000), 0);
    EXPECT_EQ(got, payload);
    EXPECT_EQ(s.position(), 9004);
    ASSERT_EQ(s.readToken(token, sizeof token), 0);
    EXPECT_STREQ(token, "tail");
    // Asking for nothing succeeds even at the end of the input.
    EXPECT_EQ(s.readBytes(got.data(), 0), 0);
    EXPECT_EQ(s.readBytes(got.data(), 1), -1); // the input ends first
    EXPECT_EQ(s.canRead(), 0);
}

TEST(FileSceneStream, WritesIndentedLinesAndReadsThemBack) {
    test::TempDir dir;
    std::string path = dir.file("out.txt");
    test::FakeScene scene;
    test::Thing outer(&scene, "a \"quoted\" name\\");
    test::Thing inner(&scene, "in");
    outer.children.push_back(&inner);
    {
        DiskFile file(path.c_str());
        ASSERT_EQ(file.create(), 0);
        FileSceneStream s(&scene);
        ASSERT_EQ(s.setOutput(&file), 0);
        // Pushing a member deepens the indentation by one blank: the stream starts at depth 1, so
        // this line gets two. After the pop, the outer block begins with one.
        s.push(&inner);
        s.setLine("text\n");
        ASSERT_EQ(s.writeLine(), 0);
        s.pop();
        ASSERT_EQ(outer.writeObject(s), 0);
        EXPECT_FALSE(s.hasWriteError());
    }
    std::string text = test::TempDir::read(path);
    // The line feed in the stored line and the one added by writeLine give the empty line after
    // each line. Quotes in the name are escaped, and its final backslash is left out.
    EXPECT_EQ(text, "  text\n\n"
                    " begin Thing\n\n"
                    "  name \"a \\\"quoted\\\" name\"\n\n"
                    "  size 1.500000\n\n"
                    "  begin Thing\n\n"
                    "   name \"in\"\n\n"
                    "   size 1.500000\n\n"
                    "  end Thing\n\n"
                    " end Thing\n\n");

    // The outer block's own lines read back into a fresh member: the escaped name comes back (without the trailing
    // backslash, which stored text cannot hold).
    size_t from = text.find("  name");
    // Takes the lines from the outer name up to the inner block and adds the end line that stops
    // the command loop. The begin line is left out, because the loop starts inside the block.
    std::string block = text.substr(from, text.find("  begin Thing") - from) + " end Thing\n";
    std::string again = dir.write("again.txt", block);
    DiskFile in(again.c_str());
    ASSERT_EQ(in.openRead(), 0);
    test::FakeScene other;
    test::Thing copy(&other, "fresh");
    // Cleared so that the 1.5 checked below can only come from the text.
    copy.size = 0;
    FileSceneStream r(&other);
    EXPECT_EQ(r.setInput(&in), 0);
    EXPECT_EQ(r.runCommandLoop(copy), 0);
    EXPECT_STREQ(copy.name(), "a \"quoted\" name");
    EXPECT_EQ(copy.size, 1.5);
    EXPECT_EQ(r.depth(), 1);
}

TEST(FileSceneStream, WriteFailuresAreReported) {
    // The device can be opened, but writes to it fail for lack of space, so the error shows up
    // while writing and not in create or setOutput.
    DiskFile full("/dev/full");
    ASSERT_EQ(full.create(), 0);
    test::FakeScene scene;
    test::Thing t(&scene, "t");
    FileSceneStream s(&scene);
    EXPECT_EQ(s.setOutput(&full), 0);
    EXPECT_NE(t.writeObject(s), 0);
    EXPECT_TRUE(s.hasWriteError());
    // A stream without an output reports each line as failed, and a null file is refused as
    // output.
    FileSceneStream none(&scene);
    none.setLine("x");
    EXPECT_NE(none.writeLine(), 0);
    EXPECT_EQ(none.writeLine2(), -1);
    EXPECT_EQ(none.setOutput(nullptr), -1);
}

} // namespace
} // namespace qx
