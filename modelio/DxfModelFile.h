// DXF model files: the export of scene objects as 3DFACE entities, one layer per object and material section, and
// the import of a file's 3DFACE entities, one imported object per layer with a colour material.
//
//   PtrArrayOf<MappedObject> list;  list.push(object);
//   if (write_dxf(path, list, bake, 1, "\r\n") != 0) ...      // on failure an older file stays as it was
//
//   PtrArrayOf<ObjectP> created;
//   ReadError e = read_dxf(path, root, created);     // root: the scene's group the objects join
//   if (!e.ok()) diagErr("%s\n", e.text());          // kDamaged or kTruncated: faces or sections incomplete
//
// Colours travel as numbers of the CAD colour index: the writer picks the entry nearest to a section material's
// diffuse colour, the reader makes a material "DXF color <n>" of the entry's colour.
#pragma once

#include "scene/core/PtrArray.h"
#include "scene/core/ReadError.h"
#include "scene/math/ColorRGBA.h"
#include "scene/math/Matrix4.h"
#include "scene/mesh/MeshSink.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qx {

class MappedObject;
class ModelTextWriter;
class ObjectP;
class TransformNode;

// The 256 colours of the index, red, green and blue in 0..1; entry n - 1 holds colour number n.
const std::array<std::array<float, 3>, 256>& dxfColorTable();

// The colour number (1 to 256) nearest to the colour's red, green and blue; ties keep the lower number.
int32_t NearestAciColor(const ColorRGBA& color);

// For 1 <= number <= 256: the entry's red, green and blue into out (alpha untouched), 0. Otherwise -1, out unchanged.
[[nodiscard]] int32_t AciColorToRgb(int32_t number, ColorRGBA& out);

// Every space, "!", ".", "\", "/", "(", ")" and "," becomes "_", in place.
void sanitizeDxfLayerName(std::string& text);

// One 3DFACE entity per face of the mesh whose section equals section exactly (-1 included) with three or four
// corners, on the layer (sanitised here) and in the colour nearest to color.
void WriteDxfFaces(ModelTextWriter& file, const MeshSink& mesh, int32_t section, std::string layerName,
                   const Matrix4& worldMatrix, bool bake, const ColorRGBA& color, std::string_view lineEnd);

// 0 when the file is complete; -1 when it cannot be created or written or an object block holds no face (the
// diagnostic says which, and an older file of that name stays as it was).
[[nodiscard]] int32_t write_dxf(const char* path, PtrArrayOf<MappedObject> list, bool bake, int32_t best,
                                const char* lineEnd);

// The index of the material name a layer takes from the table of names made so far: an entry equal to name, or
// name followed by "." and a number (the unique variant made on a second import). Scanning stops at the first empty
// entry; -1 when nothing matches.
int32_t indexOfMaterialName(const std::vector<std::string>& table, std::string_view name);

// The reader's table of material names by layer, answering indexOfMaterialName's question without scanning: a file of
// many coloured layers asks it once per colour code.
class DxfMaterialTable {
public:
    int32_t size() const { return static_cast<int32_t>(entries_.size()); }
    const std::string& entry(int32_t i) const { return entries_[static_cast<size_t>(i)]; }
    // Grows the table with empty entries to hold index i, then stores the name there.
    void set(int32_t i, const std::string& name);
    // What indexOfMaterialName gives for the same entries.
    int32_t find(std::string_view name) const;

private:
    void index(int32_t i, bool add);

    std::vector<std::string> entries_;
    std::unordered_map<std::string, std::set<int32_t>> byKey_;
    std::set<int32_t> empty_;
};

// Ok when the file was read; else the loader's error when it cannot be opened, kDamaged when a face has not all its
// twelve coordinate codes, or kTruncated when the text ends inside the ENTITIES section.
// New objects are appended to created in layer order.
[[nodiscard]] ReadError read_dxf(const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created);
// The same over text already in memory; path is only stored as the objects' file name.
[[nodiscard]] ReadError readDxfText(std::string_view text, const char* path, TransformNode* root,
                                    PtrArrayOf<ObjectP>& created);

} // namespace qx
