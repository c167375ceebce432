// Wavefront OBJ files of whole meshes, as an imported object's "load" and its export read and write them.
//
//   if (readMeshObj(mesh, path) != 0) ...    // what was read before a bad record stays in the mesh
//   if (writeMeshObj(mesh, path) != 0) ...
//
// Reading is the OBJ face reader's (positions, texture vertices, normals, face, line and point records, every
// index checked); only regular files are read. Writing puts "v", "vt" and "vn" lines with six decimals and one
// "f", "l" or "p" record per polygon with 1-based corners v, v/t, v//n or v/t/n, so that reading the file gives
// back the same elements and polygons. Sections (material slots) are not kept in the file.
#pragma once

#include "scene/mesh/MeshSink.h"

#include <cstdint>
#include <string>

namespace qx {

// 0, or a negative ObjReadResult.
int32_t readMeshObj(MeshSink& sink, const char* path);

// The file's text into text: 0, or -1 (and text empty) when the mesh holds a value that is not finite, which no OBJ
// number stands for. Numbers are never cut: a coordinate of 1e300 is written with all its digits.
[[nodiscard]] int32_t formatMeshObj(const MeshSink& sink, std::string& text);
// 0, or -1 when the mesh cannot be written faithfully (nothing is created then) or the file cannot be created or
// written; the file is written beside path and replaces it only when whole, so a failure keeps an old file as it was.
[[nodiscard]] int32_t writeMeshObj(const MeshSink& sink, const char* path);

} // namespace qx
