// The five model formats as the import and export commands see them: a format index 0..4 (also the file type code
// an imported object keeps), its name and extension, its reader and writer, and the options of the model open and
// save dialogs, which the module keeps for as long as it is loaded and shares between all its instances.
//
//   char name[kModelFormatNameSize];
//   PtrArrayOf<ObjectP> created(0, 10);
//   ReadError e = importByFormat(kModelFormatObj, name, path, scene.rootGroup(), &created);  // the reader's answer
//   ModelExportOptions& o = modelExportOptions();                 // what the save dialog showed last
//   int32_t r = exportByFormat(kModelFormatObj, path, list, o, 20.0f);   // the writer's result
//
// Nothing here shows anything: the commands above word the results.
#pragma once

#include "scene/core/PtrArray.h"
#include "scene/core/ReadError.h"

#include <cstdint>

namespace qx {

class MappedObject;
class ObjectP;
class TransformNode;
struct PreferenceValues;

// The places of the readable formats' records (scene/object/ModelFormatRecord.h), which give their names, extensions
// and labels; the compiler checks the two against each other.
enum ModelFormat : int32_t {
    kModelFormatFact = 0,
    kModelFormatC4d = 1,
    kModelFormatObj = 2,
    kModelFormatDxf = 3,
    kModelFormatLwo = 4,
};
inline constexpr int32_t kModelFormatCount = 5;
// The size of the buffer that receives a format's name.
inline constexpr int32_t kModelFormatNameSize = 64;

// "FACT", "C4D", "OBJ", "DXF", "LWO"; "Unknown" outside 0..4.
const char* modelFormatName(int32_t format);
// ".fac", ".c4d", ".obj", ".dxf", ".lwo"; "" outside 0..4.
const char* modelFormatExtension(int32_t format);
// The format whose extension is ext (the dot included), compared without case at any length; -1 for any other
// text.
int32_t modelFormatOfExtension(const char* ext);

// The options of the model open dialog.
struct ModelImportOptions {
    bool moveObjectsToCenter = false;
    float importScale = 1.0f;
};

// The options of the model save dialog.
struct ModelExportOptions {
    enum Scope : int32_t { kAllObjects = 0, kSelectedObjects = 1, kVisibleObjects = 2 };
    enum Quality : int32_t { kBest = 0, kDraft = 1 };
    int32_t exportScope = kAllObjects;
    int32_t exportQuality = kBest;
    bool bakeTransforms = true;
    float exportScale = 1.0f;
};

// The module-wide options (one place for the process), and their reset for tests.
ModelImportOptions& modelImportOptions();
ModelExportOptions& modelExportOptions();
void resetModelOptions();

// The preference "HardShadingAngle" truncated toward zero to whole degrees, as the writers of angles take it.
int32_t wholeHardShadingAngle(const PreferenceValues& preferences);

// Copies the format's name into nameOut (kModelFormatNameSize bytes) and runs its reader with (path, root,
// created); the LightWave reader also gets the objects' default hard-shading angle. The reader's answer, or
// kUnknownFormat with the name "Unknown" for a format outside 0..4.
[[nodiscard]] ReadError importByFormat(int32_t format, char* nameOut, const char* path, TransformNode* root,
                                       PtrArrayOf<ObjectP>* created);

// A stand-in for a format's reader or writer, which tests install to see what reaches it or to make it fail;
// null restores the format's own. resetModelOptions restores them all.
using ModelReaderOverride = ReadError (*)(const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created,
                                          const float* defaultAngle);
using ModelWriterOverride = int32_t (*)(int32_t format, const char* path, PtrArrayOf<MappedObject> list, bool best,
                                        bool bake, float angle);
void setModelReaderOverride(int32_t format, ModelReaderOverride reader);
void setModelWriterOverride(int32_t format, ModelWriterOverride writer);

// Runs the format's writer with a copy of list and the options (best unless the quality is draft; the angle only
// for C4D and LightWave, bake only for OBJ, DXF and LightWave, a CR LF line end for the text formats). The writer's
// result, or -1 for a format outside 0..4. A writer writes beside the target and replaces it only when
// the file is whole: one that fails leaves an older file as it was and nothing beside it.
[[nodiscard]] int32_t exportByFormat(int32_t format, const char* path, const PtrArrayOf<MappedObject>& list,
                                     const ModelExportOptions& options, float angle);

// Whether the folder of path lets a new file be made in it, tried by making one of a name of its own and removing it
// again: a writer puts its file beside the target before the swap, so an export into a folder that refuses new files
// fails even when the target itself could be written.
bool folderTakesNewFile(const char* path);

} // namespace qx
