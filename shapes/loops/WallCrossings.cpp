#include "shapes/loops/WallCrossings.h"

#include "shapes/loops/WallBandCover.h"
#include "shapes/loops/WallMateSift.h"
#include "shapes/loops/WallTriangles.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace qx {

// The walls through m rings of n points from first on, two triangles per ring edge and band, as the sweep fans them.
// Along a band the triangles run as a strip, each sharing an edge (two ring points) with the one before and after it:
// edge i's second triangle at place 2i, its first at 2i + 1, the last place next to place 0. A triangle with two
// corners in one place, or whose corners lie on one line as its cross product finds them, is left out. The list has
// room for the triangles (the walls' count is known before they are made).
void addWalls(List<Triangle>& tris, const Array<Point2>& rings, int64_t first, const Array<double>& heights, int32_t n,
              bool mate) {
    for (int32_t j = 1; j < heights.count(); ++j) addBandWalls(tris, rings, first, heights, n, mate, j);
}

void addBandWalls(List<Triangle>& tris, const Array<Point2>& rings, int64_t first, const Array<double>& heights,
                  int32_t n, bool mate, int32_t j) {
    addBandWalls(tris, rings, first, heights, n, mate, j, 0, n);
}

void addBandWalls(List<Triangle>& tris, const Array<Point2>& rings, int64_t first, const Array<double>& heights,
                  int32_t n, bool mate, int32_t j, int32_t from, int32_t to) {
    const Point2* ring = rings.data() + (first + static_cast<int64_t>(j) * n);
    const Point2* before = ring - n;
    const double h = heights[j], hBefore = heights[j - 1];
    // Corners on rings at two heights are never one (same compares the heights too, to the same answer).
    const bool level = h == hBefore;
    // Each corner is read once: the quad's next corners are the following quad's first ones.
    P3 c0{ring[from].x, ring[from].y, h}, p0{before[from].x, before[from].y, hBefore};
    for (int32_t i = from; i < to; ++i) {
        const int32_t i1 = i + 1 == n ? 0 : i + 1;
        const P3 c1{ring[i1].x, ring[i1].y, h}, p1{before[i1].x, before[i1].y, hBefore};
        addQuadWalls(tris, c0, c1, p0, p1, level, mate, j - 1, i);
        c0 = c1;
        p0 = p1;
    }
}

// The heights band j of the walls spans: its lowest and highest corner as taken in the order addWalls gives them
// (this ring's corner first).
void bandHeights(const Array<double>& heights, List<double>& zLo, List<double>& zHi) {
    const int32_t bands = heights.count() - 1;
    zLo.assign(static_cast<size_t>(bands), 0);
    zHi.assign(static_cast<size_t>(bands), 0);
    for (int32_t j = 0; j < bands; ++j) {
        const double h = heights[j + 1], before = heights[j];
        zLo[static_cast<size_t>(j)] = std::min(std::min(h, h), before);
        zHi[static_cast<size_t>(j)] = std::max(std::max(h, h), before);
    }
}

