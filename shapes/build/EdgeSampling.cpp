#include "shapes/build/EdgeSampling.h"

#include "scene/core/Diagnostics.h"

#include <cmath>

namespace qx {

namespace {

// The direction in which a curve leaves or reaches its end, from a point this fraction of the curve away.
constexpr double kEndDirectionStep = 0.001;
// A sample this close past a material interval's end still belongs to it: the samples are placed on the ends with
// rounding noise.
constexpr double kIntervalEndSlack = 0.001;

// Inserts points along segments longer than the meshing length in object units, so that long bevel faces bend
// smoothly under lighting and deformation.
void subdivide(Array<Point2>& pts, const EdgeSampling& how) {
    const double L = how.meshingLength;
    if (L <= 0) return;
    const double sx = how.depth * how.xScale * 0.01, sy = how.depth * 0.01;
    Array<Point2> out(pts.count() * 2 + 2, 20);
    if (pts.count() > 0) out.append(pts[0]);
    for (int32_t i = 1; i < pts.count(); ++i) {
        const Point2 a = pts[i - 1], b = pts[i];
        const double dx = (b.x - a.x) * sx, dy = (b.y - a.y) * sy;
        const double len2 = dx * dx + dy * dy;
        if (len2 > L * L) {
            const auto k = static_cast<int64_t>(std::sqrt(len2) / L);
            for (int64_t j = 1; j <= k; ++j) {
                const double f = static_cast<double>(j) / static_cast<double>(k + 1);
                out.append(a * (1 - f) + b * f);
            }
        }
        out.append(b);
    }
    pts = out;
}

// A curve that leaves the profile axis (or arrives at it) running flat gets a point close to that end at the end's
// depth, so that the outermost band stays a narrow flat rim instead of tilting the first ring's normals.
void addFlatEnds(Array<Point2>& pts, const CompositeCurve2* startCurve, const CompositeCurve2* endCurve) {
    if (pts.count() < 2 || startCurve == nullptr || endCurve == nullptr) return;
    const Point2 startDir = (startCurve->evaluate(kEndDirectionStep, nullptr) - startCurve->evaluate(0, nullptr)).normalized();
    const Point2 endDir = (endCurve->evaluate(1, nullptr) - endCurve->evaluate(1 - kEndDirectionStep, nullptr)).normalized();
    const bool flatStart = startDir.x > 0.9, flatEnd = endDir.x < -0.9;
    if (!flatStart && !flatEnd) return;
    const int32_t n = pts.count();
    Array<Point2> out(n + 2, 20);
    out.append(pts[0]);
    if (flatStart) out.append(Point2(0.9 * pts[0].x + 0.1 * pts[1].x, pts[0].y));
    for (int32_t i = 1; i + 1 < n; ++i) out.append(pts[i]);
    if (flatEnd) out.append(Point2(0.9 * pts[n - 1].x + 0.1 * pts[n - 2].x, pts[n - 1].y));
    out.append(pts[n - 1]);
    pts = out;
}

// How close, in profile units (the box is 0..100), an end of a profile curve must come to the front corner (0, 0) or
// the back corner (0, 100) to be taken as lying on it. Stored profiles carry ends a few thousandths off (points kept
// with six decimals, or drawn by hand); left as they are, the first and last rings miss the caps by a hairline and the
// solid stays open. A hundredth is the distance below which a closed segment already counts its ends as one point.
constexpr double kCapCornerSnap = 0.01;

// Puts an end of the curve that lies within kCapCornerSnap of a cap corner exactly on it, so that its ring is the face
// outline itself at the cap's depth and meets the cap edge for edge.
void snapEndsToCaps(Array<Point2>& pts) {
    if (pts.count() == 0) return;
    const Point2 corners[] = {Point2(0, 0), Point2(0, 100)};
    for (Point2* end : {&pts[0], &pts[pts.count() - 1]})
        for (const Point2& c : corners)
            if (std::fabs(end->x - c.x) <= kCapCornerSnap && std::fabs(end->y - c.y) <= kCapCornerSnap) *end = c;
}

// Two profile points whose depths mirror each other about the middle and whose offsets agree to this (in box
// fractions) are one offset: far below any drawn difference, well above the rounding of a curve flattened forwards
// on one side and backwards on the other.
constexpr double kMirroredOffsetSlack = 1e-12;

// Gives each point of the back half the offset of the front point that mirrors it, bit for bit. A symmetric profile's
// back half is flattened from its own curve running the other way, whose samples land a unit or so in the last place
// beside the front's; with equal offsets the back rings are the front rings again, which the offset hands out from
// its memory of the outline's rings instead of making them anew. Such a profile's points mirror each other from the
// two ends inwards, so each pair is one look, and a long profile costs no more than its length.
void shareMirroredOffsets(Array<Point2>& points) {
    const int32_t n = points.count();
    for (int32_t i = 0, k = n - 1; i < k; ++i, --k) {
        const Point2& front = points[i];
        Point2& back = points[k];
        if (front.y < 0.5 && back.y > 0.5 && std::fabs(front.x - back.x) <= kMirroredOffsetSlack &&
            std::fabs((1 - front.y) - back.y) <= kMirroredOffsetSlack)
            back.x = front.x;
    }
}

} // namespace

int32_t sampleEdgeCurve(const PolyMesh2* curves, int32_t curve, const InputProfile2* input,
                        const MtlIntervalSet* intervals, const EdgeSampling& how, SweepRecord& out) {
    out.clear();
    if (curves == nullptr) {
        diagOut("bad sweep profile (1)!\n");
        return -1;
    }
    if (curve < 0 || curve >= curves->polygonCount()) return 0;

    // The whole polygon, however many points it has.
    const OutlinePolygon& poly = curves->polygon(curve);
    Array<Point2> pts(poly.vertexList.count() + 1, 20);
    for (int32_t v : poly.vertexList)
        if (v >= 0 && v < curves->vertexCount()) pts.append(curves->getVertex(v));
    if (poly.kind == 0 && pts.count() > 0 && Point2::distanceSquared(pts[0], *pts.fromEnd(0)) > 0.0001)
        pts.append(pts[0]);

    snapEndsToCaps(pts);
    subdivide(pts, how);

    // Each curve's ends are judged by that curve itself; a profile with one curve per flattened polygon gives
    // the pairing, otherwise the profile's first and last curves stand for all.
    if (input != nullptr && input->curveCount() > 0) {
        const CompositeCurve2 *startCurve, *endCurve;
        if (curve < input->curveCount()) {
            startCurve = endCurve = &input->curve(curve);
        } else {
            startCurve = &input->curve(0);
            endCurve = &input->curve(input->curveCount() - 1);
        }
        addFlatEnds(pts, startCurve, endCurve);
    }

    const int32_t n = pts.count();
    Array<double> a(n, 20);
    a.setCount(n);
    for (int32_t i = 0; i < n; ++i) a[i] = i == 0 ? 0.0 : a[i - 1] + Point2::distance(pts[i], pts[i - 1]);
    const double total = n > 0 ? a[n - 1] : 0.0;
    for (double& x : a) x = total > 0 ? x / total : 0.0;

    if (intervals == nullptr || intervals->count() == 0) {
        for (int32_t i = 0; i < n; ++i) {
            out.points.append(pts[i]);
            out.v.append(1 - a[i]);
            out.materials.append(0);
        }
    } else {
        int32_t cur = 0;
        for (int32_t i = 0; i < n; ++i) {
            while (a[i] > intervals->interval(cur).end() + kIntervalEndSlack) {
                if (++cur >= intervals->count()) return -1;
                // The band of the next interval starts inside this segment; at the first point there is no segment
                // to split and the point simply takes the later band.
                if (i == 0) continue;
                const MtlInterval& iv = intervals->interval(cur);
                const double span = a[i] - a[i - 1];
                const double t = span > 0 ? (iv.start() - a[i - 1]) / span : 0.0;
                out.points.append(pts[i - 1] * (1 - t) + pts[i] * t);
                out.v.append(1 - iv.start());
                out.materials.append(iv.material);
            }
            out.points.append(pts[i]);
            out.v.append(1 - a[i]);
            out.materials.append(intervals->interval(cur).material);
        }
    }
    for (Point2& p : out.points) p = p * 0.01;
    shareMirroredOffsets(out.points);
    return 0;
}

} // namespace qx
