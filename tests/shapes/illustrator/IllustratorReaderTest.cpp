// The reader without a scene: file checks, lines, layers and tokens, then the operators into records and curves.
#include "shapes/illustrator/IllustratorReader.h"
#include "tests/shapes/illustrator/IllustratorTestSupport.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace qx {
namespace {

using testing::aiFile;
using testing::MemoryRead;
using testing::ReadOptions;

std::string number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Each curve as its segments: "L" or "B" and the points, segments joined by " ", curves by " / ".
std::string curvesText(const AiArtworkProfile& p) {
    std::string out;
    for (const CompositeCurve2& c : p.curves) {
        if (!out.empty()) out += " / ";
        for (int32_t i = 0; i < c.segmentCount(); ++i) {
            const Curve2& s = c.segment(i);
            if (i > 0) out += " ";
            out += s.type() == Curve2::kBezier ? "B" : "L";
            for (int32_t k = 0; k < s.pointCount(); ++k) out += " " + number(s.point(k).x) + "," + number(s.point(k).y);
        }
    }
    return out;
}

// Every record as "name <profile name> F|- curve count", joined by "; ".
std::string recordsText(const MemoryRead& r) {
    // The record's name and its artwork's name are printed side by side because they can differ:
    // the artwork keeps its Input name, while the record is renamed when it is finished as an
    // object, a group or a layer. "Input 1 <Input 1>" therefore marks a record that was never
    // finished.
    std::string out;
    for (size_t i = 0; i < r.reader.profiles().size(); ++i) {
        const AiArtworkProfile& p = r.profileOf(i);
        if (!out.empty()) out += "; ";
        out += std::string(r.reader.profiles()[i].name) + " <" + p.name + "> " + (p.filled ? "F " : "- ") +
               std::to_string(p.curves.size());
    }
    return out;
}

// Neither shape carries a paint operator: a test appends one and so chooses between filled,
// stroked and unpainted. Neither returns to its first point, so the square reads as four points
// and the triangle as three.
const char kSquare[] = "0 0 m\n10 0 L\n10 10 L\n0 10 L\n";
const char kTriangle[] = "20 0 m\n30 0 l\n25 8 l\n";

std::string square(const char* paint) {
    return std::string(kSquare) + paint + "\n";
}

// ---- File and line structure ----

TEST(IllustratorReader, RefusesWhatIsNotUsableArtwork) {
    // The table also fixes the order of the checks. The PDF text has a setup end and still fails
    // on its header, while a bare header passes that test and fails for the missing setup end. The
    // last case holds no path at all and is still a good read.
    struct Case {
        const char* what;
        std::string text;
        ReadCode code;
        const char* reason;
    } cases[] = {
        {"usable", aiFile(square("f")), ReadCode::kOk, ""},
        {"blank line before the header", "\n" + aiFile(square("f")), ReadCode::kUnknownFormat,
         "art.ai does not begin with \"%!PS-Adobe\": it is no artwork read here."},
        {"no setup end", "%!PS-Adobe-3.0\n%%EndProlog\n0 0 m\n", ReadCode::kTruncated,
         "art.ai: the artwork ends before \"%%EndSetup\"."},
        {"empty", "", ReadCode::kUnknownFormat,
         "art.ai does not begin with \"%!PS-Adobe\": it is no artwork read here."},
        {"header only", "%!PS-Adobe", ReadCode::kTruncated, "art.ai: the artwork ends before \"%%EndSetup\"."},
        {"pdf based", "%PDF-1.4\n%%EndSetup\n", ReadCode::kUnknownFormat,
         "art.ai does not begin with \"%!PS-Adobe\": it is no artwork read here."},
        {"later version", "%!PS-Adobe-3.1 EPSF-3.0\n%AI9_PrintingDataBegin\n%%EndSetup\n" + square("f"),
         ReadCode::kUnsupported, "art.ai: artwork of version 9; only version 8 and earlier are read."},
        {"later version, two digits", "%!PS-Adobe-3.0\n%AI12_BuildNumber: 1\n%%EndSetup\n", ReadCode::kUnsupported,
         "art.ai: artwork of version 12; only version 8 and earlier are read."},
        {"version 8 comments pass", "%!PS-Adobe-3.0\n%%AI8_CreatorVersion: 8.0.1\n%AI5_FileFormat 4.0\n%%EndSetup\n",
         ReadCode::kOk, ""},
    };
    for (const Case& c : cases) {
        MemoryRead r(c.text);
        EXPECT_EQ(r.reader.error().code(), c.code) << c.what;
        EXPECT_STREQ(r.reader.error().text(), c.reason) << c.what;
        EXPECT_EQ(r.ok, c.code == ReadCode::kOk) << c.what;
    }
}

TEST(IllustratorReader, FileThatCannotBeOpenedSaysWhy) {
    IllustratorReader reader(nullptr);
    reader.setFile("/nonexistent/art.ai");
    EXPECT_FALSE(reader.parse(false, nullptr, false, false));
    EXPECT_EQ(reader.error().code(), ReadCode::kCannotOpen);
    EXPECT_STREQ(reader.error().text(), "/nonexistent/art.ai cannot be opened as a regular file.");
}

TEST(IllustratorReader, LinesAndTrailer) {
    const std::string pad(250, ' ');
    // Two cases cut 14 characters off aiFile(""), which must be exactly its page trailer; a change
    // to that helper's ending has to be followed here. In the case without a final line break the
    // "f" is not seen, so the path is not turned into a curve: the record keeps its Input name
    // with 0 curves, yet the read succeeds.
    struct Case {
        const char* what;
        std::string text;
        const char* records;
    } cases[] = {
        {"no page trailer: read to the end", std::string(aiFile("")).substr(0, aiFile("").size() - 14) + square("f"),
         "Object 1 <Input 1> F 1"},
        {"nothing after the page trailer is read", aiFile(square("f")) + square("f"), "Object 1 <Input 1> F 1"},
        {"a last line without a break is not taken",
         std::string(aiFile("")).substr(0, aiFile("").size() - 14) + kSquare + "f", "Input 1 <Input 1> - 0"},
        {"carriage returns alone end lines", "%!PS-Adobe-3.0\r%%EndSetup\r0 0 m\r5 0 l\r5 5 l\rf\r",
         "Object 1 <Input 1> F 1"},
        // 259 characters end in "m", the 41 after them on the same line are the next line.
        {"a line of 300 is read as 259 and 41",
         aiFile(pad.substr(0, 254) + "0 0 m" + std::string(35, ' ') + "10 0 l\n10 10 l\nf\n"),
         "Object 1 <Input 1> F 1"},
    };
    for (const Case& c : cases) {
        MemoryRead r(c.text);
        EXPECT_TRUE(r.ok) << c.what;
        EXPECT_EQ(recordsText(r), c.records) << c.what;
    }
    // Reads the long-line case again to see its points, since a curve count of 1 would not show a
    // lost operand. The index 4 is tied to the order of the table. The three points show that "0 0
    // m" and "10 0 l" acted as two lines.
    MemoryRead split(cases[4].text);
    ASSERT_EQ(split.reader.artwork().size(), 1u);
    EXPECT_EQ(curvesText(split.reader.artwork()[0]), "L 0,0 10,0 10,10");
}

TEST(IllustratorReader, TokensAndOperands) {
    // In the out-of-range case 1e39 exceeds the largest float, about 3.4e38, and becomes 0, as do
    // -1e300, nan, inf and abc; the 5 after abc is still read, which gives the last point 0,5. In
    // the commented-out case the moveto is gone, so the linetos have no current point to start
    // from and no curve results.
    struct Case {
        const char* what;
        const char* body;
        const char* curves;
    } cases[] = {
        {"blanks and tabs between tokens count once", "0   0 \t m\n10    0   l\n10 10 l\nf\n", "L 0,0 10,0 10,10"},
        {"three-letter operators are ignored", "0 0 m\n10 0 l\n5 5 XXX\n10 10 l\nf\n", "L 0,0 10,0 10,10"},
        // Lines with too few operands do nothing rather than reuse numbers of earlier lines.
        {"too few operands", "0 0 m\n10 0 l\n7 l\n1 2 3 c\n10 10 l\nf\n", "L 0,0 10,0 10,10"},
        {"signs and exponents", "-1.5 +2 m\n1e1 0 l\n.5 -.25 l\nf\n", "L -1.5,2 10,0 0.5,-0.25"},
        {"numbers beyond float range and words read as 0", "0 0 m\n1e39 -1e300 l\nnan inf l\nabc 5 l\nf\n",
         "L 0,0 0,0 0,0 0,5"},
        {"commented-out coordinates drop the path's lines", "%0 0 m\n10 0 l\n10 10 l\nf\n", ""},
        {"crop marks are ignored", "%AI3_BeginCrops\n0 0 m\n9 9 l\nS\n%AI3_EndCrops\n0 0 m\n10 0 l\n10 10 l\nf\n",
         "L 0,0 10,0 10,10"},
    };
    for (const Case& c : cases) {
        MemoryRead r(aiFile(c.body));
        // An empty text stands both for no artwork and for artwork without curves. back() must not
        // be called on an empty list, hence the test first.
        std::string curves = r.reader.artwork().empty() ? "" : curvesText(r.reader.artwork().back());
        EXPECT_EQ(curves, c.curves) << c.what;
    }
}

TEST(IllustratorReader, UnescapesPostScriptNames) {
    // Three octal digits make one byte: \351 is 3*64 + 5*8 + 1 = 233, or 0xE9, and \777 is 511,
    // which leaves 255. Where no full escape follows, only the backslash goes and the characters
    // behind it stay. Double quotes become single ones, escaped or not.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Caf\\351", "Caf\xE9"},
        {"say \\\"hi\\\"", "say 'hi'"},
        {"a \"quoted\" word", "a 'quoted' word"},
        {"\\(paren\\)", "(paren)"},
        {"back\\\\slash", "back\\slash"},
        {"ends in a backslash\\", "ends in a backslash"},
        {"\\38", "38"},    // 8 is no octal digit
        {"\\12", "12"},    // too short for an octal escape
        {"\\777", "\xFF"}, // modulo 256
        {"", ""},
    };
    for (const Case& c : cases) {
        // The function rewrites the text in place, so each literal is copied to a writable buffer
        // first. It holds 63 characters and the terminator; a longer case needs a larger one.
        char text[64];
        std::strcpy(text, c.in);
        unescapePostScriptString(text);
        EXPECT_STREQ(text, c.out) << c.in;
    }
}

