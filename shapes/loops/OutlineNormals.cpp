#include "shapes/loops/OutlineNormals.h"

#include "shapes/loops/PolyShape2.h"

#include <cmath>

namespace qx {

// An edge shorter than this has no direction of its own: it is not scaled to unit length when normals are averaged,
// and a tip whose last edge is this short is a doubled spike.
constexpr double kShortEdgeLength = 0.001;

int32_t PointLoops::fromShape(const PolyShape2& shape) {
    loops.clear();
    int32_t n = shape.recordCount();
    Array<uint8_t> visited(n, 20);
    visited.setCount(n);
    for (uint8_t& v : visited) v = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (visited[i]) continue;
        visited[i] = 1;
        if (!shape.isLive(i)) continue;
        Array<Point2> loop(0, 20);
        loop.append(shape.vertexOf(i));
        int32_t rec = shape.nextOf(i);
        while (rec >= 0 && rec < n && !visited[rec]) {
            if (shape.vertexIdOf(rec) < 0) return -1;
            loop.append(shape.vertexOf(rec));
            visited[rec] = 1;
            rec = shape.nextOf(rec);
        }
        loops.append(loop);
    }
    return 0;
}

void PointLoops::fillShape(PolyShape2& shape) const {
    shape.clear();
    Array<Point2> normals(0, 20);
    for (const Array<Point2>& loop : loops) {
        computeLoopNormals(loop, normals);
        shape.addLoop(loop, normals);
    }
}

void computeLoopNormals(const Array<Point2>& p, Array<Point2>& normals) {
    int32_t n = p.count();
    normals.setCount(n);
    for (int32_t i = 0; i < n; ++i) {
        Point2 e1 = p[i] - p[(i + n - 1) % n];
        Point2 e2 = p[(i + 1) % n] - p[i];
        // A very short edge is used unscaled, so it barely sways the direction of its neighbour.
        double l1 = e1.length(), l2 = e2.length();
        if (l1 > kShortEdgeLength) e1 = e1 * (1 / l1);
        if (l2 > kShortEdgeLength) e2 = e2 * (1 / l2);
        Point2 s = (e1 + e2).normalized();
        normals[i] = Point2(s.y, -s.x);
    }
}

bool isSpike(const Array<Point2>& loop, const Array<int32_t>& flags, int32_t i, double cosLimit, double cutBack,
             Point2* P1, Point2* P2) {
    int32_t n = loop.count();
    if (n < 4) return false;
    int32_t a = i % n, b = (a + 1) % n;
    if (flags[a] || flags[b]) return false;
    if (Point2::distance(loop[a], loop[b]) > kShortEdgeLength) return false;
    int32_t p = (a + n - 1) % n;
    while (flags[p]) {
        if (p == b) return false;
        p = (p + n - 1) % n;
    }
    if (p == b || p == a) return false;
    int32_t q = (b + 1) % n;
    while (flags[q]) {
        if (q == a) return false;
        q = (q + 1) % n;
    }
    if (q == a || q == p || q == b) return false;
    Point2 u = loop[a] - loop[p];
    Point2 w = loop[q] - loop[b];
    double lu = u.length(), lw = w.length();
    if (lu == 0 || lw == 0) return false;
    if (u.cross(w) < 0) return false;
    if (!(-u.dot(w) / (lu * lw) >= cosLimit)) return false;
    if (P1 && P2) {
        *P1 = loop[a] - u * (cutBack / lu);
        *P2 = loop[a] + w * (cutBack / lw);
    }
    return true;
}

void PolyShape2::treatSpikes(double angle, double cutBack) {
    double cosLimit = std::cos(angle * 0.01745329278);
    PointLoops pl;
    pl.fromShape(*this); // on a damaged loop, go on with the loops read so far

    Array<int32_t> flags(0, 20);
    Array<Array<Point2>> kept(0, 10);
    for (const Array<Point2>& loop : pl.loops) {
        int32_t n = loop.count();
        flags.setCount(n);
        for (int32_t& f : flags) f = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (!isSpike(loop, flags, i, cosLimit, 0)) continue;
            // Points crowding round the tip would leave a ragged cut; they go.
            const Point2& tip = loop[i];
            int32_t after = (i + 1) % n;
            for (int32_t j = (i + n - 1) % n; j != after; j = (j + n - 1) % n) {
                if (Point2::distanceSquared(loop[j], tip) > 0.0625) break;
                flags[j] = 1;
            }
            for (int32_t j = (i + 2) % n; j != i; j = (j + 1) % n) {
                if (Point2::distanceSquared(loop[j], tip) > 0.0625) break;
                flags[j] = 1;
            }
        }
        Array<Point2> thinned(0, 20);
        for (int32_t i = 0; i < n; ++i)
            if (!flags[i]) thinned.append(loop[i]);
        if (thinned.count() >= 3) kept.append(thinned);
    }

    for (Array<Point2>& loop : kept) {
        int32_t n = loop.count();
        flags.setCount(n);
        for (int32_t& f : flags) f = 0;
        bool lastPairIsSpike = isSpike(loop, flags, n - 1, cosLimit, cutBack);
        Array<Point2> cut(0, 20);
        for (int32_t i = 0; i < n; ++i) {
            Point2 P1, P2;
            if (isSpike(loop, flags, i, cosLimit, cutBack, &P1, &P2)) {
                // Each cut point twice, so that the cut is a short flat edge between two doubled corners.
                cut.append(P1);
                cut.append(P1);
                cut.append(P2);
                cut.append(P2);
                ++i;
            } else if (!(i == 0 && lastPairIsSpike)) {
                cut.append(loop[i]);
            }
        }
        loop = cut;
    }

    PointLoops rebuilt;
    rebuilt.loops = kept;
    rebuilt.fillShape(*this);
}

} // namespace qx
