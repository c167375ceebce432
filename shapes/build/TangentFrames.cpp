#include "shapes/build/TangentFrames.h"

namespace qx {

namespace {

// A polygon this close to having no area has no texture directions to give its corners.
constexpr double kDegenerateTolerance = 0.001;

// The frame of one triangle, inlined into the mesh's loop: a mesh has tens of thousands of triangles.
inline bool triangleFrame(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& t0, const Vector3& t1,
                          const Vector3& t2, Vector3& T, Vector3& B) {
    const Vector3 e1 = p1 - p0, e2 = p2 - p0, N = e1.cross(e2);
    const double du1 = t1.x - t0.x, du2 = t2.x - t0.x, dv1 = t1.y - t0.y, dv2 = t2.y - t0.y;
    // Only a squared length near the limit's square needs the root to decide as the length itself does.
    const double q = N.lengthSquared();
    if (!(q > 1.0000001e-10) && N.length() < 1e-5) return false;
    // T solves T . e1 = du1, T . e2 = du2 and T . N = 0 (B the same for v). The rows e1, e2 and N = e1 x e2 have the
    // inverse whose columns are e2 x N, N x e1 and N, each over the determinant N . N, so no general inverse is needed.
    const double inverseDeterminant = 1.0 / q;
    const Vector3 c1 = e2.cross(N), c2 = N.cross(e1);
    auto apply = [&](double a, double b) {
        return Vector3((c1.x * a + c2.x * b) * inverseDeterminant, (c1.y * a + c2.y * b) * inverseDeterminant,
                       (c1.z * a + c2.z * b) * inverseDeterminant);
    };
    T = apply(du1, du2);
    B = apply(dv1, dv2);
    return true;
}

} // namespace

int32_t faceTangentFrame(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& t0, const Vector3& t1,
                         const Vector3& t2, Vector3& T, Vector3& B) {
    return triangleFrame(p0, p1, p2, t0, t1, t2, T, B) ? 0 : -1;
}

void computeTangents(const PolyMesh& mesh, Array<Vector3>& tangents, Array<Vector3>& bitangents) {
    const int32_t nt = mesh.uvCount();
    // Every entry is written below, so a list too short is replaced by one of the exact length instead of grown by
    // steps and copied: a long text's frames are tens of megabytes, and the owner trims its lists to their length.
    for (Array<Vector3>* a : {&tangents, &bitangents}) {
        if (a->capacity() >= nt) continue;
        a->setCount(0);
        a->setCapacity(nt);
    }
    tangents.setCount(nt);
    bitangents.setCount(nt);
    for (int32_t i = 0; i < nt; ++i) tangents[i] = bitangents[i] = Vector3::zero();
    Vector3 T, B;
    for (int32_t p = 0; p < mesh.polygonCount(); ++p) {
        const PolyMesh::Polygon& poly = mesh.polygon(p);
        if (poly.count() < 3 || poly.uvList() == nullptr) continue;
        if (mesh.isPolygonDegenerate(p, kDegenerateTolerance)) continue;
        for (int32_t j = 2; j < poly.count(); ++j) {
            const int32_t c[3] = {0, j - 1, j};
            if (!triangleFrame(mesh.getVertex(poly.vertexList()[c[0]]), mesh.getVertex(poly.vertexList()[c[1]]),
                               mesh.getVertex(poly.vertexList()[c[2]]), mesh.getUV(poly.uvList()[c[0]]),
                               mesh.getUV(poly.uvList()[c[1]]), mesh.getUV(poly.uvList()[c[2]]), T, B))
                continue;
            for (int32_t k : c) {
                tangents[poly.uvList()[k]] += T;
                bitangents[poly.uvList()[k]] += B;
            }
        }
    }
    for (int32_t i = 0; i < nt; ++i) {
        tangents[i] = tangents[i].normalized();
        bitangents[i] = bitangents[i].normalized();
    }
}

} // namespace qx
