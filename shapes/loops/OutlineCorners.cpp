#include "shapes/loops/OutlineOffsetWork.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qx {

namespace {

// A turn of more than this (30 degrees) either way is sharp.
constexpr double kSharpTurn = 0.5235987833;

// Whether the turn from unit direction a to b, with c = a x b and dd = a . b, is sharp: -1 to the right (atan2(c, dd)
// below -kSharpTurn), 1 to the left (above kSharpTurn), 0 neither. Away from the threshold the products decide, with
// a margin far past the rounding of the angle; near it, and for zeros and numbers that are not finite, the angle
// itself does (always, when quick is false).
int8_t sharpTurnOf(double c, double dd, bool quick) {
    static const double tanSharp = std::tan(kSharpTurn);
    if (quick && std::isfinite(c) && std::isfinite(dd)) {
        // In front (dd > 0) the angle's tangent is c / dd.
        if (dd >= 1e-300) {
            const double limit = dd * tanSharp;
            if (std::fabs(c) < limit * (1 - 1e-6)) return 0;
            if (std::fabs(c) > limit * (1 + 1e-6)) return c > 0 ? 1 : -1;
        } else if (dd < 0 && c != 0) {
            // Turned back by more than a right angle.
            return c > 0 ? 1 : -1;
        }
    }
    const double turn = std::atan2(c, dd);
    return turn < -kSharpTurn ? -1 : turn > kSharpTurn ? 1 : 0;
}

// Twice the signed area of the closed outline: positive counter-clockwise.
double doubleArea(const Array<Point2>& P) {
    double a = 0;
    const int32_t n = P.count();
    for (int32_t i = 0; i < n; ++i) a += P[i].cross(P[wrap(i + 1, n)]);
    return a;
}

} // namespace

