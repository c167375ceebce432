// ObjReader: the one reader of Wavefront OBJ text, behind an imported object's "load", profile imports and the model
// import. It takes positions, texture vertices, normals and the face, line and point records that index them, and
// gives them to a MeshSink; materials and everything else are skipped.
//
//   PolyMesh mesh;
//   ReadError e = readObjFile(mesh, path);                 // strict: the first bad record ends the read
//   if (!e.ok()) diagErr("%s\n", e.text());                // what came before it stays in the mesh
//
//   ObjReadOptions lenient;
//   lenient.strictness = ObjStrictness::kLenient;          // damaged records read as well as they can
//   lenient.section = 0;
//   int32_t sectionOf(std::string_view group);             // the caller's: the material section of a group
//   lenient.group = [&](std::string_view name) { return sectionOf(name); };
//   (void)parseObj(mesh, text, lenient);
//
// Lines end at a line feed or a carriage return; blank lines are skipped. Every index is checked against what was
// read before it (relative, negative indices count back from the last element read), so the sink never receives an
// index of an element that does not exist, in either strictness.
//
// The two strictnesses are the two ways the system has always read OBJ, kept so that every file reads as it did:
//   strict   (profiles, an object's "load"): fields are cut at any blank, "#" starts a comment anywhere; a number
//            must fill its whole field and be finite, "v" and "vn" need three, "vt" two; a corner is "v", "v/t",
//            "v//n" or "v/t/n" of whole indices. Anything else ends the read with a kDamaged error naming the line.
//   lenient  (the model import): fields are cut at spaces and tabs, "#" is a comment only as a line's keyword; a
//            number is what the C library's atof reads of its field, missing ones are 0 and ones out of range are 0
//            with a diagnostic; "fo" is a face, a last field beginning with a backslash continues the element on the
//            next line, "v/n" (one slash) is taken for a normal when no such texture vertex exists, and a reference
//            to nothing is left out of its element with a diagnostic. "g" records name groups (see group). The read
//            never fails.
#pragma once

#include "scene/core/ReadError.h"
#include "scene/mesh/MeshSink.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace qx {

enum class ObjStrictness { kStrict, kLenient };

struct ObjReadOptions {
    ObjStrictness strictness = ObjStrictness::kStrict;
    // The section of the elements before the first group record.
    int32_t section = -1;
    // Lenient reads: called with the first name of each "g" record that has one; answers the section of the elements
    // that follow. Without it group records are skipped.
    std::function<int32_t(std::string_view name)> group;
    // Called once every kObjLinesPerStep lines, for a wait cursor.
    std::function<void()> step;
};

inline constexpr int64_t kObjLinesPerStep = 2000;

// The records of a text that fill the sink's tables, from a look at the start of every line, for a reader that sizes
// its tables once instead of growing them record by record. Counts only size: a line this look reads otherwise than
// the reader (one ended by a carriage return alone) changes nothing but the room.
struct ObjRecordCounts {
    int64_t vertices = 0, uvs = 0, normals = 0, elements = 0;
};
ObjRecordCounts countObjRecords(std::string_view text);

// Reads OBJ text into the sink. Strict: ok, or kDamaged at the first bad record (what was added before it stays in
// the sink). Lenient: always ok.
[[nodiscard]] ReadError parseObj(MeshSink& sink, std::string_view text, const ObjReadOptions& options = {});

// The size of the pieces a file is read in, the buffer they pass through being reused: a file of hundreds of
// megabytes is then never held whole, and every piece lands on pages already touched.
inline constexpr size_t kObjPieceBytes = size_t(1) << 20;

// A lenient read of a file in pieces of whole lines (a piece grows past pieceBytes only for a longer line): the file
// is read twice, first to count its records, handed to counted so that the caller sizes its tables once, then to
// parse them into the sink. kCannotOpen when the file cannot be opened or is no regular file, kShortRead when it
// gives fewer bytes than its size. A strict read loads the file whole instead (its errors name the line).
[[nodiscard]] ReadError readObjFileInPieces(MeshSink& sink, const char* path, const ObjReadOptions& options,
                                            const std::function<void(const ObjRecordCounts&)>& counted,
                                            size_t pieceBytes = kObjPieceBytes);

// The same for a file, read through loadFile: also kCannotOpen when it cannot be opened or is not a regular file, and
// kShortRead when it cannot be read whole.
[[nodiscard]] ReadError readObjFile(MeshSink& sink, const char* path, const ObjReadOptions& options = {});

} // namespace qx
