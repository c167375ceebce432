/*
 * Checks how material intervals along the range 0 to 1 are kept, edited, read and written.
 * ProfileProperty holds sets looked up by id, and each MtlIntervalSet covers the range with
 * adjoining intervals. The reading tests reset a property, feed it command text through an
 * in-memory stream and compare the resulting sets with plain Span lists. The set tests build their
 * input through applyInterval instead and call the edit operations directly. A property has no
 * sets until reset gives it set 0.
 */
#include "scene/profile/ProfileProperty.h"

#include "tests/scene/io/MemorySceneStream.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

using test::MemorySceneStream;

// The comparison is exact, with no tolerance, so expected values must be the very doubles that the
// code stores.
struct Span {
    double start, end;
    int32_t material;
    bool operator==(const Span& o) const { return start == o.start && end == o.end && material == o.material; }
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Span for
// failures to print readable intervals.
std::ostream& operator<<(std::ostream& os, const Span& s) {
    return os << "[" << s.start << ", " << s.end << "] " << s.material;
}

std::vector<Span> spans(const MtlIntervalSet& set) {
    std::vector<Span> out;
    for (int32_t i = 0; i < set.count(); ++i)
        out.push_back({set.interval(i).start(), set.interval(i).end(), set.interval(i).material});
    return out;
}

// The list must run upwards from 0 without gaps. A span such as 0.4 to 0.6 on a fresh set fits no
// case and would be dropped silently.
MtlIntervalSet setOf(std::vector<Span> list) {
    MtlIntervalSet s(0);
    // Built by the same entry that reading uses, which is exact for lines in written order.
    for (const Span& x : list) s.applyInterval(MtlInterval(x.start, x.end, x.material));
    return s;
}

// Feeds "mtlInterval" lines (and a closing "end") to a fresh, reset block.
int32_t readBlock(ProfileProperty& p, const std::string& lines) {
    // The reset supplies set 0 with one interval of material 0, which the lines then carve up.
    p.reset();
    MemorySceneStream in(nullptr, lines);
    return in.runCommandLoop(p);
}

TEST(ProfileProperty, ResetWritesOneLine) {
    ProfileProperty p;
    EXPECT_EQ(p.setCount(), 0);
    p.reset();
    MemorySceneStream out(nullptr);
    ASSERT_EQ(p.write(out), 0);
    EXPECT_EQ(out.out, " mtlInterval 0 0.000000 1.000000 0\n\n");
}

TEST(ProfileProperty, ReadingRebuildsWrittenIntervals) {
    // A line replaces only the part it covers: 0 to 0.3 with material 2 leaves 0.3 to 1 at
    // material 0, until a second line claims that rest. The words on and off read as 1 and 0.
    struct Case {
        const char* lines;
        int32_t id;
        std::vector<Span> want;
    } cases[] = {
        {"mtlInterval 0 0 0.2 2\nmtlInterval 0 0.2 0.5 3\nmtlInterval 0 0.5 1 4\n",
         0,
         {{0, 0.2, 2}, {0.2, 0.5, 3}, {0.5, 1, 4}}},
        {"mtlInterval 0 0.0 0.3 2\n", 0, {{0, 0.3, 2}, {0.3, 1, 0}}},
        {"mtlInterval 0 0.0 0.3 2\nmtlInterval 0 0.3 1.0 1\n", 0, {{0, 0.3, 2}, {0.3, 1, 1}}},
        {"mtlInterval 3 0 1 5\n", 3, {{0, 1, 5}}},
        {"mtlInterval on 0 1 off\n", 1, {{0, 1, 0}}},
        // Fits no case: dropped without a message.
        {"mtlInterval 0 0.4 0.6 2\n", 0, {{0, 1, 0}}},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        ProfileProperty p;
        ASSERT_EQ(readBlock(p, std::string(c.lines) + "end perimProperties\n"), 0) << c.lines;
        ASSERT_NE(p.findSet(c.id), nullptr) << c.lines;
        EXPECT_EQ(spans(*p.findSet(c.id)), c.want) << c.lines;
    });

    ProfileProperty p;
    const std::string text = "mtlInterval 0 0 0.2 2\nmtlInterval 0 0.2 1 4\nmtlInterval 2 0 1 5\n";
    ASSERT_EQ(readBlock(p, text + "end holeProperties\n"), 0);
    MemorySceneStream out(nullptr);
    // Drops the indentation level that puts one space before the line in the reset test.
    out.pop();
    p.write(out);
    EXPECT_EQ(out.out, "mtlInterval 0 0.000000 0.200000 2\n\n"
                       "mtlInterval 0 0.200000 1.000000 4\n\n"
                       "mtlInterval 2 0.000000 1.000000 5\n\n");
}

TEST(ProfileProperty, RejectsIntervalsOutsideTheRange) {
    // In turn: start below 0, end above 1, empty interval, missing fields, and an end without a
    // block name. Each must leave set 0 as reset made it.
    for (const char* line : {"mtlInterval 0 -0.1 0.5 1\n", "mtlInterval 0 0.5 1.2 1\n", "mtlInterval 0 0.5 0.5 1\n",
                             "mtlInterval 0 0.1\n", "end\n"}) {
        ProfileProperty p;
        EXPECT_EQ(readBlock(p, line), -1) << line;
        EXPECT_EQ(spans(p.set(0)), std::vector<Span>({{0, 1, 0}})) << line;
    }
}

