#include "scene/mesh/ObjFile.h"

#include "scene/core/NumberText.h"
#include "scene/io/FileReplacement.h"
#include "scene/mesh/ObjFaceReader.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace qx {

namespace {

// The line "keyword x y z" with six decimals, as long as the numbers need (a coordinate of 1e300 takes 308 digits);
// false for a value that is not finite, which no OBJ number can stand for.
bool appendVector(std::string& out, const char* keyword, const Vector3& v) {
    out += keyword;
    for (double c : {v.x, v.y, v.z}) {
        if (!std::isfinite(c)) return false;
        const int32_t length = formatFixed(nullptr, 0, c, 6);
        const size_t at = out.size() + 1;
        out.resize(at + static_cast<size_t>(length) + 1);
        out[at - 1] = ' ';
        formatFixed(&out[at], length + 1, c, 6);
        out.resize(at + static_cast<size_t>(length));
    }
    out += '\n';
    return true;
}

} // namespace

int32_t readMeshObj(MeshSink& sink, const char* path) {
    return readObjFaces(sink, path);
}

int32_t formatMeshObj(const MeshSink& sink, std::string& out) {
    out.clear();
    bool finite = true;
    for (int32_t i = 0; i < sink.vertexCount() && finite; ++i) finite = appendVector(out, "v", sink.getVertex(i));
    for (int32_t i = 0; i < sink.uvCount() && finite; ++i) finite = appendVector(out, "vt", sink.getUV(i));
    for (int32_t i = 0; i < sink.normalCount() && finite; ++i) finite = appendVector(out, "vn", sink.getNormal(i));
    if (!finite) {
        out.clear();
        return -1;
    }
    std::vector<int32_t> v, t, n;
    for (int32_t i = 0; i < sink.polygonCount(); ++i) {
        int32_t kind = 0, nv = 0, nt = 0, nn = 0;
        sink.getPolygon(i, &kind, nullptr, &nv, nullptr, &nt, nullptr, &nn, nullptr);
        if (nv <= 0) continue; // a record without corners means nothing to an OBJ reader
        v.resize(static_cast<size_t>(nv));
        t.resize(static_cast<size_t>(nt > 0 ? nt : 0));
        n.resize(static_cast<size_t>(nn > 0 ? nn : 0));
        sink.getPolygon(i, &kind, nullptr, &nv, v.data(), &nt, t.data(), &nn, n.data());
        const bool hasT = nt == nv, hasN = nn == nv;
        out += kind == kPolygonLine ? "l" : kind == kPolygonPoint ? "p" : "f";
        for (int32_t c = 0; c < nv; ++c) {
            const size_t k = static_cast<size_t>(c);
            out += ' ' + std::to_string(v[k] + 1);
            if (hasT) out += '/' + std::to_string(t[k] + 1);
            if (hasN) out += (hasT ? "/" : "//") + std::to_string(n[k] + 1);
        }
        out += '\n';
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
