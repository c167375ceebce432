#include "scene/profile/Curve2.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qx {

namespace {

// Samples of an adaptive Bezier flattening stop multiplying here: a cubic still refining after 4096 samples bends a
// million times the flatness away from its chords, which only a glyph scaled by millions of percent or damaged text
// does; refining it further costs seconds and memory and gives no outline anyone can see.
constexpr int32_t kMaxBezierSamples = 1 << 12;
// Each sample costs the square of the control point count to evaluate: a curve of many control points stops
// refining once its samples have cost this much, so that no one segment takes more than milliseconds.
constexpr int32_t kMaxBezierWork = 1 << 20;

// The finest flattening step an outline takes, as a fraction of its size: an outline is then sampled into at most some
// tens of points per segment whatever the step asks. A step tiny beside the outline (1e-10, or a glyph scaled a
// thousand times at the finest step the editors take) gives tens of thousands of points, on which the face offset and
// the caps then spend minutes, for no difference anyone can see.
constexpr double kMinFlatnessOfSize = 1e-4;

Point2 leftNormal(const Point2& d) {
    return d.perpendicular();
}

// Distance of p from the infinite line through a and b (from a itself when the two coincide).
double lineDistance(const Point2& p, const Point2& a, const Point2& b) {
    Point2 d = b - a;
    double len = d.length();
    if (len == 0) return Point2::distance(p, a);
    return std::fabs(d.cross(p - a)) / len;
}

// The scratch list every Bezier evaluation works in, so that evaluating allocates nothing once it has grown; one a
// thread, as curves are flattened on every render thread at once.
Array<Point2>& bezierScratch() {
    thread_local Array<Point2> scratch(0, 16);
    return scratch;
}

} // namespace

Curve2::Curve2() {
    keywordTable();
}

void Curve2::reset() {
    flags_ = 0;
    type_ = kEmpty;
    points_.setCount(0);
}

void Curve2::assignTranslated(const Curve2& other, const Point2& offset) {
    *this = other;
    for (Point2& p : points_) p += offset;
}

void Curve2::setFlags(uint16_t bits, int32_t on) {
    if (on == 1)
        flags_ = static_cast<uint16_t>(flags_ | bits);
    else
        flags_ = static_cast<uint16_t>(flags_ & ~bits);
}

Point2 Curve2::evaluate(double t, Point2* normal) const {
    if (!isDrawable()) return Point2(0, 0);
    return type_ == kLinear ? evaluateLinear(t, normal) : evaluateBezier(t, normal);
}

Point2 Curve2::evaluateLinear(double t, Point2* normal) const {
    const double target = t * length_;
    double acc = 0;
    for (int32_t i = 1; i < points_.count(); ++i) {
        const Point2& a = points_[i - 1];
        const Point2& b = points_[i];
        double d = Point2::distance(a, b);
        if (d == 0) continue;
        if (acc + d >= target) {
            double u = (target - acc) / d;
            if (normal) *normal = leftNormal(b - a).normalized();
            return b * u + a * (1 - u);
        }
        acc += d;
    }
    return Point2(0, 0);
}

Point2 Curve2::evaluateBezier(double t, Point2* normal) const {
    // Each step of the construction takes every neighbouring pair to a point between them; the last step's pair gives
    // the direction. The quadratics of TrueType outlines and the cubics of PostScript ones are worked out in
    // registers, with the very operations of the general steps below, so that the points come out the same.
    const double s = 1 - t;
    auto between = [s, t](const Point2& a, const Point2& b) { return a * s + b * t; };
    const int32_t n = points_.count();
    Point2 q0, q1;
    if (n == 3) {
        q0 = between(points_[0], points_[1]);
        q1 = between(points_[1], points_[2]);
    } else if (n == 4) {
        const Point2 r0 = between(points_[0], points_[1]);
        const Point2 r1 = between(points_[1], points_[2]);
        const Point2 r2 = between(points_[2], points_[3]);
        q0 = between(r0, r1);
        q1 = between(r1, r2);
    } else {
        Array<Point2>& q = bezierScratch();
        q.setCount(0);
        q.appendAll(points_);
        for (int32_t k = n - 1; k >= 2; --k)
            for (int32_t j = 0; j < k; ++j) q[j] = between(q[j], q[j + 1]);
        q0 = q[0];
        q1 = q[1];
    }
    if (normal) *normal = leftNormal(q1 - q0).normalized();
    return between(q0, q1);
}

