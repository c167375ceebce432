#include "shapes/build/EdgeSweep.h"

#include "scene/math/Box2.h"

#include "shapes/build/Caps.h"
#include "shapes/loops/LoopTolerances.h"
#include "shapes/loops/OutlineOffset.h"
#include "shapes/loops/SegmentGrid2.h"
#include "shapes/loops/WallCrossingBase.h"
#include "shapes/loops/WallCrossings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qx {

int32_t computeArcParams(const Array<Point2>& loop, Array<double>& out) {
    const int32_t n = loop.count();
    out.setCount(n);
    if (n == 0) return -1;
    out[0] = 0;
    for (int32_t i = 1; i < n; ++i) out[i] = out[i - 1] + Point2::distance(loop[i], loop[i - 1]);
    const double total = out[n - 1] + Point2::distance(loop[0], loop[n - 1]);
    if (total <= 0) return -1;
    for (int32_t i = 1; i < n; ++i) out[i] /= total;
    return 0;
}

namespace {

// A profile segment shorter than this is used unscaled in the tangent at its ends, so that it barely sways the
// direction of its neighbour: flattened curves end in such stubs.
constexpr double kShortProfileSegment = 0.001;

// A profile curve whose last point comes this close (squared) to its first, running on smoothly, is closed.
constexpr double kClosedProfileGapSquared = 0.001;

// Corners of a side band nearer than this on every axis are one corner: a band collapsing there gives a triangle.
constexpr double kSameCorner = 1e-6;

// How far apart the edges of a ring must lie for the walls standing upright over them to be shown apart without
// counting: far past the counts' rounding and past the weld of the margin-free count, so that no corner of one edge's
// walls welds to another's.
constexpr double kUprightApart = 100 * kSameCorner;

// Whether the sign of a 2D orientation determinant d, made of products whose magnitudes sum to size, is certain
// despite the rounding of its terms.
bool orientationCertain(double d, double size) {
    return std::fabs(d) > 1e-14 * size;
}

double pointSegmentDistanceSquared(const Point2& p, const Point2& a, const Point2& b) {
    const Point2 ab = b - a, ap = p - a;
    const double len = ab.dot(ab);
    const double t = len > 0 ? std::clamp(ap.dot(ab) / len, 0.0, 1.0) : 0.0;
    return Point2::distanceSquared(p, a + ab * t);
}

// Whether segment cd lies wholly on one side of the line through ab, as the rounding lets it be shown.
bool segmentOnOneSide(const Point2& a, const Point2& b, const Point2& c, const Point2& d) {
    const Point2 ab = b - a, ac = c - a, ad = d - a;
    const double oc = ab.cross(ac), od = ab.cross(ad);
    return orientationCertain(oc, std::fabs(ab.x * ac.y) + std::fabs(ab.y * ac.x)) &&
           orientationCertain(od, std::fabs(ab.x * ad.y) + std::fabs(ab.y * ad.x)) && (oc > 0) == (od > 0);
}

// Whether the hull of the four corners q lies more than kUprightApart from segment ab, shown by a line between them:
// across ab, along it, or across the way between two of the corners.
bool quadApartFromSegment(const Point2 (&q)[4], const Point2& a, const Point2& b) {
    auto partsAlong = [&](const Point2& axis) {
        const double len = axis.length();
        if (!(len > 0)) return false;
        const Point2 u = axis * (1 / len);
        const double sa = a.dot(u), sb = b.dot(u);
        double lo = q[0].dot(u), hi = lo;
        for (int32_t i = 1; i < 4; ++i) {
            const double t = q[i].dot(u);
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
        return lo - std::max(sa, sb) > kUprightApart || std::min(sa, sb) - hi > kUprightApart;
    };
    const Point2 ab = b - a;
    if (partsAlong(Point2(-ab.y, ab.x)) || partsAlong(ab)) return true;
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = i + 1; j < 4; ++j) {
            const Point2 w = q[j] - q[i];
            if (partsAlong(Point2(-w.y, w.x))) return true;
        }
    return false;
}

// The walls standing upright over one ring, as the counts would sweep them: the ring's corners (each doubled corner
// taken once, its edge standing no wall of any area), whether its edges lie apart from each other, and the edges'
// boxes sorted along x, for the mates' quads to be tested against. A ring taken again, to the bit, is not tested again:
// the bands of a hold's step held in to one ring all stand over it.
class UprightRing {
public:
    void take(const Point2* ring, int32_t n) {
        if (taken_ && raw_.size() == static_cast<size_t>(n) &&
            std::memcmp(raw_.data(), ring, static_cast<size_t>(n) * sizeof(Point2)) == 0)
            return;
        taken_ = true;
        raw_.assign(ring, ring + n);
        apart_ = edgesApart(ring, n);
    }
    bool apart() const { return apart_; }
    // Whether each quad of the mates' band j (between their rings j and j + 1 of m) lies more than kUprightApart from
    // every edge of the ring: the mates' walls of the band lie over the hulls of their quads, in the band's slab, and
    // so apart from the ring's walls there. False for mates that are not whole or not numbers.
    bool matesApart(const Array<Point2>& mateRings, const Array<int32_t>& mateCounts, int32_t m, int32_t j) {
        int64_t first = 0;
        for (const int32_t count : mateCounts) {
            if (count < 3 || first + static_cast<int64_t>(count) * m > mateRings.count()) return false;
            const Point2 *below = mateRings.data() + first + static_cast<int64_t>(j) * count, *above = below + count;
            for (int32_t e = 0; e < count; ++e) {
                const int32_t f = e + 1 < count ? e + 1 : 0;
                const Point2 q[4] = {below[e], below[f], above[e], above[f]};
                double x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
                for (const Point2& c : q) {
                    if (!std::isfinite(c.x) || !std::isfinite(c.y)) return false;
                    x0 = std::min(x0, c.x);
                    x1 = std::max(x1, c.x);
                    y0 = std::min(y0, c.y);
                    y1 = std::max(y1, c.y);
                }
                if (!quadApart(q, x0, x1, y0, y1)) return false;
            }
            first += static_cast<int64_t>(count) * m;
        }
        return true;
    }

private:
    struct EdgeBox {
        double x0, x1, y0, y1;
        size_t e;
    };
    const Point2& at(size_t i) const { return p_[i % p_.size()]; }
    // Whether quad q, its box x0..x1, y0..y1, lies apart from the edges a sweep of the boxes along x would test: those
    // from the first whose least x is no less than x0 - reach_ up to the last whose least x is no more than x1, and of
    // them the ones whose boxes reach the quad's. Each cell of the grid holds every box that reaches into it, and a
    // value's cell along either axis never falls as the value grows, so a box that shares a point with the quad's box
    // is in that point's cell, which lies in the cells the quad's box reaches. Each box found there is taken once and
    // kept by the sweep's own comparisons: the edges tested are the ones the sweep tests, in another order, and the
    // quad is apart from all of them or not either way.
    bool quadApart(const Point2 (&q)[4], double x0, double x1, double y0, double y1) {
        if (boxes_.empty()) return true;
        const double from = x0 - reach_;
        // The first quads asked about a ring take that sweep itself: a ring asked about few quads is not worth making
        // the grid for.
        if (cols_ == 0 && (gridRefused_ || ++swept_ <= kSweptBeforeGrid || !makeGrid())) {
            auto t = std::lower_bound(boxes_.begin(), boxes_.end(), from,
                                      [](const EdgeBox& b, double x) { return b.x0 < x; });
            for (; t != boxes_.end() && t->x0 <= x1; ++t) {
                if (t->x1 < x0 || t->y0 > y1 || t->y1 < y0) continue;
                if (!quadApartFromSegment(q, at(t->e), at(t->e + 1))) return false;
            }
            return true;
        }
        const int32_t c0 = cellOf(x0, gx0_, cellW_, cols_), c1 = cellOf(x1, gx0_, cellW_, cols_);
        const int32_t r0 = cellOf(y0, gy0_, cellH_, rows_), r1 = cellOf(y1, gy0_, cellH_, rows_);
        // Marks left from earlier quads are cleared where the count comes round to them again.
        if (++stamp_ == 0) {
            std::fill(seen_.begin(), seen_.end(), 0);
            stamp_ = 1;
        }
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c) {
                const size_t cell = static_cast<size_t>(r) * static_cast<size_t>(cols_) + static_cast<size_t>(c);
                for (uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
                    const uint32_t s = cellBoxes_[i];
                    if (seen_[s] == stamp_) continue;
                    seen_[s] = stamp_;
                    const EdgeBox& t = boxes_[s];
                    if (!(t.x0 >= from) || t.x0 > x1 || t.x1 < x0 || t.y0 > y1 || t.y1 < y0) continue;
                    if (!quadApartFromSegment(q, at(t.e), at(t.e + 1))) return false;
                }
            }
        return true;
    }
    // The cell along one axis that v falls in, those past either end taken as the end ones (a box reaching past the
    // grid's reaches its end cells, and those hold every box reaching past them).
    static int32_t cellOf(double v, double origin, double size, int32_t count) {
        const double f = (v - origin) / size;
        if (!(f > 0)) return 0;
        if (f >= count) return count - 1;
        return std::min(count - 1, static_cast<int32_t>(f));
    }
    // The grid over the sorted boxes: about one cell per edge, each cell listing the boxes that reach into it. Where
    // the boxes would fill the cells' lists many times over (a ring of long edges each reaching across most of the
    // grid), the lists would cost more than the sweep they spare, and up to cells times the edges in memory: the ring
    // keeps the sweep, and false is returned.
    bool makeGrid() {
        const size_t k = boxes_.size();
        double x0 = boxes_[0].x0, x1 = boxes_[0].x1, y0 = boxes_[0].y0, y1 = boxes_[0].y1;
        for (const EdgeBox& b : boxes_) {
            x0 = std::min(x0, b.x0);
            x1 = std::max(x1, b.x1);
            y0 = std::min(y0, b.y0);
            y1 = std::max(y1, b.y1);
        }
        const auto side = static_cast<int32_t>(std::clamp(std::sqrt(static_cast<double>(k)), 1.0, 64.0));
        gx0_ = x0;
        gy0_ = y0;
        cols_ = side;
        rows_ = side;
        cellW_ = (x1 - x0) / cols_;
        cellH_ = (y1 - y0) / rows_;
        if (!(cellW_ > 0)) {
            cols_ = 1;
            cellW_ = 1;
        }
        if (!(cellH_ > 0)) {
            rows_ = 1;
            cellH_ = 1;
        }
        const auto cells = static_cast<size_t>(cols_) * static_cast<size_t>(rows_);
        size_t reached = 0;
        for (const EdgeBox& b : boxes_)
            reached += static_cast<size_t>(cellOf(b.x1, gx0_, cellW_, cols_) - cellOf(b.x0, gx0_, cellW_, cols_) + 1) *
                       static_cast<size_t>(cellOf(b.y1, gy0_, cellH_, rows_) - cellOf(b.y0, gy0_, cellH_, rows_) + 1);
        if (reached > kCellsPerBox * k + cells) {
            cols_ = 0;
            gridRefused_ = true;
            return false;
        }
        cellStart_.assign(cells + 1, 0);
        auto eachCell = [&](const EdgeBox& b, auto take) {
            const int32_t c0 = cellOf(b.x0, gx0_, cellW_, cols_), c1 = cellOf(b.x1, gx0_, cellW_, cols_);
            const int32_t r0 = cellOf(b.y0, gy0_, cellH_, rows_), r1 = cellOf(b.y1, gy0_, cellH_, rows_);
            for (int32_t r = r0; r <= r1; ++r)
                for (int32_t c = c0; c <= c1; ++c)
                    take(static_cast<size_t>(r) * static_cast<size_t>(cols_) + static_cast<size_t>(c));
        };
        for (const EdgeBox& b : boxes_) eachCell(b, [&](size_t cell) { ++cellStart_[cell + 1]; });
        for (size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
        cellBoxes_.resize(cellStart_[cells]);
        fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
        for (size_t s = 0; s < k; ++s)
            eachCell(boxes_[s], [&](size_t cell) { cellBoxes_[fill_[cell]++] = static_cast<uint32_t>(s); });
        seen_.assign(k, 0);
        stamp_ = 0;
        return true;
    }
    bool edgesApart(const Point2* ring, int32_t n) {
        p_.clear();
        boxes_.clear();
        reach_ = 0;
        cols_ = 0;
        swept_ = 0;
        gridRefused_ = false;
        for (int32_t i = 0; i < n; ++i)
            if (!std::isfinite(ring[i].x) || !std::isfinite(ring[i].y)) return false;
        for (int32_t i = 0; i < n; ++i)
            if (p_.empty() || !(ring[i].x == p_.back().x && ring[i].y == p_.back().y)) p_.push_back(ring[i]);
        while (p_.size() > 1 && p_.back().x == p_.front().x && p_.back().y == p_.front().y) p_.pop_back();
        const size_t k = p_.size();
        if (k < 3) return false;
        const double apart2 = kUprightApart * kUprightApart;
        // Edges beside each other: neither's far corner within kUprightApart of the other edge, and no turn straight
        // back.
        for (size_t i = 0; i < k; ++i) {
            const Point2 &a = at(i), &b = at(i + 1), &c = at(i + 2);
            if (pointSegmentDistanceSquared(a, b, c) <= apart2 || pointSegmentDistanceSquared(c, a, b) <= apart2)
                return false;
            const Point2 d1 = b - a, d2 = c - b;
            if (d1.dot(d2) < 0 && std::fabs(d1.cross(d2)) <= 1e-3 * d1.length() * d2.length()) return false;
        }
        // Edges apart from each other: swept along x, only those whose boxes come within kUprightApart are tested.
        boxes_.resize(k);
        for (size_t e = 0; e < k; ++e) {
            const Point2 &a = at(e), &b = at(e + 1);
            boxes_[e] = {std::min(a.x, b.x) - kUprightApart, std::max(a.x, b.x) + kUprightApart,
                         std::min(a.y, b.y) - kUprightApart, std::max(a.y, b.y) + kUprightApart, e};
        }
        std::sort(boxes_.begin(), boxes_.end(), [](const EdgeBox& s, const EdgeBox& t) { return s.x0 < t.x0; });
        for (size_t s = 0; s < k; ++s)
            for (size_t t = s + 1; t < k && boxes_[t].x0 <= boxes_[s].x1; ++t) {
                const EdgeBox &u = boxes_[s], &v = boxes_[t];
                if (v.y0 > u.y1 || u.y0 > v.y1) continue;
                const size_t step = u.e > v.e ? u.e - v.e : v.e - u.e;
                if (step == 1 || step == k - 1) continue;
                const Point2 &a = at(u.e), &b = at(u.e + 1), &c = at(v.e), &d = at(v.e + 1);
                if (!segmentOnOneSide(a, b, c, d) && !segmentOnOneSide(c, d, a, b)) return false;
                if (pointSegmentDistanceSquared(a, c, d) <= apart2 || pointSegmentDistanceSquared(b, c, d) <= apart2 ||
                    pointSegmentDistanceSquared(c, a, b) <= apart2 || pointSegmentDistanceSquared(d, a, b) <= apart2)
                    return false;
            }
        for (const EdgeBox& b : boxes_) reach_ = std::max(reach_, b.x1 - b.x0);
        return true;
    }

    bool taken_ = false;
    bool apart_ = false;
    std::vector<Point2> raw_, p_;
    std::vector<EdgeBox> boxes_;
    double reach_ = 0;
    // The grid (not made while cols_ is 0): its corner, cells' size, and each cell's boxes (places in boxes_) from
    // cellStart_[cell]; seen_ marks the boxes one quad has taken.
    double gx0_ = 0, gy0_ = 0, cellW_ = 1, cellH_ = 1;
    int32_t cols_ = 0, rows_ = 0;
    std::vector<uint32_t> cellStart_, cellBoxes_, fill_, seen_;
    uint32_t stamp_ = 0;
    // The quads swept along x since the ring was taken, up to kSweptBeforeGrid; the grid is made for those after.
    int32_t swept_ = 0;
    static constexpr int32_t kSweptBeforeGrid = 64;
    // Whether the ring's boxes would have filled the grid's lists past kCellsPerBox cells a box on average.
    bool gridRefused_ = false;
    static constexpr size_t kCellsPerBox = 16;
};

// Whether band j's rings are one ring, to the bit, at heights that differ by more than kUprightApart.
bool bandUpright(const Array<Point2>& rings, const Array<double>& heights, int32_t n, int32_t j) {
    const int32_t m = heights.count();
    if (n < 3 || j < 0 || j + 1 >= m || rings.count() != static_cast<int64_t>(n) * m) return false;
    const double rise = heights[j + 1] - heights[j];
    if (!std::isfinite(rise) || !(std::fabs(rise) > kUprightApart)) return false;
    const Point2 *below = rings.data() + static_cast<int64_t>(j) * n, *above = below + n;
    for (int32_t i = 0; i < n; ++i)
        if (!(below[i].x == above[i].x && below[i].y == above[i].y)) return false;
    return true;
}

bool uprightBandApart(UprightRing& upright, const Array<Point2>& rings, const Array<double>& heights, int32_t n,
                      const Array<Point2>& mateRings, const Array<int32_t>& mateCounts, int32_t j) {
    if (!bandUpright(rings, heights, n, j)) return false;
    upright.take(rings.data() + static_cast<int64_t>(j) * n, n);
    return upright.apart() && upright.matesApart(mateRings, mateCounts, heights.count(), j);
}

} // namespace

bool uprightWallsApart(const Array<Point2>& rings, const Array<double>& heights, int32_t n,
                       const Array<Point2>& mateRings, const Array<int32_t>& mateCounts) {
    const int32_t m = heights.count();
    if (n < 3 || m < 2 || rings.count() != static_cast<int64_t>(n) * m) return false;
    // Rings that differ first: most rings tried are not all one.
    for (int32_t j = 1; j < m; ++j) {
        const Point2* ring = rings.data() + static_cast<int64_t>(j) * n;
        for (int32_t i = 0; i < n; ++i)
            if (!(ring[i].x == rings[i].x && ring[i].y == rings[i].y)) return false;
    }
    double direction = 0;
    for (int32_t j = 1; j < m; ++j) {
        const double rise = heights[j] - heights[j - 1];
        if (!std::isfinite(rise)) return false;
        if (rise == 0) continue;
        if (!(std::fabs(rise) > kUprightApart) || (direction != 0 && (rise > 0) != (direction > 0))) return false;
        direction = rise;
    }
    UprightRing upright;
    upright.take(rings.data(), n);
    if (!upright.apart()) return false;
    for (int32_t j = 0; j + 1 < m; ++j)
        if (!upright.matesApart(mateRings, mateCounts, m, j)) return false;
    return true;
}

bool uprightBandApart(const Array<Point2>& rings, const Array<double>& heights, int32_t n,
                      const Array<Point2>& mateRings, const Array<int32_t>& mateCounts, int32_t j) {
    UprightRing upright;
    return uprightBandApart(upright, rings, heights, n, mateRings, mateCounts, j);
}

namespace {

bool differs(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) >= kSameCorner || std::fabs(a.y - b.y) >= kSameCorner ||
           std::fabs(a.z - b.z) >= kSameCorner;
}

// Which corners of a band's quad differ, as the band has marked them already: the steps along each ring (b to d,
// a to c) and across them (a to b, c to d). differs answers alike either way round.
struct QuadSides {
    bool bd, ac, ab, cd;
};