// Two quads of a band that share a way (quad b - 1 from points b - 1 to b of both rings, quad b from b to b + 1) have
// their walls' corners among their own four. Where, seen from above, the line of the way has the two corners of quad
// b - 1 off the way strictly on one side and the two of quad b strictly on the other, every triangle of either quad
// lies on its side of that line, on it at most where it touches the way, with a corner strictly off it (each triangle
// of a quad has a corner on points b - 1, or b + 1). Where no triangle is tiny, the count's test reports a pair
// crossing only from signs clear of margins far past rounding, so that what they show holds of the real triangles:
// - in a band not flat at one height, an edge of one triangle passes through the other at a point whose three weights
//   on that triangle's corners are all positive, which lies strictly on that triangle's side of the line, seen from
//   above, while the edge lies on the other side or on the line;
// - in a flat band, two edges cross at a point inside both (which could only be on the line, with both edges lying
//   along it, where the signs that show a crossing are naught), a corner of one lies inside the other (strictly on
//   the other's side), or the third corners of two triangles on one edge (the way) lie on one side of it (they lie on
//   either side).
// No pair of the two quads' triangles is counted. Each side here is a cross product of differences (each made with
// one rounding) against a margin of a thousand-millionth of the product of the two differences' sizes, over a
// million times the rounding these few steps can make; corners farther out than 1e100 (whose products could pass the
// range of a double), or margins among numbers too small to hold them, leave the way open.
bool wayParts(const Point2* rings, int32_t n, int32_t j, int32_t b) {
    const Point2* ring = rings + static_cast<int64_t>(j) * n;
    const Point2* next = ring + n;
    const int32_t before = b == 0 ? n - 1 : b - 1, after = b + 1 == n ? 0 : b + 1;
    const Point2 &o = ring[b], &e = next[b];
    auto held = [](const Point2& p) { return std::abs(p.x) < 1e100 && std::abs(p.y) < 1e100; };
    if (!held(o) || !held(e)) return false;
    const double dx = e.x - o.x, dy = e.y - o.y, size = std::abs(dx) + std::abs(dy);
    // The side of q: 1 or -1 where clearly off the line, 0 otherwise.
    auto side = [&](const Point2& q) {
        if (!held(q)) return 0;
        const double qx = q.x - o.x, qy = q.y - o.y;
        const double margin = 1e-9 * size * (std::abs(qx) + std::abs(qy));
        const double c = dx * qy - dy * qx;
        if (!(margin > 1e-250)) return 0;
        return c > margin ? 1 : c < -margin ? -1 : 0;
    };
    const int32_t first = side(ring[before]);
    return first != 0 && side(next[before]) == first && side(ring[after]) == -first && side(next[after]) == -first;
}

void sortAlongX(Span* first, Span* last, SortWork& work) {
    const auto count = static_cast<size_t>(last - first);
    auto byStart = [](const Span& a, const Span& b) { return a.lo < b.lo; };
    auto bySort = [&] { std::sort(first, last, byStart); };
    // A short run is sorted by comparison: spreading it costs more than it saves.
    if (count < 48) {
        bySort();
        return;
    }
    double lo = first[0].lo, hi = first[0].lo;
    bool finite = true;
    for (size_t i = 0; i < count; ++i) {
        finite = finite && std::isfinite(first[i].lo);
        lo = std::min(lo, first[i].lo);
        hi = std::max(hi, first[i].lo);
    }
    if (finite && !(lo < hi)) return;
    // Spread over twice as many buckets as spans, by where each starts between the first start and the last: the
    // bucket grows with the start (a difference and a product by a positive number never turn back), so that spans out
    // of order lie in one bucket, and few lie in one but where many walls stand over one short way along x.
    const size_t buckets = 2 * count;
    const double scale = static_cast<double>(buckets) / (hi - lo);
    // Starts not all finite, or spread past what a double holds either way, are sorted by comparison.
    if (!finite || !std::isfinite(hi - lo) || !std::isfinite(scale)) {
        bySort();
        return;
    }
    work.start.assign(buckets + 1, 0);
    work.bucket.resize(count);
    // Whether some bucket holds more than 32 spans, noted as they are counted.
    size_t most = 0;
    for (size_t i = 0; i < count; ++i) {
        const auto b = static_cast<uint32_t>(std::min(buckets - 1, static_cast<size_t>((first[i].lo - lo) * scale)));
        work.bucket[i] = b;
        most = std::max(most, ++work.start[b + 1]);
    }
    for (size_t b = 0; b < buckets; ++b) work.start[b + 1] += work.start[b];
    work.spans.resize(count);
    for (size_t i = 0; i < count; ++i) work.spans[work.start[work.bucket[i]]++] = first[i];
    // Each bucket's start has moved to the next one's: bucket b now runs from start[b - 1] (0 for the first) to
    // start[b]. A crowded bucket is sorted on its own.
    if (most > 32)
        for (size_t b = 0; b < buckets; ++b) {
            const size_t from = b == 0 ? 0 : work.start[b - 1], to = work.start[b];
            if (to - from > 32)
                std::sort(work.spans.begin() + static_cast<ptrdiff_t>(from),
                          work.spans.begin() + static_cast<ptrdiff_t>(to), byStart);
        }
    // One pass of insertion then moves each span left out of order back past the few before it in its bucket, as the
    // spans are copied back in turn: each is put in after those before it, already in their order.
    const Span* const spread = work.spans.data();
    first[0] = spread[0];
    for (size_t k = 1; k < count; ++k) {
        const Span span = spread[k];
        size_t at = k;
        if (span.lo < first[k - 1].lo)
            for (; at > 0 && span.lo < first[at - 1].lo; --at) first[at] = first[at - 1];
        first[at] = span;
    }
}

