// Small inputs for the mesh-build tests: loops, edge profiles drawn as polylines, and a style answering from them.
#pragma once

#include "scene/mesh/PolyMesh.h"
#include "scene/mesh/PolyMesh2.h"
#include "scene/profile/InputProfile2.h"
#include "scene/profile/ProfileProperty.h"
#include "shapes/build/MeshBuild.h"
#include "shapes/loops/OutlineNormals.h"

#include <cmath>
#include <initializer_list>
#include <map>
#include <tuple>
#include <vector>

namespace qx::test {

inline Array<Point2> points(std::initializer_list<Point2> list) {
    Array<Point2> a(0, 10);
    for (const Point2& p : list) a.append(p);
    return a;
}

// A counter-clockwise square of side s with its lower left corner at (x, y).
inline Array<Point2> square(double x, double y, double s) {
    return points({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}});
}

// A regular polygon of n corners around c, counter-clockwise.
inline Array<Point2> regular(int32_t n, const Point2& c, double r) {
    Array<Point2> a(0, 10);
    for (int32_t i = 0; i < n; ++i) {
        double t = 2 * M_PI * i / n;
        a.append(Point2(c.x + r * std::cos(t), c.y + r * std::sin(t)));
    }
    return a;
}

// One closed loop added to a face's outlines as the face stage adds it: its points, their loop normals and one
// polygon through them.
inline void addOutline(PolyMesh2& outlines, const Array<Point2>& pts) {
    Array<Point2> n(0, 10);
    computeLoopNormals(pts, n);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < pts.count(); ++i) {
        ids.push_back(outlines.addVertex(pts[i]));
        outlines.addNormal(n[i]);
    }
    outlines.addPolygon(0, 0, pts.count(), ids.data(), 0, nullptr, pts.count(), ids.data());
}

// One edge-profile curve through the points (profile units 0..100), one attached linear segment per edge.
inline void addPolyline(InputProfile2& input, std::initializer_list<Point2> pts, bool closed = false) {
    CompositeCurve2& c = input.addCurve();
    std::vector<Point2> p(pts);
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        Curve2& s = c.addSegment();
        s.setType(Curve2::kLinear);
        s.addPoint(p[i]);
        s.addPoint(p[i + 1]);
        s.updateLength();
        if (i > 0) s.setFlags(Curve2::kAttachedHead, 1);
        if (i + 2 < p.size()) s.setFlags(Curve2::kAttachedTail, 1);
    }
    if (closed) c.setFlags(CompositeCurve2::kClosed, 1);
}

// A style whose edge profiles are polylines flattened on demand.
class PolylineStyle : public BuildStyle {
public:
    StyleValues v;
    InputProfile2 perim, hole;
    bool hasPerim = true, hasHole = true;
    bool perimFlattens = true, holeFlattens = true;
    std::map<std::pair<bool, int32_t>, MtlIntervalSet> intervals;

    StyleValues values() override { return v; }
    int32_t edgeCurveCount(bool isPerim) override {
        if (!(isPerim ? hasPerim : hasHole)) return -1;
        return (isPerim ? perim : hole).curveCount();
    }
    const PolyMesh2* edgeCurves(bool isPerim, double step, double crease) override {
        PolyMesh2& out = isPerim ? perimFlat : holeFlat;
        out.clear();
        if (!(isPerim ? perimFlattens : holeFlattens)) return nullptr;
        if (edgeCurveCount(isPerim) < 0 || (isPerim ? perim : hole).flatten(step, crease, out) != 0) return nullptr;
        return &out;
    }
    const InputProfile2* edgeInput(bool isPerim) override { return isPerim ? &perim : &hole; }
    const MtlIntervalSet* edgeIntervals(bool isPerim, int32_t curve) override {
        auto it = intervals.find({isPerim, curve});
        return it == intervals.end() ? nullptr : &it->second;
    }

private:
    PolyMesh2 perimFlat, holeFlat;
};

// Straight sides: x = 0 from y = 0 to y = 100.
inline void straightProfile(InputProfile2& p) {
    addPolyline(p, {{0, 0}, {0, 100}});
}

// Every edge of the mesh's faces by the rounded positions of its ends, with how often each direction is used. A mesh
// is closed when every edge is met once in each direction.
inline bool closedByPositions(const PolyMesh& mesh) {
    auto key = [&mesh](int32_t v) {
        const Vector3& p = mesh.getVertex(v);
        return std::make_tuple(static_cast<int64_t>(std::llround(p.x * 1e4)),
                               static_cast<int64_t>(std::llround(p.y * 1e4)),
                               static_cast<int64_t>(std::llround(p.z * 1e4)));
    };
    using Key = std::tuple<int64_t, int64_t, int64_t>;
    std::map<std::pair<Key, Key>, int> used;
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = mesh.polygon(i);
        for (int32_t k = 0; k < p.count(); ++k)
            ++used[{key(p.vertexList()[k]), key(p.vertexList()[(k + 1) % p.count()])}];
    }
    for (const auto& [edge, n] : used) {
        auto it = used.find({edge.second, edge.first});
        if (n != 1 || it == used.end() || it->second != 1) return false;
    }
    return !used.empty();
}

// Signed area of the faces lying in the plane z = z0, seen from +z.
inline double capArea(const PolyMesh& mesh, double z0) {
    double a = 0;
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = mesh.polygon(i);
        bool flat = true;
        for (int32_t k = 0; k < p.count(); ++k)
            flat = flat && std::fabs(mesh.getVertex(p.vertexList()[k]).z - z0) < 1e-9;
        if (!flat) continue;
        for (int32_t k = 0; k < p.count(); ++k) {
            const Vector3 &s = mesh.getVertex(p.vertexList()[k]),
                          &e = mesh.getVertex(p.vertexList()[(k + 1) % p.count()]);
            a += 0.5 * (s.x * e.y - e.x * s.y);
        }
    }
    return a;
}

} // namespace qx::test
