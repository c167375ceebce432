#include "setup/objects/ModelCommands.h"

#include "kt/files/ktFileSpec.h"
#include "modelio/ModelFormats.h"
#include "modelio/ModelIoCommon.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/math/Transform.h"
#include "scene/member/MappedObject.h"
#include "scene/member/ObjectPlacement.h"
#include "scene/member/TransformNode.h"
#include "scene/object/ObjectP.h"
#include "scene/platform/WaitCursor.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/ports/UiServices.h"
#include "setup/objects/ObjectCreation.h"
#include "setup/objects/SceneRollback.h"
#include "setup/selection/SelectionPages.h"
#include "setup/selection/SelectionState.h"
#include "setup/strings/UIStrings.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace qx {

namespace {

constexpr int32_t kPathSize = ktFileSpec::kFieldSize;
// The catalogue's texts of a failed import, used as they stand when no catalogue is installed.
constexpr int32_t kNoObjectsTextId = 172;
constexpr int32_t kImportFailedTextId = 173;
constexpr const char* kNoObjectsText = "No valid objects were found in this file.\rPerhaps the wrong format was "
                                       "selected,\ror the file is of an unsupported version.";
constexpr const char* kImportFailedText = "This %s file was unable to be imported.\rPerhaps the wrong format was "
                                          "selected,\ror the file is of an unsupported version.";
constexpr const char* kUnknownExtensionText =
    "Unable to open file with extension: %s\r\rBe sure to select the correct file type\rin the import dialog.\r";
constexpr const char* kExportPrompt = "Export object(s) to:";
// How much of an import's extension is taken in lower case: the dot and three letters.
constexpr size_t kShownLowerCase = 4;
// A message holds a 259-character path and the text around it.
constexpr size_t kMessageSize = 1024;

const char* catalogueText(int32_t id, const char* fallback) {
    const char* text = uiString(id);
    return text != nullptr ? text : fallback;
}

Vector3 times(const Vector3& v, double k) {
    return Vector3(v.x * k, v.y * k, v.z * k);
}

// The extension of the path's file name, with its dot; empty when the name has none.
void extensionOf(const char* path, char* out, size_t size) {
    out[0] = '\0';
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
    }
    const char* dot = std::strrchr(name, '.');
    if (dot != nullptr) std::snprintf(out, size, "%s", dot);
}

// Puts the root group's scale back when it goes, also when a writer leaves by an exception.
class RootScaleGuard {
public:
    explicit RootScaleGuard(TransformNode& root) : root_(root), saved_(root.transform().scale()) {}
    // The world matrices are derived from the transforms when asked, so setting the scale back is all it takes.
    ~RootScaleGuard() { root_.transform().setScale(saved_); }
    RootScaleGuard(const RootScaleGuard&) = delete;
    RootScaleGuard& operator=(const RootScaleGuard&) = delete;
    const Vector3& saved() const { return saved_; }

private:
    TransformNode& root_;
    Vector3 saved_;
};

// The objects the export asks for, in scene or selection order.
void collectExportList(SceneX& scene, int32_t scope, PtrArrayOf<MappedObject>& out) {
    if (scope == ModelExportOptions::kSelectedObjects) {
        for (int32_t i = 0; i < scene.selectionCount(); ++i) {
            SceneMember* m = scene.selected(i);
            if (m != nullptr && m->kindId() == SceneMember::kObject) out.push(static_cast<MappedObject*>(m));
        }
        return;
    }
    for (int32_t i = 0; i < scene.objectCount(); ++i) {
        MappedObject* object = scene.object(i);
        if (scope == ModelExportOptions::kVisibleObjects && !object->isEnabled()) continue;
        out.push(object);
    }
}

} // namespace

int32_t chooseImportFile(char* pathOut, int32_t* formatOut) {
    ModelImportOptions& options = modelImportOptions();
    ktFileSpec spec;
    if (!spec.openModelDialog(nullptr, nullptr, &options.importScale, &options.moveObjectsToCenter))
        return kModelDialogCancelled;
    char ext[kPathSize];
    extensionOf(spec.path(), ext, sizeof ext);
    // The extension is shown and matched with its dot and first three letters in lower case, as the formats'
    // extensions are written.
    for (size_t i = 0; i < kShownLowerCase && ext[i] != '\0'; ++i)
        ext[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(ext[i])));
    const int32_t format = modelFormatOfExtension(ext);
    if (format < 0) {
        char message[kMessageSize];
        std::snprintf(message, sizeof message, kUnknownExtensionText, ext);
        uiServices().showMessageBox(message);
        return kModelUnknownExtension;
    }
    if (formatOut != nullptr) *formatOut = format;
    if (pathOut != nullptr) std::snprintf(pathOut, kPathSize, "%s", spec.path());
    return 0;
}

