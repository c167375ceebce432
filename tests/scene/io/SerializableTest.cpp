/*
 * Checks the text that objects write as begin and end blocks, and how commands are read back from
 * such text. Things write to or read from a MemorySceneStream, whose object stack sets the
 * indentation when writing and the object addressed when reading. The reading tests cover skipped
 * words, failing handlers, the command loop and the message each stream keeps. The last test
 * covers quote escaping, which keeps a name readable between its quotes.
 */
#include "scene/io/Serializable.h"

#include "tests/scene/io/MemorySceneStream.h"
#include "tests/scene/member/FakeScene.h"

#include <gtest/gtest.h>

#include <string>

namespace qx {
namespace {

using test::FakeScene;
using test::MemorySceneStream;
using test::Thing;

// The stream starts with the scene on its stack, so the outer block is written at depth 1, its
// fields at 2 and the inner fields at 3. writeLine adds one line feed, and the second one in the
// expected text is the empty line.
TEST(WriteObject, NestedBlocksAreIndentedAndFollowedByEmptyLines) {
    FakeScene scene;
    Thing outer(&scene, "outer");
    Thing inner(&scene, "in \"q\" side");
    inner.size = -0.25;
    outer.children.push_back(&inner);
    MemorySceneStream s(&scene);
    ASSERT_EQ(outer.writeObject(s), 0);
    EXPECT_EQ(s.out, " begin Thing\n\n"
                     "  name \"outer\"\n\n"
                     "  size 1.500000\n\n"
                     "  begin Thing\n\n"
                     "   name \"in \\\"q\\\" side\"\n\n"
                     "   size -0.250000\n\n"
                     "  end Thing\n\n"
                     " end Thing\n\n");
    // A successful write pops what it pushed, so the depth is back where it started.
    EXPECT_EQ(s.depth(), 1);
}

// The handler's code 9 comes back unchanged. The Thing is not popped, so the depth stays 2 and no
// end line follows; a caller can't go on writing as if the block were closed.
TEST(WriteObject, AFailingWriteLeavesTheObjectOnTheStack) {
    FakeScene scene;
    Thing t(&scene, "t");
    t.writeFails = 9;
    MemorySceneStream s(&scene);
    EXPECT_EQ(t.writeObject(s), 9);
    EXPECT_EQ(s.depth(), 2);
    EXPECT_EQ(s.out.find("end"), std::string::npos);
}

// Reads one command for a fresh Thing from text; returns the result, and the reader message through msg.
struct CommandRun {
    int32_t result;
    std::string message;
    std::string name;
    double size;
    ReadCode code;
};

// The Thing itself is the top of the stream's stack here, without a scene below it. The message
// and name are copied into strings because the stream and the Thing end with this call.
CommandRun runOne(const std::string& text) {
    FakeScene scene;
    Thing t(&scene, "t");
    MemorySceneStream s(&t, text);
    int32_t r = t.processCommand(s);
    return {r, s.readerMessage(), t.name(), t.size, s.readerError().code()};
}

// Each word is followed by a blank, so a keyword can be appended directly.
std::string words(int n) {
    std::string out;
    for (int i = 1; i <= n; ++i) out += "w" + std::to_string(i) + " ";
    return out;
}

// Up to 99 unknown tokens are skipped with a warning that names the first one; the 100th fails the
// command, and the message then names that last token. A handler's failure replaces the warning of
// tokens skipped before it. Positions are the stream's read index less one, after the blank behind
// the token: "bogus " gives 6 - 1 = 5, and 100 words take 27 + 360 + 5 = 392 bytes, giving 391.
TEST(ProcessCommand, Recovery) {
    const std::string warnW1 =
        "Warning: Recovering from scene data error for command <<w1>> for class <<Thing>> at byte 2.";
    struct Case {
        const char* what;
        std::string text;
        int32_t result;
        std::string message;
        std::string name;
        ReadCode code = ReadCode::kOk; // a warning keeps kOk beside its text
    } cases[] = {
        {"a known keyword", "name \"n\"", 0, "", "n"},
        {"unknown word and two numbers, then a name line", "bogus 1 2\nname \"n\"", 0,
         "Warning: Recovering from scene data error for command <<bogus>> for class <<Thing>> at byte 5.", "n"},
        {"99 unknown tokens then a keyword", words(99) + "name \"n\"", 0, warnW1, "n"},
        {"100 unknown tokens", words(100) + "name \"n\"", -1,
         "Scene error: unknown command <<w100>> for class <<Thing>> at byte 391.", "t", ReadCode::kDamaged},
        {"a failing handler", "fail", 7, "Error processing scene command <<fail>> for class <<Thing>> at byte 3.", "t",
         ReadCode::kDamaged},
        {"a failing handler after skipped tokens", "w1 fail", 7,
         "Error processing scene command <<fail>> for class <<Thing>> at byte 6.", "t", ReadCode::kDamaged},
        {"the end marker", "**EndOfStream**", -3, "", "t"},
        {"the end of the input", "  # only a comment\n", 0, "", "t"},
        {"end with another class name", "end MaterialX", -1,
         "Error processing scene command <<end>> for class <<Thing>> at byte 12.", "t", ReadCode::kDamaged},
        {"a value that is no number", "size abc", -1,
         "Error processing scene command <<size>> for class <<Thing>> at byte 7.", "t", ReadCode::kDamaged},
    };
    // The name shows whether reading got as far as the name line: "n" if it did, "t" if the
    // command stopped earlier.
    for (const Case& c : cases) {
        CommandRun r = runOne(c.text);
        EXPECT_EQ(r.result, c.result) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(r.name, c.name) << c.what;
        EXPECT_EQ(r.code, c.code) << c.what;
    }
}

// The 250-character word alone nearly fills the message, so the class and byte number are lost,
// yet the command still succeeds.
TEST(ProcessCommand, TheReaderMessageIsCutAt255Characters) {
    std::string longWord(250, 'z');
    CommandRun r = runOne(longWord + " name \"n\"");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.message.size(), 255u);
    EXPECT_EQ(r.message.substr(0, 50), "Warning: Recovering from scene data error for comm");
}

// The end line pops the Thing that the loop pushed, which leaves only the scene. The size stays
// 4.5 because "size 9" belongs to whoever reads next.
TEST(ProcessCommand, TheCommandLoopReadsATreeAndStopsAtItsEndLine) {
    FakeScene scene;
    Thing t(&scene, "t");
    MemorySceneStream s(&scene, "name \"renamed\"\nsize 4.5\nend Thing\nsize 9\n");
    EXPECT_EQ(s.runCommandLoop(t), 0);
    EXPECT_EQ(std::string(t.name()), "renamed");
    EXPECT_EQ(t.size, 4.5);
    EXPECT_EQ(s.depth(), 1);
    EXPECT_EQ(s.in.substr(s.pos), "size 9\n"); // nothing after the end line was read
}

TEST(ProcessCommand, AnEmptyStackIsAnError) {
    FakeScene scene;
    MemorySceneStream s(&scene, "name x");
    // Removes the scene pushed by the constructor, so processTop finds no object to hand a command
    // to.
    s.pop();
    EXPECT_EQ(s.processTop(), -1);
    EXPECT_STREQ(s.readerMessage(), "Error processing command stack while loading scene.");
    EXPECT_EQ(s.readerError().code(), ReadCode::kDamaged);
}

// All three commands run before any message is checked: if the streams shared one message, the
// clean run would have wiped the other two.
TEST(ProcessCommand, EachStreamKeepsItsOwnReaderMessage) {
    FakeScene scene;
    Thing failed(&scene, "f");
    Thing warned(&scene, "w");
    Thing clean(&scene, "c");
    MemorySceneStream a(&failed, "fail");
    MemorySceneStream b(&warned, "bogus name \"n\"");
    MemorySceneStream c(&clean, "name \"n\"");
    EXPECT_EQ(failed.processCommand(a), 7);
    EXPECT_EQ(warned.processCommand(b), 0);
    EXPECT_EQ(clean.processCommand(c), 0);
    EXPECT_STREQ(a.readerMessage(), "Error processing scene command <<fail>> for class <<Thing>> at byte 3.");
    EXPECT_EQ(a.readerError().code(), ReadCode::kDamaged);
    EXPECT_STREQ(b.readerMessage(),
                 "Warning: Recovering from scene data error for command <<bogus>> for class <<Thing>> at byte 5.");
    EXPECT_EQ(b.readerError().code(), ReadCode::kOk);
    EXPECT_STREQ(c.readerMessage(), "");
    // The next command of a stream starts its message afresh.
    EXPECT_EQ(failed.processCommand(a), 0);
    // The input was used up by "fail", so this second call meets the end of the input, returns 0
    // and still clears the old error.
    EXPECT_STREQ(a.readerMessage(), "");
}

// Escaping works in place in 256 bytes, which leaves 255 characters. With 253 x's and a quote, the
// escaped pair just fits (253 + 2 = 255); with 254 it would need 256, so the pair is dropped
// whole.
TEST(EscapeQuotes, Table) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a\"b", "a\\\"b"},
        {"\"\"", "\\\"\\\""},
        {"a\\\"b", "a\\\\\"b"}, // a backslash before a quote stays, and the quote is escaped
        {"dir\\", "dir"},       // a trailing backslash would escape the closing quote
        {"dir\\\\", "dir"},
        {"a\\b", "a\\b"},                                      // other backslashes are ordinary characters
        {std::string(254, 'x') + "\"", std::string(254, 'x')}, // no lone backslash at the cut
        {std::string(253, 'x') + "\"", std::string(253, 'x') + "\\\""},
        {std::string(300, 'y'), std::string(255, 'y')},
    };
    for (const Case& c : cases) {
        char buffer[256];
        // This copy already cuts the 300 y's to 255, so escapeQuotes gets a full buffer with
        // nothing to escape.
        std::snprintf(buffer, sizeof buffer, "%s", c.in.c_str());
        escapeQuotes(buffer);
        EXPECT_EQ(std::string(buffer), c.out) << c.in;
    }
}

} // namespace
} // namespace qx
