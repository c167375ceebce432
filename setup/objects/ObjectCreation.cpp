/*
 * Creates text and Illustrator objects, replaces or reloads the contents of existing ones, and
 * hands camera presets to the current viewer. An Illustrator reader puts its profiles into the
 * scene, and objects are then tied to a profile and a style by name. When an outline is replaced,
 * the new one is checked before the undo level is saved and the face changed, so an unusable file
 * leaves the old shape in place. Models are read into a scratch scene, from which a single
 * object's mesh is assigned to the object in the real one. The callers' common order is select,
 * refresh the state, assign to the default set, then set camera and centring.
 */
#include "setup/objects/ObjectCreation.h"

#include "kt/files/ktFileSpec.h"
#include "modelio/ModelFormats.h"
#include "scene/camera/CameraX.h"
#include "scene/core/SystemErrors.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/io/DiskFile.h"
#include "scene/io/PathName.h"
#include "scene/material/MaterialX.h"
#include "scene/member/SceneCopy.h"
#include "scene/object/ObjectP.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/ports/UiServices.h"
#include "scene/profile/ProfileM.h"
#include "scene/profile/ProfileProperty.h"
#include "scene/style/ObjectXStyle.h"
#include "setup/names/UserNames.h"
#include "setup/objects/ModelCommands.h"
#include "setup/selection/SelectionPages.h"
#include "setup/selection/SelectionState.h"
#include "setup/viewer/ViewerController.h"
#include "shapes/illustrator/IllustratorReader.h"
#include "shapes/illustrator/ProfileI.h"
#include "shapes/object/ObjectX.h"
#include "shapes/text/ProfileT.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

