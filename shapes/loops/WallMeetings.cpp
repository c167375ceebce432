#include "shapes/loops/WallCrossings.h"

#include "shapes/loops/WallTriangles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qx {

namespace {

// A list from the store whose new elements are left unset where no value is given (the standard allocator's
// construct would clear them), for lists of plain records sized once and written whole before any is read: the
// edges placed by their corner, the sweep's spans and parts. Clearing them first cost as much as writing them.
template <class T>
struct UnsetAllocator : LargeBlockAllocator<T> {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() noexcept = default;
    template <class U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* at) noexcept {
        static_assert(std::is_trivially_default_constructible_v<U>, "left unset only where nothing is lost");
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

template <class T>
using WrittenList = std::vector<T, UnsetAllocator<T>>;

// An edge of a wall triangle, by its corners' weld numbers, the lower first.
struct MeetEdge {
    int32_t a, b;
    bool mate;
};

// The walls of this loop and its mates as triangles between welded corners, and the edges of every triangle where
// gridded is false (none else can pinch); returns how many corners were numbered. mates: the points of the mates'
// rings, all told. shown, where given (wallsShownClear), marks the loop's own walls shown clear of every other wall:
// those give their edges but are not made, and where one's corners lie on one line it still marks them. gridded tells
// whether every ring of the loop keeps its walls those of a grid of its rings, its places its own (ringGridded below),
// and no mate's corner takes a place of the loop's: then no edge of the loop's walls has more than two triangles, and
// none pinches. farthest, where above zero, is the bound of a place the weld's grid can number: where some point of a
// mate's rings lies past it (or is not a number), placeable is made false and nothing is welded or made.
size_t weldedWalls(const Array<Point2>& rings, const Array<double>& heights, int32_t n, const Array<Point2>& mateRings,
                   const Array<int32_t>& mateCounts, double weld, int64_t mates, List<MeetTriangle>& tris,
                   List<MeetEdge>& edges, const std::vector<char>& shownClear, bool& gridded, double farthest,
                   bool& placeable) {
    gridded = true;
    placeable = true;
    const int32_t m = heights.count();
    // Corners within weld of one met before on every axis take its number and place: of those in the 27 weld-sized
    // cells around the corner's, the first in the order the cells are looked at (x outermost, each axis from below)
    // and, among the places of a cell's key, in the order they came. They are found in a grid of cells eight times as
    // large on each axis, of which one or two hold a cell and its neighbours on each axis (the large cells of the ones
    // on either side of it, the same where the cell is not at a large cell's border, three times in four), and the
    // first in that order is picked from all found: about two looks into the table on average instead of 27, most of
    // them into empty cells (corners apart by a few welds are rare: a large cell seldom holds more than one place).
    // The lists, hundreds of kilobytes for a long outline, take their large blocks from the store, whose pages later
    // counts find ready. Each large cell's places are a chain in the order they came (first and last of the chain in
    // the key's slot of an open table, the next of each place beside it), without a block per key. A slot keeps no
    // key: every place of its chain came with the key, which is made again from the first one's large cell where a
    // look compares it (most looks find an empty slot), so that the table, cleared whole for every count, is half as
    // large.
    struct Cell {
        int64_t x, y, z;
    };
    List<P3> places;
    List<Cell> cellOf;
    List<int32_t> nextInCell;
    // The corners welded (all but those of mates far from the loop, counted below) size the table and lists.
    int64_t corners = static_cast<int64_t>(n) * m + mates;
    size_t slots = 16;
    struct Slot {
        int32_t first = -1, last = -1;
    };
    List<Slot> table;
    // The key only spreads the cells over the table: its products wrap, as unsigned numbers do (a cell far out, its
    // number in the hundreds of thousands of millions, overflowed a signed product).
    auto cellKey = [](int64_t x, int64_t y, int64_t z) {
        return static_cast<int64_t>((static_cast<uint64_t>(x) * 73856093ULL) ^
                                    (static_cast<uint64_t>(y) * 19349663ULL) ^
                                    (static_cast<uint64_t>(z) * 83492791ULL));
    };
    // The large cell of a weld-sized one on one axis (a floor, as the shift of a signed number is).
    auto large = [](int64_t c) { return c >> 3; };
    auto keyAt = [&](const Slot& slot) {
        const Cell& c = cellOf[static_cast<size_t>(slot.first)];
        return cellKey(large(c.x), large(c.y), large(c.z));
    };
    auto slotOf = [&](int64_t key) -> Slot& {
        size_t at = static_cast<size_t>(static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull >> 20) & (slots - 1);
        while (table[at].first >= 0 && keyAt(table[at]) != key) at = (at + 1) & (slots - 1);
        return table[at];
    };
    auto weldOf = [&](const Point2& p, double h) {
        const Cell c{static_cast<int64_t>(std::floor(p.x / weld)), static_cast<int64_t>(std::floor(p.y / weld)),
                     static_cast<int64_t>(std::floor(h / weld))};
        // A place's rank: the first of the 27 cells, in the order they are looked at, whose key is its cell's.
        int64_t keys[27];
        bool keysMade = false;
        auto rankOf = [&](const Cell& q) {
            if (!keysMade) {
                int32_t k = 0;
                for (int64_t dx = -1; dx <= 1; ++dx)
                    for (int64_t dy = -1; dy <= 1; ++dy)
                        for (int64_t dz = -1; dz <= 1; ++dz) keys[k++] = cellKey(c.x + dx, c.y + dy, c.z + dz);
                keysMade = true;
            }
            const int64_t key = cellKey(q.x, q.y, q.z);
            int32_t k = 0;
            while (keys[k] != key) ++k;
            return k;
        };
        // Most corners that weld find one place only (a ring repeated at one height): its rank is read only once a
        // second place is found.
        int32_t found = -1, foundRank = 27;
        for (int64_t lx = large(c.x - 1); lx <= large(c.x + 1); ++lx)
            for (int64_t ly = large(c.y - 1); ly <= large(c.y + 1); ++ly)
                for (int64_t lz = large(c.z - 1); lz <= large(c.z + 1); ++lz)
                    for (int32_t w = slotOf(cellKey(lx, ly, lz)).first; w >= 0;
                         w = nextInCell[static_cast<size_t>(w)]) {
                        const Cell& qc = cellOf[static_cast<size_t>(w)];
                        if (qc.x < c.x - 1 || qc.x > c.x + 1 || qc.y < c.y - 1 || qc.y > c.y + 1 || qc.z < c.z - 1 ||
                            qc.z > c.z + 1)
                            continue;
                        const P3& q = places[static_cast<size_t>(w)];
                        if (!(std::fabs(q.x - p.x) <= weld && std::fabs(q.y - p.y) <= weld &&
                              std::fabs(q.z - h) <= weld))
                            continue;
                        if (found < 0) {
                            found = w;
                            continue;
                        }
                        if (foundRank == 27) foundRank = rankOf(cellOf[static_cast<size_t>(found)]);
                        const int32_t rank = rankOf(qc);
                        if (rank < foundRank || (rank == foundRank && w < found)) {
                            found = w;
                            foundRank = rank;
                        }
                    }
        if (found >= 0) return found;
        const auto w = static_cast<int32_t>(places.size());
        places.push_back({p.x, p.y, h});
        cellOf.push_back(c);
        nextInCell.push_back(-1);
        const int64_t key = cellKey(large(c.x), large(c.y), large(c.z));
        Slot& slot = slotOf(key);
        if (slot.first < 0) {
            slot.first = w;
        } else {
            nextInCell[static_cast<size_t>(slot.last)] = w;
        }
        slot.last = w;
        return w;
    };
    // Pairs of two mates' walls never count: a mate's triangle counts only against the loop's own, and only where
    // their boxes meet, so mates' corners far from the loop's are neither welded nor made into triangles. Near are the
    // corners within a box grown from the loop's own in two steps: by the mates' wall quads that reach the loop's box
    // (a few welds wider), which hold every triangle that can count, then by the quads that reach that box (a few
    // welds wider again), which hold every triangle sharing a corner with one that can count (and whose flatness
    // marks that corner). Where a corner lies outside the near box but within two welds of it, every corner is
    // welded, so that none welded can have taken its place from one left out: the corners welded take the places
    // they would take with all welded, in the same order.
    double nearLo[2] = {-INFINITY, -INFINITY}, nearHi[2] = {INFINITY, INFINITY};
    // Each mate's box, and the box of each of its points over all its rings (a column), for the mates welded and made
    // in turn.
    struct Box {
        double lo[2], hi[2];
    };
    struct MateBox {
        int64_t first;
        int32_t k;
        Box box;
        size_t column;
    };
    List<MateBox> mateBoxes;
    List<Box> columns;
    auto apartFrom = [](const double* qLo, const double* qHi, const double* inLo, const double* inHi) {
        return qLo[0] > inHi[0] || qHi[0] < inLo[0] || qLo[1] > inHi[1] || qHi[1] < inLo[1];
    };
    if (mates > 0) {
        double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
        for (int64_t k = 0; k < static_cast<int64_t>(n) * m; ++k) {
            const Point2& p = rings[static_cast<int32_t>(k)];
            lo[0] = std::min(lo[0], p.x);
            hi[0] = std::max(hi[0], p.x);
            lo[1] = std::min(lo[1], p.y);
            hi[1] = std::max(hi[1], p.y);
        }
        // Each mate's box, and the box of each quad of its walls: a mate whose box lies off the box grown is passed
        // over, and one whose box lies within it grows it by its box, the quads' all told. Between the two, the box
        // of each of its points over all its rings (a column) settles whole columns of quads: the quads of an edge
        // over every band span the columns of its two points, all told, so that where those lie off the box grown
        // none of them reaches it, and where they lie within it every one does and they grow it by the two columns'
        // box, as each grown by its own would. Boxes are made of minima and maxima, which no order changes (but for
        // the sign of a zero, which no test below tells), so the box grown is the one each quad grown in turn makes.
        {
            int64_t first = 0;
            for (const int32_t k : mateCounts) {
                if (k >= 3 && first + static_cast<int64_t>(k) * m <= mateRings.count()) {
                    MateBox mate{first, k, {{INFINITY, INFINITY}, {-INFINITY, -INFINITY}}, columns.size()};
                    columns.resize(columns.size() + static_cast<size_t>(k),
                                   Box{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}});
                    Box* const column = columns.data() + mate.column;
                    // The pass that makes the columns also asks each point whether the weld's grid can number it,
                    // as the count would in a pass of its own before welding.
                    bool beyond = false;
#if defined(__SSE2__)
                    // A point's x and y as one pair, the column's least and most as two: each lane of the minimum
                    // of the point and the least is (p < c) ? p : c, std::min(c, p) to the bit (zeros' signs and
                    // what is not a number alike), the maximum's (p > c) ? p : c, std::max(c, p); and the lanes not
                    // below farthest (or not numbers) gathered in one mask.
                    const __m128d far = _mm_set1_pd(farthest), sign = _mm_set1_pd(-0.0);
                    __m128d out = _mm_setzero_pd();
                    for (int32_t j = 0; j < m; ++j) {
                        const Point2* const ring = mateRings.data() + first + static_cast<int64_t>(j) * k;
                        for (int32_t i = 0; i < k; ++i) {
                            Box& c = column[i];
                            const __m128d p = _mm_set_pd(ring[i].y, ring[i].x);
                            _mm_storeu_pd(c.lo, _mm_min_pd(p, _mm_loadu_pd(c.lo)));
                            _mm_storeu_pd(c.hi, _mm_max_pd(p, _mm_loadu_pd(c.hi)));
                            out = _mm_or_pd(out, _mm_cmpnlt_pd(_mm_andnot_pd(sign, p), far));
                        }
                    }
                    beyond = _mm_movemask_pd(out) != 0;
#else
                    for (int32_t j = 0; j < m; ++j) {
                        const Point2* const ring = mateRings.data() + first + static_cast<int64_t>(j) * k;
                        for (int32_t i = 0; i < k; ++i) {
                            Box& c = column[i];
                            c.lo[0] = std::min(c.lo[0], ring[i].x);
                            c.hi[0] = std::max(c.hi[0], ring[i].x);
                            c.lo[1] = std::min(c.lo[1], ring[i].y);
                            c.hi[1] = std::max(c.hi[1], ring[i].y);
                            beyond |= !(std::fabs(ring[i].x) < farthest) | !(std::fabs(ring[i].y) < farthest);
                        }
                    }
#endif
                    if (beyond && farthest > 0) {
                        placeable = false;
                        return 0;
                    }
                    for (int32_t i = 0; i < k; ++i)
                        for (int q = 0; q < 2; ++q) {
                            mate.box.lo[q] = std::min(mate.box.lo[q], column[i].lo[q]);
                            mate.box.hi[q] = std::max(mate.box.hi[q], column[i].hi[q]);
                        }
                    mateBoxes.push_back(mate);
                }
                first += static_cast<int64_t>(std::max(k, 0)) * m;
            }
        }
        auto within = [](const double* qLo, const double* qHi, const double* inLo, const double* inHi) {
            return qLo[0] >= inLo[0] && qHi[0] <= inHi[0] && qLo[1] >= inLo[1] && qHi[1] <= inHi[1];
        };
        // The box grown by the quads that reach it grown by a margin.
        auto growBy = [&](double margin) {
            const double inLo[2] = {lo[0] - margin, lo[1] - margin}, inHi[2] = {hi[0] + margin, hi[1] + margin};
            double outLo[2] = {lo[0], lo[1]}, outHi[2] = {hi[0], hi[1]};
            auto grow = [&](const double* qLo, const double* qHi) {
                if (apartFrom(qLo, qHi, inLo, inHi)) return;
                for (int q = 0; q < 2; ++q) {
                    outLo[q] = std::min(outLo[q], qLo[q]);
                    outHi[q] = std::max(outHi[q], qHi[q]);
                }
            };
            for (const MateBox& mate : mateBoxes) {
                if (apartFrom(mate.box.lo, mate.box.hi, inLo, inHi)) continue;
                if (within(mate.box.lo, mate.box.hi, inLo, inHi)) {
                    grow(mate.box.lo, mate.box.hi);
                    continue;
                }
                const int32_t k = mate.k;
                const Box* const column = columns.data() + mate.column;
                for (int32_t i = 0; i < k; ++i) {
                    const int32_t i1 = i + 1 == k ? 0 : i + 1;
                    const double cLo[2] = {std::min(column[i].lo[0], column[i1].lo[0]),
                                           std::min(column[i].lo[1], column[i1].lo[1])},
                                 cHi[2] = {std::max(column[i].hi[0], column[i1].hi[0]),
                                           std::max(column[i].hi[1], column[i1].hi[1])};
                    if (apartFrom(cLo, cHi, inLo, inHi)) continue;
                    if (within(cLo, cHi, inLo, inHi)) {
                        grow(cLo, cHi);
                        continue;
                    }
                    for (int32_t j = 1; j < m; ++j) {
                        const int64_t below = mate.first + static_cast<int64_t>(j - 1) * k,
                                      above = mate.first + static_cast<int64_t>(j) * k;
                        const Point2 &a = mateRings[static_cast<int32_t>(above + i)],
                                     &b = mateRings[static_cast<int32_t>(above + i1)],
                                     &c = mateRings[static_cast<int32_t>(below + i1)],
                                     &d = mateRings[static_cast<int32_t>(below + i)];
                        const double qLo[2] = {std::min({a.x, b.x, c.x, d.x}), std::min({a.y, b.y, c.y, d.y})},
                                     qHi[2] = {std::max({a.x, b.x, c.x, d.x}), std::max({a.y, b.y, c.y, d.y})};
                        grow(qLo, qHi);
                    }
                }
            }
            for (int q = 0; q < 2; ++q) {
                lo[q] = outLo[q];
                hi[q] = outHi[q];
            }
        };
        growBy(4 * weld);
        growBy(4 * weld);
        for (int q = 0; q < 2; ++q) {
            nearLo[q] = lo[q] - 4 * weld;
            nearHi[q] = hi[q] + 4 * weld;
        }
        // The near box, and the near box grown by two welds, beyond which corners lie clear of it.
        const double farLo[2] = {nearLo[0] - 2 * weld, nearLo[1] - 2 * weld},
                     farHi[2] = {nearHi[0] + 2 * weld, nearHi[1] + 2 * weld};
        bool apart = true;
        int64_t near = static_cast<int64_t>(n) * m;
        for (const MateBox& mate : mateBoxes) {
            // A mate wholly within the near box or wholly beyond it grown by two welds has no corner between; nor has
            // a column of its points within the one or wholly beyond the other.
            if (within(mate.box.lo, mate.box.hi, nearLo, nearHi)) {
                near += static_cast<int64_t>(mate.k) * m;
                continue;
            }
            if (apartFrom(mate.box.lo, mate.box.hi, farLo, farHi)) continue;
            const Box* const column = columns.data() + mate.column;
            for (int32_t i = 0; i < mate.k && apart; ++i) {
                if (within(column[i].lo, column[i].hi, nearLo, nearHi)) {
                    near += m;
                    continue;
                }
                if (apartFrom(column[i].lo, column[i].hi, farLo, farHi)) continue;
                for (int32_t j = 0; j < m && apart; ++j) {
                    const Point2& p =
                        mateRings[static_cast<int32_t>(mate.first + static_cast<int64_t>(j) * mate.k + i)];
                    const bool inside = p.x >= nearLo[0] && p.x <= nearHi[0] && p.y >= nearLo[1] && p.y <= nearHi[1];
                    const bool beyond = p.x < farLo[0] || p.x > farHi[0] || p.y < farLo[1] || p.y > farHi[1];
                    apart = inside || beyond;
                    near += inside ? 1 : 0;
                }
            }
        }
        if (!apart) {
            nearLo[0] = nearLo[1] = -INFINITY;
            nearHi[0] = nearHi[1] = INFINITY;
        } else {
            corners = near;
        }
    }
    while (static_cast<int64_t>(slots) < 2 * corners) slots *= 2;
    table.assign(slots, Slot{});
    places.reserve(static_cast<size_t>(corners));
    cellOf.reserve(static_cast<size_t>(corners));
    nextInCell.reserve(static_cast<size_t>(corners));
    List<int32_t> ids;
    List<char> onFlat;
    // Whether some corner of a mate's point, on any ring, is welded (by the point's place among the mates' points of
    // one ring, counting from the loop's own).
    List<char> columnNear;
    // The corners of the triangles not made: the mates' far from the loop, and the walls shown clear.
    List<std::array<int32_t, 3>> leftOut;
    // The box of the loop's own places, which a mate's triangle must reach to count against its triangles.
    double ownLo[3] = {INFINITY, INFINITY, INFINITY}, ownHi[3] = {-INFINITY, -INFINITY, -INFINITY};
    // Each triangle's number among the walls, made or not: two a ring edge and band, loop after loop.
    int64_t wall = 0;
    // A triangle that is not made (a wall shown clear, a mate's far from the loop) and has a corner of one made is
    // asked whether it is flat in one kept for the asking, its corners and plane written anew each time (all that
    // setPlane and turnsClearly read): a triangle made up afresh for each, cleared whole first, cost as much as the
    // asking.
    MeetTriangle probe{};
    auto probeOf = [&](int32_t a, int32_t b, int32_t c) -> MeetTriangle& {
        probe.id[0] = a;
        probe.id[1] = b;
        probe.id[2] = c;
        probe.p[0] = places[static_cast<size_t>(a)];
        probe.p[1] = places[static_cast<size_t>(b)];
        probe.p[2] = places[static_cast<size_t>(c)];
        setPlane(probe);
        return probe;
    };
    // The places the loop's own corners made: those before this number.
    size_t ownPlaces = 0;
    // The points of a mate, by place on its ring, some of whose corners may lie in the near box.
    List<int32_t> nearCandidates;
    // Each loop's corners are welded, every loop's before any wall is made (walls make no places), so that the edges
    // are listed only where the loop's own rings break their grid or a mate's corner welds onto a place of the loop's
    // own. A loop's weld numbers follow those of the loops before it in ids, from base on. A mate's corners are looked
    // at only in the columns (box) of its points that reach the near box: a corner of any other lies outside it, is
    // not welded, and is numbered -1 as it would be there.
    auto weldLoop = [&](const Array<Point2>& from, int64_t first, int32_t k, bool mate, size_t base,
                        const MateBox* box) {
        ids.resize(base + static_cast<size_t>(k) * static_cast<size_t>(m), -1);
        if (mate) {
            columnNear.resize(base / static_cast<size_t>(m) + static_cast<size_t>(k), 0);
            nearCandidates.clear();
            if (box == nullptr || !apartFrom(box->box.lo, box->box.hi, nearLo, nearHi))
                for (int32_t i = 0; i < k; ++i) {
                    const Box* const c = box == nullptr ? nullptr : columns.data() + box->column + i;
                    if (c == nullptr || !apartFrom(c->lo, c->hi, nearLo, nearHi)) nearCandidates.push_back(i);
                }
        }
        // A corner standing exactly where a place was made is welded to that place and no other: a second place near
        // enough to it would have been near enough to the first, and the later of the two would have welded onto the
        // earlier. Rings repeated at one height, and runs collapsed onto one point, find their corner's place so in
        // the corner before them on the ring or in the ring below, without a look into the table.
        auto madeAt = [&](int32_t w, const Point2& p, double h) {
            if (w < 0) return false;
            const P3& q = places[static_cast<size_t>(w)];
            return q.x == p.x && q.y == p.y && q.z == h;
        };
        // Whether ring j, which made `made` places, keeps the walls a grid: it takes the places of the ring below one
        // for one (its band then has no wall); or it made one place for all its corners (a point where the loop
        // closes), or each of its places lies on one run of corners round it, at least three of them, and the band
        // below it is a strip. A run is one place: the band's walls are the quads' that keep three places, each going
        // on by one place on one ring. The places of a ring of runs number its runs (every place it made starts one,
        // and a place it did not make would start one more), and no two of its edges have the same two places. The
        // band between two such rings walks round both once, each triangle one step on one: its edges along a ring
        // are each of that ring's edges once, and each edge across is two triangles' in turn, unless the steps on one
        // ring come all together: then the edge across where they start is the edge where they end too. Where either
        // ring is a point the band is a fan round it (or has no wall), whose edges across are each two triangles'.
        auto ringGridded = [&](int32_t j, size_t made, size_t& placesBelow) {
            const int32_t* const row = ids.data() + base + static_cast<size_t>(j) * k;
            if (j > 0 && std::equal(row, row + k, row - k)) return true;
            size_t runs = 0;
            for (int32_t i = 0; i < k; ++i) {
                if (row[i] < 0) return false;
                runs += row[i] != row[i == 0 ? k - 1 : i - 1] ? 1 : 0;
            }
            const bool point = runs == 0 && made == 1;
            if (!point && (runs != made || made < 3)) return false;
            const size_t below = placesBelow;
            placesBelow = made;
            if (j == 0 || point || below == 1) return true;
            // The steps on each ring, in the order the band's triangles take them, in blocks of steps together.
            const int32_t* const under = row - k;
            int32_t blocks[2] = {0, 0}, last = -1;
            for (int32_t i = 0; i < k; ++i) {
                const int32_t i1 = i + 1 == k ? 0 : i + 1;
                if (under[i] != under[i1]) {
                    blocks[0] += last != 0 ? 1 : 0;
                    last = 0;
                }
                if (row[i] != row[i1]) {
                    blocks[1] += last != 1 ? 1 : 0;
                    last = 1;
                }
            }
            return blocks[0] >= 2 && blocks[1] >= 2;
        };
        // Each corner's place: that of the corner before it or of its corner on the ring below where it stands
        // exactly there, else the weld's.
        auto place = [&](const Point2& p, int32_t j, int32_t i, size_t at) {
            const double h = heights[j];
            if (i > 0 && madeAt(ids[at - 1], p, h)) {
                ids[at] = ids[at - 1];
            } else if (j > 0 && madeAt(ids[at - static_cast<size_t>(k)], p, h)) {
                ids[at] = ids[at - static_cast<size_t>(k)];
            } else {
                ids[at] = weldOf(p, h);
            }
        };
        if (mate) {
            char* const nearColumns = columnNear.data() + base / static_cast<size_t>(m);
            for (int32_t j = 0; j < m; ++j)
                for (const int32_t i : nearCandidates) {
                    const Point2& p = from[static_cast<int32_t>(first + static_cast<int64_t>(j) * k + i)];
                    if (!(p.x >= nearLo[0] && p.x <= nearHi[0] && p.y >= nearLo[1] && p.y <= nearHi[1])) continue;
                    nearColumns[i] = 1;
                    const size_t at = base + static_cast<size_t>(j) * k + i;
                    place(p, j, i, at);
                    if (static_cast<size_t>(ids[at]) < ownPlaces) gridded = false;
                }
            return;
        }
        size_t placesBelow = 0;
        for (int32_t j = 0; j < m; ++j) {
            const size_t placedBefore = places.size();
            for (int32_t i = 0; i < k; ++i) {
                const size_t at = base + static_cast<size_t>(j) * k + i;
                place(from[static_cast<int32_t>(first + static_cast<int64_t>(j) * k + i)], j, i, at);
            }
            if (gridded) gridded = ringGridded(j, places.size() - placedBefore, placesBelow);
        }
    };
    // The edges of a mate whose two points each have a corner welded (by the first point's place on the ring).
    List<int32_t> nearEdges;
    auto makeLoop = [&](int32_t k, bool mate, size_t base) {
        int32_t band = 0;
        // Each triangle is made in its place at the end of the list and taken off again where it is flat. It is given
        // its wall's number, and asked for only where its corners are all welded and on three places (told before the
        // call: on most bands most of a mate's near edges reach corners left out).
        auto tri = [&](int32_t a, int32_t b, int32_t c, int64_t at) {
            if (mate) {
                const P3 &pa = places[static_cast<size_t>(a)], &pb = places[static_cast<size_t>(b)],
                         &pc = places[static_cast<size_t>(c)];
                const bool reaches =
                    !(std::min({pa.x, pb.x, pc.x}) > ownHi[0] || std::max({pa.x, pb.x, pc.x}) < ownLo[0] ||
                      std::min({pa.y, pb.y, pc.y}) > ownHi[1] || std::max({pa.y, pb.y, pc.y}) < ownLo[1] ||
                      std::min({pa.z, pb.z, pc.z}) > ownHi[2] || std::max({pa.z, pb.z, pc.z}) < ownLo[2]);
                if (!reaches) {
                    // Left out, but a flat one still marks its corners for the triangles that share them: asked once
                    // every triangle is made, and only where one of them has a corner of it.
                    leftOut.push_back({a, b, c});
                    return;
                }
            }
            // Two triangles a ring edge and band, band after band: the wall's number tells its band and edge.
            const bool shown = !mate && !shownClear.empty() && shownClear[static_cast<size_t>(at / 2)] != 0;
            // A wall shown clear gives its edges but is not made: the sweep would pass it over, made or not, and a
            // flat one still marks its corners, asked as a mate's triangle left out is.
            if (shown) {
                const int32_t id[3] = {a, b, c};
                for (int q = 0; q < 3; ++q) {
                    const int32_t e0 = id[q], e1 = id[(q + 1) % 3];
                    if (!gridded) edges.push_back({std::min(e0, e1), std::max(e0, e1), mate});
                }
                leftOut.push_back({a, b, c});
                return;
            }
            MeetTriangle& t = tris.emplace_back(MeetTriangle{
                {a, b, c},
                {places[static_cast<size_t>(a)], places[static_cast<size_t>(b)], places[static_cast<size_t>(c)]},
                {},
                {},
                mate,
                band,
                static_cast<int32_t>(at)});
            for (int q = 0; q < 3; ++q) {
                const int32_t e0 = t.id[q], e1 = t.id[(q + 1) % 3];
                if (!gridded) edges.push_back({std::min(e0, e1), std::max(e0, e1), mate});
            }
            setPlane(t);
            if (!turnsClearly(t) && collinear(t.p[0], t.p[1], t.p[2])) {
                onFlat.resize(places.size(), 0);
                for (const int32_t w : t.id) onFlat[static_cast<size_t>(w)] = 1;
                tris.pop_back();
                return;
            }
            for (int q = 0; q < 3; ++q) {
                t.lo[q] = std::min({axis(t.p[0], q), axis(t.p[1], q), axis(t.p[2], q)});
                t.hi[q] = std::max({axis(t.p[0], q), axis(t.p[1], q), axis(t.p[2], q)});
            }
            int u = 0, v = 1;
            planeAxes(t.n, u, v);
            t.u = static_cast<int8_t>(u);
            t.v = static_cast<int8_t>(v);
        };
        // A mate's edge with a point none of whose corners is welded makes no triangle: each of its triangles has a
        // corner on either point. Its walls are numbered all the same. The edges that may make one are listed once
        // for all bands (most of a mate's points lie far from the loop), and each band walks that list in the order
        // of the ring, as it walked the whole ring: the same triangles come in the same order.
        if (mate) {
            const char* const near = columnNear.data() + base / static_cast<size_t>(m);
            nearEdges.clear();
            for (int32_t i = 0; i < k; ++i)
                if (near[i] != 0 && near[i + 1 == k ? 0 : i + 1] != 0) nearEdges.push_back(i);
        }
        const int64_t first = wall;
        const size_t edgeCount = mate ? nearEdges.size() : static_cast<size_t>(k);
        for (int32_t j = 1; j < m; ++j)
            for (size_t e = 0; e < edgeCount; ++e) {
                const int32_t i = mate ? nearEdges[e] : static_cast<int32_t>(e);
                const int32_t i1 = i + 1 == k ? 0 : i + 1;
                wall = first + 2 * (static_cast<int64_t>(j - 1) * k + i);
                const auto at = [&](int32_t r, int32_t q) { return ids[base + static_cast<size_t>(r) * k + q]; };
                band = j - 1;
                // The band's quad fanned from this ring's corner, as the sweep writes it.
                const int32_t a = at(j, i), b = at(j, i1), c = at(j - 1, i1), d = at(j - 1, i);
                if (a < 0 || c < 0 || a == c) continue;
                if (b >= 0 && b != a && b != c) tri(a, b, c, wall);
                if (d >= 0 && d != a && d != c) tri(a, c, d, wall + 1);
            }
        wall = first + 2 * static_cast<int64_t>(k) * (m - 1);
    };
    // A mate is welded and made where its rings are all there.
    auto madeMate = [&](int32_t k, int64_t first) {
        return k >= 3 && first + static_cast<int64_t>(k) * m <= mateRings.count();
    };
    weldLoop(rings, 0, n, false, 0, nullptr);
    ownPlaces = places.size();
    {
        int64_t first = 0;
        size_t made = 0;
        for (const int32_t k : mateCounts) {
            if (madeMate(k, first)) {
                const MateBox* const box = made < mateBoxes.size() ? &mateBoxes[made] : nullptr;
                weldLoop(mateRings, first, k, true, ids.size(), box);
                ++made;
            }
            first += static_cast<int64_t>(k) * m;
        }
    }
    for (size_t w = 0; w < ownPlaces; ++w)
        for (int k = 0; k < 3; ++k) {
            ownLo[k] = std::min(ownLo[k], axis(places[w], k));
            ownHi[k] = std::max(ownHi[k], axis(places[w], k));
        }
    // Two triangles a ring edge and band at most, three edges each, of the corners welded: made in place without the
    // list growing.
    tris.reserve(2 * static_cast<size_t>(corners));
    if (!gridded) edges.reserve(6 * static_cast<size_t>(corners));
    makeLoop(n, false, 0);
    int64_t first = 0;
    size_t base = static_cast<size_t>(n) * static_cast<size_t>(m);
    for (const int32_t k : mateCounts) {
        if (madeMate(k, first)) {
            makeLoop(k, true, base);
            base += static_cast<size_t>(k) * static_cast<size_t>(m);
        } else {
            wall += 2 * static_cast<int64_t>(std::max(k, 0)) * (m - 1);
        }
        first += static_cast<int64_t>(k) * m;
    }
    onFlat.resize(places.size(), 0);
    // The marks are read only at the corners of triangles made: a triangle not made that has none of them marks
    // nothing read, and is not asked whether it is flat. (A wall shown clear that is made would be passed over by
    // every test: its marks, and the marks of the triangles with its corners that are not made, are read nowhere.)
    if (!leftOut.empty()) {
        List<char> used(places.size(), 0);
        for (const MeetTriangle& t : tris)
            for (const int32_t w : t.id) used[static_cast<size_t>(w)] = 1;
        for (const auto& corners : leftOut) {
            if (used[static_cast<size_t>(corners[0])] == 0 && used[static_cast<size_t>(corners[1])] == 0 &&
                used[static_cast<size_t>(corners[2])] == 0)
                continue;
            const MeetTriangle& t = probeOf(corners[0], corners[1], corners[2]);
            if (!turnsClearly(t) && collinear(t.p[0], t.p[1], t.p[2]))
                for (const int32_t w : t.id) onFlat[static_cast<size_t>(w)] = 1;
        }
    }
    for (MeetTriangle& t : tris)
        for (const int32_t w : t.id) t.flatCorner = t.flatCorner || onFlat[static_cast<size_t>(w)] != 0;
    return places.size();
}

// The most edges of one corner sorted by insertion.
constexpr size_t kLookedAlong = 24;

// Adds to pairs the edges where the walls pinch; true when the count reached limit there.
bool pinchedEdges(const List<MeetEdge>& edges, size_t placeCount, int64_t limit, int64_t& pairs) {
    // An edge of more than two triangles, one of them this loop's, is where its walls pinch onto walls of another part
    // of the ring (or of a mate) and the surface stops being a surface: counted as a pair.
    // The edges by their lower corner, counted into place (corners are numbered densely), then each corner's few
    // by the upper one: the groups of one edge are the same as a sort of the whole list would make them.
    List<int32_t> startOf(placeCount + 1, 0);
    for (const MeetEdge& e : edges) ++startOf[static_cast<size_t>(e.a) + 1];
    for (size_t k = 1; k < startOf.size(); ++k) startOf[k] += startOf[k - 1];
    WrittenList<MeetEdge> placed(edges.size());
    {
        List<int32_t> fill(startOf.begin(), startOf.end() - 1);
        for (const MeetEdge& e : edges) placed[static_cast<size_t>(fill[static_cast<size_t>(e.a)]++)] = e;
    }
    for (size_t k = 0; k + 1 < startOf.size(); ++k) {
        const auto from = static_cast<size_t>(startOf[k]), to = static_cast<size_t>(startOf[k + 1]);
        if (to - from < 3) continue;
        // Few edges each: sorted by insertion, many (runs welded onto one point) by the library's sort.
        MeetEdge* const run = placed.data() + from;
        const size_t size = to - from;
        if (size > kLookedAlong) {
            std::sort(run, run + size, [](const MeetEdge& x, const MeetEdge& y) { return x.b < y.b; });
        } else {
            for (size_t e = 1; e < size; ++e) {
                const MeetEdge moved = run[e];
                size_t f = e;
                for (; f > 0 && run[f - 1].b > moved.b; --f) run[f] = run[f - 1];
                run[f] = moved;
            }
        }
        for (size_t e = 0; e < size;) {
            size_t f = e;
            bool own = false;
            for (; f < size && run[f].b == run[e].b; ++f) own = own || !run[f].mate;
            if (f - e > 2 && own && ++pairs >= limit) return true;
            e = f;
        }
    }
    return false;
}

// A triangle's box as the sweep reads it, apart from the triangle so that the sweep reads little memory.
struct MeetSpan {
    double lo, hi, yLo, yHi, zLo, zHi;
    int32_t at;
};

// A triangle's part at its lowest corners (e 0) or its highest (e 1): the box of its corners there, how many, and the
// weld numbers of the first two.
struct AtHeight {
    double lo[2], hi[2];
    int32_t corners;
    int32_t id[2];
};

AtHeight partAtHeight(const MeetTriangle& t, int32_t e) {
    const double h = e == 0 ? t.lo[2] : t.hi[2];
    AtHeight part{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}, 0, {-1, -1}};
    for (int32_t k = 0; k < 3; ++k) {
        const P3& q = t.p[k];
        if (q.z != h) continue;
        part.lo[0] = std::min(part.lo[0], q.x);
        part.hi[0] = std::max(part.hi[0], q.x);
        part.lo[1] = std::min(part.lo[1], q.y);
        part.hi[1] = std::max(part.hi[1], q.y);
        if (part.corners < 2) part.id[part.corners] = t.id[k];
        ++part.corners;
    }
    return part;
}

