#include "shapes/loops/WallCrossingBase.h"

#include "shapes/loops/RingTurns.h"
#include "shapes/loops/WallMateSift.h"
#include "shapes/loops/WallTriangles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace qx {

struct WallCrossingBase::Work {
    // Spans by band and kind (own walls, then mates'), each run sorted along x.
    struct Runs {
        List<size_t> start; // run r's spans from start[r] to start[r + 1]
        List<Span> spans;
        SortWork sortWork;

        // places: the triangles to take from tris, in turn; kinds: 2 (own and mates) or 1 (own only) runs a band.
        void make(const List<Triangle>& tris, const List<int32_t>& places, size_t bands, size_t kinds) {
            const size_t runs = kinds * bands;
            auto runOf = [&](const Triangle& t) { return kinds * static_cast<size_t>(t.band) + (t.mate ? 1 : 0); };
            start.assign(runs + 1, 0);
            for (const auto at : places) ++start[runOf(tris[static_cast<size_t>(at)]) + 1];
            for (size_t r = 0; r < runs; ++r) start[r + 1] += start[r];
            spans.resize(start[runs]);
            List<size_t> fill(start.begin(), start.end() - 1);
            for (const auto at : places) {
                const Triangle& t = tris[static_cast<size_t>(at)];
                spans[fill[runOf(t)]++] = spanOf(t, static_cast<size_t>(at));
            }
            for (size_t r = 0; r < runs; ++r)
                sortAlongX(spans.data() + start[r], spans.data() + start[r + 1], sortWork);
        }
    };

    bool isSet = false;
    Array<double> heights;
    int32_t n = 0;
    // The first set's rings, and where each band's own walls start in tris (band by band, as addWalls makes them).
    List<Point2> rings;
    List<size_t> bandFirst;
    // The first set's walls (its own, then its mates') and the places of its crossing pairs.
    List<Triangle> tris;
    size_t own = 0;
    List<std::array<int32_t, 2>> crossing;
    // The first count's spans as it sorted them, which a later count's sweep takes for its own.
    SortedSpans sorted;
    // Whether tris, rings, heights and n hold the own walls of the last countOwn (and ownSorted their spans as it
    // sorted them), for a set of the same rings to take.
    bool ownKept = false;
    SortedSpans ownSorted;
    // The own walls of these rings at the front of tris, band by band, with where each band's walls start, and room
    // for `walls` quads (the mates' among them) in every band.
    void makeOwnWalls(const Array<Point2>& rings, const Array<double>& heights, int32_t n, size_t walls);
    // An own wall's place in tris by its band and its place along the band's strip (band * 2n + strip), or -1.
    List<int32_t> placeOf;
    bool prepared = false;
    List<int32_t> all;
    Runs runs;
    List<double> zLo, zHi;
    bool tiny = false;
    void prepare();
    // A later count's working lists, kept so that counts after the first take no new blocks: the walls of the quads
    // whose corners moved (other) and each one's place in the whole list of these rings' walls (otherFull), the first
    // set's own kept walls of those bands swept by band (keptMoved, from keptStart[band]) or, by band, whether the
    // band's whole run of the first set's own walls is swept instead (runWhole).
    List<char> ringMoved, bandMoved;
    // What the caller showed of each band's own walls: 1 apart, 0 not, -1 not asked; and the bands left out whole.
    List<signed char> apart;
    List<char> leftOut;
    List<char> pointMoved; // by ring and point, of the rings moved only
    List<Triangle> other;
    List<int32_t> otherFull;
    List<Triangle> full;
    List<char> kept;
    List<int32_t> otherPlace;
    List<int32_t> changed;
    Runs changedRuns;
    List<Span> keptMoved;
    List<size_t> keptStart;
    List<char> runWhole;
    // The ways of the band whose own pairs are in hand.
    BandWays ways;
    // The turns of the rings this loop's counts asked about (WallBandCover).
    RingTurns ringTurns;
    SortedSpans wholeSorted;
    List<std::array<int32_t, 2>> wholeFound;

    // Where each mate's walls start in tris (one past the last at the end), and how many quads each has; whether
    // every mate wall's corners are numbers.
    List<size_t> mateStart;
    List<int32_t> mateQuads;
    bool matesNumbers = true;
    // How many of the mates' quads the first count left the walls of unmade (addMateWallsSifting), which, and the
    // mates' rings to make them from: a later count sweeps every mate wall, as its own walls may reach any of them.
    size_t matesLeft = 0;
    List<char> mateQuadsLeft;
    Array<Point2> mateRings;
    Array<int32_t> mateCounts;
    List<Triangle> spare;
    List<int32_t> madePlace;
    // Makes the walls left out, every mate wall then in the place addWalls gives it, and moves the places of the
    // crossing pairs found to theirs.
    void makeMatesLeft();
    // The walls the count in hand found crossing, by loop (-1 the loop's own, k the k-th mate), band and quad (ring
    // edge).
    List<std::array<int32_t, 3>> crossed;
    // The walls the last count that found crossing pairs found crossing (the first kNotedWalls), how many pairs it
    // found, and the quads beside them in their bands, each with its loop and band, sorted: a count with a limit no
    // more than those pairs tests the walls of those quads first. Most such counts in turn (a hold's steps, repairs
    // compared against the fewest pairs) cross where the count before crossed, and stop there.
    List<std::array<int32_t, 3>> hotWalls, hot;
    bool hotMade = false;
    int64_t hotPairs = 0;
    // The walls that the count before found crossing, where they differ from those, how many pairs it found, and the
    // quads tested for them (those a few quads along the loop), tested next by a count that stops at its first pair
    // where the last ones fall short: a hold's steps on one repair follow the counts of the other repairs, whose
    // crossings lie elsewhere, and its failing steps cross where the count of its own repair at the full width did, a
    // few quads along.
    // Like the quads near the last crossings, these are walls of the whole count tested as it tests them: which walls
    // are tested first changes only how soon a count reaches its limit, never whether it does.
    List<std::array<int32_t, 3>> earlierWalls, earlierHot;
    bool earlierMade = false;
    int64_t earlierPairs = 0;
    List<Triangle> near;
    List<int32_t> nearLoop;
    List<std::array<int32_t, 2>> nearFound;
    List<uint32_t> nearPlaces;
    // The rings of the last count of this set that found no crossing pair at all (where clearKept): no pair of their
    // walls crosses. For the count in hand, which points differ from them (by ring and point), and which bands have a
    // point that does.
    bool clearKept = false;
    // Whether that count swept the walls that differ from the first set's, which it does only where none of its walls
    // is tiny; and whether the count in hand counted the walls whole.
    bool clearNoTiny = false;
    bool countedWhole = false;
    List<Point2> clearRings;
    List<char> clearPointMoved, clearBandMoved;