void OutlineCorners::prepare(const Array<Point2>& P, bool withShortcuts, uint64_t outlineStamp) {
    const int32_t n = P.count();
    shortcuts = withShortcuts;
    ringsKept = 0;
    markedKept = 0;
    unjoinedKept = 0;
    stamp = outlineStamp;
    clearanceReady = false;
    clearanceBasics = false;
    farReady = false;
    outline.setCount(0);
    sizeForFill(lines, n);
    sizeForFill(prev, n);
    sizeForFill(next, n);
    sizeForFill(a, n);
    sizeForFill(b, n);
    sizeForFill(sharp, n);
    sizeForFill(mitreRight, n);
    sizeForFill(mitreLeft, n);
    sizeForFill(edgeRows, 3 * n);
    sizeForFill(edgeBoxes, 4 * n);
    sizeForFill(unit, n);
    sizeForFill(mitreRows, kMitreRows * n);
    unmitredRight.setCount(0);
    unmitredLeft.setCount(0);
    // Every table through a local: the byte stores below may alias anything, and would otherwise make each point
    // load the tables again.
    const Point2* const p = P.data();
    Line2* const line = lines.data();
    Point2* const u = unit.data();
    double* const rowX = edgeRows.data();
    double* const rowY = rowX + n;
    double* const rowQ = rowY + n;
    double* const box = edgeBoxes.data();
    for (int32_t e = 0; e < n; ++e) {
        // Line2's line and the edge's unit direction, written out to share the one root: Line2 normalises the
        // quarter-turned direction, whose squared length is the direction's to the bit, and the unit direction
        // scales by the same reciprocal.
        const Point2& from = p[e];
        const Point2& to = p[e + 1 == n ? 0 : e + 1];
        Line2& l = line[e];
        l.origin = from;
        l.direction = to - from;
        const double x = l.direction.x, y = l.direction.y;
        const double dd = x * x + y * y;
        if (dd > 1e-5) {
            const double s = 1.0 / std::sqrt(dd);
            l.normal = Point2(s * -y, s * x);
            u[e] = Point2(s * x, s * y);
        } else {
            l.normal = Point2(1, 0);
            u[e] = l.direction.normalized();
        }
        l.offset = -l.normal.dot(l.origin);
        rowX[e] = x;
        rowY[e] = y;
        rowQ[e] = dd;
        box[4 * e] = std::min(from.x, to.x);
        box[4 * e + 1] = std::max(from.x, to.x);
        box[4 * e + 2] = std::min(from.y, to.y);
        box[4 * e + 3] = std::max(from.y, to.y);
    }
    int32_t* const prevOf = prev.data();
    int32_t* const nextOf = next.data();
    Point2* const pa = a.data();
    Point2* const pb = b.data();
    int8_t* const sharpAt = sharp.data();
    int8_t* const right = mitreRight.data();
    int8_t* const left = mitreLeft.data();
    double* const row = mitreRows.data();
    const bool quick = shortcuts;
    for (int32_t i = 0; i < n; ++i) {
        // The same edges prevEdgeLine and nextEdgeLine settle on, the last one tried when every edge has no
        // length. Nearly always the point's own two edges, whose squared lengths the row holds.
        const int32_t own = i == 0 ? n - 1 : i - 1;
        int32_t e = own;
        if (!(rowQ[own] != 0)) {
            for (int32_t k = 1; k <= n; ++k) {
                e = wrap(static_cast<int64_t>(i) - k, n);
                if (line[e].directionLengthSquared() != 0) break;
            }
        }
        const int32_t before = e;
        e = i;
        if (!(rowQ[i] != 0)) {
            for (int32_t k = 0; k < n; ++k) {
                e = wrap(static_cast<int64_t>(i) + k, n);
                if (line[e].directionLengthSquared() != 0) break;
            }
        }
        const int32_t after = e;
        prevOf[i] = before;
        nextOf[i] = after;
        const Point2 ai = u[before], bi = u[after];
        pa[i] = ai;
        pb[i] = bi;
        const int8_t turn = sharpTurnOf(ai.cross(bi), ai.dot(bi), quick);
        sharpAt[i] = turn;
        auto kind = [&](bool shortEdgeRule) {
            const Point2& Pi = p[i];
            if (shortEdgeRule && Point2::distance(Pi, p[i == 0 ? n - 1 : i - 1]) < 0.01) return kAlongNextNormal;
            if (shortEdgeRule && Point2::distance(p[i + 1 == n ? 0 : i + 1], Pi) < 0.01) return kAlongPrevNormal;
            if (ai.dot(bi) > 0.9999) return kStraight;
            return kMitre;
        };
        right[i] = kind(turn < 0);
        left[i] = kind(turn > 0);
        const Line2 &l1 = line[before], &l2 = line[after];
        double* r = row + i;
        r[0] = l1.origin.x;
        r[n] = l1.origin.y;
        r[2 * n] = l1.normal.x;
        r[3 * n] = l1.normal.y;
        r[4 * n] = l1.direction.x;
        r[5 * n] = l1.direction.y;
        r[6 * n] = l2.origin.x;
        r[7 * n] = l2.origin.y;
        r[8 * n] = l2.normal.x;
        r[9 * n] = l2.normal.y;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (right[i] != kMitre) unmitredRight.append(i);
        if (left[i] != kMitre) unmitredLeft.append(i);
    }
    area = doubleArea(P);
    copyPoints(P, outline);
}