// Whether a triangle's top part a and another's bottom part b, at one height, may meet: two corners there are none of
// a meeting, nor are parts whose boxes are apart.
bool partsMayMeet(const AtHeight& a, const AtHeight& b) {
    if (a.corners < 2 && b.corners < 2) return false;
    return !(a.lo[0] > b.hi[0] || b.lo[0] > a.hi[0] || a.lo[1] > b.hi[1] || b.lo[1] > a.hi[1]);
}

// Whether the top of triangle below and the bottom of triangle above may meet, by their parts there.
bool partsMayMeet(const MeetTriangle& below, const MeetTriangle& above) {
    return partsMayMeet(partAtHeight(below, 1), partAtHeight(above, 0));
}

// Whether the sweep below would count the pair of triangles u and v as meeting: taken into the sweep, boxes
// overlapping (touching counts), not both mates', not both settled, and meeting by the same test.
bool sweptPairMeets(const MeetTriangle& u, bool uSettled, const MeetTriangle& v, bool vSettled) {
    if (u.flatCorner || v.flatCorner || (u.mate && v.mate)) return false;
    for (int q = 0; q < 3; ++q)
        if (u.lo[q] > v.hi[q] || v.lo[q] > u.hi[q]) return false;
    if (u.lo[2] < u.hi[2] && v.lo[2] < v.hi[2]) {
        if (u.hi[2] == v.lo[2] && !partsMayMeet(u, v)) return false;
        if (v.hi[2] == u.lo[2] && !partsMayMeet(v, u)) return false;
    }
    if (uSettled && vSettled) return false;
    if (u.lo[2] < u.hi[2] && v.lo[2] < v.hi[2]) {
        if (u.hi[2] == v.lo[2]) return meetAtHeight(u, v, u.hi[2]);
        if (v.hi[2] == u.lo[2]) return meetAtHeight(v, u, v.hi[2]);
    }
    return trianglesMeet(u, v);
}

