/*
 * Checks the scene text of a ProfileT: what is written, what is read back, and how damaged or
 * oversized input is met. Most tests write a profile into a memory stream, drop the block's begin
 * line and let the command loop read the remaining lines into a second profile, which must then
 * hold the same values or write the same text. Two helpers repeat the trip through a file and a
 * host handle. The last tests go on from reading to getCurves, so that glyphs which came from text
 * are also laid out and flattened.
 */
#include "shapes/text/ProfileT.h"

#include "scene/doc/SceneX.h"
#include "scene/io/DiskFile.h"
#include "scene/io/FileSceneStream.h"
#include "scene/io/HandleSceneStream.h"
#include "scene/io/SceneStream.h"
#include "scene/io/Serializable.h"
#include "scene/member/MemberClassTable.h"
#include "shapes/ShapeClasses.h"
#include "tests/scene/io/FakeHostHandles.h"
#include "tests/scene/io/MemorySceneStream.h"
#include "tests/scene/io/TempDir.h"
#include "tests/scene/member/FakeScene.h"
#include "tests/shapes/fonts/FontTestSupport.h"
#include "tests/shapes/text/TextTestSupport.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace qx {
namespace {

using test::FakeScene;
using test::MemorySceneStream;
using test::squareGlyph;

// Without a default font a new profile has no glyph data, so the golden texts hold just what a
// test puts in.
class ProfileTText : public test::NoDefaultFont {};

std::string writeText(Serializable& object) {
    MemorySceneStream out(nullptr);
    out.pop();
    EXPECT_EQ(object.writeObject(out), 0);
    return out.out;
}

// Reads the lines of a block body (after its "begin" line) into object; the command loop's result, and the
// stream's reader message into message when one is given.
int32_t readBody(Serializable& object, const std::string& body, std::string* message = nullptr) {
    MemorySceneStream in(nullptr, body);
    const int32_t r = in.runCommandLoop(object);
    if (message != nullptr) *message = in.readerMessage();
    return r;
}

std::string bodyOf(const std::string& block) {
    // The empty line after "begin" stays in the result, and the reader has to pass over it. Text
    // without a line break comes back whole, since npos + 1 wraps round to 0.
    return block.substr(block.find('\n') + 1);
}

TEST_F(ProfileTText, GoldenWithoutFont) {
    FakeScene scene;
    ProfileT p(&scene, "profile1");
    p.setText("AB\nD");
    p.setJustify(2);
    // Kerning is written in runs of at most ten, so 23 values give two full runs and a short one
    // of three. Multiples of 0.25 are exact in six decimals, which lets the second writing match
    // the first to the letter.
    std::vector<double> kerning(23);
    for (int32_t i = 0; i < 23; ++i) kerning[static_cast<size_t>(i)] = i * 0.25;
    p.setKerning(kerning.data(), 23);
    std::string golden = "begin ProfileT\n\n"
                         " name \"profile1\"\n\n"
                         " text \"AB\\nD\"\n\n"
                         " kerningLen 23\n\n";
    for (int32_t start : {0, 10, 20}) {
        const int32_t n = start == 20 ? 3 : 10;
        // Each run names its first index and its length: "0 10", "10 10" and "20 3".
        golden += " kerning " + std::to_string(start) + " " + std::to_string(n) + " \n";
        for (int32_t i = start; i < start + n; ++i) {
            char value[32];
            std::snprintf(value, sizeof value, "%.6f", i * 0.25);
            // A value normally ends its own line; the very last one, index 22, also ends the whole
            // command and is followed by an empty line.
            golden += std::string(" ") + value + (i == 22 ? "\n\n" : " \n");
        }
    }
    golden += " justify \"right\"\n\n"
              " textParms 1.200000 0.000000\n\n"
              "end ProfileT\n\n";
    EXPECT_EQ(writeText(p), golden);

    // The name "x" must give way to the "profile1" in the text, or the comparison of the whole
    // block at the end fails.
    ProfileT again(&scene, "x");
    std::string why;
    ASSERT_EQ(readBody(again, bodyOf(golden), &why), 0) << why;
    EXPECT_STREQ(again.text(), "AB\nD");
    EXPECT_EQ(again.kerningCount(), 23);
    EXPECT_EQ(again.justify(), 2);
    EXPECT_EQ(writeText(again), golden);
}

TEST_F(ProfileTText, GoldenGlyphLines) {
    FakeScene scene;
    ProfileT p(&scene, "profile1");
    p.setFontName("Times New Roman.ttf");
    p.setFontFlags(3);
    p.setFontMetrics(100, 90);
    squareGlyph(p, 'A', 60, 10);
    p.setEMWidth(80);
    // No text was set, so no text line is expected, unlike an empty text, which is written as
    // empty quotes. The justify and textParms values are those of a new profile.
    std::string golden = "begin ProfileT\n\n"
                         " name \"profile1\"\n\n"
                         " justify \"center\"\n\n"
                         " textParms 1.200000 0.000000\n\n"
                         " fontName \"Times New Roman.ttf\" 3\n\n"
                         " fontParms 100.000000 90.000000\n\n"
                         " fontPSize 100.000000\n\n";
    // A profile with a font writes a line for all 256 codes, also for those without an outline, so
    // the reader gets the complete table.
    for (int32_t code = 0; code < 256; ++code) {
        if (code != 'A') {
            golden += " ip " + std::to_string(code) + " 0.000000 0.000000 0\n\n";
            continue;
        }
        // The ip line gives the code, the advance of 60 and, last, one contour; cc says that the
        // contour is closed and has one segment; the c line ends with the number of points,
        // matched by p 0 to p 3.
        golden += " ip 65 60.000000 0.000000 1\n\n"
                  " cc 1 1\n\n"
                  " c 4 0 4\n\n"
                  " p 0 0.000000 0.000000\n\n"
                  " p 1 10.000000 0.000000\n\n"
                  " p 2 10.000000 10.000000\n\n"
                  " p 3 0.000000 10.000000\n\n";
    }
    golden += " eMWidth 80.000000\n\n"
              "end ProfileT\n\n";
    EXPECT_EQ(writeText(p), golden);

    ProfileT again(&scene, "x");
    std::string why;
    ASSERT_EQ(readBody(again, bodyOf(golden), &why), 0) << why;
    EXPECT_STREQ(again.fontName(), "Times New Roman.ttf"); // a blank no longer cuts the name
    EXPECT_EQ(again.fontFlags(), 3);
    EXPECT_EQ(writeText(again), golden);
}

TEST_F(ProfileTText, TextAndFontNamesSurviveTheRoundTrip) {
    // The path C:\new\table shows why backslashes are doubled: written as they are, its \n and \t
    // would read back as a line break and a tab. A backslash at the very end becomes \134, its
    // octal code (64 + 24 + 4 = 92), so that none stands directly before the closing quote.
    struct Case {
        const char* text;
        const char* written; // between the quotes
    } cases[] = {
        {"AB\nD", "AB\\nD"},
        {"tab\there\r\n", "tab\\there\\r\\n"},
        {"say \"hi\" now", "say \\\"hi\\\" now"},
        {"C:\\new\\table", "C:\\\\new\\\\table"},
        {"ends in \\", "ends in \\134"},
        {"quote after backslash \\\"", "quote after backslash \\\\\\\""},
        {"\"", "\\\""},
        {"", ""},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        FakeScene scene;
        ProfileT p(&scene, "profile1");
        p.setText(c.text);
        p.setFontName(c.text);
        const std::string block = writeText(p);
        // The closing quote and line break belong to the search, so text written beyond the
        // expected form makes it fail. The font name goes through the same escapes and is followed
        // by the flags of a new profile, -1.
        EXPECT_NE(block.find(std::string(" text \"") + c.written + "\"\n"), std::string::npos) << c.text;
        EXPECT_NE(block.find(std::string(" fontName \"") + c.written + "\" -1\n"), std::string::npos) << c.text;
        ProfileT again(&scene, "x");
        ASSERT_EQ(readBody(again, bodyOf(block)), 0) << c.text;
        EXPECT_STREQ(again.text(), c.text);
        EXPECT_STREQ(again.fontName(), c.text);
    });
}

