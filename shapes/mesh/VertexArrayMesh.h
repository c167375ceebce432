// VertexArrayMesh: the form the OpenGL drawing hands over as it stands: one array of interleaved vertex records in
// the GL_T2F_N3F_V3F layout (u, v, normal, position; 32 bytes each), one array of indices and one record per
// polygon. Equal corner records are stored once.
//
//   VertexArrayMesh out;
//   buildVertexMesh(out, mesh);                                 // every polygon, uncut
//   buildSlicedVertexMesh(out, mesh, cellSize, origin);         // faces cut into the cells of a 3D grid
//   // draw: for each polygon record, `count` indices from `indices`, kind 0 polygon, 1 line loop, 2 points
//
// The builders share one process-wide table of records seen (vertexHash); builds must not overlap.
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Box3.h"
#include "scene/math/Vector3.h"
#include "scene/mesh/PolyMesh.h"

#include <cstdint>

namespace qx {

struct InterleavedVertex {
    float u, v;
    float nx, ny, nz;
    float x, y, z;

    // Float comparison of all eight: -0 equals 0 and a record holding a NaN equals nothing.
    bool operator==(const InterleavedVertex& o) const {
        return u == o.u && v == o.v && nx == o.nx && ny == o.ny && nz == o.nz && x == o.x && y == o.y && z == o.z;
    }
};
static_assert(sizeof(InterleavedVertex) == 32, "the interleaved layout is 8 floats");

// The working polygon of the slicer. Texture and normal lists hold either as many entries as positions or none.
struct SlicePolygon {
    int32_t section = -1;
    Array<Vector3> positions{0, 32};
    Array<Vector3> uvs{0, 32};
    Array<Vector3> normals{0, 32};

    int32_t count() const { return positions.count(); }
    bool hasUVs() const { return uvs.count() > 0; }
    bool hasNormals() const { return normals.count() > 0; }
    void clear() {
        positions.clear();
        uvs.clear();
        normals.clear();
    }
};

class VertexArrayMesh {
public:
    struct Polygon {
        int32_t kind = -1;
        int32_t count = -1;
        int32_t section = -1;
    };

    // Appends the record of (position, normal, texture vertex) unless an equal one is already stored; answers the
    // index of the stored record.
    int32_t addVertex(const Vector3& position, const Vector3& normal, const Vector3& uv);
    // The slicer's receiver: one cut piece becomes one face.
    static void addPiece(void* self, const SlicePolygon& piece);
    // Empties the three arrays and the bounds.
    void clear();

    Array<InterleavedVertex> vertices{0, 100};
    Array<int32_t> indices{0, 100};
    Array<Polygon> polygons{0, 20};
    Box3 bounds;
};

using SliceCallback = void (*)(void* context, const SlicePolygon& piece);

void buildVertexMesh(VertexArrayMesh& out, const PolyMesh& mesh);
// A mesh wider along an axis than kMostCellsAcross cells is cut into that many there, each as wide as it takes, and
// a mesh whose faces would still be cut into far more pieces than it has faces (a damaged depth, a model in
// millimetres) is cut into wider cells: it would otherwise cost seconds and gigabytes at each drawing.
constexpr double kMostCellsAcross = 512;
void buildSlicedVertexMesh(VertexArrayMesh& out, const PolyMesh& mesh, const Vector3& cellSize, const Vector3& origin);
// Cuts one polygon at the planes x = origin + i * cellSize along axis and the axes after it (an axis of cell size 0
// is not cut); every piece that lies within one cell goes to callback. A cell holds lo <= x < lo + size.
void slicePolygonIntoCells(int32_t axis, const SlicePolygon& polygon, const Vector3& cellSize, const Vector3& origin,
                           SliceCallback callback, void* context);

// The shared record table: its bucket of a record (among its first 4093 buckets, or among `buckets` once a big mesh
// has grown it), and an emptying for tests (the builders empty it themselves).
int32_t vertexHashBucket(const InterleavedVertex& record);
int32_t vertexHashBucket(const InterleavedVertex& record, int32_t buckets);
void resetVertexHash();

} // namespace qx