// ---- Layers ----

std::string layer(const char* visible, const char* nameLine, const std::string& art) {
    // The first number of the "Lb" line is the visibility, 0 for a hidden layer; the rest is the
    // same for each layer built here. `nameLine` is a whole line with its "Ln", so tests can pass
    // malformed ones. `art`, unless empty, has to end in a line break, or the "LB" would run into
    // its last line.
    return std::string("%AI5_BeginLayer\n") + visible + " 1 1 1 0 0 0 79 128 255 0 50 Lb\n" + nameLine + "\n" + art +
           "LB\n%AI5_EndLayer--\n";
}

TEST(IllustratorReader, Layers) {
    // Logo holds a filled square and a stroked triangle, Back one filled square. As layers that is
    // two records, Logo being filled because one filled path is enough; otherwise it is three
    // objects. Asked for Back alone, the reader gives it Input 1: skipped layers, like hidden
    // ones, use up no number.
    const std::string twoLayers =
        layer("1", "(Logo) Ln", square("f") + kTriangle + "S\n") + layer("1", "(Back) Ln", square("f"));
    struct Case {
        const char* what;
        std::string body;
        ReadOptions options;
        const char* records;
    } cases[] = {
        {"each layer one profile", twoLayers, {true}, "Logo <Input 1> F 2; Back <Input 2> F 1"},
        {"outside layer mode each path its object",
         twoLayers,
         {},
         "Object 1 <Input 1> F 1; Object 2 <Input 2> - 1; Object 3 <Input 3> F 1"},
        {"a wanted layer alone", twoLayers, {true, "Back"}, "Back <Input 1> F 1"},
        {"a hidden layer is skipped",
         layer("0", "(Hidden) Ln", square("f")) + layer("1", "(Shown) Ln", kTriangle + std::string("S\n")),
         {true},
         "Shown <Input 1> - 1"},
        {"a hidden layer is skipped outside layer mode too", layer("0", "(Hidden) Ln", square("f")), {}, ""},
        // Had it been one, the second layer's filled flag would have been cleared.
        {"a layer comment followed by more text is not one",
         layer("1", "(A) Ln", square("f")) + "%AI5_BeginLayer extra\n1 Lb\n(B) Ln\n" + kTriangle + "S\n" +
             "%AI5_EndLayer--\n",
         {true},
         "A <Input 1> F 1; B <Input 2> F 1"},
        {"a layer that holds no path still gives its record",
         layer("1", "(Empty) Ln", ""),
         {true},
         "Empty <Input 1> - 0"},
    };
    for (const Case& c : cases) {
        MemoryRead r(aiFile(c.body), nullptr, c.options);
        EXPECT_TRUE(r.ok) << c.what;
        EXPECT_EQ(recordsText(r), c.records) << c.what;
    }
}

