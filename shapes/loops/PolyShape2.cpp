#include "shapes/loops/PolyShape2.h"

#include "scene/core/Diagnostics.h"
#include "scene/core/LargeBlockAllocator.h"
#include "shapes/loops/ClosePairSweep.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace qx {

PolyShape2::PolyShape2() = default;

PolyShape2::PolyShape2(const PolyShape2& src) : precs(src.precs), vertices(src.vertices), normals(src.normals) {}

PolyShape2& PolyShape2::operator=(const PolyShape2& src) {
    if (this == &src) return *this;
    precs = src.precs;
    vertices = src.vertices;
    normals = src.normals;
    readerActive = false;
    readerCursor = 0;
    return *this;
}

PolyShape2::~PolyShape2() = default;

void PolyShape2::clear() {
    precs.setCount(0);
    vertices.setCount(0);
    normals.setCount(0);
    readerActive = false;
    readerCursor = 0;
}

int32_t PolyShape2::addLoop(const Array<Point2>& points, const Array<Point2>& pointNormals) {
    int32_t n = points.count();
    if (n == 0) return -1;
    int32_t base = precs.count();
    if (&points == &vertices || &points == &normals || &pointNormals == &vertices || &pointNormals == &normals) {
        // A loop read from this set's own tables: appended point by point, each copied before its table grows.
        for (int32_t i = 0; i < n; ++i) {
            int32_t v = vertices.append(points[i]);
            normals.append(i < pointNormals.count() ? pointNormals[i] : Point2());
            precs.append(Prec{v, base + i + 1});
        }
    } else {
        // The tables grow once for the whole loop and are written in place.
        const int32_t first = vertices.count(), firstNormal = normals.count();
        vertices.setCount(first + n);
        normals.setCount(firstNormal + n);
        precs.setCount(base + n);
        const int32_t given = std::min(n, pointNormals.count());
        for (int32_t i = 0; i < n; ++i) {
            vertices[first + i] = points[i];
            normals[firstNormal + i] = i < given ? pointNormals[i] : Point2();
            precs[base + i] = Prec{first + i, base + i + 1};
        }
    }
    precs[base + n - 1].next = base;
    return base + n - 1;
}

int32_t PolyShape2::appendInterpolated(int32_t va, int32_t vb, double t, const Point2& p) {
    int32_t v = vertices.append(p);
    if (!normals.isEmpty()) {
        Point2 na = va < normals.count() ? normals[va] : Point2();
        Point2 nb = vb < normals.count() ? normals[vb] : Point2();
        normals.append(na * (1 - t) + nb * t);
    }
    return v;
}

namespace {

// Welding at tolerance 0 joins the corners standing at exactly one place. Such places are classes: whatever order
// the pairs are met in, every record of a place ends on the place's smallest vertex index (the record holding it
// never changes, and each other record meets it once), and every pair counts once. Gathering the records by place
// gives the same result and count as the close-pair sweep, without its bands; the places are gathered in a hash
// table of their coordinates (0 and -0 taken as one, as they compare equal), in one pass instead of a sort. Places
// that are not finite are left to the sweep, whose answer for them this does not try to copy: false when any live
// corner is not finite.
bool weldSamePlaces(Array<Prec>& precs, const Array<Point2>& vertices, int64_t& pairs) {
    const int32_t n = precs.count();
    struct Place {
        uint64_t x, y;
        int32_t smallest; // -1: an empty slot
        int32_t count;
    };
    size_t size = 16;
    while (size < 2 * static_cast<size_t>(n)) size *= 2;
    // Filled afresh on every call either way; a long text's table is megabytes, whose blocks come from the store,
    // where the next build finds their pages ready.
    std::vector<Place, LargeBlockAllocator<Place>> table(size, Place{0, 0, -1, 0});
    std::vector<int32_t, LargeBlockAllocator<int32_t>> slotOf(static_cast<size_t>(n), -1);
    const size_t mask = size - 1;
    int64_t placePairs = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t v = precs[i].vertexID;
        if (v < 0) continue;
        const Point2& p = vertices[v];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        const double x = p.x + 0.0, y = p.y + 0.0;
        uint64_t bx, by;
        std::memcpy(&bx, &x, sizeof bx);
        std::memcpy(&by, &y, sizeof by);
        uint64_t h = bx * 0x9E3779B97F4A7C15ull ^ (by + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
        size_t slot = static_cast<size_t>(h ^ (h >> 31)) & mask;
        for (;; slot = (slot + 1) & mask) {
            Place& place = table[slot];
            if (place.smallest < 0) {
                place = Place{bx, by, v, 1};
                break;
            }
            if (place.x == bx && place.y == by) {
                place.smallest = std::min(place.smallest, v);
                placePairs += place.count++; // a pair with each corner already there
                break;
            }
        }
        slotOf[static_cast<size_t>(i)] = static_cast<int32_t>(slot);
    }
    pairs = placePairs;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t slot = slotOf[static_cast<size_t>(i)];
        if (slot >= 0 && table[static_cast<size_t>(slot)].count > 1)
            precs[i].vertexID = table[static_cast<size_t>(slot)].smallest;
    }
    return true;
}

} // namespace

