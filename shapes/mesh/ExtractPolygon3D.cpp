/*
 * Rewrites a mesh so that its non-convex polygons become convex pieces. Vertices, texture
 * coordinates and normals are copied first, in source order, so polygon indices stay valid in the
 * empty dst without a mapping. Each polygon is then projected into its own plane and written whole
 * if it passes the convexity test. Otherwise ConvexPartition cuts it, and the corner ids in its
 * pieces are turned back into mesh indices.
 */
#include "shapes/mesh/ExtractPolygon3D.h"

#include "scene/core/Array.h"
#include "scene/core/Diagnostics.h"
#include "scene/math/Plane.h"
#include "scene/math/Point2.h"
#include "shapes/loops/ConvexPartition.h"
#include "shapes/mesh/PolygonRecord.h"

#include <cmath>
#include <vector>

namespace qx {

namespace {

constexpr int32_t kMaxPieceSides = 256;

// Takes the cross product of the two edges meeting at each corner: unit square edges (1, 0) and
// (0, 1) give 1, while a straight-through corner gives 0 and fails. Negating the comparison makes
// a NaN fail too.
bool isStrictlyConvex(const Array<Point2>& P) {
    const int32_t n = P.count();
    for (int32_t k = 0; k < n; ++k) {
        Point2 e1 = P[(k + 1) % n] - P[k];
        Point2 e2 = P[(k + 2) % n] - P[(k + 1) % n];
        if (!(e1.x * e2.y - e1.y * e2.x > 0)) return false;
    }
    return true;
}

} // namespace

int32_t extractPolygon3D(const MeshSink& src, MeshSink& dst) {
    const int32_t nV = src.vertexCount();
    for (int32_t i = 0; i < nV; ++i) dst.addVertex(src.getVertex(i));
    for (int32_t i = 0; i < src.uvCount(); ++i) dst.addUV(src.getUV(i));
    for (int32_t i = 0; i < src.normalCount(); ++i) dst.addNormal(src.getNormal(i));

    PolygonRecord p;
    std::vector<Vector3> positions;
    Array<Point2> projected(0, 64);
    Array<int32_t> piece(0, 64);
    std::vector<int32_t> v, t, n;
    for (int32_t i = 0; i < src.polygonCount(); ++i) {
        p.read(src, i);
        const int32_t count = p.count();
        bool indicesValid = true;
        for (int32_t index : p.vertices) indicesValid = indicesValid && index >= 0 && index < nV;
        if (!indicesValid) continue;
        positions.clear();
        for (int32_t index : p.vertices) positions.push_back(src.getVertex(index));
        Plane plane;
        if (plane.fromPolygon(positions.data(), count) != 0) continue;

        const Vector3 normal = plane.normal.normalized();
        // Crossing with an axis parallel to the normal would give a zero vector, so the axis with
        // the smaller component is taken. U cross W equals the normal, which keeps the winding:
        // normal (0, 0, 1) gives U (0, -1, 0) and W (1, 0, 0).
        const Vector3 reference = std::fabs(normal.x) > std::fabs(normal.y) ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
        const Vector3 U = reference.cross(normal).normalized();
        const Vector3 W = normal.cross(U).normalized();
        projected.clear();
        for (const Vector3& q : positions) {
            Vector3 d = q - positions[0];
            projected.append(Point2(d.dot(U), d.dot(W)));
        }

        const int32_t nT = p.uvCount() == count ? count : 0, nN = p.normalCount() == count ? count : 0;
        if (isStrictlyConvex(projected)) {
            dst.addPolygon(kPolygonFace, p.section, count, p.vertices.data(), nT, p.uvs.data(), nN, p.normals.data());
            continue;
        }

        // Vertex id k of the shape is corner k of the polygon.
        PolyShape2 shape;
        shape.addLoop(projected, projected);
        ConvexPartition partition(std::move(shape));
        // Counted through partition because shape has been moved from. A shape that starts with 10
        // records is abandoned once it holds more than 30.
        const int64_t limit = 3 * static_cast<int64_t>(partition.shape().recordCount());
        while (partition.shape().recordCount() <= limit) {
            if (partition.nextPiece(piece, kMaxPieceSides) <= 0) {
                diagOut("extractPolygon exception, extractLoop called.\n");
                if (partition.nextLoop(piece, kMaxPieceSides) <= 0) break;
            }
            const int32_t m = piece.count();
            if (m == 0) continue;
            // A spike (there and straight back) folds onto its base corner.
            for (int32_t k = 0; k < m; ++k)
                if (piece[(k + 2) % m] == piece[k]) piece[(k + 1) % m] = piece[k];
            // Collapses the repeats the folding leaves: piece 0, 1, 2, 1, 3 was folded to 0, 1, 1,
            // 1, 3 and ends as 0, 1, 3.
            v.clear();
            for (int32_t k = 0; k < m; ++k) {
                const int32_t id = piece[k];
                if (id < 0 || id >= count) continue; // not a corner of this polygon
                if (!v.empty() && Point2::distanceSquared(projected[id], projected[v.back()]) <= 0) continue;
                v.push_back(id);
            }
            if (v.size() > 1 && Point2::distanceSquared(projected[v.back()], projected[v.front()]) <= 0) v.pop_back();
            if (v.size() < 3) continue;
            t.clear();
            n.clear();
            // The texture and normal lookups need the corner id, so it is overwritten with the
            // mesh vertex index last.
            for (int32_t& id : v) {
                if (nT > 0) t.push_back(p.uvs[static_cast<size_t>(id)]);
                if (nN > 0) n.push_back(p.normals[static_cast<size_t>(id)]);
                id = p.vertices[static_cast<size_t>(id)];
            }
            const int32_t pieceCount = static_cast<int32_t>(v.size());
            dst.addPolygon(kPolygonFace, p.section, pieceCount, v.data(), nT > 0 ? pieceCount : 0, t.data(),
                           nN > 0 ? pieceCount : 0, n.data());
        }
    }
    return 0;
}

} // namespace qx