void Curve2::startPoint(Point2* point, Point2* direction) const {
    if (!isDrawable()) {
        *point = Point2(0, 0);
        *direction = Point2(0, 0);
        return;
    }
    *point = points_[0];
    *direction = (points_[0] - points_[1]).normalized();
}

void Curve2::endPoint(Point2* point, Point2* direction) const {
    if (!isDrawable()) {
        *point = Point2(0, 0);
        *direction = Point2(0, 0);
        return;
    }
    int32_t last = points_.count() - 1;
    *point = points_[last];
    *direction = (points_[last] - points_[last - 1]).normalized();
}

int32_t Curve2::flatten(double flatness, Array<Point2>& points, Array<Point2>& normals) const {
    if (type_ != kLinear && type_ != kBezier) return type_ == kEmpty ? 0 : -1;
    if (!isDrawable()) return 0; // nothing to draw: as Empty
    if (type_ == kLinear) {
        flattenLinear(points, normals);
        return 0;
    }
    return flattenBezier(flatness, points, normals);
}

void Curve2::flattenLinear(Array<Point2>& points, Array<Point2>& normals) const {
    points.setCount(0);
    normals.setCount(0);
    const int32_t n = points_.count();
    // Normals keep the length of their edge; every interior vertex is a crease with one normal per edge.
    points.append(points_[0]);
    normals.append(leftNormal(points_[1] - points_[0]));
    for (int32_t i = 1; i < n - 1; ++i) {
        points.append(points_[i]);
        normals.append(leftNormal(points_[i] - points_[i - 1]));
        points.append(points_[i]);
        normals.append(leftNormal(points_[i + 1] - points_[i]));
    }
    points.append(points_[n - 1]);
    normals.append(leftNormal(points_[n - 1] - points_[n - 2]));
    if (testFlags(kClosed) && Point2::distance(points_[0], points_[n - 1]) > 0.01) {
        points.append(points_[0]);
        normals.append(leftNormal(points_[0] - points_[n - 1]));
    }
}

int32_t Curve2::flattenBezier(double flatness, Array<Point2>& points, Array<Point2>& normals) const {
    // A flatness that is not positive would refine a curved segment for ever.
    if (!(flatness > 0)) return -1;
    points.setCount(0);
    normals.setCount(0);
    const int32_t n = points_.count();
    // The samples are refined in scratch kept per thread, one list each way: a text's outlines flatten hundreds of
    // segments, and fresh lists per segment and per round cost more than the samples themselves.
    struct Sample {
        Point2 point, normal;
        double t;
        // Whether the sample's neighbours changed in the last round, so that its flatness must be measured again.
        bool stale;
    };
    thread_local Array<Sample> lists[2] = {Array<Sample>(0, 64), Array<Sample>(0, 64)};
    thread_local Array<uint8_t> marked(0, 64);
    Array<Sample>* cur = &lists[0];
    Array<Sample>* next = &lists[1];
    cur->setCount(n);
    int32_t c = 0;
    for (int32_t k = 0; k < n; ++k) {
        Sample* at = cur->data();
        double t = static_cast<double>(k) / (n - 1);
        Sample& sample = at[c++];
        sample.point = evaluateBezier(t, &sample.normal);
        sample.t = t;
        sample.stale = true;
        if (c > 2 && lineDistance(at[c - 2].point, at[c - 3].point, at[c - 1].point) < flatness) {
            at[c - 2] = at[c - 1];
            --c;
        }
    }
    cur->setCount(c);

    const int32_t maxSamples = std::min(kMaxBezierSamples, kMaxBezierWork / (n * n));
    for (;;) {
        c = cur->count();
        const Sample* at = cur->data();
        marked.setCount(c);
        bool any = false;
        for (int32_t i = 0; i < c; ++i) {
            // A sample whose neighbours are the ones it had was flat enough last round (a sample that was not got
            // new neighbours on both sides) and is flat enough again.
            bool m = i > 0 && i < c - 1 && at[i].stale &&
                     lineDistance(at[i].point, at[i - 1].point, at[i + 1].point) > flatness;
            marked[i] = m ? 1 : 0;
            any = any || m;
        }
        if (!any || c >= maxSamples) break;
        next->setCount(2 * c - 1);
        Sample* to = next->data();
        int32_t m = 0;
        to[m] = at[0];
        to[m++].stale = false;
        for (int32_t i = 1; i < c; ++i) {
            const bool halve = marked[i - 1] || marked[i];
            if (halve) {
                to[m - 1].stale = true;
                Sample& mid = to[m++];
                mid.t = (at[i - 1].t + at[i].t) / 2;
                mid.point = evaluateBezier(mid.t, &mid.normal);
                mid.stale = true;
            }
            to[m] = at[i];
            to[m++].stale = halve;
        }
        next->setCount(m);
        std::swap(cur, next);
    }

    points.setCount(c);
    normals.setCount(c);
    for (int32_t i = 0; i < c; ++i) {
        points[i] = (*cur)[i].point;
        normals[i] = (*cur)[i].normal;
    }
    if (testFlags(kClosed) && Point2::distance(points[0], points[points.count() - 1]) > 0.01) {
        points.append(points[0]);
        normals.append(normals[0]);
    }
    return 0;
}