// A band's quad between points i - 1 and i of both rings, its corners as they come: b, d, c, a with the corners
// that coincide with the one before (and a with b) dropped, so a band collapsing at a corner gives a triangle and
// one collapsing entirely gives nothing. Only the tests across the quad's diagonals are worked out here.
void addBandPolygon(PolyMesh& mesh, const Vector3* position, int32_t material, int32_t a, int32_t b, int32_t c,
                    int32_t d, int32_t ta, int32_t tc, int32_t m, const QuadSides& sides) {
    int32_t v[4], t[4];
    int32_t k = 0;
    v[k] = b;
    t[k++] = ta + m;
    if (sides.bd) {
        v[k] = d;
        t[k++] = tc + m;
    }
    if (k == 2 ? sides.cd : differs(position[c], position[b])) {
        v[k] = c;
        t[k++] = tc;
    }
    const int32_t before = v[k - 1];
    const bool fromBefore = before == c ? sides.ac : before == d ? differs(position[a], position[d]) : sides.ab;
    if (fromBefore && sides.ab) {
        v[k] = a;
        t[k++] = ta;
    }
    if (k >= 3) mesh.addPolygon(kPolygonFace, material, k, v, k, t, k, v);
}

// A whole quad through addPolygon, where the mesh has no room to write it in place.
[[gnu::noinline]] void addQuadGrowing(PolyMesh& mesh, int32_t material, const int32_t* v, const int32_t* t) {
    mesh.addPolygon(kPolygonFace, material, 4, v, 4, t, 4, v);
}

// One vertex of a ring: its position, texture vertex and normal, the box extended by it. The normal is T x K
// normalised, T = (-n.y, n.x, 0) the outline's tangent and K = (0, 0, kz) - N * s the profile's direction there. It is
// worked out term by term as the vector operations gave it, the products with the zero components included, so that
// it keeps every bit (the sign of a zero too).
inline void writeRingVertex(const Point2& p, double u, const Point2& normal, double z, double v, double s, double kz,
                            Vector3& position, Vector3& vertexNormal, Vector3& uv, Box3& box) {
    box.x.extend(p.x);
    box.y.extend(p.y);
    position = Vector3(p.x, p.y, z);
    uv = Vector3(u, v, 0);
    const double nx = normal.x, ny = normal.y, tx = -ny;
    const double kx = 0.0 - s * nx, ky = 0.0 - s * ny;
    vertexNormal = Vector3(nx * kz - 0.0 * ky, 0.0 * kx - tx * kz, tx * ky - nx * kx).normalized();
}

// Whether each point of a ring differs from the next one round it (the last from the first): the tests along a ring
// that both bands beside it ask.
void markRingSteps(const Vector3* ring, int32_t n, uint8_t* apart) {
    for (int32_t i = 0; i + 1 < n; ++i) apart[i] = differs(ring[i + 1], ring[i]) ? 1 : 0;
    if (n > 0) apart[n - 1] = differs(ring[0], ring[n - 1]) ? 1 : 0;
}

// A ring's vertices, normals and texture vertices (without its seam vertex), the box extended vertex by vertex in
// order, and its steps as markRingSteps marks them. Two vertices are worked out at once where the processor has
// two-lane doubles: each lane takes the same operations in the same order as writeRingVertex, so the results are the
// same bit for bit; the steps between them are marked while their points are at hand (the points of a ring share
// their z, so only x and y tell them apart).
void writeRing(const Point2* ring, const double* u, const Point2* normal, int32_t n, double z, double v, double s,
               double kz, Vector3* positions, Vector3* normals, Vector3* uvs, Box3& box, uint8_t* apart) {
    int32_t i = 0;
    int32_t marked = 0; // the steps apart[0 .. marked) are marked
#if defined(__SSE2__)
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL)), same = _mm_set1_pd(kSameCorner);
    // fabs of each difference (its sign bit cleared), against the merge distance as differs compares them.
    auto stepApart = [&](__m128d from, __m128d to) -> uint8_t {
        return _mm_movemask_pd(_mm_cmpge_pd(_mm_and_pd(_mm_sub_pd(to, from), magnitude), same)) != 0 ? 1 : 0;
    };
    __m128d last = _mm_setzero_pd();
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0), sign = _mm_set1_pd(-0.0);
    const __m128d vs = _mm_set1_pd(s), vkz = _mm_set1_pd(kz);
    // The box's x and y ranges side by side; min(p, lo) keeps lo unless p < lo, as Range::extend does.
    __m128d lo = _mm_set_pd(box.y.min, box.x.min), hi = _mm_set_pd(box.y.max, box.x.max);
    for (; i + 1 < n; i += 2) {
        const __m128d p0 = _mm_loadu_pd(&ring[i].x), p1 = _mm_loadu_pd(&ring[i + 1].x);
        lo = _mm_min_pd(p0, lo);
        hi = _mm_max_pd(p0, hi);
        lo = _mm_min_pd(p1, lo);
        hi = _mm_max_pd(p1, hi);
        if (i > 0) apart[i - 1] = stepApart(last, p0);
        apart[i] = stepApart(p0, p1);
        last = p1;
        _mm_storeu_pd(&positions[i].x, p0);
        positions[i].z = z;
        _mm_storeu_pd(&positions[i + 1].x, p1);
        positions[i + 1].z = z;
        uvs[i] = Vector3(u[i], v, 0);
        uvs[i + 1] = Vector3(u[i + 1], v, 0);
        const __m128d a0 = _mm_loadu_pd(&normal[i].x), a1 = _mm_loadu_pd(&normal[i + 1].x);
        const __m128d nx = _mm_unpacklo_pd(a0, a1), ny = _mm_unpackhi_pd(a0, a1), tx = _mm_xor_pd(ny, sign);
        const __m128d kx = _mm_sub_pd(zero, _mm_mul_pd(vs, nx)), ky = _mm_sub_pd(zero, _mm_mul_pd(vs, ny));
        const __m128d x = _mm_sub_pd(_mm_mul_pd(nx, vkz), _mm_mul_pd(zero, ky));
        const __m128d y = _mm_sub_pd(_mm_mul_pd(zero, kx), _mm_mul_pd(tx, vkz));
        const __m128d w = _mm_sub_pd(_mm_mul_pd(tx, ky), _mm_mul_pd(nx, kx));
        const __m128d q = _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(w, w));
        // A squared length that is not above 0 (NaN too) leaves the vector as it is; the lane's quotient is unused.
        const __m128d scale = _mm_cmpgt_pd(q, zero);
        const __m128d r = _mm_div_pd(one, _mm_sqrt_pd(q));
        __m128d nxOut = _mm_mul_pd(r, x), nyOut = _mm_mul_pd(r, y), nzOut = _mm_mul_pd(r, w);
        if (_mm_movemask_pd(scale) != 3) {
            nxOut = _mm_or_pd(_mm_and_pd(scale, nxOut), _mm_andnot_pd(scale, x));
            nyOut = _mm_or_pd(_mm_and_pd(scale, nyOut), _mm_andnot_pd(scale, y));
            nzOut = _mm_or_pd(_mm_and_pd(scale, nzOut), _mm_andnot_pd(scale, w));
        }
        _mm_storeu_pd(&normals[i].x, _mm_unpacklo_pd(nxOut, nyOut));
        _mm_store_sd(&normals[i].z, nzOut);
        _mm_storeu_pd(&normals[i + 1].x, _mm_unpackhi_pd(nxOut, nyOut));
        _mm_storeh_pd(&normals[i + 1].z, nzOut);
    }
    double bounds[4];
    _mm_storeu_pd(bounds, lo);
    _mm_storeu_pd(bounds + 2, hi);
    box.x.min = bounds[0];
    box.y.min = bounds[1];
    box.x.max = bounds[2];
    box.y.max = bounds[3];
    if (i > 0) marked = i - 1;
#endif
    for (; i < n; ++i) writeRingVertex(ring[i], u[i], normal[i], z, v, s, kz, positions[i], normals[i], uvs[i], box);
    for (int32_t k = marked; k + 1 < n; ++k) apart[k] = differs(positions[k + 1], positions[k]) ? 1 : 0;
    if (n > 0) apart[n - 1] = differs(positions[0], positions[n - 1]) ? 1 : 0;
}

// The band between two swept rings, each lying at one z, with their steps marked by markRingSteps: a quad is whole
// where both its steps along the rings are and the rings differ at both its ends. Rings apart in z differ at every
// point; others are tested point by point, each point once for the two quads beside it. What the band gives is
// what addSideFaces gives.
template <bool kRingsApart>
[[gnu::noinline]] void addSweptBandOf(PolyMesh& mesh, int32_t n, int32_t material, int32_t prev, int32_t cur,
                                      const uint8_t* prevApart, const uint8_t* curApart) {
    const Vector3* position = &mesh.getVertex(0);
    auto acrossAt = [&](int32_t i) { return kRingsApart || differs(position[prev + i], position[cur + i]); };
    const bool acrossFirst = acrossAt(0);
    bool acrossHere = acrossFirst;
    const int32_t m = n + 1;
    const int32_t tPrev = mesh.uvCount() - 2 * m;
    // Whole quads are written in runs; a run closes for any other polygon and where the mesh has to grow.
    PolyMesh::PolygonRun run = mesh.openRun(4);
    // The quad from point i to point next round the rings; texture vertices run on past the seam.
    auto addQuad = [&](int32_t i, int32_t next) {
        const int32_t a = prev + i, b = cur + i, c = prev + next, d = cur + next, ta = tPrev + i, tc = tPrev + i + 1;
        const bool acrossNext = next == 0 ? acrossFirst : acrossAt(next);
        const bool whole = prevApart[i] != 0 && curApart[i] != 0 && acrossHere && acrossNext;
        const QuadSides sides{curApart[i] != 0, prevApart[i] != 0, acrossHere, acrossNext};
        acrossHere = acrossNext;
        if (!whole) {
            mesh.closeRun(run);
            addBandPolygon(mesh, position, material, a, b, c, d, ta, tc, m, sides);
            run = mesh.openRun(4);
            return;
        }
        if (run.room == 0) {
            mesh.closeRun(run);
            run = mesh.openRun(4);
            if (run.room == 0) {
                const int32_t v[4] = {b, d, c, a}, t[4] = {ta + m, tc + m, tc, ta};
                addQuadGrowing(mesh, material, v, t);
                run = mesh.openRun(4);
                return;
            }
        }
        int32_t* at = run.add(kPolygonFace, material);
        at[0] = at[8] = b;
        at[1] = at[9] = d;
        at[2] = at[10] = c;
        at[3] = at[11] = a;
        at[4] = ta + m;
        at[5] = tc + m;
        at[6] = tc;
        at[7] = ta;
    };
    int32_t i = 0;
    {
        // A quad short of the seam is whole where both its steps are and the rings differ at both its ends (always,
        // for rings apart in z), so runs of whole quads are written in a tight loop, each quad's corners those of the
        // one before moved on by one.
        while (i + 1 < n) {
            if ((prevApart[i] & curApart[i]) == 0 || !acrossHere || run.room == 0) {
                addQuad(i, i + 1);
                ++i;
                continue;
            }
            const int32_t end = i + (run.room < n - 1 - i ? run.room : n - 1 - i);
            int32_t b = cur + i, a = prev + i, ta = tPrev + i;
#if defined(__SSE2__)
            // The corners and texture vertices as four lanes each, moved on by one per quad: a quad's lists are
            // three stores, and the run's cursors stay in registers until the run of quads ends.
            PolyMesh::Polygon* polygon = run.polygon;
            int32_t* lists = run.lists;
            const int32_t first = i;
            __m128i corners = _mm_setr_epi32(b, b + 1, a + 1, a);
            __m128i texture = _mm_setr_epi32(ta + m, ta + 1 + m, ta + 1, ta);
            const __m128i step = _mm_set1_epi32(1);
            for (; i < end && (prevApart[i] & curApart[i]) != 0 && acrossAt(i + 1); ++i, ++polygon, lists += 12) {
                polygon->set(kPolygonFace, material, 4, lists, true, true);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(lists), corners);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(lists + 4), texture);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(lists + 8), corners);
                corners = _mm_add_epi32(corners, step);
                texture = _mm_add_epi32(texture, step);
            }
            run.polygon = polygon;
            run.lists = lists;
            run.room -= i - first;
            run.written += i - first;
#else
            for (; i < end && (prevApart[i] & curApart[i]) != 0 && acrossAt(i + 1); ++i, ++a, ++b, ++ta) {
                int32_t* at = run.add(kPolygonFace, material);
                at[0] = at[8] = b;
                at[1] = at[9] = b + 1;
                at[2] = at[10] = a + 1;
                at[3] = at[11] = a;
                at[4] = ta + m;
                at[5] = ta + 1 + m;
                at[6] = ta + 1;
                at[7] = ta;
            }
#endif
            // A run that ended where the rings meet at the quad's far end: that quad is not whole.
            if constexpr (!kRingsApart) {
                if (i < end && (prevApart[i] & curApart[i]) != 0) {
                    addQuad(i, i + 1);
                    ++i;
                }
            }
        }
    }
    for (; i + 1 < n; ++i) addQuad(i, i + 1);
    addQuad(n - 1, 0);
    mesh.closeRun(run);
}

void addSweptBand(PolyMesh& mesh, int32_t n, int32_t material, int32_t prev, int32_t cur, const uint8_t* prevApart,
                  const uint8_t* curApart) {
    if (n <= 0) return;
    if (std::fabs(mesh.getVertex(prev).z - mesh.getVertex(cur).z) >= kSameCorner)
        addSweptBandOf<true>(mesh, n, material, prev, cur, prevApart, curApart);
    else
        addSweptBandOf<false>(mesh, n, material, prev, cur, prevApart, curApart);
}

} // namespace

void addSideFaces(PolyMesh& mesh, int32_t n, int32_t material, int32_t prev, int32_t cur) {
    if (n <= 0) return;
    // Rings of any shape: the steps along each are marked here, and the band tests every point across.
    Array<uint8_t> prevApart(n, 20), curApart(n, 20);
    prevApart.setCount(n);
    curApart.setCount(n);
    markRingSteps(&mesh.getVertex(prev), n, prevApart.data());
    markRingSteps(&mesh.getVertex(cur), n, curApart.data());
    addSweptBandOf<false>(mesh, n, material, prev, cur, prevApart.data(), curApart.data());
}

