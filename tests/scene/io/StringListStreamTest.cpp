/*
 * Feeds small arrays of C strings, each ended by a null pointer, to a StringListStream and checks
 * the tokens, positions and typed values that come out, then the text the stream writes to two
 * FILE outputs. Reads use up the input in order, so a check depends on the reads before it in the
 * same test. On the writing side the calls fill one line buffer, which writeLine and writeLine2
 * send to the first and the second output.
 */
#include "scene/io/StringListStream.h"

#include "tests/scene/member/FakeScene.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qx {
namespace {

// Stops at the first result other than 0, so the end of the input and an error look alike here;
// the caller checks canRead as well.
std::vector<std::string> allTokens(StringListStream& s) {
    std::vector<std::string> out;
    char token[256];
    while (s.readToken(token, sizeof token) == 0) out.push_back(token);
    return out;
}

TEST(StringListStream, Tokens) {
    struct Case {
        const char* what;
        std::vector<const char*> lines;
        std::vector<std::string> tokens;
    } cases[] = {
        {"words and quoted strings",
         {"begin ProfileI", "  name \"Basic, Flat\"  ", "x\"y#z w"},
         {"begin", "ProfileI", "name", "Basic, Flat", "x\"y#z", "w"}},
        {"no escapes: a string ends at the first quote", {"name \"a\\\"b\""}, {"name", "a\\", "b\""}},
        {"comment lines are skipped", {"a", "# 800 elements", "b # tail", "c"}, {"a", "b", "c"}},
        {"an empty line ends the input", {"a", "", "b"}, {"a"}},
        {"an unclosed string drops the rest of its line", {"a \"open", "b"}, {"a", "b"}},
    };
    qx::test::eachCase(cases, [&](auto& c) {
        test::FakeScene scene;
        StringListStream s(&scene);
        // The table holds only the text lines; the null pointer that ends the input is added here,
        // which is why the case is taken by non-const reference.
        c.lines.push_back(nullptr);
        ASSERT_EQ(s.setInput(c.lines.data()), 0) << c.what;
        EXPECT_EQ(allTokens(s), c.tokens) << c.what;
        EXPECT_EQ(s.canRead(), 0) << c.what;
    });
}

TEST(StringListStream, PositionIsTheOffsetInTheLine) {
    test::FakeScene scene;
    StringListStream s(&scene);
    const char* lines[] = {"ab  cd", "ef", nullptr};
    EXPECT_EQ(s.setInput(lines), 0);
    char token[8];
    EXPECT_EQ(s.position(), 0);
    EXPECT_EQ(s.readToken(token, sizeof token), 0);
    // The blank that ends "ab" is used up with it, but not the second one: 2 + 1 = 3, while "cd"
    // starts at 4.
    EXPECT_EQ(s.position(), 3);
    EXPECT_EQ(s.readToken(token, sizeof token), 0);
    EXPECT_EQ(s.position(), 6);
    // The first line is used up at 6, its full length, yet "ef" is still waiting.
    EXPECT_EQ(s.canRead(), 1);
    EXPECT_EQ(s.readToken(token, sizeof token), 0);
    EXPECT_EQ(s.canRead(), 0);
}

TEST(StringListStream, EmptyInputIsRefused) {
    test::FakeScene scene;
    StringListStream s(&scene);
    const char* none[] = {nullptr};
    EXPECT_EQ(s.setInput(none), -1);
    EXPECT_EQ(s.canRead(), 0);
    char token[8];
    // With no input, readToken gives -3 where the byte calls give -1.
    EXPECT_EQ(s.readToken(token, sizeof token), -3);
    EXPECT_EQ(s.readBytes(token, 1), -1);
    EXPECT_EQ(s.writeBytes(token, 1), -1);
}

// The rewind is needed because writing left the position at the end. The loop variable is an int
// so that a 0xFF byte is not taken for EOF.
std::string readAll(FILE* f) {
    std::string out;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) out += static_cast<char>(c);
    return out;
}

