/*
 * Checks the text form of a style: what is written, what reading it restores and how odd input is
 * taken. readInto reads into an existing style, starting after the begin line, and gives 0 or -1.
 * Lines take effect in order, so a track flag governs the hole lines after it. Profiles and
 * materials are stored by name and looked up when asked for, so a style may name members that are
 * made later or not at all. The last tests read and write styles inside a scene.
 */
#include "scene/style/ObjectXStyle.h"

#include "scene/camera/LightX.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/io/SceneStream.h"
#include "scene/material/MaterialX.h"
#include "tests/scene/style/StyleTestSupport.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qx {
namespace {

using test::body;
using test::readInto;
using test::textOf;

// Every line of a stored style is followed by an empty line and indented one space inside its block.
std::string block(const std::vector<std::string>& lines) {
    std::string text = "begin ObjectXStyle\n\n";
    for (const std::string& line : lines) text += " " + line + "\n\n";
    return text + "end ObjectXStyle\n\n";
}

// With the three track flags on there is no hole, holeXScale or holeProperties line, as those
// values are the perimeter's. The order matters too, because whole texts are compared.
const std::vector<std::string> kDefaultLines = {
    "name \"defaultObjXStyle\"",
    "trackProfile 1",
    "trackProperties 1",
    "trackXScale 1",
    "perim \"unnamed\"",
    "perimXScale 1.000000",
    "frontFaceOffset 0.000000",
    "spikeAngle 0.000000",
    "pullBackDistance 0.100000",
    "depth 30.000000",
    "frontPart 1",
    "backPart 1",
    "perimPart 1",
    "holePart 1",
    "frontMtlidx 0",
    "backMtlidx 0",
    "begin perimProperties",
    "mtlInterval 0 0.000000 1.000000 0",
    "end perimProperties",
    "material 0 \"defaultMtl\"",
    "material 1 \"defaultMtl\"",
    "material 2 \"defaultMtl\"",
    "material 3 \"defaultMtl\"",
    "material 4 \"defaultMtl\"",
    "material 5 \"defaultMtl\"",
    "mitreMethod fast",
};

class StyleText : public ::testing::Test {
protected:
    void SetUp() override { test::registerStubProfiles(); }
    void TearDown() override { resetMemberClasses(); }
    ObjectXStyle* style(const char* name = "s") { return new ObjectXStyle(&scene, name, 15); }
    SceneX scene;
};

TEST_F(StyleText, NewStyleWritesTheDefaultLinesAndReadsBackToTheSameText) {
    SceneX other;
    auto* fresh = new ObjectXStyle(&other, "defaultObjXStyle", 15);
    const std::string text = textOf(*fresh);
    EXPECT_EQ(text, block(kDefaultLines));

    ObjectXStyle* back = style("back");
    // Values other than the defaults show that reading replaces what the style held. The name
    // changes as well, from back to the stored one.
    back->setDepth(5);
    back->setMaterial(3, "gold");
    back->setTrackXScale(0);
    std::string why;
    ASSERT_EQ(readInto(*back, body(text), &why), 0) << why;
    EXPECT_EQ(textOf(*back), text);

    // The handle read from text lives in the scene's table, a new style's in the global one.
    EXPECT_STREQ(back->perimRef().name(), "unnamed");
    EXPECT_EQ(back->sameAs(0, fresh), 0);
    EXPECT_EQ(fresh->sameAs(0, new ObjectXStyle(&other, "second", 15)), 1);
}

TEST_F(StyleText, UntrackedStyleWritesEveryHoleLineAndRoundTrips) {
    ObjectXStyle* s = style("edgy \"one\"");
    // Ends property tracking too, hence trackProperties 0 and the holeProperties block in the
    // text. It has to come before setHoleProfile, which is ignored while tracking.
    s->setTrackProfile(0);
    s->setTrackXScale(0);
    s->setPerimProfile("Bevel, \"Medium\"");
    s->setHoleProfile("Round");
    s->setPerimXScale(2.5);
    s->setHoleXScale(0.25);
    s->setFrontFaceOffset(-1.5);
    s->setSpikeAngle(45);
    s->setPullBackDistance(0.5);
    s->setDepth(12.125);
    s->setPart(0, ObjectXStyle::kBackPart);
    s->setFrontMtlidx(2);
    s->setBackMtlidx(7);
    // Cuts the default interval into 0 to 0.5 and 0.5 to 1, and the next line gives the second one
    // material 3. The hole set no longer tracks and keeps its single interval.
    s->perimProperty(0)->splitAt(0.5);
    s->perimProperty(0)->setMaterial(1, 3);
    s->setMaterial(4, "chrome");
    s->setMitreMethod(1);
    const std::string text = textOf(*s);
    EXPECT_EQ(text, block({
                        "name \"edgy \\\"one\\\"\"",
                        "trackProfile 0",
                        "trackProperties 0",
                        "trackXScale 0",
                        "perim \"Bevel, \\\"Medium\\\"\"",
                        "hole \"Round\"",
                        "perimXScale 2.500000",
                        "holeXScale 0.250000",
                        "frontFaceOffset -1.500000",
                        "spikeAngle 45.000000",
                        "pullBackDistance 0.500000",
                        "depth 12.125000",
                        "frontPart 1",
                        "backPart 0",
                        "perimPart 1",
                        "holePart 1",
                        "frontMtlidx 2",
                        "backMtlidx 7",
                        "begin perimProperties",
                        "mtlInterval 0 0.000000 0.500000 0",
                        "mtlInterval 0 0.500000 1.000000 3",
                        "end perimProperties",
                        "begin holeProperties",
                        "mtlInterval 0 0.000000 1.000000 0",
                        "end holeProperties",
                        "material 0 \"defaultMtl\"",
                        "material 1 \"defaultMtl\"",
                        "material 2 \"defaultMtl\"",
                        "material 3 \"defaultMtl\"",
                        "material 4 \"chrome\"",
                        "material 5 \"defaultMtl\"",
                        "mitreMethod complex",
                    }));

    SceneX other;
    auto* back = new ObjectXStyle(&other, "x", 15);
    std::string why;
    ASSERT_EQ(readInto(*back, body(text), &why), 0) << why;
    EXPECT_EQ(textOf(*back), text);
    EXPECT_STREQ(back->holeRef().name(), "Round");
}

// The writer puts the track flags first, so reading restores them before the lines they govern.
TEST_F(StyleText, TrackFlagsReadFirstGovernTheLinesAfterThem) {
    ObjectXStyle* s = style();
    // Several fields may share a line. The hole scale takes 3 from perimXScale, and the 9 after it
    // is dropped.
    ASSERT_EQ(readInto(*s, "trackProfile 1 perim \"P\" hole \"H\" trackXScale 1 perimXScale 3 holeXScale 9\n"
                           "end ObjectXStyle\n"),
              0);
    EXPECT_STREQ(s->holeRef().name(), "P"); // the hole line had no effect while tracking
    EXPECT_EQ(s->holeXScale(), 3.0);

    // Switching profile tracking off switches property tracking off; the stored flag then follows.
    ObjectXStyle* t = style("t");
    ASSERT_EQ(readInto(*t, "trackProfile 0\nend ObjectXStyle\n"), 0);
    EXPECT_EQ(t->trackProperties(), 0);
    // The word on reads as 1. Property tracking can be on while profile tracking is off, but the
    // order counts: a trackProfile 0 that ends profile tracking after this line would clear the
    // flag again. The writer puts trackProfile first.
    ASSERT_EQ(readInto(*t, "trackProperties on\nperim \"P\"\nhole \"H\"\nend ObjectXStyle\n"), 0);
    EXPECT_EQ(t->trackProperties(), 1);
    EXPECT_STREQ(t->perimRef().name(), "P");
    EXPECT_STREQ(t->holeRef().name(), "H");
}

TEST_F(StyleText, OnlyTheExactWordComplexSelectsComplexMitres) {
    const struct {
        const char* word;
        int32_t method;
    } cases[] = {{"complex", 1}, {"Complex", 0}, {"COMPLEX", 0}, {"slow", 0}, {"fast", 0}, {"1", 0}};
    qx::test::eachCase(cases, [&](const auto& c) {
        ObjectXStyle* s = style();
        // Starts from the opposite method, so a line that was skipped would fail the check. Words
        // other than complex, 1 among them, select method 0 without an error.
        s->setMitreMethod(1 - c.method);
        ASSERT_EQ(readInto(*s, std::string("mitreMethod ") + c.word + "\nend ObjectXStyle\n"), 0);
        EXPECT_EQ(s->mitreMethod(), c.method) << c.word;
    });
}

// The sign is kept: -1e9 becomes -kMaxSceneExtent. Columns a line does not touch hold the
// defaults, 30 for the depth and 1 for the scales. In the perimXScale row the hole column changes
// as well, because the x scale is tracked.
TEST_F(StyleText, StoredSizesBeyondTheLargestSceneExtentAreHeld) {
    // A depth or edge scale from a damaged file is held at the largest extent the mesh build takes, and says so.
    const struct {
        const char* line;
        double depth, perimX, holeX;
        bool held;
    } cases[] = {
        {"depth 1e9", kMaxSceneExtent, 1, 1, true},
        {"depth -1e9", -kMaxSceneExtent, 1, 1, true},
        {"depth 250", 250, 1, 1, false},
        {"perimXScale 1e7", 30, kMaxSceneExtent, kMaxSceneExtent, true},
        {"trackXScale 0 holeXScale -1e7", 30, 1, -kMaxSceneExtent, true},
    };
    qx::test::eachCase(cases, [&](const auto& c) {
        ObjectXStyle* s = style();
        // Made anew for each case, so a message from one cannot count for the next. The check on
        // it works both ways: depth 250 must give no message.
        DiagnosticsCapture capture;
        ASSERT_EQ(readInto(*s, std::string(c.line) + "\nend ObjectXStyle\n"), 0);
        EXPECT_EQ(s->depth(), c.depth) << c.line;
        EXPECT_EQ(s->perimXScale(), c.perimX) << c.line;
        EXPECT_EQ(s->holeXScale(), c.holeX) << c.line;
        EXPECT_EQ(capture.errors().find("is held at") != std::string::npos, c.held) << capture.errors();
    });
}

// Slots run from 0 to 5. A line with another number is read without an error, but no slot changes
// and the caps counter stays put. The word on counts as 1 and so names slot 1.
TEST_F(StyleText, MaterialLinesOutsideTheSixSlotsChangeNothing) {
    const struct {
        const char* line;
        int32_t slot; // -1: no slot changes
    } cases[] = {{"material 6 \"gold\"", -1},
                 {"material -1 \"gold\"", -1},
                 {"material 0 \"gold\"", 0},
                 {"material on \"gold\"", 1},
                 {"material 5 \"gold\"", 5}};
    qx::test::eachCase(cases, [&](const auto& c) {
        ObjectXStyle* s = style();
        const uint32_t caps = s->counter(0);
        ASSERT_EQ(readInto(*s, std::string(c.line) + "\nend ObjectXStyle\n"), 0);
        EXPECT_EQ(s->materialCount(), 6) << c.line;
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_STREQ(s->materialRef(i)->name(), i == c.slot ? "gold" : "defaultMtl") << c.line << " " << i;
        EXPECT_EQ(s->counter(0) != caps, c.slot >= 0) << c.line;
    });
}

// An unknown name after begin, or an end that does not name ObjectXStyle, gives -1. The depth text
// gives 0 although it stops there without an end line.
TEST_F(StyleText, BlockWordsMustBeKnown) {
    const struct {
        const char* text;
        int32_t result;
    } cases[] = {
        {"begin perimProperties\nmtlInterval 0 0 0.25 2\nend perimProperties\nend ObjectXStyle\n", 0},
        {"begin otherProperties\n", -1},
        {"end ObjectX\n", -1},
        {"end", -1},
        {"depth\n", 0}, // a value that cannot be read leaves the field and succeeds
    };
    for (const auto& c : cases) {
        ObjectXStyle* s = style();
        EXPECT_EQ(readInto(*s, c.text), c.result) << c.text;
        EXPECT_EQ(s->depth(), 30.0);
    }
}

// A hole block is read even while the hole edges follow the perimeter; setting the flag replaces it.
TEST_F(StyleText, HoleBlockIsReadWhileTrackingAndReplacedWhenTheFlagIsSet) {
    ObjectXStyle* s = style();
    ASSERT_EQ(readInto(*s, "begin holeProperties\nmtlInterval 0 0 0.5 4\nend holeProperties\nend ObjectXStyle\n"), 0);
    // holeProperties gives the stored sets, holeProperty the set in force. Reading 0 to 0.5 with
    // material 4 into the default interval leaves two: that one and the rest up to 1.
    EXPECT_EQ(s->holeProperties().set(0).count(), 2);
    EXPECT_EQ(s->holeProperty(0)->count(), 1); // the perimeter's, while tracking
    // The flag was on already, yet setting it again has an effect: the perimeter's sets replace
    // the ones just read.
    s->setTrackProperties(1);
    EXPECT_TRUE(s->holeProperties().equals(s->perimProperties()));
}

// The same stored name gives null at first and the new member later, with nothing set again in
// between. The hole side gives the same answers because it tracks the perimeter.
TEST_F(StyleText, ForwardProfileNameResolvesOnceTheProfileIsMade) {
    ObjectXStyle* s = style();
    ASSERT_EQ(readInto(*s, "perim \"Later\"\nend ObjectXStyle\n"), 0);
    EXPECT_EQ(s->perimProfile(), nullptr);
    EXPECT_EQ(s->holeProfile(), nullptr);
    auto* later = new test::StubProfile(&scene, "Later", "ProfileI");
    EXPECT_EQ(s->perimProfile(), later);
    EXPECT_EQ(s->holeProfile(), later);
}

// Names are shared by every kind of member: a profile or material name held by another kind resolves to none.
TEST_F(StyleText, NamesHeldByAnotherKindResolveToNone) {
    ObjectXStyle* s = style();
    new LightX(&scene, "lamp");
    // The name is taken, but by a light, so asking for a profile or a material under it gives
    // null.
    s->setPerimProfile("lamp");
    s->setMaterial(0, "lamp");
    EXPECT_EQ(s->perimProfile(), nullptr);
    EXPECT_EQ(s->material(0), nullptr);
    EXPECT_EQ(s->material(6), nullptr);
    EXPECT_EQ(s->materialRef(-1), nullptr);
    s->markChanged(); // reaches neither the light nor anything else
    EXPECT_FALSE(scene.findLight("lamp")->isChanged());
}

TEST_F(StyleText, SceneTextMakesStylesWithEveryPart) {
    // The scene reader also starts after its begin line, so only end SceneX appears. The style has
    // no name line and no part lines: it gets a generated name beginning with objectstyle, and
    // mask 15.
    test::TextStream in("begin ObjectXStyle\nend ObjectXStyle\nend SceneX\n");
    std::unique_ptr<SceneX> read(readSceneFromStream(in));
    ASSERT_TRUE(read) << in.readerMessage();
    ASSERT_EQ(read->objectStyleCount(), 1);
    auto* s = static_cast<ObjectXStyle*>(read->objectStyle(0));
    EXPECT_STREQ(s->className(), "ObjectXStyle");
    EXPECT_EQ(s->partMask(), 15);
    EXPECT_EQ(std::string(s->name()).rfind("objectstyle", 0), 0u);
}

} // namespace
} // namespace qx

