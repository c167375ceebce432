// The wall-crossing count gives, on rings the bevel sweep really made, the number of crossing pairs it gave when they
// were recorded: clear walls, folded bands and walls running through other loops' walls, with and without a limit.
#include "shapes/loops/WallCrossings.h"
#include "shapes/loops/WallTriangles.h"
#include "tests/support/EachCase.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qx {
namespace {

struct Walls {
    int32_t n = 0;
    int64_t limit = 0, pairs = 0;
    Array<double> heights{0, 20};
    Array<Point2> rings{0, 20}, mateRings{0, 20};
    Array<int32_t> mateCounts{0, 4};
};

double bitsToDouble(const std::string& hex) {
    const uint64_t bits = std::stoull(hex, nullptr, 16);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The recorded runs (tests/shapes/loops/data/SOURCES.md tells the format); an unreadable file gives none.
std::vector<Walls> readWalls(const std::string& path) {
    std::ifstream in(path);
    std::vector<Walls> all;
    std::string word;
    Array<Point2>* into = nullptr;
    while (in >> word) {
        if (word[0] == '#') {
            std::getline(in, word);
        } else if (word == "walls") {
            Walls w;
            int32_t m = 0, mates = 0;
            in >> w.n >> m >> w.limit >> w.pairs >> mates;
            all.push_back(std::move(w));
            into = &all.back().rings;
        } else if (word == "mate") {
            int32_t k = 0;
            in >> k;
            all.back().mateCounts.append(k);
            into = &all.back().mateRings;
        } else if (word == "heights" || word == "ring") {
            // The numbers run to the end of the line.
            std::string line, x, y;
            std::getline(in, line);
            std::istringstream numbers(line);
            if (word == "heights") {
                while (numbers >> x) all.back().heights.append(bitsToDouble(x));
            } else {
                while (numbers >> x >> y) into->append(Point2(bitsToDouble(x), bitsToDouble(y)));
            }
        }
    }
    return all;
}

// The 25 runs the sweep recorded (tests/shapes/loops/data/wall-crossing-rings.txt).
std::vector<Walls> recordedWalls() {
    return readWalls(std::string(QX_TEST_DATA) + "/../shapes/loops/data/wall-crossing-rings.txt");
}

TEST(WallCrossings, RecordedRingsGiveTheirRecordedCounts) {
    const std::vector<Walls> cases = recordedWalls();
    ASSERT_EQ(cases.size(), 25u);
    test::eachCase(cases, [](const Walls& c) {
        ASSERT_EQ(c.rings.count(), c.n * c.heights.count());
        const bool mates = c.mateCounts.count() > 0;
        auto count = [&](int64_t limit) {
            return mates ? crossingWallPairs(c.rings, c.heights, c.n, limit, c.mateRings, c.mateCounts)
                         : crossingWallPairs(c.rings, c.heights, c.n, limit);
        };
        EXPECT_EQ(count(c.limit), c.pairs);
        // The first crossing settles a count limited to one.
        EXPECT_EQ(count(1), c.pairs > 0 ? 1 : 0);
    });
}

// The same walls from rings that start at another of their points: the triangles are the same, their places along
// each band's strip (and where the strip closes) move round.
TEST(WallCrossings, RecordedRingsGiveTheirCountsFromAnyStartingPoint) {
    const std::vector<Walls> cases = recordedWalls();
    ASSERT_EQ(cases.size(), 25u);
    test::eachCase(cases, [](const Walls& c) {
        const int32_t m = c.heights.count();
        for (const int32_t shift : {1, c.n / 2, c.n - 1}) {
            Array<Point2> turned(c.rings.count(), 20);
            for (int32_t j = 0; j < m; ++j)
                for (int32_t i = 0; i < c.n; ++i) turned.append(c.rings[j * c.n + (i + shift) % c.n]);
            const int64_t pairs = c.mateCounts.count() > 0
                                      ? crossingWallPairs(turned, c.heights, c.n, c.limit, c.mateRings, c.mateCounts)
                                      : crossingWallPairs(turned, c.heights, c.n, c.limit);
            EXPECT_EQ(pairs, c.pairs) << "starting " << shift << " points on";
        }
    });
}

// The rings held within a share of their widest reach, as a halving search holds them: each ring reaching past it
// pulled in along its way to the first ring.
Array<Point2> heldWithin(const Walls& c, double widest) {
    const int32_t m = c.heights.count();
    std::vector<double> reach(static_cast<size_t>(m), 0);
    double largest = 0;
    for (int32_t j = 0; j < m; ++j) {
        for (int32_t i = 0; i < c.n; ++i) {
            const Point2 d = c.rings[j * c.n + i] - c.rings[i];
            reach[static_cast<size_t>(j)] = std::max(reach[static_cast<size_t>(j)], std::hypot(d.x, d.y));
        }
        largest = std::max(largest, reach[static_cast<size_t>(j)]);
    }
    Array<Point2> held(c.rings);
    for (int32_t j = 0; j < m; ++j) {
        const double r = reach[static_cast<size_t>(j)], w = widest * largest;
        if (r <= w) continue;
        for (int32_t i = 0; i < c.n; ++i)
            held[j * c.n + i] = c.rings[i] + (c.rings[j * c.n + i] - c.rings[i]) * (w / r);
    }
    return held;
}

// A count that remembers where the last one found walls meeting tests the walls there first, and answers from them
// where they reach its limit: whatever walls it remembers (the pair found last, walls all round the loop and its
// mates', numbers past the last wall), with walls kept from a clear count or none, its answer is the fresh count's up
// to the limit. Pairs the fresh count passes over (two mates' walls, walls with a corner on a flat one, walls standing
// as kept) must not be counted there, nor one pair twice: where the walls tested first are all the loop's, a limit one
// past the count shows it.
TEST(WallCrossings, MeetingCountsAnswerAlikeWhereverTheLastMeetingWas) {
    const std::vector<Walls> cases = recordedWalls();
    ASSERT_EQ(cases.size(), 25u);
    int64_t found = 0, reached = 0;
    test::eachCase(cases, [&](const Walls& c) {
        const int32_t m = c.heights.count();
        int32_t walls = c.n;
        for (const int32_t k : c.mateCounts) walls += k;
        walls *= 2 * (m - 1);
        WallMeetingMemory hold;
        for (const double widest : {0.25, 1.0, 0.5, 0.75, 0.625}) {
            const Array<Point2> held = heldWithin(c, widest);
            const int64_t fresh = meetingWallPairs(held, c.heights, c.n, INT64_MAX, c.mateRings, c.mateCounts, 1e-6);
            // The pair a full count finds, then walls spread over every loop, and past the last.
            WallMeetingMemory last;
            meetingWallPairs(held, c.heights, c.n, INT64_MAX, c.mateRings, c.mateCounts, 1e-6, last);
            std::vector<std::pair<int32_t, int32_t>> met = {{last.met[0], last.met[1]}, {last.met[1], last.met[1]}};
            for (int32_t k = 0; k <= 12; ++k) met.emplace_back(k * walls / 12, (k * walls / 12 + walls / 2) % walls);
            met.emplace_back(walls + 7, walls + 8);
            for (const auto& [a, b] : met)
                // Limits below the count, at it, and one past it, which the walls tested first must not reach.
                for (const int64_t limit : {int64_t{1}, int64_t{2}, int64_t{3}, fresh, fresh + 1})
                    for (const bool kept : {false, true}) {
                        WallMeetingMemory memory = kept ? hold : WallMeetingMemory{};
                        memory.met[0] = a;
                        memory.met[1] = b;
                        const int64_t pairs =
                            meetingWallPairs(held, c.heights, c.n, limit, c.mateRings, c.mateCounts, 1e-6, memory);
                        EXPECT_EQ(pairs, std::min(fresh, limit))
                            << "held within " << widest << ", met " << a << " " << b << ", limit " << limit
                            << (kept ? ", walls kept" : "");
                        found += pairs > 0 ? 1 : 0;
                        // The count sparing walls shown clear, remembering the same walls.
                        int32_t spared[2] = {a, b};
                        EXPECT_EQ(meetingWallPairsSparingClear(held, c.heights, c.n, limit, c.mateRings, c.mateCounts,
                                                               1e-6, spared),
                                  std::min(fresh, limit))
                            << "sparing, held within " << widest << ", met " << a << " " << b << ", limit " << limit;
                    }
            reached += last.met[0] >= 0 ? 1 : 0;
            // The hold's own memory goes on as a search's would: kept where a count finds none.
            meetingWallPairs(held, c.heights, c.n, 1, c.mateRings, c.mateCounts, 1e-6, hold);
        }
    });
    // Meetings were found, and remembered.
    EXPECT_GT(found, 100);
    EXPECT_GT(reached, 10);
}

// Walls that meet where the fresh count passes them over: the walls of a twisted band whose corners a flat sliver of
// the step below it marks, and two mates' walls crossing each other inside the loop. Remembered as the last meeting,
// they must not be counted; the same rings without the sliver, or with the loop as one of the crossing mates, show
// that they meet.
TEST(WallCrossings, MeetingsTheCountPassesOverAreNotCountedWhereRemembered) {
    auto square = [](double lo, double hi) { return std::vector<Point2>{{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}}; };
    struct Case {
        const char* name;
        std::vector<std::vector<Point2>> rings; // the loop's, in turn
        std::vector<double> heights;
        std::vector<std::vector<Point2>> mates; // each mate's rings, in turn
        std::vector<std::vector<Point2>> shown; // the loop's rings that show the meeting counted
    };
    // The twist turns the first edge's walls over; the third edge's, the only ones no corner of the sliver marks, stay
    // flat and apart.
    const std::vector<Point2> unit = square(0, 1), twisted = {{1, 0}, {0, 0}, {1, 0.5}, {0, 0.5}};
    const std::vector<Point2> sliver = {{0, 0}, {0.5, 0}, {1, 1}, {0, 1}};
    const std::vector<Case> cases = {
        {"twisted band over a flat sliver", {sliver, unit, twisted}, {0, 0, 1}, {}, {unit, unit, twisted}},
        {"mates crossing each other",
         {square(-10, 10), square(-10, 10)},
         {0, 1},
         {square(0, 1), square(0, 1), square(0.5, 1.5), square(0.5, 1.5)},
         {square(0, 1), square(0, 1)}},
    };
    test::eachCase(cases, [](const Case& c) {
        auto flat = [](const std::vector<std::vector<Point2>>& from) {
            Array<Point2> all(0, 20);
            for (const std::vector<Point2>& ring : from)
                for (const Point2& p : ring) all.append(p);
            return all;
        };
        const Array<Point2> rings = flat(c.rings), shown = flat(c.shown), mateRings = flat(c.mates);
        Array<double> heights(0, 4);
        for (const double h : c.heights) heights.append(h);
        Array<int32_t> mateCounts(0, 4);
        for (size_t k = 0; k < c.mates.size(); k += c.heights.size()) mateCounts.append(4);
        const int32_t walls = 2 * (heights.count() - 1) * (4 + 4 * mateCounts.count());
        EXPECT_GT(meetingWallPairs(shown, heights, 4, INT64_MAX, mateRings, mateCounts, 1e-6), 0);
        ASSERT_EQ(meetingWallPairs(rings, heights, 4, INT64_MAX, mateRings, mateCounts, 1e-6), 0);
        for (int32_t a = 0; a < walls; ++a)
            for (int32_t b = 0; b < walls; ++b) {
                WallMeetingMemory memory;
                memory.met[0] = a;
                memory.met[1] = b;
                EXPECT_EQ(meetingWallPairs(rings, heights, 4, 1, mateRings, mateCounts, 1e-6, memory), 0)
                    << "met " << a << " " << b;
            }
    });
}

// A search that holds a loop's rings within ever other widest reaches moves only the rings reaching past them, and its
// meeting counts keep the walls of the last count that found none: each count with them gives what a fresh count
// gives, whether the moved walls meet kept walls, each other or nothing. The recorded rings are held toward their first
// ring as a halving search would hold them (heldWithin).
TEST(WallCrossings, KeptWallsLeaveEveryMeetingCountAsItWas) {
    const std::vector<Walls> cases = recordedWalls();
    ASSERT_EQ(cases.size(), 25u);
    int64_t meeting = 0, apart = 0;
    test::eachCase(cases, [&](const Walls& c) {
        WallMeetingMemory first, whole;
        for (const double widest : {1.0, 0.5, 0.75, 0.625, 0.5625, 0.25, 0.375, 0.875, 0.9375, 1.0}) {
            const Array<Point2> held = heldWithin(c, widest);
            const int64_t fresh = meetingWallPairs(held, c.heights, c.n, INT64_MAX, c.mateRings, c.mateCounts, 1e-6);
            EXPECT_EQ(meetingWallPairs(held, c.heights, c.n, INT64_MAX, c.mateRings, c.mateCounts, 1e-6, whole), fresh)
                << "held within " << widest;
            EXPECT_EQ(meetingWallPairs(held, c.heights, c.n, 1, c.mateRings, c.mateCounts, 1e-6, first),
                      fresh > 0 ? 1 : 0)
                << "held within " << widest;
            // Sparing the walls shown clear, the count is the same.
            EXPECT_EQ(meetingWallPairsSparingClear(held, c.heights, c.n, INT64_MAX, c.mateRings, c.mateCounts, 1e-6),
                      fresh)
                << "held within " << widest;
            ++(fresh > 0 ? meeting : apart);
        }
    });
    // Both kinds of count were made: the kept walls were read.
    EXPECT_GT(meeting, 20);
    EXPECT_GT(apart, 20);
}

// The meeting count passes over the mates' walls that lie far from the loop's: mates far off, listed before or after
// the near ones, leave every count as it was, fresh or with the walls kept from a count that found none (which number
// the walls of every mate, made or not).
TEST(WallCrossings, FarMatesLeaveEveryMeetingCountAsItWas) {
    const std::vector<Walls> cases = recordedWalls();
    ASSERT_EQ(cases.size(), 25u);
    int64_t withMates = 0, meeting = 0;
    test::eachCase(cases, [&](const Walls& c) {
        if (c.mateCounts.count() == 0) return;
        ++withMates;
        double lo = INFINITY, hi = -INFINITY;
        for (const Array<Point2>* from : {&c.rings, &c.mateRings})
            for (const Point2& p : *from) {
                lo = std::min({lo, p.x, p.y});
                hi = std::max({hi, p.x, p.y});
            }
        // Every mate again, moved off by ten times the span of all the rings.
        Array<Point2> far(c.mateRings.count(), 20);
        for (const Point2& p : c.mateRings) far.append(Point2(p.x + 10 * (hi - lo), p.y - 3 * (hi - lo)));
        Array<Point2> after(c.mateRings), before(far);
        Array<int32_t> twice(c.mateCounts);
        for (const Point2& p : far) after.append(p);
        for (const Point2& p : c.mateRings) before.append(p);
        for (const int32_t k : c.mateCounts) twice.append(k);
        const int64_t fresh = meetingWallPairs(c.rings, c.heights, c.n, INT64_MAX, c.mateRings, c.mateCounts, 1e-6);
        meeting += fresh > 0 ? 1 : 0;
        for (const Array<Point2>* mates : {&after, &before}) {
            const char* const order = mates == &after ? "far mates after" : "far mates before";
            EXPECT_EQ(meetingWallPairs(c.rings, c.heights, c.n, INT64_MAX, *mates, twice, 1e-6), fresh) << order;
            EXPECT_EQ(meetingWallPairs(c.rings, c.heights, c.n, 1, *mates, twice, 1e-6), fresh > 0 ? 1 : 0) << order;
            WallMeetingMemory kept;
            for (int round = 0; round < 2; ++round)
                EXPECT_EQ(meetingWallPairs(c.rings, c.heights, c.n, INT64_MAX, *mates, twice, 1e-6, kept), fresh)
                    << order << ", round " << round;
        }
    });
    EXPECT_GT(withMates, 3);
    EXPECT_GT(meeting, 0);
}

// The spans of a band sorted along x, as the sweeps read them: each span once, unchanged, by its start, whatever the
// starts' spread (walls crowding over one short way along x, a far wall leaving the rest close together, starts all
// alike, a run too short to spread). Starts that are not all finite numbers keep the order a sort by comparison gives.
TEST(WallCrossings, SpansSortAlongXHoweverTheirStartsSpread) {
    struct Case {
        const char* name;
        size_t count;
        double (*start)(size_t i, std::mt19937& random);
    };
    const Case cases[] = {
        {"short", 30, [](size_t, std::mt19937& r) { return std::uniform_real_distribution<double>(-5, 5)(r); }},
        {"spread", 900, [](size_t, std::mt19937& r) { return std::uniform_real_distribution<double>(-5, 5)(r); }},
        {"crowded", 900,
         [](size_t i, std::mt19937& r) {
             // Most walls over two short ways, some starting together.
             const double way = i % 3 == 0 ? 1.0 : 2.0;
             return i % 7 == 0 ? way : way + std::uniform_real_distribution<double>(0, 1e-6)(r);
         }},
        {"far wall", 400,
         [](size_t i, std::mt19937& r) { return i == 17 ? 1e6 : std::uniform_real_distribution<double>(0, 1)(r); }},
        {"alike", 200, [](size_t, std::mt19937&) { return 0.25; }},
        {"not a number", 300,
         [](size_t i, std::mt19937& r) {
             return i == 40 ? std::numeric_limits<double>::quiet_NaN()
                            : std::uniform_real_distribution<double>(0, 1)(r);
         }},
        {"infinite", 300,
         [](size_t i, std::mt19937& r) {
             return i == 3 ? std::numeric_limits<double>::infinity() : std::uniform_real_distribution<double>(0, 1)(r);
         }},
    };
    test::eachCase(cases, [](const Case& c) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(7);
        List<Span> spans;
        for (size_t i = 0; i < c.count; ++i) {
            const double lo = c.start(i, random);
            spans.push_back(
                Span{lo, lo + 0.5, -double(i), double(i), static_cast<int32_t>(i), static_cast<int32_t>(i)});
        }
        bool finite = true;
        for (const Span& s : spans) finite = finite && std::isfinite(s.lo);
        List<Span> byComparison = spans;
        std::sort(byComparison.begin(), byComparison.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
        SortWork work;
        List<Span> sorted = spans;
        sortAlongX(sorted.data(), sorted.data() + sorted.size(), work);
        ASSERT_EQ(sorted.size(), spans.size());
        std::vector<int> seen(spans.size(), 0);
        for (size_t k = 0; k < sorted.size(); ++k) {
            const Span& s = sorted[k];
            ASSERT_GE(s.at, 0);
            ASSERT_LT(static_cast<size_t>(s.at), spans.size());
            ++seen[static_cast<size_t>(s.at)];
            const Span& was = spans[static_cast<size_t>(s.at)];
            EXPECT_TRUE(std::memcmp(&s, &was, sizeof s) == 0) << "span " << s.at << " changed";
            if (!finite) {
                EXPECT_EQ(s.at, byComparison[k].at) << "at " << k;
            } else if (k > 0) {
                EXPECT_LE(sorted[k - 1].lo, s.lo) << "at " << k;
            }
        }
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 1) << "span " << i;
    });
}

// Spans of finite starts, not all alike, sorted the plain way: spread over twice as many buckets as spans by where
// each starts, a bucket of more than 32 sorted by comparison, then one pass of insertion.
List<Span> spreadThenInserted(const List<Span>& spans) {
    const size_t count = spans.size(), buckets = 2 * count;
    double lo = spans[0].lo, hi = spans[0].lo;
    for (const Span& s : spans) {
        lo = std::min(lo, s.lo);
        hi = std::max(hi, s.lo);
    }
    const double scale = static_cast<double>(buckets) / (hi - lo);
    std::vector<List<Span>> spread(buckets);
    for (const Span& s : spans) spread[std::min(buckets - 1, static_cast<size_t>((s.lo - lo) * scale))].push_back(s);
    List<Span> out;
    for (List<Span>& bucket : spread) {
        if (bucket.size() > 32)
            std::sort(bucket.begin(), bucket.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
        out.insert(out.end(), bucket.begin(), bucket.end());
    }
    for (size_t k = 1; k < count; ++k)
        for (size_t at = k; at > 0 && out[at].lo < out[at - 1].lo; --at) std::swap(out[at], out[at - 1]);
    return out;
}

// Spans that start together keep the order they came in where few start near them: the two triangles of a quad often
// share the corner they start at along x, and the pairs a count finds keep their order from one count to the next.
// Where many start near one place the order among those that start together is the sort's of their bucket, the same
// from one sort to the next.
TEST(WallCrossings, SpansStartingTogetherKeepTheirOrderWhereFewStartNearThem) {
    struct Case {
        const char* name;
        size_t count;
        // How many spans share each start, and how far apart the starts lie.
        size_t together;
        double apart;
        bool kept;
    };
    const Case cases[] = {
        {"pairs", 600, 2, 1.0, true},
        {"fours", 900, 4, 0.5, true},
        {"runs of forty", 400, 40, 1.0, false},
    };
    test::eachCase(cases, [](const Case& c) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(11);
        List<Span> spans;
        std::vector<double> starts;
        for (size_t i = 0; i < c.count / c.together; ++i) starts.push_back(c.apart * double(i));
        std::shuffle(starts.begin(), starts.end(), random);
        for (size_t i = 0; i < c.count; ++i) {
            const double lo = starts[i % starts.size()];
            spans.push_back(Span{lo, lo + 0.5, 0, 1, static_cast<int32_t>(i), static_cast<int32_t>(i)});
        }
        List<Span> stable = spans;
        std::stable_sort(stable.begin(), stable.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
        SortWork work;
        List<Span> sorted = spans;
        sortAlongX(sorted.data(), sorted.data() + sorted.size(), work);
        const List<Span> plain = spreadThenInserted(spans);
        ASSERT_EQ(sorted.size(), stable.size());
        ASSERT_EQ(sorted.size(), plain.size());
        size_t same = 0;
        for (size_t k = 0; k < sorted.size(); ++k) {
            EXPECT_EQ(sorted[k].lo, stable[k].lo) << "at " << k;
            EXPECT_EQ(sorted[k].at, plain[k].at) << "at " << k;
            same += sorted[k].at == stable[k].at ? 1 : 0;
        }
        if (c.kept) {
            EXPECT_EQ(same, sorted.size());
        }
    });
}

// A way parts its two quads where, seen from above, their other corners lie clearly on either side of its line: along
// a straight band, round a bend, but not where a quad folds back over the way, nor where the way stands upright (both
// its ends in one place), nor where a corner lies on the way's line.
TEST(WallCrossings, WaysPartTheirQuadsOnlyWhereTheirCornersLieApart) {
    struct Case {
        const char* name;
        // Ring j's three points (before, at, after the way), then ring j + 1's.
        Point2 ring[3], next[3];
        bool parts;
    };
    const Case cases[] = {
        {"straight", {{0, 0}, {1, 0}, {2, 0}}, {{0, 1}, {1, 1}, {2, 1}}, true},
        {"bend", {{0, 0}, {1, 0}, {1.5, 0.8}}, {{0, 1}, {0.6, 1}, {0.7, 1.3}}, true},
        {"folded back", {{0, 0}, {1, 0}, {0.5, 0.1}}, {{0, 1}, {1, 1}, {2, 1}}, false},
        {"corner on the line", {{0, 0}, {1, 0}, {2, 0}}, {{0, 1}, {1, 1}, {1, 2}}, false},
        {"upright", {{0, 0}, {1, 0}, {2, 0}}, {{0, 0.5}, {1, 0}, {2, 0.5}}, false},
    };
    test::eachCase(cases, [](const Case& c) {
        SCOPED_TRACE(c.name);
        // Rings of three points, the way at point 1, its quads from points 0 and 1.
        Array<Point2> rings(0, 6);
        for (const Point2& p : c.ring) rings.append(p);
        for (const Point2& p : c.next) rings.append(p);
        EXPECT_EQ(wayParts(rings.data(), 3, 0, 1), c.parts);
    });
}

// Walls whose quads fold over their neighbours here and there (flat bands among them, at one height, and bands that
// turn back in depth): the count that passes over neighbouring quads parted by their way finds every crossing pair
// that testing them finds, and no other, with and without a limit. Folds between neighbours are many, so that a way
// taken to part quads that cross would change the count.
TEST(WallCrossings, WaysPartingNeighboursLeaveEveryCountAsItWas) {
    const double depths[][6] = {{0, -1, -2, -3, -4, -5}, {0, 0, -1, -2, -2, -3}, {0, -1, -2, -1.5, -0.5, -0.5}};
    int64_t folds = 0;
    for (const auto& depth : depths)
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", depth " << depth[3]);
            std::mt19937 random(seed);
            std::uniform_real_distribution<double> jitter(-0.35, 0.35);
            const int32_t n = 40, m = 6;
            Array<double> heights(0, m);
            for (const double h : depth) heights.append(h);
            // A circle's points, each ring inset a little more, jittered along and across so that neighbouring quads
            // sometimes fold over each other.
            Array<Point2> rings(0, n * m);
            for (int32_t j = 0; j < m; ++j)
                for (int32_t i = 0; i < n; ++i) {
                    const double turn =
                        6.283185307179586 * (i + (seed % 3 == 0 ? jitter(random) : 0.5 * jitter(random))) / n;
                    const double radius = 10 - 0.4 * j + jitter(random);
                    rings.append(Point2(radius * std::cos(turn), radius * std::sin(turn)));
                }
            List<Triangle> tris;
            addWalls(tris, rings, 0, heights, n, false);
            List<std::array<int32_t, 2>> tested, passedOver;
            const int64_t all = countPairs(tris, heights, n, std::numeric_limits<int64_t>::max(), &tested);
            const int64_t parted = countPairs(tris, heights, n, std::numeric_limits<int64_t>::max(), &passedOver,
                                              nullptr, nullptr, &rings);
            EXPECT_EQ(parted, all);
            EXPECT_EQ(passedOver, tested);
            for (const int64_t limit : {int64_t{1}, int64_t{3}})
                EXPECT_EQ(countPairs(tris, heights, n, limit, nullptr, nullptr, nullptr, &rings), std::min(all, limit));
            EXPECT_EQ(crossingWallPairs(rings, heights, n, std::numeric_limits<int64_t>::max()), all);
            for (const auto& pair : tested) {
                const Triangle &a = tris[static_cast<size_t>(pair[0])], &b = tris[static_cast<size_t>(pair[1])];
                const int32_t step = std::abs(a.strip / 2 - b.strip / 2);
                folds += a.band == b.band && (step == 1 || step == n - 1) ? 1 : 0;
            }
        }
    EXPECT_GT(folds, 20);
}

} // namespace
} // namespace qx
