#include "shapes/loops/OutlineOffsetWork.h"

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

// Points followed along the outline each way from a point when its supported run is sought: the edges beyond are
// already farther off than the rings reach.
constexpr int32_t kRunReach = 4;
// Edges each way from a point in its window.
constexpr int32_t kWindowReach = 2;
// Rows of OutlineCorners::shortcutRows that hold one entry per point.
constexpr int32_t kPointRows = 10;
// The clearances are sought this many times the outline's mean edge length round each point: about the reach of the
// rings of a bevel on its outline. A wider search settles a few more ring points without the full search but costs
// more, once per outline, than they save; the rings are the same whatever the reach.
constexpr double kClearanceSought = 1.25;
// Line2 gives a line of at most this squared length a stand-in normal.
constexpr double kTrustedLine = 1e-5;
// Offsets below this many times the outline's rounding allowance take no shortcut: the margins below would vanish.
constexpr double kShortcutFrom = 1e4;
// A cone's disc (coneClear) as a fraction of its distance, and how far a ring point may lie off its cone's ray.
constexpr double kConeRadius = 0.9995;
constexpr double kConeStray = 2e-4;

// The rounding allowance of the outline's coordinates, the reach the clearances are sought to, whether every point is
// finite, and the short edges' chains (see prepareClearances).
void prepareClearanceBasics(OutlineCorners& c, const Array<Point2>& P) {
    const int32_t n = P.count();
    double largest = 0, perimeter = 0;
    // A point that is not a finite number leaves the even-odd test without a closed outline, whose sides the
    // shortcuts' regions rely on: such an outline takes the full search everywhere.
    bool finite = true;
    for (int32_t i = 0; i < n; ++i) {
        const Point2& p = P[i];
        largest = std::max(largest, std::max(std::fabs(p.x), std::fabs(p.y)));
        perimeter += Point2::distance(p, P[i + 1 == n ? 0 : i + 1]);
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
    }
    c.tolerance = 1e-9 * (1 + largest);
    c.clearanceReach = kClearanceSought * perimeter / n;
    c.clearanceFinite = finite;
    // The longest chain of edges too short for the collision search, which passes them over: every point of one lies
    // within the chain's length of an edge the search does measure (infinite when there is none, or the outline is
    // not finite).
    c.shortChain = finite ? 0 : std::numeric_limits<double>::infinity();
    if (finite) {
        double chain = 0;
        bool anyMeasured = false;
        // Twice round, so that a chain across the outline's start is met whole.
        for (int32_t k = 0; k < 2 * n; ++k) {
            const Line2& l = c.lines[k < n ? k : k - n];
            const double dd = l.direction.dot(l.direction);
            if (dd < kZeroEdgeLengthSquared) {
                chain += std::sqrt(dd);
                c.shortChain = std::max(c.shortChain, chain);
            } else {
                chain = 0;
                anyMeasured = true;
            }
        }
        if (!anyMeasured) c.shortChain = std::numeric_limits<double>::infinity();
    }
}