    int64_t countChanged(const Array<Point2>& rings, int64_t limit, const std::function<bool(int32_t)>* bandApart);
    // found: where given, the walls of the pairs found, by loop, band and quad.
    int64_t countNear(const Array<Point2>& rings, const List<std::array<int32_t, 3>>& quads, int64_t limit,
                      List<std::array<int32_t, 3>>* found = nullptr);
    // Notes that the wall at place `at` of tris crossed, or the loop's own wall t.
    void noteKept(size_t at);
    void noteOwn(const Triangle& t) { crossed.push_back({-1, t.band, t.strip / 2}); }
    // The quads beside the walls last found crossing, made when a count first asks for them: most counts that find
    // crossings are followed by none that tests their walls first.
    const List<std::array<int32_t, 3>>& hotQuads();
    // Notes the walls of the first pairs a set found crossing for the counts that follow.
    void noteFirstPairs();
    const List<std::array<int32_t, 3>>& earlierQuads();
    // The quads within reach along the loop of these walls', each with its loop and band, sorted.
    void quadsNear(const List<std::array<int32_t, 3>>& walls, List<std::array<int32_t, 3>>& quads, int32_t reach) const;
};

WallCrossingBase::WallCrossingBase() : work_(std::make_unique<Work>()) {}

WallCrossingBase::~WallCrossingBase() = default;

bool WallCrossingBase::isSet() const {
    return work_->isSet;
}

void WallCrossingBase::clear() {
    work_->isSet = false;
    work_->clearKept = false;
}

void WallCrossingBase::Work::makeOwnWalls(const Array<Point2>& rings, const Array<double>& heights, int32_t n,
                                          size_t walls) {
    Work& w = *this;
    const int32_t m = heights.count();
    w.heights = heights;
    w.n = n;
    w.tris.clear();
    w.tris.reserve(2 * walls * static_cast<size_t>(m - 1));
    w.bandFirst.assign(static_cast<size_t>(m), 0);
    for (int32_t j = 1; j < m; ++j) {
        w.bandFirst[static_cast<size_t>(j - 1)] = w.tris.size();
        addBandWalls(w.tris, rings, 0, heights, n, false, j);
    }
    w.own = w.tris.size();
    w.bandFirst[static_cast<size_t>(m - 1)] = w.own;
    w.rings.assign(rings.data(), rings.data() + static_cast<int64_t>(n) * m);
}

int64_t WallCrossingBase::countOwn(const Array<Point2>& rings, const Array<double>& heights, int32_t n, int64_t limit) {
    Work& w = *work_;
    w.isSet = false;
    w.clearKept = false;
    w.ownKept = false;
    const int32_t m = heights.count();
    if (n < 3 || m < 2 || rings.count() < static_cast<int64_t>(n) * m) return 0;
    w.makeOwnWalls(rings, heights, n, static_cast<size_t>(n));
    w.ownKept = true;
    return countPairs(w.tris, heights, n, limit, nullptr, &w.ownSorted, nullptr, &rings, &w.ringTurns);
}

int64_t WallCrossingBase::set(const Array<Point2>& rings, const Array<double>& heights, int32_t n,
                              const Array<Point2>& mateRings, const Array<int32_t>& mateCounts) {
    Work& w = *work_;
    w.isSet = false;
    w.clearKept = false;
    const int32_t m = heights.count();
    if (n < 3 || m < 2 || rings.count() < static_cast<int64_t>(n) * m) {
        w.ownKept = false;
        return 0;
    }
    size_t walls = static_cast<size_t>(n);
    int64_t first = 0;
    for (const int32_t k : mateCounts) {
        if (k >= 3 && first + static_cast<int64_t>(k) * m <= mateRings.count()) walls += static_cast<size_t>(k);
        first += static_cast<int64_t>(k) * m;
    }
    // The own walls of the count just made of the same rings, every coordinate the same to the bit, are these rings'.
    bool ownKept = w.ownKept && w.n == n && w.heights.count() == m && w.own == w.tris.size() &&
                   std::memcmp(w.heights.data(), heights.data(), static_cast<size_t>(m) * sizeof(double)) == 0;
    ownKept = ownKept && std::memcmp(w.rings.data(), rings.data(),
                                     static_cast<size_t>(n) * static_cast<size_t>(m) * sizeof(Point2)) == 0;
    w.ownKept = false;
    if (ownKept)
        w.tris.reserve(2 * walls * static_cast<size_t>(m - 1));
    else
        w.makeOwnWalls(rings, heights, n, walls);
    w.hotPairs = 0;
    w.earlierPairs = 0;
    w.mateQuads.assign(mateCounts.begin(), mateCounts.end());
    // The mates' walls the count leaves out unread are made only where a later count asks for them (prepare): most
    // first counts are followed by none.
    w.matesLeft = addMateWallsSifting(w.tris, mateRings, mateCounts, heights, &w.mateQuadsLeft, &w.mateStart);
    if (w.matesLeft > 0) {
        w.mateRings = mateRings;
        w.mateCounts = mateCounts;
    }
    w.matesNumbers = true;
    for (size_t t = w.own; t < w.tris.size() && w.matesNumbers; ++t)
        for (const P3& c : w.tris[t].p) w.matesNumbers = w.matesNumbers && std::isfinite(c.x + c.y + c.z);
    w.crossing.clear();
    const int64_t pairs =
        countPairsLeavingOut(w.tris, w.matesLeft > 0, heights, n, std::numeric_limits<int64_t>::max(), &w.crossing,
                             &w.sorted, ownKept ? &w.ownSorted : nullptr, &rings, &w.ringTurns);
    w.isSet = true;
    w.prepared = false;
    w.noteFirstPairs();
    return pairs;
}

