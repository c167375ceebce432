/*
 * Four conversions that each read polygons one at a time into a reused PolygonRecord and write the
 * result through the sink interface. They differ in how indices reach dst: copyMesh and weldMesh
 * translate them through tables filled from what the add calls return, quadrangulateMesh passes
 * them on unchanged, and expandMeshCorners replaces them with the rank of each distinct corner.
 * The last two therefore depend on dst being empty. Elements are written before the polygons that
 * name them.
 */
#include "shapes/mesh/MeshConversions.h"

#include "scene/core/Array.h"
#include "scene/core/Diagnostics.h"
#include "scene/core/PtrArray.h"
#include "scene/math/CornerTable.h"
#include "scene/math/Range.h"
#include "scene/mesh/PolygonBuilder.h"
#include "shapes/loops/ClosePairSweep.h"
#include "shapes/mesh/PolygonRecord.h"

#include <cmath>
#include <vector>

namespace qx {

namespace {

bool inRange(int32_t i, int32_t count) {
    return i >= 0 && i < count;
}

// An empty list passes, so a polygon without texture or normal indices is not rejected for lacking
// them.
bool allInRange(const std::vector<int32_t>& list, int32_t count) {
    for (int32_t i : list)
        if (!inRange(i, count)) return false;
    return true;
}

// A corner keyed by its position, texture and normal indices (-1 for none). Signed order, so -1 sorts first.
class IndexTriple : public CornerTable::Record {
public:
    IndexTriple(int32_t a_, int32_t b_, int32_t c_) : a(a_), b(b_), c(c_) {}
    // Compares position first, then texture, then normal, so (5, 2, -1) sorts before (5, 2, 0).
    // The cast is valid only while each record in the table is an IndexTriple.
    int32_t compare(const CornerTable::Record& other) const override {
        const auto& o = static_cast<const IndexTriple&>(other);
        if (a != o.a) return a < o.a ? -1 : 1;
        if (b != o.b) return b < o.b ? -1 : 1;
        if (c != o.c) return c < o.c ? -1 : 1;
        return 0;
    }
    int32_t a, b, c;
};

} // namespace

// Works in two passes with the same usable() test, so each index the second pass looks up was
// mapped by the first. In the maps, -1 means not copied yet: with an empty dst, vertices 7, 3, 7
// give 7 the new index 0 and 3 the index 1, and the repeated 7 adds nothing. Mapping through the
// returned indices also lets dst hold elements beforehand.
void copyMesh(const MeshSink& src, MeshSink& dst, int32_t section) {
    const int32_t nV = src.vertexCount(), nT = src.uvCount(), nN = src.normalCount();
    std::vector<int32_t> vertexMap(static_cast<size_t>(nV > 0 ? nV : 0), -1);
    std::vector<int32_t> uvMap(static_cast<size_t>(nT > 0 ? nT : 0), -1);
    std::vector<int32_t> normalMap(static_cast<size_t>(nN > 0 ? nN : 0), -1);
    PolygonRecord p;
    // A polygon naming an element the source does not have is left out: there is nothing to copy for it.
    auto usable = [&]() {
        return p.section == section && allInRange(p.vertices, nV) && allInRange(p.uvs, nT) && allInRange(p.normals, nN);
    };

    // First pass: the elements the section uses, in the order of their first use.
    for (int32_t i = 0; i < src.polygonCount(); ++i) {
        p.read(src, i);
        if (!usable()) continue;
        for (int32_t v : p.vertices)
            if (vertexMap[static_cast<size_t>(v)] < 0)
                vertexMap[static_cast<size_t>(v)] = dst.addVertex(src.getVertex(v));
        for (int32_t t : p.uvs)
            if (uvMap[static_cast<size_t>(t)] < 0) uvMap[static_cast<size_t>(t)] = dst.addUV(src.getUV(t));
        for (int32_t n : p.normals)
            if (normalMap[static_cast<size_t>(n)] < 0)
                normalMap[static_cast<size_t>(n)] = dst.addNormal(src.getNormal(n));
    }
    // Second pass: the polygons on the copied elements.
    for (int32_t i = 0; i < src.polygonCount(); ++i) {
        p.read(src, i);
        if (!usable()) continue;
        // Rewrites the record in place, which is harmless because the next read refills it.
        for (int32_t& v : p.vertices) v = vertexMap[static_cast<size_t>(v)];
        for (int32_t& t : p.uvs) t = uvMap[static_cast<size_t>(t)];
        for (int32_t& n : p.normals) n = normalMap[static_cast<size_t>(n)];
        dst.addPolygon(p.kind, 0, p.count(), p.vertices.data(), p.uvCount(), p.uvs.data(), p.normalCount(),
                       p.normals.data());
    }
}

// Splits each polygon into a fan, advancing maxSides - 2 corners per piece. With maxSides 4 a
// hexagon yields 0, 1, 2, 3 and then 0, 3, 4, 5; the third round finds only corners 0 and 5 and
// ends the loop. Polygons with fewer than three corners write nothing, nor does a maxSides of 1 or
// 2. The cut ignores shape, so a concave polygon can get pieces that reach outside it.
void quadrangulateMesh(const MeshSink& src, MeshSink& dst, int32_t maxSides) {
    diagOut("quadrangulating to %d sides.\n", maxSides);
    for (int32_t i = 0; i < src.vertexCount(); ++i) dst.addVertex(src.getVertex(i));
    for (int32_t i = 0; i < src.uvCount(); ++i) dst.addUV(src.getUV(i));
    for (int32_t i = 0; i < src.normalCount(); ++i) dst.addNormal(src.getNormal(i));

    PolygonRecord p;
    std::vector<int32_t> v, t, n;
    for (int32_t i = 0; i < src.polygonCount(); ++i) {
        p.read(src, i);
        const int32_t count = p.count();
        // A texture or normal list is used only if it has one entry per corner; otherwise the
        // pieces go out without it.
        const bool withUV = p.uvCount() == count, withNormals = p.normalCount() == count;
        // Fans around corner 0; each piece starts at the last corner of the one before.
        for (int64_t s = 0;; s += maxSides - 2) {
            v.clear();
            t.clear();
            n.clear();
            auto take = [&](int32_t k) {
                v.push_back(p.vertices[static_cast<size_t>(k)]);
                if (withUV) t.push_back(p.uvs[static_cast<size_t>(k)]);
                if (withNormals) n.push_back(p.normals[static_cast<size_t>(k)]);
            };
            if (count > 0) take(0);
            // The 64-bit counter keeps s + maxSides from overflowing when maxSides is close to the
            // int32_t maximum.
            for (int64_t k = s + 1; k <= s + maxSides - 1 && k < count; ++k) take(static_cast<int32_t>(k));
            if (v.size() < 3) break;
            dst.addPolygon(p.kind, p.section, static_cast<int32_t>(v.size()), v.data(), static_cast<int32_t>(t.size()),
                           t.data(), static_cast<int32_t>(n.size()), n.data());
        }
    }
}

// Gathers a key for every corner of the accepted faces, lets CornerTable find the distinct ones,
// then writes the faces again by rank. Other polygon kinds, and faces with an index out of range,
// are left out.
void expandMeshCorners(const MeshSink& src, MeshSink& dst) {
    struct Collected {
        // Position of the polygon's first corner in keys; its remaining corners follow directly,
        // so corner k is key firstKey + k.
        size_t firstKey;
        int32_t count;
        int32_t section;
    };
    const int32_t nV = src.vertexCount(), nT = src.uvCount(), nN = src.normalCount();
    std::vector<IndexTriple> keys;
    std::vector<Collected> polygons;
    PolygonRecord p;
    for (int32_t i = 0; i < src.polygonCount(); ++i) {
        p.read(src, i);
        const int32_t count = p.count();
        if (p.kind != kPolygonFace || count < 3) continue;
        const bool withUV = p.uvCount() == count, withNormals = p.normalCount() == count;
        if (!allInRange(p.vertices, nV) || (withUV && !allInRange(p.uvs, nT)) ||
            (withNormals && !allInRange(p.normals, nN)))
            continue;
        polygons.push_back({keys.size(), count, p.section});
        for (int32_t k = 0; k < count; ++k) {
            size_t kk = static_cast<size_t>(k);
            keys.emplace_back(p.vertices[kk], withUV ? p.uvs[kk] : -1, withNormals ? p.normals[kk] : -1);
        }
    }

    // The records point into keys, so this must wait until keys has stopped growing: a
    // reallocation would leave the pointers dangling.
    PtrArrayOf<CornerTable::Record> records(static_cast<int32_t>(keys.size()), 20);
    for (IndexTriple& key : keys) records.push(&key);
    CornerTable table(records);
    // Adds one vertex, one texture coordinate and one normal per distinct corner, even where a
    // zero has to stand in. The three arrays stay in step, which is why a single index list can
    // serve all three below.
    for (int32_t k = 0; k < table.uniqueCount(); ++k) {
        const auto* key = static_cast<const IndexTriple*>(table.unique(k));
        dst.addVertex(src.getVertex(key->a));
        dst.addUV(key->b < 0 ? Vector3::zero() : src.getUV(key->b));
        dst.addNormal(key->c < 0 ? Vector3::zero() : src.getNormal(key->c));
    }
    std::vector<int32_t> list;
    for (const Collected& c : polygons) {
        list.resize(static_cast<size_t>(c.count));
        for (int32_t k = 0; k < c.count; ++k)
            list[static_cast<size_t>(k)] = table.indexOf(static_cast<int32_t>(c.firstKey) + k);
        dst.addPolygon(kPolygonFace, c.section, c.count, list.data(), c.count, list.data(), c.count, list.data());
    }
}

// Merges vertices in three steps: find close pairs, point the higher index of each at the lower
// one's target, then number the survivors. Texture coordinates and normals are copied without
// merging.
void weldMesh(const MeshSink& src, MeshSink& dst, double tolerance) {
    const double t2 = tolerance * tolerance;
    const int32_t nV = src.vertexCount(), nT = src.uvCount(), nN = src.normalCount();
    std::vector<int32_t> remap(static_cast<size_t>(nV > 0 ? nV : 0));
    for (int32_t i = 0; i < nV; ++i) remap[static_cast<size_t>(i)] = i;

    // One interval per vertex, including non-finite ones, keeps interval numbers equal to vertex
    // numbers. Overlap in x only nominates a pair: with tolerance 0.001, x values 0 and 0.0015
    // overlap, but the distance test below rejects them.
    Array<Range> intervals(nV, 20);
    for (int32_t i = 0; i < nV; ++i) {
        const Vector3& p = src.getVertex(i);
        // A position that is not a number welds with nothing (and would upset the sweep's ordering).
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
            intervals.append(Range(p.x - tolerance, p.x + tolerance));
        else
            intervals.append(Range());
    }
    ClosePairSweep sweep;
    sweep.start(intervals);
    int32_t a = 0, b = 0;
    while (sweep.next(a, b)) {
        Vector3 d = src.getVertex(a) - src.getVertex(b);
        if (d.lengthSquared() > t2) continue;
        int32_t lo = a < b ? a : b, hi = a < b ? b : a;
        // Entries only ever point to the same or a lower index. Welding can chain: if 0 is close
        // to 1 and 1 to 2, all three may merge although 0 and 2 lie further apart than the
        // tolerance.
        remap[static_cast<size_t>(hi)] = remap[static_cast<size_t>(lo)];
    }

    std::vector<int32_t> vertexIndex(remap.size(), -1);
    for (int32_t i = 0; i < nV; ++i) {
        size_t k = static_cast<size_t>(i);
        // Ascending order matters here, since a merged vertex copies the entry of a lower index,
        // which has already been filled.
        vertexIndex[k] = remap[k] == i ? dst.addVertex(src.getVertex(i)) : vertexIndex[static_cast<size_t>(remap[k])];
    }
    std::vector<int32_t> uvIndex(static_cast<size_t>(nT > 0 ? nT : 0));
    for (int32_t i = 0; i < nT; ++i) uvIndex[static_cast<size_t>(i)] = dst.addUV(src.getUV(i));
    std::vector<int32_t> normalIndex(static_cast<size_t>(nN > 0 ? nN : 0));
    for (int32_t i = 0; i < nN; ++i) normalIndex[static_cast<size_t>(i)] = dst.addNormal(src.getNormal(i));

    PolygonBuilder builder = PolygonBuilder::initFaces(&dst);
    PolygonRecord p;
    for (int32_t i = 0; i < src.polygonCount(); ++i) {
        p.read(src, i);
        const int32_t count = p.count();
        const bool withUV = p.uvCount() == count && count > 0, withNormals = p.normalCount() == count && count > 0;
        if (!allInRange(p.vertices, nV) || (withUV && !allInRange(p.uvs, nT)) ||
            (withNormals && !allInRange(p.normals, nN)))
            continue;
        builder.reset();
        builder.setSection(p.section);
        // A corner welded onto the vertex of the corner before it is left out, with its texture and normal entries:
        // faces that repeated a point to fill a fixed corner count come out with the corners they really have.
        int32_t last = -1;
        // With no welding between distinct corners, a triangle stored as 4, 5, 6, 6 or as 4, 5, 6,
        // 4 comes out as 4, 5, 6. The second form is caught by comparing the final corner with the
        // first.
        for (int32_t k = 0; k < count; ++k) {
            size_t kk = static_cast<size_t>(k);
            int32_t v = vertexIndex[static_cast<size_t>(p.vertices[kk])];
            if (k > 0 && v == last) continue;
            if (k == count - 1 && count > 1 && v == vertexIndex[static_cast<size_t>(p.vertices[0])]) continue;
            last = v;
            builder.addVertexIndex(v);
            if (withUV) builder.addUVIndex(uvIndex[static_cast<size_t>(p.uvs[kk])]);
            if (withNormals) builder.addNormalIndex(normalIndex[static_cast<size_t>(p.normals[kk])]);
        }
        builder.flush();
    }
}

} // namespace qx
