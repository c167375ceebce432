// The reader over whole files: the hand-written fixtures as golden texts, and artwork written by the program itself.
#include "shapes/illustrator/IllustratorReader.h"
#include "tests/shapes/illustrator/IllustratorTestSupport.h"
#include "tests/support/EachCase.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

using testing::MemoryRead;
using test::fileText;
using testing::ReadOptions;

const std::string kData = std::string(QX_TEST_DATA) + "/illustrator/";
// Strings at namespace scope are initialised in the order they are written, so this root has to
// stand before the paths built from it.
const std::string kDataRoot = QX_TEST_DATA;
const std::string kTiger = kDataRoot + "/ghostscript/tiger.eps";
const std::string kGolfer = kDataRoot + "/ghostscript/golfer.eps";
const std::string kProbe = kDataRoot + "/uniconvertor/probe.ai";
const std::string kLaterEps = kDataRoot + "/pillow/illu10_no_preview.eps";

// Everything a read produced, one record a line with its colours and curves.
std::string dump(const IllustratorReader& reader) {
    // The stream keeps its default six significant digits, and the golden texts rely on that: a
    // coordinate shows as 48.0456 or 528.924, and 0.7 held as a float still prints as 0.7.
    std::ostringstream out;
    for (const AIProfileRecord& r : reader.profiles()) {
        // A record names its artwork by index. The two lists need not run in step, since artwork
        // can outlive a dropped record, so the record's own index is used and not the loop
        // position.
        const AiArtworkProfile& p = reader.artwork()[static_cast<size_t>(r.artworkIndex)];
        out << r.name << " <" << p.name << "> layer '" << p.layer << "' " << (p.filled ? "filled" : "open");
        if (!r.fillNone) out << " fill " << r.fill.r << " " << r.fill.g << " " << r.fill.b;
        if (!r.strokeNone) out << " stroke " << r.stroke.r << " " << r.stroke.g << " " << r.stroke.b;
        out << "\n";
        for (const CompositeCurve2& c : p.curves) {
            out << " ";
            for (int32_t i = 0; i < c.segmentCount(); ++i) {
                const Curve2& s = c.segment(i);
                out << (s.type() == Curve2::kBezier ? " B" : " L");
                for (int32_t k = 0; k < s.pointCount(); ++k) out << " " << s.point(k).x << "," << s.point(k).y;
            }
            out << "\n";
        }
    }
    // The colour table has to stay last: LayersFixture cuts the text at the first "AIColor" to
    // compare the records alone.
    for (const auto& e : reader.colours())
        out << e->name << " " << e->colour.r << " " << e->colour.g << " " << e->colour.b << "\n";
    return out.str();
}

// Parses a file on construction, with no scene behind the reader, and keeps the reader so that a
// test can look at its error and records after a failed read as well as a good one. `ok` is what
// parse returned.
struct FileRead {
    IllustratorReader reader{nullptr};
    bool ok;
    FileRead(const std::string& path, ReadOptions o = {}) {
        reader.setFile(path.c_str());
        ok = reader.parse(o.asLayers, o.layerName, o.singleProfile, o.dismantleGroups);
    }
};

// The golden text shows the numbering: Object and Group count separately, Input counts both. The
// group is the third record, so it is Group 1 but Input 3, and the next path is Object 3 and Input
// 4.
TEST(IllustratorFiles, ObjectsFixture) {
    FileRead r(kData + "objects.ai");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(dump(r.reader), "Object 1 <Input 1> layer '' filled fill 0.7 0.9 0.9 stroke 0 0 0\n"
                              "  L 10,10 40,10 40,40 10,40 10,10\n"
                              "Object 2 <Input 2> layer '' filled\n"
                              "  L 60,10 90,10 75,40\n"
                              "Group 1 <Input 3> layer '' open\n"
                              "  L 10,60 30,60\n"
                              "  B 10,70 20,80 30,70 40,80\n"
                              "  B 10,90 10,90 20,95 30,90 B 30,90 35,85 40,80 40,80\n"
                              "Object 3 <Input 4> layer '' filled\n"
                              "  L 60,60 90,60 90,90 60,90\n"
                              "  L 70,70 70,80 80,80 80,70\n"
                              "AIColor 1 0.7 0.9 0.9\n");
}

