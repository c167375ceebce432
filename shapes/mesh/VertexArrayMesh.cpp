#include "shapes/mesh/VertexArrayMesh.h"

#include "scene/math/Plane.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qx {

namespace {

// Squared distance below which a cut's corner lies on the corner before it (or a closing corner on the first): the
// crossing of an edge with a cutting plane at its end repeats that end with rounding noise far below it.
constexpr double kSamePointDistanceSquared = 0.001;

constexpr int32_t kBuckets = 4093;
// Chains stay this long on average at most: past it the table doubles. A fixed table of 4093 buckets walks chains of
// hundreds of records for a mesh of a million corners (a long extrusion cut into cells), each corner's search then
// costing more than the whole cut.
constexpr size_t kMostPerBucket = 4;

// Records already stored, by bucket: each node names a record of the mesh being built. It serves one mesh at a
// time; a record index of another mesh would compare against the wrong array, so a change of mesh empties it.
struct VertexHash {
    int32_t buckets = kBuckets;
    std::vector<int32_t> heads = std::vector<int32_t>(kBuckets, -1);
    struct Node {
        int32_t record;
        int32_t next;
    };
    std::vector<Node> nodes;
    const VertexArrayMesh* mesh = nullptr;

    void clear() {
        if (!nodes.empty() || buckets != kBuckets) {
            buckets = kBuckets;
            heads.assign(kBuckets, -1);
        }
        nodes.clear();
        mesh = nullptr;
    }
    // Twice the buckets, every node in its new bucket in the order it was added: a chain still holds the records of
    // one bucket newest first, and an equal record is found whatever the table's size.
    void grow(const Array<InterleavedVertex>& vertices) {
        buckets = buckets * 2 + 1;
        heads.assign(static_cast<size_t>(buckets), -1);
        for (size_t node = 0; node < nodes.size(); ++node) {
            const int32_t h = vertexHashBucket(vertices[nodes[node].record], buckets);
            nodes[node].next = heads[static_cast<size_t>(h)];
            heads[static_cast<size_t>(h)] = static_cast<int32_t>(node);
        }
    }
};

VertexHash& vertexHash() {
    static VertexHash table;
    return table;
}

InterleavedVertex makeRecord(const Vector3& p, const Vector3& n, const Vector3& t) {
    return {static_cast<float>(t.x), static_cast<float>(t.y), static_cast<float>(n.x), static_cast<float>(n.y),
            static_cast<float>(n.z), static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// Cut and uncut meshes carry one polygon record per drawn polygon; the receiver adds them.
void addCornersAsPolygon(VertexArrayMesh& out, int32_t kind, int32_t section, int32_t first) {
    int32_t count = out.indices.count() - first;
    out.polygons.append({kind, count, section});
}

int32_t clampToInt32(double v) {
    if (!(v >= -2147483648.0)) return std::numeric_limits<int32_t>::min(); // NaN too
    if (v > 2147483647.0) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// Adds a corner unless it lies on the piece's last one.
void appendSliceVertex(SlicePolygon& piece, const SlicePolygon& P, int32_t k) {
    if (piece.count() > 0 && (P.positions[k] - *piece.positions.fromEnd(0)).lengthSquared() < kSamePointDistanceSquared) return;
    piece.positions.append(P.positions[k]);
    if (P.hasUVs()) piece.uvs.append(P.uvs[k]);
    if (P.hasNormals()) piece.normals.append(P.normals[k]);
}

// Adds the point where edge i -> j crosses the plane at value v of the axis, unless it lies on the last corner.
void appendSliceCrossing(SlicePolygon& piece, const SlicePolygon& P, int32_t axis, int32_t i, int32_t j, double v) {
    double a = P.positions[i].component(axis), b = P.positions[j].component(axis);
    if (b - a == 0) return;
    double t = (v - a) / (b - a);
    Vector3 p = P.positions[i].scaled(1 - t) + P.positions[j].scaled(t);
    if (piece.count() > 0 && (p - *piece.positions.fromEnd(0)).lengthSquared() < kSamePointDistanceSquared) return;
    piece.positions.append(p);
    if (P.hasUVs()) piece.uvs.append(P.uvs[i].scaled(1 - t) + P.uvs[j].scaled(t));
    if (P.hasNormals()) piece.normals.append((P.normals[i].scaled(1 - t) + P.normals[j].scaled(t)).normalized());
}

} // namespace

int32_t vertexHashBucket(const InterleavedVertex& r) {
    return vertexHashBucket(r, kBuckets);
}

int32_t vertexHashBucket(const InterleavedVertex& r, int32_t buckets) {
    // The terms are reduced one by one in double precision: the bucket is the same as a plain integer sum's
    // wherever that sum exists, and coordinates far outside the int range (models in millimetres) or not numbers
    // still land in a bucket.
    const float f[8] = {r.u, r.v, r.nx, r.ny, r.nz, r.x, r.y, r.z};
    static constexpr double kMultipliers[8] = {383, 421, 181, 211, 241, 331, 443, 293};
    const double n = static_cast<double>(buckets);
    double sum = 0;
    for (int32_t k = 0; k < 8; ++k) {
        double term = std::trunc(kMultipliers[k] * static_cast<double>(f[k]));
        if (std::isfinite(term)) sum += std::fmod(term, n);
    }
    int32_t h = static_cast<int32_t>(std::fmod(sum, n));
    return h < 0 ? h + buckets : h;
}

void resetVertexHash() {
    vertexHash().clear();
}

int32_t VertexArrayMesh::addVertex(const Vector3& position, const Vector3& normal, const Vector3& uv) {
    VertexHash& hash = vertexHash();
    if (hash.mesh != this) {
        hash.clear();
        hash.mesh = this;
    }
    InterleavedVertex record = makeRecord(position, normal, uv);
    int32_t h = vertexHashBucket(record, hash.buckets);
    for (int32_t node = hash.heads[static_cast<size_t>(h)]; node >= 0;
         node = hash.nodes[static_cast<size_t>(node)].next) {
        int32_t k = hash.nodes[static_cast<size_t>(node)].record;
        if (k < vertices.count() && vertices[k] == record) return k;
    }
    int32_t k = vertices.append(record);
    bounds.extend(position);
    hash.nodes.push_back({k, hash.heads[static_cast<size_t>(h)]});
    hash.heads[static_cast<size_t>(h)] = static_cast<int32_t>(hash.nodes.size()) - 1;
    if (hash.nodes.size() > kMostPerBucket * static_cast<size_t>(hash.buckets) && hash.buckets < (1 << 28))
        hash.grow(vertices);
    return k;
}

void VertexArrayMesh::clear() {
    vertices.clear();
    indices.clear();
    polygons.clear();
    bounds.reset();
    if (vertexHash().mesh == this) resetVertexHash();
}

void VertexArrayMesh::addPiece(void* self, const SlicePolygon& piece) {
    auto& out = *static_cast<VertexArrayMesh*>(self);
    const int32_t n = piece.count();
    Vector3 faceNormal(0, 0, 0);
    if (!piece.hasNormals() && n >= 3) {
        Plane plane;
        plane.fromPoints(piece.positions[0], piece.positions[1], piece.positions[2]);
        faceNormal = plane.normal;
    }
    const int32_t first = out.indices.count();
    for (int32_t k = 0; k < n; ++k) {
        const Vector3& normal = piece.hasNormals() ? piece.normals[k] : faceNormal;
        const Vector3 uv = piece.hasUVs() ? piece.uvs[k] : Vector3::zero();
        out.indices.append(out.addVertex(piece.positions[k], normal, uv));
    }
    if (n > 2)
        addCornersAsPolygon(out, kPolygonFace, piece.section, first);
    else
        out.indices.setCount(first);
}

void buildVertexMesh(VertexArrayMesh& out, const PolyMesh& mesh) {
    out.clear();
    resetVertexHash();
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = mesh.polygon(i);
        const Vector3 planeNormal = p.normalList() ? Vector3::zero() : mesh.polygonPlane(i).normal;
        const int32_t first = out.indices.count();
        for (int32_t k = 0; k < p.count(); ++k) {
            const Vector3& normal = p.normalList() ? mesh.getNormal(p.normalList()[k]) : planeNormal;
            const Vector3 uv = p.uvList() ? mesh.getUV(p.uvList()[k]) : Vector3::zero();
            out.indices.append(out.addVertex(mesh.getVertex(p.vertexList()[k]), normal, uv));
        }
        addCornersAsPolygon(out, p.kind(), p.section, first);
    }
    resetVertexHash();
}

namespace {

// The most cells the faces of a mesh may be cut into, as estimated from each face's box: an ordinary mesh has a few
// per face, and a damaged depth or a model in millimetres that would be cut into millions of pieces is cut coarser.
int64_t mostPieces(const PolyMesh& mesh) {
    return std::max<int64_t>(int64_t{1} << 18, int64_t{8} * mesh.polygonCount());
}

// How many cells of size s the faces of the mesh span, face by face from their boxes, over the three axes; stops
// counting past `most`.
int64_t cellsSpanned(const PolyMesh& mesh, const Vector3& s, int64_t most) {
    int64_t total = 0;
    for (int32_t i = 0; i < mesh.polygonCount() && total <= most; ++i) {
        const PolyMesh::Polygon& p = mesh.polygon(i);
        if (p.kind() != kPolygonFace || p.count() == 0) continue;
        Vector3 lo = mesh.getVertex(p.vertexList()[0]), hi = lo;
        for (int32_t k = 1; k < p.count(); ++k) {
            const Vector3& v = mesh.getVertex(p.vertexList()[k]);
            for (int32_t a = 0; a < 3; ++a) {
                lo.component(a) = std::min(lo.component(a), v.component(a));
                hi.component(a) = std::max(hi.component(a), v.component(a));
            }
        }
        double cells = 1;
        for (int32_t a = 0; a < 3; ++a)
            if (s.component(a) != 0) cells *= std::floor((hi.component(a) - lo.component(a)) / s.component(a)) + 2;
        total += cells < 1e15 ? static_cast<int64_t>(cells) : int64_t{1} << 50;
    }
    return total;
}

// The cell size the cut uses: the one asked for, unless the faces would be cut into more pieces than a drawing
// should hold; then the cells grow, twice as wide each time along the axis the mesh spans in most of them, till the
// faces span few enough. An axis the mesh spans without end is not cut. The same for every face of the mesh, so
// that the cut faces still meet corner to corner.
Vector3 boundedCellSize(const PolyMesh& mesh, const Vector3& cellSize) {
    if (mesh.vertexCount() == 0) return cellSize;
    Vector3 lo = mesh.getVertex(0), hi = lo;
    for (int32_t i = 1; i < mesh.vertexCount(); ++i) {
        const Vector3& p = mesh.getVertex(i);
        for (int32_t a = 0; a < 3; ++a) {
            lo.component(a) = std::min(lo.component(a), p.component(a));
            hi.component(a) = std::max(hi.component(a), p.component(a));
        }
    }
    Vector3 cell = cellSize;
    for (int32_t a = 0; a < 3; ++a) {
        const double s = cell.component(a), span = hi.component(a) - lo.component(a);
        if (!std::isfinite(span) || !std::isfinite(s)) cell.component(a) = 0;
        // Fewer cells across the whole mesh than this along one axis (a mesh far from the origin keeps its own).
        else if (s != 0 && span / std::fabs(s) > kMostCellsAcross)
            cell.component(a) = std::copysign(span / kMostCellsAcross, s);
    }
    const int64_t most = mostPieces(mesh);
    for (int32_t step = 0; step < 64 && cellsSpanned(mesh, cell, most) > most; ++step) {
        int32_t widest = -1;
        double widestCells = 0;
        for (int32_t a = 0; a < 3; ++a) {
            const double s = std::fabs(cell.component(a));
            if (s == 0) continue;
            const double across = (hi.component(a) - lo.component(a)) / s;
            if (across > widestCells) {
                widestCells = across;
                widest = a;
            }
        }
        if (widest < 0) break;
        cell.component(widest) *= 2;
    }
    return cell;
}

} // namespace

void buildSlicedVertexMesh(VertexArrayMesh& out, const PolyMesh& mesh, const Vector3& askedCellSize,
                           const Vector3& origin) {
    const Vector3 cellSize = boundedCellSize(mesh, askedCellSize);
    // Room for the cut up front: cutting multiplies corners and polygons.
    auto step = [](int32_t count, int32_t factor) {
        int64_t s = static_cast<int64_t>(count) * factor;
        return static_cast<int32_t>(s > (1 << 24) ? (1 << 24) : s);
    };
    out.vertices.setGrowStep(step(mesh.vertexCount(), 2));
    out.indices.setGrowStep(step(mesh.vertexCount(), 4));
    out.polygons.setGrowStep(step(mesh.polygonCount(), 2));
    out.clear();
    resetVertexHash();
    SlicePolygon polygon;
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = mesh.polygon(i);
        if (p.kind() != kPolygonFace) continue;
        polygon.clear();
        polygon.section = p.section;
        for (int32_t k = 0; k < p.count(); ++k) {
            polygon.positions.append(mesh.getVertex(p.vertexList()[k]));
            if (p.uvList()) polygon.uvs.append(mesh.getUV(p.uvList()[k]));
            if (p.normalList()) polygon.normals.append(mesh.getNormal(p.normalList()[k]));
        }
        slicePolygonIntoCells(0, polygon, cellSize, origin, VertexArrayMesh::addPiece, &out);
    }
    resetVertexHash();
}

void slicePolygonIntoCells(int32_t axis, const SlicePolygon& polygon, const Vector3& cellSize, const Vector3& origin,
                           SliceCallback callback, void* context) {
    if (polygon.count() < 3) return;
    const SlicePolygon* source = &polygon;
    SlicePolygon trimmed;
    // A closing corner that repeats the first is dropped before cutting.
    if ((*polygon.positions.fromEnd(0) - polygon.positions[0]).lengthSquared() < kSamePointDistanceSquared) {
        trimmed.section = polygon.section;
        const int32_t n = polygon.count() - 1;
        trimmed.positions.appendN(polygon.positions.data(), n);
        if (polygon.hasUVs()) trimmed.uvs.appendN(polygon.uvs.data(), n);
        if (polygon.hasNormals()) trimmed.normals.appendN(polygon.normals.data(), n);
        if (trimmed.count() < 3) return;
        source = &trimmed;
    }
    const SlicePolygon& P = *source;
    const double s = cellSize.component(axis);
    if (s == 0) {
        if (axis >= 2)
            callback(context, P);
        else
            slicePolygonIntoCells(axis + 1, P, cellSize, origin, callback, context);
        return;
    }

    const double o = origin.component(axis);
    double lo = P.positions[0].component(axis), hi = lo;
    for (const Vector3& p : P.positions) {
        double v = p.component(axis);
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
    const int32_t first = clampToInt32(std::trunc((lo - o) * (1 / s) - 1));
    const int32_t last = clampToInt32(std::trunc((hi - o) * (1 / s)));
    const int32_t n = P.count();
    SlicePolygon piece;
    for (int64_t c = first; c <= last; ++c) {
        const double cellLo = static_cast<double>(c) * s + o, cellHi = cellLo + s;
        piece.clear();
        piece.section = P.section;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t i = k == 0 ? n - 1 : k - 1;
            const double A = P.positions[i].component(axis), B = P.positions[k].component(axis);
            if (A < cellLo) {
                if (B >= cellLo) appendSliceCrossing(piece, P, axis, i, k, cellLo);
                if (B >= cellHi) appendSliceCrossing(piece, P, axis, i, k, cellHi);
            } else if (A < cellHi) {
                appendSliceVertex(piece, P, i);
                if (B >= cellHi)
                    appendSliceCrossing(piece, P, axis, i, k, cellHi);
                else if (B < cellLo)
                    appendSliceCrossing(piece, P, axis, i, k, cellLo);
            } else if (A >= cellHi) {
                if (B < cellHi) appendSliceCrossing(piece, P, axis, i, k, cellHi);
                if (B < cellLo) appendSliceCrossing(piece, P, axis, i, k, cellLo);
            }
        }
        if (piece.count() <= 2) continue;
        if (axis >= 2)
            callback(context, piece);
        else
            slicePolygonIntoCells(axis + 1, piece, cellSize, origin, callback, context);
    }
}

} // namespace qx