namespace {

// The alternative repairs (OutlineOffsetter::setRepairs) the record's rings are to be made with: none unless the offset could
// have applied one and the walls through the rings as they are made cross; then the alternative that leaves the
// fewest crossing pairs, if any leaves fewer. Every other loop keeps its rings bit for bit. The fast mitre's widest
// ring is made into fast either way.
// Besides the offset's repairs, the fast mitre's rings may be made as the complex mitre makes them (kOffsetRings).
constexpr uint8_t kOffsetRings = 0x80;

// A ring point farther than this many times the offset from its outline point was moved there by the repair: a mitre
// goes no farther than the offset over the cosine of half the sharpest turn it mitres (30 degrees), about 1.035 times.
constexpr double kFarFromMitre = 2;

// Where the rings as made leave more crossing pairs than this, with the stops at a channel's middle at hand, the
// alternatives before the stops are counted first only up to this many (repairsForCrossingWalls): a kept count
// (WallCrossingBase) tests the walls of the last pairs it found first, and settles a count with a limit this low from
// those alone where they cross as often.
constexpr int64_t kFewPairs = 32;

// No narrowing: every ring at the offset its profile point asks for.
constexpr double kNoNarrowing = std::numeric_limits<double>::infinity();

// A ring's offset held within the record's widest offset (kNoNarrowing: as it is).
double narrowed(double offset, double widest) {
    return offset > widest ? widest : offset < -widest ? -widest : offset;
}

// What holding a record's rings within a widest offset does to it. A record running straight back has its offsets
// clamped. One that turns back in depth (a rim standing out in front of the face, a bead round the outline) is
// clamped no narrower than the offset of any point where it turns: clamped there, its rings would run up one wall and
// straight back down it. Held narrower than that, the part of it past its end rings' offset is squeezed toward that
// offset instead, its shape kept, so that it never folds onto itself; its end rings, which meet the caps and the other
// records, stay where they are either way.
struct RecordHold {
    bool straightBack = true;
    double ends = 0; // the larger offset of its end rings
    double far = 0;  // its largest offset
    double turn = 0; // its largest offset where it turns back in depth
};

RecordHold recordHold(const Array<Point2>& Q, double xs, double depth) {
    RecordHold h;
    const int32_t m = Q.count();
    if (m == 0) return h;
    for (int32_t j = 1; j < m; ++j) h.straightBack = h.straightBack && Q[j].y >= Q[j - 1].y;
    h.ends = std::max(std::fabs(xs * Q[0].x * depth), std::fabs(xs * Q[m - 1].x * depth));
    for (int32_t j = 0; j < m; ++j) h.far = std::max(h.far, std::fabs(xs * Q[j].x * depth));
    if (h.straightBack) return h;
    // Runs of points at one depth, each taken with the directions in depth of the steps before and after it.
    int8_t dir = 0;
    for (int32_t j = 1, run = 0; j < m; ++j) {
        if (Q[j].y == Q[j - 1].y) continue;
        const int8_t next = Q[j].y > Q[j - 1].y ? 1 : -1;
        if (dir * next < 0)
            for (int32_t k = run; k < j; ++k) h.turn = std::max(h.turn, std::fabs(xs * Q[k].x * depth));
        dir = next;
        run = j;
    }
    return h;
}

// The least offset a hold keeps a record's rings within: where its last squeeze starts (repairsForCrossingWalls's
// holdWithin).
double leastHold(const RecordHold& h) {
    const double floor = std::max(h.ends, h.turn);
    if (h.straightBack || h.turn <= h.ends) return floor;
    return h.ends + (h.turn - h.ends) / 64;
}

// A ring's offset with the record's rings held within widest as h says (kNoNarrowing: as it is).
double heldOffset(double offset, double widest, const RecordHold& h) {
    if (h.straightBack || widest >= h.turn) return narrowed(offset, widest);
    const double a = std::fabs(offset);
    if (a <= h.ends || h.far <= h.ends) return offset;
    const double squeezed = h.ends + (a - h.ends) * ((widest - h.ends) / (h.far - h.ends));
    return offset < 0 ? -squeezed : squeezed;
}

// One ring of a loop's sweep at the given offset: the complex mitre offsets the outline (a ring of no offset is the
// outline itself, bit for bit, so that it meets the cap corner for corner); the fast mitre moves each point along
// the way to the widest ring, fast.
void sweepRing(OutlineOffsetter& offsetter, const Array<Point2>& outline, const Array<Point2>& fast, double offset,
               double largest, bool offsetRings, Array<Point2>& out) {
    if (offsetRings) {
        if (offset == 0)
            out = outline;
        else
            offsetter.offset(outline, offset, out);
        return;
    }
    const double s = largest != 0 ? offset / largest : 0.0;
    const int32_t n = outline.count();
    out.setCount(n);
    for (int32_t i = 0; i < n; ++i) out[i] = outline[i] * (1 - s) + fast[i] * s;
}

// Appends a ring's points to the rings gathered so far as one block: copied point by point, the copy cost more than
// the rings' marks.
void appendRing(Array<Point2>& rings, const Array<Point2>& ring) {
    static_assert(std::is_trivially_copyable_v<Point2>);
    const int32_t at = rings.count(), n = ring.count();
    if (n <= 0) return;
    rings.setCount(at + n);
    std::memcpy(rings.data() + at, ring.data(), static_cast<size_t>(n) * sizeof(Point2));
}

// The n points of rings from point `at` on, as one ring in out.
void copyRing(const Array<Point2>& rings, int64_t at, int32_t n, Array<Point2>& out) {
    out.setCount(n);
    std::memcpy(out.data(), rings.data() + at, static_cast<size_t>(n) * sizeof(Point2));
}

// The rings of the solid's other loops as the sweep makes (or made) them, each mate's m rings in turn: with the repairs
// and widest offset chosen for record r of the mates swept already, without repairs for the others, which are held
// within unswept.
void mateRingsOf(OutlineOffsetter& offsetter, const SolidMates& mates, int32_t r, const Array<Point2>& Q, double xs,
                 double depth, double largest, int32_t mitreMethod, Array<Point2>& rings, Array<int32_t>& counts,
                 double unswept = kNoNarrowing) {
    rings.setCount(0);
    counts.setCount(0);
    Array<Point2> ring(0, 20), fast(0, 20);
    const RecordHold hold = recordHold(Q, xs, depth);
    for (const SolidMate& mate : mates) {
        const Array<Point2>& M = *mate.loop;
        const int32_t k = M.count();
        counts.append(k);
        const uint8_t chosen = mate.repairs != nullptr && r < mate.repairs->count() ? (*mate.repairs)[r] : 0;
        const double widest = mate.widest != nullptr && r < mate.widest->count() ? (*mate.widest)[r] : unswept;
        const bool offsetRings = mitreMethod == 1 || (chosen & kOffsetRings) != 0;
        offsetter.setRepairs(static_cast<uint8_t>(chosen & ~kOffsetRings));
        if (mitreMethod == 0) offsetter.offset(M, heldOffset(largest, widest, hold), fast);
        for (int32_t j = 0; j < Q.count(); ++j) {
            sweepRing(offsetter, M, fast, heldOffset(xs * Q[j].x * depth, widest, hold),
                      heldOffset(largest, widest, hold), offsetRings, ring);
            appendRing(rings, ring);
        }
        offsetter.setRepairs(0);
    }
}

// What a record's rings (heights.count() rings of n points, in turn) show of walls that may meet without the margin
// count seeing it, or cross where the offset repaired nothing it could repair otherwise.
struct RingMarks {
    // Some ring runs straight back along itself, or two runs of points on one place in rings beside each other reach
    // round the ring together (the band then joins one edge between their points from both their ends: four walls
    // on one edge). Walls there lie flat on other walls or touch them along a line without crossing them, which the
    // margin of the crossing count passes over.
    bool touch = false;
    // Some ring turns back sharply (more than about 162 degrees): a spike where a run collapsing onto a point has
    // left the points beside it, whose walls may pass through the walls of the bands beside them.
    bool spike = false;
};

// Whether two points are one corner: as near as the sweep's merge of corners.
bool sameCorner(const Point2& a, const Point2& b) {
    return std::fabs(a.x - b.x) < kSameCorner && std::fabs(a.y - b.y) < kSameCorner;
}

// Whether a ring turning from step d1 to step d2 turns back sharply (more than about 162 degrees).
bool turnsBackSharply(const Point2& d1, const Point2& d2) {
    const double along = d1.dot(d2);
    return along < 0 && along * along > 0.9025 * (d1.lengthSquared() * d2.lengthSquared());
}

RingMarks markRings(const Array<Point2>& rings, const Array<double>& heights, int32_t n) {
    RingMarks marks;
    const int32_t m = heights.count();
    // Points as near as the sweep's merge of corners are one.
    auto apart = [](const Point2& a, const Point2& b) {
        return std::fabs(a.x - b.x) >= kSameCorner || std::fabs(a.y - b.y) >= kSameCorner;
    };
    // The turn at b from the step d1 arriving there (b minus the point before it) to c, each run on one place taken
    // as one point. Each step is worked out once, as the step leaving one point and then arriving at the next.
    auto turn = [&](const Point2& d1, const Point2& b, const Point2& c) {
        const Point2 d2 = c - b;
        const double along = d1.dot(d2);
        if (along >= 0) return;
        const double lengths = d1.lengthSquared() * d2.lengthSquared(), across = d1.cross(d2);
        if (turnsBackSharply(d1, d2)) marks.spike = true;
        if (across * across <= 1e-18 * lengths) marks.touch = true;
    };
    int32_t runBefore = 0;
    for (int32_t j = 0; j < m && !(marks.touch && marks.spike); ++j) {
        const Point2* ring = rings.data() + static_cast<int64_t>(j) * n;
        if (j > 0 && std::equal(ring, ring + n, ring - n,
                                [](const Point2& a, const Point2& b) { return a.x == b.x && a.y == b.y; }))
            continue;
        // From a point apart from the one before it round the ring, so that no run reaches round past the start: the
        // longest run (n: the whole ring on one place), and the turns.
        int32_t start = 0;
        while (start < n && !apart(ring[start], ring[start == 0 ? n - 1 : start - 1])) ++start;
        int32_t longest = n;
        if (start < n) {
            longest = 1;
            int32_t run = 1, kept = 1;
            Point2 first = ring[start], second, step, last = first;
            // The points after the start round the ring, without a division per point.
            for (int32_t q = 1, at = start + 1; q < n; ++q, ++at) {
                if (at == n) at = 0;
                const Point2& p = ring[at];
                if (!apart(p, last)) {
                    longest = std::max(longest, ++run);
                    continue;
                }
                run = 1;
                if (kept >= 2) turn(step, last, p);
                if (kept == 1) second = p;
                step = p - last;
                last = p;
                ++kept;
            }
            if (kept >= 3) {
                turn(step, last, first);
                turn(first - last, first, second);
            }
        }
        if (j > 0 && heights[j] != heights[j - 1] && longest + runBefore > n) marks.touch = true;
        runBefore = longest;
    }
    return marks;
}

// The box of a loop's points, those with a coordinate that is not a number left out.
struct BoxOf {
    double loX = INFINITY, hiX = -INFINITY, loY = INFINITY, hiY = -INFINITY;
    // Whether the box of segment a-b lies off this one (touching is not off). A segment with a coordinate that is not a
    // number crosses no edge either way.
    bool misses(const Point2& a, const Point2& b) const {
        return std::max(a.x, b.x) < loX || std::min(a.x, b.x) > hiX || std::max(a.y, b.y) < loY ||
               std::min(a.y, b.y) > hiY;
    }
};

BoxOf boxOf(const Array<Point2>& L) {
    BoxOf box;
    for (const Point2& p : L) {
        box.loX = std::min(box.loX, p.x);
        box.hiX = std::max(box.hiX, p.x);
        box.loY = std::min(box.loY, p.y);
        box.hiY = std::max(box.hiY, p.y);
    }
    return box;
}

// Whether the segment from a to b crosses an edge of the closed loop L (touching counts unless strictly).
bool wayCrossesLoop(const Point2& a, const Point2& b, const Array<Point2>& L, bool strictly = false) {
    const int32_t k = L.count();
    const double loX = std::min(a.x, b.x), hiX = std::max(a.x, b.x), loY = std::min(a.y, b.y),
                 hiY = std::max(a.y, b.y);
    const Point2 ab = b - a;
    // Whether two points lie on either side of a line, given their sides (a point on it counts unless strictly).
    auto apart = [strictly](double p, double q) {
        return strictly ? (p < 0 && q > 0) || (p > 0 && q < 0) : (p <= 0 && q >= 0) || (p >= 0 && q <= 0);
    };
    for (int32_t i = 0, h = k - 1; i < k; h = i++) {
        const Point2 &c = L[h], &d = L[i];
        if (std::max(c.x, d.x) < loX || std::min(c.x, d.x) > hiX || std::max(c.y, d.y) < loY ||
            std::min(c.y, d.y) > hiY)
            continue;
        const Point2 cd = d - c;
        const double s1 = ab.cross(c - a), s2 = ab.cross(d - a), s3 = cd.cross(a - c), s4 = cd.cross(b - c);
        if (apart(s1, s2) && apart(s3, s4)) return true;
    }
    return false;
}

// Whether an edge of the closed ring a crosses an edge of the closed ring b (touching counts).
bool ringsCross(const Array<Point2>& a, const Array<Point2>& b) {
    const int32_t k = a.count();
    if (k < 2 || b.count() < 2) return false;
    Box2 boxA, boxB;
    for (const Point2& p : a) boxA.extend(p);
    for (const Point2& p : b) boxB.extend(p);
    if (boxA.x.intersect(boxB.x).isEmpty() || boxA.y.intersect(boxB.y).isEmpty()) return false;
    // An edge of a whose box misses the box of b's points meets none of b's edges (an edge with a coordinate that is
    // not a number meets none either way): most edges of a loop lie far from a mate it reaches at one place.
    const BoxOf boxOfB = boxOf(b);
    for (int32_t i = 0, h = k - 1; i < k; h = i++)
        if (!boxOfB.misses(a[h], a[i]) && wayCrossesLoop(a[h], a[i], b)) return true;
    return false;
}

// Whether the walls of a loop may reach its mates' where its own walls clear, so that the mates' walls must be counted
// with its own: its widest ring (ring, at offset) crosses a mate's outline or the mate's ring at that offset (made
// without repairs), that ring crosses the loop's outline, or the offset had to repair it (a counter narrower than
// twice the bevel is wide, whose points the repair sends across it). Most loops' rings stay clear of their mates' by
// far, and their walls are not counted against them.
bool mayReachMates(OutlineOffsetter& offsetter, const Array<Point2>& P, const Array<Point2>& ring, double offset,
                   const SolidMates& mates) {
    Array<Point2> mateRing(0, 20);
    for (const SolidMate& mate : mates) {
        if (mate.loop == nullptr) continue;
        const Array<Point2>& M = *mate.loop;
        if (ringsCross(ring, M)) return true;
        offsetter.takeRepairsSeen();
        offsetter.offset(M, offset, mateRing);
        if ((offsetter.takeRepairsSeen() & kRingRepaired) != 0 || ringsCross(ring, mateRing) || ringsCross(mateRing, P))
            return true;
    }
    return false;
}

// Whether a repair sent some point of a loop's rings (heights.count() rings of n points, in turn, ring j at offset
// offsetOf(j)) farther from its outline point than any mitre goes, across the outline P itself: a run collapsed onto a
// point on the far side of a stroke, whose walls fan from the run over the stroke. Such fans may pass through walls
// they share a corner with, or graze walls beside them, where the margin of the crossing count sees nothing. (A run
// collapsed onto a point in its own bay fans over the bay only, beside walls the count sees.)
template <typename OffsetOf>
bool ringsSentFar(const Array<Point2>& P, const Array<Point2>& rings, int32_t m, OffsetOf offsetOf) {
    const int32_t n = P.count();
    for (int32_t j = 0; j < m; ++j) {
        const double far = kFarFromMitre * std::fabs(offsetOf(j));
        const Point2* ring = rings.data() + static_cast<int64_t>(j) * n;
        for (int32_t i = 0; i < n; ++i)
            if (Point2::distanceSquared(P[i], ring[i]) > far * far && wayCrossesLoop(P[i], ring[i], P, true))
                return true;
    }
    return false;
}

// Whether some point of ring (count points), made at offset d from the outline P, lies farther from its outline
// point than any mitre goes (a run collapsed onto a point across the outline) on a way that crosses the outline of one
// of the mates: the walls on that way then pass through the mate's walls, whatever either loop's count of its own walls
// says.
bool waySentThroughMate(const Array<Point2>& P, const Point2* ring, int32_t count, double d, const SolidMates& mates) {
    const double far = kFarFromMitre * std::fabs(d);
    const int32_t n = std::min(P.count(), count);
    // The mates' boxes, made for the first point sent far: a way whose box misses a mate's crosses none of its edges.
    Array<BoxOf> boxes(0, 4);
    for (int32_t i = 0; i < n; ++i)
        if (Point2::distanceSquared(P[i], ring[i]) > far * far) {
            if (boxes.count() == 0)
                for (const SolidMate& mate : mates) boxes.append(mate.loop != nullptr ? boxOf(*mate.loop) : BoxOf{});
            for (int32_t k = 0; k < mates.count(); ++k)
                if (mates[k].loop != nullptr && !boxes[k].misses(P[i], ring[i]) &&
                    wayCrossesLoop(P[i], ring[i], *mates[k].loop))
                    return true;
        }
    return false;
}

// The first alternative repair (after the one chosen so far) whose rings clear(repairs) finds clear, in the order the
// crossing count tries them: the offset's repairs the rings could have applied, then for the fast mitre the complex
// mitre's rings with each; fewest becomes 0 where one clears, and the chosen repair stays where none does.
template <typename Clear>
uint8_t repairMeetingWalls(uint8_t seen, int32_t mitreMethod, uint8_t chosen, int64_t& fewest, Clear clear) {
    static constexpr uint8_t kRepairs[] = {
        0, kJoinFolds, kCollapseFromRunEnd, kJoinFolds | kCollapseFromRunEnd, kStopAtMidline,
        kStopAtMidline | kJoinFolds, kStopEveryPointAtMidline, kStopEveryPointAtMidline | kStopAtMidline};
    for (const uint8_t rings : {uint8_t{0}, kOffsetRings}) {
        if (rings != 0 && mitreMethod != 0) break;
        for (const uint8_t repairs : kRepairs) {
            const uint8_t tried = repairs | rings;
            if (tried == chosen || (repairs & ~seen) != 0 || (tried == 0 && mitreMethod == 1)) continue;
            if (clear(tried)) {
                fewest = 0;
                return tried;
            }
        }
    }
    return chosen;
}

// A triangle of a step whose corners lie on one line to this sine of the angle at a corner is too thin to tell which
// way it turns (rounding turns it by about 1e-11 at the outlines' sizes).
constexpr double kThinStepTriangle = 1e-9;

// A triangle of a step of the profile at one height, as the sweep writes it, with its box.
struct FlatTriangle {
    Point2 p[3];
    double lo, hi, yLo, yHi;
};

// Whether two triangles lying in one plane meet other than in the corners they share: where they share a corner (as
// near as the sweep's merge), whether they overlap by more than that merge; where they share none, whether they come
// that near at all (a corner of one on a side of the other is a meeting the check of the solid counts).
bool flatTrianglesMeet(const FlatTriangle& s, const FlatTriangle& t) {
    auto near = [](const Point2& a, const Point2& b) {
        return std::fabs(a.x - b.x) < kSameCorner && std::fabs(a.y - b.y) < kSameCorner;
    };
    bool shared = false;
    for (const Point2& a : s.p)
        for (const Point2& b : t.p) shared = shared || near(a, b);
    // Apart across a side of a: the other wholly beyond it, by more than the merge where they share no corner.
    const double margin = shared ? kSameCorner : -kSameCorner;
    auto apart = [margin](const FlatTriangle& a, const FlatTriangle& b) {
        for (int k = 0; k < 3; ++k) {
            const Point2 &from = a.p[k], &to = a.p[k == 2 ? 0 : k + 1], &other = a.p[k == 0 ? 2 : k - 1];
            const Point2 side = to - from;
            const double length = side.length(), own = side.cross(other - from);
            bool beyond = true;
            for (int q = 0; q < 3 && beyond; ++q)
                beyond = (own > 0 ? side.cross(b.p[q] - from) : -side.cross(b.p[q] - from)) <= margin * length;
            if (beyond) return true;
        }
        return false;
    };
    return !apart(s, t) && !apart(t, s);
}

// Whether the profile's steps across the depth (bands between rings at one height: flat rings round the outline)
// lap over themselves. Where a repaired ring has collapsed a stem or a serif narrower than the step is wide, the
// step's band from either side of it reaches past the middle and the two lie on each other: flat on one another, they
// cross nothing the margin count sees, yet the walls reaching that height from above or below meet them. The bands of
// each height are taken together; triangles too thin to turn clearly (sides shorter than the merge of corners, or
// corners on one line to a billionth) are left out, as no fold of a step shows only in them. Two dimensions and
// boxes, no exact arithmetic: a cheap test of whether the margin-free count is needed.
bool flatBandsLap(const Array<Point2>& rings, const Array<double>& heights, int32_t n) {
    const int32_t m = heights.count();
    std::vector<FlatTriangle> tris;
    auto add = [&](const Point2& a, const Point2& b, const Point2& c) {
        const Point2 d1 = b - a, d2 = c - a;
        if (d1.lengthSquared() < kSameCorner * kSameCorner || d2.lengthSquared() < kSameCorner * kSameCorner ||
            (c - b).lengthSquared() < kSameCorner * kSameCorner)
            return;
        const double across = d1.cross(d2);
        if (across * across <= kThinStepTriangle * kThinStepTriangle * d1.lengthSquared() * d2.lengthSquared()) return;
        tris.push_back({{a, b, c},
                        std::min({a.x, b.x, c.x}),
                        std::max({a.x, b.x, c.x}),
                        std::min({a.y, b.y, c.y}),
                        std::max({a.y, b.y, c.y})});
    };
    for (int32_t j = 1; j < m;) {
        if (heights[j] != heights[j - 1]) {
            ++j;
            continue;
        }
        tris.clear();
        for (; j < m && heights[j] == heights[j - 1]; ++j) {
            const Point2* lower = rings.data() + static_cast<int64_t>(j - 1) * n;
            const Point2* upper = lower + n;
            for (int32_t i = 0; i < n; ++i) {
                const int32_t i1 = i + 1 == n ? 0 : i + 1;
                // The band's quad fanned from the upper ring's corner, as the sweep writes it.
                add(upper[i], upper[i1], lower[i1]);
                add(upper[i], lower[i1], lower[i]);
            }
        }
        std::sort(tris.begin(), tris.end(), [](const FlatTriangle& a, const FlatTriangle& b) { return a.lo < b.lo; });
        for (size_t a = 0; a < tris.size(); ++a)
            for (size_t b = a + 1; b < tris.size() && tris[b].lo <= tris[a].hi + kSameCorner; ++b)
                if (tris[b].yLo <= tris[a].yHi + kSameCorner && tris[a].yLo <= tris[b].yHi + kSameCorner &&
                    flatTrianglesMeet(tris[a], tris[b]))
                    return true;
    }
    return false;
}

// Whether a point of the complex mitre's rings (heights.count() rings of the outline P's points, ring j at the offset
// of profile point Q[j]) lies farther from its outline point than any mitre goes and its way there crosses a mate's
// outline: a run the offset collapsed across a stroke narrower than the bevel is deep, whose walls fan out through a
// counter. The loop's own walls may clear each other there, and its count alone never sees it; the points near
// their mitres stay beside their own outline, where that count looks.
bool ringsRunThroughMates(const Array<Point2>& P, const Array<Point2>& rings, const Array<Point2>& Q, double xs,
                          double depth, const SolidMates& mates) {
    const int32_t n = P.count();
    for (int32_t j = 0; j < Q.count(); ++j)
        if (waySentThroughMate(P, rings.data() + static_cast<int64_t>(j) * n, n, xs * Q[j].x * depth, mates))
            return true;
    return false;
}

// The heights of the caps a record's walls may pass through: the face's at 0 and the back's at -depth, those the object
// has.
struct CapPlanes {
    int32_t count = 0;
    double heights[2] = {};
};

// Whether the band between rings at heights a and b passes through the plane at height h, its rings on either side.
bool bandPassesHeight(double a, double b, double h) {
    return (a < h && b > h) || (a > h && b < h);
}

// Whether segments ab and cd cross, each one's ends lying clearly on either side of the other's line: by a margin far
// past the rounding of the products, so that a crossing found is one of the real segments.
bool segmentsCrossClearly(const Point2& a, const Point2& b, const Point2& c, const Point2& d) {
    const Point2 ab = b - a, cd = d - c;
    const double margin = 1e-9 * ab.length() * cd.length();
    const double sc = ab.cross(c - a), sd = ab.cross(d - a);
    if (!((sc > margin && sd < -margin) || (sc < -margin && sd > margin))) return false;
    const double sa = cd.cross(a - c), sb = cd.cross(b - c);
    return (sa > margin && sb < -margin) || (sa < -margin && sb > margin);
}

// Whether p lies inside the closed loop L (crossings of a ray to the right, odd).
bool insideLoop(const Point2& p, const Array<Point2>& L) {
    bool inside = false;
    const int32_t n = L.count();
    for (int32_t i = 0, k = n - 1; i < n; k = i++) {
        const Point2 &a = L[i], &b = L[k];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// How many places where a record's walls pass through the plane of a cap (heights.count() rings of n points, in turn,
// as the counts take them; only the rings of bands that pass through it are read) lie in the face, up to limit. The
// caps fill the face inside the outlines at the heights of the face (0) and the back (-depth): a wall that passes
// through the plane of one inside the face runs through the cap, though it may cross no other wall (a ring collapsed
// onto a point inside a stroke, under a profile that stands out in front of the face, fans its walls from the point
// down through the stroke's face). Each quad's walls are cut as the counts make them (its diagonal from the later
// ring's first point to the earlier ring's second), in two steps, and the cut of a band is one closed line: each step
// that clearly crosses an outline of the solid (the loop's own, P, or a mate's) runs into the face, and where none
// does, the whole cut lies on one side of them, in the face where a step of it does, at a point clear of every
// outline. That side is known only where the mates are given (every other loop of the solid).
int64_t wallsThroughCaps(const Array<Point2>& rings, const Array<double>& heights, int32_t n, const CapPlanes& caps,
                         const Array<Point2>& P, const SolidMates* mates, int64_t limit) {
    const int32_t m = heights.count();
    if (rings.count() < static_cast<int64_t>(n) * m || n < 3) return 0;
    Array<const Array<Point2>*> outlines(0, 4);
    if (P.count() >= 3) outlines.append(&P);
    if (mates != nullptr)
        for (const SolidMate& mate : *mates)
            if (mate.loop->count() >= 3) outlines.append(mate.loop);
    std::vector<SegmentGrid2> grids(static_cast<size_t>(outlines.count()));
    bool gridsBuilt = false;
    auto crossesOutline = [&](const Point2& a, const Point2& b) {
        const double lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
        const double yLo = std::min(a.y, b.y), yHi = std::max(a.y, b.y);
        for (int32_t k = 0; k < outlines.count(); ++k) {
            const Array<Point2>& L = *outlines[k];
            const int32_t count = L.count();
            const bool crosses = grids[static_cast<size_t>(k)].anyNear(lo, hi, yLo, yHi, [&](int32_t e) {
                return segmentsCrossClearly(a, b, L[e], L[e + 1 == count ? 0 : e + 1]);
            });
            if (crosses) return true;
        }
        return false;
    };
    // Clear of every outline by more than the sweep's merge of corners, and if so, whether inside an odd number of the
    // solid's loops.
    auto clearOf = [&](const Point2& p) {
        for (const Array<Point2>* L : outlines) {
            const int32_t count = L->count();
            for (int32_t e = 0; e < count; ++e)
                if (pointSegmentDistanceSquared(p, (*L)[e], (*L)[e + 1 == count ? 0 : e + 1]) <=
                    kSameCorner * kSameCorner)
                    return false;
        }
        return true;
    };
    auto inFace = [&](const Point2& p) {
        bool inside = false;
        for (const Array<Point2>* L : outlines)
            if (insideLoop(p, *L)) inside = !inside;
        return inside;
    };
    int64_t found = 0;
    for (int32_t c = 0; c < caps.count; ++c) {
        const double h = caps.heights[c];
        for (int32_t j = 1; j < m; ++j) {
            if (!bandPassesHeight(heights[j - 1], heights[j], h)) continue;
            if (!gridsBuilt)
                for (int32_t k = 0; k < outlines.count(); ++k) grids[static_cast<size_t>(k)].build(*outlines[k], false);
            gridsBuilt = true;
            const double below = heights[j - 1] - h, above = heights[j] - h;
            const double t = below / (below - above);
            const Point2* before = rings.data() + static_cast<int64_t>(j - 1) * n;
            const Point2* ring = before + n;
            auto cut = [&](const Point2& p, const Point2& q) { return p + (q - p) * t; };
            // The cut of quad i: s0 to s1 through its second wall, s1 to s2 through its first.
            Point2 s0, s1, s2;
            auto cutQuad = [&](int32_t i) {
                const int32_t i1 = i + 1 == n ? 0 : i + 1;
                s0 = cut(before[i], ring[i]);
                s1 = cut(before[i1], ring[i]);
                s2 = cut(before[i1], ring[i1]);
            };
            bool crossed = false;
            for (int32_t i = 0; i < n; ++i) {
                cutQuad(i);
                for (const bool step : {crossesOutline(s0, s1), crossesOutline(s1, s2)})
                    if (step) {
                        crossed = true;
                        if (++found >= limit) return found;
                    }
            }
            if (crossed || mates == nullptr) continue;
            // The side is read at the middle of a step of some length: a step of none is the cut of a wall between
            // two corners of one ring that coincide, a wall of no area (a ring collapsed onto a point has nothing
            // but such walls on its side of the band), which passes through nothing.
            for (int32_t i = 0; i < n; ++i) {
                cutQuad(i);
                const Point2 step = Point2::distanceSquared(s0, s1) > kSameCorner * kSameCorner   ? (s0 + s1) * 0.5
                                    : Point2::distanceSquared(s1, s2) > kSameCorner * kSameCorner ? (s1 + s2) * 0.5
                                                                                                  : Point2(NAN, NAN);
                if (std::isnan(step.x) || !clearOf(step)) continue;
                if (inFace(step)) {
                    found += n;
                    if (found >= limit) return found;
                }
                break;
            }
        }
    }
    return found;
}

// Whether a corner of some ring lies on a side of the same ring that does not end at it, as near as the sweep's merge
// of corners: a run collapsed onto the far side of a notch, whose walls meet the walls of that side along a line.
bool ringTouchesItself(const Array<Point2>& rings, int32_t m, int32_t n) {
    for (int32_t j = 0; j < m; ++j) {
        const Point2* ring = rings.data() + static_cast<int64_t>(j) * n;
        for (int32_t k = 0; k < n; ++k) {
            const Point2 &a = ring[k], &b = ring[k + 1 == n ? 0 : k + 1];
            const Point2 side = b - a;
            const double length2 = side.lengthSquared();
            if (length2 < kSameCorner * kSameCorner) continue;
            const double lo = std::min(a.x, b.x) - kSameCorner, hi = std::max(a.x, b.x) + kSameCorner;
            const double yLo = std::min(a.y, b.y) - kSameCorner, yHi = std::max(a.y, b.y) + kSameCorner;
            for (int32_t i = 0; i < n; ++i) {
                const Point2& p = ring[i];
                const bool atEnd = (std::fabs(p.x - a.x) < kSameCorner && std::fabs(p.y - a.y) < kSameCorner) ||
                                   (std::fabs(p.x - b.x) < kSameCorner && std::fabs(p.y - b.y) < kSameCorner);
                if (p.x < lo || p.x > hi || p.y < yLo || p.y > yHi || atEnd) continue;
                const double t = (p - a).dot(side) / length2;
                if (t <= 0 || t >= 1) continue;
                const double across = side.cross(p - a);
                if (across * across < kSameCorner * kSameCorner * length2) return true;
            }
        }
    }
    return false;
}

// Whether a record's rings (m rings of n points), repaired at the full width and clear of the count with its margin,
// may still have walls that meet: a ring running straight back along itself or a corner on a side of its own ring
// (walls flat on each other or touching along a line), or a spike a collapsed run left beside the point it closed
// onto, whose walls pass through the bands beside them a hair inside the margin (the serif of a bold "Y" under a
// star's overhang). Rings as the offset repaired them, with no alternative chosen, often run straight back along
// themselves where their walls meet nothing (a small piping round a bold italic "g"): only where a corner also lies
// on a side of the same ring do they fold (chosen false).
bool ringsMayFoldFlat(const Array<Point2>& rings, const Array<double>& heights, int32_t m, int32_t n, bool chosen) {
    const RingMarks marks = markRings(rings, heights, n);
    if (!chosen) return marks.touch && ringTouchesItself(rings, m, n);
    return marks.touch || marks.spike || ringTouchesItself(rings, m, n);
}

// A ring point moves from one ring to the next by its mitre's length times the step between their offsets, a few
// times the step at all but the sharpest corners, and a run's closing point moves as little; one that moves farther
// than this many times the step has jumped from one repair to another (a run collapsed at one offset, opened out at
// the next).
constexpr double kRepairJump = 8;

// Whether the band between rings j - 1 and j (n points each, at offsets step apart) joins rings whose points run
// together at different places, some point jumping between the two (kRepairJump): a run collapsed at one offset and
// opened out far from there at the next, across which the band may fold through or onto itself. A run that grows or
// shrinks by a point from ring to ring, as most do under a round bevel, keeps the band in the rings' shape.
bool bandRepairJumps(const Array<Point2>& rings, int32_t n, int32_t j, double step) {
    const Point2* lower = rings.data() + static_cast<int64_t>(j - 1) * n;
    const Point2* upper = lower + n;
    auto same = [](const Point2& a, const Point2& b) {
        return std::fabs(a.x - b.x) < kSameCorner && std::fabs(a.y - b.y) < kSameCorner;
    };
    bool differ = false;
    for (int32_t i = 0; i < n && !differ; ++i) {
        const int32_t i1 = i + 1 == n ? 0 : i + 1;
        differ = same(lower[i], lower[i1]) != same(upper[i], upper[i1]);
    }
    if (!differ) return false;
    const double far = kRepairJump * step;
    for (int32_t i = 0; i < n; ++i)
        if (Point2::distanceSquared(lower[i], upper[i]) > far * far) return true;
    return false;
}

// Whether some band between two rings at different heights (ring j at offset offsetOf(j)) jumps from one repair to
// another (bandRepairJumps): walls the margin-free count is to see, where the band folds flat onto itself.
template <typename OffsetOf>
bool ringsJumpBetweenRepairs(const Array<Point2>& rings, const Array<double>& heights, int32_t n, OffsetOf offsetOf) {
    for (int32_t j = 1; j < heights.count(); ++j)
        if (heights[j] != heights[j - 1] && bandRepairJumps(rings, n, j, std::fabs(offsetOf(j) - offsetOf(j - 1))))
            return true;
    return false;
}

// Whether some band between two rings at different heights (ring j at offset offsetOf(j)) jumps from one repair to
// another (bandRepairJumps) with a point that is a spike of one of its two rings: a run collapsed onto a point that
// the ring turns back sharply at (markRings), opened out far from there on the ring beside it. The band's walls on the
// spike's two sides then fold into each other beside the corner they share.
template <typename OffsetOf>
bool runJumpsFromSpike(const Array<Point2>& rings, const Array<double>& heights, int32_t n, OffsetOf offsetOf) {
    // Whether ring turns back sharply at its point i, the run of points on i's place taken as one point. A ring on two
    // places alone (a loop collapsed onto a hair) turns nowhere, as markRings finds.
    auto spikeAt = [&](const Point2* ring, int32_t i) {
        int32_t before = i == 0 ? n - 1 : i - 1, after = i + 1 == n ? 0 : i + 1;
        for (int32_t k = 0; k < n && sameCorner(ring[before], ring[i]); ++k) before = before == 0 ? n - 1 : before - 1;
        for (int32_t k = 0; k < n && sameCorner(ring[after], ring[i]); ++k) after = after + 1 == n ? 0 : after + 1;
        if (!turnsBackSharply(ring[i] - ring[before], ring[after] - ring[i])) return false;
        return std::any_of(ring, ring + n,
                           [&](const Point2& p) { return !sameCorner(p, ring[i]) && !sameCorner(p, ring[before]); });
    };
    for (int32_t j = 1; j < heights.count(); ++j) {
        if (heights[j] == heights[j - 1]) continue;
        const double step = std::fabs(offsetOf(j) - offsetOf(j - 1));
        if (!bandRepairJumps(rings, n, j, step)) continue;
        const Point2* lower = rings.data() + static_cast<int64_t>(j - 1) * n;
        const Point2* upper = lower + n;
        const double far = kRepairJump * step;
        for (int32_t i = 0; i < n; ++i)
            if (Point2::distanceSquared(lower[i], upper[i]) > far * far && (spikeAt(lower, i) || spikeAt(upper, i)))
                return true;
    }
    return false;
}

// Whether the walls of some band between two rings at different heights cross each other: where the offset collapses
// a run of points onto one at one ring's offset and not, or otherwise, at the next (a stroke narrower than a rim coming
// back in toward the back, the strokes of a bold "E" or "7"), the run opens out across the band and the band folds
// through itself, each ring on its own as the offset repairs it and no turn in depth near. Only bands that jump from
// one repair to another (bandRepairJumps) are counted, most bands of a repaired loop keeping the rings' shape. Each
// band is counted on its own, two rings at a time, its first crossing settling it: a count of all the rings' walls
// together would test the pairs of bands far apart, which cost more and say nothing about the fold of one. Ring j
// lies at offset xs * Q[j].x * depth.
bool bandFoldsThrough(const Array<Point2>& rings, const Array<double>& heights, int32_t n, const Array<Point2>& Q,
                      double xs, double depth) {
    const int32_t m = heights.count();
    Array<Point2> band(0, 20);
    Array<double> bandHeights(0, 2);
    for (int32_t j = 1; j < m; ++j) {
        if (heights[j] == heights[j - 1]) continue;
        if (!bandRepairJumps(rings, n, j, std::fabs(xs * depth * (Q[j].x - Q[j - 1].x)))) continue;
        const Point2* lower = rings.data() + static_cast<int64_t>(j - 1) * n;
        band.setCount(2 * n);
        std::memcpy(band.data(), lower, static_cast<size_t>(2 * n) * sizeof(Point2));
        bandHeights.setCount(2);
        bandHeights[0] = heights[j - 1];
        bandHeights[1] = heights[j];
        if (crossingWallPairs(band, bandHeights, n, 1) > 0) return true;
    }
    return false;
}

// Whether the walls of the two bands on either side of a turn in depth (a rim's front or back, where the profile comes
// back the way it went) cross each other. They lie at the same heights, on either side of the ring at the turn, and
// stay apart only where the rings beyond it lie outside it on both sides: a repair that collapses a run at one offset
// and not at the next folds a ring back across the ring at the turn, and the band beyond it runs through the band
// before it, while each ring on its own is as the offset repairs it. Only the rings at each turn and one on either side
// are counted: the bands farther from it lie apart in height or in plan, and a count of every wall of a rim's rings
// would near double the time of its build.
bool bandsCrossAtTurns(const Array<Point2>& rings, const Array<double>& heights, int32_t n) {
    const int32_t m = heights.count();
    Array<Point2> near(0, 20);
    Array<double> nearHeights(0, 8);
    int8_t dir = 0;
    for (int32_t j = 1, run = 0; j < m; ++j) {
        if (heights[j] == heights[j - 1]) continue;
        const int8_t next = heights[j] > heights[j - 1] ? 1 : -1;
        if (dir * next < 0) {
            // The turn's rings run .. j - 1 lie at one height: with the ring before them and ring j after.
            near.setCount(0);
            nearHeights.setCount(0);
            for (int32_t k = std::max(run - 1, 0); k <= j; ++k) {
                const int64_t at = near.count();
                near.setCount(static_cast<int32_t>(at + n));
                std::memcpy(near.data() + at, rings.data() + static_cast<int64_t>(k) * n,
                            static_cast<size_t>(n) * sizeof(Point2));
                nearHeights.append(heights[k]);
            }
            if (crossingWallPairs(near, nearHeights, n, 1) > 0) return true;
        }
        dir = next;
        run = j;
    }
    return false;
}

// A point stopped short of a channel's middle lies this fraction of its way from its outline point or less from the
// point stopped there from the other side: twice the stop's margin, with room for the ways' differing lengths.
constexpr double kAcrossMidline = 0.01;

// Whether a run of some ring collapsed onto one point lies a hair from the ring's next point beyond either end of it
// (nearer than kAcrossMidline of the way from the run's outline point there): a run collapsed onto the point stopped
// at a channel's middle from its far side, beside the point stopped there from its own. The walls fanning from the
// outline to the two points run through each other next to them, the hair between the points too narrow for the
// count's margin to see it. Runs of two points are the outline's doubled corners.
bool runCollapsedAcrossMidline(const Array<Point2>& P, const Array<Point2>& rings, int32_t m, int32_t n) {
    auto same = [](const Point2& a, const Point2& b) {
        return std::fabs(a.x - b.x) < kSameCorner && std::fabs(a.y - b.y) < kSameCorner;
    };
    for (int32_t j = 0; j < m; ++j) {
        const Point2* ring = rings.data() + static_cast<int64_t>(j) * n;
        // From a point apart from the one before it, so that no run reaches round past the start.
        int32_t start = 0;
        while (start < n && same(ring[start], ring[start == 0 ? n - 1 : start - 1])) ++start;
        if (start == n) continue;
        for (int32_t q = 0; q < n;) {
            const int32_t first = (start + q) % n;
            int32_t count = 1;
            while (q + count < n && same(ring[(first + count) % n], ring[first])) ++count;
            q += count;
            if (count < 3) continue;
            const Point2& c = ring[first];
            const int32_t last = (first + count - 1) % n, before = (first + n - 1) % n, after = (last + 1) % n;
            const double hairBefore = kAcrossMidline * Point2::distance(P[first], c),
                         hairAfter = kAcrossMidline * Point2::distance(P[last], c);
            if (Point2::distanceSquared(ring[before], c) < hairBefore * hairBefore ||
                Point2::distanceSquared(ring[after], c) < hairAfter * hairAfter)
                return true;
        }
    }
    return false;
}

// Whether a record's rings (m rings of n points of the outline P), made with these repairs, may have walls that meet
// where neither the marks of the rings nor the lap of their steps show it: points stopped short of a channel's middle
// end a hair from those stopped there from its other side (runCollapsedAcrossMidline).
bool mayMeetUnmarked(const Array<Point2>& P, const Array<Point2>& rings, int32_t m, int32_t n, uint8_t repairs) {
    return (repairs & (kStopAtMidline | kStopEveryPointAtMidline)) != 0 && runCollapsedAcrossMidline(P, rings, m, n);
}

// Whether two lists of rings hold the same points to the bit.
bool sameRings(const Array<Point2>& a, const Array<Point2>& b) {
    return a.count() == b.count() &&
           std::memcmp(a.data(), b.data(), static_cast<size_t>(a.count()) * sizeof(Point2)) == 0;
}

// The rings last made by repairsForCrossingWalls (in its scratch's rings), and with what: where they are the ones the
// sweep is to make, it takes them as they are instead of making each again (for the complex mitre, an offset each).
struct MadeRings {
    bool made = false;
    uint8_t repairs = 0;
    double widest = 0;
    // The repairs the offset saw at all (OutlineOffsetter::takeRepairsSeen): none where every ring is at its mitres.
    uint8_t seen = 0;
};

// matesFirst: the walls are counted with the mates' from the start, none of the shortcuts that keep a loop's rings
// uncounted taken (a loop no repair at the full width took clear of its mates' walls). caps: each place where the
// walls pass through a cap (wallsThroughCaps) counts as a crossing pair too (given with matesFirst, for a loop whose
// walls as chosen without them run through a cap).
template <typename MakeRing>
uint8_t repairsForCrossingWalls(OutlineOffsetter& offsetter, const Array<Point2>& P, const Array<Point2>& Q, double xs,
                                double depth, double largest, int32_t mitreMethod, Array<Point2>& fast,
                                bool& offsetRings, double& widest, MakeRing makeRing, const SolidMates* mates,
                                int32_t r, SweepScratch& scratch, MadeRings& last, bool matesFirst = false,
                                const CapPlanes* caps = nullptr) {
    last.made = false;
    last.seen = 0;
    const int32_t n = P.count(), m = Q.count();
    widest = kNoNarrowing;
    if (m < 2 || n < 3) return 0;
    offsetter.takeRepairsSeen();
    if (mitreMethod == 0) {
        offsetter.offset(P, largest, fast);
    } else {
        for (int32_t j = 0; j < m; ++j)
            if (xs * Q[j].x * depth > 0) offsetter.offset(P, xs * Q[j].x * depth, fast);
    }
    // The fast mitre's walls are counted wherever its widest ring was repaired at all: the stops of every point are
    // worth trying there too.
    uint8_t seen = offsetter.takeRepairsSeen();
    last.seen = seen;
    // Tried only where all else leaves the walls crossing (below): the other repairs' choice is made without it.
    const bool shrunkOutside = (seen & kKeepShrunkInside) != 0;
    seen &= static_cast<uint8_t>(~kKeepShrunkInside);
    if (mitreMethod == 0 && (seen & kRingRepaired) != 0) seen |= kStopEveryPointAtMidline;
    // The fast mitre's rings run straight from the outline to its widest ring, so a repaired widest ring can make them
    // cross where no alternative repair applies: the complex mitre's rings are the alternative then.
    const uint8_t alternatives =
        mitreMethod == 0 ? seen : static_cast<uint8_t>(seen & ~kRingRepaired);
    if (alternatives == 0 && (seen & kRingRepaired) == 0) return 0;
    Array<double>& heights = scratch.heights;
    heights.setCount(m);
    for (int32_t j = 0; j < m; ++j) heights[j] = -(depth * Q[j].y);
    // Made by makeRings below before any use.
    Array<Point2>& rings = scratch.rings;
    Array<Point2>& ring = scratch.wallRing;
    // An alternative that changes nothing on this loop (a stop at a channel's middle on top of every point's stop
    // there, folds joined where no run collapsed) makes the rings the count before it counted, bit for bit: its count
    // is that one, up to its own limit. The rings last counted are kept by trading them into counted as the next are
    // made (the rings made are the sweep's, which takes them as they are), and forgotten where the mates' rings change.
    struct RingsCounted {
        bool kept = false;
        double widest = 0;
        SettledCount count;
        // Whether these are the rings the whole count as made was kept for (asMade below).
        bool wholeAsMade = false;
    };
    RingsCounted inRings, inCounted;
    Array<Point2>& counted = scratch.countedRings;
    // Once the loop's own walls cross, the walls of its counters (or of its outline and the other counters) count
    // too: a repair that mends the loop's own walls by running them through another loop's would make the solid
    // worse. Loops whose own walls are clear keep their rings without making the mates' (most loops the offset flags).
    Array<Point2> mateRings(0, 20);
    Array<int32_t> mateCounts(0, 4);
    // The rings last made, and with what: counts of the same rings in turn make them once.
    // The offset rings made so far, by the repairs and the offset they were made with: a hold's halving makes the
    // rings inside each offset it tries as they were, and those are taken from here rather than offset again (an
    // offset's ring depends on nothing else).
    struct OffsetRing {
        uint8_t repairs;
        double offset;
        int64_t at;
    };
    std::vector<OffsetRing> offsetRingsMade;
    const RecordHold hold = recordHold(Q, xs, depth);
    Array<Point2> offsetRingPoints(0, 20);
    auto makeRings = [&](uint8_t repairs) {
        if (last.made && repairs == last.repairs && widest == last.widest) return;
        last.made = true;
        last.repairs = repairs;
        last.widest = widest;
        offsetRings = mitreMethod == 1 || (repairs & kOffsetRings) != 0;
        repairs &= static_cast<uint8_t>(~kOffsetRings);
        offsetter.setRepairs(repairs);
        if (inRings.kept) {
            std::swap(rings, counted);
            inCounted = inRings;
            inRings.kept = false;
        }
        // Rings offset one by one never read the fast mitre's widest ring: made there, it was an offset spent for
        // nothing, and one more ring in the engine's few kept ones, which the hold's steps come back to.
        if (mitreMethod == 0 && !offsetRings) offsetter.offset(P, heldOffset(largest, widest, hold), fast);
        rings.setCount(0);
        for (int32_t j = 0; j < m; ++j) {
            if (!offsetRings) {
                makeRing(j, ring);
                appendRing(rings, ring);
                continue;
            }
            // The offset makeRing gives ring j.
            const double offset = heldOffset(xs * Q[j].x * depth, widest, hold);
            const auto made = std::find_if(offsetRingsMade.begin(), offsetRingsMade.end(), [&](const OffsetRing& o) {
                return o.repairs == repairs && o.offset == offset;
            });
            if (made != offsetRingsMade.end()) {
                const int64_t at = rings.count();
                rings.setCount(static_cast<int32_t>(at + n));
                std::memcpy(rings.data() + at, offsetRingPoints.data() + made->at, static_cast<size_t>(n) * sizeof(Point2));
                continue;
            }
            makeRing(j, ring);
            if (ring.count() == n) {
                offsetRingsMade.push_back({repairs, offset, offsetRingPoints.count()});
                appendRing(offsetRingPoints, ring);
            }
            appendRing(rings, ring);
        }
        offsetter.setRepairs(0);
        offsetRings = mitreMethod == 1;
    };
    // The whole counts of the rings as made without repairs (as the mitre makes them, and the fast mitre's made as the
    // complex mitre makes them) are kept: the repairs tried after them change the rings only near what each repairs,
    // and a hold's narrowing only the rings past the offset it tries, so their counts test only the walls that differ.
    // Where the complex mitre's rings without repairs come out bit for bit as the fast mitre's made (the rings of a
    // straight bevel may), the whole count kept as made is theirs too, and the counts of the complex mitre's repairs
    // test their walls against it rather than against a second whole count of the same walls.
    WallCrossingBase asMade, asOffset;
    WallCrossingBase* offsetBase = &asOffset;
    // Rings held in to no offset at all are each the outline itself (a round bevel's end rings lie on it): walls
    // standing upright over an outline whose edges lie apart, away from the mates' walls, meet nowhere, and they are not
    // counted.
    auto heldApart = [&]() {
        return widest != kNoNarrowing && uprightWallsApart(rings, heights, n, mateRings, mateCounts);
    };
    // The rings past a hold's widest offset are all one ring, held in to it: their bands stand upright over it, and
    // where its walls are shown apart, a kept count does not sweep those bands' walls against each other.
    UprightRing heldRing;
    const std::function<bool(int32_t)> heldBandApart = [&](int32_t j) {
        return uprightBandApart(heldRing, rings, heights, n, mateRings, mateCounts, j);
    };
    // Rings that run straight back along themselves fold their walls flat onto each other, which the count passes
    // over as touching: they count as a crossing.
    // Where the first crossing settles a count (a hold's step, an alternative against one pair left), rings that fold
    // back settle it before their walls are counted.
    auto countCrossings = [&](uint8_t repairs, int64_t limit) -> int64_t {
        const bool foldsSettle = limit == 1;
        if (foldsSettle && ringsFoldBack(rings, heights, n)) return 1;
        WallCrossingBase& base = (repairs & kOffsetRings) != 0 ? *offsetBase : asMade;
        const bool bare = (repairs & ~kOffsetRings) == 0;
        int64_t pairs = 0;
        if (heldApart())
            pairs = 0;
        else if (widest == kNoNarrowing && bare && limit == std::numeric_limits<int64_t>::max())
            pairs = base.set(rings, heights, n, mateRings, mateCounts);
        else if (widest != kNoNarrowing && base.isSet())
            pairs = base.count(rings, limit, heldBandApart);
        else if (!bare && base.isSet())
            pairs = base.count(rings, limit);
        else if (mateCounts.count() > 0)
            pairs = crossingWallPairs(rings, heights, n, limit, mateRings, mateCounts);
        else if (widest == kNoNarrowing && bare && mates != nullptr && mates->count() > 0)
            // A crossing here has the mates' rings made and these walls counted whole with theirs: the count that
            // follows takes the walls and sorted spans made here.
            pairs = base.countOwn(rings, heights, n, limit);
        else
            pairs = crossingWallPairs(rings, heights, n, limit);
        if (caps != nullptr && pairs < limit)
            pairs += wallsThroughCaps(rings, heights, n, *caps, P, mates, limit - pairs);
        return pairs == 0 && !foldsSettle && ringsFoldBack(rings, heights, n) ? 1 : pairs;
    };
    // A count that keeps the whole count of the walls as made for later ones is always made.
    auto wallsCrossing = [&](uint8_t repairs, int64_t limit) -> int64_t {
        makeRings(repairs);
        const bool keepsWhole =
            widest == kNoNarrowing && (repairs & ~kOffsetRings) == 0 && limit == std::numeric_limits<int64_t>::max();
        if (!keepsWhole) {
            int64_t pairs = -1;
            if (inRings.kept && inRings.widest == widest)
                pairs = inRings.count.answer(limit);
            else if (inCounted.kept && inCounted.widest == widest && sameRings(counted, rings))
                pairs = inCounted.count.answer(limit);
            if (pairs >= 0) return pairs;
        } else if ((repairs & kOffsetRings) != 0 && inCounted.kept && inCounted.wholeAsMade &&
                   sameRings(counted, rings)) {
            offsetBase = &asMade;
            inRings = inCounted;
            return inCounted.count.pairs;
        }
        const int64_t pairs = countCrossings(repairs, limit);
        inRings = {true, widest, {pairs, limit}, keepsWhole && (repairs & kOffsetRings) == 0};
        return pairs;
    };
    // The mates' rings are made after the first count: a kept count without them no longer holds.
    auto forgetCounts = [&]() {
        asMade.clear();
        asOffset.clear();
        offsetBase = &asOffset;
        inRings.kept = false;
        inCounted.kept = false;
    };
    auto makeMateRings = [&]() {
        mateRingsOf(offsetter, *mates, r, Q, xs, depth, largest, mitreMethod, mateRings, mateCounts);
        forgetCounts();
    };
    auto foldsAsMade = [&]() {
        makeRings(0);
        return ringsFoldBack(rings, heights, n);
    };
    // A repaired ring that no alternative applies to is checked for folds, and further only where its rings show walls
    // that may touch, steps that lap over themselves, or a spike whose walls are then counted, or where the bands at a
    // turn in depth cross, or a band folds through itself: most such loops keep their rings uncounted.
    if (!matesFirst && alternatives == 0 && !foldsAsMade()) {
        const RingMarks marks = markRings(rings, heights, n);
        if (!marks.touch && !flatBandsLap(rings, heights, n) &&
            (!marks.spike || crossingWallPairs(rings, heights, n, 1) == 0) &&
            (hold.straightBack || !bandsCrossAtTurns(rings, heights, n)) &&
            !bandFoldsThrough(rings, heights, n, Q, xs, depth))
            return 0;
    }
    // The fast mitre's own rings lie on the ways from the outline to its widest ring: where their walls are shown apart
    // without counting and the rings do not fold, the loop keeps its rings, as a count of no crossings would leave
    // them.
    if (!matesFirst && mitreMethod == 0 && largest != 0) {
        Array<double> fractions(m, 20);
        fractions.setCount(m);
        for (int32_t j = 0; j < m; ++j) fractions[j] = xs * Q[j].x * depth / largest;
        if (fanWallsApart(P, fast, fractions, heights) && !foldsAsMade()) return 0;
    }
    // Where the mates will be counted, this count only says whether they must be: its first crossing settles it. Where
    // they are counted whatever it says, it is not made.
    const bool matesAtHand = mates != nullptr && mates->count() > 0;
    const bool matesCounted =
        matesAtHand && (matesFirst || (mitreMethod == 1 && (seen & kStopAtMidline) != 0));
    // The complex mitre's rings without repairs are counted whole where repairs follow them, so that theirs test
    // only the walls they change: the comparison with the fewest so far is the same either way.
    const bool repairsFollow =
        (seen & (kJoinFolds | kCollapseFromRunEnd | kStopAtMidline | kStopEveryPointAtMidline)) != 0;
    // Where the fast mitre's own rings have no alternative at the full width (the stops at a channel's middle are
    // offered to them only with the complex mitre's rings, below), their walls cross and repairs follow, the complex
    // mitre's rings are tried whatever the fast mitre's count: tried before it, they bound what it needs to say
    // (below), and the first count only says whether the walls cross at all. (Where the fast mitre's alternatives are
    // tried, one of them may clear and leave the complex mitre's rings untried, and they are tried against the whole
    // count of the rings as made.)
    const bool complexFirst = scratch.countShortcuts && mitreMethod == 0 && repairsFollow && !matesCounted &&
                              (seen & (kJoinFolds | kCollapseFromRunEnd)) == 0;
    int64_t fewest =
        matesCounted ? 0 : wallsCrossing(0, matesAtHand || complexFirst ? 1 : std::numeric_limits<int64_t>::max());
    const bool complexBefore = complexFirst && fewest > 0;
    // The rings made without repairs just above: whether their widest reaches a mate's.
    auto reachesMates = [&]() {
        if (!matesAtHand) return false;
        int32_t jWidest = 0;
        for (int32_t j = 1; j < m; ++j)
            if (std::fabs(Q[j].x) > std::fabs(Q[jWidest].x)) jWidest = j;
        const double offset = xs * Q[jWidest].x * depth;
        if (offset == 0 || rings.count() != static_cast<int64_t>(n) * m) return false;
        Array<Point2> widestRing(n, 20);
        copyRing(rings, static_cast<int64_t>(jWidest) * n, n, widestRing);
        return mayReachMates(offsetter, P, widestRing, offset, *mates);
    };
    // A run collapsed onto a point across a channel may send the loop's walls through its mates' walls only (a bowl's
    // outline round its counter): with that alternative at hand, the complex mitre's mates count even where the loop's
    // own walls clear, and so they do where its rings run far across the outline into a mate. (The fast mitre's mates
    // may still take the complex mitre's rings when they are swept: their walls as counted here are not yet the ones
    // they will have.)
    bool throughMates = false;
    if (!matesCounted && fewest == 0 && mitreMethod == 1 && matesAtHand && (seen & kStopAtMidline) == 0) {
        makeRings(0);
        throughMates = ringsRunThroughMates(P, rings, Q, xs, depth, *mates);
    }
    if (matesCounted || (matesAtHand && (fewest > 0 || throughMates || reachesMates()))) {
        makeMateRings();
        // Where the complex mitre's rings are tried first (below), these are counted with the mates after them.
        if (!complexBefore) fewest = wallsCrossing(0, std::numeric_limits<int64_t>::max());
    }
    // The fast mitre's loops are offered the stops at a channel's middle only with the complex mitre's rings: the
    // count of their own rings' walls differs from the mesh's in a few loops whose walls are clear, and the stops
    // would change those meshes for nothing.
    const bool midlineOffered = mitreMethod == 1;
    uint8_t best = 0;
    // The choice is the first of the rings tried, in their order, that leaves the fewest pairs: each is chosen where it
    // leaves fewer than every one before it. The fast mitre's rings as made come first in that order; tried last
    // instead, the others choose among themselves as they would after them, and the fast mitre's rings are chosen
    // over them where they leave as few pairs as the fewest the others leave. So they are counted only up to one pair
    // past that: a count that stops there leaves them unchosen as their whole count would, and one that stops below
    // is their whole count. Where the others clear, the fast mitre's walls cross (the loop's own count found a pair,
    // and the mates' count holds every pair of it), and they are not counted again.
    if (complexBefore) fewest = std::numeric_limits<int64_t>::max();
    // The loop's own alternatives are counted in their order. An alternative is chosen where it leaves fewer pairs
    // than the one chosen so far, or as few where it comes before it in the order (the rings as made come before them
    // all): each count's limit is the least number of pairs at which it is not chosen, so a count that stops there
    // leaves it unchosen as its whole count would, and one that stops below is its whole count. Where the rings as
    // made leave many pairs and the stops at a channel's middle are at hand, the stops mostly leave far fewer than the
    // alternatives before them, whose counts then run long for nothing: those are counted first only up to kFewPairs.
    // One that leaves fewer is its whole count, and the choice goes on from it as the order goes; one that stops there
    // leaves at least as many, and is counted again after the stops, in its place in the order, only where nothing has
    // left fewer (then it leaves more than the choice and is not chosen, whatever its place). The choice is the same
    // either way.
    static constexpr uint8_t kOwnRepairs[] = {kJoinFolds,
                                              kCollapseFromRunEnd,
                                              kJoinFolds | kCollapseFromRunEnd,
                                              kStopAtMidline,
                                              kStopAtMidline | kJoinFolds,
                                              kStopEveryPointAtMidline,
                                              kStopEveryPointAtMidline | kStopAtMidline};
    constexpr int32_t kOwnCount = static_cast<int32_t>(std::size(kOwnRepairs));
    constexpr int32_t kStopsFrom = 3;
    static_assert(kOwnRepairs[kStopsFrom] == kStopAtMidline);
    auto offered = [&](uint8_t repairs) {
        return (repairs & ~seen) == 0 &&
               ((repairs & (kStopAtMidline | kStopEveryPointAtMidline)) == 0 || midlineOffered);
    };
    // Where in the order the choice so far stands: -1 for the rings as made.
    int32_t bestAt = -1;
    // Counts alternative at up to most pairs at the most; whether it stopped there short of its limit.
    auto chooseFrom = [&](int32_t at, int64_t most) {
        const int64_t unchosen = at < bestAt ? fewest + 1 : fewest;
        const int64_t limit = std::min(unchosen, most);
        const int64_t pairs = wallsCrossing(kOwnRepairs[at], limit);
        if (pairs < limit) {
            fewest = pairs;
            best = kOwnRepairs[at];
            bestAt = at;
        }
        return pairs >= limit && limit < unchosen;
    };
    // The alternatives before the stops counted first up to kFewPairs, and which of them stopped there.
    int32_t countedFirst = 0;
    bool stoppedShort[kStopsFrom] = {};
    if (scratch.capsCountsBeforeStops && midlineOffered && (seen & (kStopAtMidline | kStopEveryPointAtMidline)) != 0 &&
        fewest > kFewPairs) {
        countedFirst = kStopsFrom;
        for (int32_t at = 0; at < kStopsFrom; ++at)
            if (fewest > 0 && offered(kOwnRepairs[at])) stoppedShort[at] = chooseFrom(at, kFewPairs);
    }
    // The fast mitre's own alternatives, where the complex mitre's rings as made follow them and are counted whole
    // unless one of them clears (repairs follow them): each is first only asked whether it clears, and where none
    // does, the complex mitre's rings as made are counted before them. Those come after them all in the order, so an
    // alternative that leaves more pairs than they do is passed over whatever its count: each is counted only up to
    // one pair past them, and where they clear, not again. The choice and its count are the ones the order makes.
    bool ownSettled = false;
    if (scratch.countShortcuts && mitreMethod == 0 && repairsFollow && !matesCounted && !complexBefore &&
        fewest > 0 && (seen & (kJoinFolds | kCollapseFromRunEnd)) != 0) {
        for (int32_t at = 0; at < kOwnCount && fewest > 0; ++at) {
            if (!offered(kOwnRepairs[at]) || wallsCrossing(kOwnRepairs[at], 1) > 0) continue;
            fewest = 0;
            best = kOwnRepairs[at];
            bestAt = at;
        }
        if (fewest > 0) {
            const int64_t asOffset = wallsCrossing(kOffsetRings, std::numeric_limits<int64_t>::max());
            for (int32_t at = 0; at < kOwnCount && asOffset > 0; ++at)
                if (offered(kOwnRepairs[at])) chooseFrom(at, asOffset + 1);
            if (asOffset < fewest) {
                fewest = asOffset;
                best = kOffsetRings;
            }
        }
        ownSettled = true;
    }
    for (int32_t t = 0; t < kOwnCount && !ownSettled; ++t) {
        const int32_t at = (countedFirst + t) % kOwnCount;
        if (at < countedFirst && (!stoppedShort[at] || fewest < kFewPairs)) continue;
        if (fewest == 0 && at > bestAt) continue;
        if (!offered(kOwnRepairs[at])) continue;
        chooseFrom(at, std::numeric_limits<int64_t>::max());
    }
    if (mitreMethod == 0)
        for (const uint8_t repairs : {uint8_t{0}, uint8_t{kJoinFolds}, uint8_t{kCollapseFromRunEnd},
                                      uint8_t{kJoinFolds | kCollapseFromRunEnd}, uint8_t{kStopAtMidline},
                                      uint8_t{kStopAtMidline | kJoinFolds}, uint8_t{kStopEveryPointAtMidline},
                                      uint8_t{kStopEveryPointAtMidline | kStopAtMidline}}) {
            if (fewest == 0) break;
            if ((repairs & ~seen) != 0 || (repairs == 0 && ownSettled)) continue;
            const int64_t pairs = wallsCrossing(
                repairs | kOffsetRings,
                repairs == 0 && repairsFollow ? std::numeric_limits<int64_t>::max() : fewest);
            if (pairs < fewest) {
                fewest = pairs;
                best = repairs | kOffsetRings;
            }
        }
    if (complexBefore && fewest > 0) {
        const int64_t pairs = wallsCrossing(0, fewest + 1);
        if (pairs <= fewest) {
            fewest = pairs;
            best = 0;
        }
    }
    // Where no repair clears the walls, the feature is narrower than the bevel is wide and the rings fold through it:
    // the record's rings are held within the widest offset (no less than its end rings', which meet the caps and the
    // other records) at which the walls clear, found by halving: the bevel grows only as wide as the feature lets it.
    const bool straightBack = hold.straightBack;
    // Whether the profile with its rings held within w runs straight back along itself somewhere: then its walls lie
    // flat on each other whatever the outline.
    auto profileFolds = [&](double w) {
        Point2 a, b;
        int32_t kept = 0;
        for (int32_t j = 0; j < m; ++j) {
            const Point2 c(heldOffset(xs * Q[j].x * depth, w, hold), Q[j].y);
            if (kept > 0 && c.x == b.x && c.y == b.y) continue;
            if (kept >= 2) {
                const Point2 d1 = b - a, d2 = c - b;
                if (d1.cross(d2) == 0 && d1.dot(d2) < 0) return true;
            }
            a = b;
            b = c;
            ++kept;
        }
        return false;
    };
    // Held within the widest offset between lo and hi at which clear(repairs) holds, found by halving from lo; where
    // lo does not clear, the rings stay as they were: held as an earlier count found them clear, where one did.
    auto holdBetween = [&](double lo, double hi, auto clear) {
        auto held = [&]() { return (straightBack || !profileFolds(widest)) && clear(best); };
        const double before = widest;
        widest = lo;
        if (!held()) {
            widest = before;
            return false;
        }
        for (int32_t step = 0; step < 8; ++step) {
            widest = (lo + hi) / 2;
            if (held())
                lo = widest;
            else
                hi = widest;
        }
        widest = lo;
        fewest = 0;
        return true;
    };
    // Clamped first, as wide as the walls let it and no narrower than the end rings' offset or a turn's; a record that
    // turns back and does not clear so, or has no room to be clamped (its widest point is where it turns, as every
    // corner of a star's overhang is), is squeezed, from an eighth of the way from its end rings' offset to its turn's.
    // Where even the eighth leaves walls crossing (the crotches of a bold serif face's "m" or "w" under a deep
    // overhang), it is squeezed from a sixty-fourth of the way, up to the eighth: tried only once the squeeze from the
    // eighth fails, so every loop that clears from there keeps its hold and its counts.
    auto holdWithin = [&](auto clear) {
        const double floor = std::max(hold.ends, hold.turn);
        if (hold.far > floor && holdBetween(floor, hold.far, clear)) return;
        if (straightBack || hold.turn <= hold.ends) return;
        const double eighth = hold.ends + (hold.turn - hold.ends) / 8;
        if (holdBetween(eighth, hold.turn, clear)) return;
        holdBetween(leastHold(hold), eighth, clear);
    };
    if (fewest > 0) holdWithin([&](uint8_t repairs) { return wallsCrossing(repairs, 1) == 0; });
    // Where the loop's own walls clear and only those of mates not swept yet cross them (a counter narrower than
    // the bevel is wide, whose rings reach through the stroke round it), neither loop clears held alone: the loop is
    // held with those mates' rings held within the same widest offset, and they count its rings as held on their
    // turn and hold themselves in as far as that needs.
    auto holdWithMates = [&](auto clear) {
        if (!matesAtHand || widest != kNoNarrowing) return;
        bool unswept = false;
        for (const SolidMate& mate : *mates) unswept = unswept || mate.repairs == nullptr || r >= mate.repairs->count();
        if (!unswept) return;
        holdWithin([&](uint8_t repairs) {
            mateRingsOf(offsetter, *mates, r, Q, xs, depth, largest, mitreMethod, mateRings, mateCounts, widest);
            forgetCounts();
            return clear(repairs);
        });
    };
    // The mates not swept yet are counted with their rings as made without repairs, and those of a counter narrower
    // than the bevel fold out through the outline's walls however far the loop is held in (the counter of an "A" at a
    // deep round bevel): no hold clears them, and the loop's own crossing walls were kept. Where its own walls still
    // cross, it is held in again against the mates swept already and the others held in as far as a hold ever takes
    // them: those count its walls as held when their turn comes and mend their own, which they cannot where its walls
    // run through theirs held in that far (a full pipe round a serif "e" whose stroke is narrower than the pipe, held
    // in against its own walls alone, ran through the counter's outline). What follows counts the mates swept
    // already alone, as before.
    if (fewest > 0 && widest == kNoNarrowing && mateCounts.count() > 0) {
        makeRings(best);
        SolidMates swept(0, 4);
        for (const SolidMate& mate : *mates)
            if (mate.repairs != nullptr && r < mate.repairs->count()) swept.append(mate);
        if (swept.count() < mates->count() && crossingWallPairs(rings, heights, n, 1) > 0) {
            mateRingsOf(offsetter, *mates, r, Q, xs, depth, largest, mitreMethod, mateRings, mateCounts,
                        leastHold(hold));
            forgetCounts();
            holdWithin([&](uint8_t repairs) { return wallsCrossing(repairs, 1) == 0; });
            mateRingsOf(offsetter, swept, r, Q, xs, depth, largest, mitreMethod, mateRings, mateCounts);
            forgetCounts();
        } else {
            holdWithMates([&](uint8_t repairs) { return wallsCrossing(repairs, 1) == 0; });
        }
    }
    // A ring shrunk to a point where a corner's mitre lies beyond the loop's far side (a loop narrower than twice the
    // bevel is wide, turned inside out) sends its walls across the loops beside it, and where no repair or hold above
    // cleared them, the point is kept on the loop's own side: at the full width, or held in as crossing rings are.
    if (fewest > 0 && widest == kNoNarrowing && shrunkOutside) {
        const uint8_t before = best;
        best = static_cast<uint8_t>(best | kKeepShrunkInside);
        if (wallsCrossing(best, 1) == 0)
            fewest = 0;
        else
            holdWithin([&](uint8_t repairs) { return wallsCrossing(repairs, 1) == 0; });
        if (fewest > 0) best = before;
    }
    // The count above has a margin, so that walls meeting in shared corners never count: walls folded flat onto another
    // band's, or touching them along a line, pass it, yet the solid's surface meets itself there as surely as where
    // they cross. Rings the count clears whose marks show walls that may touch, or whose steps lap over themselves,
    // are counted again without the margin, corners as near as the sweep's merge taken as one, and where they meet
    // they are held in as crossing rings are, till neither count finds a pair. Of the profiles that turn back in
    // depth only those held in are counted again: clamped at the turn, the step at their back may lap over itself in
    // a crotch narrower than the step is wide (the arch of an "n" under a deep piping). Counting every rim left at its
    // full width again would near double the time of its build.
    // A profile with a wide flat step at one height (a front bevel's back stepping in to the outline) whose ring the
    // offset repaired may fold in a crotch where neither the marks nor the lap of the steps show it: counted again
    // too, left at its full width or not. The sliver of a step where a round profile leaves its end is no such step,
    // and counting every round bevel's repaired rings again would slow them for nothing. The fold is that of rings
    // stopped at a channel's middle, whose step bands from both sides of the channel end on the same middle line and
    // meet along it: only rings made with a stop at the middle are counted again for the step alone. Rings repaired
    // otherwise (points pulled back, runs collapsed onto their own side) showed no walls meeting that their marks,
    // the lap of their steps or the ways sent far did not show, over every library edge on the lines of a dozen
    // faces at both depths; counting them all again, as every rim left at its full width with a flat step at its
    // back was, made those builds up to three times slower. Rings held in where some band jumps from one repair to
    // another (a run collapsed at one offset, opened out far away at the next) may fold that band flat onto itself,
    // the hold having stopped where it crosses no more, which neither the marks nor the lap of the steps show: counted
    // again too. Rings left at their full width jump so in many round bevels whose bands stay clear, and counting
    // them again made those builds a tenth slower.
    auto repairedIntoFlatStep = [&]() {
        if ((seen & kRingRepaired) == 0 || (best & (kStopAtMidline | kStopEveryPointAtMidline)) == 0) return false;
        double widestOffset = 0;
        for (int32_t j = 0; j < m; ++j) widestOffset = std::max(widestOffset, std::fabs(Q[j].x));
        for (int32_t j = 1; j < m; ++j)
            if (heights[j] == heights[j - 1] && std::fabs(Q[j].x - Q[j - 1].x) >= widestOffset / 4) return true;
        return false;
    };
    const bool held = straightBack || widest != kNoNarrowing;
    const bool flatStep = fewest == 0 && !held && repairedIntoFlatStep();
    // A repair at the full width that clears the count may still leave a ring running straight back along itself
    // where the rings beside it close the run to a point (a notch between strokes filled by a collapsed run): the
    // walls on both sides of it then lie flat on each other, which the margin passes over. Those rings are counted
    // again without it too, and only those: most repaired loops show no such fold. A ring the offset repaired with no
    // alternative chosen folds so as well (the complex mitre's rings of a bold "k" under a deep overhang), and the
    // walls of a spike a chosen repair leaves meet those beside them (ringsMayFoldFlat). Rings offset one by one whose
    // collapsed run is a spike's point on one ring and jumps far from there at the next fold the bands on the spike's
    // two sides into each other beside the corner they share (a notch between the bars of an oblique "#" closed by a
    // rim in front of the face, open again at its top), which the margin passes over: those are counted again too
    // (runJumpsFromSpike). Jumps alone, or spikes alone, or both at different places, are common where the walls stay
    // clear.
    bool foldedFlat = false;
    if (fewest == 0 && !held && !flatStep && (best != 0 || (seen & kRingRepaired) != 0)) {
        makeRings(best);
        foldedFlat = ringsMayFoldFlat(rings, heights, m, n, best != 0) ||
                     ((mitreMethod == 1 || (best & kOffsetRings) != 0) &&
                      runJumpsFromSpike(rings, heights, n, [&](int32_t j) {
                          return heldOffset(xs * Q[j].x * depth, widest, hold);
                      }));
    }
    // A profile that turns back in depth, left at its full width or held in, with its points stopped at a channel's
    // middle: the walls of the channel's two sides end on the middle line ring after ring, out past the turn and back
    // in, and in a narrow crotch under an overhang they touch along it (a bold serif face's "m" under a star's
    // overhang, the counter of an "@" under a halo, an italic "@" held in under it), where the margin passes over them
    // and no mark shows it. Counted again without it too: few loops are repaired so, and most profiles that turn back
    // never stop at the middle.
    const bool stoppedTurning = fewest == 0 && (best & (kStopAtMidline | kStopEveryPointAtMidline)) != 0;
    if (fewest == 0 && (held || flatStep || foldedFlat || stoppedTurning)) {
        // Between the hold's counts only the rings reaching past its widest offset move: each of its counts tests
        // only the walls they change against the walls of its last count that found none.
        WallMeetingMemory meetings;
        // Either count leaves out the walls the rings show clear of every other: a hold's step that keeps its walls
        // still makes and sweeps every wall it cannot show clear, and the walls it keeps are the fewer for it (made
        // and swept whole, a serif bold face's crotch took twice as long). Either keeps the walls of the last pair it
        // found meeting and tests those first: a hold's failing steps mostly fail where the last one did.
        auto wallsMeeting = [&](uint8_t repairs, WallMeetingMemory* kept) -> int64_t {
            makeRings(repairs);
            if (heldApart()) return 0;
            return kept != nullptr
                       ? meetingWallPairs(rings, heights, n, 1, mateRings, mateCounts, kSameCorner, *kept)
                       : meetingWallPairsSparingClear(rings, heights, n, 1, mateRings, mateCounts, kSameCorner,
                                                      meetings.met);
        };
        makeRings(best);
        const RingMarks marks = markRings(rings, heights, n);
        // The cheap tests first: the lap of the steps, and the ways sent far, are asked only where nothing before
        // them sends the rings to be counted anyway (the ways again below, where the count finds walls meeting).
        int8_t sentFarKnown = -1;
        auto sentFar = [&]() {
            if (sentFarKnown < 0)
                sentFarKnown = (seen & kRingRepaired) != 0 && ringsSentFar(P, rings, m, [&](int32_t j) {
                                   return heldOffset(xs * Q[j].x * depth, widest, hold);
                               });
            return sentFarKnown != 0;
        };
        const bool touching = foldedFlat || stoppedTurning || marks.touch || marks.spike || repairedIntoFlatStep() ||
                              sentFar() || flatBandsLap(rings, heights, n) || mayMeetUnmarked(P, rings, m, n, best) ||
                              (widest != kNoNarrowing && ringsJumpBetweenRepairs(rings, heights, n, [&](int32_t j) {
                                   return heldOffset(xs * Q[j].x * depth, widest, hold);
                               }));
        if (touching && matesAtHand && mateCounts.count() == 0) makeMateRings();
        if (touching && wallsMeeting(best, nullptr) > 0) {
            fewest = 1;
            auto clear = [&](uint8_t repairs) {
                return wallsCrossing(repairs, 1) == 0 && wallsMeeting(repairs, nullptr) == 0;
            };
            // Walls fanning far that only the margin-free count sees meeting may clear with another repair at the
            // full width, as crossing ones are tried before they are held in.
            if (!marks.touch && !marks.spike && sentFar())
                best = repairMeetingWalls(seen, mitreMethod, best, fewest, clear);
            if (fewest > 0) {
                // The hold's tries move only the rings past the offset tried: the walls kept from its last clear
                // count spare the pairs of walls that stayed put.
                holdWithin([&](uint8_t repairs) {
                    return wallsCrossing(repairs, 1) == 0 && wallsMeeting(repairs, &meetings) == 0;
                });
                holdWithMates(clear);
            }
        }
    }
    return best;
}

// The fast mitre's rings of a loop that repairsForCrossingWalls left as made, where the widest ring was repaired: its
// own walls may be shown apart, and are then never counted against its mates', yet a run collapsed across the outline
// sends the straight ways to the widest ring through a counter (the hole of an "@" at a deep bevel). The walls are
// counted with the mates' here, and only where they cross are the loop's rings made again, with the repair (or the
// complex mitre's rings) that leaves the fewest crossing pairs. Loops whose walls clear the mates' keep their rings.
template <typename MakeRing>
uint8_t repairsForCrossingMates(OutlineOffsetter& offsetter, const Array<Point2>& P, const Array<Point2>& Q, double xs,
                                double depth, double largest, Array<Point2>& fast, bool& offsetRings, MakeRing makeRing,
                                const SolidMates& mates, int32_t r, SweepScratch& scratch, bool& counted,
                                int64_t& pairsLeft) {
    counted = false;
    pairsLeft = 0;
    const int32_t n = P.count(), m = Q.count();
    if (m < 2 || n < 3 || largest == 0 || mates.count() == 0) return 0;
    offsetter.takeRepairsSeen();
    offsetter.offset(P, largest, fast);
    uint8_t seen = offsetter.takeRepairsSeen();
    if ((seen & kRingRepaired) == 0) return 0;
    // Only a point the repair sent far past where any mitre goes (a run collapsed onto a point across the outline) can
    // take the straight way to the widest ring through a counter, and only one whose way crosses a mate's outline
    // does; walls of points held near their mitres stay beside their own outline, where the loop's own count looks.
    if (!waySentThroughMate(P, fast.data(), fast.count(), largest, mates)) return 0;
    counted = true;
    seen |= kStopEveryPointAtMidline;
    Array<double>& heights = scratch.heights;
    heights.setCount(m);
    for (int32_t j = 0; j < m; ++j) heights[j] = -(depth * Q[j].y);
    Array<Point2>& rings = scratch.rings;
    Array<Point2>& ring = scratch.wallRing;
    Array<Point2> mateRings(0, 20);
    Array<int32_t> mateCounts(0, 4);
    mateRingsOf(offsetter, mates, r, Q, xs, depth, largest, 0, mateRings, mateCounts);
    auto wallsCrossing = [&](uint8_t repairs, int64_t limit) {
        offsetRings = (repairs & kOffsetRings) != 0;
        offsetter.setRepairs(static_cast<uint8_t>(repairs & ~kOffsetRings));
        offsetter.offset(P, largest, fast);
        rings.setCount(0);
        for (int32_t j = 0; j < m; ++j) {
            makeRing(j, ring);
            appendRing(rings, ring);
        }
        offsetter.setRepairs(0);
        offsetRings = false;
        return crossingWallPairs(rings, heights, n, limit, mateRings, mateCounts);
    };
    // Most such loops clear their mates: the first crossing found settles that, and only then are the pairs counted.
    if (wallsCrossing(0, 1) == 0) return 0;
    int64_t fewest = wallsCrossing(0, std::numeric_limits<int64_t>::max());
    uint8_t best = 0;
    for (const uint8_t offsetRingsToo : {uint8_t{0}, kOffsetRings})
        for (const uint8_t repairs : {uint8_t{0}, uint8_t{kJoinFolds}, uint8_t{kCollapseFromRunEnd},
                                      uint8_t{kJoinFolds | kCollapseFromRunEnd}, uint8_t{kStopAtMidline},
                                      uint8_t{kStopAtMidline | kJoinFolds}, uint8_t{kStopEveryPointAtMidline},
                                      uint8_t{kStopEveryPointAtMidline | kStopAtMidline}}) {
            if (fewest == 0) break;
            if ((repairs == 0 && offsetRingsToo == 0) || (repairs & ~seen) != 0) continue;
            const uint8_t tried = repairs | offsetRingsToo;
            const int64_t pairs = wallsCrossing(tried, fewest);
            if (pairs < fewest) {
                fewest = pairs;
                best = tried;
            }
        }
    pairsLeft = fewest;
    return best;
}

// How far a solid's widest ring is held in from one of another solid it would share corners with: the distance at
// which the loops count as touching, far above the merge of corners and far below any feature.
constexpr double kSolidsApart = kTouchDistance;

// Whether the widest ring of a record (n points, box its bounds) shares a wall's corners with the widest ring of the
// same record of a solid swept before, as near as the sweep's merge of corners: both ends of a step of it on both ends
// of a step of theirs (a ring edge of four faces), or, where held is set (the widest offset holds over rings beside
// each other, so the walls run straight back there), any corner on one of theirs (a band edge of four faces). Walls of
// separate solids that cross, or touch other than corner on corner, leave each solid closed on its own.
bool sharesWidestCorners(const Point2* ring, int32_t n, const Box2& box, int32_t record, bool held,
                         const SweptWidestRings& others) {
    std::vector<int32_t> order, matches, prevMatches, firstMatches;
    for (const SweptWidestRings::Ring& other : others.rings) {
        if (other.record != record || other.count < 3 || other.box.x.min > box.x.max + kSameCorner ||
            other.box.x.max < box.x.min - kSameCorner || other.box.y.min > box.y.max + kSameCorner ||
            other.box.y.max < box.y.min - kSameCorner)
            continue;
        const Point2* theirs = others.points.data() + other.start;
        const int32_t k = other.count;
        order.resize(static_cast<size_t>(k));
        for (int32_t i = 0; i < k; ++i) order[static_cast<size_t>(i)] = i;
        std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return theirs[a].x < theirs[b].x; });
        auto find = [&](const Point2& p, std::vector<int32_t>& out) {
            out.clear();
            auto it = std::lower_bound(order.begin(), order.end(), p.x - kSameCorner,
                                       [&](int32_t a, double x) { return theirs[a].x < x; });
            for (; it != order.end() && theirs[*it].x < p.x + kSameCorner; ++it)
                if (sameCorner(theirs[*it], p)) out.push_back(*it);
        };
        // Steps of one ring between corners on steps of the other: corners next to each other round it.
        auto stepShared = [&](const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
            for (const int32_t x : a)
                for (const int32_t y : b) {
                    const int32_t d = std::abs(x - y);
                    if (d == 1 || d == k - 1) return true;
                }
            return false;
        };
        for (int32_t i = 0; i < n; ++i) {
            find(ring[i], matches);
            if (held && !matches.empty()) return true;
            if (i == 0)
                firstMatches = matches;
            else if (!sameCorner(ring[i], ring[i - 1]) && stepShared(prevMatches, matches))
                return true;
            std::swap(prevMatches, matches);
        }
        if (n > 1 && !sameCorner(ring[n - 1], ring[0]) && stepShared(prevMatches, firstMatches)) return true;
    }
    return false;
}

// Whether a ring encloses nothing: its corners, steps of no length left out, run out and back along the same way (a
// counter the offset has closed, its sides collapsed onto a line between them, or onto lines branching from it). The
// bands on either side of such a ring fold onto each other at it, and an edge of it bounds four faces.
bool ringEnclosesNothing(const Point2* ring, int32_t n) {
    if (n < 2) return false;
    // Zero area first: a ring of any area turns off here at the cost of one pass. Taken about its first corner, so
    // that a glyph far along a line keeps the digits of its small rings.
    const Point2 o = ring[0];
    double area = 0, scale = 0;
    for (int32_t i = 2; i < n; ++i) {
        const double c = (ring[i - 1] - o).cross(ring[i] - o);
        area += c;
        scale += std::fabs(c);
    }
    if (std::fabs(area) > 1e-9 * scale) return false;
    // A walk over a tree and back: each step that returns to the corner before the last one cancels it, and the walk
    // ends where it began with nothing left.
    std::vector<Point2> way;
    way.push_back(ring[0]);
    int32_t corners = 1;
    for (int32_t i = 1; i <= n; ++i) {
        const Point2& p = ring[i < n ? i : 0];
        if (sameCorner(p, way.back())) continue;
        if (i < n) ++corners;
        if (way.size() >= 2 && sameCorner(way[way.size() - 2], p))
            way.pop_back();
        else
            way.push_back(p);
    }
    return corners >= 2 && way.size() == 1;
}

// A ring that encloses nothing, drawn onto the middle of its box: the bands on either side end in one point instead of
// folding onto each other along the ring's way, and bands between two such rings give no face at all.
void drawOntoOnePoint(Array<Point2>& ring) {
    Box2 box;
    for (const Point2& p : ring) box.extend(p);
    const Point2 middle((box.x.min + box.x.max) / 2, (box.y.min + box.y.max) / 2);
    for (Point2& p : ring) p = middle;
}

} // namespace