// Most ring points lie well clear of the outline, and the repair's collision search and inside test for them are the
// bulk of its cost; the sweep offsets one outline ring after ring, so what decides them cheaply is worked out once per
// outline, and the answers are those of the full search, bit for bit.
// At point i the lines of its two edges bound half-planes H1 and H2 (the filled side of each line, the boundaries
// through P[i]). The supported run is the chain of edges on either side of P[i] whose points all lie in the wedge
// W = H1 ∩ H2 (the chain round a convex corner or along a straight or outward-bulging stretch; none at an inward
// corner, whose edges leave the wedge). The clearance is the distance from P[i] to the nearest edge outside the run.
// A ring point Q lying at least 0.9995 d outside H1 or H2 is at least that far from every edge of the run, and, when
// |Q - P[i]| + 0.999 d is within the clearance, at least 0.999 d from every other edge: the collision search finds
// nothing. The disc of the clearance round P[i] less W is connected (W is a wedge of less than 180 degrees with its
// apex at the disc's centre) and meets no edge, so every such Q of every ring lies on one even-odd side of the
// outline: the inside test is made once per point, on the first ring that asks, exactly, as Q is far from every edge.
// A point without a supported run (an inward corner, a stretch bending towards the offset side) gets a window instead:
// the edges kWindowReach each way, and windowClearance, the distance from P[i] to the nearest edge outside it. A ring
// point Q at least 0.9995 d beyond the line of every edge of the window (on the side the offset goes) is at least that
// far from each of those edges, as an edge lies on its line; when |Q - P[i]| + 0.999 d is within the window's
// clearance, no other edge comes within 0.999 d either. The set of such points (the clearance's disc cut by the open
// half-planes beyond the window's lines) is convex and meets no edge, so again one inside test per point serves
// every ring. Edges too short for a trustworthy line (Line2 gives them a stand-in normal) leave the window out.
//
// The rounding allowance and the short edges' chains are worked out at the first ring; the clearances at the first
// ring whose points some shortcut may settle. On an outline with a grid every clearance lies below the reach sought
// (the search answers no more than the reach, and the margin comes off), while each shortcut asks a clearance of at
// least `near` plus the point's way from P[i]: a ring with `near` at or past the reach has no point to settle.
void prepareClearances(OutlineCorners& c, const Array<Point2>& P, const OutlineIndex& outline, double near) {
    if (c.clearanceReady) return;
    const int32_t n = P.count();
    if (!c.clearanceBasics) {
        prepareClearanceBasics(c, P);
        c.clearanceBasics = true;
    }
    if (outline.grid() != nullptr && !(near < c.clearanceReach)) return;
    const double tol = c.tolerance, reach = c.clearanceReach;
    const bool finite = c.clearanceFinite;
    sizeForFill(c.clearance, n);
    sizeForFill(c.side, n);
    sizeForFill(c.windowClearance, n);
    sizeForFill(c.windowSide, n);
    const int32_t window = std::min(2 * kWindowReach, n);
    const double* const rows = c.edgeRows.data();
    for (int32_t i = 0; i < n; ++i) {
        if (!finite) {
            c.clearance[i] = c.windowClearance[i] = 0;
            c.side[i] = c.windowSide[i] = -1;
            continue;
        }
        c.clearance[i] = 0;
        c.side[i] = -1;
        c.windowClearance[i] = 0;
        c.windowSide[i] = -1;
        auto giveWindow = [&] {
            const int32_t first = wrap(static_cast<int64_t>(i) - kWindowReach, n);
            for (int32_t m = 0, e = first; m < window; ++m, e = e + 1 == n ? 0 : e + 1) {
                const double q = c.lines[e].directionLengthSquared();
                if (q > 0 && q <= kTrustedLine) return;
            }
            const double room = window >= n ? std::numeric_limits<double>::infinity()
                                            : outline.clearOutsideRun(P[i], first, window, reach, rows);
            c.windowClearance[i] = room * (1 - 1e-9) - tol;
        };
        const Line2 &l1 = c.prevLine(i), &l2 = c.nextLine(i);
        // Edges turning back on themselves leave W a sliver whose outside falls apart in two.
        if (l1.normal.dot(l2.normal) < -0.5 || std::fabs(l1.signedDistance(P[i])) > tol ||
            std::fabs(l2.signedDistance(P[i])) > tol) {
            giveWindow();
            continue;
        }
        auto inWedge = [&](const Point2& X) { return l1.signedDistance(X) >= -tol && l2.signedDistance(X) >= -tol; };
        int32_t ahead = 0, behind = 0;
        // Stepping round the ring from i: the points i + ahead + 1 and i - behind - 1.
        for (int32_t k = i + 1 == n ? 0 : i + 1; ahead < kRunReach && ahead < n && inWedge(P[k]);
             k = k + 1 == n ? 0 : k + 1)
            ++ahead;
        for (int32_t k = i == 0 ? n - 1 : i - 1; behind < kRunReach && behind + ahead < n && inWedge(P[k]);
             k = k == 0 ? n - 1 : k - 1)
            ++behind;
        // The point's own edges outside the run would leave no clearance at all.
        if (ahead == 0 || behind == 0) {
            giveWindow();
            continue;
        }
        const double room =
            ahead + behind >= n
                ? std::numeric_limits<double>::infinity()
                : outline.clearOutsideRun(P[i], wrap(static_cast<int64_t>(i) - behind, n), ahead + behind, reach, rows);
        c.clearance[i] = room * (1 - 1e-9) - tol;
    }
    c.widestClearance = 0;
    for (int32_t i = 0; i < n; ++i)
        c.widestClearance = std::max(c.widestClearance, std::max(c.clearance[i], c.windowClearance[i]));
    c.shortcutRows.setCount(0);
    if (window == 2 * kWindowReach) {
        sizeForFill(c.shortcutRows, kPointRows * n + 3 * (n + window - 1));
        double* const row = c.shortcutRows.data();
        for (int32_t i = 0; i < n; ++i) {
            double* r = row + i;
            const Line2 &l1 = c.prevLine(i), &l2 = c.nextLine(i);
            r[0] = P[i].x;
            r[n] = P[i].y;
            r[2 * n] = l1.normal.x;
            r[3 * n] = l1.normal.y;
            r[4 * n] = l1.offset;
            r[5 * n] = l2.normal.x;
            r[6 * n] = l2.normal.y;
            r[7 * n] = l2.offset;
            r[8 * n] = c.clearance[i];
            r[9 * n] = c.windowClearance[i];
        }
        // The lines of edges -kWindowReach .. n + kWindowReach - 2 in turn (indices mod n): point i's window is the
        // four from entry i on.
        double* const lines = row + kPointRows * n;
        const int32_t span = n + window - 1;
        for (int32_t k = 0; k < span; ++k) {
            const Line2& l = c.lines[wrap(static_cast<int64_t>(k) - kWindowReach, n)];
            lines[k] = l.normal.x;
            lines[span + k] = l.normal.y;
            lines[2 * span + k] = l.offset;
        }
    }
    c.clearanceReady = true;
}

