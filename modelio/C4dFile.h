// C4D model files of release 5: the export of scene objects as polygon objects with their materials, and the
// import of such files' polygon objects and materials.
//
//   PtrArrayOf<MappedObject> list;  list.push(object);
//   if (write_c4d(path, list, 20.0f, true) != 0) ...            // on failure an older file stays as it was
//
//   PtrArrayOf<ObjectP> created;
//   ReadError e = read_c4d(path, root, created);     // root: the scene's group the objects join
//   if (!e.ok()) diagErr("%s\n", e.text());          // kUnsupported: older than release 5; nothing made
//
// Chunks are a big-endian word (level << 24 | id) and a size; a chunk's content may be sub-chunks ended by an end
// chunk (eight zero bytes). The writer puts one material chunk per material the objects use (with a fixed preview
// image), one object chunk per object, frame and material section (polygons cut to quadrilaterals and triangles),
// then the fixed document and render chunks. The reader takes object and material chunks and skips the rest; every
// sub-chunk is read from its own bytes, names with their stated length, and faces or material numbers that point
// past what the file holds are dropped.
#pragma once

#include "scene/core/PtrArray.h"
#include "scene/core/ReadError.h"
#include "scene/math/Matrix4.h"
#include "scene/math/Transform.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qx {

class IffWriter;
class LwoNameTable;
class MappedObject;
class MaterialX;
class MeshSink;
class ObjectP;
class TransformNode;

// Ok when the file was read; else, with nothing made, the loader's error when it cannot be opened or a read fails
// part-way, kUnknownFormat for no C4D file, kUnsupported for one older than version 5000, or kTruncated when it is
// cut short (in its header, a chunk stating more bytes than follow it, or the end chunk missing).
[[nodiscard]] ReadError read_c4d(const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created);
[[nodiscard]] ReadError readC4dBytes(const uint8_t* data, size_t size, const char* path, TransformNode* root,
                                     PtrArrayOf<ObjectP>& created);

// 0 when the file is complete; -1 when it cannot be written or an object (or one frame of it) has no face, after a
// diagnostic line; an older file of that name then stays as it was. angle: the crease angle in degrees; best: the
// best-quality meshes.
[[nodiscard]] int32_t write_c4d(const char* path, PtrArrayOf<MappedObject> list, float angle, bool best);

// One material chunk.
void writeC4dMaterial(IffWriter& out, const MaterialX& material);
// One object chunk of the faces of section (0..5, or -1) of mesh, whose faces have at most four corners;
// materialName may be empty.
void writeC4dObject(IffWriter& out, const MeshSink& mesh, int32_t section, std::string_view name,
                    const Matrix4& worldMatrix, Transform transform, float angle, std::string_view materialName,
                    const LwoNameTable& table);
void C4dWriteChunkHeader(IffWriter& out, uint32_t id, uint32_t level, uint32_t size);
void writeDefaultChunk2000(IffWriter& out);
void writeDefaultChunk4000(IffWriter& out);

// The fixed 64 x 64 baseline JPEG every material chunk carries.
std::span<const uint8_t> c4dPreviewJpeg();

} // namespace qx
