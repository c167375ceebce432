// The reader over a scene: record names count on from the names the scene already holds, and every profile read
// becomes a scene member.
#include "scene/doc/SceneX.h"
#include "scene/profile/ProfileM.h"
#include "shapes/illustrator/IllustratorReader.h"
#include "shapes/illustrator/ProfileI.h"
#include "tests/scene/io/MemorySceneStream.h"
#include "tests/shapes/illustrator/IllustratorTestSupport.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

using testing::aiFile;
using testing::MemoryRead;

// A filled path whose text ends in "f\n", so a test that needs the same outline unpainted can cut
// that ending off and put another operator in its place.
const char kSquare[] = "0 0 m\n10 0 l\n10 10 l\nf\n";

// Joins the records in reading order as "record <profile>". The profile name comes through the
// record's artworkIndex and not from the position in the artwork list, so a record pointing at the
// wrong artwork shows up in the text.
std::string names(const MemoryRead& r) {
    std::string out;
    for (size_t i = 0; i < r.reader.profiles().size(); ++i) {
        if (!out.empty()) out += "; ";
        out += std::string(r.reader.profiles()[i].name) + " <" + r.profileOf(i).name + ">";
    }
    return out;
}

// Two filled squares in one layer. Read as layers they must give one record and one profile, which
// is why the expected texts built on this body hold a single entry.
std::string logoLayer() {
    return std::string("%AI5_BeginLayer\n1 Lb\n(Logo) Ln\n") + kSquare + kSquare + "%AI5_EndLayer--\n";
}

TEST(IllustratorScene, NamesCountOnFromTheScene) {
    // Records and profiles count separately. With "Object 4" and "Input 7" present, two squares
    // become Object 5 and 6 holding Input 8 and 9, while "Object x" has no number and does not
    // count. A layer name that is already taken gets ".1": "Logo" gives "Logo.1". A numbered
    // namesake such as "Logo2" first turns the name into "Logo1", and if that is taken too, into
    // "Logo1.1".
    struct Case {
        const char* what;
        std::vector<const char*> present;
        std::string body;
        bool asLayers;
        const char* records;
    } cases[] = {
        {"objects and profiles after the largest numbers",
         {"Object 4", "Input 7", "Object x"},
         std::string(kSquare) + kSquare,
         false,
         "Object 5 <Input 8>; Object 6 <Input 9>"},
        {"groups after the largest group",
         {"Group 2"},
         std::string("u\n") + kSquare + "U\n",
         false,
         "Group 3 <Input 1>"},
        {"a layer with no numbered namesakes keeps its name", {"Logo"}, logoLayer(), true, "Logo.1 <Input 1>"},
        {"a layer with numbered namesakes gets a 1", {"Logo2"}, logoLayer(), true, "Logo1 <Input 1>"},
        {"and is made unique when that is taken", {"Logo2", "Logo1"}, logoLayer(), true, "Logo1.1 <Input 1>"},
        {"a layer named like a profile the reader made",
         {},
         "%AI5_BeginLayer\n1 Lb\n(Input 1) Ln\n" + std::string(kSquare) + "%AI5_EndLayer--\n",
         true,
         "Input 1.1 <Input 1>"},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case, because the names taken by one case would shift the numbers
        // of the next.
        SceneX scene("scene");
        // Constructing the profile with the scene is enough to take the name; the pointer itself
        // is not needed.
        for (const char* name : c.present) new ProfileM(&scene, name);
        // The braces set only asLayers, the first read option; the others keep their defaults. The
        // scene is declared before the reader and so outlives it.
        MemoryRead r(aiFile(c.body), &scene, {c.asLayers});
        EXPECT_TRUE(r.ok) << c.what;
        EXPECT_EQ(names(r), c.records) << c.what;
    }
}

} // namespace
} // namespace qx