// Which of the repair's shortcuts settles each ring point Q[i] (kRunShortcut, kWindowShortcut, or 0: the full search),
// two points at a time with the scalar tests' operations on each, from the rows prepareClearances made. Points past
// the last pair are left to the caller.
constexpr uint8_t kRunShortcut = 1, kWindowShortcut = 2;
#if defined(__SSE2__)
int32_t pairedShortcuts(const OutlineCorners& c, const Array<Point2>& Q, double near, double outside,
                        Array<uint8_t>& codes) {
    const int32_t n = Q.count();
    if (c.shortcutRows.count() == 0) return 0;
    const double* const row = c.shortcutRows.data();
    const double *px = row, *py = row + n, *n1x = row + 2 * n, *n1y = row + 3 * n, *c1 = row + 4 * n,
                 *n2x = row + 5 * n, *n2y = row + 6 * n, *c2 = row + 7 * n, *clearance = row + 8 * n,
                 *windowClearance = row + 9 * n;
    const int32_t span = n + 2 * kWindowReach - 1;
    const double *lx = row + kPointRows * n, *ly = lx + span, *lc = ly + span;
    const __m128d vnear = _mm_set1_pd(near), voutside = _mm_set1_pd(outside), zero = _mm_setzero_pd();
    const __m128d sign = _mm_set1_pd(-0.0);
    const Point2* q = Q.data();
    uint8_t* code = codes.data();
    int32_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m128d q0 = _mm_loadu_pd(&q[i].x), q1 = _mm_loadu_pd(&q[i + 1].x);
        const __m128d qx = _mm_unpacklo_pd(q0, q1), qy = _mm_unpackhi_pd(q0, q1);
        // -line.signedDistance(q) for the lines whose normals and offsets are (x, y, o).
        auto beyond = [&](const double* x, const double* y, const double* o) {
            const __m128d sd = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_loadu_pd(x), qx), _mm_mul_pd(_mm_loadu_pd(y), qy)),
                                          _mm_loadu_pd(o));
            return _mm_xor_pd(sd, sign);
        };
        // Point2::distance(q, P[i]) + near: the root of the squared length, or 0 when that is not above 0.
        const __m128d dx = _mm_sub_pd(qx, _mm_loadu_pd(px + i)), dy = _mm_sub_pd(qy, _mm_loadu_pd(py + i));
        const __m128d len2 = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy));
        const __m128d needed = _mm_add_pd(_mm_and_pd(_mm_cmpgt_pd(len2, zero), _mm_sqrt_pd(len2)), vnear);
        // std::max(a, b) >= outside, std::max taking a unless a < b.
        const __m128d a = beyond(n1x + i, n1y + i, c1 + i), b = beyond(n2x + i, n2y + i, c2 + i);
        const __m128d less = _mm_cmplt_pd(a, b);
        const __m128d larger = _mm_or_pd(_mm_and_pd(less, b), _mm_andnot_pd(less, a));
        const int run = _mm_movemask_pd(
            _mm_and_pd(_mm_cmple_pd(needed, _mm_loadu_pd(clearance + i)), _mm_cmpge_pd(larger, voutside)));
        int window = 0;
        if (run != 3) {
            __m128d w = _mm_cmple_pd(needed, _mm_loadu_pd(windowClearance + i));
            w = _mm_and_pd(w, _mm_cmpge_pd(beyond(lx + i, ly + i, lc + i), voutside));
            w = _mm_and_pd(w, _mm_cmpge_pd(beyond(lx + i + 1, ly + i + 1, lc + i + 1), voutside));
            w = _mm_and_pd(w, _mm_cmpge_pd(beyond(lx + i + 2, ly + i + 2, lc + i + 2), voutside));
            w = _mm_and_pd(w, _mm_cmpge_pd(beyond(lx + i + 3, ly + i + 3, lc + i + 3), voutside));
            window = _mm_movemask_pd(w) & ~run;
        }
        // kRunShortcut is 1 and kWindowShortcut 2: each lane's bit of the two masks.
        code[i] = static_cast<uint8_t>((run & 1) | (window & 1) << 1);
        code[i + 1] = static_cast<uint8_t>((run >> 1) | (window & 2));
    }
    return i;
}
#else
int32_t pairedShortcuts(const OutlineCorners&, const Array<Point2>&, double, double, Array<uint8_t>&) {
    return 0;
}
#endif

