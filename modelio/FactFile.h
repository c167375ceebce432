// FACT model files: the import of a file's groups as imported objects with their matrices and materials, and the
// export of scene objects as one group per object, frame and material section.
//
//   PtrArrayOf<ObjectP> created;
//   ReadError e = read_fact(path, root, created);    // root: the scene's group the objects join
//   if (!e.ok()) diagErr("%s\n", e.text());          // kTruncated: a chunk past the end; nothing made
//
//   PtrArrayOf<MappedObject> list;  list.push(object);
//   if (write_fact(path, list, true) != 0) ...                  // on failure an older file stays as it was
//
// Both sides use one rule for the width of the corner indices of a group's elements: one byte up to 255 distinct
// corners, two up to 65,535, four above. The reader caps every chunk at the bytes the file holds, reads fixed records
// from their own chunk only, mirrors CORD, DCOR and XCOR coordinates alike, and drops elements that name a missing
// corner.
#pragma once

#include "scene/core/PtrArray.h"
#include "scene/core/ReadError.h"
#include "scene/math/ColorRGBA.h"
#include "scene/math/Matrix4.h"
#include "scene/math/Transform.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qx {

class IffWriter;
class MappedObject;
class MaterialX;
class MeshSink;
class ObjectP;
class TransformNode;

// Ok when the file was read, whatever it held; else, with nothing made, the loader's error when it cannot be opened
// or a read fails part-way, or kTruncated when a chunk states more bytes than the file holds after it (a file cut
// short).
[[nodiscard]] ReadError read_fact(const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created);
// The same for bytes already in memory; path is stored in the objects as their source.
[[nodiscard]] ReadError readFactBytes(const uint8_t* data, size_t size, const char* path, TransformNode* root,
                                      PtrArrayOf<ObjectP>& created);

// 0 when the file is complete; -1 when it cannot be written or an object (or one frame of it) has no face, after a
// diagnostic line; an older file of that name then stays as it was. best: the best-quality meshes rather than the draft
// ones.
[[nodiscard]] int32_t write_fact(const char* path, PtrArrayOf<MappedObject> list, bool best);

// One FORM "GRUP" of the faces of section (0..5, or -1) of mesh. material may be null: then no "GATR".
void writeFactGroup(IffWriter& out, const MeshSink& mesh, int32_t section, std::string_view name, int32_t childCount,
                    const Matrix4& worldMatrix, const Matrix4& localMatrix, Transform transform, ColorRGBA color,
                    const MaterialX* material);

// The 12-byte extended numbers: sign and 15-bit exponent, two pad bytes, 64-bit mantissa with its leading bit.
double ExtendedToDouble(const uint8_t bytes[12]);
void DoubleToExtended(double value, uint8_t bytes[12]);

// The element index width of a group of that many distinct corners: 1, 2 or 4 bytes.
int32_t factIndexWidth(int64_t cornerCount);

} // namespace qx