void sweepLoop(OutlineOffsetter& offsetter, const Array<Point2>& P, bool odd, const Array<SweepRecord>& records,
               double xs, const SweepParts& parts, PolyMesh& mesh, Box3* bounds, Array<Point2>* firstRing,
               const SolidMates* mates, Array<uint8_t>* chosenRepairs, Array<double>* chosenWidest,
               SweepScratch* scratch, SweptWidestRings* apart) {
    if (chosenRepairs != nullptr) chosenRepairs->setCount(0);
    if (chosenWidest != nullptr) chosenWidest->setCount(0);
    if (firstRing != nullptr) firstRing->setCount(0);
    const int32_t n = P.count();
    if (n == 0) return;
    // The box is gathered in a local copy, extended vertex by vertex in the order the vertices are written.
    Box3 box = bounds != nullptr ? *bounds : Box3();
    const double depth = parts.depth;
    CapPlanes caps;
    if ((parts.partMask & 1) != 0) caps.heights[caps.count++] = 0;
    if ((parts.partMask & 2) != 0) caps.heights[caps.count++] = -depth;
    SweepScratch ownScratch;
    SweepScratch& work = scratch != nullptr ? *scratch : ownScratch;
    Array<double>& u = work.u;
    // A loop of no length keeps u = 0 at every point.
    if (computeArcParams(P, u) != 0)
        for (double& x : u) x = 0;
    if (odd)
        for (double& x : u) x = 1 - x;
    // The seam closes u where the loop's own u runs to: 1 for loops whose u grows, 0 for mirrored ones.
    const double seamU = odd ? 0.0 : 1.0;

    // The outline's normals N = (n.x, n.y, 0); its tangents are T = (-n.y, n.x, 0).
    Array<Point2>& N2 = work.normals;
    closedOutlineNormals(P, N2);

    // The fast mitre's widest ring is made only for that method. The ring has room for one point more than the
    // loop: an assignment of the loop then copies into it, where one into a block just large enough takes a new one.
    Array<Point2>& ring = work.ring;
    Array<Point2>& fast = work.fast;
    ring.setCount(0);
    if (ring.capacity() < n + 1) ring.setCapacity(n + 1);
    // The steps of the curve's first ring (a closed curve's last band comes back to it), the ring before and this one.
    Array<uint8_t>&firstSteps = work.firstSteps, &prevSteps = work.prevSteps, &steps = work.steps;
    firstSteps.setCount(n);
    prevSteps.setCount(n);
    steps.setCount(n);
    for (const SweepRecord& rec : records) {
        const Array<Point2>& Q = rec.points;
        const int32_t m = Q.count();
        if (m == 0) {
            if (chosenRepairs != nullptr) chosenRepairs->append(0);
            if (chosenWidest != nullptr) chosenWidest->append(kNoNarrowing);
            continue;
        }
        Array<Point2>& tangents = work.tangents;
        tangents.setCount(m);
        for (int32_t j = 0; j < m; ++j) {
            Point2 d1 = j > 0 ? Q[j] - Q[j - 1] : Point2();
            Point2 d2 = j + 1 < m ? Q[j + 1] - Q[j] : Point2();
            if (d1.length() > kShortProfileSegment) d1 = d1 * (1.0 / d1.length());
            if (d2.length() > kShortProfileSegment) d2 = d2 * (1.0 / d2.length());
            tangents[j] = (d1 + d2).normalized();
        }
        double largest = 0;
        if (parts.mitreMethod == 0)
            for (int32_t j = 0; j < m; ++j) {
                const double off = xs * Q[j].x * depth;
                if (std::fabs(off) > std::fabs(largest)) largest = off;
            }
        // Ring j of the record, after the fast mitre's widest ring has been made. Loops whose walls cross with the
        // fast mitre's rings may take the complex mitre's instead (offsetRings).
        bool offsetRings = parts.mitreMethod == 1;
        double widest = kNoNarrowing;
        const RecordHold hold = recordHold(Q, xs, depth);
        auto makeRing = [&](int32_t j, Array<Point2>& out) {
            sweepRing(offsetter, P, fast, heldOffset(xs * Q[j].x * depth, widest, hold),
                      heldOffset(largest, widest, hold), offsetRings, out);
        };
        MadeRings made;
        uint8_t repairs =
            repairsForCrossingWalls(offsetter, P, Q, xs, depth, largest, parts.mitreMethod, fast, offsetRings, widest,
                                    makeRing, mates, static_cast<int32_t>(&rec - records.data()), work, made);
        // The mates' count makes rings of its own in the scratch: the rings the repair made are then no longer there.
        bool matesCounted = false;
        if (repairs == 0 && widest == kNoNarrowing && parts.mitreMethod == 0 && mates != nullptr) {
            int64_t pairsLeft = 0;
            repairs =
                repairsForCrossingMates(offsetter, P, Q, xs, depth, largest, fast, offsetRings, makeRing, *mates,
                                        static_cast<int32_t>(&rec - records.data()), work, matesCounted, pairsLeft);
            // No repair at the full width takes the walls clear of the mates' (a bay's collapse reaching across a
            // bar into the counter above it): the loop is repaired again as one whose own walls cross, counted with
            // its mates from the start, so that the complex mitre's rings and the hold are tried too.
            if (pairsLeft > 0) {
                offsetRings = false;
                repairs = repairsForCrossingWalls(offsetter, P, Q, xs, depth, largest, parts.mitreMethod, fast,
                                                  offsetRings, widest, makeRing, mates,
                                                  static_cast<int32_t>(&rec - records.data()), work, made, true);
                matesCounted = false;
            }
        }
        bool ringsMade = !matesCounted && made.made && made.repairs == repairs && made.widest == widest &&
                         work.rings.count() == static_cast<int64_t>(n) * m;
        // The counts compare walls with walls: walls that pass through the plane of a cap inside the face run through
        // the cap and may cross no wall. Where the rings as chosen do, the loop is repaired again with those places
        // counted as crossings, so that the repairs and the hold that clear them are tried too. Rings that keep clear
        // of the caps stay as chosen, and rings no repair touched are not looked at: at their mitres, outward from the
        // outline, they keep out of the face.
        if (made.seen != 0 && caps.count > 0) {
            Array<double>& heights = work.heights;
            heights.setCount(m);
            for (int32_t j = 0; j < m; ++j) heights[j] = -(depth * Q[j].y);
            // Whether ring j bounds a band that passes through a cap's plane: only those rings are read.
            Array<uint8_t> read(m, 20);
            read.setCount(m);
            for (int32_t j = 0; j < m; ++j) read[j] = 0;
            bool any = false;
            for (int32_t j = 1; j < m; ++j)
                for (int32_t c = 0; c < caps.count; ++c)
                    if (bandPassesHeight(heights[j - 1], heights[j], caps.heights[c])) {
                        read[j - 1] = read[j] = 1;
                        any = true;
                    }
            Array<Point2> chosen(0, 20);
            if (any && !ringsMade) {
                offsetRings = parts.mitreMethod == 1 || (repairs & kOffsetRings) != 0;
                offsetter.setRepairs(static_cast<uint8_t>(repairs & ~kOffsetRings));
                if (parts.mitreMethod == 0) offsetter.offset(P, heldOffset(largest, widest, hold), fast);
                chosen.setCount(static_cast<int32_t>(static_cast<int64_t>(n) * m));
                for (int32_t j = 0; j < m; ++j) {
                    if (read[j] == 0) continue;
                    makeRing(j, ring);
                    if (ring.count() == n)
                        std::memcpy(chosen.data() + static_cast<int64_t>(j) * n, ring.data(),
                                    static_cast<size_t>(n) * sizeof(Point2));
                }
                offsetter.setRepairs(0);
                offsetRings = parts.mitreMethod == 1;
            }
            if (any && wallsThroughCaps(ringsMade ? work.rings : chosen, heights, n, caps, P, mates, 1) > 0) {
                repairs = repairsForCrossingWalls(offsetter, P, Q, xs, depth, largest, parts.mitreMethod, fast,
                                                  offsetRings, widest, makeRing, mates,
                                                  static_cast<int32_t>(&rec - records.data()), work, made, true, &caps);
                offsetRings = parts.mitreMethod == 1;
                ringsMade = made.made && made.repairs == repairs && made.widest == widest &&
                            work.rings.count() == static_cast<int64_t>(n) * m;
            }
        }
        if (chosenRepairs != nullptr) chosenRepairs->append(repairs);
        if (chosenWidest != nullptr) chosenWidest->append(widest);
        if ((repairs & kOffsetRings) != 0) offsetRings = true;
        repairs &= static_cast<uint8_t>(~kOffsetRings);
        if (repairs != 0) offsetter.setRepairs(repairs);
        // The fast mitre's widest ring as the rings are to be made (not needed where they are made already).
        if (parts.mitreMethod == 0 && !ringsMade) offsetter.offset(P, heldOffset(largest, widest, hold), fast);
        // The ring at the record's widest outward offset, for the separate solids: where it would share corners with
        // the widest ring of one swept before, the record is held in a touch from it (not its end rings, which meet
        // the caps and the other records), and the ring as swept is kept for the solids after it.
        int32_t jWidest = -1;
        if (apart != nullptr) {
            for (int32_t j = 0; j < m; ++j)
                if (Q[j].x > 0 && (jWidest < 0 || Q[j].x > Q[jWidest].x)) jWidest = j;
            if (jWidest >= 0 && xs * Q[jWidest].x * depth != hold.far) jWidest = -1;
        }
        const int32_t record = static_cast<int32_t>(&rec - records.data());
        // Only solids whose rings may reach the others' are tested, and only where the record can be held in.
        const double within = std::min(widest, hold.far) - kSolidsApart;
        bool testWidest = false;
        if (jWidest >= 0 && apart->rings.count() > 0 && within > hold.ends) {
            const double reach = kFarFromMitre * hold.far + kSameCorner;
            Box2 near;
            for (const Point2& p : P) near.extend(p);
            for (const SweptWidestRings::Ring& other : apart->rings)
                testWidest = testWidest || (other.record == record && other.box.x.min <= near.x.max + reach &&
                                            other.box.x.max >= near.x.min - reach &&
                                            other.box.y.min <= near.y.max + reach &&
                                            other.box.y.max >= near.y.min - reach);
        }
        auto sharesCorners = [&](const Array<Point2>& w) {
            Box2 box;
            for (const Point2& p : w) box.extend(p);
            // The widest offset held down to another height (not only a crease repeated at one) runs walls straight
            // back there.
            bool held = false;
            for (int32_t j = jWidest + 1; !held && j < m && Q[j].x == Q[jWidest].x; ++j) held = Q[j].y != Q[jWidest].y;
            return sharesWidestCorners(w.data(), w.count(), box, record, held, *apart);
        };
        // Rings offset one by one are tested as the widest is made in its turn (offset out of turn, it costs the
        // offset what it keeps of the ring before), where holding it in leaves the rings before it as they were.
        bool testInTurn = testWidest && offsetRings && !ringsMade;
        for (int32_t j = 0; testInTurn && j < jWidest; ++j)
            testInTurn = heldOffset(xs * Q[j].x * depth, within, hold) == heldOffset(xs * Q[j].x * depth, widest, hold);
        if (testWidest && !testInTurn) {
            Array<Point2> widestRing(0, 20);
            if (ringsMade) {
                copyRing(work.rings, static_cast<int64_t>(jWidest) * n, n, widestRing);
            } else {
                makeRing(jWidest, widestRing);
            }
            if (sharesCorners(widestRing)) {
                widest = within;
                ringsMade = false;
                if (chosenWidest != nullptr) *chosenWidest->fromEnd(0) = widest;
                if (parts.mitreMethod == 0) offsetter.offset(P, heldOffset(largest, widest, hold), fast);
            }
        }
        // The fast mitre's rings run straight out to its widest ring. Where that ring encloses nothing, it is drawn
        // onto one point and the rings are made again toward it: each is then the outline shrunk toward the point,
        // whole, where the ways to the ring's line would turn some of its points past others.
        if (!offsetRings && parts.mitreMethod == 0) {
            const double far = heldOffset(largest, widest, hold);
            int32_t jFar = -1;
            for (int32_t j = 0; j < m && jFar < 0; ++j)
                if (heldOffset(xs * Q[j].x * depth, widest, hold) == far) jFar = j;
            if (jFar >= 0 && ringsMade) copyRing(work.rings, static_cast<int64_t>(jFar) * n, n, fast);
            if (jFar >= 0 && ringEnclosesNothing(fast.data(), n)) {
                drawOntoOnePoint(fast);
                ringsMade = false;
            }
        }
        const int32_t ringBase = mesh.vertexCount();
        for (int32_t j = 0; j < m; ++j) {
            const double z = -(depth * Q[j].y);
            const double v = rec.v[j];
            if (ringsMade) {
                copyRing(work.rings, static_cast<int64_t>(j) * n, n, ring);
            } else {
                makeRing(j, ring);
            }
            if (j == jWidest && testInTurn && sharesCorners(ring)) {
                widest = within;
                if (chosenWidest != nullptr) *chosenWidest->fromEnd(0) = widest;
                makeRing(j, ring);
            }
            // Only rings between the record's ends: its end rings meet the caps and the other records, which close
            // against them as they are.
            if (offsetRings && j > 0 && j + 1 < m && ringEnclosesNothing(ring.data(), n)) drawOntoOnePoint(ring);
            if (j == jWidest) {
                SweptWidestRings::Ring kept{record, apart->points.count(), n, Box2()};
                for (int32_t i = 0; i < n; ++i) kept.box.extend(ring[i]);
                appendRing(apart->points, ring);
                apart->rings.append(kept);
            }
            if (firstRing != nullptr && j == 0 && &rec == &records[0]) {
                firstRing->setCount(n);
                for (int32_t i = 0; i < n; ++i) (*firstRing)[i] = ring[i];
            }
            // K's z is the same round the ring; its product with zero is kept so that every bit is as before.
            const double s = xs * tangents[j].x;
            const double kz = tangents[j].y - s * 0.0;
            // The ring's entries are written in place: appended one by one, each paid the tables' growth checks.
            Vector3* positions = mesh.appendVertices(n);
            Vector3* normals = mesh.appendNormals(n);
            Vector3* uvs = mesh.appendUVs(n + 1);
            box.z.extend(z);
            std::swap(prevSteps, steps);
            writeRing(ring.data(), u.data(), N2.data(), n, z, v, s, kz, positions, normals, uvs, box,
                      j == 0 ? firstSteps.data() : steps.data());
            uvs[n] = Vector3(seamU, v, 0);
            if (j == 0) continue;
            const int32_t vc = mesh.vertexCount();
            const int32_t prevStart = vc - 2 * n;
            int32_t curStart = vc - n;
            if (j == m - 1) {
                // A closed profile curve that runs on smoothly through its start joins its last band onto the first
                // ring, so the surface has no seam of doubled vertices there.
                const Vector3 first = mesh.getVertex(ringBase), last = mesh.getVertex(curStart);
                const Vector3 startDir = (mesh.getVertex(ringBase + n) - first).normalized();
                const Vector3 endDir = (last - mesh.getVertex(prevStart)).normalized();
                if ((first - last).lengthSquared() < kClosedProfileGapSquared && startDir.dot(endDir) > 0.75)
                    curStart = ringBase;
            }
            addSweptBand(mesh, n, rec.materials[j - 1], prevStart, curStart,
                         j == 1 ? firstSteps.data() : prevSteps.data(),
                         curStart == ringBase ? firstSteps.data() : steps.data());
        }
        if (repairs != 0) offsetter.setRepairs(0);
    }
    if (bounds != nullptr) *bounds = box;
}