TEST_F(ProfileTText, UnquotedAndUnknownEscapesReadAsBefore) {
    FakeScene scene;
    ProfileT p(&scene, "profile1");
    // \x and \1 are kept as they stand, backslash included, and a font name without quotes is
    // still accepted.
    ASSERT_EQ(readBody(p, "text \"C:\\x\\1\"\nfontName Arial.ttf 2\nend ProfileT\n"), 0);
    EXPECT_STREQ(p.text(), "C:\\x\\1");
    EXPECT_STREQ(p.fontName(), "Arial.ttf");
    EXPECT_EQ(p.fontFlags(), 2);
    // The word of the next command stands where the flags should be. Reading still succeeds, and
    // the flags drop to -1 rather than keeping the 2 from the line before.
    ASSERT_EQ(readBody(p, "fontName Arial.ttf justify \"left\"\nend ProfileT\n"), 0);
    EXPECT_EQ(p.fontFlags(), -1); // the flags could not be read
}

// The text written by one stream and read back by the same kind of stream.
std::string throughFile(const char* text) {
    test::TempDir dir;
    const std::string path = dir.file("scene.txt");
    FakeScene scene;
    ProfileT p(&scene, "profile1");
    p.setText(text);
    {
        // Stream and file live in a scope of their own: at its end the stream goes first, then the
        // file it writes to, and both are gone before the path is opened for reading.
        DiskFile out(path.c_str());
        EXPECT_EQ(out.create(), 0);
        FileSceneStream s(&scene);
        EXPECT_EQ(s.setOutput(&out), 0);
        EXPECT_EQ(p.writeObject(s), 0);
    }
    DiskFile in(path.c_str());
    EXPECT_EQ(in.openRead(), 0);
    ProfileT copy(&scene, "copy");
    FileSceneStream r(&scene);
    EXPECT_EQ(r.setInput(&in), 0);
    char token[256];
    // The command loop expects to start inside the block, so the two words of the begin line are
    // taken off by hand; the memory tests use bodyOf for that.
    EXPECT_EQ(r.readToken(token, sizeof token), 0); // begin
    EXPECT_EQ(r.readToken(token, sizeof token), 0); // ProfileT
    EXPECT_EQ(r.runCommandLoop(copy), 0);
    // A std::string must not be built from a null pointer; the substitute makes a lost text show
    // up as a plain mismatch.
    return copy.text() != nullptr ? copy.text() : "(none)";
}

