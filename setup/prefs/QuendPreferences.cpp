#include "setup/prefs/QuendPreferences.h"

#include "render/frontend/RenderView.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/io/PathName.h"
#include "scene/material/MaterialX.h"
#include "scene/project/QuendSceneManager.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/illustrator/IllustratorReader.h"

#include <sys/stat.h>

#include <new>

namespace qx {

namespace {

// Only regular files are offered to the reader: the folder's own entries, sub-folders, and pipes or devices (which
// could block a read for ever) add nothing.
bool isRegularFile(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

SceneX* documentScene() {
    QuendSceneManager* document = currentApplication().document();
    return document != nullptr ? document->scene() : nullptr;
}

} // namespace

QuendPreferences::QuendPreferences() = default;

QuendPreferences::~QuendPreferences() {
    // The renderer refers to the preview scene, so it goes first.
    thumbnailRenderer.reset();
    previewScene.reset();
    userEdgeStyles.reset();
}

bool QuendPreferences::loadPreviewScene() {
    std::unique_ptr<SceneX> scene = createLightingPreviewScene(kPreviewSceneName, nullptr);
    thumbnailRenderer.reset();
    previewScene = std::move(scene);
    thumbnailRenderer = std::make_unique<RenderView>();
    thumbnailRenderer->setScene(previewScene.get(), kSwatchSubMode);
    // Edges that could not be read are left out of the menus; the preferences work without them.
    (void)loadCustomEdges();
    return true;
}

bool QuendPreferences::loadCustomEdges() {
    userEdgeStyles.reset();
    userEdgeStyles.reset(new (std::nothrow) SceneX(kUserEdgeStylesName));
    if (!userEdgeStyles) return false;
    // Without a known plug-in folder there is no folder of ours to list; the path buffer would hold nothing usable.
    PathName folder;
    if (pathBesidePlugin(folder, kCustomEdgesFolder) != 0) return true;
    for (int32_t n = 1;; ++n) {
        std::unique_ptr<PathName> entry = nthFolderEntry(folder.c_str(), n);
        if (!entry) break;
        if (!isRegularFile(entry->c_str())) continue;
        IllustratorReader reader(userEdgeStyles.get());
        reader.setFile(entry->c_str());
        // A file that is no usable artwork makes no profile; the next one is read all the same.
        (void)reader.parse(true, nullptr, false, false);
    }
    return true;
}

QuendPreferences* currentPreferences() {
    return dynamic_cast<QuendPreferences*>(&currentApplication().preferences());
}

void saveMaterialAsDefault(DefaultSources* sources) {
    SceneX* scene = documentScene();
    if (scene == nullptr) return;
    MaterialX* target = scene->findMaterial("defaultMtl");
    if (target == nullptr) return;
    auto* copier = dynamic_cast<EditedMaterialCopier*>(currentApplication().binManager(BinKind::kMaterials));
    if (copier != nullptr && copier->copyEditedMaterial(*target)) return;
    MaterialX* edited = sources != nullptr ? sources->editedMaterial() : nullptr;
    if (edited == nullptr || edited == target) return;
    target->assign(*edited);
}

int32_t saveAllAsDefault(DefaultSources* sources) {
    saveMaterialAsDefault(sources);
    if (SceneX* scene = documentScene()) {
        auto* target = dynamic_cast<ObjectXStyle*>(scene->findObjectStyle("defaultObjXStyle"));
        ObjectXStyle* current = sources != nullptr ? sources->currentObjectStyle() : nullptr;
        if (target != nullptr && current != nullptr && current != target) target->assign(*current);
    }
    QuendSceneManager* document = currentApplication().document();
    if (document == nullptr) return -1;
    return document->saveStartupScene();
}

} // namespace qx
