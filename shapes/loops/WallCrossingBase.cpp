#include "shapes/loops/WallCrossingBase.h"

#include "shapes/loops/WallTriangles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace qx {

struct WallCrossingBase::Work {
    // Spans by band and kind (own walls, then mates'), each run sorted along x, with the widest span of each run: the
    // spans of a run that overlap a given one along x start no earlier than its start less that width.
    struct Runs {
        List<size_t> start; // run r's spans from start[r] to start[r + 1]
        List<Span> spans;
        List<double> widest;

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
            widest.assign(runs, 0);
            for (size_t r = 0; r < runs; ++r) {
                std::sort(spans.begin() + static_cast<ptrdiff_t>(start[r]),
                          spans.begin() + static_cast<ptrdiff_t>(start[r + 1]),
                          [](const Span& a, const Span& b) { return a.lo < b.lo; });
                for (size_t k = start[r]; k < start[r + 1]; ++k)
                    widest[r] = std::max(widest[r], spans[k].hi - spans[k].lo);
            }
        }

        // Calls visit(span) for each span of run r whose box across x and y overlaps s's (touching counts); stops and
        // returns true where visit does.
        template <class Visit>
        bool overlapping(size_t r, const Span& s, Visit visit) const {
            const Span* first = spans.data() + start[r];
            const Span* last = spans.data() + start[r + 1];
            if (first == last) return false;
            // Spans that start a little before s's start less the run's widest span are taken too: the exact tests
            // below settle them, and no rounding of the bound can leave one out.
            const double from = s.lo - widest[r] - (std::fabs(s.lo) + widest[r]) * 1e-12;
            const Span* at = std::lower_bound(first, last, from, [](const Span& a, double x) { return a.lo < x; });
            for (; at != last && at->lo <= s.hi; ++at) {
                if (at->hi < s.lo || s.yLo > at->yHi || at->yLo > s.yHi) continue;
                if (visit(*at)) return true;
            }
            return false;
        }
    };

    bool isSet = false;
    Array<double> heights;
    int32_t n = 0;
    // The first set's walls (its own, then its mates') and the places of its crossing pairs.
    List<Triangle> tris;
    size_t own = 0;
    List<std::array<int32_t, 2>> crossing;
    // An own wall's place in tris by its band and its place along the band's strip (band * 2n + strip), or -1.
    List<int32_t> placeOf;
    bool prepared = false;
    List<int32_t> all;
    Runs runs;
    List<double> zLo, zHi;
    bool tiny = false;
    void prepare();
    // A later count's working lists, kept so that counts after the first take no new blocks.
    List<Triangle> other;
    List<char> kept;
    List<int32_t> otherPlace;
    List<int32_t> changed;
    Runs changedRuns;
};

WallCrossingBase::WallCrossingBase() : work_(std::make_unique<Work>()) {}

WallCrossingBase::~WallCrossingBase() = default;

bool WallCrossingBase::isSet() const {
    return work_->isSet;
}

void WallCrossingBase::clear() {
    work_->isSet = false;
}

int64_t WallCrossingBase::set(const Array<Point2>& rings, const Array<double>& heights, int32_t n,
                              const Array<Point2>& mateRings, const Array<int32_t>& mateCounts) {
    Work& w = *work_;
    w.isSet = false;
    const int32_t m = heights.count();
    if (n < 3 || m < 2 || rings.count() < static_cast<int64_t>(n) * m) return 0;
    w.heights = heights;
    w.n = n;
    w.tris.clear();
    size_t walls = static_cast<size_t>(n);
    int64_t first = 0;
    for (const int32_t k : mateCounts) {
        if (k >= 3 && first + static_cast<int64_t>(k) * m <= mateRings.count()) walls += static_cast<size_t>(k);
        first += static_cast<int64_t>(k) * m;
    }
    w.tris.reserve(2 * walls * static_cast<size_t>(m - 1));
    addWalls(w.tris, rings, 0, heights, n, false);
    w.own = w.tris.size();
    first = 0;
    for (const int32_t k : mateCounts) {
        if (k >= 3 && first + static_cast<int64_t>(k) * m <= mateRings.count())
            addWalls(w.tris, mateRings, first, heights, k, true);
        first += static_cast<int64_t>(k) * m;
    }
    w.crossing.clear();
    const int64_t pairs = countPairs(w.tris, heights, n, std::numeric_limits<int64_t>::max(), &w.crossing);
    w.isSet = true;
    w.prepared = false;
    return pairs;
}

// The first set's walls found by their place along their band and swept by band, made when a later count first needs
// them: most first counts find no crossing and are never followed by another.
void WallCrossingBase::Work::prepare() {
    const auto bands = static_cast<size_t>(heights.count() - 1);
    placeOf.assign(bands * 2 * static_cast<size_t>(n), -1);
    for (size_t b = 0; b < own; ++b) {
        const Triangle& t = tris[b];
        placeOf[static_cast<size_t>(t.band) * 2 * static_cast<size_t>(n) + static_cast<size_t>(t.strip)] =
            static_cast<int32_t>(b);
    }
    all.resize(tris.size());
    for (size_t b = 0; b < tris.size(); ++b) all[b] = static_cast<int32_t>(b);
    runs.make(tris, all, bands, 2);
    bandHeights(heights, zLo, zHi);
    tiny = false;
    for (const Span& s : runs.spans) {
        const Triangle& t = tris[static_cast<size_t>(s.at)];
        tiny = tiny || tinyTriangle(s, zLo[static_cast<size_t>(t.band)], zHi[static_cast<size_t>(t.band)]);
    }
    prepared = true;
}

