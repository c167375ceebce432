// A wavy grid of n x n quadrilaterals split into triangles, with a texture vertex and a normal per vertex: the
// common test load of the mesh benchmarks, so their figures compare across programs.
#pragma once

#include "scene/mesh/PolyMesh.h"

#include <cmath>
#include <cstdint>

namespace qx::bench {

inline void gridMesh(PolyMesh& mesh, int32_t n) {
    for (int32_t y = 0; y <= n; ++y)
        for (int32_t x = 0; x <= n; ++x) {
            mesh.addVertex(Vector3(x, y, std::sin(x * 0.3) * std::cos(y * 0.2)));
            mesh.addUV(Vector3(double(x) / n, double(y) / n, 0));
            mesh.addNormal(Vector3(0, 0, 1));
        }
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            int32_t a = y * (n + 1) + x;
            int32_t t1[] = {a, a + 1, a + n + 2}, t2[] = {a, a + n + 2, a + n + 1};
            mesh.addPolygon(kPolygonFace, 0, 3, t1, 3, t1, 3, t1);
            mesh.addPolygon(kPolygonFace, 0, 3, t2, 3, t2, 3, t2);
        }
}

} // namespace qx::bench