namespace qx {

namespace {

constexpr int32_t kNameSize = SceneInterface::kNameBufferSize;
// Buffers of this size are handed to importModel, which may write 260 bytes, so it must not become
// smaller than that.
constexpr int32_t kPathSize = PathName::kSize;
// The flatness the outlines of new Illustrator objects are tested with.
constexpr double kOutlineStep = 1.5;
// The best-quality mesh decides whether an Illustrator object is kept.
constexpr int32_t kBestQuality = 1;
// A prompt holds a 259-character file name and the text around it.
constexpr size_t kPromptSize = 512;
// The file-type rows of the located-file dialogs.
constexpr int32_t kIllustratorFilesRow = 0;
constexpr int32_t kAllFilesRow = 17;

// The standard lens and view presets of the camera view list.
constexpr int32_t kLastLensPreset = 6;
// Both limits are inclusive: lens presets run from 0 to 6 and view presets from 0 to 8.
constexpr int32_t kLastViewPreset = 8;

constexpr const char* kDefaultStyleName = "defaultObjXStyle";
// The space after \xA8 ends the hex escape; a digit or a letter from a to f there would be read as
// part of it. The single %s takes the object's name here and the bare file name in the two locate
// prompts, so a prompt needs exactly one string argument.
constexpr const char* kReplaceCyclePrompt = "Select a new Illustrator\xA8 file to Replace the Layer Cycling 0bject: %s";
constexpr const char* kReplaceLayerPrompt = "Select a new Illustrator\xA8 file to Replace the Layer 0bject: %s";
constexpr const char* kReplacePrompt = "Select a new Illustrator\xA8 file to Replace the 0bject: %s";
constexpr const char* kLocateIllustratorPrompt = "Please locate Adobe Illustrator\xA8 file: %s";
constexpr const char* kLocateModelPrompt = "Please locate the file: %s";

// Compares the exact class name, so an instance of a derived class with its own name does not
// match. Null gives false, which lets callers pass a missing face or a failed lookup straight in.
// The static casts in this code rest on this test.
bool isClass(const SceneMember* m, const char* name) {
    return m != nullptr && std::strcmp(m->className(), name) == 0;
}

ObjectX* asObjectX(SceneMember* m) {
    return m != nullptr && m->kindId() == SceneMember::kObject && isClass(m, "ObjectX") ? static_cast<ObjectX*>(m)
                                                                                        : nullptr;
}

ObjectP* asObjectP(SceneMember* m) {
    return m != nullptr && m->kindId() == SceneMember::kObject && isClass(m, "ObjectP") ? static_cast<ObjectP*>(m)
                                                                                        : nullptr;
}

// Counts objects alone: one object selected together with members of other kinds still gives 1,
// and the replace commands then go ahead.
int32_t selectedObjectCount(SceneX& scene) {
    int32_t n = 0;
    for (int32_t i = 0; i < scene.selectionCount(); ++i) {
        SceneMember* m = scene.selected(i);
        if (m != nullptr && m->kindId() == SceneMember::kObject) ++n;
    }
    return n;
}

// The style every new object starts from. Its absence is a damaged scene, not a shortage of memory.
ObjectXStyle& defaultStyle(SceneX& scene) {
    SceneMember* style = scene.findObjectStyle(kDefaultStyleName);
    // A style that is missing and a member of another class under this name end the same way,
    // since isClass is false for null. Callers therefore get a usable reference or an exception.
    if (!isClass(style, "ObjectXStyle")) throw eQuendError{kErrorMissingDefaultStyle};
    return *static_cast<ObjectXStyle*>(style);
}

void refresh(SelectionState& state) {
    state.pages().objectTabFillSelectionMenu();
    state.update();
}

// Both callers select the new objects and refresh the state before they come here; keep that
// order, as no object is passed.
void intoDefaultSet(SelectionState& state) {
    state.assignToSet(currentApplication().preferences().defaultGroup, nullptr, false);
}

// Meant for a scene that held no object before the command. Callers must note that before they
// create anything, because afterwards the count is no longer 0.
void firstObjectCamera(const SelectionState& state) {
    CameraPresets presets(state);
    presets.port().applyLensPreset(kFirstObjectLensPreset);
    presets.port().applyViewPreset(kFirstObjectViewPreset);
}

void showNoUsablePaths() {
    uiServices().showMessageBox(kNoUsablePathsText);
}

// Returns a pointer into path, not a copy. "C:\art\logo.ai" gives "logo.ai", a path without
// separators gives itself, and one ending in a separator gives an empty string.
const char* lastPathComponent(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
    }
    return name;
}

// Answers by really opening the file, so a file that exists but cannot be read counts as not
// found. A null or empty path fails too, which sends an object without a stored file name to the
// dialog in locateFile.
bool canOpenForReading(const char* path) {
    if (path == nullptr || *path == '\0') return false;
    DiskFile file(path);
    if (file.openRead() != 0) return false;
    file.close();
    return true;
}

// A file that is no longer where the object says is asked for; false when the user cancels. path (kPathSize bytes)
// holds the stored path and receives the chosen one.
bool locateFile(char* path, const char* promptFormat, int32_t row) {
    // While the stored file opens, path stays as it is and the user is not asked.
    if (canOpenForReading(path)) return true;
    char prompt[kPromptSize];
    std::snprintf(prompt, sizeof prompt, promptFormat, lastPathComponent(path));
    ktFileSpec spec;
    const int32_t rows[] = {row};
    if (!spec.openDialog(1, rows, prompt)) return false;
    std::snprintf(path, kPathSize, "%s", spec.path());
    return true;
}

// Names come from the artwork's layer names; a name the user could not type (one of the system's reserved "|" names,
// or one ending in a backslash, which scene text cannot carry) loses those characters.
void makeAllowedName(char* name) {
    // An empty name is allowed and returns here unchanged; the fallback at the end is for names
    // that the stripping has emptied.
    if (isAllowedUserName(name)) return;
    size_t start = 0;
    while (name[start] == kReservedNamePrefix) ++start;
    size_t n = std::strlen(name);
    while (n > start && name[n - 1] == '\\') --n;
    // The ranges overlap, hence memmove. For "||Wall\" start is 2 and n is 6, so the four
    // characters of "Wall" move to the front and the terminator goes to index 4. For "|" alone
    // both are 1, nothing is left, and the name becomes "Object".
    std::memmove(name, name + start, n - start);
    name[n - start] = '\0';
    if (name[0] == '\0') std::snprintf(name, kNameSize, "%s", "Object");
}

// The materials made of the artwork's colours, one per colour entry, for one file.
class ColourMaterials {
public:
    ColourMaterials(SceneX& scene, IllustratorReader& reader) : scene_(scene), reader_(reader) {}