namespace qx {
namespace {

const std::string kFixtures = std::string(QX_TEST_DATA) + "/illustrator/";

TEST(IllustratorScene, RecordsHoldTheSceneProfiles) {
    SceneX scene("scene");
    const std::string path = kFixtures + "objects.ai";
    IllustratorReader reader(&scene);
    reader.setFile(path.c_str());
    ASSERT_TRUE(reader.parse(false, nullptr, false, false));
    // Record names count per kind while profile names run on through all of them: the group comes
    // third and takes "Input 3", so "Object 3" holds "Input 4".
    struct Expected {
        const char* record;
        const char* profile;
        int32_t curves;
        bool filled;
    } expected[] = {
        {"Object 1", "Input 1", 1, true},
        {"Object 2", "Input 2", 1, true},
        {"Group 1", "Input 3", 3, false},
        {"Object 3", "Input 4", 2, true},
    };
    // The loop below indexes the records by the expected table, so the sizes have to agree before
    // it starts.
    ASSERT_EQ(reader.profiles().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const AIProfileRecord& r = reader.profiles()[i];
        const Expected& e = expected[i];
        EXPECT_STREQ(r.name, e.record);
        ASSERT_NE(r.profile, nullptr) << e.record;
        // Compares pointers: the record refers to the scene's own member and not to a copy of it.
        EXPECT_EQ(scene.findProfile(e.profile), r.profile) << e.record;
        EXPECT_STREQ(r.profile->filename(), path.c_str()) << e.record;
        // Read without layers, so the profile carries no layer name.
        EXPECT_STREQ(r.profile->layerName(), "") << e.record;
        EXPECT_EQ(r.profile->sourceCurves()->curveCount(), e.curves) << e.record;
        EXPECT_EQ(r.profile->isFilled(), e.filled) << e.record;
    }
    // The 30 by 30 square flattens into one closed outline.
    uint32_t stamp = 0;
    const PolyMesh2* outlines = reader.profiles()[0].profile->getOutlines(1.5, 20.0, &stamp);
    ASSERT_NE(outlines, nullptr);
    EXPECT_EQ(outlines->polygonCount(), 1);
    // The stamp started at 0, so another value shows that getOutlines wrote it.
    EXPECT_NE(stamp, 0u);
}

// Profile numbers advance with each path or group read, record numbers only with the records that
// are kept. The two unpainted entries use up "Input 1" and "Input 2" and are dropped, so the
// filled path is "Object 1" but holds "Input 3". In the text, sizeof(kSquare) - 3 leaves out the
// terminating null and the "f\n", so that N or n can end the path instead.
TEST(IllustratorScene, DroppedRecordsLeaveTheirProfilesInTheScene) {
    SceneX scene("scene");
    // An unpainted path, a group of unpainted paths, then one filled path.
    MemoryRead r(aiFile("%AI5_BeginLayer\n1 Lb\n(L) Ln\n" + std::string(kSquare, sizeof(kSquare) - 3) + "N\nu\n" +
                        std::string(kSquare, sizeof(kSquare) - 3) + "n\nU\n" + kSquare),
                 &scene);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.reader.profiles().size(), 1u);
    EXPECT_STREQ(r.reader.profiles()[0].name, "Object 1");
    EXPECT_EQ(r.reader.profiles()[0].profile, scene.findProfile("Input 3"));
    EXPECT_NE(scene.findProfile("Input 1"), nullptr);
    EXPECT_NE(scene.findProfile("Input 2"), nullptr);
    EXPECT_EQ(scene.profileCount(), 3);
}

TEST(IllustratorScene, LayerProfilesKeepTheirLayerNames) {
    SceneX scene("scene");
    IllustratorReader reader(&scene);
    const std::string path = kFixtures + "layers.ai";
    reader.setFile(path.c_str());
    // The arguments are, in order, asLayers, layerName, singleProfile and dismantleGroups.
    ASSERT_TRUE(reader.parse(true, nullptr, false, false));
    ASSERT_EQ(reader.profiles().size(), 2u);
    EXPECT_STREQ(reader.profiles()[0].profile->layerName(), "Logo");
    // The byte E9 comes through as the file holds it, not widened to UTF-8. The space after it
    // also ends the hex escape in this literal.
    EXPECT_STREQ(reader.profiles()[1].profile->layerName(), "Caf\xE9 'Noir'");
    EXPECT_TRUE(reader.profiles()[0].profile->isFilled());
}

TEST(IllustratorScene, SingleProfileHoldsTheWholeFile) {
    SceneX scene("scene");
    IllustratorReader reader(&scene);
    const std::string path = kFixtures + "objects.ai";
    reader.setFile(path.c_str());
    ASSERT_TRUE(reader.parse(false, nullptr, true, false));
    ASSERT_EQ(reader.profiles().size(), 1u);
    // With a single profile the record takes the profile's name instead of an "Object" or "Group"
    // name.
    EXPECT_STREQ(reader.profiles()[0].name, "Input 1");
    // The same file read object by object gives 1 + 1 + 3 + 2 curves, and all 7 must end up in the
    // one profile.
    EXPECT_EQ(reader.profiles()[0].profile->sourceCurves()->curveCount(), 7);
    EXPECT_EQ(scene.profileCount(), 1);
}

} // namespace
} // namespace qx