TEST(ProfileProperty, ReadingMakesABoundedNumberOfSets) {
    std::string lines;
    // Starts at 1 because reset already made set 0, so the loop fills the property exactly to
    // kMaxSets.
    for (int32_t id = 1; id < ProfileProperty::kMaxSets; ++id)
        lines += "mtlInterval " + std::to_string(id) + " 0 1 1\n";
    ProfileProperty p;
    ASSERT_EQ(readBlock(p, lines + "end perimProperties\n"), 0);
    EXPECT_EQ(p.setCount(), ProfileProperty::kMaxSets);
    MemorySceneStream in(nullptr, "mtlInterval 99999 0 1 1\n");
    EXPECT_EQ(p.processCommand(in), -1);
    // A full property refuses new ids only; lines for a set it already holds still apply.
    MemorySceneStream known(nullptr, "mtlInterval 7 0 0.5 2\n");
    EXPECT_EQ(p.processCommand(known), 0);
}

TEST(MtlIntervalSet, SplitMergeCheckAndMove) {
    MtlIntervalSet s = setOf({{0, 1, 3}});
    EXPECT_EQ(s.splitAt(0.5), 0);
    EXPECT_EQ(spans(s), std::vector<Span>({{0, 0.5, 3}, {0.5, 1, 3}}));
    // 0.5 is a boundary by now, and 1.5 lies outside the range; both are refused.
    EXPECT_EQ(s.splitAt(0.5), -1);
    EXPECT_EQ(s.splitAt(1.5), -1);

    MtlIntervalSet m = setOf({{0, 0.5, 1}, {0.5, 1, 2}});
    EXPECT_EQ(m.mergeWithNext(0, -1), -1);
    // Interval 1 is the last, so it has no next one to merge with.
    EXPECT_EQ(m.mergeWithNext(1, 2), -1);
    EXPECT_EQ(m.mergeWithNext(0, 2), 0);
    EXPECT_EQ(spans(m), std::vector<Span>({{0, 1, 2}}));

    MtlIntervalSet c = setOf({{0, 0.5, 1}, {0.5, 1, 2}});
    // Index 0 tests moving the boundary after that interval, and -1 tests placing a new one. A
    // refused move puts the present boundary 0.5 back into t, while a refused new boundary leaves
    // t alone. 0.502 is refused for lying too close to 0.5.
    struct Check {
        int32_t i;
        double t;
        bool answer;
        double after;
    } checks[] = {
        {0, 0.001, false, 0.5}, {0, 0.3, true, 0.3},       {0, 0.998, false, 0.5}, {1, 0.3, false, 0.3},
        {-1, 0.5, false, 0.5},  {-1, 0.502, false, 0.502}, {-1, 0.7, true, 0.7},
    };
    for (const Check& k : checks) {
        double t = k.t;
        EXPECT_EQ(c.checkBoundary(k.i, &t), k.answer) << k.i << " " << k.t;
        EXPECT_EQ(t, k.after) << k.i << " " << k.t;
    }

    MtlIntervalSet mv = setOf({{0, 0.5, 1}, {0.5, 1, 2}});
    // Material -1 leaves both materials as they were.
    mv.moveBoundary(0, 0.8, -1);
    EXPECT_EQ(spans(mv), std::vector<Span>({{0, 0.8, 1}, {0.8, 1, 2}}));
    // Leaving the pair: the second swallows the first and the boundary is made anew at t.
    MtlIntervalSet out = setOf({{0, 0.2, 1}, {0.2, 0.5, 2}, {0.5, 1, 3}});
    // Moving 0.2 to 0.7 passes the second interval's end at 0.5. That interval grows to 0 to 0.5
    // with material 4, then 0.5 to 1 is split at 0.7 and both halves keep material 3.
    out.moveBoundary(0, 0.7, 4);
    EXPECT_EQ(spans(out), std::vector<Span>({{0, 0.5, 4}, {0.5, 0.7, 3}, {0.7, 1, 3}}));

    EXPECT_EQ(mv.findBoundary(0.8), 0);
    // The end of the range is not a boundary between two intervals, and 0.5 stopped being one when
    // the move took it to 0.8.
    EXPECT_EQ(mv.findBoundary(1.0), -1);
    EXPECT_EQ(mv.findBoundary(0.5), -1);
}

TEST(ProfileProperty, SetsByIdAndEqualityIgnoresMaterials) {
    ProfileProperty a;
    a.reset();
    EXPECT_EQ(a.addSet(0), -1);
    EXPECT_EQ(a.addSet(4), 0);
    // The copy must be deep: if the sets were shared, splitting b would split a too and the two
    // would still be equal.
    ProfileProperty b(a);
    EXPECT_TRUE(a.equals(b));
    b.findSet(4)->setMaterial(0, 5);
    EXPECT_TRUE(a.equals(b));
    b.findSet(4)->splitAt(0.5);
    EXPECT_FALSE(a.equals(b));
    a.findSet(4)->splitAt(0.5005); // within the tolerance of b's boundary
    EXPECT_TRUE(a.equals(b));
    a.findSet(0)->reset();
    EXPECT_EQ(a.set(0).id(), 0);
    a.findSet(4)->resetIntervals();
    EXPECT_EQ(a.findSet(4)->count(), 1);
}

} // namespace
} // namespace qx
