#include "scene/mesh/ObjFile.h"

#include "scene/core/NumberText.h"
#include "scene/io/FileReplacement.h"
#include "scene/mesh/ObjReader.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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
    // No OBJ number stands for a value that is not finite: such a mesh is refused, with no text.
    auto finite = [](const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    // The file holds only what the polygons use, renumbered in order of first use (polygons in mesh order, corners
    // in corner order), so a mesh's unused items do not travel and the numbers run without gaps.
    std::vector<int32_t> newV(static_cast<size_t>(std::max(sink.vertexCount(), 0)), -1);
    std::vector<int32_t> newT(static_cast<size_t>(std::max(sink.uvCount(), 0)), -1);
    std::vector<int32_t> newN(static_cast<size_t>(std::max(sink.normalCount(), 0)), -1);
    int32_t written[3] = {0, 0, 0};
    ObjCorners polygon;
    auto pass = [&](int32_t kind) {
        std::vector<int32_t>& table = kind == 0 ? newV : kind == 1 ? newT : newN;
        for (int32_t i = 0; i < sink.polygonCount(); ++i) {
            polygon.read(sink, i);
            if (polygon.nV <= 0) continue;
            const int32_t count = kind == 0 ? polygon.nV : kind == 1 ? polygon.nT : polygon.nN;
            if (count != polygon.nV) continue; // texture vertices and normals only with one per corner
            const std::vector<int32_t>& corners = kind == 0 ? polygon.v : kind == 1 ? polygon.t : polygon.n;
            for (int32_t index : corners) {
                if (index < 0 || static_cast<size_t>(index) >= table.size()) return false;
                if (table[static_cast<size_t>(index)] >= 0) continue;
                const Vector3 value =
                    kind == 0 ? sink.getVertex(index) : kind == 1 ? sink.getUV(index) : sink.getNormal(index);
                if (!finite(value)) return false;
                table[static_cast<size_t>(index)] = written[kind]++;
                appendObjVector(out, kind == 0 ? "v" : kind == 1 ? "vt" : "vn", value, "\n");
            }
        }
        return true;
    };
    for (int32_t kind = 0; kind < 3; ++kind)
        if (!pass(kind)) {
            out.clear();
            return -1;
        }
    out += "# " + std::to_string(written[0]) + " vertices\n\n";
    out += "# " + std::to_string(written[1]) + " texture vertices\n\n";
    out += "# " + std::to_string(written[2]) + " normals\n\n";
    for (int32_t i = 0; i < sink.polygonCount(); ++i) {
        polygon.read(sink, i);
        for (int32_t& index : polygon.v) index = newV[static_cast<size_t>(index)];
        if (polygon.nT == polygon.nV)
            for (int32_t& index : polygon.t) index = newT[static_cast<size_t>(index)];
        if (polygon.nN == polygon.nV)
            for (int32_t& index : polygon.n) index = newN[static_cast<size_t>(index)];
        appendObjElement(out, polygon, ObjBases{}, "\n");
    }
    out += "# " + std::to_string(sink.polygonCount()) + " elements\n";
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