void Curve2::updateLength() {
    length_ = 0;
    if (!isDrawable()) return;
    if (type_ == kLinear) {
        for (int32_t i = 1; i < points_.count(); ++i) length_ += Point2::distance(points_[i - 1], points_[i]);
        return;
    }
    Array<Point2> pts(0, 32), normals(0, 32);
    if (flatten(0.1, pts, normals) != 0) return;
    for (int32_t i = 1; i < pts.count(); ++i) length_ += Point2::distance(pts[i - 1], pts[i]);
}

void Curve2::removeShortEdges(int32_t* removed) {
    int32_t gone = 0;
    if (type_ == kLinear || type_ == kBezier) {
        if (points_.count() < 2) {
            // A segment without a shape: it goes entirely.
            gone = points_.count();
            type_ = kEmpty;
        } else if (type_ == kLinear) {
            // From the end: a point too close to the kept point after it goes, and the comparison stays with that
            // kept point. One pass, then the kept points close up in order.
            const int32_t n = points_.count();
            Array<uint8_t> keep(0, n);
            keep.setCount(n);
            keep[n - 1] = 1;
            Point2 later = points_[n - 1];
            for (int32_t i = n - 2; i >= 0; --i) {
                keep[i] = Point2::distance(points_[i], later) <= 0.1 ? 0 : 1;
                if (keep[i])
                    later = points_[i];
                else
                    ++gone;
            }
            int32_t kept = 0;
            for (int32_t i = 0; i < n; ++i)
                if (keep[i]) points_[kept++] = points_[i];
            points_.setCount(kept);
            if (points_.count() < 2) {
                gone += points_.count();
                type_ = kEmpty;
            }
        } else {
            int32_t last = points_.count() - 1;
            if (Point2::distance(points_[0], points_[last]) < 0.1 && Point2::distance(points_[0], points_[1]) < 0.1) {
                type_ = kEmpty;
                gone = points_.count();
            }
        }
    }
    points_.shrink();
    if (removed) *removed = gone;
}

void Curve2::vertexParameters(double offset, double total, Array<double>& parameters) const {
    if (!isDrawable()) return;
    if (offset == 0) parameters.append(0);
    if (type_ == kBezier) {
        parameters.append((offset + length_) / total);
        return;
    }
    double sum = 0;
    for (int32_t i = 1; i < points_.count(); ++i) {
        sum += Point2::distance(points_[i - 1], points_[i]);
        parameters.append((offset + sum) / total);
    }
}

bool Curve2::nearVertex(Point2* point, double radius, double* arcLength) const {
    if (!isDrawable()) return false;
    if (type_ == kLinear) {
        // Point 0 is the previous segment's end, already tested, unless this is the first segment.
        for (int32_t i = *arcLength == 0 ? 0 : 1; i < points_.count(); ++i) {
            if (i > 0) *arcLength += Point2::distance(points_[i - 1], points_[i]);
            if (Point2::distance(points_[i], *point) <= radius) {
                *point = points_[i];
                return true;
            }
        }
        return false;
    }
    if (*arcLength == 0 && Point2::distance(points_[0], *point) <= radius) {
        *point = points_[0];
        return true;
    }
    *arcLength += length_;
    const Point2& last = points_[points_.count() - 1];
    if (Point2::distance(last, *point) <= radius) {
        *point = last;
        return true;
    }
    return false;
}

void Curve2::scale(double s) {
    for (Point2& p : points_) p *= s;
}