// Whether Q lies at least `outside` beyond the line of every edge of point i's window.
bool beyondWindow(const OutlineCorners& c, int32_t i, const Point2& Q, double outside) {
    const int32_t n = c.lines.count(), window = std::min(2 * kWindowReach, n);
    const int32_t first = wrap(static_cast<int64_t>(i) - kWindowReach, n);
    for (int32_t m = 0, e = first; m < window; ++m, e = e + 1 == n ? 0 : e + 1)
        if (!(-c.lines[e].signedDistance(Q) >= outside)) return false;
    return true;
}

// The even-odd side of ring point q of point i, when a neighbouring point's region (the clearance's disc less the
// wedge of its run, or cut by the half-planes beyond its window) has its side known and holds q: the region is
// connected and meets no edge, so all of it lies on one side. q must lie beyond the run's wedge or the window's lines
// as the repair's own shortcut asks (outside). -1 when neither neighbour tells.
int8_t neighbourSide(const OutlineCorners& c, int32_t i, const Array<Point2>& P, const Point2& q, double outside) {
    const int32_t n = P.count();
    for (const int32_t j : {i == 0 ? n - 1 : i - 1, i + 1 == n ? 0 : i + 1}) {
        const double far = Point2::distance(q, P[j]);
        if (c.side[j] >= 0 && far <= c.clearance[j] &&
            std::max(-c.prevLine(j).signedDistance(q), -c.nextLine(j).signedDistance(q)) >= outside)
            return c.side[j];
        if (c.windowSide[j] >= 0 && far <= c.windowClearance[j] && beyondWindow(c, j, q, outside))
            return c.windowSide[j];
    }
    return -1;
}