    // The name of the colour's material, made when the colour has none yet.
    std::string materialFor(const ColorRGBA& colour) {
        // The reader's entry is the key, by address: colours for which the reader returns the same
        // entry share one material, and the entries must stay where they are as long as this map
        // is used. The reader must therefore outlive this object.
        AIColorEntry& entry = reader_.colourFor(colour);
        auto found = made_.find(&entry);
        if (found != made_.end()) return found->second;
        char name[kNameSize];
        std::snprintf(name, sizeof name, "%s", entry.name);
        // The entry's own name is tried first. When something in the scene already has it, that
        // member is left alone and a new material is made under a free name derived from it.
        if (sceneHasName(scene_, name)) makeFreeName(scene_, entry.name, name);
        auto* material = new MaterialX(&scene_, name);
        material->setDiffuse(entry.colour);
        return made_.emplace(&entry, std::string(name)).first->second;
    }

private:
    SceneX& scene_;
    IllustratorReader& reader_;
    std::unordered_map<const AIColorEntry*, std::string> made_;
};

// base and suffix in a name buffer; a long base is cut so that the suffix stays whole.
void nameWithSuffix(char* out, const char* base, const char* suffix) {
    std::string text(base);
    // One byte is kept for the terminator. With "-style" the base may keep kNameSize - 7
    // characters, so base, suffix and terminator together fill the buffer at most. The suffix
    // itself must be shorter than the buffer, or this subtraction wraps round.
    const size_t room = static_cast<size_t>(kNameSize - 1) - std::strlen(suffix);
    if (text.size() > room) text.resize(room);
    text += suffix;
    std::memcpy(out, text.c_str(), text.size() + 1);
}

// Missing mesh, no polygons and no vertices all count as empty. An object can have outlines and
// still end up here, so this is a second test after the one on the outlines.
bool meshIsEmpty(ObjectX& object) {
    PolyMesh* mesh = object.getMesh(kBestQuality, nullptr);
    return mesh == nullptr || mesh->polygonCount() == 0 || mesh->vertexCount() == 0;
}

// Objects built from the cycle rebuild: its members' stamps count apart, so a new member's could equal the old one's.
void rebuildUsers(SceneX& scene, const Profile* face) {
    for (int32_t i = 0; i < scene.objectCount(); ++i) {
        ObjectX* x = asObjectX(scene.object(i));
        // Users are found by the address of the face, so the cycle must still be the same member
        // when this runs; objects that are not ObjectX are passed over.
        if (x != nullptr && x->face() == face) {
            x->setFlags(ObjectX::kRebuildForced);
            x->markChanged();
        }
    }
}

} // namespace

// Does nothing without a viewer or camera, or for a preset outside 0 to 6. The camera is stored
// after the change, so that what is stored includes the preset.
void CameraPresetPort::applyLensPreset(int32_t preset) {
    ViewerController* viewer = currentViewerController();
    CameraX* camera = viewer != nullptr ? viewer->viewerCamera() : nullptr;
    if (camera == nullptr || preset < 0 || preset > kLastLensPreset) return;
    // The qx:: is needed: inside this method the plain name finds the method itself, which takes
    // one argument, and the call would not compile.
    qx::applyLensPreset(camera, preset);
    storeViewerCamera();
}

// Follows the lens version with its own range, 0 to 8; a refused preset leaves the stored camera
// untouched as well.
void CameraPresetPort::applyViewPreset(int32_t preset) {
    ViewerController* viewer = currentViewerController();
    CameraX* camera = viewer != nullptr ? viewer->viewerCamera() : nullptr;
    if (camera == nullptr || preset < 0 || preset > kLastViewPreset) return;
    applyCameraViewPreset(camera, preset);
    storeViewerCamera();
}

void CameraPresetPort::requestRedraw() {
    if (ViewerController* viewer = currentViewerController()) viewer->requestRedraw();
}

CameraPresets::CameraPresets(const SelectionState& state) : port_(state.cameraPresets()) {}