void PolyShape2::weld(double tolerance) {
    int32_t n = precs.count();
    int32_t welded = 0;
    int64_t samePlacePairs = 0;
    if (tolerance == 0 && weldSamePlaces(precs, vertices, samePlacePairs)) {
        welded = static_cast<int32_t>(samePlacePairs);
    } else {
        // Pairs are looked for within the tolerance of where the corners stand now, across x and y alike.
        Array<Range> intervals(n, 20), yIntervals(n, 20);
        intervals.setCount(n);
        yIntervals.setCount(n);
        for (int32_t i = 0; i < n; ++i) {
            if (precs[i].vertexID < 0) {
                intervals[i] = yIntervals[i] = Range(1, -1);
            } else {
                const Point2& p = vertices[precs[i].vertexID];
                intervals[i] = Range(p.x - tolerance, p.x + tolerance);
                yIntervals[i] = Range(p.y - tolerance, p.y + tolerance);
            }
        }
        ClosePairSweep sweep;
        sweep.start(intervals, yIntervals);
        int32_t a, b;
        while (sweep.next(a, b)) {
            int32_t va = precs[a].vertexID, vb = precs[b].vertexID;
            if (Point2::distance(vertices[va], vertices[vb]) > tolerance) continue;
            // The larger index gives way, so a group of close vertices settles on its smallest index.
            if (va >= vb)
                precs[a].vertexID = vb;
            else
                precs[b].vertexID = va;
            ++welded;
        }
    }
    diagOut("%d prec's welded.\n", welded);

    for (;;) {
        int32_t removed = 0;
        for (int32_t i = 0; i < precs.count(); ++i) {
            while (precs[i].vertexID >= 0 && precs[i].next >= 0) {
                int32_t nx = precs[i].next;
                if (precs[nx].vertexID != precs[i].vertexID) break;
                precs[i].next = precs[nx].next;
                precs[nx].vertexID = -1;
                ++removed;
                if (precs[i].next == i) precs[i].vertexID = -1; // the loop collapsed to one corner
            }
        }
        diagOut("%d duplicate vertices.\n", removed);
        if (removed == 0) break;
    }
}

void PolyShape2::removeCollinear(double tolerance) {
    bool changed = true;
    while (changed) {
        changed = false;
        for (int32_t i = 0; i < precs.count(); ++i) {
            if (!isLive(i)) continue;
            int32_t j = precs[i].next;
            if (!isLive(j)) continue;
            int32_t k = precs[j].next;
            if (!isLive(k)) continue;
            Line2 line(vertexOf(i), vertexOf(k));
            if (!(std::fabs(line.signedDistance(vertexOf(j))) < tolerance)) continue;
            precs[i].next = k;
            precs[j] = Prec{-1, -1};
            if (precs[k].next == i) { // only two corners would remain
                precs[i] = Prec{-1, -1};
                precs[k] = Prec{-1, -1};
            }
            changed = true;
        }
    }
}