SweptLoops::SweptLoops(const PolyShape2& faceLoops) : shape(faceLoops) {
    shape.loopNesting(starts, depths);
}

SweptLoops::PassLoops& SweptLoops::passLoops(bool perimPass) {
    PassLoops& pass = perimPass ? perimLoops : holeLoops;
    if (pass.read) return pass;
    pass.read = true;
    Array<int32_t> ids(0, 100);
    for (int32_t l = 0; l < starts.count(); ++l) {
        if ((depths[l] == 0) != perimPass) continue;
        // Loops are read to their end whatever their length, and the shape's reader is left idle.
        shape.extractWholeLoopAt(starts[l], ids);
        Array<Point2>& P = pass.loops[pass.loops.appendNew()];
        P.setCount(ids.count());
        for (int32_t k = 0; k < ids.count(); ++k) P[k] = shape.vertex(ids[k]);
        pass.odd.append(depths[l] % 2 == 1);
        pass.depth.append(depths[l]);
        pass.mates.appendNew();
        pass.repairs.appendNew();
        pass.widest.appendNew();
        pass.corners += ids.count();
    }
    return pass;
}

namespace {

// The ridge is capped from its rings welded this near, as the build caps it.
constexpr double kRidgeWeld = 1e-9;

// Whether two corners of a solid's ridge rings (each ring's n points in turn, counts giving n) lie so near that the
// cap's convex pieces may take them as one: the fans pass over a corner that near one of their own, and a piece can
// then reach past it, leaving a step of a ring without a face. The two may be the ends of a short step, or corners of
// two rings (or two stretches of one) a hair apart: the ridge rings of a thin stroke's two sides.
constexpr size_t kCrowdedCell = 64;

bool ridgeCornersNear(const Array<Point2>& rings, const Array<int32_t>& counts) {
    // Corners by the cell of a grid as fine as the nearness they are tested for: only those of a cell and the cells
    // round it are compared.
    const double cell = std::sqrt(kFanCornerDistanceSquared);
    struct Corner {
        int64_t x, y;
        int32_t at;
    };
    std::vector<Corner> corners;
    int32_t total = 0;
    for (const int32_t n : counts) total += n;
    if (total > rings.count()) return false;
    corners.reserve(static_cast<size_t>(total));
    for (int32_t i = 0; i < total; ++i) {
        const Point2& p = rings[i];
        // A corner too far out to be given a cell (or not a number) is near no other the cap could take it for.
        if (!(std::fabs(p.x) < 1e12 && std::fabs(p.y) < 1e12)) continue;
        corners.push_back(
            {static_cast<int64_t>(std::floor(p.x / cell)), static_cast<int64_t>(std::floor(p.y / cell)), i});
    }
    auto before = [](const Corner& a, const Corner& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    std::sort(corners.begin(), corners.end(), before);
    // A cell crowded with corners (a ring collapsed onto a place, thousands of points on it) is taken as near rather
    // than compared pair by pair: the cap's own check answers for it.
    for (size_t a = 0, b = 0; a < corners.size(); a = b) {
        while (b < corners.size() && corners[b].x == corners[a].x && corners[b].y == corners[a].y) ++b;
        if (b - a > kCrowdedCell) return true;
    }
    for (const Corner& c : corners)
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) {
                const Corner key{c.x + dx, c.y + dy, 0};
                for (auto o = std::lower_bound(corners.begin(), corners.end(), key, before);
                     o != corners.end() && o->x == key.x && o->y == key.y; ++o) {
                    if (o->at <= c.at) continue;
                    const double d = Point2::distanceSquared(rings[c.at], rings[o->at]);
                    if (d > kRidgeWeld * kRidgeWeld && d < kFanCornerDistanceSquared) return true;
                }
            }
    return false;
}

// Whether the cap over the ridge's loops meets every step of them and nothing else at its rim: every edge the caps'
// pieces leave unpaired is a step of a ring, run the same way, and every step of a ring is such an edge. Where it is
// not, the chisel's walls end at an open rim.
bool capClosesLoops(const PolyShape2& ridge) {
    PolyShape2 loops(ridge);
    loops.weld(kRidgeWeld);
    PolyMesh cap;
    CapParts parts;
    parts.partMask = 1;
    addCaps(loops, 0, parts, cap);
    // The rings' steps count one way, the pieces' edges the other.
    RimTally tally;
    for (int32_t r = 0; r < loops.recordCount(); ++r)
        if (loops.isLive(r) && loops.isLive(loops.nextOf(r)))
            tally.add(loops.vertexIdOf(r), loops.vertexIdOf(loops.nextOf(r)), 1);
    for (int32_t k = 0; k < cap.polygonCount(); ++k) {
        const PolyMesh::Polygon& poly = cap.polygon(k);
        const int32_t c = poly.count();
        for (int32_t i = 0; i < c; ++i) tally.add(poly.vertexList()[i], poly.vertexList()[i + 1 < c ? i + 1 : 0], -1);
    }
    return tally.balanced();
}

// capClosesLoops over rings one after another, counts[i] points each.
bool capClosesRings(const Array<Point2>& rings, const Array<int32_t>& counts) {
    PolyShape2 loops;
    Array<Point2> ring(0, 20), noNormals(0, 4);
    int32_t at = 0;
    for (const int32_t n : counts) {
        copyRing(rings, at, n, ring);
        at += n;
        if (n >= 3) loops.addLoop(ring, noNormals);
    }
    return capClosesLoops(loops);
}

} // namespace