std::string throughHandle(const char* text) {
    test::FakeHostHandles host;
    HostHandle h = host.make(100);
    FakeScene scene;
    ProfileT p(&scene, "profile1");
    p.setText(text);
    {
        HandleSceneStream s(&scene, host);
        EXPECT_EQ(s.setOutput(h, 8), 0);
        EXPECT_EQ(p.writeObject(s), 0);
        // The writer is ended explicitly before a second stream opens the same handle, with the
        // same 8 as its second argument.
        s.finish();
    }
    ProfileT copy(&scene, "copy");
    HandleSceneStream r(&scene, host);
    EXPECT_EQ(r.setInput(h, 8), 0);
    char token[256];
    EXPECT_EQ(r.readToken(token, sizeof token), 0);
    EXPECT_EQ(r.readToken(token, sizeof token), 0);
    EXPECT_EQ(r.runCommandLoop(copy), 0);
    return copy.text() != nullptr ? copy.text() : "(none)";
}

TEST_F(ProfileTText, EscapedTextThroughFileAndHandleStreams) {
    for (const char* text : {"AB\nD", "say \"hi\"", "C:\\new\\table", "ends in \\", "\\\"", "tab\tcr\r"}) {
        EXPECT_EQ(throughFile(text), text);
        EXPECT_EQ(throughHandle(text), text);
    }
}

// The escaped text may take 4085 bytes of the line; a longer one is cut where a whole character ends, and the block
// is still closed so that everything written after it stays outside it.
TEST_F(ProfileTText, TooLongTextIsCutAndTheBlockStaysClosed) {
    // An escape counts with its full written length and is kept or dropped as a whole. 4084
    // letters and a line break need 4084 + 2 = 4086 bytes, so the break goes. A final backslash
    // takes the four bytes of \134: after 4081 letters it just fits at 4085, after 4082 it does
    // not.
    struct Case {
        std::string text;
        std::string kept;
    } cases[] = {
        {std::string(4085, 'a'), std::string(4085, 'a')},
        {std::string(4086, 'a'), std::string(4085, 'a')},
        {std::string(4084, 'a') + "\n", std::string(4084, 'a')},
        {std::string(4081, 'a') + "\\", std::string(4081, 'a') + "\\"},
        {std::string(4082, 'a') + "\\", std::string(4082, 'a')},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        FakeScene scene;
        ProfileT p(&scene, "profile1");
        p.setText(c.text.c_str());
        const std::string block = writeText(p);
        // The closing line and its empty line are exactly 14 characters, so this compares the very
        // end of the block.
        EXPECT_EQ(block.substr(block.size() - 14), "end ProfileT\n\n") << c.text.size();
        ProfileT again(&scene, "x");
        ASSERT_EQ(readBody(again, bodyOf(block)), 0);
        EXPECT_EQ(std::string(again.text()), c.kept) << c.text.size();
    });
}