// Adds to pairs the triangles that meet, up to limit, and returns the count. Every pair whose boxes overlap (touching
// counts) is tested once, but for pairs of two mates' triangles and pairs with a corner on a flat triangle, which never
// count, pairs of two triangles settled (where settled is given, by place in tris) by a count that found them
// apart (walls shown clear of every other are not made); the count is the same whatever order the pairs are tested
// in.
int64_t sweptPairs(const List<MeetTriangle>& tris, const Array<double>& heights, int64_t limit, int64_t pairs,
                   const List<char>& settled, int32_t* lastMet) {
    const int32_t m = heights.count();
    const auto bands = static_cast<size_t>(m - 1);
    // The spans of band j's own triangles, then of its mates', each run sorted along x: run 2j and 2j + 1 of one list,
    // placed by counting, each closed by a span that starts at no number, where every sweep along the run stops.
    // Triangles with a corner on a flat one never count and are left out.
    const size_t runs = 2 * bands;
    auto runOf = [](const MeetTriangle& t) { return 2 * static_cast<size_t>(t.band) + (t.mate ? 1 : 0); };
    List<size_t> runStart(runs + 1, 0);
    auto left = [&](size_t a) { return tris[a].flatCorner; };
    for (size_t a = 0; a < tris.size(); ++a)
        if (!left(a)) ++runStart[runOf(tris[a]) + 1];
    for (size_t r = 0; r < runs; ++r) runStart[r + 1] += runStart[r] + 1;
    WrittenList<MeetSpan> spans(runStart[runs]);
    {
        List<size_t> fill(runStart.begin(), runStart.end() - 1);
        for (size_t a = 0; a < tris.size(); ++a) {
            const MeetTriangle& t = tris[a];
            if (left(a)) continue;
            spans[fill[runOf(t)]++] =
                MeetSpan{t.lo[0], t.hi[0], t.lo[1], t.hi[1], t.lo[2], t.hi[2], static_cast<int32_t>(a)};
        }
    }
    // Whether a pair was settled already, and whether every triangle of a run was.
    const char* const kept = settled.empty() ? nullptr : settled.data();
    auto bothSettled = [&](size_t a, size_t b) { return kept != nullptr && kept[a] != 0 && kept[b] != 0; };
    List<char> runSettled(runs, 0);
    if (!settled.empty())
        for (size_t r = 0; r < runs; ++r) {
            bool all = true;
            for (size_t k = runStart[r]; k + 1 < runStart[r + 1] && all; ++k)
                all = settled[static_cast<size_t>(spans[k].at)] != 0;
            runSettled[r] = all ? 1 : 0;
        }
    size_t longest = 1;
    for (size_t r = 0; r < runs; ++r) {
        spans[runStart[r + 1] - 1] = MeetSpan{NAN, NAN, NAN, NAN, NAN, NAN, -1};
        std::sort(spans.begin() + static_cast<ptrdiff_t>(runStart[r]),
                  spans.begin() + static_cast<ptrdiff_t>(runStart[r + 1] - 1),
                  [](const MeetSpan& a, const MeetSpan& b) { return a.lo < b.lo; });
        longest = std::max(longest, runStart[r + 1] - 1 - runStart[r]);
    }
    const MeetSpan* const all = spans.data();
    auto runFirst = [&](size_t r) { return all + runStart[r]; };
    auto runSize = [&](size_t r) { return runStart[r + 1] - 1 - runStart[r]; };
    // The places in a run, from `from` on, of the spans starting no later than s ends whose boxes across y and z meet
    // s's: written without a branch on the box tests, whose answers no prediction follows.
    List<uint32_t> near(longest);
    auto gather = [&](const MeetSpan& s, const MeetSpan* R, size_t from) {
        uint32_t* const out = near.data();
        size_t count = 0;
        for (size_t k = from; R[k].lo <= s.hi; ++k) {
            const MeetSpan& q = R[k];
            out[count] = static_cast<uint32_t>(k);
            count += static_cast<size_t>(!(s.yLo > q.yHi)) & static_cast<size_t>(!(q.yLo > s.yHi)) &
                     static_cast<size_t>(!(s.zLo > q.zHi)) & static_cast<size_t>(!(q.zLo > s.zHi));
        }
        return count;
    };
    // Triangles reaching one height from either side (most pairs of bands beside each other) meet only in what they
    // have at that height, an edge or a corner of each: two corners there are none of a meeting (trianglesMeet's test
    // at one height), nor are parts at that height whose boxes are apart. Each triangle's parts at its lowest and
    // highest corners, read only for such pairs.
    WrittenList<AtHeight> ends(2 * tris.size());
    for (size_t a = 0; a < tris.size(); ++a)
        for (int32_t e = 0; e < 2; ++e) ends[2 * a + static_cast<size_t>(e)] = partAtHeight(tris[a], e);
    // Runs whose triangles all reach from one height to another, higher one (corners welded across heights, or rings
    // that turn back in height, make others), and for each the parts of its triangles at the lower height and at the
    // higher one, each list sorted along x and closed by a part that starts at no number. Two such runs of bands
    // meeting at one height (the bands on either side of a ring) meet only there, so that only their parts at that
    // height, an edge or a corner of a ring each, are swept against each other: far fewer and smaller boxes than
    // their triangles', whose pairs partsMayMeet would turn away after the sweep found them.
    struct Part {
        double lo[2], hi[2];
        int32_t at, corners;
        int32_t id[2];
    };
    List<char> level(runs, 0);
    List<double> runLo(runs, 0), runHi(runs, 0);
    List<size_t> partStart(2 * runs + 1, 0);
    for (size_t r = 0; r < runs; ++r) {
        const MeetSpan* R = runFirst(r);
        const size_t size = runSize(r);
        bool same = size > 0 && R[0].zLo < R[0].zHi;
        for (size_t k = 1; k < size && same; ++k) same = R[k].zLo == R[0].zLo && R[k].zHi == R[0].zHi;
        level[r] = same ? 1 : 0;
        if (same) {
            runLo[r] = R[0].zLo;
            runHi[r] = R[0].zHi;
        }
        const size_t listed = same ? size + 1 : 0;
        partStart[2 * r + 1] = partStart[2 * r] + listed;
        partStart[2 * r + 2] = partStart[2 * r + 1] + listed;
    }
    WrittenList<Part> parts(partStart[2 * runs]);
    for (size_t r = 0; r < runs; ++r) {
        if (level[r] == 0) continue;
        const MeetSpan* R = runFirst(r);
        const size_t size = runSize(r);
        for (size_t e = 0; e < 2; ++e) {
            Part* const list = parts.data() + partStart[2 * r + e];
            for (size_t k = 0; k < size; ++k) {
                const AtHeight& end = ends[2 * static_cast<size_t>(R[k].at) + e];
                list[k] =
                    Part{{end.lo[0], end.lo[1]}, {end.hi[0], end.hi[1]}, R[k].at, end.corners, {end.id[0], end.id[1]}};
            }
            std::sort(list, list + size, [](const Part& a, const Part& b) { return a.lo[0] < b.lo[0]; });
            list[size] = Part{{NAN, NAN}, {NAN, NAN}, -1, 0, {-1, -1}};
        }
    }
    // A pair found meeting: its walls' numbers kept, where asked, and whether the count reached limit.
    auto found = [&](size_t a, size_t b) {
        if (lastMet != nullptr) {
            lastMet[0] = tris[a].wall;
            lastMet[1] = tris[b].wall;
        }
        return ++pairs >= limit;
    };
    // Run below's top parts against run above's bottom parts, at their one height h: each pair whose parts' boxes
    // overlap (touching counts), but for two corners, tested once, as between sweeps the triangles.
    auto partsBetween = [&](size_t below, size_t above, double h) {
        const Part* const A = parts.data() + partStart[2 * below + 1];
        const Part* const B = parts.data() + partStart[2 * above];
        const size_t sizeA = runSize(below), sizeB = runSize(above);
        // Most pairs are an edge of the ring both bands share with itself, or with a corner at one of its ends: parts
        // that have nothing at that height but corners both have, which meetAtHeight finds apart from their numbers
        // alone. They are told so here, without reading the triangles.
        auto has = [](const Part& edge, int32_t id) { return edge.id[0] == id || edge.id[1] == id; };
        auto cornersShared = [&](const Part& a, const Part& b) {
            if (a.corners == 2 && b.corners == 2) return has(b, a.id[0]) && has(b, a.id[1]);
            if (a.corners == 1 && b.corners == 2) return has(b, a.id[0]);
            if (a.corners == 2 && b.corners == 1) return has(a, b.id[0]);
            return false;
        };
        auto test = [&](const Part& a, const Part& b) {
            if (a.corners < 2 && b.corners < 2) return false;
            if (a.lo[1] > b.hi[1] || b.lo[1] > a.hi[1]) return false;
            if (cornersShared(a, b)) return false;
            if (bothSettled(static_cast<size_t>(a.at), static_cast<size_t>(b.at))) return false;
            return meetAtHeight(tris[static_cast<size_t>(a.at)], tris[static_cast<size_t>(b.at)], h) &&
                   found(static_cast<size_t>(a.at), static_cast<size_t>(b.at));
        };
        size_t first = 0;
        for (size_t a = 0; a < sizeA; ++a) {
            while (first < sizeB && B[first].lo[0] < A[a].lo[0]) ++first;
            for (size_t k = first; B[k].lo[0] <= A[a].hi[0]; ++k)
                if (test(A[a], B[k])) return true;
        }
        first = 0;
        for (size_t b = 0; b < sizeB; ++b) {
            while (first < sizeA && A[first].lo[0] <= B[b].lo[0]) ++first;
            for (size_t k = first; A[k].lo[0] <= B[b].hi[0]; ++k)
                if (test(A[k], B[b])) return true;
        }
        return false;
    };
    // Whether the top of the triangle at place below and the bottom of the one at above may meet.
    auto partsMeetAt = [&](size_t below, size_t above) { return partsMayMeet(ends[2 * below + 1], ends[2 * above]); };
    auto meet = [&](const MeetSpan& s, const MeetSpan& t) {
        const auto sa = static_cast<size_t>(s.at), ta = static_cast<size_t>(t.at);
        const MeetTriangle &u = tris[sa], &v = tris[ta];
        if (u.lo[2] < u.hi[2] && v.lo[2] < v.hi[2]) {
            if (u.hi[2] == v.lo[2] && !partsMeetAt(sa, ta)) return false;
            if (v.hi[2] == u.lo[2] && !partsMeetAt(ta, sa)) return false;
        }
        if (bothSettled(sa, ta)) return false;
        // Triangles on either side of one height share no three corners: trianglesMeet goes straight to their parts
        // there.
        if (u.lo[2] < u.hi[2] && v.lo[2] < v.hi[2]) {
            if (u.hi[2] == v.lo[2]) return meetAtHeight(u, v, u.hi[2]) && found(sa, ta);
            if (v.hi[2] == u.lo[2]) return meetAtHeight(v, u, v.hi[2]) && found(sa, ta);
        }
        return trianglesMeet(u, v) && found(sa, ta);
    };
    auto within = [&](size_t r) {
        if (runSettled[r] != 0) return false;
        const MeetSpan* A = runFirst(r);
        const size_t size = runSize(r);
        for (size_t a = 0; a < size; ++a) {
            const size_t count = gather(A[a], A, a + 1);
            for (size_t i = 0; i < count; ++i)
                if (meet(A[a], A[near[i]])) return true;
        }
        return false;
    };
    // Each overlapping pair once: from A's side where B's span starts no earlier, from B's where it starts earlier.
    auto between = [&](size_t ra, size_t rb) {
        const MeetSpan *A = runFirst(ra), *B = runFirst(rb);
        const size_t sizeA = runSize(ra), sizeB = runSize(rb);
        if (sizeA == 0 || sizeB == 0 || (runSettled[ra] != 0 && runSettled[rb] != 0)) return false;
        if (level[ra] != 0 && level[rb] != 0) {
            if (runHi[ra] == runLo[rb]) return partsBetween(ra, rb, runHi[ra]);
            if (runHi[rb] == runLo[ra]) return partsBetween(rb, ra, runHi[rb]);
        }
        size_t first = 0;
        for (size_t a = 0; a < sizeA; ++a) {
            while (first < sizeB && B[first].lo < A[a].lo) ++first;
            const size_t count = gather(A[a], B, first);
            for (size_t i = 0; i < count; ++i)
                if (meet(A[a], B[near[i]])) return true;
        }
        first = 0;
        for (size_t b = 0; b < sizeB; ++b) {
            while (first < sizeA && A[first].lo <= B[b].lo) ++first;
            const size_t count = gather(B[b], A, first);
            for (size_t i = 0; i < count; ++i)
                if (meet(A[near[i]], B[b])) return true;
        }
        return false;
    };
    for (size_t j = 0; j < bands; ++j) {
        if (runSize(2 * j) == 0) continue;
        const double zLo = std::min(heights[static_cast<int32_t>(j)], heights[static_cast<int32_t>(j) + 1]),
                     zHi = std::max(heights[static_cast<int32_t>(j)], heights[static_cast<int32_t>(j) + 1]);
        if (within(2 * j) || between(2 * j, 2 * j + 1)) return pairs;
        for (size_t k = j + 1; k < bands; ++k) {
            const auto kk = static_cast<int32_t>(k);
            if (std::min(heights[kk], heights[kk + 1]) > zHi || std::max(heights[kk], heights[kk + 1]) < zLo) continue;
            if (between(2 * j, 2 * k) || between(2 * j, 2 * k + 1)) return pairs;
        }
    }
    // A mate's triangles of band j with the own triangles of later bands: the pairs the loop above leaves.
    for (size_t j = 0; j < bands; ++j) {
        if (runSize(2 * j + 1) == 0) continue;
        const double zLo = std::min(heights[static_cast<int32_t>(j)], heights[static_cast<int32_t>(j) + 1]),
                     zHi = std::max(heights[static_cast<int32_t>(j)], heights[static_cast<int32_t>(j) + 1]);
        for (size_t k = j + 1; k < bands; ++k) {
            const auto kk = static_cast<int32_t>(k);
            if (std::min(heights[kk], heights[kk + 1]) > zHi || std::max(heights[kk], heights[kk + 1]) < zLo) continue;
            if (between(2 * j + 1, 2 * k)) return pairs;
        }
    }
    return pairs;
}