// The first set's walls found by their place along their band and swept by band, made when a later count first needs
// them: most first counts find no crossing and are never followed by another.
void WallCrossingBase::Work::prepare() {
    if (matesLeft > 0) makeMatesLeft();
    const auto bands = static_cast<size_t>(heights.count() - 1);
    placeOf.assign(bands * 2 * static_cast<size_t>(n), -1);
    for (size_t b = 0; b < own; ++b) {
        const Triangle& t = tris[b];
        placeOf[static_cast<size_t>(t.band) * 2 * static_cast<size_t>(n) + static_cast<size_t>(t.strip)] =
            static_cast<int32_t>(b);
    }
    bandHeights(heights, zLo, zHi);
    // The first count sorted every wall's span by band and kind as make does, unless it left mates' walls out: its
    // runs are taken as they are, without their closing spans.
    if (!sorted.sifted) {
        const size_t count = 2 * bands;
        runs.start.assign(count + 1, 0);
        for (size_t r = 0; r < count; ++r)
            runs.start[r + 1] = runs.start[r] + (sorted.start[r + 1] - 1 - sorted.start[r]);
        runs.spans.resize(runs.start[count]);
        for (size_t r = 0; r < count; ++r)
            std::copy(sorted.spans.begin() + static_cast<ptrdiff_t>(sorted.start[r]),
                      sorted.spans.begin() + static_cast<ptrdiff_t>(sorted.start[r + 1] - 1),
                      runs.spans.begin() + static_cast<ptrdiff_t>(runs.start[r]));
        tiny = sorted.tiny;
        prepared = true;
        return;
    }
    all.resize(tris.size());
    for (size_t b = 0; b < tris.size(); ++b) all[b] = static_cast<int32_t>(b);
    runs.make(tris, all, bands, 2);
    tiny = false;
    for (const Span& s : runs.spans) {
        const Triangle& t = tris[static_cast<size_t>(s.at)];
        tiny = tiny || tinyTriangle(s, zLo[static_cast<size_t>(t.band)], zHi[static_cast<size_t>(t.band)]);
    }
    prepared = true;
}

void WallCrossingBase::Work::makeMatesLeft() {
    const int32_t m = heights.count();
    spare.clear();
    spare.reserve(tris.size() + 2 * matesLeft);
    spare.insert(spare.end(), tris.begin(), tris.begin() + static_cast<ptrdiff_t>(own));
    // Where each wall made before now stands, by its place among the mates' walls.
    madePlace.assign(tris.size() - own, -1);
    mateStart.clear();
    size_t made = own, quad = 0;
    int64_t first = 0;
    for (const int32_t k : mateCounts) {
        mateStart.push_back(spare.size());
        if (k >= 3 && first + static_cast<int64_t>(k) * m <= mateRings.count())
            for (int32_t j = 1; j < m; ++j)
                for (int32_t i = 0; i < k; ++i, ++quad) {
                    const size_t from = spare.size();
                    addBandWalls(spare, mateRings, first, heights, k, true, j, i, i + 1);
                    if (mateQuadsLeft[quad] != 0) continue;
                    for (size_t t = from; t < spare.size(); ++t) madePlace[made++ - own] = static_cast<int32_t>(t);
                }
        first += static_cast<int64_t>(k) * m;
    }
    mateStart.push_back(spare.size());
    for (std::array<int32_t, 2>& pair : crossing)
        for (int32_t& at : pair)
            if (static_cast<size_t>(at) >= own) at = madePlace[static_cast<size_t>(at) - own];
    tris.swap(spare);
    matesLeft = 0;
}

void WallCrossingBase::Work::noteKept(size_t at) {
    const Triangle& t = tris[at];
    if (!t.mate) {
        noteOwn(t);
        return;
    }
    const auto k = std::upper_bound(mateStart.begin(), mateStart.end(), at) - mateStart.begin() - 1;
    crossed.push_back({static_cast<int32_t>(k), t.band, t.strip / 2});
}

// How far along the loop from a crossing wall, in quads, the walls tested first reach: a hold's next step, or another
// repair, moves a crossing by a ring edge. Walls farther off, or in the bands beside it, cross there too seldom to
// pay for testing them twice where they do not.
constexpr int32_t kNearQuads = 1;
// At most this many crossing walls are noted: the first count of a loop's repaired rings finds hundreds of pairs, and
// the quads about them all would be near as many walls as the count's own. A count with a limit above half of this
// is not tried on them first.
constexpr int32_t kNotedWalls = 64;

void WallCrossingBase::Work::quadsNear(const List<std::array<int32_t, 3>>& walls, List<std::array<int32_t, 3>>& quads,
                                       int32_t reach) const {
    quads.clear();
    for (const auto& [loop, band, quad] : walls) {
        const int32_t k = loop < 0 ? n : mateQuads[static_cast<size_t>(loop)];
        for (int32_t d = -std::min(reach, (k - 1) / 2); d <= std::min(reach, k / 2); ++d)
            quads.push_back({loop, band, ((quad + d) % k + k) % k});
    }
    // The loop's own walls first, as in the list of every wall (-1 sorts first).
    std::sort(quads.begin(), quads.end());
    quads.erase(std::unique(quads.begin(), quads.end()), quads.end());
}

