// Wavefront OBJ model files: the export of scene objects into one file and the import of a file's groups as
// imported objects.
//
//   PtrArrayOf<MappedObject> list;  list.push(objectA);  list.push(objectB);
//   if (write_obj(path, list, 1, bake, "\r\n") != 0) ...   // on failure an older file stays as it was
//
//   PtrArrayOf<ObjectP> created;
//   ReadError e = read_obj(path, root, created);     // root: the scene's group the objects join
//   if (!e.ok()) diagErr("%s\n", e.text());          // the file cannot be opened
//
// The writer puts a commented block per object (per frame for a layer-cycling object) with every vertex, texture
// vertex and normal, then one group per material section that holds faces, with global 1-based indices. The reader is
// the OBJ reader's lenient read (scene/mesh/ObjReader.h): vertices, texture vertices, normals, faces, lines, points
// and groups, every reference checked; each group becomes one ObjectP under root.
#pragma once

#include "scene/core/PtrArray.h"
#include "scene/core/ReadError.h"
#include "scene/math/Matrix4.h"
#include "scene/mesh/MeshSink.h"

#include <cstdint>
#include <string_view>

namespace qx {

class MappedObject;
class ModelTextWriter;
class ObjectP;
class TransformNode;

// 0 when the file is complete; -1 when it cannot be created or written or an object block holds no face (the
// diagnostic says which, and an older file of that name stays as it was). best: 1 for the best-quality meshes, 0 for
// draft; bake: vertices and normals in world space; lineEnd ends every line.
[[nodiscard]] int32_t write_obj(const char* path, PtrArrayOf<MappedObject> list, int32_t best, bool bake,
                                const char* lineEnd);

// The "v", "vt" and "vn" lines of one mesh.
void WriteObjVertices(ModelTextWriter& file, const MeshSink& mesh, bool bake, Matrix4 worldMatrix,
                      std::string_view lineEnd);

// The group header and element lines of one section (-1: every polygon of the mesh).
void WriteObjGroup(ModelTextWriter& file, const MeshSink& mesh, int32_t section, std::string_view name,
                   int64_t vertexBase, int64_t uvBase, int64_t normalBase, std::string_view lineEnd);

// Every space of text becomes "_", in place.
void spacesToUnderscores(char* text);

// Ok when the file was read, the loader's error when it cannot be. New objects are appended to created in group order.
[[nodiscard]] ReadError read_obj(const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created);
// The same over text already in memory, which always reads; path is only stored as the objects' file name.
[[nodiscard]] ReadError readObjText(std::string_view text, const char* path, TransformNode* root,
                                    PtrArrayOf<ObjectP>& created);

} // namespace qx