// Whether two lists hold the same numbers to the bit.
template <class T>
bool sameBits(const Array<T>& a, const Array<T>& b) {
    return a.count() == b.count() &&
           (a.count() == 0 || std::memcmp(a.data(), b.data(), static_cast<size_t>(a.count()) * sizeof(T)) == 0);
}

// The walls of a count that found no pair, kept in memory.
void keepWalls(const List<MeetTriangle>& tris, int64_t walls, WallMeetingMemory& memory) {
    memory.standing.assign(static_cast<size_t>(walls), 0);
    memory.corners.resize(9 * static_cast<size_t>(walls));
    for (const MeetTriangle& t : tris) {
        if (t.flatCorner) continue;
        const auto w = static_cast<size_t>(t.wall);
        memory.standing[w] = 1;
        std::memcpy(memory.corners.data() + 9 * w, t.p, sizeof t.p);
    }
}

// The triangles that stand as the kept walls did, by place in tris.
void settledWalls(const List<MeetTriangle>& tris, const WallMeetingMemory& memory, List<char>& settled) {
    settled.assign(tris.size(), 0);
    for (size_t a = 0; a < tris.size(); ++a) {
        const MeetTriangle& t = tris[a];
        const auto w = static_cast<size_t>(t.wall);
        settled[a] = !t.flatCorner && memory.standing[w] != 0 &&
                     std::memcmp(memory.corners.data() + 9 * w, t.p, sizeof t.p) == 0;
    }
}