int32_t importModel(SelectionState& state, SceneX* target, char* pathOut, int32_t* formatOut) {
    char path[kPathSize] = {};
    int32_t format = -1;
    const int32_t chosen = chooseImportFile(path, &format);
    if (chosen != 0) return chosen;
    if (pathOut != nullptr) std::snprintf(pathOut, kPathSize, "%s", path);

    WaitCursor cursor(true);
    ArrowCursorOnExit arrow;
    SceneX* current = state.scene();
    SceneX* into = target != nullptr ? target : current;
    if (into == nullptr) return -1;
    const bool wasEmpty = current == nullptr || current->objectCount() == 0;
    if (current != nullptr) current->select(nullptr);

    PtrArrayOf<ObjectP> created(0, 10);
    char name[kModelFormatNameSize] = {};
    // What the reader adds is taken away again when it fails or finds nothing, so that the scene is as it was.
    SceneRollback rollback(*into);
    const ReadError result = importByFormat(format, name, path, into->rootGroup(), &created);
    if (formatOut != nullptr) *formatOut = format;
    if (!result.ok()) {
        rollback.removeAdded();
        char message[kMessageSize];
        std::snprintf(message, sizeof message, catalogueText(kImportFailedTextId, kImportFailedText), name);
        uiServices().showMessageBox(message);
        return -1;
    }
    if (created.count() == 0) {
        rollback.removeAdded();
        uiServices().showMessageBox(catalogueText(kNoObjectsTextId, kNoObjectsText));
        return -1;
    }
    for (int32_t i = 0; i < created.count(); ++i) created.at(i)->setFileTypeCode(format);

    const ModelImportOptions& options = modelImportOptions();
    if (target == nullptr) {
        saveUndoCreatedList(created);
        current->select(nullptr);
        for (int32_t i = 0; i < created.count(); ++i) current->addToSelection(created.at(i));
        const int32_t set = currentApplication().preferences().defaultGroup;
        state.update();
        state.assignToSet(set, nullptr, false);
        state.pages().objectTabFillSelectionMenu();
        state.update();
        CameraPresets presets(state);
        if (wasEmpty) {
            presets.port().applyLensPreset(kFirstObjectLensPreset);
            presets.port().applyViewPreset(kFirstObjectViewPreset);
        }
        if (options.moveObjectsToCenter) {
            state.moveToCenter(false);
            if (wasEmpty) presets.port().applyViewPreset(kFirstObjectViewPreset);
        }
    }
    if (options.importScale != 1.0f) {
        const double k = options.importScale;
        for (int32_t i = 0; i < created.count(); ++i) {
            ObjectP* object = created.at(i);
            // The object's own rotation (FACT and C4D files carry one) is kept: only position and size change.
            Transform scaled = object->transform();
            scaled.setScale(times(object->transform().scale(), k));
            scaled.setTranslate(times(pivotInWorld(*object), k));
            state.applyTransform(scaled, object);
        }
    }
    if (target == nullptr) CameraPresets(state).port().requestRedraw();
    return 0;
}

int32_t exportModel(SelectionState& state) {
    ModelExportOptions& options = modelExportOptions();
    ktFileSpec spec;
    if (!spec.saveModelDialog(kExportPrompt, &options.exportScope, &options.exportQuality, &options.bakeTransforms,
                              &options.exportScale))
        return -1;
    char ext[kPathSize];
    extensionOf(spec.path(), ext, sizeof ext);
    const int32_t format = modelFormatOfExtension(ext);
    if (format < 0) return -1;

    WaitCursor cursor(true);
    ArrowCursorOnExit arrow;
    SceneX* scene = state.scene();
    if (scene == nullptr || scene->rootGroup() == nullptr) return -1;
    PtrArrayOf<MappedObject> list(0, 10);
    collectExportList(*scene, options.exportScope, list);

    TransformNode& root = *scene->rootGroup();
    RootScaleGuard guard(root);
    root.transform().setScale(times(guard.saved(), static_cast<double>(options.exportScale)));
    if (list.count() == 0) return kModelNothingToExport;

    const float angle = static_cast<float>(wholeHardShadingAngle(currentApplication().preferences()));
    const int32_t result = exportByFormat(format, spec.path(), list, options, angle);
    if (result != 0) {
        // The writer has removed what it began; the user is told, where a failure used to be silent.
        char message[kMessageSize];
        const char* text = folderTakesNewFile(spec.path()) ? kExportFailedText : kExportFolderRefusedText;
        std::snprintf(message, sizeof message, text, modelFormatName(format), spec.path());
        uiServices().showMessageBox(message);
    }
    return result;
}

} // namespace qx
