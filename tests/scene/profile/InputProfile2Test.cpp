/*
 * Exercises the curves behind an edge profile: their scene text, copying, OBJ import, snapping,
 * orientation, and the cached outlines built from them. Text travels through an in-memory stream,
 * with the lines after the begin line run as commands into the object and the writer's output
 * compared byte for byte. Chains are mostly built in code, as curves holding segments holding
 * points, and compared exactly. The last test puts such curves into a small Profile subclass whose
 * change stamp is shared with its outline cache, so edits to the curves count only after a touch
 * or a changed flatness.
 */
#include "scene/profile/InputProfile2.h"
#include "scene/profile/Profile.h"

#include "tests/scene/io/MemorySceneStream.h"
#include "tests/scene/member/FakeScene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace qx {
namespace {

using test::FakeScene;
using test::MemorySceneStream;

// The nested text of an edge profile's curves, as this system writes it (the block's begin line at depth 0).
const std::string kEdgeText = "begin InputProfile2\n\n"
                              " begin CompositeCurve2\n\n"
                              "  closed 0\n\n"
                              "  begin Curve2\n\n"
                              "   type Linear\n\n"
                              "   p 0.000000 0.000000\n\n"
                              "   p 20.000000 50.000000\n\n"
                              "   p 0.000000 100.000000\n\n"
                              "   attachedHead 0\n\n"
                              "   attachedTail 0\n\n"
                              "   closed 0\n\n"
                              "  end Curve2\n\n"
                              " end CompositeCurve2\n\n"
                              "end InputProfile2\n\n";

// The pop before writing brings the stream to the depth where the begin line has no indent, which
// is how kEdgeText starts. A failed write is recorded as a test failure, but the text gathered so
// far is still returned.
std::string writeText(Serializable& object) {
    MemorySceneStream out(nullptr);
    out.pop();
    EXPECT_EQ(object.writeObject(out), 0);
    return out.out;
}

// Reads the lines after a block's begin line into object.
int32_t readBody(Serializable& object, const std::string& body) {
    MemorySceneStream in(nullptr, body);
    return in.runCommandLoop(object);
}

// The rest of kEdgeText starts with the blank line that follows the begin line, so the reader has
// to pass over blank lines. In text without a newline, find gives npos and npos + 1 wraps to 0,
// which returns the whole text.
std::string afterFirstLine(const std::string& text) {
    return text.substr(text.find('\n') + 1);
}

TEST(InputProfile2, TextRoundTripIsByteExact) {
    InputProfile2 curves;
    ASSERT_EQ(readBody(curves, afterFirstLine(kEdgeText)), 0);
    ASSERT_EQ(curves.curveCount(), 1);
    EXPECT_EQ(curves.curve(0).segment(0).pointCount(), 3);
    EXPECT_EQ(writeText(curves), kEdgeText);

    InputProfile2 copy;
    copy.assign(curves);
    EXPECT_EQ(writeText(copy), kEdgeText);
}

// Translated copies are appended with their segments moved and no flags: into a profile emptied before (whose
// chains kept their flags), and onto the profile itself.
// Of a chain's flags only the closed bit is copied.
TEST(InputProfile2, AssignCopiesOnlyTheClosedBit) {
    InputProfile2 source;
    CompositeCurve2& closed = source.addCurve();
    // The bit 0x10 is set on both chains so that copying the whole flag word would show: the
    // copies must read kClosed and 0.
    closed.setFlags(CompositeCurve2::kClosed | 0x10, 1);
    closed.addSegment().addPoint(Point2(1, 2));
    CompositeCurve2& open = source.addCurve();
    open.setFlags(0x10, 1);
    InputProfile2 copy;
    // Assign replaces what is there: with this chain kept, the count below would be 3 instead of
    // 2.
    copy.addCurve(); // emptied first
    copy.assign(source);
    ASSERT_EQ(copy.curveCount(), 2);
    EXPECT_EQ(copy.curve(0).flags(), static_cast<uint32_t>(CompositeCurve2::kClosed));
    EXPECT_EQ(copy.curve(1).flags(), 0u);
    ASSERT_EQ(copy.curve(0).segmentCount(), 1);
    EXPECT_EQ(copy.curve(0).segment(0).point(0), Point2(1, 2));
}

TEST(InputProfile2, AssignTranslatedAppendsMovedChainsWithoutFlags) {
    // Both levels carry a flag, kAttachedTail on each segment and kClosed on the chain, because
    // the translated copy treats them differently: the segment's flag survives and the chain's
    // does not.
    auto chainOf = [](std::vector<std::vector<Point2>> segments) {
        CompositeCurve2 chain;
        for (const auto& points : segments) {
            Curve2& s = chain.addSegment();
            s.setType(Curve2::kLinear);
            for (const Point2& p : points) s.addPoint(p);
            s.setFlags(Curve2::kAttachedTail, 1);
        }
        chain.setFlags(CompositeCurve2::kClosed, 1);
        return chain;
    };
    InputProfile2 source;
    // Assigning through the reference that addCurve returns stores the whole chain with its flags,
    // which is why the source's first chain still reads kClosed at the end.
    source.addCurve() = chainOf({{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}, {0, 1}}});
    source.addCurve() = chainOf({{{5, 5}, {6, 6}}});
    auto pointsOf = [](const InputProfile2& p) {
        std::vector<std::vector<std::vector<Point2>>> all;
        for (int32_t c = 0; c < p.curveCount(); ++c) {
            all.emplace_back();
            for (int32_t k = 0; k < p.curve(c).segmentCount(); ++k) {
                const Curve2& s = p.curve(c).segment(k);
                all.back().emplace_back();
                for (int32_t i = 0; i < s.pointCount(); ++i) all.back().back().push_back(s.point(i));
            }
        }
        return all;
    };
    // Each point moves by the offset once: (0, 1) becomes (10, -1) and (5, 5) becomes (15, 3).
    const Point2 offset(10, -2);
    const std::vector<std::vector<std::vector<Point2>>> moved = {{{{10, -2}, {11, -2}}, {{11, -2}, {11, -1}, {10, -1}}},
                                                                 {{{15, 3}, {16, 4}}}};

