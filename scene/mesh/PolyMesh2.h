// PolyMesh2: the flattened outlines of a profile, as polylines of Point2 positions with per-point normals and
// texture points, behind the MeshSink2D interface.
//
// An outline is an open polyline from its first to its last vertex: a closed outline repeats its first point at the
// end when the closing edge is to count. Polygons of kind 3 are left out of measuring and of the queries. Unlike
// PolyMesh, each record owns its three lists and keeps whatever lengths it was given.
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Box2.h"
#include "scene/math/Point2.h"
#include "scene/mesh/MeshSink.h"

#include <cstdint>

namespace qx {

struct OutlinePolygon {
    double length = 0; // 0 until measurePolygon sets it
    int32_t kind = 0;
    int32_t section = 0;
    Array<int32_t> vertexList;
    Array<int32_t> uvList;
    Array<int32_t> normalList;
};

class PolyMesh2 : public MeshSink2D {
public:
    static constexpr int32_t kUnmeasuredKind = 3;

    PolyMesh2();
    ~PolyMesh2() override = default;
    PolyMesh2(const PolyMesh2& other) = default;
    PolyMesh2& operator=(const PolyMesh2& other) = default;

    int32_t addVertex(const Point2& position) override { return vertices_.append(position); }
    int32_t addNormal(const Point2& normal) override { return normals_.append(normal); }
    int32_t addUV(const Point2& uv) override { return uvs_.append(uv); }
    int32_t addPolygon(int32_t kind, int32_t section, int32_t nV, const int32_t* vertices, int32_t nUV,
                       const int32_t* uvs, int32_t nN, const int32_t* normals) override;
    int32_t vertexCount() const override { return vertices_.count(); }
    int32_t uvCount() const override { return uvs_.count(); }
    int32_t normalCount() const override { return normals_.count(); }
    int32_t polygonCount() const override { return polygons_.count(); }
    const Point2& getVertex(int32_t i) const override { return vertices_[i]; }
    const Point2& getUV(int32_t i) const override { return uvs_[i]; }
    const Point2& getNormal(int32_t i) const override { return normals_[i]; }
    void getPolygon(int32_t i, int32_t* kind, int32_t* section, int32_t* nV, int32_t* vertices, int32_t* nUV,
                    int32_t* uvs, int32_t* nN, int32_t* normals) const override;

    // Counts to 0; the storage, the records' lists included, is kept for the next polygons.
    void clear();
    const OutlinePolygon& polygon(int32_t i) const { return polygons_[i]; }
    // Removes one record; the following ones move down. Points stay where they are.
    void removePolygon(int32_t i);

    Box2 polygonBounds(int32_t i) const;
    void measurePolygon(int32_t i);
    [[nodiscard]] int32_t nearestPoint(int32_t i, const Point2& q, Point2* point, Point2* normal) const;
    [[nodiscard]] int32_t nearestParameter(int32_t i, const Point2& q, double* parameter) const;
    int32_t spanPoints(int32_t i, double from, double to, Array<Point2>& out) const;

private:
    // The segment nearest to q: index of its first corner, its t and the length walked before it. False when the
    // polygon has no segment.
    bool nearestSegment(const OutlinePolygon& p, const Point2& q, int32_t* segment, double* t, double* before) const;

    Array<Point2> vertices_;
    Array<Point2> normals_;
    Array<Point2> uvs_;
    Array<OutlinePolygon> polygons_;
};

// Distance from q to the segment a-b and the parameter of the nearest point; a segment shorter than about 0.03
// counts as the point a.
double pointSegmentDistance(const Point2& q, const Point2& a, const Point2& b, double* t);

} // namespace qx
