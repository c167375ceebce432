// LightWave object files: the import of LWOB and LWO2 files as imported objects and materials, and the export of
// scene objects as an LWO2 file.
//
//   float angle = 20.0f;
//   PtrArrayOf<ObjectP> created;
//   ReadError e = read_lwo(path, root, created, &angle);   // root: the scene's group the objects join
//   if (!e.ok()) diagErr("%s\n", e.text());                // cannot be read whole, or cut short
//
//   PtrArrayOf<MappedObject> list;  list.push(object);
//   if (write_lwo(path, list, 20.0f, bake, true) != 0) ...             // on failure an older file stays as it was
//
// The reader makes one object per (layer, surface) pair that holds polygons, splits every polygon into convex
// pieces, and makes one material per surface. The format's corners run clockwise seen from the front in a
// left-handed space: the reader negates z and turns every polygon's corners round, the writer does the reverse, so
// faces point outward both ways. Every count, index and string of the file is checked: a polygon
// with an index beyond its layer's points, or a tag pair naming a missing polygon, is dropped; geometry before any
// layer goes to a layer of its own.
//
// The writer puts one layer per object and material section (per frame for a layer-cycling object), each with its
// points, box, faces (split so no face has more than 1,023 corners), surface tags and texture coordinates, then one
// surface per material used.
#pragma once

#include "scene/core/PtrArray.h"
#include "scene/core/ReadError.h"
#include "scene/math/Matrix4.h"
#include "scene/math/Transform.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

class IffWriter;
class MappedObject;
class MaterialX;
class MeshSink;
class ObjectP;
class TransformNode;

// Ok when the file was read, whatever it held; else, with nothing made, the loader's error when it cannot be opened or
// a read fails part-way, or kTruncated when a chunk states more bytes than the file holds after it (a file cut
// short). defaultAngle (degrees) is the crease angle of surfaces that give none; null means the objects' default.
[[nodiscard]] ReadError read_lwo(const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created,
                                 const float* defaultAngle);

// Reads the bytes of a file already in memory; path is stored in the objects as their source.
[[nodiscard]] ReadError readLwoBytes(const uint8_t* data, size_t size, const char* path, TransformNode* root,
                                     PtrArrayOf<ObjectP>& created, float defaultAngle);

// 0 when the file is complete; -1 when it cannot be written or an object has no faces (a file of that name is then
// left as it was).
// angle: the crease angle in degrees written as every surface's smoothing angle; bake: points in world space;
// best: the best-quality meshes rather than the draft ones.
[[nodiscard]] int32_t write_lwo(const char* path, PtrArrayOf<MappedObject> list, float angle, bool bake, bool best);

// The first entry of a table of 32-byte names ended by an empty entry whose text equals name; -1 when none does.
// An entry is compared over at most its 32 bytes, so an entry without a NUL is never read past.
int32_t IndexOfName(const char* table, const char* name);

// The surface names of an export in the order they were added, and their tag numbers.
class LwoNameTable {
public:
    int32_t indexOf(std::string_view name) const;
    // Appends the name when it is missing; its index.
    int32_t add(std::string_view name);
    int32_t count() const { return static_cast<int32_t>(names_.size()); }
    const std::string& name(int32_t i) const { return names_[static_cast<size_t>(i)]; }

private:
    std::vector<std::string> names_;
};

// The LAYR, PNTS, BBOX, POLS, PTAG and VMAP chunks of one layer made from the faces of section in mesh. The tag
// of every face is the table index of materialName (0xFFFF when it is missing).
void writeLwoLayer(IffWriter& out, const MeshSink& mesh, int32_t section, int32_t layerNumber, std::string_view name,
                   const Matrix4& worldMatrix, Transform transform, std::string_view materialName, bool bake,
                   const LwoNameTable& table);

} // namespace qx