namespace {

// One band's own or mates' spans, in x order: a run of the one list that holds every band's, band by band.
struct SpanRun {
    const Span* first = nullptr;
    size_t count = 0;
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const Span& operator[](size_t i) const { return first[i]; }
    const Span* begin() const { return first; }
    const Span* end() const { return first + count; }
};

} // namespace

// Every pair of triangles whose boxes overlap (touching counts) is tested once, as a single sweep along x over all of
// them would. The walls are upright bands, so most triangles overlapping one in x and y lie in other bands, above or
// below it: the sweep runs only between bands whose heights overlap, and never between two mates' triangles, which
// are not counted. n is the number of points of the rings the own triangles join.
int64_t countPairs(const List<Triangle>& tris, const Array<double>& heights, int32_t n, int64_t limit,
                   List<std::array<int32_t, 2>>* found, SortedSpans* sorted, const SortedSpans* ownSorted,
                   const Array<Point2>* ownRings, RingTurns* turns) {
    return countPairsLeavingOut(tris, false, heights, n, limit, found, sorted, ownSorted, ownRings, turns);
}

// Where the own walls' spans are all numbers and the mates' walls outnumber them, countPairs leaves a mate's wall off
// their box out of its runs unread, and it finds none of them tiny where its band's heights differ (a span between
// corners nearer naught than 1e300 is a number, and the largest of its sizes is at least the band's height), so that
// nothing of the count reads such a wall but its number among the mates'. Those of a quad whose four corners lie
// strictly off the box, each nearer naught than 1e300, are such walls (a wall's span lies within its quad's corners'
// box) where the mates' walls outnumber the own ones: where those made outnumber them, they do; where two walls a quad
// could not make the mates outnumber them, none is passed over; otherwise the walls of the quads passed over are
// counted till they do, and made after all where they do not. A band whose two rings' points all lie so is passed
// over whole, and a band between two rings at one height with the same points, which makes no wall, is not looked at
// quad by quad.
size_t addMateWallsSifting(List<Triangle>& tris, const Array<Point2>& mateRings, const Array<int32_t>& mateCounts,
                           const Array<double>& heights, List<char>* quads, List<size_t>* starts) {
    const size_t own = tris.size();
    const int32_t m = heights.count();
    // The box of the own walls' spans, found where some mates' walls may be passed over (ownNumbers then says that it
    // was, every span a number).
    double ownLo = INFINITY, ownHi = -INFINITY, ownYLo = INFINITY, ownYHi = -INFINITY;
    bool ownNumbers = false;
    auto near = [](const Point2& p) { return std::abs(p.x) < 1e300 && std::abs(p.y) < 1e300; };
    // Each mate's walls quad by quad, band by band, in the order addWalls gives them; off(tall, a, b, c, d) says
    // whether the quad joining points a and b of a ring to c and d of the ring before is passed over (tall: the own
    // spans are numbers, and the band's heights differ by more than 1e-60 and lie nearer naught than 1e300).
    auto walls = [&](List<Triangle>& into, bool marking, auto offBand, auto off) {
        if (starts != nullptr) starts->clear();
        int64_t first = 0;
        for (const int32_t k : mateCounts) {
            if (starts != nullptr) starts->push_back(into.size());
            if (k >= 3 && first + static_cast<int64_t>(k) * m <= mateRings.count())
                for (int32_t j = 1; j < m; ++j) {
                    const Point2* ring = mateRings.data() + (first + static_cast<int64_t>(j) * k);
                    const Point2* before = ring - k;
                    const double h = heights[j], hBefore = heights[j - 1];
                    const bool level = h == hBefore;
                    const bool tall = ownNumbers && std::max(h, hBefore) - std::min(h, hBefore) > 1e-60 &&
                                      std::abs(h) < 1e300 && std::abs(hBefore) < 1e300;
                    if (tall && offBand(ring, before, k)) continue;
                    // Two rings at one height with every point the same make no wall: each triangle of a quad has two
                    // corners in one place there (c1 on p1, or p0 on c0).
                    if (level && std::equal(ring, ring + k, before, [](const Point2& p, const Point2& q) {
                            return p.x == q.x && p.y == q.y;
                        })) {
                        if (marking) quads->insert(quads->end(), static_cast<size_t>(k), 0);
                        continue;
                    }
                    for (int32_t i = 0; i < k; ++i) {
                        const int32_t i1 = i + 1 == k ? 0 : i + 1;
                        const Point2 &a = ring[i], &b = ring[i1], &c = before[i], &d = before[i1];
                        if (off(tall, a, b, c, d)) continue;
                        addQuadWalls(into, P3{a.x, a.y, h}, P3{b.x, b.y, h}, P3{c.x, c.y, hBefore},
                                     P3{d.x, d.y, hBefore}, level, true, j - 1, i);
                    }
                }
            first += static_cast<int64_t>(k) * m;
        }
        if (starts != nullptr) starts->push_back(into.size());
    };
    auto never = [](const Point2*, const Point2*, int32_t) { return false; };
    // Every mate's walls made, none passed over: the list holds the own walls and nothing else when it is called.
    auto makeWhole = [&]() {
        walls(tris, false, never,
              [](bool, const Point2&, const Point2&, const Point2&, const Point2&) { return false; });
    };
    List<char> marks;
    if (quads == nullptr) quads = &marks;
    quads->clear();
    // Mates with no more walls than two a quad, all told, that do not outnumber the own ones are made whole at once,
    // without the own walls' box (most loops have few mates).
    size_t most = 0;
    int64_t first = 0;
    for (const int32_t k : mateCounts) {
        if (k >= 3 && first + static_cast<int64_t>(k) * m <= mateRings.count())
            most += 2 * static_cast<size_t>(k) * static_cast<size_t>(m - 1);
        first += static_cast<int64_t>(k) * m;
    }
    ownNumbers = own > 0 && most > own;
    for (size_t a = 0; a < own && ownNumbers; ++a) {
        const Span span = spanOf(tris[a], a);
        ownNumbers = !std::isnan(span.lo + span.hi + span.yLo + span.yHi);
        ownLo = std::min(ownLo, span.lo);
        ownHi = std::max(ownHi, span.hi);
        ownYLo = std::min(ownYLo, span.yLo);
        ownYHi = std::max(ownYHi, span.yHi);
    }
    if (!ownNumbers) {
        makeWhole();
        return 0;
    }
    size_t left = 0;
    // A band whose two rings' points all lie strictly off the box has every quad's walls passed over at once.
    auto offBand = [&](const Point2* ring, const Point2* before, int32_t k) {
        double lo = INFINITY, hi = -INFINITY, yLo = INFINITY, yHi = -INFINITY;
        bool nearAll = true;
        for (const Point2* r : {ring, before})
            for (int32_t i = 0; i < k; ++i) {
                nearAll = nearAll && near(r[i]);
                lo = std::min(lo, r[i].x);
                hi = std::max(hi, r[i].x);
                yLo = std::min(yLo, r[i].y);
                yHi = std::max(yHi, r[i].y);
            }
        if (!nearAll || !(lo > ownHi || hi < ownLo || yLo > ownYHi || yHi < ownYLo)) return false;
        quads->insert(quads->end(), static_cast<size_t>(k), 1);
        left += static_cast<size_t>(k);
        return true;
    };
    walls(tris, true, offBand, [&](bool tall, const Point2& a, const Point2& b, const Point2& c, const Point2& d) {
        bool off = tall && near(a) && near(b) && near(c) && near(d);
        off = off && (std::min(std::min(a.x, b.x), std::min(c.x, d.x)) > ownHi ||
                      std::max(std::max(a.x, b.x), std::max(c.x, d.x)) < ownLo ||
                      std::min(std::min(a.y, b.y), std::min(c.y, d.y)) > ownYHi ||
                      std::max(std::max(a.y, b.y), std::max(c.y, d.y)) < ownYLo);
        quads->push_back(off ? 1 : 0);
        left += off ? 1 : 0;
        return off;
    });
    const size_t made = tris.size() - own;
    if (left == 0 || made > own) return left;
    // The mates made again whole where those passed over do not make them outnumber the own walls after all.
    auto madeAgainWhole = [&]() -> size_t {
        tris.erase(tris.begin() + static_cast<ptrdiff_t>(own), tris.end());
        std::fill(quads->begin(), quads->end(), 0);
        makeWhole();
        return 0;
    };
    if (made + 2 * left <= own) return madeAgainWhole();
    // The walls of the quads passed over, counted till the mates' outnumber the own ones: each quad's made, then
    // dropped.
    List<Triangle> passed;
    passed.reserve(2);
    size_t mates = made, at = 0;
    first = 0;
    for (const int32_t k : mateCounts) {
        if (k >= 3 && first + static_cast<int64_t>(k) * m <= mateRings.count())
            for (int32_t j = 1; j < m && mates <= own; ++j) {
                const Point2* ring = mateRings.data() + (first + static_cast<int64_t>(j) * k);
                const Point2* before = ring - k;
                const double h = heights[j], hBefore = heights[j - 1];
                for (int32_t i = 0; i < k && mates <= own; ++i) {
                    if ((*quads)[at++] == 0) continue;
                    const int32_t i1 = i + 1 == k ? 0 : i + 1;
                    passed.clear();
                    addQuadWalls(passed, P3{ring[i].x, ring[i].y, h}, P3{ring[i1].x, ring[i1].y, h},
                                 P3{before[i].x, before[i].y, hBefore}, P3{before[i1].x, before[i1].y, hBefore},
                                 h == hBefore, true, j - 1, i);
                    mates += passed.size();
                }
            }
        first += static_cast<int64_t>(k) * m;
        if (mates > own) return left;
    }
    return madeAgainWhole();
}

