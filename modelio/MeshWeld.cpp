#include "modelio/MeshWeld.h"

#include "scene/mesh/PolygonBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qx {

namespace {

// Cell coordinates beyond this are not hashed: such a position (or a tolerance so small against it) cannot be told
// from its neighbours in a double anyway, and the cell number must fit an integer.
constexpr double kLargestCell = 1e15;

struct CellKey {
    int64_t x, y, z;
    bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct CellHash {
    size_t operator()(const CellKey& k) const {
        uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= static_cast<uint64_t>(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return static_cast<size_t>(h);
    }
};

bool inRange(int32_t i, int32_t count) {
    return i >= 0 && i < count;
}

} // namespace

void weldMeshHashed(const MeshSink& src, MeshSink& dst, double tolerance) {
    const int32_t nV = src.vertexCount(), nT = src.uvCount(), nN = src.normalCount();
    const double t2 = tolerance * tolerance;
    const bool hashing = tolerance > 0 && std::isfinite(tolerance);

    // Kept vertices by cell; a vertex is compared with those of its cell and the 26 around it.
    std::unordered_map<CellKey, std::vector<int32_t>, CellHash> cells;
    cells.reserve(static_cast<size_t>(std::max(nV, 0)));
    std::vector<int32_t> vertexIndex(static_cast<size_t>(std::max(nV, 0)), -1);
    for (int32_t i = 0; i < nV; ++i) {
        const Vector3& p = src.getVertex(i);
        const double cx = p.x / tolerance, cy = p.y / tolerance, cz = p.z / tolerance;
        const bool hashable = hashing && std::fabs(cx) < kLargestCell && std::fabs(cy) < kLargestCell &&
                              std::fabs(cz) < kLargestCell; // also false for a position that is not a number
        if (!hashable) {
            vertexIndex[static_cast<size_t>(i)] = dst.addVertex(p);
            continue;
        }
        const CellKey key{static_cast<int64_t>(std::floor(cx)), static_cast<int64_t>(std::floor(cy)),
                          static_cast<int64_t>(std::floor(cz))};
        int32_t found = -1;
        for (int64_t dx = -1; dx <= 1 && found < 0; ++dx)
            for (int64_t dy = -1; dy <= 1 && found < 0; ++dy)
                for (int64_t dz = -1; dz <= 1 && found < 0; ++dz) {
                    auto cell = cells.find(CellKey{key.x + dx, key.y + dy, key.z + dz});
                    if (cell == cells.end()) continue;
                    for (int32_t kept : cell->second)
                        if ((src.getVertex(kept) - p).lengthSquared() <= t2) {
                            found = kept;
                            break;
                        }
                }
        if (found >= 0) {
            vertexIndex[static_cast<size_t>(i)] = vertexIndex[static_cast<size_t>(found)];
        } else {
            vertexIndex[static_cast<size_t>(i)] = dst.addVertex(p);
            cells[key].push_back(i);
        }
    }
    std::vector<int32_t> uvIndex(static_cast<size_t>(std::max(nT, 0)));
    for (int32_t i = 0; i < nT; ++i) uvIndex[static_cast<size_t>(i)] = dst.addUV(src.getUV(i));
    std::vector<int32_t> normalIndex(static_cast<size_t>(std::max(nN, 0)));
    for (int32_t i = 0; i < nN; ++i) normalIndex[static_cast<size_t>(i)] = dst.addNormal(src.getNormal(i));

    PolygonBuilder builder = PolygonBuilder::initFaces(&dst);
    std::vector<int32_t> v, t, n;
    for (int32_t i = 0; i < src.polygonCount(); ++i) {
        int32_t kind = 0, section = 0, cv = 0, ct = 0, cn = 0;
        src.getPolygon(i, &kind, &section, &cv, nullptr, &ct, nullptr, &cn, nullptr);
        v.resize(static_cast<size_t>(std::max(cv, 0)));
        t.resize(static_cast<size_t>(std::max(ct, 0)));
        n.resize(static_cast<size_t>(std::max(cn, 0)));
        src.getPolygon(i, &kind, &section, &cv, v.data(), &ct, t.data(), &cn, n.data());
        const bool withUV = ct == cv && cv > 0, withNormals = cn == cv && cv > 0;
        auto allIn = [](const std::vector<int32_t>& list, int32_t count) {
            return std::all_of(list.begin(), list.end(), [count](int32_t k) { return inRange(k, count); });
        };
        if (!allIn(v, nV) || (withUV && !allIn(t, nT)) || (withNormals && !allIn(n, nN))) continue;
        builder.reset();
        builder.setSection(section);
        // A corner welded onto the corner before it is left out, with its texture and normal entries: faces that
        // repeated a point to fill a fixed corner count come out with the corners they really have.
        int32_t last = -1, kept = 0;
        const int32_t first = cv > 0 ? vertexIndex[static_cast<size_t>(v[0])] : -1;
        for (int32_t k = 0; k < cv; ++k) {
            const size_t kk = static_cast<size_t>(k);
            const int32_t w = vertexIndex[static_cast<size_t>(v[kk])];
            if (k > 0 && w == last) continue;
            if (k == cv - 1 && cv > 1 && w == first) continue;
            last = w;
            ++kept;
            builder.addVertexIndex(w);
            if (withUV) builder.addUVIndex(uvIndex[static_cast<size_t>(t[kk])]);
            if (withNormals) builder.addNormalIndex(normalIndex[static_cast<size_t>(n[kk])]);
        }
        if (kept >= 3) builder.flush();
    }
}

} // namespace qx
