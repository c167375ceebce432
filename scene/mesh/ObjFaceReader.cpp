/*
 * Turns OBJ text into calls on a mesh sink, in a single forward pass over the lines. Vertex,
 * normal and texture records go straight to the sink, while each face, line or point record is
 * gathered corner by corner in one shared PolygonBuilder and flushed at its end. The sink's own
 * counts bound the indices, so an element can only refer to what precedes it. The first bad record
 * stops the pass with a negative code, and unknown keywords are ignored.
 */
#include "scene/mesh/ObjFaceReader.h"

#include "scene/core/FileLoad.h"
#include "scene/core/NumberText.h"
#include "scene/mesh/PolygonBuilder.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

namespace {

// Cuts one line into blank-separated fields.
void splitFields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isCBlank(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !isCBlank(line[i])) ++i;
        // Trailing blanks leave i equal to start, so no field is ever empty. The views point into
        // the caller's text, which must outlive them.
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
}

// A whole field holding a finite number: 1e400, "inf" and "nan" are bad numbers, they must not reach the mesh.
bool readNumber(std::string_view field, double& value) {
    return parseDouble(field.data(), field.size(), value) == field.size() && std::isfinite(value);
}

// An OBJ index is 1-based, or negative to count back from the last element read; 0 and anything outside what was
// read are refused. An empty field means "not given".
bool readIndex(std::string_view field, int32_t count, int32_t& index) {
    int32_t raw = 0;
    // Trailing characters refuse the field: in "3x" the parser stops before the x.
    if (parseInt(field.data(), field.size(), raw) != field.size()) return false;
    if (raw > 0 && raw <= count) {
        index = raw - 1;
        return true;
    }
    // Widened before negating, because the lowest int32_t has no positive counterpart. With count
    // 8, -1 gives 7, -8 gives 0 and -9 is refused.
    if (raw < 0 && -static_cast<int64_t>(raw) <= count) {
        index = count + raw;
        return true;
    }
    return false;
}

} // namespace

int32_t parseObjFaces(MeshSink& sink, const char* text, size_t n) {
    std::string_view all(text ? text : "", text ? n : 0);
    std::vector<std::string_view> fields;
    PolygonBuilder builder(&sink, kPolygonFace);
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find('\n', pos);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(pos, end - pos);
        // For a last line without a line feed this steps past the size, which ends the loop.
        pos = end + 1;
        size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        splitFields(line, fields);
        if (fields.empty()) continue;
        std::string_view key = fields[0];

        if (key == "v" || key == "vn" || key == "vt") {
            double c[3] = {0, 0, 0};
            size_t want = key == "vt" ? 2 : 3;
            if (fields.size() < want + 1) return kObjBadNumber;
            // A third texture number is read when given and otherwise stays 0; fields after the
            // third are ignored.
            for (size_t k = 0; k < 3 && k + 1 < fields.size(); ++k)
                if (!readNumber(fields[k + 1], c[k])) return kObjBadNumber;
            Vector3 v(c[0], c[1], c[2]);
            if (key == "v")
                sink.addVertex(v);
            else if (key == "vn")
                sink.addNormal(v);
            else
                sink.addUV(v);
        } else if (key == "f" || key == "l" || key == "p") {
            builder.setKind(key == "f" ? kPolygonFace : key == "l" ? kPolygonLine : kPolygonPoint);
            builder.reset();
            // Read once per record: the corners only refer to elements, so negative indices in one
            // record all count back from the same end.
            const int32_t nv = sink.vertexCount(), nt = sink.uvCount(), nn = sink.normalCount();
            for (size_t k = 1; k < fields.size(); ++k) {
                std::string_view corner = fields[k];
                size_t s1 = corner.find('/');
                // Without a slash s1 is npos and the whole corner is the vertex part. For "7//3"
                // the rest is "/3", so tPart is empty and nPart is "3".
                std::string_view vPart = corner.substr(0, s1);
                std::string_view tPart, nPart;
                if (s1 != std::string_view::npos) {
                    std::string_view rest = corner.substr(s1 + 1);
                    size_t s2 = rest.find('/');
                    tPart = rest.substr(0, s2);
                    if (s2 != std::string_view::npos) nPart = rest.substr(s2 + 1);
                }
                int32_t index;
                if (!readIndex(vPart, nv, index)) return kObjBadIndex;
                builder.addVertexIndex(index);
                if (!tPart.empty()) {
                    if (!readIndex(tPart, nt, index)) return kObjBadIndex;
                    builder.addUVIndex(index);
                }
                if (!nPart.empty()) {
                    if (!readIndex(nPart, nn, index)) return kObjBadIndex;
                    builder.addNormalIndex(index);
                }
            }
            // A keyword with no corners after it adds no polygon and is not an error.
            if (builder.vertexIndexCount() > 0) builder.flush();
        }
    }
    return kObjOk;
}

int32_t readObjFaces(MeshSink& sink, const char* path) {
    // File names come from scene text: only regular files are read (a device or a pipe would block or never end).
    std::string text;
    if (!loadFile(path, text).ok()) return kObjCannotOpen;
    return parseObjFaces(sink, text.data(), text.size());
}

} // namespace qx
