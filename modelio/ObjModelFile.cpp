#include "modelio/ObjModelFile.h"

#include "modelio/ModelIoCommon.h"
#include "scene/core/Diagnostics.h"
#include "scene/member/FrameValues.h"
#include "scene/member/MappedObject.h"
#include "scene/member/SceneInterface.h"
#include "scene/member/TransformNode.h"
#include "scene/mesh/ObjFile.h"
#include "scene/mesh/PolyMesh.h"
#include "scene/mesh/PolygonBuilder.h"
#include "scene/object/ObjectP.h"
#include "scene/platform/WaitCursor.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace qx {

namespace {

// The wait cursor steps once per this many polygons walked by the writer, and once per this many lines read.
constexpr int64_t kPolygonsPerCursorStep = 5000;
constexpr int64_t kLinesPerCursorStep = 2000;

const char* const kDefaultGroupName = "OBJ default";

// One line at a time through the writer's buffer: a file of millions of faces is never held whole as text.
void putVector(ModelTextWriter& file, std::string& line, const char* keyword, const Vector3& v,
               std::string_view lineEnd) {
    line.clear();
    appendObjVector(line, keyword, v, lineEnd);
    file.put(line);
}

std::string groupName(const char* objectName, bool layerCycling, int32_t frame, int32_t section) {
    std::string name = objectName;
    if (section < 0) {
        if (layerCycling) name += "-Frame " + std::to_string(frame + 1);
    } else {
        if (layerCycling) name += "-Frm" + std::to_string(frame + 1);
        name += "-Section " + std::to_string(section + 1);
    }
    spacesToUnderscores(name.data());
    return name;
}

// A reference r against the c items of its kind read so far: r > 0 is 1-based, r <= 0 counts back from the end.
int64_t resolveReference(int32_t r, int32_t c) {
    return r > 0 ? static_cast<int64_t>(r) - 1 : static_cast<int64_t>(r) + c;
}

bool validIndex(int64_t index, int32_t count) {
    return index >= 0 && index < count;
}

// One corner token: vertex, texture-vertex and normal parts, each checked against what was read before it.
void readCorner(std::string_view corner, const PolyMesh& mesh, PolygonBuilder& builder) {
    std::string_view parts[3];
    int32_t partCount = 0;
    size_t start = 0;
    while (partCount < 3) {
        size_t slash = corner.find('/', start);
        parts[partCount++] =
            corner.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    const int32_t nV = mesh.vertexCount(), nT = mesh.uvCount(), nN = mesh.normalCount();

    int64_t v = resolveReference(tokenToInt(parts[0]), nV);
    if (validIndex(v, nV))
        builder.addVertexIndex(static_cast<int32_t>(v));
    else
        diagOut("OBJ Import: vertex reference %lld out of range !\n", static_cast<long long>(v));

    if (partCount >= 2 && !parts[1].empty()) {
        int64_t t = resolveReference(tokenToInt(parts[1]), nT);
        if (validIndex(t, nT))
            builder.addUVIndex(static_cast<int32_t>(t));
        else if (t >= nT && validIndex(t, nN)) // "v/n" written without the double slash
            builder.addNormalIndex(static_cast<int32_t>(t));
        else
            diagOut("OBJ Import: texture vertex reference %lld out of range !\n", static_cast<long long>(t));
    }
    if (partCount >= 3) {
        int64_t n = resolveReference(tokenToInt(parts[2]), nN);
        if (validIndex(n, nN))
            builder.addNormalIndex(static_cast<int32_t>(n));
        else
            diagOut("OBJ Import: normal reference %lld out of range !\n", static_cast<long long>(n));
    }
}

// The records of a text that fill the reader's tables, from a look at the start of every line: the tables are sized
// once instead of growing record by record (each growth copies and clears a block twice the size). Counts only size
// the tables: a line this look reads otherwise than the reader (one ended by a carriage return alone) changes
// nothing but the room.
struct RecordCounts {
    int64_t vertices = 0, uvs = 0, normals = 0, elements = 0;
};

RecordCounts countRecords(std::string_view text) {
    RecordCounts c;
    const char* p = text.data();
    const char* const end = p + text.size();
    auto separator = [&](const char* q) { return q >= end || *q == ' ' || *q == '\t' || *q == '\r' || *q == '\n'; };
    while (p < end) {
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
        if (p < end) {
            if (*p == 'v') {
                if (separator(p + 1))
                    ++c.vertices;
                else if (p + 1 < end && p[1] == 't' && separator(p + 2))
                    ++c.uvs;
                else if (p + 1 < end && p[1] == 'n' && separator(p + 2))
                    ++c.normals;
            } else if (*p == 'f' || *p == 'l' || *p == 'p') {
                if (separator(p + 1) || (*p == 'f' && p + 1 < end && p[1] == 'o' && separator(p + 2))) ++c.elements;
            }
        }
        const void* next = std::memchr(p, '\n', static_cast<size_t>(end - p));
        if (next == nullptr) break;
        p = static_cast<const char*>(next) + 1;
    }
    return c;
}

// A count as the mesh's tables take it: more than they can hold is left to their own growth, which refuses it.
int32_t tableRoom(int64_t n) {
    return n > std::numeric_limits<int32_t>::max() ? 0 : static_cast<int32_t>(n);
}

} // namespace

void spacesToUnderscores(char* text) {
    if (text == nullptr) return;
    for (; *text != '\0'; ++text)
        if (*text == ' ') *text = '_';
}

void WriteObjVertices(ModelTextWriter& file, const MeshSink& mesh, bool bake, Matrix4 worldMatrix,
                      std::string_view lineEnd) {
    std::string line;
    for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
        Vector3 p = mesh.getVertex(i);
        if (bake) p = Matrix4::transformPoint(worldMatrix, p);
        putVector(file, line, "v", p, lineEnd);
    }
    for (int32_t i = 0; i < mesh.uvCount(); ++i) putVector(file, line, "vt", mesh.getUV(i), lineEnd);
    // Normals go through the inverse transpose, without translation, so they stay normal to a scaled surface.
    Matrix4 normalMatrix = worldMatrix.inverse().transpose();
    for (int32_t c = 0; c < 3; ++c) normalMatrix.m[3][c] = 0.0;
    normalMatrix.m[3][3] = 1.0;
    for (int32_t r = 0; r < 3; ++r) normalMatrix.m[r][3] = 0.0;
    for (int32_t i = 0; i < mesh.normalCount(); ++i) {
        Vector3 n = mesh.getNormal(i);
        if (bake) n = Matrix4::transformPoint(normalMatrix, n).normalized();
        putVector(file, line, "vn", n, lineEnd);
    }
}