TEST(IllustratorReader, LayerNamesFromOddLines) {
    // The name is what lies between the parentheses, unescaped; a line without them gives an empty
    // name and the layer is still read. In "(abc\) Ln" the parenthesis closes the name in spite of
    // the backslash, which is then dropped.
    struct Case {
        const char* nameLine;
        const char* layer;
    } cases[] = {
        {"(Caf\\351 \\\"Bar\\\") Ln", "Caf\xE9 'Bar'"},
        {"Ln", ""},
        {"x Ln", ""},
        {"(a) Ln", "a"},
        {"(abc\\) Ln", "abc"},
        {"() Ln", ""},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        MemoryRead r(aiFile(layer("1", c.nameLine, square("f"))), nullptr, {true});
        ASSERT_EQ(r.reader.artwork().size(), 1u) << c.nameLine;
        EXPECT_EQ(r.reader.artwork()[0].layer, c.layer) << c.nameLine;
    });
}

// ---- Paths, paint, groups ----

TEST(IllustratorReader, PathsBecomeSegments) {
    // Neighbouring linetos gather in one linear segment; a change between lines and curves starts
    // a new segment, which repeats the point where the last one ended. So 0,5 after a curve to
    // 0,10 gives "L 0,10 0,5". Length is judged for the segment as a whole: a lone "0 0 l" from
    // 0,0 drops out, while repeated points in a longer line stay.
    struct Case {
        const char* what;
        const char* body;
        const char* curves;
    } cases[] = {
        {"moveto and three linetos: one linear segment of four points", "0 0 m\n10 0 l\n10 10 L\n0 10 l\nf\n",
         "L 0,0 10,0 10,10 0,10"},
        {"moveto and one curveto: one Bezier segment of four points", "0 0 m\n1 2 3 4 5 6 c\nf\n", "B 0,0 1,2 3,4 5,6"},
        {"curves and lines alternate", "0 0 m\n10 0 l\n10 5 5 10 0 10 C\n0 5 l\nb\n",
         "L 0,0 10,0 B 10,0 10,5 5,10 0,10 L 0,10 0,5"},
        {"v: first control point on the current point", "0 0 m\n5 5 10 0 v\nf\n", "B 0,0 0,0 5,5 10,0"},
        {"y: second control point on the end point", "0 0 m\n5 5 10 0 Y\nf\n", "B 0,0 5,5 10,0 10,0"},
        {"a moveto alone makes nothing", "3 3 m\nf\n", ""},
        {"segments without length are dropped", "0 0 m\n0 0 l\nf\n", ""},
    };
    for (const Case& c : cases) {
        MemoryRead r(aiFile(c.body));
        std::string curves = r.reader.artwork().empty() ? "" : curvesText(r.reader.artwork().back());
        EXPECT_EQ(curves, c.curves) << c.what;
    }
}