int32_t createTextObject(SelectionState& state, const char* text) {
    SceneX* scene = state.scene();
    if (scene == nullptr) return -1;
    // Read before the object is made, since the new object would make the count at least 1 and the
    // camera would never be set.
    const bool wasEmpty = scene->objectCount() == 0;
    scene->select(nullptr);
    // Fetched before any member is created, so that its exception leaves no half-built text object
    // in the scene.
    ObjectXStyle& source = defaultStyle(*scene);

    char profileName[kNameSize], objectName[kNameSize], styleBase[kNameSize], styleName[kNameSize];
    makeFreeName(*scene, "Text ", profileName);
    auto* profile = new ProfileT(scene, profileName);
    profile->setText(text != nullptr ? text : "");
    makeFreeName(*scene, "Object ", objectName);
    auto* object = new ObjectX(scene, objectName);
    // Leads from an object name to a style base such as "Object 3-style ", which makeFreeName then
    // completes. The new style is not kept in a variable because the object is given it by name.
    nameWithSuffix(styleBase, objectName, "-style ");
    makeFreeName(*scene, styleBase, styleName);
    new ObjectXStyle(scene, styleName, source);
    object->setStyle(styleName);
    object->setFace(profileName);

    scene->select(object);
    // Recorded once style and face are set, so the undo level is taken of a finished object.
    saveUndoCreated(object);
    refresh(state);
    intoDefaultSet(state);
    if (wasEmpty) firstObjectCamera(state);
    return 0;
}

// The flags go in as the dialog's starting values and are read back by the callers afterwards. On
// cancel path is left unchanged, so callers must look at the result before they use it.
int32_t chooseIllustratorFile(PathName& path, bool* asLayers, bool* layerCycle, bool* useColors, bool* dismantleGroups,
                              bool* moveToCenter, const char* prompt, bool optionsLocked) {
    ktFileSpec spec;
    if (!spec.openIllustratorDialog(prompt, optionsLocked, true, asLayers, layerCycle, useColors, dismantleGroups,
                                    moveToCenter, 0))
        return kIllustratorDialogCancelled;
    path.set(spec.path());
    return 0;
}

int32_t openIllustratorFile(SelectionState& state, bool recordUndo, bool layerCyclePreset) {
    SceneX* scene = state.scene();
    if (scene == nullptr) return -1;
    const bool wasEmpty = scene->objectCount() == 0;
    // One preset starts both flags, since a layer cycle is built from the file read as layers. The
    // user's choice in the dialog may still change them.
    bool asLayers = layerCyclePreset, layerCycle = layerCyclePreset;
    bool useColors = false, dismantleGroups = false, moveToCenter = true;
    PathName path;
    const int32_t chosen = chooseIllustratorFile(path, &asLayers, &layerCycle, &useColors, &dismantleGroups,
                                                 &moveToCenter, kOpenIllustratorPrompt, false);
    // Leaves before the selection is cleared, so cancelling keeps what was selected.
    if (chosen != 0) return chosen;
    scene->select(nullptr);
    if (buildObjectsFromIllustrator(state, path, asLayers, layerCycle, useColors, dismantleGroups, moveToCenter,
                                    recordUndo) != 0)
        return -1;
    refresh(state);
    intoDefaultSet(state);
    if (wasEmpty) firstObjectCamera(state);
    if (moveToCenter) {
        state.moveToCenter(true);
        // The first-object view was already applied above, but the objects have been moved since,
        // so it is applied again.
        if (wasEmpty) CameraPresets(state).port().applyViewPreset(kFirstObjectViewPreset);
    }
    return 0;
}