TEST_F(ProfileTText, ReadingEdges) {
    // Counts and numbers that make no sense stop the reading with an error, whereas contour,
    // segment and point lines that follow no glyph are skipped and the rest of the block is read.
    struct Case {
        const char* what;
        const char* body;
        int32_t result; // 0 or failing
    } cases[] = {
        {"unknown justify word", "justify \"middle\"\nend ProfileT\n", -1},
        {"negative kerning count", "kerningLen -1\nend ProfileT\n", -1},
        {"huge kerning count", "kerningLen 100000000\nend ProfileT\n", -1},
        {"kerning number missing", "kerningLen 2\nkerning 0 2 0.5 x\nend ProfileT\n", -1},
        {"segment of too many points", "ip 65 1 0 1\ncc 1 1\nc 0 0 70000\nend ProfileT\n", -1},
        {"negative contour count", "ip 65 1 0 -1\nend ProfileT\n", -1},
        {"bad glyph number", "ip 65 x 0 1\nend ProfileT\n", -1},
        {"lines without their glyph are ignored", "cc 1 1\nc 0 0 2\np 0 1 1\nend ProfileT\n", 0},
    };
    for (const Case& c : cases) {
        FakeScene scene;
        ProfileT p(&scene, "profile1");
        const int32_t r = readBody(p, c.body);
        // Any failing code is folded into -1; the cases tell failure from success and do not pin
        // the particular code.
        EXPECT_EQ(r != 0 ? -1 : 0, c.result) << c.what;
    }

    FakeScene scene;
    ProfileT p(&scene, "profile1");
    // "kerningLength" is accepted as well as "kerningLen". The run starts at index 1 of two, so
    // just its first value has a place, but all three must be read for the next line to be found.
    // Point 3 lies past a segment of three points, 0 to 2, and is dropped. Code 300 is outside the
    // table, so its contour is added to "A", which ends with two although its line announced one.
    ASSERT_EQ(readBody(p, "kerningLength 2\nkerning 1 3 0.5 0.75 1\n"
                          "ip 65 60 1 1\ncc 1 1\nc 4 0 3\np 0 1 2\np 1 3 4\np 2 5 6\np 3 7 8\n"
                          "ip 300 9 9 1\ncc 0 1\nc 0 2 2\np 1 9 9\n"
                          "end ProfileT\n"),
              0);
    EXPECT_EQ(p.kerningCount(), 2);
    EXPECT_EQ(p.kerningAt(1), 0.5); // the values past the count are dropped
    EXPECT_EQ(p.advance('A'), 60);  // code 300 changed nothing ...
    const InputProfile2& a = p.glyph('A');
    ASSERT_EQ(a.curveCount(), 2); // ... and its lines went to the glyph before it
    EXPECT_EQ(a.curve(0).segment(0).point(2), Point2(5, 6));
    EXPECT_FALSE(a.curve(1).hasFlags(CompositeCurve2::kClosed));
    EXPECT_EQ(a.curve(1).segment(0).type(), Curve2::kBezier);
    EXPECT_EQ(a.curve(1).segment(0).point(1), Point2(9, 9));
}

// Glyph points from scene text are bounded per profile: damaged text cannot make a profile of any size.
TEST_F(ProfileTText, GlyphPointsAreBounded) {
    FakeScene scene;
    ProfileT p(&scene, "profile1");
    std::string body = "ip 65 1 0 1\ncc 1 1\n";
    // Each short line claims a full segment of points without giving any of them, so a small text
    // could ask for a great deal of memory. The loop runs while n is still equal to the limit,
    // which makes the total pass it: with room for four such segments it would write five.
    for (int64_t n = 0; n <= ProfileT::kMaxGlyphPoints; n += ProfileT::kMaxSegmentPoints) body += "c 0 0 65536\n";
    EXPECT_NE(readBody(p, body + "end ProfileT\n"), 0);
}

