// Small meshes written as code and read back as text, so that a test states a whole mesh as one golden string.
#pragma once

#include "scene/mesh/MeshSink.h"
#include "scene/mesh/PolyMesh.h"
#include "shapes/mesh/PolygonRecord.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace qx::meshtest {

struct Face {
    Face(std::vector<int32_t> v_, std::vector<int32_t> t_ = {}, std::vector<int32_t> n_ = {}, int32_t section_ = 0,
         int32_t kind_ = kPolygonFace)
        : v(std::move(v_)), t(std::move(t_)), n(std::move(n_)), section(section_), kind(kind_) {}
    std::vector<int32_t> v, t, n;
    int32_t section;
    int32_t kind;
};

inline void fill(PolyMesh& mesh, const std::vector<Vector3>& positions, const std::vector<Face>& faces,
                 int32_t uvCount = 0, int32_t normalCount = 0) {
    for (const Vector3& p : positions) mesh.addVertex(p);
    for (int32_t i = 0; i < uvCount; ++i) mesh.addUV(Vector3(i, 10 * i, 0));
    for (int32_t i = 0; i < normalCount; ++i) mesh.addNormal(Vector3(0, 0, i));
    for (const Face& f : faces)
        mesh.addPolygon(f.kind, f.section, static_cast<int32_t>(f.v.size()), f.v.data(),
                        static_cast<int32_t>(f.t.size()), f.t.data(), static_cast<int32_t>(f.n.size()), f.n.data());
}

inline std::string list(const std::vector<int32_t>& l) {
    std::string s;
    for (int32_t i : l) s += " " + std::to_string(i);
    return s;
}

inline std::string vec(const Vector3& p) {
    char b[96];
    std::snprintf(b, sizeof b, "%g %g %g", p.x, p.y, p.z);
    return b;
}

// "v" lines for positions, "t" and "n" lines for texture vertices and normals, then one line per polygon:
// kind and section, then the vertex, texture and normal lists apart by "|".
inline std::string meshText(const MeshSink& mesh) {
    std::string s;
    for (int32_t i = 0; i < mesh.vertexCount(); ++i) s += "v " + vec(mesh.getVertex(i)) + "\n";
    for (int32_t i = 0; i < mesh.uvCount(); ++i) s += "t " + vec(mesh.getUV(i)) + "\n";
    for (int32_t i = 0; i < mesh.normalCount(); ++i) s += "n " + vec(mesh.getNormal(i)) + "\n";
    PolygonRecord p;
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        p.read(mesh, i);
        s += "f " + std::to_string(p.kind) + " " + std::to_string(p.section) + ":" + list(p.vertices) + " |" +
             list(p.uvs) + " |" + list(p.normals) + "\n";
    }
    return s;
}

// Only the polygon lines.
inline std::string polygonText(const MeshSink& mesh) {
    std::string all = meshText(mesh), out;
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        if (all.compare(at, 2, "f ") == 0) out += all.substr(at, end - at + 1);
        at = end + 1;
    }
    return out;
}

} // namespace qx::meshtest