// Turns the reader's records into objects, one object and one style per usable profile, and leaves
// them selected. With layerCycle the loop stops at the first usable record, and that one object
// gets a ProfileM naming the file's profiles. Returns -1 after a message when no object came out;
// refreshing, the default set and the camera are the caller's part.
int32_t buildObjectsFromIllustrator(SelectionState& state, const PathName& path, bool asLayers, bool layerCycle,
                                    bool useColors, bool dismantleGroups, bool moveToCenter, bool recordUndo) {
    (void)moveToCenter; // the caller centres
    SceneX* scene = state.scene();
    if (scene == nullptr) return -1;
    IllustratorReader reader(scene);
    reader.setFile(path.c_str());
    // A file that cannot be read gives no records, which the message below reports.
    (void)reader.parse(asLayers, nullptr, false, dismantleGroups);
    ObjectXStyle& source = defaultStyle(*scene);

    PtrArrayOf<ObjectX> created(0, 10);
    ColourMaterials colours(*scene, reader);
    std::string lastFill, lastStroke;
    int32_t made = 0;
    ObjectX* cycleObject = nullptr;
    for (const AIProfileRecord& record : reader.profiles()) {
        ProfileI* profile = record.profile;
        if (profile == nullptr) continue;
        char name[kNameSize];
        std::snprintf(name, sizeof name, "%s", record.name);
        // Comes before the unique name is made, because the object's name and then the style's are
        // both built from this text.
        makeAllowedName(name);
        // The object never takes the artwork's own name: "Object 3" becomes "Object 3.1", free in the scene.
        scene->uniqueName(name);
        auto* object = new ObjectX(scene, name);
        const PolyMesh2* outlines = profile->getOutlines(kOutlineStep, object->hardShadingAngle(), nullptr);
        if (outlines == nullptr || outlines->polygonCount() == 0) {
            // No style exists yet at this point, so the object is all that has to be removed.
            scene->deleteMember(object);
            continue;
        }
        char styleName[kNameSize];
        nameWithSuffix(styleName, name, "-style");
        if (sceneHasName(*scene, styleName)) {
            char base[kNameSize];
            // makeFreeName gets a copy as its base, so that it does not read from the buffer it is
            // writing to.
            std::snprintf(base, sizeof base, "%s", styleName);
            makeFreeName(*scene, base, styleName);
        }
        auto* style = new ObjectXStyle(scene, styleName, source);
        if (!profile->isFilled()) {
            // Only stroked: side walls without caps.
            style->setPart(0, ObjectXStyle::kFrontPart | ObjectXStyle::kBackPart);
            style->setPart(1, ObjectXStyle::kPerimPart | ObjectXStyle::kHolePart);
        }
        object->setStyle(styleName);
        // A cycle object gets its face further down, once the ProfileM exists. That is also why
        // the mesh test below leaves it out: without a face there is nothing to judge.
        if (!layerCycle) object->setFace(profile->name());
        if (useColors) {
            // A filled profile whose record gives no fill takes over the last fill seen. If record
            // 1 is red and record 2 has fillNone set, both get the red material; if no earlier
            // record had a fill, the style keeps the material copied from the default style.
            // Strokes below work the same way with lastStroke.
            if (profile->isFilled() && (record.fillNone == 0 || !lastFill.empty())) {
                if (record.fillNone == 0) lastFill = colours.materialFor(record.fill);
                style->setMaterial(0, lastFill.c_str());
                // Front and back both point at index 0, the slot that has just received the fill
                // material.
                style->setFrontMtlidx(0);
                style->setBackMtlidx(0);
            }
            if (record.strokeNone == 0 || !lastStroke.empty()) {
                if (record.strokeNone == 0) lastStroke = colours.materialFor(record.stroke);
                style->setMaterial(1, lastStroke.c_str());
                Array<MtlInterval> walls(0, 1);
                // A single interval from 0.0 to 1.0 gives the whole wall material 1, the slot
                // filled with the stroke just above.
                walls.append(MtlInterval(0.0, 1.0, 1));
                style->setPerimIntervals(-1, walls);
            }
        }
        if (!layerCycle && meshIsEmpty(*object)) {
            // The object goes first, as it still refers to the style by name.
            scene->deleteMember(object);
            delete style;
            continue;
        }
        created.push(object);
        ++made;
        // The first object replaces the selection and later ones are toggled into it; being new
        // they are not selected yet, so the toggle adds them.
        if (made == 1)
            scene->select(object);
        else
            scene->toggleSelect(object);
        if (layerCycle) {
            cycleObject = object;
            break;
        }
    }
    if (made == 0) {
        showNoUsablePaths();
        return -1;
    }
    if (cycleObject != nullptr) {
        char cycleName[kNameSize];
        makeFreeName(*scene, "Layer Cycle ", cycleName);
        auto* cycle = new ProfileM(scene, cycleName);
        // Starts again at the first record, so the profile that led to the object is part of the
        // cycle too. A profile whose rebuild does not return 0 is removed from the scene instead
        // of being named: of five profiles with one failing, the cycle gets four.
        for (const AIProfileRecord& record : reader.profiles()) {
            ProfileI* profile = record.profile;
            if (profile == nullptr) continue;
            if (profile->rebuild(cycleObject->hardShadingAngle()) == 0)
                cycle->addProfileName(profile->name());
            else
                scene->deleteMember(profile);
        }
        cycleObject->setFace(cycleName);
    }
    // Comes last because a cycle object receives its face only just above.
    if (recordUndo) saveUndoCreatedList(created);
    return 0;
}

