/*
 * Checks artwork profiles and the ProfileM cycles that list them: their scene text, their outline
 * cache, and how they are copied or assigned between scenes. The text cases feed a command body to
 * a ProfileI with readBody, look at its fields and write it back with writeText. The cycle cases
 * use one fake scene as source and another as target, then count the profiles in list 8 and look
 * names up in the target's table to see what was made, reused or overwritten. They register the
 * artwork class before a cycle is copied and reset it at the end, because that registration is
 * shared between tests.
 */
#include "shapes/illustrator/ProfileI.h"

#include "scene/doc/SceneX.h"
#include "scene/member/FrameValues.h"
#include "scene/member/MemberClassTable.h"
#include "scene/profile/LayerProfileClass.h"
#include "scene/profile/ProfileM.h"
#include "shapes/ShapeClasses.h"
#include "tests/scene/io/MemorySceneStream.h"
#include "tests/scene/member/FakeScene.h"
#include "tests/support/CopyModePrint.h"
#include "tests/support/EachCase.h"

#include <memory>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

using test::FakeScene;
using test::MemorySceneStream;

// The scene text of one closed square with a corner at the origin, running counter-clockwise.
// std::to_string writes six decimals, so a side of 0.03 becomes "0.030000" and small sides
// survive.
std::string squareChain(double side) {
    std::string s = std::to_string(side);
    return "begin CompositeCurve2\nclosed 1\nbegin Curve2\ntype Linear\np 0 0\np " + s + " 0\np " + s + " " + s +
           "\np 0 " + s + "\nclosed 1\nend Curve2\nend CompositeCurve2\n";
}

// Runs the commands that follow an object's opening line, so a body starts after "begin ProfileI"
// and normally brings its own end line. The result is 0 when the body was accepted and -1 when a
// command was refused.
int32_t readBody(Serializable& object, const std::string& body) {
    MemorySceneStream in(nullptr, body);
    return in.runCommandLoop(object);
}

std::string writeText(Serializable& object) {
    MemorySceneStream out(nullptr);
    out.pop();
    EXPECT_EQ(object.writeObject(out), 0);
    return out.out;
}

// Reads loosely written text, compares what is written with a fixed text, then reads that text
// into a second profile and writes it again. The second pass shows that the written form is
// stable, not merely readable.
TEST(ProfileI, SceneTextRoundTrip) {
    FakeScene scene;
    ProfileI p(&scene, "profile7");
    ASSERT_EQ(readBody(p, "name \"Bevel, \\\"Round\\\"\"\n"
                          "filename \"C:\\art\\logo.ai,2,5\"\n"
                          "layer \"Layer 1\"\n"
                          "begin InputProfile2\n" +
                              squareChain(10) + "end InputProfile2\nend ProfileI\n"),
              0);
    EXPECT_STREQ(p.filename(), "C:\\art\\logo.ai"); // the layer suffix is dropped
    EXPECT_STREQ(p.layerName(), "Layer 1");
    // Each line is followed by a blank one and each nesting level indents by one space. Quotes
    // inside a value are escaped, while the backslashes of the path are written singly. The
    // attachedHead and attachedTail lines appear although the input did not give them.
    const std::string golden = "begin ProfileI\n\n"
                               " name \"Bevel, \\\"Round\\\"\"\n\n"
                               " filename \"C:\\art\\logo.ai\"\n\n"
                               " layer \"Layer 1\"\n\n"
                               " begin InputProfile2\n\n"
                               "  begin CompositeCurve2\n\n"
                               "   closed 1\n\n"
                               "   begin Curve2\n\n"
                               "    type Linear\n\n"
                               "    p 0.000000 0.000000\n\n"
                               "    p 10.000000 0.000000\n\n"
                               "    p 10.000000 10.000000\n\n"
                               "    p 0.000000 10.000000\n\n"
                               "    attachedHead 0\n\n"
                               "    attachedTail 0\n\n"
                               "    closed 1\n\n"
                               "   end Curve2\n\n"
                               "  end CompositeCurve2\n\n"
                               " end InputProfile2\n\n"
                               "end ProfileI\n\n";
    EXPECT_EQ(writeText(p), golden);

    ProfileI again(&scene, "x");
    // Drops only the opening line; the blank lines between the commands stay in and must be
    // skipped by the reader.
    ASSERT_EQ(readBody(again, golden.substr(golden.find('\n') + 1)), 0);
    EXPECT_EQ(writeText(again), golden);
}