void mitreRing(const Array<Point2>& P, double d, Array<Point2>& Q, ShortEdgeRule rule, const OutlineCorners& corners) {
    const int32_t n = P.count();
    Q.setCount(n);
    // The short-edge rule at sharp right turns, or at sharp left turns for the front face's negative distances.
    const bool leftRule = rule == ShortEdgeRule::ByDistanceSign && d < 0;
    const Array<int8_t>& kinds = leftRule ? corners.mitreLeft : corners.mitreRight;
    {
        // prevLine.offsetBy(-d).intersectLines(nextLine.offsetBy(-d)), falling back on the second line's origin,
        // written out with the same operations in the same order: every ring point of every sweep comes here.
        const double* const row = corners.mitreRows.data();
        const double *ox1 = row, *oy1 = row + n, *nx1 = row + 2 * n, *ny1 = row + 3 * n, *dx1 = row + 4 * n,
                     *dy1 = row + 5 * n, *ox2 = row + 6 * n, *oy2 = row + 7 * n, *nx2 = row + 8 * n, *ny2 = row + 9 * n;
        Point2* q = Q.data();
        const double md = -d;
        int32_t i = 0;
#if defined(__SSE2__)
        // Two points at a time, each lane the scalar loop's operations on one point: the same bits.
        const __m128d vmd = _mm_set1_pd(md), parallelBelow = _mm_set1_pd(1e-5), sign = _mm_set1_pd(-0.0);
        for (; i + 2 <= n; i += 2) {
            const __m128d vnx2 = _mm_loadu_pd(nx2 + i), vny2 = _mm_loadu_pd(ny2 + i);
            const __m128d vdx1 = _mm_loadu_pd(dx1 + i), vdy1 = _mm_loadu_pd(dy1 + i);
            const __m128d o1x = _mm_add_pd(_mm_loadu_pd(ox1 + i), _mm_mul_pd(vmd, _mm_loadu_pd(nx1 + i)));
            const __m128d o1y = _mm_add_pd(_mm_loadu_pd(oy1 + i), _mm_mul_pd(vmd, _mm_loadu_pd(ny1 + i)));
            const __m128d o2x = _mm_add_pd(_mm_loadu_pd(ox2 + i), _mm_mul_pd(vmd, vnx2));
            const __m128d o2y = _mm_add_pd(_mm_loadu_pd(oy2 + i), _mm_mul_pd(vmd, vny2));
            const __m128d offset2 = _mm_xor_pd(_mm_add_pd(_mm_mul_pd(vnx2, o2x), _mm_mul_pd(vny2, o2y)), sign);
            const __m128d e0 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(vnx2, o1x), _mm_mul_pd(vny2, o1y)), offset2);
            const __m128d e1 = _mm_add_pd(
                _mm_add_pd(_mm_mul_pd(vnx2, _mm_add_pd(o1x, vdx1)), _mm_mul_pd(vny2, _mm_add_pd(o1y, vdy1))), offset2);
            const __m128d gap = _mm_sub_pd(e0, e1);
            const __m128d t = _mm_div_pd(e0, gap);
            const __m128d mx = _mm_add_pd(o1x, _mm_mul_pd(t, vdx1)), my = _mm_add_pd(o1y, _mm_mul_pd(t, vdy1));
            const __m128d parallel = _mm_cmplt_pd(_mm_andnot_pd(sign, gap), parallelBelow);
            const __m128d x = _mm_or_pd(_mm_and_pd(parallel, o2x), _mm_andnot_pd(parallel, mx));
            const __m128d y = _mm_or_pd(_mm_and_pd(parallel, o2y), _mm_andnot_pd(parallel, my));
            _mm_storeu_pd(&q[i].x, _mm_unpacklo_pd(x, y));
            _mm_storeu_pd(&q[i + 1].x, _mm_unpackhi_pd(x, y));
        }
#endif
        for (; i < n; ++i) {
            const double o1x = ox1[i] + md * nx1[i], o1y = oy1[i] + md * ny1[i];
            const double o2x = ox2[i] + md * nx2[i], o2y = oy2[i] + md * ny2[i];
            const double offset2 = -(nx2[i] * o2x + ny2[i] * o2y);
            const double e0 = (nx2[i] * o1x + ny2[i] * o1y) + offset2;
            const double e1 = (nx2[i] * (o1x + dx1[i]) + ny2[i] * (o1y + dy1[i])) + offset2;
            if (std::fabs(e0 - e1) < 1e-5)
                q[i] = Point2(o2x, o2y);
            else
                q[i] = Point2(o1x + dx1[i] * (e0 / (e0 - e1)), o1y + dy1[i] * (e0 / (e0 - e1)));
        }
    }
    for (const int32_t i : leftRule ? corners.unmitredLeft : corners.unmitredRight) {
        const int8_t kind = kinds[i];
        if (kind == kAlongNextNormal)
            Q[i] = P[i] - corners.nextLine(i).normal * d;
        else if (kind == kAlongPrevNormal)
            Q[i] = P[i] - corners.prevLine(i).normal * d;
        else
            Q[i] = corners.nextLine(i).origin - corners.nextLine(i).normal * d;
    }
}

} // namespace qx