// Whether every edge lies farther than rho + tol from `tip`, a point on the way out from P[i]: the point's own edges
// (and the edges without length between them, which all start or end at P[i]) measured along the rays from P[i]
// that hold them, and every other edge as OutlineIndex::nearOutsideRun measures it.
bool tipClear(const OutlineCorners& c, const Array<Point2>& P, int32_t i, const Point2& tip, double rho, double tol,
              const OutlineIndex& outline) {
    const int32_t n = P.count();
    const int32_t before = c.prev[i], after = c.next[i];
    const int32_t own = (after - before + n) % n + 1;
    if (own >= n) return false;
    const Point2 axis = tip - P[i];
    auto rayDistance = [&](const Point2& along) {
        const double dd = along.dot(along);
        if (!(dd > 0)) return 0.0;
        if (axis.dot(along) <= 0) return std::sqrt(axis.dot(axis));
        return std::fabs(along.cross(axis)) / std::sqrt(dd);
    };
    if (!(rayDistance(c.lines[before].direction * -1.0) >= rho + tol)) return false;
    if (!(rayDistance(c.lines[after].direction) >= rho + tol)) return false;
    return !outline.nearOutsideRun(tip, before, own, rho + tol, c.edgeRows.data());
}

// Whether ring point q of point i at distance d lies clear of every edge by its cone, where the full search would
// take it: the answer is then the search's, no edge nearer than 0.999 d.
// The ring points of point i lie on one ray from P[i] whatever the distance: q(d) = P[i] + d m, m the point's mitre
// (to rounding; each ring's point is checked against the ray). The cone from P[i] round the disc of radius
// rho = 0.9995 D about the tip q(D) holds, by its shape alone, the disc of radius 0.9995 d about q(d) for every
// d <= D (the one scaled from the other about P[i]); and the cone lies in that disc together with the disc about P[i]
// through the tangent points. An edge that is not the point's own, farther from the tip than rho and from P[i] than
// the tangent length, meets neither, so it lies at least 0.9995 d from q(d). The point's own edges lie on rays from
// P[i], whose distance from q(d) is d / D times their distance from the tip, at least rho. A ring point off the ray
// by at most 0.0002 d is then at least 0.9993 d from every edge, short ones included: far past rounding, no edge is
// nearer than the search's 0.999 d.
// A cone is made where the outline's widest ring so far asks: its tip is the ring point itself, whose test is then
// the search's answer as well (an edge within 0.999 d is within rho), and most ring points of a bevel are clear at
// its widest ring. The disc about P[i] is tested when a narrower ring first reads the cone.
// The ring point of a narrower ring lies on the tip's even-odd side: the way from it to its point on the ray and along
// the ray to the tip stays inside the discs that meet no edge. The tip's side is kept with the cone.
// Answers kNoCone, kConeMade (the ring point is the new cone's tip) or kConeRead (an earlier cone holds the point).
constexpr int8_t kNoCone = 0, kConeMade = 1, kConeRead = 2;
int8_t coneClear(OutlineCorners& c, const Array<Point2>& P, int32_t i, const Point2& q, double d,
                 const OutlineIndex& outline) {
    const double D = c.coneD[i];
    if (D >= d) {
        const Point2 tip = c.coneTip[i];
        if (c.coneReady[i] == 0) {
            const double rho = kConeRadius * D, tol = c.tolerance + 1e-9 * rho;
            const double axis2 = Point2::distanceSquared(tip, P[i]);
            const double tangent = axis2 > rho * rho ? std::sqrt(axis2 - rho * rho) : 0;
            const double reach = tangent * (1 + 1e-6) + tol;
            const int32_t n = P.count(), before = c.prev[i];
            const int32_t own = (c.next[i] - before + n) % n + 1;
            if (outline.nearOutsideRun(P[i], before, own, reach, c.edgeRows.data())) {
                c.coneD[i] = 0;
                return kNoCone;
            }
            c.coneReady[i] = 1;
        }
        const Point2 onRay = P[i] + (tip - P[i]) * (d / D);
        return Point2::distance(q, onRay) <= kConeStray * d ? kConeRead : kNoCone;
    }
    if (d < c.coneWidest) return kNoCone;
    const double rho = kConeRadius * d;
    if (!tipClear(c, P, i, q, rho, c.tolerance + 1e-9 * rho, outline)) return kNoCone;
    c.coneD[i] = d;
    c.coneTip[i] = q;
    c.coneReady[i] = 0;
    return kConeMade;
}

} // namespace