// Reads one file three ways. As layers, the open path from 60,0 to 100,50 joins the Logo record,
// which is filled because its other path is; as objects the same path gets an open record of its
// own and the layer name is empty.
TEST(IllustratorFiles, LayersFixture) {
    struct Case {
        ReadOptions options;
        const char* records;
    } cases[] = {
        {{true},
         "Logo <Input 1> layer 'Logo' filled fill 1 1 0\n"
         "  L 0,0 50,0 50,50 0,50\n"
         "  L 60,0 100,0 100,50\n"
         "Caf\xE9 'Noir' <Input 2> layer 'Caf\xE9 'Noir'' filled fill 0.5 0.5 0.5\n"
         "  L 0,80 20,80 20,100\n"},
        {{true, "Logo"},
         "Logo <Input 1> layer 'Logo' filled fill 1 1 0\n"
         "  L 0,0 50,0 50,50 0,50\n"
         "  L 60,0 100,0 100,50\n"},
        {{},
         "Object 1 <Input 1> layer '' filled fill 1 1 0\n"
         "  L 0,0 50,0 50,50 0,50\n"
         "Object 2 <Input 2> layer '' open\n"
         "  L 60,0 100,0 100,50\n"
         "Object 3 <Input 3> layer '' filled fill 0.5 0.5 0.5\n"
         "  L 0,80 20,80 20,100\n"},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        FileRead r(kData + "layers.ai", c.options);
        ASSERT_TRUE(r.ok);
        std::string text = dump(r.reader);
        // With no "AIColor" in the text find gives npos, and substr then keeps all of it.
        EXPECT_EQ(text.substr(0, text.find("AIColor")), c.records);
    });
}

TEST(IllustratorFiles, LaterVersionsAreRefused) {
    for (const std::string& path : {kData + "later-version.eps", kLaterEps}) {
        FileRead r(path);
        EXPECT_FALSE(r.ok) << path;
        EXPECT_EQ(r.reader.error().code(), ReadCode::kUnsupported) << path;
        EXPECT_TRUE(r.reader.profiles().empty()) << path;
    }
}

TEST(IllustratorFiles, OnlyRegularFilesAreOpened) {
    // A named pipe with no writer would block the reader for ever; a folder or a device is no artwork file either.
    const std::string base = ::testing::TempDir() + "qx_ai_" + std::to_string(::getpid());
    const std::string fifo = base + "_pipe.ai", folder = base + "_folder.ai";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // Four ways to be no regular file: a pipe, a folder, a character device and a name that does
    // not exist. All must give the same code.
    for (const std::string& path : {fifo, folder, std::string("/dev/null"), std::string("/nonexistent/qx/none.ai")}) {
        FileRead r(path);
        EXPECT_FALSE(r.ok) << path;
        EXPECT_EQ(r.reader.error().code(), ReadCode::kCannotOpen) << path;
    }
    ::unlink(fifo.c_str());
    ::rmdir(folder.c_str());
}

TEST(IllustratorFiles, AFileBeyondTheCapIsRefusedUnread) {
    // A sparse file: its size is over the cap, yet it takes no room on disk, and it must not be read to be refused.
    const std::string path = ::testing::TempDir() + "qx_ai_large_" + std::to_string(::getpid()) + ".ai";
    {
        // The header and setup end are well formed, so the size is the only ground for refusal.
        // The inner block closes the stream, which writes the text out before truncate changes the
        // length.
        std::ofstream out(path, std::ios::binary);
        out << "%!PS-Adobe-3.0\n%%EndSetup\n";
    }
    // One byte past the cap is the smallest size that must be refused, so a comparison off by one
    // shows here. truncate then extends the file, and the added range reads as zeros.
    const uint64_t size = IllustratorReader::kMaxArtworkFileBytes + 1;
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
    FileRead r(path);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reader.error().code(), ReadCode::kTooLarge);
    EXPECT_EQ(r.reader.error().reason(), path + " holds " + std::to_string(size) + " bytes, more than the " +
                                             std::to_string(IllustratorReader::kMaxArtworkFileBytes) + " read.");
    EXPECT_TRUE(r.reader.profiles().empty());
    ::unlink(path.c_str());
}

TEST(IllustratorFiles, ALongPathOpensTheFileItNames) {
    // Over a line's length: the whole path is opened, never its end alone (which names another file, or none).
    std::string dir = ::testing::TempDir() + "qx_ai_long_" + std::to_string(::getpid());
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0) << dir;
    std::vector<std::string> made = {dir};
    // Each pass adds 101 characters, a slash and 100 letters, so a folder of 50 characters grows
    // to 151, 252, 353 and 454 and the loop stops. The length comes from several folders because
    // file systems commonly limit a single name to 255 bytes.
    while (dir.size() < 400) {
        dir += "/" + std::string(100, 'd');
        ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0) << dir;
        made.push_back(dir);
    }
    const std::string path = dir + "/objects.ai";
    {
        std::ifstream in(kData + "objects.ai", std::ios::binary);
        std::ofstream out(path, std::ios::binary);
        out << in.rdbuf();
    }
    FileRead r(path);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.reader.error().ok());
    EXPECT_FALSE(r.reader.profiles().empty());
    ::unlink(path.c_str());
    // rmdir removes empty folders only, so the innermost goes first.
    for (auto d = made.rbegin(); d != made.rend(); ++d) ::rmdir(d->c_str());
}