int64_t countPairsLeavingOut(const List<Triangle>& tris, bool matesLeft, const Array<double>& heights, int32_t n,
                             int64_t limit, List<std::array<int32_t, 2>>* found, SortedSpans* sorted,
                             const SortedSpans* ownSorted, const Array<Point2>* ownRings, RingTurns* turns) {
    SortedSpans local;
    SortedSpans& kept = sorted != nullptr ? *sorted : local;
    const int32_t bands = heights.count() - 1;
    // The spans of band j's own triangles, then of its mates', each run sorted along x on its own: run 2j and 2j + 1
    // of one list, placed by counting first, instead of a list of their own for each (thousands of small blocks).
    const auto runs = 2 * static_cast<size_t>(bands);
    auto runOf = [](const Triangle& t) { return 2 * static_cast<size_t>(t.band) + (t.mate ? 1 : 0); };
    // Each run ends in a span that starts at no number, where every sweep along the run stops.
    List<size_t>& runStart = kept.start;
    runStart.assign(runs + 1, 0);
    for (const Triangle& t : tris) ++runStart[runOf(t) + 1];
    // The own runs an earlier count sorted are taken only where they hold the same number of spans as these own
    // triangles' runs, and every one of them (a count of own walls alone sifts none).
    bool ownGiven = ownSorted != nullptr && !ownSorted->sifted && ownSorted->start.size() == runs + 1;
    for (size_t r = 0; r < runs && ownGiven; r += 2)
        ownGiven = ownSorted->start[r + 1] - ownSorted->start[r] == runStart[r + 1] + 1 &&
                   ownSorted->start[r + 2] - ownSorted->start[r + 1] == 1;
    // A mate's triangle is only ever tested against own ones whose spans overlap its own: where the mates' triangles
    // outnumber the own ones (many loops round one, most of them far from it), one whose span lies off the box of
    // all own spans is left out of the runs. Spans not all numbers leave every triangle in.
    // Mates' walls left out by addMateWallsSifting outnumber the own ones with those made.
    size_t mates = 0;
    for (size_t r = 1; r < runs; r += 2) mates += runStart[r + 1];
    double ownLo = INFINITY, ownHi = -INFINITY, ownYLo = INFINITY, ownYHi = -INFINITY;
    bool sifted = false;
    if (matesLeft || 2 * mates > tris.size()) {
        bool ownNumbers = true;
        for (size_t a = 0; a < tris.size(); ++a) {
            const Triangle& t = tris[a];
            if (t.mate) continue;
            const Span span = spanOf(t, a);
            ownNumbers = ownNumbers && !std::isnan(span.lo + span.hi + span.yLo + span.yHi);
            ownLo = std::min(ownLo, span.lo);
            ownHi = std::max(ownHi, span.hi);
            ownYLo = std::min(ownYLo, span.yLo);
            ownYHi = std::max(ownYHi, span.yHi);
        }
        sifted = ownNumbers && (matesLeft || mates < tris.size());
    }
    auto offOwn = [&](const Span& s) { return s.lo > ownHi || s.hi < ownLo || s.yLo > ownYHi || s.yHi < ownYLo; };
    if (sifted) {
        for (size_t r = 1; r < runs; r += 2) runStart[r + 1] = 0;
        for (size_t a = 0; a < tris.size(); ++a) {
            const Triangle& t = tris[a];
            if (t.mate && !offOwn(spanOf(t, a))) ++runStart[runOf(t) + 1];
        }
    }
    for (size_t r = 0; r < runs; ++r) runStart[r + 1] += runStart[r] + 1;
    List<Span>& spans = kept.spans;
    spans.resize(runStart[runs]);
    List<size_t> fill(runStart.begin(), runStart.end() - 1);
    // Every triangle of a band has a corner on each of its two rings, so all share the band's height span: its
    // lowest and highest corner as taken in the order addWalls gives them (this ring's corner first).
    List<double> zLo, zHi;
    bandHeights(heights, zLo, zHi);
    // Whether some triangle (those left out too) is so small that its tests' margins could fall among numbers too
    // small to hold them.
    bool tiny = ownGiven && ownSorted->tiny;
    for (size_t a = 0; a < tris.size(); ++a) {
        const Triangle& t = tris[a];
        if (ownGiven && !t.mate) continue;
        const Span span = spanOf(t, a);
        const auto b = static_cast<size_t>(t.band);
        tiny = tiny || tinyTriangle(span, zLo[b], zHi[b]);
        if (!sifted || !t.mate || !offOwn(span)) spans[fill[runOf(t)]++] = span;
    }
    kept.sifted = sifted;
    kept.tiny = tiny;
    SortWork sortWork;
    for (size_t r = 0; r < runs; ++r) {
        spans[runStart[r + 1] - 1] = Span{NAN, NAN, NAN, NAN, -1, -1};
        if (ownGiven && r % 2 == 0) {
            std::copy(ownSorted->spans.begin() + static_cast<ptrdiff_t>(ownSorted->start[r]),
                      ownSorted->spans.begin() + static_cast<ptrdiff_t>(ownSorted->start[r + 1] - 1),
                      spans.begin() + static_cast<ptrdiff_t>(runStart[r]));
            continue;
        }
        sortAlongX(spans.data() + runStart[r], spans.data() + (runStart[r + 1] - 1), sortWork);
    }
    auto run = [&](size_t r) { return SpanRun{spans.data() + runStart[r], runStart[r + 1] - runStart[r] - 1}; };
    const size_t apartBefore = ownGiven && tiny == ownSorted->tiny ? ownSorted->apartBands : 0;
    kept.apartBands = 0;
    int64_t pairs = 0;
    // Every triangle of a band spans the band's heights, so the bands in hand tell whether two triangles overlap in
    // height, which is settled before they are swept, and whether both lie flat at one height.
    bool flatBands = false;
    // Whether the count has reached limit, for a pair whose spans overlap, of bands ub and vb (those of the runs in
    // hand, read from no triangle). The triangle starting first along x goes first.
    auto test = [&](const Span& p, const Span& q, size_t ub, size_t vb, auto shownApart) {
        if (!pairCrosses(tris[static_cast<size_t>(p.at)], p, zLo[ub], zHi[ub], tris[static_cast<size_t>(q.at)], q,
                         zLo[vb], zHi[vb], flatBands, shownApart))
            return false;
        if (found != nullptr) found->push_back({p.at, q.at});
        return ++pairs >= limit;
    };
    // The places in run R, from `from` on, of the spans that may meet s, in turn (spansMeetingAcrossY, stopped by the
    // run's closing span): a run's count bounds them.
    size_t longest = 0;
    for (size_t r = 0; r < runs; ++r) longest = std::max(longest, run(r).size());
    List<uint32_t> near(std::max<size_t>(longest, 1));
    auto gather = [&](const Span& s, const SpanRun& R, size_t from) {
        return spansMeetingAcrossYClosed(s, R.begin(), from, near.data());
    };
    // Run A of band ja with itself. Neighbours along the band's strip share two corners, and triangles that share two
    // corners, not both flat at one height, never cross (as trianglesCross finds them): they are passed over without
    // being read, which spares most of the band's tests.
    const int32_t wrap = 2 * n - 1;
    // Triangles of neighbouring quads that the planes' test leaves open, and whose shared way parts them (wayParts),
    // are not tested further, where no triangle is tiny.
    const bool waysRead =
        ownRings != nullptr && !tiny && ownRings->count() >= static_cast<int64_t>(n) * heights.count();
    BandWays ways;
    // Pairs of a band's own walls that the band's plan shows apart (WallBandCover) are not tested, where its heights
    // differ and no wall is tiny: the count's test would find them apart. Each ring's turn is looked at once, when a
    // band first asks.
    WallBandCover cover;
    std::optional<RingTurns> ownTurns;
    if (waysRead && turns == nullptr) turns = &ownTurns.emplace();
    List<signed char> turnOfRing;
    if (waysRead) turnOfRing.assign(static_cast<size_t>(heights.count()), 2);
    auto turnOf = [&](size_t j) {
        signed char& turn = turnOfRing[j];
        if (turn == 2) turn = static_cast<signed char>(turns->turnOf(ownRings->data() + j * n, n));
        return turn;
    };
    // The own walls of a covered band that are not alone, in the run's order, closed as a run is: the pairs left to
    // test are among them.
    List<Span> rest;
    auto within = [&](const SpanRun& whole, size_t ja) {
        if (waysRead) ways.start(ownRings->data(), n, static_cast<int32_t>(ja));
        const bool covered = waysRead && !flatBands &&
                             cover.make(ownRings->data(), n, static_cast<int32_t>(ja), turnOf(ja), turnOf(ja + 1));
        SpanRun A = whole;
        if (covered) {
            rest.clear();
            for (const Span& s : whole)
                if (!cover.alone(s)) rest.push_back(s);
            rest.push_back(Span{NAN, NAN, NAN, NAN, -1, -1});
            A = SpanRun{rest.data(), rest.size() - 1};
        }
        for (size_t a = 0; a < A.size(); ++a) {
            const int32_t place = A[a].strip;
            const size_t count = gather(A[a], A, a + 1);
            for (size_t i = 0; i < count; ++i) {
                const Span& b = A[near[i]];
                const int32_t step = place > b.strip ? place - b.strip : b.strip - place;
                if (!flatBands && (step == 1 || step == wrap)) continue;
                if (covered && cover.apart(A[a], b)) continue;
                if (test(A[a], b, ja, ja, [&] { return waysRead && ways.neighboursApart(place, b.strip); }))
                    return true;
            }
        }
        return false;
    };
    auto never = [] { return false; };
    // Run A of band ja with run B of band jb. Each overlapping pair once: from A's side where B's triangle starts no
    // earlier, from B's where it starts earlier.
    auto between = [&](const SpanRun& A, size_t ja, const SpanRun& B, size_t jb) {
        size_t first = 0;
        for (const Span& a : A) {
            while (first < B.size() && B[first].lo < a.lo) ++first;
            const size_t count = gather(a, B, first);
            for (size_t i = 0; i < count; ++i)
                if (test(a, B[near[i]], ja, jb, never)) return true;
        }
        first = 0;
        for (const Span& b : B) {
            while (first < A.size() && A[first].lo <= b.lo) ++first;
            const size_t count = gather(b, A, first);
            for (size_t i = 0; i < count; ++i)
                if (test(A[near[i]], b, ja, jb, never)) return true;
        }
        return false;
    };
    for (size_t j = 0; j < static_cast<size_t>(bands); ++j) {
        if (pairs == 0) kept.apartBands = j;
        const SpanRun ownJ = run(2 * j), mateJ = run(2 * j + 1);
        if (ownJ.empty() && mateJ.empty()) continue;
        flatBands = zLo[j] == zHi[j];
        const bool ownTested = j < apartBefore;
        if ((!ownTested && within(ownJ, j)) || between(ownJ, j, mateJ, j)) return pairs;
        for (size_t k = j + 1; k < static_cast<size_t>(bands); ++k) {
            const SpanRun ownK = run(2 * k), mateK = run(2 * k + 1);
            if ((ownK.empty() && mateK.empty()) || zLo[j] > zHi[k] || zLo[k] > zHi[j]) continue;
            // Bands whose heights meet at one height only, not both flat there (the rings above and below a ring in
            // turn), meet only in that height's plane, where each sloping triangle has only an edge or a corner, on its
            // border: no edge of one passes through the other's inside, and no edge of a flat one's plane passes
            // through it from side to side. Tiny walls are counted anyway, where the rounding of the tests might
            // grow past their margins.
            if ((zHi[j] == zLo[k] || zHi[k] == zLo[j]) && !(zLo[j] == zHi[j] && zLo[k] == zHi[k]) && !tiny) continue;
            flatBands = zLo[j] == zHi[j] && zLo[k] == zHi[k] && zLo[j] == zLo[k];
            if ((!ownTested && between(ownJ, j, ownK, k)) || between(ownJ, j, mateK, k) || between(mateJ, j, ownK, k))
                return pairs;
        }
    }
    if (pairs == 0) kept.apartBands = static_cast<size_t>(bands);
    return pairs;
}