TEST(StringListStream, WritesLinesAsStringLiterals) {
    test::FakeScene scene;
    test::Thing t(&scene, "a \"q\\\" b");
    StringListStream s(&scene);
    FILE* first = std::tmpfile();
    FILE* second = std::tmpfile();
    s.setOutputs(first, second);
    ASSERT_EQ(t.writeObject(s), 0);
    // No quote comes before C:\dir, so its backslash stays single; one comes before C:\x, so that
    // one doubles; two come before the last backslash, which stays single again.
    s.setLine("path C:\\dir \"C:\\x\" tail\\\n");
    s.writeLine();
    s.writeLine2();
    EXPECT_EQ(readAll(first),
              " \"begin Thing\",\n"
              "  \"name \\\"a \\\\\\\"q\\\\\\\" b\\\"\",\n" // only backslashes after an odd count of quotes double
              "  \"size 1.500000\",\n"
              " \"end Thing\",\n"
              " \"path C:\\dir \\\"C:\\\\x\\\" tail\\\",\n");
    // writeLine2 sends the same buffer unquoted, after one blank, with its own newline.
    EXPECT_EQ(readAll(second), " path C:\\dir \"C:\\x\" tail\\\n");
    s.setOutputs(stdout, stderr); // closes the two files
}

TEST(SceneStream, TypedReaders) {
    test::FakeScene scene;
    StringListStream s(&scene);
    const char* lines[] = {"on off 1 0 -7 word", "2.5 -1e3 .5 x", "0.1 0.2 0.3 0.4", nullptr};
    EXPECT_EQ(s.setInput(lines), 0);
    int32_t b = 99;
    EXPECT_EQ(s.readBool(b), 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(s.readBool(b), 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(s.readBool(b), 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(s.readBool(b), 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(s.readBool(b), 0);
    // A number is stored as it stands, not reduced to 0 or 1.
    EXPECT_EQ(b, -7);
    // The refused word leaves b alone but is still used up, so readVector3 starts at 2.5.
    EXPECT_EQ(s.readBool(b), -1);
    EXPECT_EQ(b, -7);
    struct V {
        double x = 0, y = 0, z = 0;
    } v;
    EXPECT_EQ(s.readVector3(v), 0);
    EXPECT_EQ(v.x, 2.5);
    EXPECT_EQ(v.y, -1000.0);
    EXPECT_EQ(v.z, 0.5);
    double d = 3;
    EXPECT_EQ(s.readDouble(d), -1);
    EXPECT_EQ(d, 3);
    float f[4] = {9, 9, 9, 9};
    EXPECT_EQ(s.readFloats(f, 3), 0);
    EXPECT_EQ(f[0], 0.1f);
    EXPECT_EQ(f[2], 0.3f);
    EXPECT_EQ(f[3], 9.0f); // n = 3 leaves the fourth value
    char token[8];
    EXPECT_EQ(s.readToken(token, sizeof token), 0);
    EXPECT_STREQ(token, "0.4");
    EXPECT_EQ(s.readDouble(d), -1); // the end of the input
}

TEST(SceneStream, WriteHexAndLineFormatting) {
    test::FakeScene scene;
    StringListStream s(&scene);
    const unsigned char bytes[] = {10, 255};
    s.writeHex(bytes, 2);
    EXPECT_STREQ(s.lineBuffer(), "0aff");
    // Zero bytes still replace the line, so the earlier "0aff" is gone.
    s.writeHex(bytes, 0);
    EXPECT_STREQ(s.lineBuffer(), "");
    std::vector<unsigned char> many(3000, 0xAB);
    s.writeHex(many.data(), 3000);
    // 3000 bytes would need 6000 digits; 4094 digits are 2047 whole bytes, so no byte is cut in
    // half.
    EXPECT_EQ(std::string(s.lineBuffer()).size(), 4094u); // what fits the line buffer
    s.setLine("translate %d ", 3);
    s.appendFixed(-0.0000004, 6);
    s.appendToLine(" %s\n", "x");
    EXPECT_STREQ(s.lineBuffer(), "translate 3 -0.000000 x\n");
    // "translate 3 " is 12 characters, "-0.000000" is 9 and " x\n" is 3, which makes 24.
    EXPECT_EQ(s.lineEnd(), s.lineBuffer() + 24);
    std::string huge(5000, 'h');
    EXPECT_EQ(s.setLine("%s", huge.c_str()), 4095);
}

} // namespace
} // namespace qx