int32_t replaceIllustratorFile(SelectionState& state) {
    SceneX* scene = state.scene();
    SceneMember* current = state.firstSelected();
    if (scene == nullptr || current == nullptr) return kReplaceNoCurrentObject;
    // Members of other kinds in the selection do not count here, but the first selected member
    // must itself be an ObjectX with a face.
    if (selectedObjectCount(*scene) > 1) return kReplaceSeveralSelected;
    ObjectX* object = asObjectX(current);
    Profile* face = object != nullptr ? object->face() : nullptr;
    if (face == nullptr) return kReplaceWrongKind;

    bool asLayers = false, layerCycle = false, useColors = false, dismantleGroups = false, moveToCenter = true;
    const char* format = nullptr;
    if (isClass(face, "ProfileM")) {
        // The face decides the options, and the dialog is opened with them locked: a ProfileM
        // means a layer cycle, a ProfileI with a layer name means layers, and any other ProfileI
        // the plain file.
        layerCycle = asLayers = true;
        format = kReplaceCyclePrompt;
    } else if (isClass(face, "ProfileI")) {
        const bool layered = static_cast<ProfileI*>(face)->layerName()[0] != '\0';
        asLayers = layered;
        format = layered ? kReplaceLayerPrompt : kReplacePrompt;
    } else {
        return kReplaceWrongKind;
    }
    char prompt[kPromptSize];
    std::snprintf(prompt, sizeof prompt, format, object->name());
    PathName path;
    if (chooseIllustratorFile(path, &asLayers, &layerCycle, &useColors, &dismantleGroups, &moveToCenter, prompt,
                              true) != 0)
        return kIllustratorDialogCancelled;
    // The cast is valid because layerCycle was set only for a ProfileM face; the locked dialog
    // must leave that flag alone.
    if (layerCycle) return reloadLayerCycle(state, path, static_cast<ProfileM*>(face));
    return replaceFaceFromFile(state, path);
}

int32_t replaceFaceFromFile(SelectionState& state, const PathName& path) {
    SceneX* scene = state.scene();
    SceneMember* current = state.firstSelected();
    if (scene == nullptr || current == nullptr) return kReplaceNoCurrentObject;
    ObjectX* object = asObjectX(current);
    if (object == nullptr) return kReplaceWrongKind;
    Profile* oldFace = object->face();
    if (oldFace == nullptr) return kReplaceNoFace;
    // Copied, because the profile that holds the name is deleted before the name is used again.
    const std::string oldName = oldFace->name();
    const int32_t code = loadFaceFromFile(state, path, object);
    if (code != 0) return code;
    // The undo level loadFaceFromFile recorded holds the old outline under this name, so undo can bring it back.
    scene->deleteMember(oldFace);
    // Has to follow the deletion: until then the old outline still holds this name.
    if (Profile* face = object->face()) face->rename(oldName.c_str());
    refresh(state);
    return 0;
}

int32_t loadFaceFromFile(SelectionState& state, const PathName& path, ObjectX* object) {
    SceneX* scene = state.scene();
    if (scene == nullptr || object == nullptr) return kReplaceNothingUsable;
    IllustratorReader reader(scene);
    reader.setFile(path.c_str());
    // A file that cannot be read gives no profiles, which the next line turns into the answer.
    (void)reader.parse(false, nullptr, true, false);
    // Only the file's first record is used as the new outline.
    ProfileI* profile = reader.profiles().empty() ? nullptr : reader.profiles().front().profile;
    if (profile == nullptr) {
        showNoUsablePaths();
        return kReplaceNothingUsable;
    }
    // The rebuild with the object's own shading angle is the test of the outline. On failure the
    // profile the reader added is removed again, and the object still has its old face because
    // setFace has not run.
    if (profile->rebuild(object->hardShadingAngle()) != 0) {
        scene->deleteMember(profile);
        showNoUsablePaths();
        return kReplaceNothingUsable;
    }
    // The face profile is recorded beside the object: the replace that follows deletes it and gives its name to the
    // new outline, and undo is to bring the old outline back under that name.
    PtrArrayOf<SceneMember> changed(0, 2);
    changed.push(object);
    if (Profile* face = object->face()) changed.push(face);
    // Must run before setFace, or the undo level would hold the new face instead of the old one.
    saveUndoObjects(changed, false);
    object->setFace(profile->name());
    return 0;
}

