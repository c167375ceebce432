// A small Wavefront OBJ reader for the geometry of profile imports: positions, texture vertices, normals and the
// face, line and point records that index them. Materials, groups and everything else are skipped.
//
//   PolyMesh mesh;
//   if (readObjFaces(mesh, path) < 0) ...   // nothing usable was read
//
// Every index is checked against what was read before it (relative indices included), so the sink never receives
// an index of an element that does not exist.
#pragma once

#include "scene/mesh/MeshSink.h"

#include <cstddef>
#include <cstdint>

namespace qx {

enum ObjReadResult : int32_t { kObjOk = 0, kObjCannotOpen = -1, kObjBadIndex = -2, kObjBadNumber = -3 };

// Reads OBJ text from a buffer into the sink; 0, or a negative ObjReadResult at the first bad record (what was
// added before it stays in the sink).
[[nodiscard]] int32_t parseObjFaces(MeshSink& sink, const char* text, size_t n);

// The same for a file; kObjCannotOpen when it cannot be opened or read, or is not a regular file.
[[nodiscard]] int32_t readObjFaces(MeshSink& sink, const char* path);

} // namespace qx