// The walls of the pairs the set found crossing are tested first by the counts with a limit that follow, as a count's
// are by the next, where they are few: the repairs tried mostly leave a few crossings where the rings as made had them,
// and clear most of many (those would be tested first for nothing). The loop's own walls of those pairs only: a mate's
// wall has its place once a later count asks for the mates' walls.
void WallCrossingBase::Work::noteFirstPairs() {
    if (2 * crossing.size() > static_cast<size_t>(kNotedWalls)) return;
    crossed.clear();
    for (const std::array<int32_t, 2>& pair : crossing)
        for (const int32_t at : pair)
            if (static_cast<size_t>(at) < own) noteOwn(tris[static_cast<size_t>(at)]);
    if (!crossed.empty()) {
        hotWalls.swap(crossed);
        hotPairs = static_cast<int64_t>(crossing.size());
        hotMade = false;
    }
    crossed.clear();
}

const List<std::array<int32_t, 3>>& WallCrossingBase::Work::hotQuads() {
    if (!hotMade) quadsNear(hotWalls, hot, kNearQuads);
    hotMade = true;
    return hot;
}

// How far along the loop from a wall found crossing before the last count the walls tested for it reach: a hold's step
// moves a crossing along its band by a few quads, as the ring held in slides along the outline.
constexpr int32_t kEarlierQuads = 4;
// They are tested only where that count found no more walls than this crossing: the quads about many crossings (a
// repair compared against the fewest pairs) cost every step that crosses elsewhere, or not at all, more than the few
// they find save.
constexpr size_t kEarlierWalls = 8;

const List<std::array<int32_t, 3>>& WallCrossingBase::Work::earlierQuads() {
    if (!earlierMade) quadsNear(earlierWalls, earlierHot, kEarlierQuads);
    earlierMade = true;
    return earlierHot;
}

// The walls of the given quads of these rings (and of the mates' walls), counted as crossingWallPairs counts a list
// of walls: the pairs it tests are pairs the count of every wall tests, as that count tests them (the same triangles
// and spans, in the same order in the list), so that it reaches the limit only where that count does.
int64_t WallCrossingBase::Work::countNear(const Array<Point2>& rings, const List<std::array<int32_t, 3>>& quads,
                                          int64_t limit, List<std::array<int32_t, 3>>* found) {
    near.clear();
    nearLoop.clear();
    size_t q = 0;
    for (; q < quads.size() && quads[q][0] < 0; ++q) {
        const int32_t j = quads[q][1] + 1, i = quads[q][2], i1 = i + 1 == n ? 0 : i + 1;
        const Point2* ring = rings.data() + static_cast<int64_t>(j) * n;
        const Point2* before = ring - n;
        const double h = heights[j], hBefore = heights[j - 1];
        addQuadWalls(near, P3{ring[i].x, ring[i].y, h}, P3{ring[i1].x, ring[i1].y, h},
                     P3{before[i].x, before[i].y, hBefore}, P3{before[i1].x, before[i1].y, hBefore}, h == hBefore,
                     false, j - 1, i);
    }
    // The mates' walls in the order of the list, and the quads in the same order: each wall's quad is the next one
    // asked for, or not asked for.
    for (size_t k = 0; k + 1 < mateStart.size() && q < quads.size(); ++k)
        for (size_t t = mateStart[k]; t < mateStart[k + 1] && q < quads.size(); ++t) {
            const Triangle& wall = tris[t];
            const std::array<int32_t, 3> at{static_cast<int32_t>(k), wall.band, wall.strip / 2};
            while (q < quads.size() && quads[q] < at) ++q;
            if (q < quads.size() && quads[q] == at) {
                nearLoop.resize(near.size(), -1);
                nearLoop.push_back(static_cast<int32_t>(k));
                near.push_back(wall);
            }
        }
    if (found == nullptr) return countPairs(near, heights, n, limit, nullptr, nullptr, nullptr, &rings, &ringTurns);
    nearFound.clear();
    const int64_t pairs = countPairs(near, heights, n, limit, &nearFound, nullptr, nullptr, &rings, &ringTurns);
    found->clear();
    for (const auto& pair : nearFound)
        for (const int32_t at : pair) {
            const Triangle& t = near[static_cast<size_t>(at)];
            found->push_back({static_cast<size_t>(at) < nearLoop.size() ? nearLoop[static_cast<size_t>(at)] : -1,
                              t.band, t.strip / 2});
        }
    return pairs;
}

int64_t WallCrossingBase::count(const Array<Point2>& rings, int64_t limit) {
    return count(rings, limit, {});
}

int64_t WallCrossingBase::count(const Array<Point2>& rings, int64_t limit,
                                const std::function<bool(int32_t)>& bandApart) {
    Work& w = *work_;
    const int32_t n = w.n, m = w.heights.count();
    if (!w.isSet || rings.count() < static_cast<int64_t>(n) * m) return 0;
    const bool earlier = limit == 1 && w.earlierPairs >= 1 && w.earlierWalls.size() <= kEarlierWalls;
    if (limit >= 1 && (limit <= w.hotPairs || earlier) && 2 * limit <= kNotedWalls && w.matesNumbers) {
        // With a coordinate that is not a number, the sort of the whole count's spans may pass over pairs these test.
        bool numbers = true;
        for (int64_t a = 0; a < static_cast<int64_t>(n) * m && numbers; ++a)
            numbers = std::isfinite(rings[a].x + rings[a].y);
        if (numbers && limit <= w.hotPairs && w.countNear(rings, w.hotQuads(), limit) >= limit) return limit;
        // Found there, those walls are tested first from now on (a hold's later steps cross where this one does).
        if (numbers && earlier && w.countNear(rings, w.earlierQuads(), limit, &w.crossed) >= limit) {
            if (w.crossed.size() > static_cast<size_t>(kNotedWalls)) w.crossed.resize(static_cast<size_t>(kNotedWalls));
            w.hotWalls.swap(w.crossed);
            w.hotPairs = limit;
            w.hotMade = false;
            return limit;
        }
    }
    w.crossed.clear();
    w.countedWhole = false;
    const int64_t pairs = w.countChanged(rings, limit, bandApart ? &bandApart : nullptr);
    if (!w.crossed.empty()) {
        // The first crossings found only: crossings spread over much of the walls would make the walls tested first
        // near as many as the count's own.
        if (w.crossed.size() > static_cast<size_t>(kNotedWalls)) w.crossed.resize(static_cast<size_t>(kNotedWalls));
        if (w.crossed != w.hotWalls) {
            w.earlierWalls.swap(w.hotWalls);
            w.earlierMade = false;
            w.earlierPairs = w.hotPairs;
        }
        w.hotWalls.swap(w.crossed);
        w.hotPairs = pairs;
        w.hotMade = false;
    }
    // No pair found, with a limit of one or more, is the whole count: none of these rings' walls cross.
    if (pairs == 0 && limit >= 1) {
        w.clearRings.assign(rings.data(), rings.data() + static_cast<int64_t>(n) * m);
        w.clearKept = true;
        w.clearNoTiny = !w.countedWhole;
    }
    return pairs;
}

