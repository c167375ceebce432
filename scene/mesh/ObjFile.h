// Wavefront OBJ files of whole meshes, as an imported object's "load" and its export read and write them, and the
// lines every OBJ writer of the system puts (the model export builds its files of these too).
//
//   if (!readMeshObj(mesh, path).ok()) ...   // what was read before a bad record stays in the mesh
//   if (writeMeshObj(mesh, path) != 0) ...
//
//   std::string line;
//   appendObjVector(line, "v", p, "\r\n");
//   appendObjElement(line, kPolygonFace, corners, ObjBases{}, "\r\n");
//
// Reading is the OBJ reader's strict read (positions, texture vertices, normals, face, line and point records, every
// index checked); only regular files are read. Writing puts "v", "vt" and "vn" lines with six decimals and one
// "f", "l" or "p" record per polygon with 1-based corners v, v/t, v//n or v/t/n, so that reading the file gives
// back the same elements and polygons. Sections (material slots) are not kept in the file.
#pragma once

#include "scene/core/ReadError.h"
#include "scene/mesh/MeshSink.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// The numbers in the file of a mesh's first vertex, texture vertex and normal (1 for the first mesh of a file).
struct ObjBases {
    int64_t vertex = 1, uv = 1, normal = 1;
};

// A polygon's corner lists as the mesh gives them, read into buffers sized from its own counts.
struct ObjCorners {
    int32_t kind = 0, section = 0, nV = 0, nT = 0, nN = 0;
    std::vector<int32_t> v, t, n;

    void read(const MeshSink& mesh, int32_t polygon);
};

// Appends "keyword x y z" and lineEnd, each number with six decimals and all its digits (a coordinate of 1e300 takes
// 308). A value that is not finite is written as the number formatter spells it; writers that must stay readable
// check first.
void appendObjVector(std::string& out, const char* keyword, const Vector3& v, std::string_view lineEnd);
// Appends the polygon's "f", "l" or "p" line: corners v, v/t, v//n or v/t/n, numbered from the bases; texture
// vertices and normals only when the polygon has one per corner. A polygon without corners means nothing to a reader
// of the file and appends nothing.
void appendObjElement(std::string& out, const ObjCorners& polygon, ObjBases bases, std::string_view lineEnd);

// The OBJ reader's strict read of the file: ok, or why it could not be opened or where it is damaged.
[[nodiscard]] ReadError readMeshObj(MeshSink& sink, const char* path);

// The file's text into text: 0, or -1 (and text empty) when the mesh holds a value that is not finite, which no OBJ
// number stands for. Numbers are never cut: a coordinate of 1e300 is written with all its digits.
[[nodiscard]] int32_t formatMeshObj(const MeshSink& sink, std::string& text);
// 0, or -1 when the mesh cannot be written faithfully (nothing is created then) or the file cannot be created or
// written; the file is written beside path and replaces it only when whole, so a failure keeps an old file as it was.
[[nodiscard]] int32_t writeMeshObj(const MeshSink& sink, const char* path);

} // namespace qx