    InputProfile2 target;
    // Three closed chains of three segments are more than the source will fill, so a segment,
    // point or closed bit left over from before the clear would show in the comparisons.
    for (int i = 0; i < 3; ++i) target.addCurve() = chainOf({{{7, 7}, {8, 8}}, {{8, 8}, {9, 7}}, {{9, 7}, {7, 7}}});
    target.clear();
    target.assignTranslated(source, offset);
    EXPECT_EQ(pointsOf(target), moved);
    for (int32_t c = 0; c < target.curveCount(); ++c) EXPECT_EQ(target.curve(c).flags(), 0u) << c;
    // The segments are copies: their own flags come along.
    EXPECT_TRUE(target.curve(0).segment(1).testFlags(Curve2::kAttachedTail));

    // Here the chains being read sit in the list that is growing. Only the two chains present at
    // the start may be copied, and they must stay readable while room is made, giving two
    // originals followed by two moved copies.
    source.assignTranslated(source, offset);
    std::vector<std::vector<std::vector<Point2>>> doubled = pointsOf(target);
    doubled.insert(doubled.begin(), {{{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}, {0, 1}}}, {{{5, 5}, {6, 6}}}});
    EXPECT_EQ(pointsOf(source), doubled);
    EXPECT_EQ(source.curve(2).flags(), 0u);
    EXPECT_EQ(source.curve(0).flags(), static_cast<uint32_t>(CompositeCurve2::kClosed));
}

TEST(InputProfile2, ReservedChainsStayWhereTheyAreAsTheyAreAppended) {
    // Room made for the whole count first: the chains placed early are neither moved nor copied by the later ones.
    InputProfile2 glyph;
    Curve2& s = glyph.addCurve().addSegment();
    s.setType(Curve2::kLinear);
    s.addPoint(Point2(0, 0));
    s.addPoint(Point2(1, 2));
    InputProfile2 text;
    text.reserveCurves(4);
    text.assignTranslated(glyph, Point2(10, 0));
    const CompositeCurve2* first = &text.curve(0);
    // The address of the points is held as well, since a chain's own address would not reveal that
    // its points had been copied to a new buffer.
    const Point2* firstPoints = text.curve(0).segment(0).points().data();
    // The offsets run 10, 20, 30, 40, so the glyph's point (1, 2) ends at x = 11, 21, 31 and 41 in
    // the four chains.
    for (int i = 1; i < 4; ++i) text.assignTranslated(glyph, Point2(10 * (i + 1), 0));
    ASSERT_EQ(text.curveCount(), 4);
    EXPECT_EQ(&text.curve(0), first);
    EXPECT_EQ(text.curve(0).segment(0).points().data(), firstPoints);
    // Asking for less room than the chains hold changes nothing.
    text.reserveCurves(2);
    ASSERT_EQ(text.curveCount(), 4);
    EXPECT_EQ(&text.curve(0), first);
    for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(text.curve(c).segment(0).point(1), Point2(10 * (c + 1) + 1, 2)) << c;
}

