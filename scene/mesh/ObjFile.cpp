#include "scene/mesh/ObjFile.h"

#include "scene/core/NumberText.h"
#include "scene/io/FileReplacement.h"
#include "scene/mesh/ObjReader.h"

#include <cmath>

namespace qx {

void ObjCorners::read(const MeshSink& mesh, int32_t polygon) {
    mesh.getPolygon(polygon, &kind, &section, &nV, nullptr, &nT, nullptr, &nN, nullptr);
    v.resize(static_cast<size_t>(nV > 0 ? nV : 0));
    t.resize(static_cast<size_t>(nT > 0 ? nT : 0));
    n.resize(static_cast<size_t>(nN > 0 ? nN : 0));
    mesh.getPolygon(polygon, &kind, &section, &nV, v.data(), &nT, t.data(), &nN, n.data());
}

void appendObjVector(std::string& out, const char* keyword, const Vector3& v, std::string_view lineEnd) {
    out += keyword;
    for (double c : {v.x, v.y, v.z}) {
        const int32_t length = formatFixed(nullptr, 0, c, 6);
        const size_t at = out.size() + 1;
        out.resize(at + static_cast<size_t>(length) + 1);
        out[at - 1] = ' ';
        formatFixed(&out[at], length + 1, c, 6);
        out.resize(at + static_cast<size_t>(length));
    }
    out += lineEnd;
}

void appendObjElement(std::string& out, const ObjCorners& p, ObjBases bases, std::string_view lineEnd) {
    if (p.nV <= 0) return;
    const bool hasT = p.nT == p.nV, hasN = p.nN == p.nV;
    out += p.kind == kPolygonLine ? "l" : p.kind == kPolygonPoint ? "p" : "f";
    for (int32_t c = 0; c < p.nV; ++c) {
        const size_t k = static_cast<size_t>(c);
        out += ' ';
        out += std::to_string(p.v[k] + bases.vertex);
        if (hasT) {
            out += '/';
            out += std::to_string(p.t[k] + bases.uv);
        }
        if (hasN) {
            out += hasT ? "/" : "//";
            out += std::to_string(p.n[k] + bases.normal);
        }
    }
    out += lineEnd;
}

ReadError readMeshObj(MeshSink& sink, const char* path) {
    return readObjFile(sink, path);
}

int32_t formatMeshObj(const MeshSink& sink, std::string& out) {
    out.clear();
    // No OBJ number stands for a value that is not finite: such a mesh is refused before a line is put.
    auto finite = [](const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    for (int32_t i = 0; i < sink.vertexCount(); ++i)
        if (!finite(sink.getVertex(i))) return -1;
    for (int32_t i = 0; i < sink.uvCount(); ++i)
        if (!finite(sink.getUV(i))) return -1;
    for (int32_t i = 0; i < sink.normalCount(); ++i)
        if (!finite(sink.getNormal(i))) return -1;
    for (int32_t i = 0; i < sink.vertexCount(); ++i) appendObjVector(out, "v", sink.getVertex(i), "\n");
    for (int32_t i = 0; i < sink.uvCount(); ++i) appendObjVector(out, "vt", sink.getUV(i), "\n");
    for (int32_t i = 0; i < sink.normalCount(); ++i) appendObjVector(out, "vn", sink.getNormal(i), "\n");
    ObjCorners polygon;
    for (int32_t i = 0; i < sink.polygonCount(); ++i) {
        polygon.read(sink, i);
        appendObjElement(out, polygon, ObjBases{}, "\n");
    }
    return 0;
}

int32_t writeMeshObj(const MeshSink& sink, const char* path) {
    if (path == nullptr) return -1;
    std::string text;
    if (formatMeshObj(sink, text) != 0) return -1; // checked before the file exists: a failed export leaves none
    // The text goes into a new file beside the target, which replaces it only once all of it is written.
    return replaceFileWith(path, text.data(), text.size());
}

} // namespace qx