namespace qx {
namespace {

// Real artwork through to the flattened outlines the mesh build starts from.
TEST(IllustratorScene, RealArtworkFlattensIntoOutlines) {
    // Two inputs in separate scopes, each with its own scene, so that the names and profiles of
    // the first do not reach the second.
    const std::string data = QX_TEST_DATA;
    {
        SceneX scene("scene");
        const std::string path = data + "/uniconvertor/probe.ai";
        IllustratorReader reader(&scene);
        reader.setFile(path.c_str());
        ASSERT_TRUE(reader.parse(false, nullptr, false, false));
        ASSERT_EQ(reader.profiles().size(), 1u);
        // The stamp is optional; null is passed when only the outlines matter.
        const PolyMesh2* outlines = reader.profiles()[0].profile->getOutlines(1.5, 20.0, nullptr);
        ASSERT_NE(outlines, nullptr);
        ASSERT_EQ(outlines->polygonCount(), 1);
        // The rectangle 48.0456 .. 446.331 by 284.643 .. 528.924.
        const double expected = (446.331 - 48.0456) * (528.924 - 284.643);
        // The tolerance is relative: the area is about 97294, so the outline may be off by about
        // 0.1.
        EXPECT_NEAR(polygonArea(outlines->polygon(0).vertexList, *outlines), expected, expected * 1e-6);
    }
    {
        SceneX scene("scene");
        std::string text = test::fileText(data + "/ghostscript/tiger.eps");
        const size_t at = text.find("%%EndProlog");
        // Without this check a missing marker would make substr throw instead of failing the test
        // with a message.
        ASSERT_NE(at, std::string::npos);
        // Everything before the end of the prolog is replaced by two header lines, so the reader
        // gets only those and what follows the marker.
        MemoryRead r("%!PS-Adobe-3.0\n%%EndSetup\n" + text.substr(at), &scene);
        ASSERT_TRUE(r.ok);
        int32_t flattened = 0, filled = 0;
        for (const AIProfileRecord& rec : r.reader.profiles()) {
            if (!rec.profile->isFilled()) continue;
            ++filled;
            const PolyMesh2* outlines = rec.profile->getOutlines(1.5, 20.0, nullptr);
            if (outlines && outlines->polygonCount() == 1) ++flattened;
        }
        // Pins the count, since comparing flattened with filled alone would also pass if nothing
        // had been read.
        EXPECT_EQ(filled, 226);
        EXPECT_EQ(flattened, filled);
    }
}

} // namespace
} // namespace qx

namespace qx {
namespace {

std::string writeText(Serializable& object) {
    test::MemorySceneStream out(nullptr);
    out.pop();
    EXPECT_EQ(object.writeObject(out), 0);
    return out.out;
}

// Profiles read from artwork, names with escapes and quotes among them, come back from their scene text unchanged.
TEST(IllustratorScene, ReadProfilesSurviveSceneText) {
    for (const char* file : {"objects.ai", "layers.ai"}) {
        SceneX scene("scene");
        IllustratorReader reader(&scene);
        const std::string path = kFixtures + file;
        reader.setFile(path.c_str());
        ASSERT_TRUE(reader.parse(true, nullptr, false, false)) << file;
        // An empty result would skip the loop below and pass without checking anything.
        ASSERT_FALSE(reader.profiles().empty()) << file;
        for (const AIProfileRecord& r : reader.profiles()) {
            const std::string text = writeText(*r.profile);
            ProfileI again(&scene, "again");
            // The command loop reads the body of an object that already exists, so the first line,
            // which opens the object, is cut off.
            test::MemorySceneStream in(nullptr, text.substr(text.find('\n') + 1));
            ASSERT_EQ(in.runCommandLoop(again), 0) << file << " " << r.name;
            // The text includes the name, so "again" must have taken over the name it read,
            // although the original still lives in the same scene.
            EXPECT_EQ(writeText(again), text) << file << " " << r.name;
            EXPECT_STREQ(again.layerName(), r.profile->layerName());
        }
    }
}

} // namespace
} // namespace qx