// Of the triangles of walls at and beside the walls met (a wall of this loop's: those of its band and the bands on
// either side, at its ring edge and the two edges on either side; a mate's: those of its quad), the pairs that meet as
// sweptPairs finds them, up to limit; the last pair found is written to found.
int64_t metBeside(const List<MeetTriangle>& tris, const List<char>& settled, int32_t n, int32_t m, const int32_t* met,
                  int64_t limit, int32_t* found) {
    const int64_t own = 2 * static_cast<int64_t>(n) * (m - 1);
    int32_t near[2 * 30];
    size_t count = 0;
    auto add = [&](int64_t w) {
        for (size_t k = 0; k < count; ++k)
            if (near[k] == w) return;
        near[count++] = static_cast<int32_t>(w);
    };
    for (int32_t s = 0; s < 2; ++s) {
        const int64_t w = met[s];
        if (w < 0) continue;
        if (w >= own) {
            add(w & ~int64_t{1});
            add(w | 1);
            continue;
        }
        const int64_t band = w / (2 * n), edge = w % (2 * n) / 2;
        for (int64_t j = std::max<int64_t>(band - 1, 0); j <= std::min<int64_t>(band + 1, m - 2); ++j)
            for (int64_t d = -2; d <= 2; ++d) {
                const int64_t i = ((edge + d) % n + n) % n;
                add(2 * (j * n + i));
                add(2 * (j * n + i) + 1);
            }
    }
    // The triangles made of those walls, by place in tris (made in the order of their walls' numbers).
    size_t at[2 * 30];
    size_t made = 0;
    for (size_t k = 0; k < count; ++k) {
        const auto place = std::lower_bound(tris.begin(), tris.end(), near[k],
                                            [](const MeetTriangle& t, int32_t w) { return t.wall < w; });
        if (place != tris.end() && place->wall == near[k]) at[made++] = static_cast<size_t>(place - tris.begin());
    }
    auto isSettled = [&](size_t a) { return !settled.empty() && settled[a] != 0; };
    int64_t pairs = 0;
    for (size_t a = 0; a < made; ++a)
        for (size_t b = a + 1; b < made; ++b)
            if (sweptPairMeets(tris[at[a]], isSettled(at[a]), tris[at[b]], isSettled(at[b]))) {
                found[0] = tris[at[a]].wall;
                found[1] = tris[at[b]].wall;
                if (++pairs >= limit) return pairs;
            }
    return pairs;
}