void PolyShape2::compact() {
    int32_t n = precs.count();
    Array<int32_t> map(n, 20);
    map.setCount(n);
    Array<Prec> kept(n, 20);
    for (int32_t i = 0; i < n; ++i) {
        if (isLive(i)) {
            map[i] = kept.append(precs[i]);
        } else {
            map[i] = -1;
        }
    }
    bool keepNormals = normals.count() == vertices.count();
    Array<Point2> newVertices(kept.count(), 20);
    Array<Point2> newNormals(keepNormals ? kept.count() : 0, 20);
    // Old vertex -> its newest copy; records that shared a vertex keep sharing the copy made for the last of them.
    Array<int32_t> vertexMap(vertices.count(), 20);
    vertexMap.setCount(vertices.count());
    for (int32_t& v : vertexMap) v = -1;
    for (const Prec& p : kept) {
        vertexMap[p.vertexID] = newVertices.append(vertices[p.vertexID]);
        if (keepNormals) newNormals.append(normals[p.vertexID]);
    }
    for (Prec& p : kept) {
        p.vertexID = vertexMap[p.vertexID];
        p.next = map[p.next];
    }
    precs = kept;
    vertices = newVertices;
    normals = newNormals;
    readerActive = false;
    readerCursor = 0;
}

int32_t PolyShape2::findPredecessor(int32_t b) const {
    for (int32_t i = 0; i < precs.count(); ++i)
        if (precs[i].vertexID >= 0 && precs[i].next == b) return i;
    return -1;
}

void PolyShape2::readRun(int32_t start, Array<int32_t>& out, int32_t maxCount) {
    out.clear();
    int32_t rec = start;
    for (int32_t k = 0; k < maxCount; ++k) {
        // A cut link ends the loop as a deleted record does.
        if (rec < 0 || rec >= precs.count() || precs[rec].vertexID == -1) {
            readerActive = false;
            return;
        }
        out.append(precs[rec].vertexID);
        precs[rec].vertexID = -1;
        rec = precs[rec].next;
    }
    readerCursor = rec;
    readerActive = true;
}

int32_t PolyShape2::extractLoop(Array<int32_t>& out, int32_t maxCount) {
    int32_t start = readerCursor;
    if (!readerActive) {
        start = -1;
        for (int32_t i = 0; i < precs.count(); ++i) {
            if (precs[i].vertexID != -1) {
                start = i;
                break;
            }
        }
        // Nothing is left: out holds no run, not the last one read.
        if (start < 0) {
            out.clear();
            return 0;
        }
    }
    readRun(start, out, maxCount);
    return 1;
}

void PolyShape2::extractLoopAt(int32_t start, Array<int32_t>& out, int32_t maxCount) {
    readRun(start, out, maxCount);
}

void PolyShape2::extractWholeLoopAt(int32_t start, Array<int32_t>& out) {
    readRun(start, out, std::numeric_limits<int32_t>::max());
    readerActive = false;
}

PolyShape2 shapeOfRings(const Rings2& rings) {
    PolyShape2 shape;
    const Array<Point2> noNormals(0, 1);
    for (const Ring2& ring : rings) shape.addLoop(ring, noNormals);
    return shape;
}

Rings2 ringsOf(const PolyShape2& loops) {
    Rings2 rings(0, 10);
    const int32_t n = loops.recordCount();
    Array<uint8_t> visited(n, 20);
    visited.setCount(n);
    for (uint8_t& v : visited) v = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (visited[i] || !loops.isLive(i)) continue;
        Ring2& ring = rings[rings.appendNew()];
        for (int32_t rec = i; rec >= 0 && rec < n && !visited[rec] && loops.vertexIdOf(rec) >= 0;
             rec = loops.nextOf(rec)) {
            visited[rec] = 1;
            ring.append(loops.vertexOf(rec));
        }
    }
    return rings;
}

} // namespace qx
