#include "shapes/loops/WallCrossings.h"

#include "shapes/loops/WallTriangles.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qx {

namespace {

// An edge of a wall triangle, by its corners' weld numbers, the lower first.
struct MeetEdge {
    int32_t a, b;
    bool mate;
};

// The walls of this loop and its mates as triangles between welded corners, and the edges of every triangle; returns
// how many corners were numbered. mates: the points of the mates' rings, all told.
size_t weldedWalls(const Array<Point2>& rings, const Array<double>& heights, int32_t n, const Array<Point2>& mateRings,
                   const Array<int32_t>& mateCounts, double weld, int64_t mates, List<MeetTriangle>& tris,
                   List<MeetEdge>& edges) {
    const int32_t m = heights.count();
    // Corners within weld of one met before on every axis take its number and place, found in a grid of weld-sized
    // cells and their neighbours.
    // The lists, hundreds of kilobytes for a long outline, take their large blocks from the store, whose pages later
    // counts find ready. Each key's places are a chain in the order they came (first and last of the chain in the key's
    // slot of an open table, the next of each place beside it), so a corner takes the first place near it in the same
    // order as a list per key would give, without a block per key.
    List<P3> places;
    List<int32_t> nextInCell;
    const int64_t corners = static_cast<int64_t>(n) * m + mates;
    size_t slots = 16;
    while (static_cast<int64_t>(slots) < 2 * corners) slots *= 2;
    struct Slot {
        int64_t key = 0;
        int32_t first = -1, last = -1;
    };
    List<Slot> table(slots);
    places.reserve(static_cast<size_t>(corners));
    nextInCell.reserve(static_cast<size_t>(corners));
    auto cellKey = [](int64_t x, int64_t y, int64_t z) {
        return (x * 73856093LL) ^ (y * 19349663LL) ^ (z * 83492791LL);
    };
    auto slotOf = [&](int64_t key) -> Slot& {
        size_t at = static_cast<size_t>(static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull >> 20) & (slots - 1);
        while (table[at].first >= 0 && table[at].key != key) at = (at + 1) & (slots - 1);
        return table[at];
    };
    auto weldOf = [&](const Point2& p, double h) {
        const auto cx = static_cast<int64_t>(std::floor(p.x / weld)), cy = static_cast<int64_t>(std::floor(p.y / weld)),
                   cz = static_cast<int64_t>(std::floor(h / weld));
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    for (int32_t w = slotOf(cellKey(cx + dx, cy + dy, cz + dz)).first; w >= 0;
                         w = nextInCell[static_cast<size_t>(w)]) {
                        const P3& q = places[static_cast<size_t>(w)];
                        if (std::fabs(q.x - p.x) <= weld && std::fabs(q.y - p.y) <= weld && std::fabs(q.z - h) <= weld)
                            return w;
                    }
                }
        const auto w = static_cast<int32_t>(places.size());
        places.push_back({p.x, p.y, h});
        nextInCell.push_back(-1);
        Slot& slot = slotOf(cellKey(cx, cy, cz));
        if (slot.first < 0) {
            slot.key = cellKey(cx, cy, cz);
            slot.first = w;
        } else {
            nextInCell[static_cast<size_t>(slot.last)] = w;
        }
        slot.last = w;
        return w;
    };
    List<int32_t> ids;
    List<char> onFlat;
    auto addLoop = [&](const Array<Point2>& from, int64_t first, int32_t k, bool mate) {
        ids.resize(static_cast<size_t>(k) * static_cast<size_t>(m));
        for (int32_t j = 0; j < m; ++j)
            for (int32_t i = 0; i < k; ++i)
                ids[static_cast<size_t>(j) * k + i] =
                    weldOf(from[static_cast<int32_t>(first + static_cast<int64_t>(j) * k + i)], heights[j]);
        int32_t band = 0;
        auto tri = [&](int32_t a, int32_t b, int32_t c) {
            if (a == b || b == c || a == c) return;
            MeetTriangle t{
                {a, b, c},
                {places[static_cast<size_t>(a)], places[static_cast<size_t>(b)], places[static_cast<size_t>(c)]},
                {},
                {},
                mate,
                band};
            for (int q = 0; q < 3; ++q) {
                const int32_t e0 = t.id[q], e1 = t.id[(q + 1) % 3];
                edges.push_back({std::min(e0, e1), std::max(e0, e1), mate});
            }
            if (collinear(t.p[0], t.p[1], t.p[2])) {
                onFlat.resize(places.size(), 0);
                for (const int32_t w : t.id) onFlat[static_cast<size_t>(w)] = 1;
                return;
            }
            for (int q = 0; q < 3; ++q) {
                t.lo[q] = std::min({axis(t.p[0], q), axis(t.p[1], q), axis(t.p[2], q)});
                t.hi[q] = std::max({axis(t.p[0], q), axis(t.p[1], q), axis(t.p[2], q)});
            }
            int u = 0, v = 1;
            planeAxes(cross(sub(t.p[1], t.p[0]), sub(t.p[2], t.p[0])), u, v);
            t.u = static_cast<int8_t>(u);
            t.v = static_cast<int8_t>(v);
            tris.push_back(t);
        };
        for (int32_t j = 1; j < m; ++j)
            for (int32_t i = 0; i < k; ++i) {
                const int32_t i1 = i + 1 == k ? 0 : i + 1;
                const auto at = [&](int32_t r, int32_t q) { return ids[static_cast<size_t>(r) * k + q]; };
                band = j - 1;
                // The band's quad fanned from this ring's corner, as the sweep writes it.
                tri(at(j, i), at(j, i1), at(j - 1, i1));
                tri(at(j, i), at(j - 1, i1), at(j - 1, i));
            }
    };
    addLoop(rings, 0, n, false);
    int64_t first = 0;
    for (const int32_t k : mateCounts) {
        if (k >= 3 && first + static_cast<int64_t>(k) * m <= mateRings.count()) addLoop(mateRings, first, k, true);
        first += static_cast<int64_t>(k) * m;
    }
    onFlat.resize(places.size(), 0);
    for (MeetTriangle& t : tris)
        for (const int32_t w : t.id) t.flatCorner = t.flatCorner || onFlat[static_cast<size_t>(w)] != 0;
    return places.size();
}