TEST(IllustratorReader, PaintGroupsAndCompounds) {
    const std::string group3 = "u\n" + square("S") + kTriangle + "S\n" + square("s") + "U\n";
    // The cases that drop an unpainted path give a layer name line first, because without one "n"
    // counts as filled. A dropped path still uses up its Input number, so the next is "Object 1
    // <Input 2>". In the stray "U" case the square adds its curve but its record is not finished,
    // so it stays unfilled under its Input name. The single profile ends the same way, with 1 + 1
    // + 3 = 5 curves.
    struct Case {
        const char* what;
        std::string body;
        ReadOptions options;
        const char* records;
    } cases[] = {
        {"two filled paths: two objects",
         square("f") + kTriangle + "F\n",
         {},
         "Object 1 <Input 1> F 1; Object 2 <Input 2> F 1"},
        {"a group of three stroked paths: one group, not filled", group3, {}, "Group 1 <Input 1> - 3"},
        {"a group with one filled path is filled",
         "u\n" + square("S") + kTriangle + "f\nU\n",
         {},
         "Group 1 <Input 1> F 2"},
        {"a group of unpainted paths gives nothing",
         "%AI5_BeginLayer\n1 Lb\n(L) Ln\nu\n" + square("n") + "U\n" + square("f"),
         {},
         "Object 1 <Input 2> F 1"},
        {"dismantled groups: one object per path",
         group3,
         {false, nullptr, false, true},
         "Object 1 <Input 1> - 1; Object 2 <Input 2> - 1; Object 3 <Input 3> - 1"},
        {"a compound of two filled subpaths: one object with two curves",
         "*u\n" + square("f") + kTriangle + "f\n*U\n",
         {},
         "Object 1 <Input 1> F 2"},
        {"compounds stay whole when groups are dismantled",
         "u\n*u\n" + square("f") + kTriangle + "f\n*U\nU\n",
         {false, nullptr, false, true},
         "Object 1 <Input 1> F 2"},
        {"an unpainted path on its own gives nothing",
         "%AI5_BeginLayer\n1 Lb\n(L) Ln\n" + square("N") + square("f"),
         {},
         "Object 1 <Input 2> F 1"},
        {"without a layer name line unpainted counts as filled", square("n"), {}, "Object 1 <Input 1> F 1"},
        {"unpainted inside a clip group counts as filled",
         "%AI5_BeginLayer\n1 Lb\n(L) Ln\nq\n" + square("n") + "Q\n",
         {},
         "Object 1 <Input 1> F 1"},
        {"a group end without a begin closes nothing after it", "U\n" + square("f"), {}, "Input 1 <Input 1> - 1"},
        {"single profile: everything in one, under its Input name",
         square("f") + kTriangle + "S\n" + group3,
         {false, nullptr, true},
         "Input 1 <Input 1> - 5"},
    };
    for (const Case& c : cases) {
        MemoryRead r(aiFile(c.body), nullptr, c.options);
        EXPECT_TRUE(r.ok) << c.what;
        EXPECT_EQ(recordsText(r), c.records) << c.what;
    }
}