void WriteObjGroup(ModelTextWriter& file, const MeshSink& mesh, int32_t section, std::string_view name,
                   int64_t vertexBase, int64_t uvBase, int64_t normalBase, std::string_view lineEnd) {
    file.put("#");
    file.put(lineEnd);
    file.put("g ");
    file.put(name);
    file.put(lineEnd);
    file.put("#");
    file.put(lineEnd);
    ObjCorners p;
    std::string line;
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        p.read(mesh, i);
        if (section >= 0 && p.section != section) continue;
        line.clear();
        appendObjElement(line, p, ObjBases{vertexBase, uvBase, normalBase}, lineEnd);
        file.put(line);
    }
}

int32_t write_obj(const char* path, PtrArrayOf<MappedObject> list, int32_t best, bool bake, const char* lineEndText) {
    WaitCursor cursor(true);
    ArrowCursorOnExit arrowBack;
    const std::string_view lineEnd = lineEndText ? lineEndText : "";
    ModelTextWriter file(path);
    if (file.open() != 0) {
        diagOut("Cannot open '%s'.\n", path ? path : "");
        return -1;
    }
    file.put("#");
    file.put(lineEnd);
    file.put("# *** Brinmoor Quendrix generated OBJ file ***");
    file.put(lineEnd);
    file.put("#");
    file.put(lineEnd);

    int64_t vertexBase = 1, uvBase = 1, normalBase = 1;
    int64_t walked = 0;
    for (int32_t o = 0; o < list.count(); ++o) {
        MappedObject* object = list.at(o);
        if (object == nullptr) continue;
        const bool layerCycling = isLayerCyclingObject(object);
        const int32_t frames = layerCycling ? frameCount() : 1;
        CurrentFrameGuard frameBack;
        for (int32_t k = 0; k < frames; ++k) {
            if (layerCycling) setCurrentFrame(k);
            MeshSink* mesh = object->getMesh(best, nullptr);
            // An object that builds no mesh (an extruded object without face or style) has nothing to give.
            if (mesh == nullptr) continue;
            file.put("# Object '");
            file.put(object->name());
            file.put("'");
            file.put(lineEnd);
            file.put("#");
            file.put(lineEnd);
            const std::pair<const char*, int32_t> counts[] = {{" vertices.", mesh->vertexCount()},
                                                              {" texture vertices.", mesh->uvCount()},
                                                              {" normals.", mesh->normalCount()},
                                                              {" polygons.", mesh->polygonCount()}};
            for (const auto& [label, count] : counts) {
                file.put("# ");
                file.putInt(count);
                file.put(label);
                file.put(lineEnd);
            }
            file.put("#");
            file.put(lineEnd);
            WriteObjVertices(file, *mesh, bake, object->worldMatrix(), lineEnd);

            const SectionFaceCounts faces = countSectionFaces(*mesh);
            for (int32_t i = 0; i < mesh->polygonCount(); ++i)
                if (++walked % kPolygonsPerCursorStep == 0) cursor.step(1);
            const bool anySectioned = faces.anySectioned();
            if (!anySectioned && faces.unsectioned == 0) {
                diagOut("write_obj: no geometry to export!\n");
                file.discard();
                return -1;
            }
            if (!anySectioned) {
                WriteObjGroup(file, *mesh, -1, groupName(object->name(), layerCycling, k, -1), vertexBase, uvBase,
                              normalBase, lineEnd);
            } else {
                for (int32_t s = 0; s < kSectionCount; ++s)
                    if (faces.inSection[s] > 0)
                        WriteObjGroup(file, *mesh, s, groupName(object->name(), layerCycling, k, s), vertexBase, uvBase,
                                      normalBase, lineEnd);
            }
            vertexBase += mesh->vertexCount();
            uvBase += mesh->uvCount();
            normalBase += mesh->normalCount();
        }
    }
    if (file.finish() != 0) {
        diagOut("write_obj: cannot write '%s'.\n", path ? path : "");
        return -1;
    }
    return 0;
}