// A backslash at the end of a value would escape the closing quote and let the value run on into
// the next line, so it is left out on writing. Quotes inside the value are escaped and come back
// unchanged.
TEST(ProfileI, QuotedValuesCannotBreakTheText) {
    FakeScene scene;
    ProfileI p(&scene, "p");
    p.setFilename("/art/say \"hi\"/logo.ai\\");
    p.setLayerName("back\\");
    std::string text = writeText(p);
    EXPECT_NE(text.find("filename \"/art/say \\\"hi\\\"/logo.ai\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("layer \"back\"\n"), std::string::npos) << text;
    ProfileI back(&scene, "q");
    ASSERT_EQ(readBody(back, text.substr(text.find('\n') + 1)), 0);
    EXPECT_STREQ(back.filename(), "/art/say \"hi\"/logo.ai");
}

TEST(ProfileI, ReadingEdges) {
    FakeScene scene;
    // An empty layer value clears the name, and 300 characters are cut to 255. An object that does
    // not belong in a profile, an end line of another class, and "load" with no file name set all
    // give -1 and leave the layer as it was.
    struct Case {
        std::string body;
        int32_t result;
        std::string layer;
    } cases[] = {
        {"layer \"\"\nend ProfileI\n", 0, ""},
        {"layer \"" + std::string(300, 'L') + "\"\nend ProfileI\n", 0, std::string(255, 'L')},
        {"begin CompositeCurve2\n", -1, "keep"},
        {"end ProfileT\n", -1, "keep"},
        {"load\nend ProfileI\n", -1, "keep"},
    };
    for (const Case& c : cases) {
        ProfileI p(&scene, "p");
        // Set beforehand so that a refused body can be told from one that cleared the layer.
        p.setLayerName("keep");
        EXPECT_EQ(readBody(p, c.body), c.result) << c.body;
        EXPECT_EQ(std::string(p.layerName()), c.layer);
    }
    // "load" marks the profile changed only when there is artwork to reload.
    ProfileI p(&scene, "p");
    uint32_t before = p.stamp();
    readBody(p, "load\n");
    EXPECT_EQ(p.stamp(), before);
    p.setFilename("art.ai");
    p.setLayerName("one");
    // Taken again after the setters, so that whatever they do to the stamp is not counted as the
    // work of "load".
    before = p.stamp();
    readBody(p, "load\n");
    EXPECT_EQ(p.stamp(), before + 1);
}