void Curve2::reverse() {
    for (int32_t i = 0, j = points_.count() - 1; i < j; ++i, --j) std::swap(points_[i], points_[j]);
    bool head = testFlags(kAttachedHead), tail = testFlags(kAttachedTail);
    setFlags(kAttachedHead, tail ? 1 : 0);
    setFlags(kAttachedTail, head ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------------------------

CompositeCurve2::CompositeCurve2() {
    keywordTable();
}

void CompositeCurve2::clear() {
    for (Curve2& s : segments_) s.reset();
    segments_.setCount(0);
}

void CompositeCurve2::assignTranslated(const CompositeCurve2& other, const Point2& offset) {
    // Counted and made room for first: other may be this chain, whose segments must not move or grow while read.
    const int32_t n = other.segments_.count();
    if (segments_.capacity() < segments_.count() + n) segments_.setCapacity(segments_.count() + n);
    for (int32_t i = 0; i < n; ++i) addSegment().assignTranslated(other.segments_[i], offset);
}

void CompositeCurve2::setFlags(uint32_t bits, int32_t on) {
    if (on == 1)
        flags_ |= bits;
    else
        flags_ &= ~bits;
}

double CompositeCurve2::totalLength() const {
    double total = 0;
    for (const Curve2& s : segments_) total += s.length();
    return total;
}

Point2 CompositeCurve2::evaluate(double t, Point2* normal) const {
    const int32_t n = segments_.count();
    if (n == 0) return Point2(0, 0);
    if (t <= 0) return segments_[0].evaluate(0, normal);
    if (t >= 1) return segments_[n - 1].evaluate(1, normal);
    const double target = totalLength() * t;
    double sum = 0;
    for (const Curve2& s : segments_) {
        if (sum + s.length() >= target) return s.evaluate(s.length() > 0 ? (target - sum) / s.length() : 0, normal);
        sum += s.length();
    }
    return Point2(0, 0);
}

// The diagonal of the box around every control point of the chain.
double CompositeCurve2::controlSize() const {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (int32_t i = 0; i < segments_.count(); ++i) {
        for (const Point2& p : segments_[i].points()) {
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            }
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    return std::hypot(x1 - x0, y1 - y0);
}

int32_t CompositeCurve2::flatten(double flatness, double creaseDegrees, PolyMesh2& outlines) const {
    constexpr double kRadToDeg = 57.29577866666166;
    // Angle in degrees between two directions; a dot product pushed outside -1..1 by rounding means no angle, which
    // counts as smooth.
    auto angleBetween = [](const Point2& a, const Point2& b, bool* valid) {
        double d = a.normalized().dot(b.normalized());
        *valid = d >= -1 && d <= 1;
        return *valid ? std::acos(d) * kRadToDeg : 0.0;
    };

    // Scratch kept per thread: a text flattens a chain per contour of every glyph, and fresh lists per chain cost
    // more than its short segments.
    thread_local Array<Point2> outPoints(0, 64), outNormals(0, 64);
    thread_local Array<Point2> segPoints(0, 64), segNormals(0, 64);
    thread_local Array<int32_t> vIdx(0, 64), nIdx(0, 64), tIdx(0, 64);
    thread_local Array<double> steps(0, 64);
    outPoints.setCount(0);
    outNormals.setCount(0);
    const int32_t n = segments_.count();
    if (flatness > 0) flatness = std::max(flatness, kMinFlatnessOfSize * controlSize());
    for (int32_t i = 0; i < n; ++i) {
        const Curve2& s = segments_[i];
        // Cleared per segment so that an Empty segment, which leaves the lists alone, adds nothing.
        segPoints.setCount(0);
        segNormals.setCount(0);
        int32_t r = s.flatten(flatness, segPoints, segNormals);
        if (r != 0) return r;

        int32_t first = 0;
        if (i > 0 && outPoints.count() > 0 && segPoints.count() > 0) {
            bool valid;
            double angle = angleBetween(outNormals[outNormals.count() - 1], segNormals[0], &valid);
            if (!valid || angle < creaseDegrees) first = 1; // smooth joint: the previous end stands for both
        }
        if (first < segPoints.count()) {
            outPoints.appendN(segPoints.data() + first, segPoints.count() - first);
            outNormals.appendN(segNormals.data() + first, segNormals.count() - first);
        }

        if (s.testFlags(Curve2::kAttachedTail) && !s.testFlags(Curve2::kClosed) && i < n - 1) continue;

        const bool closed = s.testFlags(Curve2::kClosed) || hasFlags(kClosed);
        int32_t count = outPoints.count();
        if (closed && count > 0) {
            bool valid;
            double angle = angleBetween(outNormals[count - 1], outNormals[0], &valid);
            if (!valid || angle < creaseDegrees) --count; // the last point coincides with the first
        }
        if (count > 0) {
            vIdx.setCount(count);
            nIdx.setCount(count);
            tIdx.setCount(count);
            // Each edge is measured once, for the whole length and again for the distance walked.
            steps.setCount(count);
            double total = 0;
            for (int32_t k = 1; k < count; ++k) {
                steps[k] = Point2::distance(outPoints[k - 1], outPoints[k]);
                total += steps[k];
            }
            for (int32_t k = 0; k < count; ++k) {
                vIdx[k] = outlines.addVertex(outPoints[k]);
                nIdx[k] = outlines.addNormal(outNormals[k]);
            }
            double walked = 0;
            for (int32_t k = 0; k < count; ++k) {
                if (k > 0) walked += steps[k];
                // Falls from 1 at the start to 0 at the last point; an outline of no length stays at 1.
                double u = k == 0 || total <= 0 ? 1.0 : 1.0 - walked / total;
                tIdx[k] = outlines.addUV(Point2(u, 0));
            }
            outlines.addPolygon(closed ? 0 : 2, 0, count, vIdx.data(), count, tIdx.data(), count, nIdx.data());
        }
        outPoints.setCount(0);
        outNormals.setCount(0);
    }
    return 0;
}

void CompositeCurve2::linkSegments() {
    const int32_t n = segments_.count();
    if (n == 0) return;
    auto coincide = [](const Point2& a, const Point2& b) {
        return std::fabs(a.x - b.x) <= 0.0001 && std::fabs(a.y - b.y) <= 0.0001;
    };
    const uint16_t all = Curve2::kAttachedHead | Curve2::kAttachedTail | Curve2::kClosed;
    for (Curve2& s : segments_) s.setFlags(all, 0);
    setFlags(kClosed, 0);
    auto firstOf = [](const Curve2& s) { return s.point(0); };
    auto lastOf = [](const Curve2& s) { return s.point(s.pointCount() - 1); };
    auto hasPoints = [](const Curve2& s) { return s.pointCount() > 0; };
    if (n == 1) {
        Curve2& s = segments_[0];
        if (hasPoints(s) && coincide(firstOf(s), lastOf(s))) {
            s.setFlags(Curve2::kClosed, 1);
            setFlags(kClosed, 1);
        }
        return;
    }
    bool broken = false;
    for (int32_t i = 0; i < n - 1; ++i) {
        Curve2& a = segments_[i];
        Curve2& b = segments_[i + 1];
        if (hasPoints(a) && hasPoints(b) && coincide(lastOf(a), firstOf(b))) {
            a.setFlags(Curve2::kAttachedTail, 1);
            b.setFlags(Curve2::kAttachedHead, 1);
        } else {
            broken = true;
        }
    }
    Curve2& last = segments_[n - 1];
    Curve2& first = segments_[0];
    if (hasPoints(last) && hasPoints(first) && coincide(lastOf(last), firstOf(first))) {
        last.setFlags(Curve2::kAttachedTail, 1);
        first.setFlags(Curve2::kAttachedHead, 1);
        if (!broken) setFlags(kClosed, 1);
    }
}

void CompositeCurve2::cleanUp() {
    for (int32_t i = segments_.count() - 1; i >= 0; --i) {
        int32_t removed = 0;
        segments_[i].removeShortEdges(&removed);
        if (removed > 0 && segments_[i].type() == Curve2::kEmpty) segments_.removeRange(i, 1, false);
    }
    const int32_t n = segments_.count();
    for (int32_t i = n - 1; i >= 0; --i) {
        Curve2& s = segments_[i];
        const Curve2& next = segments_[i == n - 1 ? 0 : i + 1];
        if (s.pointCount() == 0 || next.pointCount() == 0) continue;
        int32_t last = s.pointCount() - 1;
        if (Point2::distance(s.point(last), next.point(0)) < 0.1) s.setPoint(next.point(0), last);
    }
    segments_.shrink();
}

void CompositeCurve2::vertexParameters(Array<double>& parameters) const {
    const double total = totalLength();
    if (!(total > 0)) return;
    double offset = 0;
    for (const Curve2& s : segments_) {
        s.vertexParameters(offset, total, parameters);
        offset += s.length();
    }
}

bool CompositeCurve2::snapToVertex(Point2* point, double radius, double* parameter) const {
    const double total = totalLength();
    double arc = 0;
    for (const Curve2& s : segments_) {
        if (s.nearVertex(point, radius, &arc)) {
            if (parameter) *parameter = total > 0 ? arc / total : 0;
            return true;
        }
    }
    return false;
}

void CompositeCurve2::reverse() {
    const int32_t n = segments_.count();
    for (int32_t i = 0; i < n / 2; ++i) std::swap(segments_[i], segments_[n - 1 - i]);
    for (Curve2& s : segments_) s.reverse();
}

} // namespace qx
