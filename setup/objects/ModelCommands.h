// The model import and export commands of the Set-Up side: a model file is asked for, its format told by the
// extension, its reader run, and the new objects turned into one undoable, selected addition to the scene (put into
// the default set, centred and scaled as the open dialog asked); an export collects the objects the save dialog asked
// for and runs the chosen writer with the scene scaled for the time of the export.
//
//   importModel(state, nullptr, nullptr, nullptr);       // into the selection state's scene, with undo and selection
//   importModel(state, &scratch, path, &format);         // into another scene: nothing but the objects and the scale
//   exportModel(state);
//
// The results are 0, the dialogs' and readers' codes below, or the reader's or writer's own. Every failure the user
// should hear of is shown in a message box here; callers may ignore the results.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx {

class SceneX;
class SelectionState;

// The open dialog was cancelled.
inline constexpr int32_t kModelDialogCancelled = 209;
// The chosen file's extension names no model format.
inline constexpr int32_t kModelUnknownExtension = 204;
// The export found no object to write.
inline constexpr int32_t kModelNothingToExport = 203;

// The open dialog with the module's import options; pathOut (260 bytes) receives the chosen path and formatOut the
// format of its extension. 0, kModelDialogCancelled, or kModelUnknownExtension after its message.
int32_t chooseImportFile(char* pathOut, int32_t* formatOut);

// target null: the selection state's scene with undo, selection, set, camera, centring and redraw; else only the
// objects (and the import scale) land in target. pathOut (260 bytes) and formatOut are filled when given. A reader
// that fails leaves the scene as it was: the objects it made before failing are removed.
int32_t importModel(SelectionState& state, SceneX* target, char* pathOut, int32_t* formatOut);

// The save dialog with the module's export options, then the writer. -1 when cancelled or for an unknown extension,
// kModelNothingToExport when nothing is to be written (no file is made), else the writer's result, a failure shown in
// a message box. The scene's root scale is the same afterwards on every way out.
[[nodiscard]] int32_t exportModel(SelectionState& state);

// The text shown when a writer fails, with the format's name and the path (both as arguments).
inline constexpr const char* kExportFailedText = "The %s file could not be written:\r%s";
// An object whose stored model type has no reader is not reloaded from its file: the object, its type, the reason.
inline constexpr const char* kReloadRefusedText = "The object '%s' cannot be reloaded:\rits model type %s cannot be "
                                                  "read (%s).";
inline constexpr size_t kReloadMessageSize = 1024;
// The same when the target's folder refuses a new file, which the export writes before it replaces the target.
inline constexpr const char* kExportFolderRefusedText =
    "The %s file could not be written:\r%s\rIts folder does not allow a new file to be made in it;\rthe file there "
    "stays as it was.";

} // namespace qx