int64_t WallCrossingBase::Work::countChanged(const Array<Point2>& rings, int64_t limit,
                                             const std::function<bool(int32_t)>* bandApart) {
    Work& w = *this;
    const int32_t m = w.heights.count();
    if (!w.prepared) w.prepare();
    const auto bands = static_cast<size_t>(m - 1);
    // The rings as the first set's, every coordinate the same number to the bit: a band between two such rings has the
    // first set's walls, made from the same corners, and only the bands with a ring moved are made again (a hold's
    // narrowing moves only the rings past the offset it tries, most repairs only a few rings' points near what they
    // repair).
    w.ringMoved.assign(static_cast<size_t>(m), 0);
    w.pointMoved.resize(static_cast<size_t>(m) * static_cast<size_t>(n));
    for (int32_t j = 0; j < m; ++j) {
        const Point2* ring = rings.data() + static_cast<int64_t>(j) * n;
        const Point2* was = w.rings.data() + static_cast<size_t>(j) * static_cast<size_t>(n);
        bool moved = std::memcmp(ring, was, static_cast<size_t>(n) * sizeof(Point2)) != 0;
        for (int32_t i = 0; i < n && !moved; ++i) moved = !(ring[i].x == was[i].x && ring[i].y == was[i].y);
        w.ringMoved[static_cast<size_t>(j)] = moved ? 1 : 0;
        char* pointMoved = w.pointMoved.data() + static_cast<size_t>(j) * static_cast<size_t>(n);
        for (int32_t i = 0; i < n && moved; ++i)
            pointMoved[i] = std::memcmp(&ring[i], &was[i], sizeof(Point2)) != 0 ||
                            !(ring[i].x == was[i].x && ring[i].y == was[i].y);
    }
    w.bandMoved.assign(bands, 0);
    for (size_t b = 0; b < bands; ++b) w.bandMoved[b] = (w.ringMoved[b] | w.ringMoved[b + 1]) != 0 ? 1 : 0;
    // Where an earlier count of this set found no crossing pair at all, every pair of its rings' walls was found
    // apart, as the count of those walls alone would test it: a pair here whose two walls both stand as they stood
    // there (every corner of both quads the same number to the bit, or a mate's wall, which the set fixes) is that
    // same pair, the same triangles of the same bands in the same order in the list, and is not tested again. Most of
    // a hold's steps past the first clear one move only the rings past the last clear offset, near the widest.
    const bool sinceClear = w.clearKept;
    if (sinceClear) {
        w.clearPointMoved.resize(static_cast<size_t>(m) * static_cast<size_t>(n));
        w.clearBandMoved.assign(bands, 0);
        bool ringBefore = false;
        for (int32_t j = 0; j < m; ++j) {
            const Point2* ring = rings.data() + static_cast<int64_t>(j) * n;
            const Point2* was = w.clearRings.data() + static_cast<size_t>(j) * static_cast<size_t>(n);
            char* moved = w.clearPointMoved.data() + static_cast<size_t>(j) * static_cast<size_t>(n);
            bool any = false;
            for (int32_t i = 0; i < n; ++i) {
                moved[i] = std::memcmp(&ring[i], &was[i], sizeof(Point2)) != 0 ||
                           !(ring[i].x == was[i].x && ring[i].y == was[i].y);
                any = any || moved[i] != 0;
            }
            if (j > 0) w.clearBandMoved[static_cast<size_t>(j - 1)] = ringBefore || any ? 1 : 0;
            ringBefore = any;
        }
    }
    // Whether a wall of the quad at strip place `strip` of own band b has a corner that differs from the clear rings'.
    auto movedSinceClear = [&](size_t b, int32_t strip) {
        const int32_t i = strip / 2, i1 = i + 1 == n ? 0 : i + 1;
        const char* before = w.clearPointMoved.data() + b * static_cast<size_t>(n);
        const char* after = before + n;
        return (before[i] | before[i1] | after[i] | after[i1]) != 0;
    };
    // A moved band whose own walls are shown apart from each other and from its mates' walls of the band, in a slab
    // that no other band's heights reach into (a hold's bands held in to one ring, heights running one way), holds no
    // wall of any pair the count tests: its walls are neither made nor swept. Its heights differ, so none of its walls
    // is tiny, and the places of the others keep their order.
    w.apart.assign(bands, -1);
    w.leftOut.assign(bands, 0);
    auto shownApart = [&](size_t b) {
        if (w.apart[b] < 0) w.apart[b] = (*bandApart)(static_cast<int32_t>(b)) ? 1 : 0;
        return w.apart[b] != 0;
    };
    // So is a moved band in such a slab whose rings both stand as in the rings of an earlier count that found no
    // crossing pair: every pair with one of its walls is of two walls of the band, or of one of them and a mate's, as
    // they stood there. Its heights differ by more than a tiny wall's, so none of its walls is tiny, as above.
    // A moved band flat at one height that stands as in those clear rings, where no other band reaches across that
    // height nor lies flat at it, is left out likewise: the count pairs its walls with those of its own band and its
    // mates' only. None of its walls is tiny: they are those rings' walls, which were not, where their count tested
    // the walls that differ (it does so only where none is tiny, and the bands it left out are not tiny: those in a
    // slab by their heights, those flat by the same rule one clear count before).
    if (sinceClear && w.clearNoTiny)
        for (size_t b = 0; b < bands; ++b) {
            const double h = w.zLo[b];
            if (w.bandMoved[b] == 0 || w.clearBandMoved[b] != 0 || w.zHi[b] != h) continue;
            bool alone = true;
            for (size_t k = 0; k < bands && alone; ++k)
                alone = k == b || !((w.zLo[k] < h && h < w.zHi[k]) || (w.zLo[k] == h && w.zHi[k] == h));
            w.leftOut[b] = alone ? 1 : 0;
        }
    if (bandApart != nullptr || sinceClear)
        for (size_t b = 0; b < bands; ++b) {
            if (w.bandMoved[b] == 0 || !(w.zLo[b] < w.zHi[b])) continue;
            bool alone = true;
            for (size_t k = 0; k < bands && alone; ++k) alone = k == b || w.zHi[k] <= w.zLo[b] || w.zHi[b] <= w.zLo[k];
            if (!alone) continue;
            if (sinceClear && w.clearBandMoved[b] == 0 && w.zHi[b] - w.zLo[b] > 1e-60)
                w.leftOut[b] = 1;
            else if (bandApart != nullptr)
                w.leftOut[b] = shownApart(b) ? 1 : 0;
        }
    // Which of the first set's walls these rings have too (the mates' all), and their places in the whole list of
    // these rings' walls (their mates' after them, as in the first set's list); the walls of moved bands that differ.
    // A quad of a moved band whose four corners all stayed, to the bit, has the first set's walls, made from the same
    // corners: only the quads with a corner moved are made again (a repair moves a few points of a ring, and most of
    // its two bands' quads stay).
    w.other.clear();
    w.otherFull.clear();
    w.kept.assign(w.tris.size(), 0);
    w.otherPlace.assign(w.tris.size(), -1);
    w.changed.clear();
    int32_t place = 0;
    for (size_t b = 0; b < bands; ++b) {
        if (w.leftOut[b] != 0) continue;
        if (w.bandMoved[b] == 0) {
            for (size_t t = w.bandFirst[b]; t < w.bandFirst[b + 1]; ++t) {
                w.kept[t] = 1;
                w.otherPlace[t] = place++;
            }
            continue;
        }
        // The quads in turn, each as addBandWalls makes it (its first triangle, at place 2i + 1 along the strip, then
        // its second), runs of quads with a corner moved made together.
        const auto j = static_cast<int32_t>(b) + 1;
        const int32_t* placeOf = w.placeOf.data() + b * 2 * static_cast<size_t>(n);
        const char* movedHere = w.pointMoved.data() + static_cast<size_t>(j) * static_cast<size_t>(n);
        const char* movedBefore = movedHere - n;
        auto quadMoved = [&](int32_t i) {
            const int32_t i1 = i + 1 == n ? 0 : i + 1;
            return (w.ringMoved[static_cast<size_t>(j)] != 0 && (movedHere[i] | movedHere[i1]) != 0) ||
                   (w.ringMoved[static_cast<size_t>(j - 1)] != 0 && (movedBefore[i] | movedBefore[i1]) != 0);
        };
        for (int32_t i = 0; i < n;) {
            if (!quadMoved(i)) {
                for (const int32_t strip : {2 * i + 1, 2 * i}) {
                    const int32_t at = placeOf[strip];
                    if (at < 0) continue;
                    w.kept[static_cast<size_t>(at)] = 1;
                    w.otherPlace[static_cast<size_t>(at)] = place++;
                }
                ++i;
                continue;
            }
            int32_t to = i + 1;
            while (to < n && quadMoved(to)) ++to;
            const size_t from = w.other.size();
            addBandWalls(w.other, rings, 0, w.heights, n, false, j, i, to);
            i = to;
            for (size_t a = from; a < w.other.size(); ++a) {
                w.otherFull.push_back(place);
                const Triangle& t = w.other[a];
                const int32_t at = placeOf[t.strip];
                if (at >= 0) {
                    const Triangle& was = w.tris[static_cast<size_t>(at)];
                    if (same(t.p[0], was.p[0]) && same(t.p[1], was.p[1]) && same(t.p[2], was.p[2])) {
                        w.kept[static_cast<size_t>(at)] = 1;
                        w.otherPlace[static_cast<size_t>(at)] = place++;
                        continue;
                    }
                }
                w.changed.push_back(static_cast<int32_t>(a));
                ++place;
            }
        }
    }
    const auto own = static_cast<size_t>(place);
    for (size_t b = w.own; b < w.tris.size(); ++b) {
        w.kept[b] = 1;
        w.otherPlace[b] = static_cast<int32_t>(own + (b - w.own));
    }
    // Where the margins of small walls may act otherwise, the walls are counted whole. Elsewhere they are not, even
    // where most of them differ (a hold's steps, every ring past the offset tried moved): the kept walls' runs come
    // sorted, and the walls need no copying into one list. The changed walls' spans are made once, for this test and
    // for the sweep below (run b holds band b's).
    w.changedRuns.make(w.other, w.changed, bands, 1);
    bool whole = w.tiny;
    for (size_t b = 0; b < bands && !whole; ++b)
        for (size_t k = w.changedRuns.start[b]; k < w.changedRuns.start[b + 1] && !whole; ++k)
            whole = tinyTriangle(w.changedRuns.spans[k], w.zLo[b], w.zHi[b]);
    if (whole) {
        w.countedWhole = true;
        // The walls of these rings in the order addWalls gives them: the first set's of the bands whose rings stayed,
        // the others' made again whole, then the mates'.
        w.full.clear();
        w.full.reserve(own + (w.tris.size() - w.own));
        for (size_t b = 0; b < bands; ++b) {
            if (w.bandMoved[b] == 0) {
                w.full.insert(w.full.end(), w.tris.begin() + static_cast<ptrdiff_t>(w.bandFirst[b]),
                              w.tris.begin() + static_cast<ptrdiff_t>(w.bandFirst[b + 1]));
                continue;
            }
            addBandWalls(w.full, rings, 0, w.heights, n, false, static_cast<int32_t>(b) + 1);
        }
        w.full.insert(w.full.end(), w.tris.begin() + static_cast<ptrdiff_t>(w.own), w.tris.end());
        w.wholeFound.clear();
        const int64_t pairs =
            countPairs(w.full, w.heights, n, limit, &w.wholeFound, &w.wholeSorted, nullptr, &rings, &w.ringTurns);
        // The mates' walls follow the own ones in both lists.
        for (const auto& found : w.wholeFound)
            for (const int32_t at : found) {
                if (static_cast<size_t>(at) < own)
                    w.noteOwn(w.full[static_cast<size_t>(at)]);
                else
                    w.noteKept(w.own + (static_cast<size_t>(at) - own));
            }
        return pairs;
    }
    int64_t pairs = 0;
    for (const std::array<int32_t, 2>& p : w.crossing)
        if (w.kept[static_cast<size_t>(p[0])] != 0 && w.kept[static_cast<size_t>(p[1])] != 0) {
            w.noteKept(static_cast<size_t>(p[0]));
            w.noteKept(static_cast<size_t>(p[1]));
            if (++pairs >= limit) return pairs;
        }
    // Room for the places gather writes: no more than a run holds.
    w.nearPlaces.resize(std::max<size_t>({w.runs.spans.size(), w.changedRuns.spans.size(), 1}));
    const List<double>&zLo = w.zLo, &zHi = w.zHi;
    const int32_t wrap = 2 * n - 1;
    // A changed wall's span as the test takes it against a kept one (its place in the whole list of these rings'
    // walls), and a kept one's (its place there too). Two changed walls keep the order of their places in other.
    auto changedSpan = [&](const Span& c) {
        Span at = c;
        at.at = w.otherFull[static_cast<size_t>(c.at)];
        return at;
    };
    auto keptSpan = [&](const Span& q) {
        Span at = q;
        at.at = w.otherPlace[static_cast<size_t>(q.at)];
        return at;
    };
    auto keptWall = [&](const Span& q) -> const Triangle& { return w.tris[static_cast<size_t>(q.at)]; };
    auto changedWall = [&](const Span& q) -> const Triangle& { return w.other[static_cast<size_t>(q.at)]; };
    // Own triangles of one band on neighbouring quads that the planes' test leaves open, and whose shared way parts
    // them (wayParts), are not tested further, as the whole count passes them over: no wall here is tiny. The ways are
    // these rings', whose quads both the changed walls and the kept ones of the band are. A band's ways are looked at
    // when a pair first asks (the bands are swept in turn).
    w.ways.band = -1;
    auto waysOf = [&](size_t j) -> BandWays& {
        if (w.ways.band != static_cast<int32_t>(j)) w.ways.start(rings.data(), n, static_cast<int32_t>(j));
        return w.ways;
    };
    auto isKept = [&](const Span& q) { return w.kept[static_cast<size_t>(q.at)] != 0; };
    // The places in R, from `from` up to `end`, of the spans that may meet s (and that `take` takes), in turn, written
    // to nearPlaces (spansMeetingAcrossY).
    uint32_t* const nearPlaces = w.nearPlaces.data();
    auto gather = [&](const Span& s, const Span* R, size_t from, size_t end, auto take) {
        return spansMeetingAcrossY(s, R, from, end, nearPlaces, take);
    };
    auto any = [](const Span&) { return true; };
    // Run C of changed walls of band jc against run K of the first set's walls of band jk (the kept ones), each pair
    // whose spans overlap once: from C's side where K's span starts no earlier, from K's where it starts earlier, as
    // the whole count's sweep takes them. sameStrip: neighbours along the strip are passed over.
    auto againstKept = [&](const Span* C, size_t nc, size_t jc, const Span* K, size_t nk, size_t jk, bool flat,
                           bool sameStrip, bool ownBand, bool mateRun) {
        if (sinceClear && mateRun && w.clearBandMoved[jc] == 0) return false;
        auto test = [&](const Span& c, const Span& q) {
            if (sameStrip) {
                const int32_t step = c.strip > q.strip ? c.strip - q.strip : q.strip - c.strip;
                if (step == 1 || step == wrap) return false;
            }
            if (sinceClear && !movedSinceClear(jc, c.strip) && (mateRun || !movedSinceClear(jk, q.strip))) return false;
            if (!pairCrosses(changedWall(c), changedSpan(c), zLo[jc], zHi[jc], keptWall(q), keptSpan(q), zLo[jk],
                             zHi[jk], flat, [&] { return ownBand && waysOf(jc).neighboursApart(c.strip, q.strip); }))
                return false;
            w.noteOwn(changedWall(c));
            w.noteKept(static_cast<size_t>(q.at));
            return ++pairs >= limit;
        };
        size_t first = 0;
        for (size_t i = 0; i < nc; ++i) {
            const Span& c = C[i];
            while (first < nk && K[first].lo < c.lo) ++first;
            const size_t count = gather(c, K, first, nk, isKept);
            for (size_t k = 0; k < count; ++k)
                if (test(c, K[nearPlaces[k]])) return true;
        }
        first = 0;
        for (size_t k = 0; k < nk; ++k) {
            const Span& q = K[k];
            while (first < nc && C[first].lo <= q.lo) ++first;
            if (first == nc) break;
            if (C[first].lo > q.hi || !isKept(q)) continue;
            const size_t count = gather(q, C, first, nc, any);
            for (size_t i = 0; i < count; ++i)
                if (test(C[nearPlaces[i]], q)) return true;
        }
        return false;
    };
    // Changed walls against changed walls: within one run (each pair once, the later in x order from the earlier), or
    // two runs of different bands as againstKept takes them.
    auto changedPair = [&](const Span& p, size_t jp, const Span& q, size_t jq, bool flat, bool sameStrip) {
        if (sameStrip) {
            const int32_t step = p.strip > q.strip ? p.strip - q.strip : q.strip - p.strip;
            if (step == 1 || step == wrap) return false;
        }
        if (sinceClear && !movedSinceClear(jp, p.strip) && !movedSinceClear(jq, q.strip)) return false;
        if (!pairCrosses(changedWall(p), p, zLo[jp], zHi[jp], changedWall(q), q, zLo[jq], zHi[jq], flat,
                         [&] { return jp == jq && waysOf(jp).neighboursApart(p.strip, q.strip); }))
            return false;
        w.noteOwn(changedWall(p));
        w.noteOwn(changedWall(q));
        return ++pairs >= limit;
    };
    auto changedWithin = [&](const Span* C, size_t nc, size_t j, bool flat) {
        for (size_t i = 0; i < nc; ++i) {
            const size_t count = gather(C[i], C, i + 1, nc, any);
            for (size_t k = 0; k < count; ++k)
                if (changedPair(C[i], j, C[nearPlaces[k]], j, flat, !flat)) return true;
        }
        return false;
    };
    auto changedBetween = [&](const Span* A, size_t na, size_t ja, const Span* B, size_t nb, size_t jb, bool flat) {
        size_t first = 0;
        for (size_t i = 0; i < na; ++i) {
            while (first < nb && B[first].lo < A[i].lo) ++first;
            const size_t count = gather(A[i], B, first, nb, any);
            for (size_t k = 0; k < count; ++k)
                if (changedPair(A[i], ja, B[nearPlaces[k]], jb, flat, false)) return true;
        }
        first = 0;
        for (size_t k = 0; k < nb; ++k) {
            while (first < na && A[first].lo <= B[k].lo) ++first;
            const size_t count = gather(B[k], A, first, na, any);
            for (size_t i = 0; i < count; ++i)
                if (changedPair(A[nearPlaces[i]], ja, B[k], jb, flat, false)) return true;
        }
        return false;
    };
    const Work::Runs& kept = w.runs;
    const Work::Runs& changed = w.changedRuns;
    auto run = [](const Work::Runs& r, size_t at) { return r.spans.data() + r.start[at]; };
    auto size = [](const Work::Runs& r, size_t at) { return r.start[at + 1] - r.start[at]; };
    // The own walls of a moved band that stayed, in the x order of the band's run. Where they are most of its walls (a
    // repair moves a few points), the band's run is swept as it is, the walls that differ passed over one by one: the
    // sweeps take only kept walls of it, in the run's order, and so test the same pairs in the same order as over the
    // kept ones alone, without their copying. Where most differ (a hold's bands, every ring past the offset tried
    // moved), those that stayed are gathered, so that the sweeps do not pass over most of the run. A band left out is
    // never swept.
    w.keptMoved.clear();
    w.keptStart.assign(bands + 1, 0);
    w.runWhole.assign(bands, 0);
    for (size_t b = 0; b < bands; ++b) {
        if (w.bandMoved[b] == 0 || (w.leftOut[b] == 0 && 2 * size(changed, b) < size(kept, 2 * b)))
            w.runWhole[b] = 1;
        else if (w.leftOut[b] == 0)
            for (const Span* q = run(kept, 2 * b); q != run(kept, 2 * b) + size(kept, 2 * b); ++q)
                if (isKept(*q)) w.keptMoved.push_back(*q);
        w.keptStart[b + 1] = w.keptMoved.size();
    }
    auto ownKept = [&](size_t b) {
        return w.runWhole[b] != 0 ? run(kept, 2 * b) : w.keptMoved.data() + w.keptStart[b];
    };
    auto ownKeptSize = [&](size_t b) {
        return w.runWhole[b] != 0 ? size(kept, 2 * b) : w.keptStart[b + 1] - w.keptStart[b];
    };
    for (size_t j = 0; j < bands; ++j) {
        for (size_t k = j; k < bands; ++k) {
            const size_t cj = size(changed, j), ck = size(changed, k);
            if (cj == 0 && ck == 0) continue;
            // Two bands whose walls all stand as in the clear rings hold no pair not found apart there.
            if (sinceClear && w.clearBandMoved[j] == 0 && w.clearBandMoved[k] == 0) continue;
            // The bands swept against each other, as the whole count takes them.
            bool flat = zLo[j] == zHi[j];
            // A band whose own walls are shown to cross none of its own and its mates' gives no pair here (bands held
            // in to one ring, upright over it, are most of a hold's step).
            if (k == j && cj > 0 && !flat && bandApart != nullptr && shownApart(j)) continue;
            if (k != j) {
                if (zLo[j] > zHi[k] || zLo[k] > zHi[j]) continue;
                if ((zHi[j] == zLo[k] || zHi[k] == zLo[j]) && !(zLo[j] == zHi[j] && zLo[k] == zHi[k])) continue;
                flat = zLo[j] == zHi[j] && zLo[k] == zHi[k] && zLo[j] == zLo[k];
            }
            // Band j's changed walls against band k's kept walls, own (neighbours along one strip passed over) and
            // mates'; band k's changed against band j's kept; and the changed against each other.
            if (againstKept(run(changed, j), cj, j, ownKept(k), ownKeptSize(k), k, flat, k == j && !flat, k == j,
                            false) ||
                againstKept(run(changed, j), cj, j, run(kept, 2 * k + 1), size(kept, 2 * k + 1), k, flat, false, false,
                            true))
                return pairs;
            if (k != j &&
                (againstKept(run(changed, k), ck, k, ownKept(j), ownKeptSize(j), j, flat, false, false, false) ||
                 againstKept(run(changed, k), ck, k, run(kept, 2 * j + 1), size(kept, 2 * j + 1), j, flat, false, false,
                             true)))
                return pairs;
            if (k == j ? changedWithin(run(changed, j), cj, j, flat)
                       : changedBetween(run(changed, j), cj, j, run(changed, k), ck, k, flat))
                return pairs;
        }
    }
    return pairs;
}

} // namespace qx
