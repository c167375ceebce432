/*
 * Stores 2D outlines as index lists into shared position, normal and texture arrays, and answers
 * nearest-point and arc-length queries on them. A new polygon starts with length 0, and
 * measurePolygon has to run before nearestParameter or spanPoints, which return -1 while the
 * length is not positive; nearestPoint needs no length. Both nearest queries go through
 * nearestSegment, which tries each segment with pointSegmentDistance. Parameters along an outline
 * are fractions of its stored length, so 0 is the first vertex and 1 the last.
 */
#include "scene/mesh/PolyMesh2.h"

#include <cmath>
#include <cstring>

namespace qx {

PolyMesh2::PolyMesh2() : vertices_(0, 20), normals_(0, 20), uvs_(0, 20), polygons_(0, 4) {}

int32_t PolyMesh2::addPolygon(int32_t kind, int32_t section, int32_t nV, const int32_t* vertices, int32_t nUV,
                              const int32_t* uvs, int32_t nN, const int32_t* normals) {
    int32_t i = polygons_.appendNew();
    OutlinePolygon& p = polygons_[i];
    // The record may be one kept by clear, with its old lists and length, so every field is reset
    // before the new indices go in.
    p.length = 0;
    p.kind = kind;
    p.section = section;
    p.vertexList.setCount(0);
    p.uvList.setCount(0);
    p.normalList.setCount(0);
    if (vertices) p.vertexList.appendN(vertices, nV);
    if (uvs) p.uvList.appendN(uvs, nUV);
    if (normals) p.normalList.appendN(normals, nN);
    return i;
}

// Any output may be null. A caller can ask for the counts alone first, size its arrays, then call
// again for the indices.
void PolyMesh2::getPolygon(int32_t i, int32_t* kind, int32_t* section, int32_t* nV, int32_t* vertices, int32_t* nUV,
                           int32_t* uvs, int32_t* nN, int32_t* normals) const {
    const OutlinePolygon& p = polygons_[i];
    if (kind) *kind = p.kind;
    if (section) *section = p.section;
    auto copyList = [](const Array<int32_t>& list, int32_t* count, int32_t* out) {
        if (count) *count = list.count();
        if (out && list.count() > 0) std::memcpy(out, list.data(), static_cast<size_t>(list.count()) * sizeof(int32_t));
    };
    copyList(p.vertexList, nV, vertices);
    copyList(p.uvList, nUV, uvs);
    copyList(p.normalList, nN, normals);
}

void PolyMesh2::clear() {
    vertices_.setCount(0);
    normals_.setCount(0);
    uvs_.setCount(0);
    polygons_.setCount(0);
}

void PolyMesh2::removePolygon(int32_t i) {
    if (i < 0 || i >= polygons_.count()) return;
    polygons_.removeRange(i, 1, false);
}

Box2 PolyMesh2::polygonBounds(int32_t i) const {
    Box2 box;
    for (int32_t v : polygons_[i].vertexList) box.extend(vertices_[v]);
    return box;
}

// Sums the distances between consecutive vertices: (0,0), (4,0), (4,6) gives 4 + 6 = 10. Fewer
// than two vertices give 0, which the parameter queries treat as unmeasured.
void PolyMesh2::measurePolygon(int32_t i) {
    if (i < 0 || i >= polygons_.count()) return;
    OutlinePolygon& p = polygons_[i];
    if (p.kind == kUnmeasuredKind) return;
    double sum = 0;
    for (int32_t k = 1; k < p.vertexList.count(); ++k)
        sum += Point2::distance(getVertex(p.vertexList[k - 1]), getVertex(p.vertexList[k]));
    p.length = sum;
}

double pointSegmentDistance(const Point2& q, const Point2& a, const Point2& b, double* t) {
    Point2 d = b - a;
    Point2 w = a - q;
    double len2 = d.dot(d);
    double u;
    double dist;
    // len2 is a squared length; this branch also keeps the division below away from zero.
    if (len2 < 0.001) {
        u = 0;
        dist = Point2::distance(q, a);
    } else {
        // Projects q onto the line through a and b. For a = (0,0), b = (4,0), q = (1,3): w =
        // (-1,-3), d = (4,0), u = 4 / 16 = 0.25, and w + d * u = (0,-3) gives distance 3.
        u = -w.dot(d) / len2;
        if (u <= 0) {
            u = 0;
            dist = Point2::distance(q, a);
        } else if (u >= 1) {
            u = 1;
            dist = Point2::distance(q, b);
        } else {
            dist = (w + d * u).length();
        }
    }
    if (t) *t = u;
    return dist;
}

bool PolyMesh2::nearestSegment(const OutlinePolygon& p, const Point2& q, int32_t* segment, double* t,
                               double* before) const {
    int32_t n = p.vertexList.count();
    if (n < 2) return false;
    double best = 0, bestT = 0, bestBefore = 0, walked = 0;
    int32_t bestSeg = -1;
    for (int32_t k = 1; k < n; ++k) {
        const Point2& a = vertices_[p.vertexList[k - 1]];
        const Point2& b = vertices_[p.vertexList[k]];
        double u;
        double d = pointSegmentDistance(q, a, b, &u);
        // Strictly smaller only: of two equally near segments the earlier one wins.
        if (bestSeg < 0 || d < best) {
            best = d;
            bestT = u;
            bestSeg = k - 1;
            bestBefore = walked;
        }
        // Added after the comparison, so bestBefore excludes the winning segment's own length.
        walked += Point2::distance(a, b);
    }
    *segment = bestSeg;
    *t = bestT;
    *before = bestBefore;
    return true;
}

int32_t PolyMesh2::nearestPoint(int32_t i, const Point2& q, Point2* point, Point2* normal) const {
    if (i < 0 || i >= polygons_.count()) return -1;
    const OutlinePolygon& p = polygons_[i];
    if (p.kind == kUnmeasuredKind) return -1;
    // Normals are read per corner, so the normal list must cover every vertex.
    if (p.normalList.count() < p.vertexList.count()) return -1;
    int32_t s;
    double t, before;
    if (!nearestSegment(p, q, &s, &t, &before)) return -1;
    const Point2& a = vertices_[p.vertexList[s]];
    const Point2& b = vertices_[p.vertexList[s + 1]];
    const Point2& na = normals_[p.normalList[s]];
    const Point2& nb = normals_[p.normalList[s + 1]];
    Point2 pt, nm;
    // Exact comparison works because pointSegmentDistance assigns 0 and 1 literally at the ends; a
    // corner then returns its own vertex and normal without blending.
    if (t == 0) {
        pt = a;
        nm = na.normalized();
    } else if (t == 1) {
        pt = b;
        nm = nb.normalized();
    } else {
        pt = a + (b - a) * t;
        // A blend of two unit normals is shorter than 1, for example about 0.71 halfway between
        // perpendicular ones, so it is normalized again.
        nm = (na * (1 - t) + nb * t).normalized();
    }
    if (point) *point = pt;
    if (normal) *normal = nm;
    return 0;
}

int32_t PolyMesh2::nearestParameter(int32_t i, const Point2& q, double* parameter) const {
    if (i < 0 || i >= polygons_.count()) return -1;
    const OutlinePolygon& p = polygons_[i];
    if (p.kind == kUnmeasuredKind) return -1;
    // Parameters are fractions of the measured length: an unmeasured or collapsed outline has none.
    if (!(p.length > 0)) return -1;
    int32_t s;
    double t, before;
    if (!nearestSegment(p, q, &s, &t, &before)) return -1;
    double seg = Point2::distance(vertices_[p.vertexList[s]], vertices_[p.vertexList[s + 1]]);
    // With segments of 4 and 6 and t = 0.5 on the second, along is 4 + 3 = 7, and the parameter 7
    // / 10 = 0.7.
    double along = t == 0 ? before : t == 1 ? before + seg : before + t * seg;
    if (parameter) *parameter = along / p.length;
    return 0;
}

// Appends the point at from, the vertices passed on the way, and the point at to; out is not
// emptied first. On (0,0), (4,0), (4,6) with length 10, 0.2 to 0.7 yields (2,0), (4,0), (4,3).
int32_t PolyMesh2::spanPoints(int32_t i, double from, double to, Array<Point2>& out) const {
    if (i < 0 || i >= polygons_.count()) return -1;
    const OutlinePolygon& p = polygons_[i];
    if (p.kind == kUnmeasuredKind) return -1;
    int32_t n = p.vertexList.count();
    if (n < 1 || !(p.length > 0)) return -1;
    const double inv = 1.0 / p.length;

    // k is the index of the current segment's end vertex; k == n means the walk ran past the last segment.
    int32_t k = 1;
    double before = 0, seg = 0;
    auto segmentAt = [&](int32_t end, Point2* a, Point2* b) {
        if (end >= n) {
            *a = *b = vertices_[p.vertexList[n - 1]];
        } else {
            *a = vertices_[p.vertexList[end - 1]];
            *b = vertices_[p.vertexList[end]];
        }
    };
    auto lerp = [&](double param) {
        Point2 a, b;
        segmentAt(k, &a, &b);
        if (k >= n || !(seg > 0)) return b;
        // Turns the outline parameter into a fraction of the current segment: 0.7 on the second
        // segment above is (0.7 - 0.4) / 0.6 = 0.5.
        double f = (param - before * inv) / (seg * inv);
        return a + (b - a) * f;
    };

    while (k < n) {
        seg = Point2::distance(vertices_[p.vertexList[k - 1]], vertices_[p.vertexList[k]]);
        // Stops with before still excluding this segment, as lerp expects.
        if ((before + seg) * inv >= from) break;
        before += seg;
        ++k;
    }
    if (k >= n) seg = 0;
    out.append(lerp(from));
    while (k < n && (before + seg) * inv < to) {
        out.append(vertices_[p.vertexList[k]]);
        // The last vertex has just been appended; moving k to n makes the closing lerp return that
        // vertex instead of reading past the list.
        if (k == n - 1) {
            ++k;
            seg = 0;
            break;
        }
        before += seg;
        ++k;
        seg = Point2::distance(vertices_[p.vertexList[k - 1]], vertices_[p.vertexList[k]]);
    }
    out.append(lerp(to));
    return 0;
}

} // namespace qx