void SweptLoops::setPassRecords(const Array<SweepRecord>* perim, const Array<SweepRecord>* hole) {
    perimRecords = perim;
    holeRecords = hole;
}

void SweptLoops::findMates() {
    if (matesFound) return;
    matesFound = true;
    struct Entry {
        PassLoops* pass;
        int32_t k;
    };
    Array<Entry> all(0, 16);
    for (PassLoops* pass : {&passLoops(true), &passLoops(false)})
        for (int32_t k = 0; k < pass->loops.count(); ++k) all.append(Entry{pass, k});
    auto loopOf = [&](const Entry& e) -> const Array<Point2>& { return e.pass->loops[e.k]; };
    auto depthOf = [&](const Entry& e) { return e.pass->depth[e.k]; };
    // Each counter's outline: the loop one level out that holds its first point.
    Array<int32_t> parent(all.count(), 16);
    parent.setCount(all.count());
    for (int32_t a = 0; a < all.count(); ++a) {
        parent[a] = -1;
        if (depthOf(all[a]) % 2 == 0 || loopOf(all[a]).count() == 0) continue;
        for (int32_t b = 0; b < all.count() && parent[a] < 0; ++b)
            if (depthOf(all[b]) == depthOf(all[a]) - 1 && loopOf(all[b]).count() >= 3 &&
                insideLoop(loopOf(all[a])[0], loopOf(all[b])))
                parent[a] = b;
    }
    for (int32_t a = 0; a < all.count(); ++a)
        entries.append(LoopEntry{all[a].pass == &perimLoops, all[a].k, parent[a]});
    for (int32_t a = 0; a < all.count(); ++a) {
        // The solid's outline: the loop itself or its parent.
        const int32_t outline = depthOf(all[a]) % 2 == 0 ? a : parent[a];
        if (outline < 0) continue;
        SolidMates& mates = all[a].pass->mates[all[a].k];
        auto mateOf = [&](int32_t b) {
            return SolidMate{&loopOf(all[b]), &all[b].pass->repairs[all[b].k], &all[b].pass->widest[all[b].k]};
        };
        if (outline != a) mates.append(mateOf(outline));
        for (int32_t b = 0; b < all.count(); ++b)
            if (b != a && parent[b] == outline) mates.append(mateOf(b));
    }
}