TEST(ProfileI, OutlineCacheAndTinyOutlines) {
    FakeScene scene;
    ProfileI p(&scene, "p");
    // A new profile's stamp and cache stamp differ, which marks the outlines as not yet built.
    EXPECT_EQ(p.stamp(), 1u);
    EXPECT_EQ(p.cacheStamp(), 0u);
    ASSERT_EQ(readBody(p, "begin InputProfile2\n" + squareChain(0.03) + squareChain(0.04) + squareChain(5) +
                              "end InputProfile2\nend ProfileI\n"),
              0);
    uint32_t s1 = 0, s2 = 0;
    const PolyMesh2* a = p.getOutlines(1.5, 20, &s1);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->polygonCount(), 2); // the 0.03 square (area 0.0009) is dropped
    // The dropped square leaves no gap, so index 0 is now the 0.04 square. Its area of 0.0016 is
    // kept where 0.0009 was not, and its length is 4 x 0.04.
    EXPECT_NEAR(a->polygon(0).length, 0.16, 1e-12);
    EXPECT_EQ(p.getOutlines(1.5, 70, &s2), a); // another angle alone does not rebuild
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(p.bounds().x, Range(0, 5));
    // A finer step, unlike another angle, makes the cached outlines unusable: they are built
    // again, the stamp goes up by one and the new step is remembered.
    p.getOutlines(0.5, 20, &s2);
    EXPECT_EQ(s2, s1 + 1);
    EXPECT_EQ(p.step(), 0.5);

    ProfileI flat(&scene, "flat");
    readBody(flat, "begin InputProfile2\nbegin CompositeCurve2\nbegin Curve2\ntype Linear\np 0 0\np 5 0\np 10 0\n"
                   "closed 1\nend Curve2\nend CompositeCurve2\nend InputProfile2\n");
    EXPECT_EQ(flat.rebuild(20), -1); // collinear: no area, nothing left
    // The failed build still counts as built: later requests get the empty set without flattening again.
    const PolyMesh2* none = flat.getOutlines(1.5, 20, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->polygonCount(), 0);
    // Touching the profile makes the cache out of date, so the next request flattens again. That
    // build fails as before, and the request that runs into the failure gets null instead of the
    // empty set.
    flat.touch();
    EXPECT_EQ(flat.getOutlines(1.5, 20, nullptr), nullptr);
}

TEST(ProfileI, CopiesStartWithAnInvalidCache) {
    FakeScene scene;
    ProfileI p(&scene, "p");
    readBody(p, "filename \"a.ai\"\nlayer \"L\"\nbegin InputProfile2\n" + squareChain(5) +
                    "end InputProfile2\nend ProfileI\n");
    p.getOutlines(1.5, 20, nullptr);
    // The copy takes the source's curves and its built outlines, but its stamps start over at 1
    // and 0, so those outlines do not count as current.
    ProfileI named(&scene, "copy", p);
    EXPECT_EQ(named.stamp(), 1u);
    EXPECT_EQ(named.cacheStamp(), 0u);
    EXPECT_STREQ(named.layerName(), "L");
    EXPECT_EQ(named.sourceCurves()->curveCount(), 1);
    EXPECT_EQ(named.outlines().polygonCount(), 1);

    ProfileI target(&scene, "t");
    uint32_t before = target.stamp();
    // Assignment takes the contents but not the name. The stamp moves on from the target's own
    // value instead of being copied, so users of the target can notice the change.
    target.assign(p);
    EXPECT_STREQ(target.name(), "t");
    EXPECT_STREQ(target.filename(), "a.ai");
    EXPECT_EQ(target.stamp(), before + 1);
    EXPECT_EQ(target.cacheStamp(), 0u);
}

TEST(ProfileI, LayerCyclingCopiesMakeArtworkProfiles) {
    // Must come before the cycle is copied, since the copy makes its artwork profiles through the
    // registered class.
    registerProfileIClass();
    FakeScene from, to;
    ProfileI layer(&from, "Layer 1");
    layer.setFilename("cycle.ai");
    ProfileM cycle(&from, "cycle");
    cycle.addProfile(&layer);
    // No profile of this name exists in the source scene. The entry still keeps its place in the
    // copied list, under the name "defaultProfileI".
    cycle.addProfileName("missing");
    ProfileM copy(&to, cycle, CopyMode::kCopyAnew);
    ASSERT_EQ(copy.profileCount(), 2);
    EXPECT_STREQ(copy.profileName(1), "defaultProfileI");
    ASSERT_EQ(to.lists[8].size(), 2u); // the cycling profile and the new artwork copy
    auto* made = static_cast<ProfileI*>(to.lists[8][1]);
    EXPECT_STREQ(made->name(), "Layer 1");
    EXPECT_STREQ(made->filename(), "cycle.ai");
    EXPECT_STREQ(copy.currentFileName(), "cycle.ai");
    // The copy created this profile on the heap and no local object owns it, so the test deletes
    // it while its scene still exists.
    delete made;
    resetLayerProfileClass();
}