TEST(IllustratorReader, SingleProfileLosesItsRecordToAnUnpaintedPath) {
    // Reading a whole file into one profile keeps the rule that an unpainted top-level path drops the record; the
    // next path starts a new one.
    MemoryRead r(aiFile("%AI5_BeginLayer\n1 Lb\n(L) Ln\n" + square("f") + square("N") + kTriangle + "f\n"), nullptr,
                 {false, nullptr, true});
    // The square's record went with the "N", and the triangle opened Input 2, which is never
    // finished and so shows no fill.
    EXPECT_EQ(recordsText(r), "Input 2 <Input 2> - 1");
    // The dropped record's artwork stays in the list, so there is one record and two pieces of
    // artwork. Artwork must therefore be found through a record's artworkIndex, not by the
    // record's own position.
    EXPECT_EQ(r.reader.artwork().size(), 2u);
}

// ---- Colours ----

TEST(IllustratorReader, Colours) {
    // An expected colour left as {} has alpha 0 and means the record must report none. CMYK
    // becomes RGB as 1 minus the sum of ink and black, held at 0: 0.2 0 0 0.1 gives 1 - 0.3 = 0.7
    // and twice 1 - 0.1 = 0.9, while 0.8 with 0.5 black sums to 1.3 and gives 0. Xa with seven
    // operands uses the last three.
    struct Case {
        const char* what;
        const char* body;
        ColorRGBA fill;
        ColorRGBA stroke;
        const char* table;
    } cases[] = {
        {"fill CMYK", "0.2 0 0 0.1 k\n", {0.7f, 0.9f, 0.9f, 1}, {}, "AIColor 1=0.7,0.9,0.9"},
        {"custom CMYK colour: name and tint ignored",
         "0 0.5 1 0 (Gold Leaf) 1 x\n",
         {1, 0.5f, 0, 1},
         {},
         "AIColor 1=1,0.5,0"},
        {"CMYK sums past 1 clamp", "0.8 0.9 1 0.5 k\n", {0, 0, 0, 1}, {}, "AIColor 1=0,0,0"},
        {"gray", "0.25 g\n", {0.25f, 0.25f, 0.25f, 1}, {}, "AIColor 1=0.25,0.25,0.25"},
        {"RGB with three operands", "0.1 0.2 0.3 Xa\n", {0.1f, 0.2f, 0.3f, 1}, {}, "AIColor 1=0.1,0.2,0.3"},
        {"RGB with seven operands", "0 0 0 0 0.4 0.5 0.6 Xa\n", {0.4f, 0.5f, 0.6f, 1}, {}, "AIColor 1=0.4,0.5,0.6"},
        {"RGB with five operands is ignored", "0 0 0 0.4 0.5 Xa\n", {}, {}, ""},
        // The stroke operators look up the fill colour: the default until a fill is set.
        {"stroke alone adds the default fill", "0 0 0 1 K\n", {}, {0, 0, 0, 1}, "AIColor 1=0.9,0.9,0.9"},
        {"stroke after fill leaves the table",
         "1 g\n0 G\n0 0 0 1 X\n0 0 1 XA\n",
         {1, 1, 1, 1},
         {0, 0, 1, 1},
         "AIColor 1=1,1,1"},
        {"same colour twice is one entry",
         "0.5 g\n0.5 0.5 0.5 Xa\n0 g\n",
         {0, 0, 0, 1},
         {},
         "AIColor 1=0.5,0.5,0.5; AIColor 2=0,0,0"},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        // The colour operators come before the path; the filled square supplies the record that
        // carries them.
        MemoryRead r(aiFile(std::string(c.body) + square("f")));
        ASSERT_EQ(r.reader.profiles().size(), 1u) << c.what;
        const AIProfileRecord& rec = r.reader.profiles()[0];
        const bool fillSet = c.fill.a != 0, strokeSet = c.stroke.a != 0;
        EXPECT_EQ(rec.fillNone, fillSet ? 0 : 1) << c.what;
        EXPECT_EQ(rec.strokeNone, strokeSet ? 0 : 1) << c.what;
        if (fillSet) {
            EXPECT_FLOAT_EQ(rec.fill.r, c.fill.r) << c.what;
            EXPECT_FLOAT_EQ(rec.fill.g, c.fill.g) << c.what;
            EXPECT_FLOAT_EQ(rec.fill.b, c.fill.b) << c.what;
            EXPECT_EQ(rec.fill.a, 1.0f) << c.what;
        }
        if (strokeSet) {
            EXPECT_FLOAT_EQ(rec.stroke.r, c.stroke.r) << c.what;
            EXPECT_FLOAT_EQ(rec.stroke.g, c.stroke.g) << c.what;
            EXPECT_FLOAT_EQ(rec.stroke.b, c.stroke.b) << c.what;
        }
        std::string table;
        for (const auto& e : r.reader.colours()) {
            if (!table.empty()) table += "; ";
            table += std::string(e->name) + "=" + number(e->colour.r) + "," + number(e->colour.g) + "," +
                     number(e->colour.b);
        }
        EXPECT_EQ(table, c.table) << c.what;
    });
}