bool SweptLoops::ridgeCapCloses(const Array<int32_t>& solid, const Array<SweepRecord>& records,
                                const SweepParts& parts) {
    // The ridge is the solid's first rings as the sweep makes them, so the loops are swept aside for it.
    PolyMesh aside;
    PolyShape2 ridge;
    Array<Point2> ring(0, 20), noNormals(0, 4);
    for (const int32_t e : solid) {
        const PassLoops& pass = entries[e].perim ? perimLoops : holeLoops;
        sweepLoop(offsetter_, pass.loops[entries[e].k], pass.odd[entries[e].k], records, parts.perimXScale, parts,
                  aside, nullptr, &ring, nullptr, nullptr, nullptr, &scratch_);
        if (ring.count() >= 3) ridge.addLoop(ring, noNormals);
    }
    return capClosesLoops(ridge);
}

bool SweptLoops::sweepChiseledSolids(const Array<SweepRecord>& perim, const Array<SweepRecord>& hole,
                                     const SweepParts& parts, PolyMesh& mesh, Box3* bounds, Array<PolyShape2>& ridges,
                                     Array<double>& heights) {
    if ((parts.partMask & 12) != 12 || parts.perimXScale != parts.holeXScale || perim.count() != 1 ||
        hole.count() != 1)
        return false;
    const Array<Point2>&a = perim[0].points, &b = hole[0].points;
    if (a.count() < 3 || a.count() != b.count()) return false;
    for (int32_t j = 0; j < a.count(); ++j)
        if (a[j].x != b[j].x || a[j].y != b[j].y) return false;
    findMates();
    const double xs = parts.perimXScale, depth = parts.depth;
    const int32_t m = a.count();
    // The record with its chisel (every point but the last, which runs straight back) scaled by t.
    auto scaled = [&](double t, Array<SweepRecord>& out) {
        out.setCount(1);
        out[0] = perim[0];
        for (int32_t j = 0; j + 1 < m; ++j) out[0].points[j] = perim[0].points[j] * t;
    };
    auto loopOf = [&](int32_t e) -> const Array<Point2>& {
        const PassLoops& pass = entries[e].perim ? perimLoops : holeLoops;
        return pass.loops[entries[e].k];
    };
    Array<SweepRecord> records(1, 4);
    Array<Point2> chisel(0, 20), own(0, 20), mateRings(0, 20);
    Array<int32_t> ownCount(0, 2), mateCounts(0, 4);
    Array<double> chiselHeights(0, 20);
    Array<int32_t> solid(0, 8);
    Array<Point2> ring(0, 20), noNormals(0, 4), tried(0, 20), ridgeAtT(0, 20);
    Array<int32_t> triedCounts(0, 4), ridgeCountsAtT(0, 4);
    for (int32_t o = 0; o < entries.count(); ++o) {
        if (entries[o].parent >= 0) continue;
        // A counter whose outline was not found is swept as a solid of its own.
        solid.setCount(0);
        solid.append(o);
        for (int32_t e = 0; e < entries.count(); ++e)
            if (entries[e].parent == o) solid.append(e);
        // Whether the walls of the solid's chisel, scaled by t, cross; tried its loops' ridge rings in turn (tried
        // counts the points of each).
        bool marginFree = false;
        auto clean = [&](double t) {
            tried.setCount(0);
            triedCounts.setCount(0);
            chisel.setCount(0);
            chiselHeights.setCount(0);
            for (int32_t j = 0; j + 1 < m; ++j) {
                chisel.append(perim[0].points[j] * t);
                chiselHeights.append(-(depth * chisel.fromEnd(0)->y));
            }
            double largest = 0;
            for (const Point2& q : chisel)
                if (std::fabs(xs * q.x * depth) > std::fabs(largest)) largest = xs * q.x * depth;
            for (int32_t i = 0; i < solid.count(); ++i) {
                SolidMates self, mates;
                self.append(SolidMate{&loopOf(solid[i]), nullptr});
                for (int32_t k = 0; k < solid.count(); ++k)
                    if (k != i) mates.append(SolidMate{&loopOf(solid[k]), nullptr});
                mateRingsOf(offsetter_, self, 0, chisel, xs, depth, largest, parts.mitreMethod, own, ownCount);
                tried.appendN(own.data(), ownCount[0]);
                triedCounts.append(ownCount[0]);
                mateRingsOf(offsetter_, mates, 0, chisel, xs, depth, largest, parts.mitreMethod, mateRings,
                            mateCounts);
                if (crossingWallPairs(own, chiselHeights, ownCount[0], 1, mateRings, mateCounts) > 0) return false;
                // The chisel's rings lie inside the outline, where the offset repairs nothing: a short edge between
                // two corners turned the same way comes out reversed, and its walls fold flat onto the band beside
                // it, which the count's margin passes over. Rings that turn back or touch so are counted again
                // without the margin, and so are all rings once the search holds to that count.
                const RingMarks marks = markRings(own, chiselHeights, ownCount[0]);
                if ((marks.touch || marks.spike || marginFree) &&
                    meetingWallPairs(own, chiselHeights, ownCount[0], 1, mateRings, mateCounts, kSameCorner) > 0)
                    return false;
            }
            return true;
        };
        double t = 1;
        // The ridge rings of the scale chosen, for the check of its cap below.
        auto keep = [&] {
            ridgeAtT = tried;
            ridgeCountsAtT = triedCounts;
        };
        // The largest of six halvings below hi that is clean (0 where none is).
        auto search = [&](double hi) {
            double lo = 0;
            for (int32_t step = 0; step < 6; ++step) {
                const double mid = (lo + hi) / 2;
                if (clean(mid)) {
                    lo = mid;
                    keep();
                } else {
                    hi = mid;
                }
            }
            return lo;
        };
        if (!clean(1)) {
            t = search(1);
        } else {
            keep();
        }
        // Thin strokes (a monospace face's): where the chisel's inset nears half a stroke's width, the walls of the
        // stroke's two sides may cross by less than the count's margin at the largest scale it passes. That scale is
        // counted once more without the margin, and where walls meet there the search runs again below it with
        // every step so counted. Only the scale found is so counted first: the count costs more, and a scale it
        // passes stands as the search found it.
        if (t > 0) {
            marginFree = true;
            if (!clean(t)) {
                t = search(t);
            } else {
                marginFree = false;
            }
        }
        // A ridge whose cap would leave a step of it open takes the chisel down the scales till one closes (or flat).
        // Only a ridge with corners the cap may take as one is checked (ridgeCornersNear), at the scale chosen: the
        // check costs more than the nearness. The rings tried stand for the swept ones; only where their cap fails is
        // the ridge swept aside to be sure.
        auto closes = [&](double at) {
            scaled(at, records);
            return ridgeCapCloses(solid, records, parts);
        };
        if (t > 0 && ridgeCornersNear(ridgeAtT, ridgeCountsAtT) && !capClosesRings(ridgeAtT, ridgeCountsAtT) &&
            !closes(t)) {
            double lower = t / 2;
            while (lower * 64 >= 1 && !(clean(lower) && (!ridgeCornersNear(tried, triedCounts) || closes(lower))))
                lower /= 2;
            t = lower * 64 >= 1 ? lower : 0;
        }
        scaled(t, records);
        PolyShape2& ridge = ridges[ridges.appendNew()];
        heights.append(-(depth * records[0].points[0].y));
        for (int32_t e : solid) {
            const PassLoops& pass = entries[e].perim ? perimLoops : holeLoops;
            sweepLoop(offsetter_, pass.loops[entries[e].k], pass.odd[entries[e].k], records, xs, parts, mesh, bounds,
                      &ring, nullptr, nullptr, nullptr, &scratch_);
            if (ring.count() >= 3) ridge.addLoop(ring, noNormals);
        }
    }
    return true;
}

