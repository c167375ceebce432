#include "modelio/ObjModelFile.h"

#include "modelio/ModelIoCommon.h"
#include "scene/core/Diagnostics.h"
#include "scene/member/FrameValues.h"
#include "scene/member/MappedObject.h"
#include "scene/member/SceneInterface.h"
#include "scene/member/TransformNode.h"
#include "scene/mesh/ObjFile.h"
#include "scene/mesh/ObjReader.h"
#include "scene/mesh/PolyMesh.h"
#include "scene/object/ObjectP.h"
#include "scene/platform/WaitCursor.h"

#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace qx {

namespace {

// The wait cursor steps once per this many polygons walked by the writer.
constexpr int64_t kPolygonsPerCursorStep = 5000;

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

namespace {

// The import of the records a parse puts into the work mesh: parse is handed the mesh and the lenient options and
// sizes the mesh's tables itself from the records' counts.
ReadError importObj(const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created,
                    const std::function<ReadError(PolyMesh&, const ObjReadOptions&)>& parse) {
    if (root == nullptr || root->owner() == nullptr) return noSceneToReadInto(path);
    WaitCursor cursor(true);
    ArrowCursorOnExit arrowBack;

    PolyMesh work;
    std::vector<std::string> groups;
    std::unordered_map<std::string, int32_t> groupIndex;

    ObjReadOptions options;
    options.strictness = ObjStrictness::kLenient;
    // Elements before the first group belong to the first group named.
    options.section = 0;
    options.group = [&](std::string_view name) {
        auto found = groupIndex.find(std::string(name));
        if (found == groupIndex.end()) {
            found = groupIndex.emplace(std::string(name), static_cast<int32_t>(groups.size())).first;
            groups.emplace_back(name);
        }
        return found->second;
    };
    options.step = [&cursor] { cursor.step(1); };
    if (ReadError e = parse(work, options); !e.ok()) return e;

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
        return ReadError();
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
    return ReadError();
}

void sizeForRecords(PolyMesh& mesh, const ObjRecordCounts& counts) {
    mesh.reserveMore(tableRoom(counts.vertices), tableRoom(counts.normals), tableRoom(counts.uvs),
                     tableRoom(counts.elements));
}

} // namespace

ReadError read_obj(const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created) {
    if (root == nullptr || root->owner() == nullptr) return noSceneToReadInto(path);
    return importObj(path, root, created, [path](PolyMesh& work, const ObjReadOptions& options) {
        // A lenient read fails only when the file does.
        return readObjFileInPieces(work, path, options,
                                   [&work](const ObjRecordCounts& counts) { sizeForRecords(work, counts); });
    });
}

ReadError readObjText(std::string_view text, const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created) {
    return importObj(path, root, created, [text](PolyMesh& work, const ObjReadOptions& options) {
        sizeForRecords(work, countObjRecords(text));
        // A lenient read never fails: a damaged record is read as well as it can be, with a diagnostic.
        (void)parseObj(work, text, options);
        return ReadError();
    });
}

} // namespace qx