// Adds to pairs the edges where the walls pinch; true when the count reached limit there.
bool pinchedEdges(List<MeetEdge>& edges, size_t placeCount, int64_t limit, int64_t& pairs) {
    // An edge of more than two triangles, one of them this loop's, is where its walls pinch onto walls of another part
    // of the ring (or of a mate) and the surface stops being a surface: counted as a pair.
    // The edges by their lower corner, counted into place (corners are numbered densely), then each corner's few
    // by the upper one: the groups of one edge are the same as a sort of the whole list would make them.
    {
        List<int32_t> startOf(placeCount + 1, 0);
        for (const MeetEdge& e : edges) ++startOf[static_cast<size_t>(e.a) + 1];
        for (size_t k = 1; k < startOf.size(); ++k) startOf[k] += startOf[k - 1];
        List<MeetEdge> placed(edges.size());
        List<int32_t> fill(startOf.begin(), startOf.end() - 1);
        for (const MeetEdge& e : edges) placed[static_cast<size_t>(fill[static_cast<size_t>(e.a)]++)] = e;
        for (size_t k = 0; k + 1 < startOf.size(); ++k)
            std::sort(placed.begin() + startOf[k], placed.begin() + startOf[k + 1],
                      [](const MeetEdge& x, const MeetEdge& y) { return x.b < y.b; });
        edges.swap(placed);
    }
    for (size_t e = 0; e < edges.size();) {
        size_t f = e;
        bool own = false;
        for (; f < edges.size() && edges[f].a == edges[e].a && edges[f].b == edges[e].b; ++f)
            own = own || !edges[f].mate;
        if (f - e > 2 && own && ++pairs >= limit) return true;
        e = f;
    }
    return false;
}

