// Making scene objects and renewing those whose geometry came from a file: text objects; Illustrator files opened
// per path group, per layer or as one layer-cycling object; a new Illustrator file for an object; "Reload" of
// Illustrator-layer, layer-cycling and imported objects; a new model file for an imported object. Every operation
// works on the selection state's scene and records its own undo level.
//
//   createTextObject(state, "Quend Text");
//   openIllustratorFile(state, true, false);    // the Object menu's vector-shape object (true, true: layer cycle)
//   switch (replaceIllustratorFile(state)) { case kReplaceSeveralSelected: ... }   // the Object Stats panel
//   reloadObjects(state);
//
// Results: 0, the codes below, or -1 for an operation that failed for a reason of its own (its message shown).
// The messages of "no usable paths" are shown here; the replace and reload codes are for the caller to word.
#pragma once

#include <cstdint>
#include <memory>

namespace qx {

class ObjectP;
class ObjectX;
class PathName;
class ProfileM;
class SceneX;
class SelectionState;

// Result codes of the replace and reload operations.
inline constexpr int32_t kReplaceSeveralSelected = 202;
inline constexpr int32_t kReplaceNoCurrentObject = 203;
inline constexpr int32_t kReplaceWrongKind = 204;
inline constexpr int32_t kReloadCycleEmpty = 205;
inline constexpr int32_t kReplaceNoFace = 206;
inline constexpr int32_t kReplaceNothingUsable = 207;
inline constexpr int32_t kIllustratorDialogCancelled = 209;

// The texts of this group. The byte after "Illustrator" is 0xA8, the diaeresis of the ANSI code page in which the
// window layer draws its texts.
inline constexpr const char* kNoUsablePathsText = "There were no usable vector paths in this file.";
inline constexpr const char* kOpenIllustratorPrompt = "Select an Illustrator\xA8 format vector file to open.";

// A new text object of text, alone selected, with one undo level; the first object of a scene sets the camera.
// Raises eQuendError kErrorMissingDefaultStyle when the scene has no "defaultObjXStyle". 0.
[[nodiscard]] int32_t createTextObject(SelectionState& state, const char* text);

// The Illustrator open dialog, then the objects: 0, -1 (nothing usable, after its message) or
// kIllustratorDialogCancelled. recordUndo is off for a scene without history (the start-up dialog's).
[[nodiscard]] int32_t openIllustratorFile(SelectionState& state, bool recordUndo, bool layerCyclePreset);

// The Illustrator open dialog with the prompt; asLayers and layerCycle come in as the dialog is to show them, the
// other three are preset (colours and groups off, centring on). Unless optionsLocked the user's choices come back.
// 0 with the path, or kIllustratorDialogCancelled.
[[nodiscard]] int32_t chooseIllustratorFile(PathName& path, bool* asLayers, bool* layerCycle, bool* useColors,
                                            bool* dismantleGroups, bool* moveToCenter, const char* prompt,
                                            bool optionsLocked);

// Reads the file and makes its objects, selected: 0, or -1 (after the message) when no object could be made.
// moveToCenter is the caller's to act on.
[[nodiscard]] int32_t buildObjectsFromIllustrator(SelectionState& state, const PathName& path, bool asLayers,
                                                  bool layerCycle, bool useColors, bool dismantleGroups,
                                                  bool moveToCenter, bool recordUndo);

// A new Illustrator file for the single selected Illustrator or layer-cycling object: 0, 202, 203, 204, 205, 207,
// 209.
[[nodiscard]] int32_t replaceIllustratorFile(SelectionState& state);
// The current object's face becomes the file's outline under the old face's name: 0, 203, 204, 206, 207. Undo gives
// the old outline back under that name.
[[nodiscard]] int32_t replaceFaceFromFile(SelectionState& state, const PathName& path);
// The whole file as one profile becomes the object's face: 0 or 207.
[[nodiscard]] int32_t loadFaceFromFile(SelectionState& state, const PathName& path, ObjectX* object);
// The layers of the file become the cycle's profiles: 0 or 205.
[[nodiscard]] int32_t reloadLayerCycle(SelectionState& state, const PathName& path, ProfileM* cycle);

// "Reload" of every selected Illustrator-layer, layer-cycling and imported object; a file that moved is asked for.
// The last reload's code when at least one object was reloaded, 203 without a current object, else 204.
[[nodiscard]] int32_t reloadObjects(SelectionState& state);
// One layer of the file becomes the object's face (a layer that gives nothing shows the message).
void reloadLayerObject(SelectionState& state, const PathName& path, ObjectX* object, const char* layer);
// The object takes the mesh of its namesake in the model file, which is imported into scratch once per file (scratch
// is replaced when the object names another file). 0 or -1.
[[nodiscard]] int32_t reloadModelObject(SelectionState& state, std::unique_ptr<SceneX>& scratch, const PathName& path,
                                        ObjectP* object);

// A new model file for the single selected imported object: 0, 202, 203, 204, 207, or the import's own failure.
[[nodiscard]] int32_t replaceModelFile(SelectionState& state);

// What object creation does to the viewer camera: the lens preset and then the view preset, without an undo level,
// each stored as the camera views' current view afterwards (as the camera presets' own commands do), and a redraw.
// The defaults act on the current viewer's camera (nothing without one); tests give the selection state a port of
// their own (SelectionState::setCameraPresets).
class CameraPresetPort {
public:
    virtual ~CameraPresetPort() = default;
    virtual void applyLensPreset(int32_t preset);
    virtual void applyViewPreset(int32_t preset);
    // The current viewer shows what changed.
    virtual void requestRedraw();
};

// The camera presets of a selection state where they are used: its port, else the defaults.
class CameraPresets {
public:
    explicit CameraPresets(const SelectionState& state);
    CameraPresetPort& port() { return port_ != nullptr ? *port_ : defaults_; }

private:
    CameraPresetPort defaults_;
    CameraPresetPort* port_;
};

// The camera of the first object in a scene: lens preset 3 ("Normal (50mm)") and view preset 4.
inline constexpr int32_t kFirstObjectLensPreset = 3;
inline constexpr int32_t kFirstObjectViewPreset = 4;

} // namespace qx