int64_t meetingPairs(const Array<Point2>& rings, const Array<double>& heights, int32_t n, int64_t limit,
                     const Array<Point2>& mateRings, const Array<int32_t>& mateCounts, double weld,
                     WallMeetingMemory* memory, bool spareClear = false, int32_t* met = nullptr) {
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
    bool allMade = true;
    for (const int32_t k : mateCounts) {
        mates += static_cast<int64_t>(k) * m;
        allMade = allMade && k >= 3;
    }
    // Where every mate has three points or more and all their rings are there, every mate is welded and made, and
    // the pass that makes the boxes of their columns reads each of their points once, before anything is welded: it
    // asks them there instead (weldedWalls), and the count answers as here. Otherwise they are asked here.
    allMade = allMade && mates <= mateRings.count();
    if (!numbered(rings, static_cast<int64_t>(n) * m) ||
        (!allMade && !numbered(mateRings, std::min<int64_t>(mates, mateRings.count()))))
        return 0;
    for (const double h : heights)
        if (!(std::fabs(h) < farthest)) return 0;
    // Walls shown to meet no other wall (wallsShownClear) are not swept, nor made but for their edges. A kept wall
    // stands for one found apart from every other kept: one shown clear was, and one not made is not kept.
    std::vector<char> shownClear;
    if (!spareClear || !wallsShownClear(rings, heights, n, mateRings, mateCounts, weld, shownClear)) shownClear.clear();
    List<MeetTriangle> tris;
    List<MeetEdge> edges;
    bool gridded = false, placeable = true;
    const size_t welded = weldedWalls(rings, heights, n, mateRings, mateCounts, weld, mates, tris, edges, shownClear,
                                      gridded, allMade ? farthest : 0.0, placeable);
    if (!placeable) return 0;
    int64_t walls = n;
    for (const int32_t k : mateCounts) walls += std::max(k, 0);
    walls *= 2 * static_cast<int64_t>(m - 1);
    // Kept walls of the same heights, mates and weld: pairs of two triangles standing as they stood then are settled.
    // (Walls too many to number are neither kept nor read.)
    if (walls > INT32_MAX) memory = nullptr;
    const bool recalled = memory != nullptr && memory->kept && memory->n == n && memory->weld == weld &&
                          memory->standing.size() == static_cast<size_t>(walls) && sameBits(memory->heights, heights) &&
                          sameBits(memory->mateCounts, mateCounts) && sameBits(memory->mateRings, mateRings);
    List<char> settled;
    if (recalled) settledWalls(tris, *memory, settled);
    // The walls beside the last pair found meeting first: pairs of the count's own triangles, tested as its sweep
    // tests them, so that where they reach the limit the count would too.
    int32_t* const lastMet = memory != nullptr ? memory->met : met;
    if (lastMet != nullptr && lastMet[0] >= 0 && metBeside(tris, settled, n, m, lastMet, limit, lastMet) >= limit)
        return limit;
    int64_t pairs = 0;
    // Walls of a grid of rings pinch nowhere: on the loop's grid, an edge between rings is its quad's diagonal or the
    // side two quads share, and an edge along a ring the side the quads above and below it share. An edge pinches only
    // where one of its triangles is the loop's own, and a mate's triangle has an edge of the loop's only where two of
    // its corners took places of the loop's, which none did: the mates' walls, gridded or not, pinch nothing counted.
    if (!gridded && pinchedEdges(edges, welded, limit, pairs)) return pairs;
    pairs = sweptPairs(tris, heights, limit, pairs, settled, lastMet);
    if (memory != nullptr && pairs == 0) {
        if (!recalled) {
            memory->n = n;
            memory->weld = weld;
            memory->heights = heights;
            memory->mateRings = mateRings;
            memory->mateCounts = mateCounts;
        }
        keepWalls(tris, walls, *memory);
        memory->kept = true;
    }
    return pairs;
}

} // namespace

int64_t meetingWallPairs(const Array<Point2>& rings, const Array<double>& heights, int32_t n, int64_t limit,
                         const Array<Point2>& mateRings, const Array<int32_t>& mateCounts, double weld) {
    return meetingPairs(rings, heights, n, limit, mateRings, mateCounts, weld, nullptr);
}

int64_t meetingWallPairsSparingClear(const Array<Point2>& rings, const Array<double>& heights, int32_t n, int64_t limit,
                                     const Array<Point2>& mateRings, const Array<int32_t>& mateCounts, double weld,
                                     int32_t* met) {
    return meetingPairs(rings, heights, n, limit, mateRings, mateCounts, weld, nullptr, true, met);
}

int64_t meetingWallPairs(const Array<Point2>& rings, const Array<double>& heights, int32_t n, int64_t limit,
                         const Array<Point2>& mateRings, const Array<int32_t>& mateCounts, double weld,
                         WallMeetingMemory& memory) {
    return meetingPairs(rings, heights, n, limit, mateRings, mateCounts, weld, &memory, true);
}

} // namespace qx