// The rectangle repeats its first point as its fifth, and the read keeps it. The colour table can
// hold more than the records use: 0.9 0.9 0.9 is listed though the only object is filled with 1 0
// 0.
TEST(IllustratorFiles, ThirdPartyVersion5File) {
    FileRead objects(kProbe);
    ASSERT_TRUE(objects.ok);
    EXPECT_EQ(dump(objects.reader), "Object 1 <Input 1> layer '' filled fill 1 0 0 stroke 0 0 0\n"
                                    "  L 48.0456,528.924 446.331,528.924 446.331,284.643 48.0456,284.643 "
                                    "48.0456,528.924\n"
                                    "AIColor 1 0.9 0.9 0.9\n"
                                    "AIColor 2 1 0 0\n");
    FileRead layers(kProbe, {true});
    ASSERT_TRUE(layers.ok);
    ASSERT_EQ(layers.reader.profiles().size(), 2u);
    EXPECT_STREQ(layers.reader.profiles()[0].name, "Layer 1");
    EXPECT_STREQ(layers.reader.profiles()[1].name, "MasterLayer 1");
    // A layer without paths still yields a record in layer mode, with artwork that has no curves,
    // so curves must not be indexed without a check.
    EXPECT_TRUE(layers.reader.artwork()[1].curves.empty());
}

// The oldest files the program wrote have no setup section, so they are not read as they stand; their bodies, the
// operator subset every later version keeps, are read behind a setup end.
TEST(IllustratorFiles, VersionOneBodies) {
    for (const std::string& path : {kTiger, kGolfer}) {
        FileRead r(path);
        EXPECT_EQ(r.reader.error().code(), ReadCode::kTruncated) << path;
    }
    // Drops everything before "%%EndProlog" and puts a header and setup end in its place. A text
    // without that marker gives an empty string, which the reader refuses, so the case stops at
    // its first assertion.
    auto body = [](const std::string& path) {
        std::string text = fileText(path);
        const size_t at = text.find("%%EndProlog");
        return at == std::string::npos ? std::string() : "%!PS-Adobe-3.0\n%%EndSetup\n" + text.substr(at);
    };
    // `path` refers to the constants above, which outlive the table. A `filled` of 0 means the
    // number is not checked, not that nothing is filled.
    struct Case {
        const std::string& path;
        size_t objects, groups, filled;
    } cases[] = {
        // Counted from the files: every paint operator that ends a path with at least one segment; one tiger path
        // is a lone moveto.
        {kTiger, 239, 0, 226},
        // The golfer: 21 top-level groups, 196 painted top-level paths.
        {kGolfer, 196, 21, 0},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        MemoryRead r(body(c.path));
        ASSERT_TRUE(r.ok) << c.path;
        size_t objects = 0, groups = 0, filled = 0;
        for (size_t i = 0; i < r.reader.profiles().size(); ++i) {
            const std::string name = r.reader.profiles()[i].name;
            // rfind from position 0 can match only at the start, so this tests a prefix; the bool
            // adds 0 or 1.
            objects += name.rfind("Object ", 0) == 0;
            groups += name.rfind("Group ", 0) == 0;
            filled += r.profileOf(i).filled;
        }
        EXPECT_EQ(objects, c.objects) << c.path;
        EXPECT_EQ(groups, c.groups) << c.path;
        if (c.filled) {
            EXPECT_EQ(filled, c.filled) << c.path;
        }
    });
    MemoryRead tiger(body(kTiger));
    ASSERT_FALSE(tiger.reader.profiles().empty());
    std::ostringstream first;
    // The v and V operators give no first control point, so the current point stands in for it:
    // after the curve that ends at 139.167,759.691, the last expected line has this point twice.
    for (int32_t i = 0; i < tiger.profileOf(0).curves[0].segmentCount(); ++i) {
        const Curve2& s = tiger.profileOf(0).curves[0].segment(i);
        first << (s.type() == Curve2::kBezier ? "B" : "L");
        for (int32_t k = 0; k < s.pointCount(); ++k) first << " " << s.point(k).x << "," << s.point(k).y;
        first << "\n";
    }
    // 177.696 715.715 m / 177.797 713.821 176.973 713.84 v / 176.149 713.859 159.695 761.934 139.167 759.691 C /
    // 156.95 767.044 177.696 715.715 V
    EXPECT_EQ(first.str(), "B 177.696,715.715 177.696,715.715 177.797,713.821 176.973,713.84\n"
                           "B 176.973,713.84 176.149,713.859 159.695,761.934 139.167,759.691\n"
                           "B 139.167,759.691 139.167,759.691 156.95,767.044 177.696,715.715\n");
}

} // namespace
} // namespace qx