int64_t WallCrossingBase::count(const Array<Point2>& rings, int64_t limit) {
    Work& w = *work_;
    const int32_t n = w.n, m = w.heights.count();
    if (!w.isSet || rings.count() < static_cast<int64_t>(n) * m) return 0;
    if (!w.prepared) w.prepare();
    const auto bands = static_cast<size_t>(m - 1);
    // The walls of these rings, their mates' after them as in the first set's list.
    w.other.clear();
    w.other.reserve(w.tris.size());
    addWalls(w.other, rings, 0, w.heights, n, false);
    const size_t own = w.other.size();
    // Which of the first set's walls these rings have too (the mates' all), and where in this list.
    w.kept.assign(w.tris.size(), 0);
    w.otherPlace.assign(w.tris.size(), -1);
    for (size_t b = w.own; b < w.tris.size(); ++b) {
        w.kept[b] = 1;
        w.otherPlace[b] = static_cast<int32_t>(own + (b - w.own));
    }
    w.changed.clear();
    for (size_t a = 0; a < own; ++a) {
        const Triangle& t = w.other[a];
        const int32_t b =
            w.placeOf[static_cast<size_t>(t.band) * 2 * static_cast<size_t>(n) + static_cast<size_t>(t.strip)];
        if (b >= 0) {
            const Triangle& was = w.tris[static_cast<size_t>(b)];
            if (same(t.p[0], was.p[0]) && same(t.p[1], was.p[1]) && same(t.p[2], was.p[2])) {
                w.kept[static_cast<size_t>(b)] = 1;
                w.otherPlace[static_cast<size_t>(b)] = static_cast<int32_t>(a);
                continue;
            }
        }
        w.changed.push_back(static_cast<int32_t>(a));
    }
    // Where most walls differ, or the margins of small walls may act otherwise, the walls are counted whole.
    bool whole = w.tiny || 2 * w.changed.size() > own;
    for (size_t k = 0; k < w.changed.size() && !whole; ++k) {
        const Triangle& t = w.other[static_cast<size_t>(w.changed[k])];
        whole = tinyTriangle(spanOf(t, 0), w.zLo[static_cast<size_t>(t.band)], w.zHi[static_cast<size_t>(t.band)]);
    }
    if (whole) {
        w.other.insert(w.other.end(), w.tris.begin() + static_cast<ptrdiff_t>(w.own), w.tris.end());
        return countPairs(w.other, w.heights, n, limit);
    }
    int64_t pairs = 0;
    for (const std::array<int32_t, 2>& p : w.crossing)
        if (w.kept[static_cast<size_t>(p[0])] != 0 && w.kept[static_cast<size_t>(p[1])] != 0 && ++pairs >= limit)
            return pairs;
    w.changedRuns.make(w.other, w.changed, bands, 1);
    const List<double>&zLo = w.zLo, &zHi = w.zHi;
    const int32_t wrap = 2 * n - 1;
    for (const int32_t a : w.changed) {
        const Triangle& c = w.other[static_cast<size_t>(a)];
        const Span sc = spanOf(c, static_cast<size_t>(a));
        const auto j = static_cast<size_t>(c.band);
        for (size_t k = 0; k < bands; ++k) {
            // The bands swept against each other, as the whole count takes them.
            bool flat = zLo[j] == zHi[j];
            if (k != j) {
                if (zLo[j] > zHi[k] || zLo[k] > zHi[j]) continue;
                if ((zHi[j] == zLo[k] || zHi[k] == zLo[j]) && !(zLo[j] == zHi[j] && zLo[k] == zHi[k])) continue;
                flat = zLo[j] == zHi[j] && zLo[k] == zHi[k] && zLo[j] == zLo[k];
            }
            // Neighbours along one band's strip are passed over, as the whole count passes them.
            auto neighbours = [&](const Span& q) {
                if (k != j || flat) return false;
                const int32_t step = sc.strip > q.strip ? sc.strip - q.strip : q.strip - sc.strip;
                return step == 1 || step == wrap;
            };
            auto test = [&](const Triangle& v, Span q) {
                return pairCrosses(c, sc, zLo[j], zHi[j], v, q, zLo[k], zHi[k], flat) && ++pairs >= limit;
            };
            // The first set's walls these rings keep, own and mates'.
            for (size_t kind = 0; kind < 2; ++kind) {
                const bool mates = kind == 1;
                const bool stop = w.runs.overlapping(2 * k + kind, sc, [&](const Span& q) {
                    const auto b = static_cast<size_t>(q.at);
                    if (w.kept[b] == 0 || (!mates && neighbours(q))) return false;
                    Span at = q;
                    at.at = w.otherPlace[b];
                    return test(w.tris[b], at);
                });
                if (stop) return pairs;
            }
            // The other differing walls, each pair once.
            const bool stop = w.changedRuns.overlapping(k, sc, [&](const Span& q) {
                if (q.at <= a || neighbours(q)) return false;
                return test(w.other[static_cast<size_t>(q.at)], q);
            });
            if (stop) return pairs;
        }
    }
    return pairs;
}

} // namespace qx