// A colour holds for one profile only. The second square has no "k" of its own and must report no
// fill colour, whereas in PostScript itself the current colour would carry over.
TEST(IllustratorReader, ColoursBelongToTheProfileTheyWereSetFor) {
    MemoryRead r(aiFile("1 0 0 0 k\n" + square("f") + square("f")));
    ASSERT_EQ(r.reader.profiles().size(), 2u);
    EXPECT_EQ(r.reader.profiles()[0].fillNone, 0);
    EXPECT_EQ(r.reader.profiles()[1].fillNone, 1);
}

// ---- Larger input ----

TEST(IllustratorReader, ManyPathsAcrossManyWindowFills) {
    // Lines of every length around the refill margin, with both kinds of line break.
    std::string body;
    // Leading blanks run from 0 to 6 and the numbers grow from one to four digits, so line starts
    // drift against a fixed window size. A line lost or read twice at a window edge would change
    // the number of records or a coordinate.
    const int32_t paths = 3000;
    for (int32_t i = 0; i < paths; ++i) {
        const char* br = i % 2 ? "\r\n" : "\n";
        body += std::string(i % 7, ' ') + std::to_string(i) + " 0 m" + br + std::to_string(i + 1) + " 0 l" + br +
                std::to_string(i + 1) + " 1 l" + br + "f" + br;
    }
    MemoryRead r(aiFile(body));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.reader.profiles().size(), static_cast<size_t>(paths));
    // Object numbers start at 1 while i starts at 0: the last path, i = 2999, is Object 3000 and
    // runs from 2999,0 over 3000,0 to 3000,1.
    EXPECT_STREQ(r.reader.profiles().back().name, "Object 3000");
    EXPECT_EQ(curvesText(r.profileOf(paths - 1)), "L 2999,0 3000,0 3000,1");
}

} // namespace
} // namespace qx