int32_t read_obj(const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created) {
    return readModelTextFile(path, root, created, readObjText);
}

int32_t readObjText(std::string_view text, const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created) {
    if (root == nullptr || root->owner() == nullptr) return -1;
    WaitCursor cursor(true);
    ArrowCursorOnExit arrowBack;

    PolyMesh work;
    std::vector<std::string> groups;
    std::unordered_map<std::string, int32_t> groupIndex;
    int32_t currentGroup = 0;
    int32_t nonFinite = 0;

    const RecordCounts counts = countRecords(text);
    work.reserveMore(tableRoom(counts.vertices), tableRoom(counts.normals), tableRoom(counts.uvs),
                     tableRoom(counts.elements));

    TextLines lines(text);
    std::vector<std::string_view> tokens, corners;
    PolygonBuilder builder = PolygonBuilder::initFaces(&work);
    std::string_view line;
    while (lines.next(line)) {
        if (lines.count() % kLinesPerCursorStep == 0) cursor.step(1);
        splitTokens(line, tokens);
        if (tokens.empty()) continue;
        const std::string_view key = tokens[0];
        if (key == "v" || key == "vt" || key == "vn") {
            double c[3] = {0, 0, 0};
            for (size_t k = 0; k < 3 && k + 1 < tokens.size(); ++k) {
                c[k] = tokenToDouble(tokens[k + 1]);
                // A number too large for a double would poison every bound and normal made from it.
                if (!std::isfinite(c[k])) {
                    c[k] = 0;
                    ++nonFinite;
                }
            }
            const Vector3 v(c[0], c[1], c[2]);
            if (key == "v")
                work.addVertex(v);
            else if (key == "vt")
                work.addUV(v);
            else
                work.addNormal(v);
        } else if (key == "f" || key == "fo" || key == "l" || key == "p") {
            builder.reset();
            builder.setKind(key == "l" ? kPolygonLine : key == "p" ? kPolygonPoint : kPolygonFace);
            builder.setSection(currentGroup);
            corners.assign(tokens.begin() + 1, tokens.end());
            // A last token beginning with a backslash continues the element on the next line.
            while (!corners.empty() && corners.back().front() == '\\') {
                corners.pop_back();
                std::string_view more;
                if (!lines.next(more)) break;
                splitTokens(more, tokens);
                corners.insert(corners.end(), tokens.begin(), tokens.end());
            }
            for (std::string_view corner : corners) readCorner(corner, work, builder);
            // An element whose every vertex reference failed has nothing to draw.
            if (builder.vertexIndexCount() > 0) builder.flush();
        } else if (key == "g") {
            if (tokens.size() < 2) continue;
            std::string name(tokens[1]);
            auto found = groupIndex.find(name);
            if (found == groupIndex.end()) {
                found = groupIndex.emplace(name, static_cast<int32_t>(groups.size())).first;
                groups.push_back(name);
            }
            currentGroup = found->second;
        }
    }
    if (nonFinite > 0) diagOut("OBJ Import: %d numbers out of range read as 0 !\n", nonFinite);

    const bool fileHasNormals = work.normalCount() > 0;
    if (!fileHasNormals) work.computeNormals(MappedObject::defaultHardShadingAngle());
    if (groups.empty()) groups.emplace_back(kDefaultGroupName);

    if (groups.size() == 1) {
        // One group: its object takes the work mesh itself, its elements numbered as a copy of every polygon would
        // number them; a file of millions of faces is then never held twice.
        if (work.polygonCount() > 0) {
            ObjectP* object = newImportedObject(*root, groups[0], path, created);
            if (fileHasNormals) object->setHardShadingAngle(-1.0, true);
            work.keepUsedInOrderOfUse();
            object->mesh().swap(work);
            if (!dropEmptyImport(object, created)) finishImportedObject(*object);
        }
        diagOut("OBJ import done.\n");
        return 0;
    }
    const std::vector<std::vector<int32_t>> byGroup = polygonsBySection(work, groups.size());
    PolygonCopier copier(work);
    for (size_t g = 0; g < groups.size(); ++g) {
        if (byGroup[g].empty()) continue; // nothing would survive the copy
        ObjectP* object = newImportedObject(*root, groups[g], path, created);
        if (fileHasNormals) object->setHardShadingAngle(-1.0, true);
        copier.copy(byGroup[g], object->mesh());
        if (dropEmptyImport(object, created)) continue;
        finishImportedObject(*object);
    }
    diagOut("OBJ import done.\n");
    return 0;
}

} // namespace qx