int32_t markHits(const Array<Point2>& P, double d, const Array<Point2>& Q, double near, bool wantInside,
                 const OutlineIndex& outline, OutlineOffsetWork& work) {
    OutlineCorners& corners = work.corners;
    const int32_t n = P.count();
    const Array<uint8_t>& stopped = work.stopped;
    // Per-point marks, kept by the engine between the sweep's rings; every entry is written before it is read.
    Array<uint8_t>& hit = work.hit;
    sizeForFill(hit, n);
    int32_t clear = 0;
    if (corners.coneStamp != corners.stamp) {
        corners.coneStamp = corners.stamp;
        corners.coneWidest = 0;
        sizeForFill(corners.coneD, n);
        sizeForFill(corners.coneTip, n);
        sizeForFill(corners.coneReady, n);
        sizeForFill(corners.nearSeen, n);
        sizeForFill(corners.coneSide, n);
        std::fill(corners.coneD.begin(), corners.coneD.end(), 0.0);
        std::fill(corners.nearSeen.begin(), corners.nearSeen.end(), -1);
    }
    corners.coneWidest = std::max(corners.coneWidest, d);
    prepareClearances(corners, P, outline, near);
    const bool shortcut = corners.shortcuts && d >= kShortcutFrom * corners.tolerance;
    const double outside = 0.9995 * d + corners.tolerance;
    // Each shortcut asks a clearance of at least near plus the point's way from P[i], and that sum is no less than
    // near: where near passes every clearance, no point is tested (they would all take the full search anyway).
    const bool someShortcut = shortcut && corners.clearanceReady && near <= corners.widestClearance;
    // Which shortcut settles each point: most of them are decided two at a time first.
    Array<uint8_t>& codes = work.codes;
    sizeForFill(codes, n);
    const int32_t paired = someShortcut ? pairedShortcuts(corners, Q, near, outside, codes) : 0;
    for (int32_t i = paired; i < n; ++i) {
        const Point2& q = Q[i];
        // How far from P[i] the edges must lie for q to be clear of them.
        const double needed = someShortcut ? Point2::distance(q, P[i]) + near : 0;
        if (someShortcut && needed <= corners.clearance[i] &&
            std::max(-corners.prevLine(i).signedDistance(q), -corners.nextLine(i).signedDistance(q)) >= outside)
            codes[i] = kRunShortcut;
        else if (someShortcut && needed <= corners.windowClearance[i] && beyondWindow(corners, i, q, outside))
            codes[i] = kWindowShortcut;
        else
            codes[i] = 0;
    }
    {
        // Byte stores may alias anything: the tables are read through locals so each point does not load them again.
        const uint8_t* const code = codes.data();
        uint8_t* const hits = hit.data();
        int8_t* const runSide = corners.side.data();
        int8_t* const windowSide = corners.windowSide.data();
        const Point2* const ring = Q.data();
        const uint8_t hitSide = wantInside ? 0 : 1; // the side a settled point must not lie on
        // The last point of the ring found clear of every edge by the full search, with its side: no edge comes
        // within `near` of it, less the short edges' chains that search passes over, so a point within that of it
        // lies on its side (the way between them crosses no edge). On a wide bevel most ring points lie too far from
        // their outline points for the shortcuts, but each near the one before it.
        const double sideReach = shortcut ? near * (1 - 1e-9) - corners.shortChain - corners.tolerance : 0;
        bool haveClear = false, clearInside = false;
        Point2 lastClear;
        // Points stopped at the outline's midline are left clear whatever they meet (below), and are not searched:
        // they are the ring's points in narrow places, where the searches cost most. The sides and the clear point
        // the searches keep are the same whichever points found them.
        const uint8_t* const stops = stopped.count() == n ? stopped.data() : nullptr;
        const bool cones = shortcut && corners.clearanceFinite && std::isfinite(d);
        // Whether the full search finds an edge near ring point q of point i: first the edge it found near the point's
        // ring before, if any (where that edge is near, the search answers true), then the point's cone, then the
        // search, whose edge is kept. The ring before is mostly the one just narrower or wider, near the same edge.
        int32_t* const nearSeen = corners.nearSeen.data();
        int8_t* const coneSide = corners.coneSide.data();
        // cone: how the cone settled the point, where it did.
        int8_t cone = kNoCone;
        auto nearAgain = [&](int32_t i, const Point2& q) {
            cone = kNoCone;
            if (nearSeen[i] >= 0 && outline.edgeNear(q, near, nearSeen[i])) return true;
            cone = coneClear(corners, P, i, q, d, outline);
            if (cone != kNoCone) return false;
            int32_t found;
            if (!outline.anyNear(q, near, found)) return false;
            nearSeen[i] = found;
            return true;
        };
        auto settle = [&](int32_t i) {
            const Point2& q = ring[i];
            uint8_t h;
            if (stops != nullptr && stops[i] != 0) {
                h = 0;
            } else if (code[i] != 0) {
                int8_t& side = code[i] == kRunShortcut ? runSide[i] : windowSide[i];
                if (side < 0) side = neighbourSide(corners, i, P, q, outside);
                if (side < 0) side = outline.inside(q) ? 1 : 0;
                h = side == hitSide ? 1 : 0;
            } else if (cones ? nearAgain(i, q) : outline.anyNear(q, near)) {
                h = 1;
            } else {
                bool in;
                if (cones && cone == kConeRead) {
                    in = coneSide[i] != 0;
                    clearInside = in;
                } else if (haveClear && Point2::distance(q, lastClear) < sideReach) {
                    in = clearInside;
                } else {
                    in = outline.inside(q);
                    clearInside = in;
                }
                if (cones && cone == kConeMade) coneSide[i] = in ? 1 : 0;
                // Clear of every edge itself, the point serves the points after it as well.
                haveClear = true;
                lastClear = q;
                h = in != wantInside ? 1 : 0;
            }
            hits[i] = h;
            clear += 1 - h;
        };
        int32_t i = 0;
#if defined(__SSE2__)
        // Once a ring has asked, nearly every point has a shortcut whose side is known: sixteen such points are
        // settled at once, and the others among them one by one, in order, as the loop below.
        const __m128i one = _mm_set1_epi8(1), zero = _mm_setzero_si128(),
                      avoid = _mm_set1_epi8(static_cast<char>(hitSide));
        // Sixteen points from i on, or eight (the lanes beyond left as zeros and let be).
        auto settleLanes = [&](int32_t width) {
            const bool wide = width == 16;
            auto load = [wide](const void* at) {
                return wide ? _mm_loadu_si128(static_cast<const __m128i*>(at))
                            : _mm_loadl_epi64(static_cast<const __m128i*>(at));
            };
            const __m128i c = load(code + i);
            const __m128i run = _mm_cmpeq_epi8(c, one);
            const __m128i side =
                _mm_or_si128(_mm_and_si128(run, load(runSide + i)), _mm_andnot_si128(run, load(windowSide + i)));
            const __m128i unknown = _mm_or_si128(_mm_cmpeq_epi8(c, zero), _mm_cmplt_epi8(side, zero));
            const __m128i hit = _mm_cmpeq_epi8(side, avoid);
            if (wide)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(hits + i), _mm_and_si128(hit, one));
            else
                _mm_storel_epi64(reinterpret_cast<__m128i*>(hits + i), _mm_and_si128(hit, one));
            // The known points left clear, one per byte, summed in two halves. Lanes past eight have code 0.
            const __m128i clearLanes = _mm_sad_epu8(_mm_andnot_si128(_mm_or_si128(unknown, hit), one), zero);
            clear += _mm_cvtsi128_si32(clearLanes) + _mm_cvtsi128_si32(_mm_srli_si128(clearLanes, 8));
            // The rest in order: settling one writes only its own side, which no known point reads.
            for (unsigned rest = static_cast<unsigned>(_mm_movemask_epi8(unknown)) & (wide ? 0xffffu : 0xffu);
                 rest != 0; rest &= rest - 1)
                settle(i + __builtin_ctz(rest));
        };
        // (Without a shortcut every point takes the search below, and the sides the lanes read may not be made.)
        for (; someShortcut && i + 16 <= n; i += 16) settleLanes(16);
        if (someShortcut && i + 8 <= n) {
            settleLanes(8);
            i += 8;
        }
#endif
        for (; i < n; ++i) settle(i);
    }
    if (stopped.count() == n)
        for (int32_t i = 0; i < n; ++i)
            if (stopped[i] && hit[i]) {
                hit[i] = 0;
                ++clear;
            }
    return clear;
}

} // namespace qx