int64_t crossingWallPairs(const Array<Point2>& rings, const Array<double>& heights, int32_t n, int64_t limit) {
    const int32_t m = heights.count();
    if (n < 3 || m < 2 || rings.count() < static_cast<int64_t>(n) * m) return 0;
    List<Triangle> tris;
    tris.reserve(static_cast<size_t>(2 * n) * static_cast<size_t>(m - 1));
    addWalls(tris, rings, 0, heights, n, false);
    return countPairs(tris, heights, n, limit, nullptr, nullptr, nullptr, &rings);
}

int64_t crossingWallPairs(const Array<Point2>& rings, const Array<double>& heights, int32_t n, int64_t limit,
                          const Array<Point2>& mateRings, const Array<int32_t>& mateCounts) {
    const int32_t m = heights.count();
    if (n < 3 || m < 2 || rings.count() < static_cast<int64_t>(n) * m) return 0;
    List<Triangle> tris;
    size_t walls = static_cast<size_t>(n);
    int64_t first = 0;
    for (const int32_t k : mateCounts) {
        if (k >= 3 && first + static_cast<int64_t>(k) * m <= mateRings.count()) walls += static_cast<size_t>(k);
        first += static_cast<int64_t>(k) * m;
    }
    tris.reserve(2 * walls * static_cast<size_t>(m - 1));
    addWalls(tris, rings, 0, heights, n, false);
    const bool left = addMateWallsSifting(tris, mateRings, mateCounts, heights) > 0;
    return countPairsLeavingOut(tris, left, heights, n, limit, nullptr, nullptr, nullptr, &rings);
}

} // namespace qx