int32_t reloadLayerCycle(SelectionState& state, const PathName& path, ProfileM* cycle) {
    SceneX* scene = state.scene();
    if (scene == nullptr || cycle == nullptr) return kReloadCycleEmpty;
    IllustratorReader reader(scene);
    reader.setFile(path.c_str());
    // A file that cannot be read gives no profiles, which the next line turns into the answer.
    (void)reader.parse(true, nullptr, false, false);
    // Tested before the cycle is cleared, so a file without profiles leaves the old list in place.
    if (reader.profiles().empty() || reader.profiles().front().profile == nullptr) {
        showNoUsablePaths();
        return kReloadCycleEmpty;
    }
    // Saved while the old profile names are still in the cycle; the next line removes them.
    saveUndoObject(cycle, false);
    cycle->clearProfiles();
    for (const AIProfileRecord& record : reader.profiles()) {
        if (record.profile != nullptr) cycle->addProfileName(record.profile->name());
    }
    cycle->touch();
    rebuildUsers(*scene, cycle);
    return 0;
}

void reloadLayerObject(SelectionState& state, const PathName& path, ObjectX* object, const char* layer) {
    SceneX* scene = state.scene();
    if (scene == nullptr || object == nullptr) return;
    IllustratorReader reader(scene);
    reader.setFile(path.c_str());
    // A file that cannot be read gives no profile, and the object keeps its own.
    (void)reader.parse(true, layer, false, false);
    ProfileI* profile = reader.profiles().empty() ? nullptr : reader.profiles().front().profile;
    // An outline counts as usable when its rebuild returns 0. The undo level is saved only after
    // this test, so a failed reload adds none.
    if (profile == nullptr || profile->rebuild(object->hardShadingAngle()) != 0) {
        if (profile != nullptr) scene->deleteMember(profile);
        showNoUsablePaths();
        return;
    }
    saveUndoObject(object, false);
    object->setFace(profile->name());
}

int32_t reloadModelObject(SelectionState& state, std::unique_ptr<SceneX>& scratch, const PathName& path,
                          ObjectP* object) {
    (void)state;
    if (object == nullptr) return -1;
    // The scratch scene carries the stored file name as its own and so works as a cache: when the
    // next object names the same file, the import is skipped. The key is the object's stored name,
    // not the path that was located.
    if (scratch == nullptr || std::strcmp(scratch->name(), object->fileName()) != 0) {
        scratch = std::make_unique<SceneX>(object->fileName());
        PtrArrayOf<ObjectP> created(0, 10);
        char formatName[kModelFormatNameSize];
        // What the file gives is looked up by name below. A type with no reader (or none known) is refused with a
        // message, never read as another format; the object keeps its mesh.
        const ReadError e =
            importByFormat(object->fileType(), formatName, path.c_str(), scratch->rootGroup(), &created);
        // Only an unknown format ends the reload here. After other read errors the lookup below
        // decides, and answers -1 when the file gave no ObjectP of the wanted name.
        if (e.code() == ReadCode::kUnknownFormat) {
            char message[kReloadMessageSize];
            std::snprintf(message, sizeof message, kReloadRefusedText, object->name(), object->fileTypeName(),
                          e.text());
            uiServices().showMessageBox(message);
            return -1;
        }
    }
    ObjectP* source = asObjectP(scratch->findObject(object->origName()));
    if (source == nullptr) return -1;
    // Saved once the source is known, so a name that is not in the file leaves no undo level
    // behind.
    saveUndoObject(object, false);
    object->assignMesh(*source);
    return 0;
}