namespace qx {
namespace {

TEST(StyleSceneText, ScenesWithStylesWriteReadWriteTheSame) {
    resetMemberClasses();
    SceneX scene("styles");
    new MaterialX(&scene, "gold");
    auto* s = new ObjectXStyle(&scene, "gilded", 15);
    s->setMaterial(2, "gold");
    // The scene has no profile of this name and none called Round, so both names must survive the
    // trip without leading to a member.
    s->setPerimProfile("Bevel, Medium");
    // Has to come before setHoleProfile, or Round would be ignored and not written.
    s->setTrackProfile(0);
    s->setHoleProfile("Round");
    test::TextStream out;
    scene.writeObject(out);

    test::TextStream in(test::body(out.text()));
    std::unique_ptr<SceneX> read(readSceneFromStream(in));
    ASSERT_TRUE(read) << in.readerMessage();
    auto* back = static_cast<ObjectXStyle*>(read->findObjectStyle("gilded"));
    ASSERT_NE(back, nullptr);
    // The stored name must lead to the gold of the scene just read, not to the material in the
    // scene that was written.
    EXPECT_EQ(back->material(2), read->findMaterial("gold"));
    EXPECT_STREQ(back->holeRef().name(), "Round");
    test::TextStream again;
    read->writeObject(again);
    EXPECT_EQ(again.text(), out.text());
    resetMemberClasses();
}

} // namespace
} // namespace qx