TEST(InputProfile2, TextErrors) {
    // Each body gets a fresh profile and must fail by itself: a segment outside a chain, an end
    // line naming another block, an Illustrator import, and an OBJ path that does not exist.
    for (const char* body : {"begin Curve2\n", "end CompositeCurve2\n", "infileIllustrator art.ai\n",
                             "infileObj /nonexistent/qx/none.obj\n"}) {
        InputProfile2 curves;
        EXPECT_EQ(readBody(curves, body), -1) << body;
    }
    InputProfile2 curves;
    // The result is not checked here, only that the chain is added before its contents are read,
    // so text that stops after the begin line leaves one empty chain behind.
    readBody(curves, "begin CompositeCurve3\n");
    EXPECT_EQ(curves.curveCount(), 1); // the empty chain stays
}

class TempObj {
public:
    // mkstemp writes the final name over the X characters, so the template must be a writable
    // array and path can be taken only after the call. Closing the stream flushes the text and
    // closes the descriptor, so the importer finds the complete file.
    explicit TempObj(const std::string& text) {
        char name[] = "/tmp/qx-input-profile-XXXXXX";
        int fd = mkstemp(name);
        path = name;
        std::FILE* f = fdopen(fd, "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    ~TempObj() { std::remove(path.c_str()); }
    std::string path;
};

TEST(InputProfile2, ObjImportGivesOneClosedChainPerFace) {
    // OBJ faces count vertices from 1, so these two triangles split a 10 by 10 square along its
    // diagonal. Each vertex has a different z to show that height plays no part in the result.
    TempObj obj("v 0 0 5\nv 10 0 6\nv 10 10 7\nv 0 10 8\nf 1 2 3\nf 1 3 4\n");
    InputProfile2 curves;
    curves.addCurve(); // imported chains follow those already there
    // A trailing layer suffix is not part of the file name.
    ASSERT_EQ(readBody(curves, "infileObj " + obj.path + ",3,7\nend InputProfile2\n"), 0);
    ASSERT_EQ(curves.curveCount(), 3);
    // Chain 0 is the empty one added above, so the two faces are chains 1 and 2. Three points in a
    // closed segment mean that the first point is not repeated at the end.
    for (int32_t i = 1; i < 3; ++i) {
        const CompositeCurve2& chain = curves.curve(i);
        EXPECT_TRUE(chain.hasFlags(CompositeCurve2::kClosed));
        ASSERT_EQ(chain.segmentCount(), 1);
        const Curve2& s = chain.segment(0);
        EXPECT_EQ(s.type(), Curve2::kLinear);
        EXPECT_TRUE(s.testFlags(Curve2::kClosed));
        EXPECT_EQ(s.pointCount(), 3);
        EXPECT_GT(s.length(), 0.0);
    }
    EXPECT_EQ(curves.curve(2).segment(0).point(2), Point2(0, 10)); // z is dropped

    // The face names vertices 2 and 3 while only one exists. The import must fail without leaving
    // a partly built chain.
    TempObj bad("v 0 0 0\nf 1 2 3\n");
    InputProfile2 untouched;
    EXPECT_EQ(untouched.importObj(bad.path.c_str()), -1);
    EXPECT_EQ(untouched.curveCount(), 0);
}

// Builds one segment per chain and measures it once its points are in. closedFirst closes chain 0
// only, so that a test can place a closed chain ahead of an open one.
InputProfile2 profileOf(std::vector<std::vector<Point2>> chains, bool closedFirst = false) {
    InputProfile2 p;
    for (size_t i = 0; i < chains.size(); ++i) {
        CompositeCurve2& c = p.addCurve();
        if (i == 0 && closedFirst) c.setFlags(CompositeCurve2::kClosed, 1);
        Curve2& s = c.addSegment();
        for (const Point2& pt : chains[i]) s.addPoint(pt);
        s.updateLength();
    }
    return p;
}

TEST(InputProfile2, SnapEndsOntoTheProfileAxis) {
    // A point moves in both coordinates or not at all: (0.3, 99.9) keeps its x because its y is
    // too far from 100. The reach around 100 is uneven, as 100.5 is taken and 99.9 is not. In x,
    // 0.3 and -0.5 are taken while 0.6 is left.
    struct Case {
        Point2 in, out;
    } cases[] = {
        {{0.3, 99.96}, {0, 100}}, {{0.3, -0.4}, {0, 0}},  {{0.3, 99.9}, {0.3, 99.9}},
        {{0.6, 0}, {0.6, 0}},     {{50, 100}, {50, 100}}, {{-0.5, 100.5}, {0, 100}},
    };
    for (const Case& c : cases) {
        InputProfile2 p = profileOf({{c.in, {30, 30}}});
        p.snapEnds();
        EXPECT_EQ(p.curve(0).segment(0).point(0), c.out) << c.in.x << "," << c.in.y;
    }
}

TEST(InputProfile2, OrientTurnsADownwardProfile) {
    // The closed chain comes first and already rises from 0 to 10, so nothing would turn if it
    // decided. The open one falls from 100 to 0 and turns both, which makes (0, 10) the closed
    // chain's first point.
    InputProfile2 down = profileOf({{{0, 0}, {5, 5}, {0, 10}}, {{0, 100}, {20, 50}, {0, 0}}}, true);
    down.orient();
    // The open chain decides; the closed one is reversed with it.
    EXPECT_EQ(down.curve(1).segment(0).point(0), Point2(0, 0));
    EXPECT_EQ(down.curve(1).segment(0).point(2), Point2(0, 100));
    EXPECT_EQ(down.curve(0).segment(0).point(0), Point2(0, 10));

    InputProfile2 up = profileOf({{{0, 0}, {20, 50}, {0, 100}}});
    up.orient();
    EXPECT_EQ(up.curve(0).segment(0).point(0), Point2(0, 0));

    // Falling below the axis's start does not count: both ends must lie at y >= 0 for a chain to decide.
    InputProfile2 below = profileOf({{{0, 0}, {20, -50}, {0, -100}}});
    below.orient();
    EXPECT_EQ(below.curve(0).segment(0).point(0), Point2(0, 0));
    EXPECT_EQ(below.curve(0).segment(0).point(2), Point2(0, -100));

    // A chiseled edge ends below its start, under the axis: only chains above it decide, so it keeps its direction.
    InputProfile2 chiseled = profileOf({{{0, 0}, {-10, -5}, {-20, -20}}});
    chiseled.orient();
    EXPECT_EQ(chiseled.curve(0).segment(0).point(0), Point2(0, 0));
    EXPECT_EQ(chiseled.curve(0).segment(0).point(2), Point2(-20, -20));
}

// A profile that keeps its outlines with the common cache rule.
class CachedProfile : public Profile {
public:
    CachedProfile(SceneInterface* owner, const char* name) : Profile(owner, name) {}
    Registry& keywordTable() override {
        static Registry t;
        return t;
    }
    const char* className() const override { return "ProfileL"; }
    void markChanged() override { setChanged(true); }
    uint32_t stamp() override { return changeStamp; }
    // Zero is left out when the stamp wraps, because a cache without valid outlines has the stamp
    // 0 and must not match a live one.
    void touch() override { changeStamp = changeStamp == UINT32_MAX ? 1 : changeStamp + 1; }
    InputProfile2* sourceCurves() override { return &curves; }
    // The cache raises changeStamp itself when it rebuilds, so the stamp handed out already
    // includes that rebuild and a repeated request finds it equal.
    const PolyMesh2* getOutlines(double flatness, double crease, uint32_t* stampOut) override {
        return cache.get(curves, flatness, crease, changeStamp, stampOut);
    }
    Box2 bounds() override { return cache.bounds(); }

    InputProfile2 curves;
    OutlineCache cache;
    uint32_t changeStamp = 1;
};

TEST(Profile, OutlineCacheFollowsTheStampAndFlatness) {
    FakeScene scene;
    CachedProfile p(&scene, "edge");
    EXPECT_EQ(p.kindId(), 8);
    EXPECT_TRUE(p.isFilled());
    // The bounds come from the cache, so they stay empty until outlines have been built.
    EXPECT_TRUE(p.bounds().x.isEmpty());
    p.curves = profileOf({{{0, 0}, {20, 50}, {0, 100}}});

    uint32_t s1 = 0, s2 = 0, s3 = 0;
    const PolyMesh2* a = p.getOutlines(0.1, 20, &s1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->polygonCount(), 1);
    EXPECT_GT(a->polygon(0).length, 0.0);           // measured
    const PolyMesh2* b = p.getCurves(0.1, 50, &s2); // another crease alone does not rebuild
    EXPECT_EQ(a, b);
    EXPECT_EQ(s1, s2);
    p.touch();
    // The stamp starts at 1, the first build makes it 2, the touch 3 and this build 4.
    p.getOutlines(0.1, 20, &s3);
    EXPECT_EQ(s3, s1 + 2); // the touch and the rebuild each raise it
    EXPECT_EQ(p.bounds().x, Range(0, 20));
    EXPECT_EQ(p.bounds().y, Range(0, 100));

    // Any stamp other than the cached one forces a rebuild, and raising this largest value must
    // wrap to 1.
    p.changeStamp = UINT32_MAX;
    p.getOutlines(0.1, 20, &s3);
    EXPECT_EQ(s3, 1u); // never 0

    // Changing the type does not move the stamp. The new flatness alone makes the cache try a
    // build, and the failure leaves it invalid instead of keeping the old outlines.
    p.curves.curve(0).segment(0).setType(Curve2::kBezier);
    EXPECT_EQ(p.getOutlines(-1, 20, &s3), nullptr); // a flatness that cannot be flattened with
    EXPECT_EQ(p.cache.cachedStamp, 0u);
}

} // namespace
} // namespace qx