int32_t reloadObjects(SelectionState& state) {
    SceneX* scene = state.scene();
    SceneMember* current = state.firstSelected();
    if (scene == nullptr || current == nullptr) return kReplaceNoCurrentObject;
    ObjectX* currentX = asObjectX(current);
    // Judges just the first selected member. Others that cannot be reloaded are skipped one by one
    // in the loop.
    if ((currentX == nullptr && asObjectP(current) == nullptr) || (currentX != nullptr && currentX->face() == nullptr))
        return kReplaceWrongKind;

    // The list is gathered up front, so the loop does not depend on the selection while members
    // are being reloaded.
    PtrArrayOf<MappedObject> objects(0, 10);
    for (int32_t i = 0; i < scene->selectionCount(); ++i) {
        SceneMember* m = scene->selected(i);
        if (m != nullptr && m->kindId() == SceneMember::kObject) objects.push(static_cast<MappedObject*>(m));
    }
    std::unique_ptr<SceneX> scratch;
    int32_t reloaded = 0;
    int32_t code = kReplaceWrongKind;
    for (int32_t i = 0; i < objects.count(); ++i) {
        MappedObject* member = objects.at(i);
        char file[kPathSize] = {};
        if (ObjectX* x = asObjectX(member)) {
            Profile* face = x->face();
            ProfileM* cycle = isClass(face, "ProfileM") ? static_cast<ProfileM*>(face) : nullptr;
            ProfileI* art = isClass(face, "ProfileI") ? static_cast<ProfileI*>(face) : nullptr;
            // Artwork without a layer name is not reloaded here; clearing art makes the next line
            // skip the object.
            if (art != nullptr && art->layerName()[0] == '\0') art = nullptr;
            if (cycle == nullptr && art == nullptr) continue;
            const char* stored = cycle != nullptr ? cycle->currentFileName() : art->filename();
            std::snprintf(file, sizeof file, "%s", stored != nullptr ? stored : "");
            if (!locateFile(file, kLocateIllustratorPrompt, kIllustratorFilesRow)) continue;
            if (cycle != nullptr) {
                // The located path is stored in the cycle before the reload, so a file that has
                // moved need not be asked for again next time.
                cycle->setCurrentFileName(file);
                code = reloadLayerCycle(state, PathName(file), cycle);
                if (code == 0) ++reloaded;
            } else {
                art->setFilename(file);
                const std::string layer = art->layerName();
                reloadLayerObject(state, PathName(file), x, layer.c_str());
                code = 0;
                ++reloaded;
            }
        } else if (ObjectP* p = asObjectP(member)) {
            // The located path goes to the reader only; the object's stored file name stays as it
            // was and remains the scratch scene's key.
            std::snprintf(file, sizeof file, "%s", p->fileName());
            if (!locateFile(file, kLocateModelPrompt, kAllFilesRow)) continue;
            code = reloadModelObject(state, scratch, PathName(file), p);
            if (code == 0) ++reloaded;
        }
    }
    // Kept until the loop is over because objects from the same file share it.
    scratch.reset();
    // Cancelled dialogs and skipped objects end here too, without a refresh.
    if (reloaded == 0) return kReplaceWrongKind;
    refresh(state);
    // This is the result of the last object tried. With 0, 0 and -1, two objects have changed and
    // the state is refreshed, yet -1 is returned.
    return code;
}

int32_t replaceModelFile(SelectionState& state) {
    SceneX* scene = state.scene();
    SceneMember* current = state.firstSelected();
    if (scene == nullptr || current == nullptr) return kReplaceNoCurrentObject;
    if (selectedObjectCount(*scene) > 1) return kReplaceSeveralSelected;
    // Taken before the import, which clears the scene's selection even when it reads into another
    // scene.
    ObjectP* object = asObjectP(current);
    if (object == nullptr) return kReplaceWrongKind;

    auto scratch = std::make_unique<SceneX>();
    char path[kPathSize] = {};
    int32_t format = -1;
    // With a target given, importModel adds no undo level and no selection of its own; the import
    // scale is already applied to what lands in scratch.
    int32_t code = importModel(state, scratch.get(), path, &format);
    if (code == 0) {
        saveUndoObject(object, false);
        scene->select(nullptr);
        // A file with several objects gives only its first one to the replaced object.
        ObjectP* first = scratch->objectCount() > 0 ? asObjectP(scratch->object(0)) : nullptr;
        if (first == nullptr) {
            code = kReplaceNothingUsable;
        } else {
            object->assignMesh(*first);
            object->setFileTypeCode(format);
            object->setFileName(path);
            // File name and original name belong together: reloadModelObject later reads the one
            // and looks up the other in it.
            object->setOrigName(first->name());
            scene->addToSelection(object);
        }
    }
    // Runs after a failed import as well, since that has already cleared the selection.
    state.update();
    return code;
}

} // namespace qx