TEST(ProfileI, LayerCyclingCopiesByMode) {
    registerProfileIClass();
    // When the target already has "L", kOverwrite gives it the source's file, kReuse, kCopy and
    // kRestore leave it at old.ai, and kCopyAnew makes a second profile "L1", so the target holds
    // three: the old one, the new one and the cycle. When the target has no "L", the modes tried
    // each make one from the source, which gives two.
    struct Case {
        CopyMode mode;
        bool targetHasLayer;
        const char* listed;     // the name the copy lists
        const char* targetFile; // the file name of the target's profile of that name afterwards
        size_t targetProfiles;  // profiles in the target afterwards, the copied cycle included
    } cases[] = {
        {CopyMode::kOverwrite, true, "L", "new.ai", 2}, {CopyMode::kReuse, true, "L", "old.ai", 2},
        {CopyMode::kCopyAnew, true, "L1", "new.ai", 3}, {CopyMode::kCopy, true, "L", "old.ai", 2},
        {CopyMode::kRestore, true, "L", "old.ai", 2},   {CopyMode::kOverwrite, false, "L", "new.ai", 2},
        {CopyMode::kReuse, false, "L", "new.ai", 2},    {CopyMode::kRestore, false, "L", "new.ai", 2},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        FakeScene from, to;
        ProfileI layer(&from, "L");
        layer.setFilename("new.ai");
        ProfileM cycle(&from, "cycle");
        cycle.addProfile(&layer);
        // Declared after the scenes, so it is destroyed before the scene it belongs to.
        std::unique_ptr<ProfileI> existing;
        if (c.targetHasLayer) {
            existing = std::make_unique<ProfileI>(&to, "L");
            existing->setFilename("old.ai");
        }
        ProfileM copy(&to, cycle, c.mode);
        ASSERT_EQ(copy.profileCount(), 1);
        EXPECT_STREQ(copy.profileName(0), c.listed) << c.mode;
        // The copied name must be registered in the target scene, not in the one it came from.
        EXPECT_EQ(copy.nameRef().registry(), &to.names);
        auto* listed = static_cast<ProfileI*>(to.names.find(c.listed)->value);
        ASSERT_NE(listed, nullptr) << c.mode;
        EXPECT_STREQ(listed->filename(), c.targetFile) << c.mode;
        EXPECT_EQ(to.lists[8].size(), c.targetProfiles) << c.mode;
        // Walks a copy of the list, because deleting a member may change the list itself. The
        // existing profile belongs to its unique_ptr and the cycle to the stack, so both are left
        // out.
        for (SceneMember* m : std::vector<SceneMember*>(to.lists[8]))
            if (m != existing.get() && m != &copy) delete m;
    });

    // Within its own scene, mode 0 names the same profiles and mode 5 keeps the source's handles.
    FakeScene scene, other;
    ProfileI layer(&scene, "L");
    ProfileM cycle(&scene, "cycle");
    cycle.addProfile(&layer);
    ProfileM same(&scene, cycle, CopyMode::kOverwrite);
    EXPECT_EQ(scene.lists[8].size(), 2u); // no profile made; the copy takes over the name "cycle"
    EXPECT_TRUE(same.nameRef().sameEntry(cycle.nameRef()));
    EXPECT_STREQ(same.profileName(0), "L");
    ProfileM kept(&other, cycle, CopyMode::kSnapshot);
    EXPECT_STREQ(kept.profileName(0), "L");
    // Only the cycle itself is in the other scene: the handle still refers to the source's layer,
    // and no copy of it was made.
    EXPECT_EQ(other.lists[8].size(), 1u);
    resetLayerProfileClass();
}

