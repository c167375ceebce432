// SelectionState: the application object's view of what the user has selected in the scene. The scene keeps the
// selection list; this derives from it the current object (the first selected object) and that object's style,
// which the pages follow, and keeps the Set-Up window's selection from one run to the next while the effect-controls
// panel works on its own. Its further operations are the commands on the selection, each recording its own undo
// level before it changes anything, and the transform sets ("|QUEND_GROUP" n groups) with their free functions.
//
//   SelectionState state;                  // one per application object
//   state.setScene(scene);                 // else the current application's document scene
//   state.setPages(&pages);                // what update refreshes; else a stand-in
//   scene->select(object); state.update();
//   state.saveSelection(); ...; state.restoreSelection();
//   state.clearSaved();                    // whenever the scene's objects are replaced or deleted
//
// No pointer is owned: the saved list and the current object and style point into the current scene.
#pragma once

#include "scene/core/PtrArray.h"
#include "scene/ports/ApplicationPort.h"
#include "setup/selection/SelectionPages.h"

#include <cstdint>

namespace qx {

class CameraPresetPort;
class MappedObject;
class NameRef;
class ObjectXStyle;
class Profile;
class ProfileI;
class SceneMember;
class SceneX;
class Transform;

// The shape value codes the shape page's sliders edit.
enum ShapeValueCode : int32_t {
    kShapeFrontFaceOffset = 3,
    kShapePerimScale = 4,
    kShapeHoleScale = 5,
    kShapeDepth = 6,
    kShapeSpikeAngle = 7,
    kShapeDraftFlatness = 8,
    kShapeBestFlatness = 9,
};

// A set-group name held by a member that is no group.
inline constexpr int32_t kErrorSetNameNotGroup = 208;

class SelectionState {
public:
    SelectionState();
    virtual ~SelectionState();
    SelectionState(const SelectionState&) = delete;
    SelectionState& operator=(const SelectionState&) = delete;

    // Null: the current application's document scene.
    void setScene(SceneX* scene) { scene_ = scene; }
    SceneX* scene() const;
    // Null: this state's own stand-in.
    void setPages(SelectionPages* pages);
    SelectionPages& pages() const { return *pages_; }

    SceneMember* currentObject() const { return currentObject_; }
    ObjectXStyle* currentStyle() const { return currentStyle_; }
    int32_t savedCount() const { return saved_.count(); }
    int32_t savedCapacity() const { return saved_.capacity(); }

    void update();
    // Raises the allocation failure; the list then holds what was appended before.
    void saveSelection();
    void restoreSelection();
    void clearSaved();

    // The document's selection requests; false for requests that are no selection's.
    bool request(SetupRequest what);

    // Sets.
    int32_t currentSet() const;
    // Raises eQuendError kErrorSetNameNotGroup when the set's name is held by a member that is no group.
    void assignToSet(int32_t n, SceneMember* object, bool recordUndo);

    // Queries.
    SceneMember* firstSelected() const;
    SceneMember* nextSelectedObject(int32_t& index) const;
    ObjectXStyle* nextSelectedStyle(int32_t& index) const;
    // out holds SceneInterface::kNameBufferSize bytes.
    bool firstSelectedName(char* out) const;
    // The name and extension of the file the current object came from; false (out empty) without one.
    bool sourceFileName(char* out) const;
    bool objectEntry(int32_t& index, char* nameOut, bool* selectedOut, bool* enabledOut) const;
    const NameRef* dockMaterial(int32_t dock) const;
    double shapeValue(int32_t code) const;
    bool partOn(int32_t bits) const;
    bool currentTransform(Transform& out) const;
    bool meshingSettings(bool draft, double tile[2], double& edgeMeshing, bool& meshingOn) const;
    bool hardShadingAngle(double& out) const;
    // The edge menus' profile for index: the custom edges (of pages().userEdgeStyles()) first, then the library.
    // Found in or copied into scene; raises the allocation failure when a copy fails.
    Profile* edgeProfileFor(SceneX* scene, int32_t index) const;

    // Commands.
    void deselectAll();
    void selectAll(bool visible);
    bool selectByIndex(const char* name, bool toggle);
    void deleteSelected();
    // Raises the allocation failure; copies made before stay, without an undo level.
    void duplicateSelected();
    void moveToCenter(bool keepDepth);
    void setInvisible(bool invisible);
    void resetTransform();
    void applyTransform(Transform& values, SceneMember* target);
    bool applyStyleToSelected(ObjectXStyle* style);
    void removeObjectStyle();
    void clearAllSplits();
    void propagatePartMaterial(int32_t curve, int32_t part, bool recordUndo);
    bool setDockMaterial(int32_t dock, NameRef& material);
    bool setDockMaterialOf(SceneMember* object, int32_t dock, NameRef& material);
    void applyEdgeProfile(bool hole, int32_t index);
    // recordUndo false: the change joins the level the caller recorded just before (one click of "Use Same Profile"
    // changes two options and must undo in one step).
    void setTrackOption(int32_t which, bool on, bool recordUndo = true);
    void setShapeValue(int32_t code, double value);
    void setPart(int32_t bits, bool on);
    void setMeshing(bool draft, double tileX, double tileY, double edgeMeshing, bool meshingOn);
    void setHardShadingAngle(double angle);

    // What making the first object of a scene does to the viewer camera (setup/objects' CameraPresetPort); null:
    // the current viewer's camera. Not owned.
    void setCameraPresets(CameraPresetPort* port) { cameraPresets_ = port; }
    CameraPresetPort* cameraPresets() const { return cameraPresets_; }

private:
    // The selected objects (kind 0) in selection order, up to the first null entry.
    void selectedObjects(PtrArrayOf<MappedObject>& out) const;
    void selectedStyles(PtrArrayOf<SceneMember>& out) const;
    void markStyle(ObjectXStyle* style);

    SceneX* scene_ = nullptr;
    // What pages_ points to until pages are set: a state made before its window refreshes nothing.
    SelectionPages standInPages_;
    SelectionPages* pages_ = &standInPages_;
    SceneMember* currentObject_ = nullptr;
    ObjectXStyle* currentStyle_ = nullptr;
    PtrArrayOf<SceneMember> saved_{0, 10};
    CameraPresetPort* cameraPresets_ = nullptr;
};

// What holds an application's selection: its Set-Up side.
class SelectionOwner {
public:
    virtual SelectionState& selection() = 0;

protected:
    ~SelectionOwner() = default;
};

// The current application's selection, or null (no application, or one without a Set-Up side).
SelectionState* currentSelectionState();

// The edge menu's name of a custom edge: the file's name and extension, a colon and the layer ("Arrows.ai:Layer 1").
// out holds SceneInterface::kNameBufferSize bytes.
void customEdgeName(ProfileI* profile, char* out);

// Selects set n and shows it in the panel; false (selection cleared) for 0, a negative n or a set without a group.
bool selectSet(SceneX& scene, SelectionPages& pages, int32_t n);
// out is left as it was when set n has no group.
void getSetTransform(SceneX& scene, int32_t n, Transform& out);
// Translate, rotate and scale of set n's group from transform; its pivot and orders stay.
void setSetTransform(SceneX& scene, int32_t n, Transform& transform, bool recordUndo);

} // namespace qx