void SweptLoops::passSize(bool perimPass, const Array<SweepRecord>& records, const SweepParts& parts, int64_t& vertices,
                          int64_t& uvs, int64_t& polygons) {
    vertices = uvs = polygons = 0;
    if ((parts.partMask & (perimPass ? 4 : 8)) == 0) return;
    const PassLoops& pass = passLoops(perimPass);
    int64_t ringPoints = 0, bands = 0;
    for (const SweepRecord& rec : records) {
        ringPoints += rec.points.count();
        if (rec.points.count() > 1) bands += rec.points.count() - 1;
    }
    vertices = pass.corners * ringPoints;
    uvs = vertices + static_cast<int64_t>(pass.loops.count()) * ringPoints;
    polygons = pass.corners * bands;
}

void SweptLoops::sweepPass(bool perimPass, const Array<SweepRecord>& records, const SweepParts& parts, PolyMesh& mesh,
                           Box3* bounds, PolyShape2* firstRings) {
    if ((parts.partMask & (perimPass ? 4 : 8)) == 0) return;
    // The mesh's tables are made large enough for all the pass's rings at once: grown ring by ring, they were copied
    // over and over. A build that has sized them for the whole mesh already finds the room there.
    int64_t vertices = 0, uvs = 0, polygons = 0;
    passSize(perimPass, records, parts, vertices, uvs, polygons);
    if (uvs <= std::numeric_limits<int32_t>::max())
        mesh.reserveMore(static_cast<int32_t>(vertices), static_cast<int32_t>(vertices), static_cast<int32_t>(uvs),
                         static_cast<int32_t>(polygons));
    // The mates' walls are those the other pass makes only when it sweeps the same profile at the same scale.
    bool samePasses = perimRecords != nullptr && holeRecords != nullptr && (parts.partMask & 12) == 12 &&
                      parts.perimXScale == parts.holeXScale && perimRecords->count() == holeRecords->count();
    for (int32_t r = 0; samePasses && r < perimRecords->count(); ++r) {
        const Array<Point2>&a = (*perimRecords)[r].points, &b = (*holeRecords)[r].points;
        samePasses = a.count() == b.count();
        for (int32_t j = 0; samePasses && j < a.count(); ++j) samePasses = a[j].x == b[j].x && a[j].y == b[j].y;
    }
    if (samePasses) findMates();
    PassLoops& pass = passLoops(perimPass);
    Array<Point2> ring(0, 20), noNormals(0, 4);
    // The outlines are the separate solids: each keeps clear of the widest rings of those swept before it.
    outlineRings_.clear();
    SweptWidestRings* apart = perimPass && pass.loops.count() > 1 ? &outlineRings_ : nullptr;
    for (int32_t k = 0; k < pass.loops.count(); ++k) {
        sweepLoop(offsetter_, pass.loops[k], pass.odd[k], records, perimPass ? parts.perimXScale : parts.holeXScale,
                  parts, mesh, bounds, firstRings != nullptr ? &ring : nullptr, samePasses ? &pass.mates[k] : nullptr,
                  &pass.repairs[k], &pass.widest[k], &scratch_, apart);
        if (firstRings != nullptr && ring.count() >= 3) firstRings->addLoop(ring, noNormals);
    }
}

} // namespace qx
