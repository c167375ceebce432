// Helpers shared by the text model formats: the whole-file load of the readers, the buffered
// writer that never leaves a half-written file behind nor loses the file it replaces, number text, the objects a writer
// walks frame by frame, and the steps every reader ends an imported object with.
//
//   ReadError readMyText(std::string_view text, const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created);
//   return readModelTextFile(path, root, created, readMyText);   // the whole file, regular files only
//
//   ModelTextWriter out(path);
//   if (out.open() != 0) return -1;
//   out.put("v "); out.putFixed(1.5); out.put(lineEnd);
//   if (failed) { out.discard(); return -1; }             // an old file of that name stays as it was
//   return out.finish();                                   // -1, old file kept, when any write failed
#pragma once

#include "scene/core/PtrArray.h"
#include "scene/core/ReadError.h"
#include "scene/io/FileReplacement.h"
#include "scene/mesh/MeshSink.h"
#include "scene/mesh/PolyMesh.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

class MappedObject;
class ObjectP;
class SceneInterface;
class TransformNode;

// The reader of a text model format, over a text held in memory.
using ModelTextReader = ReadError (*)(std::string_view text, const char* path, TransformNode* root,
                                      PtrArrayOf<ObjectP>& created);

// Reads a text model file whole and hands it to read: the loader's error, or noSceneToReadInto without a scene to
// read into, else what read answers.
[[nodiscard]] ReadError readModelTextFile(const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created,
                                          ModelTextReader read);

// What every model reader answers when it is given no scene to read into (kCannotOpen: nothing is read).
ReadError noSceneToReadInto(const char* path);
// The answer of a binary reader whose chunks state more bytes than the file holds after them (a file cut short).
ReadError chunkPastTheEnd(const char* path);
// The answer of a chunked reader to a file of fewer than kChunkHeaderBytes bytes: not even one chunk's header, so
// no file of its format (kTruncated), never a file that holds no objects.
inline constexpr size_t kChunkHeaderBytes = 8;
ReadError shorterThanAChunk(const char* path);

// A text file written through one buffer into a new file beside the target, which takes the target's place only
// when every write succeeded (see FileReplacement). Every failure (create, write, flush) is remembered; a writer
// that fails or is discarded removes its new file, so a caller never finds a partial model where it asked for a
// whole one, and an old file of that name is never lost.
class ModelTextWriter {
public:
    explicit ModelTextWriter(const char* path);
    ~ModelTextWriter();
    ModelTextWriter(const ModelTextWriter&) = delete;
    ModelTextWriter& operator=(const ModelTextWriter&) = delete;

    // Creates the new file: 0, or -1.
    [[nodiscard]] int32_t open();
    void put(std::string_view text);
    void putInt(int64_t value);
    // "%lf": fixed point with six decimals, whatever the process locale.
    void putFixed(double value);
    // Flushes and puts the file in the target's place: 0, or -1 (the target as it was) when anything failed.
    [[nodiscard]] int32_t finish();
    // Closes and removes the new file; the target stays as it was.
    void discard();

    bool failed() const { return failed_; }

private:
    void flush();

    FileReplacement out_;
    std::string buffer_;
    bool open_ = false;
    bool failed_ = false;
};

// An object that a writer exports once per frame: an ObjectX whose face profile cycles through layers.
bool isLayerCyclingObject(MappedObject* object);

// The frame a writer changed while walking a layer-cycling object, set back when the guard goes, on every way out.
class CurrentFrameGuard {
public:
    CurrentFrameGuard();
    ~CurrentFrameGuard();
    CurrentFrameGuard(const CurrentFrameGuard&) = delete;
    CurrentFrameGuard& operator=(const CurrentFrameGuard&) = delete;

private:
    int32_t frame_;
};

// The sections an object's faces can name: each becomes a layer, group or object of its own in the files written.
constexpr int32_t kSectionCount = 6;

// The faces of a mesh by section, as the writers split an object: faces of section -1 belong to none, faces of any
// other section outside 0..kSectionCount-1 are not counted at all (not in total either); lines and points never are.
struct SectionFaceCounts {
    int64_t inSection[kSectionCount] = {};
    int64_t unsectioned = 0;
    int64_t total = 0;

    // Whether any face lies in one of the sections.
    bool anySectioned() const { return total > unsectioned; }
};
SectionFaceCounts countSectionFaces(const MeshSink& mesh);

// Puts the arrow cursor back when it goes, on every way out of a reader or writer that shows the wait cursor;
// declared after that WaitCursor, so that it goes first.
class ArrowCursorOnExit {
public:
    ArrowCursorOnExit() = default;
    ~ArrowCursorOnExit();
    ArrowCursorOnExit(const ArrowCursorOnExit&) = delete;
    ArrowCursorOnExit& operator=(const ArrowCursorOnExit&) = delete;
};

// Copies listed polygons of one mesh, with the vertices, texture vertices and normals they use, each once in the
// order of first use; the copies get section 0. The same copy as copyMesh for one section, for a reader that has
// already sorted its polygons by group: each copy walks only its own polygons, and the renumbering tables are made
// once and reset entry by entry, so a file of many small groups costs no more than one of a single group.
class PolygonCopier {
public:
    explicit PolygonCopier(const PolyMesh& src);
    void copy(const std::vector<int32_t>& polygons, PolyMesh& dst);

private:
    bool copyable(const PolyMesh::Polygon& p) const;

    const PolyMesh& src_;
    // Per source element: its number among the copies of the current call, -1 before its first use.
    std::vector<int32_t> vertexMap_, uvMap_, normalMap_;
    std::vector<int32_t> touchedV_, touchedT_, touchedN_;
    std::vector<int32_t> v_, t_, n_;
};

// The polygons of a mesh listed by section, for the sections 0 to groupCount-1 a text reader numbered its groups or
// layers with; a polygon of any other section is in no list.
std::vector<std::vector<int32_t>> polygonsBySection(const PolyMesh& mesh, size_t groupCount);

// The name a reader gives a new object or material: cut to the scene's name limit, and made unique when the scene's
// name table already holds it (".1", ".2", ...).
std::string importedMemberName(SceneInterface& scene, std::string_view name);

// A new object for one group of a text file: named by importedMemberName, placed under root, told the file it came
// from, and listed in created.
ObjectP* newImportedObject(TransformNode& root, std::string_view name, const char* path, PtrArrayOf<ObjectP>& created);

// An object newImportedObject made whose copy kept no polygon or no vertex is taken off created and deleted: true when
// it was dropped.
bool dropEmptyImport(ObjectP* object, PtrArrayOf<ObjectP>& created);

// The name a binary reader gives a new object, layer or material: name cut to its first longest characters; when the
// scene already holds that, a "." is put after a last digit (when dotAfterDigit and there is room), then the scene
// makes it unique.
std::string uniqueReadName(SceneInterface& scene, std::string_view name, size_t longest, bool dotAfterDigit);

// The last steps of every import: the mesh's bounds and caches rebuilt, and the pivot moved to the centre of the
// object's world box without moving the object (its matrix kept, its components derived anew around the pivot).
void finishImportedObject(ObjectP& object);

} // namespace qx