TEST(ProfileI, LayerCyclingAssignments) {
    registerProfileIClass();
    FakeScene from, to;
    ProfileI a(&from, "A");
    a.setFilename("a.ai");
    ProfileM source(&from, "cycle");
    source.addProfile(&a);
    source.addProfileName("missing");
    source.setCycleOption(ProfileM::kPingPong);

    // Has the same name as the profile listed by the source, which makes it the one both
    // assignments find in the target scene.
    ProfileI old(&to, "A");
    old.setFilename("old.ai");
    ProfileM target(&to, "t");
    target.assignReusing(source);
    EXPECT_EQ(target.cycleOption(), ProfileM::kPingPong);
    ASSERT_EQ(target.profileCount(), 2);
    EXPECT_STREQ(target.profileName(1), "defaultProfileI");
    EXPECT_STREQ(old.filename(), "old.ai"); // reused as it is
    // Both ways of assigning list the target's own "A". assignReusing leaves its contents alone,
    // while assign also copies the source's contents into it, without adding a profile.
    target.assign(source);
    EXPECT_STREQ(old.filename(), "a.ai"); // made equal
    EXPECT_EQ(to.lists[8].size(), 2u);

    FakeScene empty;
    ProfileM fresh(&empty, "f");
    fresh.assign(source);
    ASSERT_EQ(empty.lists[8].size(), 2u); // a copy of A was made
    // List 8 keeps the order of construction: the cycle is at 0 and the profile made during the
    // assignment at 1.
    auto* made = static_cast<ProfileI*>(empty.lists[8][1]);
    EXPECT_STREQ(made->filename(), "a.ai");
    delete made;
    resetLayerProfileClass();
}

TEST(ProfileI, SceneTextMakesArtworkAndLayerCyclingProfiles) {
    // Starts from a known class table and known frame values, since both are shared with other
    // tests and the scene text names its classes by text.
    resetMemberClasses();
    registerShapeClasses();
    resetFrameValues();
    MemorySceneStream in(nullptr, "begin ProfileI\nname \"A\"\nbegin InputProfile2\n" + squareChain(4) +
                                      "end InputProfile2\nend ProfileI\n"
                                      "begin ProfileI\nname \"B\"\nbegin InputProfile2\n" +
                                      squareChain(8) +
                                      "end InputProfile2\nend ProfileI\n"
                                      "begin ProfileM\nprofileName \"A\"\nprofileName \"B\"\nend ProfileM\n"
                                      "end SceneX\n");
    in.pop();
    std::unique_ptr<SceneX> scene(readSceneFromStream(in));
    ASSERT_TRUE(scene) << in.readerMessage();
    ASSERT_EQ(scene->profileCount(), 3);
    // The third profile in list 8, after "A" and "B". The cast relies on that order, and the class
    // name is checked before the cycle is used.
    auto* cycle = static_cast<ProfileM*>(scene->memberAt(8, 2));
    ASSERT_STREQ(cycle->className(), "ProfileM");
    // With two profiles listed, the frame picks the entry and wraps around: frame 0 shows the
    // square of side 4, frame 1 the one of side 8, and frame 2 the first again.
    struct Case {
        int32_t frame;
        double width;
    } cases[] = {{0, 4}, {1, 8}, {2, 4}};
    qx::test::eachCase(cases, [&](const Case& c) {
        setCurrentFrame(c.frame);
        // Asked for after the frame is set and before the bounds are read, so that the bounds
        // belong to the profile of this frame.
        ASSERT_NE(cycle->getOutlines(1.5, 20, nullptr), nullptr);
        EXPECT_EQ(cycle->bounds().x, Range(0, c.width)) << c.frame;
    });
    // The loop leaves the frame at 2, which would otherwise carry over into later tests.
    resetFrameValues();
    resetLayerProfileClass();
}

} // namespace
} // namespace qx