// A glyph size of millions of percent read from scene text lays out and flattens into outlines of a bounded size
// (found by fuzzing: 758000000 percent made every curve refine into a hundred thousand points).
TEST_F(ProfileTText, OutsizedGlyphSizeFlattensToBoundedOutlines) {
    // The bounds apply to both letters of "AA" together.
    struct Case {
        const char* size;
        int32_t minVertices, maxVertices;
    } cases[] = {
        {"100", 4, 200},          // the arch of a sane glyph: a few dozen points
        {"758000000", 4, 20000},  // still refining at the bound, stopped there
    };
    test::eachCase(cases, [&](const Case& c) {
        FakeScene scene;
        ProfileT p(&scene, "profile1");
        // The glyph is an arch: a curve from (0, 0) past (30, 70) to (60, 0), then a straight
        // segment back to the start. The curve is what gets refined, and the more so the larger
        // the glyph size.
        const std::string body = std::string("text \"AA\"\nfontPSize ") + c.size +
                                 "\nip 65 60 2 1\ncc 1 2\n"
                                 "c 2 2 3\np 0 0 0\np 1 30 70\np 2 60 0\n"
                                 "c 2 0 2\np 0 60 0\np 1 0 0\nend ProfileT\n";
        std::string why;
        ASSERT_EQ(readBody(p, body, &why), 0) << why;
        // Two different steps, so the second pass has to flatten again and cannot be answered from
        // the stored outlines.
        for (double step : {0.5, 2.0}) {
            const PolyMesh2* outlines = p.getCurves(step, 20, nullptr);
            ASSERT_NE(outlines, nullptr);
            EXPECT_EQ(outlines->polygonCount(), 2);
            EXPECT_GE(outlines->vertexCount(), c.minVertices);
            EXPECT_LE(outlines->vertexCount(), c.maxVertices);
        }
    });
}

// A scene written with a font reads back the same where the font file does not exist: the glyphs come from the text.
TEST_F(ProfileTText, ReadWithoutTheFontGivesTheSameOutlines) {
    const std::string path = installedFont("dejavu/DejaVuSans.ttf");
    if (path.empty()) GTEST_FAIL() << kMissingDejaVu;
    resetMemberClasses();
    registerShapeClasses();
    SceneX scene;
    auto* p = new ProfileT(&scene, "Title");
    ASSERT_EQ(p->setFont(path.c_str(), -1), 0);
    // The line break, quotes and backslash send the text through the escapes on the way out and
    // back.
    p->setText("Hello World\n\"Quoted\" \\ text");
    const double kerning[] = {0, 0.1, -0.05};
    p->setKerning(kerning, 3);
    MemorySceneStream out(nullptr);
    out.pop();
    ASSERT_EQ(scene.writeObject(out), 0);

    // From here a new profile finds no default font to load, so whatever glyphs the read profile
    // has must come from the text.
    setDefaultFontPath("/nonexistent/DejaVuSans.ttf");
    MemorySceneStream in(nullptr, bodyOf(out.out));
    in.pop();
    std::unique_ptr<SceneX> read(readSceneFromStream(in));
    ASSERT_TRUE(read) << in.readerMessage();
    ASSERT_EQ(read->profileCount(), 1);
    auto* q = static_cast<ProfileT*>(read->profile(0));
    ASSERT_STREQ(q->className(), "ProfileT");
    EXPECT_STREQ(q->text(), p->text());
    EXPECT_STREQ(q->fontName(), "DejaVuSans.ttf");

    MemorySceneStream again(nullptr);
    again.pop();
    ASSERT_EQ(read->writeObject(again), 0);
    // Numbers already rounded to six decimals are written the same again, so the second text must
    // match the first exactly, glyph table included.
    EXPECT_EQ(again.out, out.out);

    const PolyMesh2* a = p->getCurves(0.25, 20, nullptr);
    const PolyMesh2* b = q->getCurves(0.25, 20, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The loop below walks both meshes with one index, so equal counts have to be certain before
    // it starts.
    ASSERT_EQ(a->polygonCount(), b->polygonCount());
    ASSERT_EQ(a->vertexCount(), b->vertexCount());
    // Guards against two empty or nearly empty meshes passing as equal.
    EXPECT_GT(a->polygonCount(), 20);
    // A written number is off by up to 0.0000005, and the errors of the advances add up along a
    // line: the 14 before the last letter of the second line can make 0.000007, which is why the
    // bound is 0.00001 and not one millionth.
    double worst = 0;
    for (int32_t i = 0; i < a->vertexCount(); ++i) {
        worst = std::max(worst, std::fabs(a->getVertex(i).x - b->getVertex(i).x));
        worst = std::max(worst, std::fabs(a->getVertex(i).y - b->getVertex(i).y));
    }
    EXPECT_LT(worst, 1e-5); // six decimals in the text
    resetMemberClasses();
}

} // namespace
} // namespace qx