// Adds to pairs the triangles that meet, up to limit, and returns the count.
int64_t sweptPairs(List<MeetTriangle>& tris, const Array<double>& heights, int64_t limit, int64_t pairs) {
    const int32_t m = heights.count();
    // Band by band in x order; only bands whose heights overlap are swept against each other.
    std::sort(tris.begin(), tris.end(), [](const MeetTriangle& a, const MeetTriangle& b) {
        return a.band < b.band || (a.band == b.band && a.lo[0] < b.lo[0]);
    });
    std::vector<size_t> start(static_cast<size_t>(m), 0);
    for (const MeetTriangle& t : tris) ++start[static_cast<size_t>(t.band) + 1];
    for (size_t j = 1; j < start.size(); ++j) start[j] += start[j - 1];
    auto test = [&](const MeetTriangle& s, const MeetTriangle& t) {
        if ((s.mate && t.mate) || s.lo[1] > t.hi[1] || t.lo[1] > s.hi[1] || s.lo[2] > t.hi[2] || t.lo[2] > s.hi[2])
            return false;
        if (s.flatCorner || t.flatCorner) return false;
        return trianglesMeet(s, t) && ++pairs >= limit;
    };
    for (int32_t j = 0; j + 1 < m; ++j) {
        const size_t a0 = start[static_cast<size_t>(j)], a1 = start[static_cast<size_t>(j) + 1];
        if (a0 == a1) continue;
        const double zLo = std::min(heights[j], heights[j + 1]), zHi = std::max(heights[j], heights[j + 1]);
        for (int32_t k = j; k + 1 < m; ++k) {
            const size_t b0 = start[static_cast<size_t>(k)], b1 = start[static_cast<size_t>(k) + 1];
            if (b0 == b1 || std::min(heights[k], heights[k + 1]) > zHi || std::max(heights[k], heights[k + 1]) < zLo)
                continue;
            if (k == j) {
                for (size_t a = a0; a < a1; ++a)
                    for (size_t b = a + 1; b < a1 && tris[b].lo[0] <= tris[a].hi[0]; ++b)
                        if (test(tris[a], tris[b])) return pairs;
                continue;
            }
            // Each overlapping pair once: from band j's side where k's starts no earlier, from k's where it starts
            // earlier.
            size_t first = b0;
            for (size_t a = a0; a < a1; ++a) {
                while (first < b1 && tris[first].lo[0] < tris[a].lo[0]) ++first;
                for (size_t b = first; b < b1 && tris[b].lo[0] <= tris[a].hi[0]; ++b)
                    if (test(tris[a], tris[b])) return pairs;
            }
            first = a0;
            for (size_t b = b0; b < b1; ++b) {
                while (first < a1 && tris[first].lo[0] <= tris[b].lo[0]) ++first;
                for (size_t a = first; a < a1 && tris[a].lo[0] <= tris[b].hi[0]; ++a)
                    if (test(tris[a], tris[b])) return pairs;
            }
        }
    }
    return pairs;
}

} // namespace

int64_t meetingWallPairs(const Array<Point2>& rings, const Array<double>& heights, int32_t n, int64_t limit,
                         const Array<Point2>& mateRings, const Array<int32_t>& mateCounts, double weld) {
    const int32_t m = heights.count();
    if (n < 3 || m < 2 || rings.count() < static_cast<int64_t>(n) * m || !(weld > 0)) return 0;
    // Places the weld's grid cannot number (not finite, or too far out for its cells) leave the count to the margin
    // one.
    const double farthest = weld * 1e15;
    auto numbered = [&](const Array<Point2>& from, int64_t count) {
        for (int64_t k = 0; k < count; ++k) {
            const Point2& p = from[static_cast<int32_t>(k)];
            if (!(std::fabs(p.x) < farthest && std::fabs(p.y) < farthest)) return false;
        }
        return true;
    };
    int64_t mates = 0;
    for (const int32_t k : mateCounts) mates += static_cast<int64_t>(k) * m;
    if (!numbered(rings, static_cast<int64_t>(n) * m) ||
        !numbered(mateRings, std::min<int64_t>(mates, mateRings.count())))
        return 0;
    for (const double h : heights)
        if (!(std::fabs(h) < farthest)) return 0;
    List<MeetTriangle> tris;
    List<MeetEdge> edges;
    const size_t welded = weldedWalls(rings, heights, n, mateRings, mateCounts, weld, mates, tris, edges);
    int64_t pairs = 0;
    if (pinchedEdges(edges, welded, limit, pairs)) return pairs;
    return sweptPairs(tris, heights, limit, pairs);
}

} // namespace qx
