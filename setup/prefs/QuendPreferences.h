// QuendPreferences: the preferences of one application object (settings for new objects, shadows, undo depth,
// OpenGL previews, the form of saved thumbnails) and three resources several windows share: the scene
// "UserEdgeStyles" of custom edge profiles read from the "Custom Edges" folder beside the plug-in, the small scene
// "renderBalls" and the render view that draws material swatch thumbnails from it.
//
//     auto prefs = std::make_unique<QuendPreferences>();   // factory values, no resources
//     prefs->loadPreviewScene();                           // preview scene, thumbnail renderer, custom edges
//     currentApplication().preferences().shadowQuality;    // the same object, reached by the project document
//
// The values have no file of their own: they are the header keys of project text (PreferenceValues), so a project,
// the start-up file and the sequence data each bring their own. The preferences dialog assigns the fields directly.
// The preferences own their three resources. Host thread only.
#pragma once

#include "scene/ports/ApplicationPort.h"

#include <cstdint>
#include <memory>

namespace qx {

class MaterialX;
class ObjectXStyle;
class RenderView;
class SceneX;

class QuendPreferences : public PreferenceValues {
public:
    static constexpr const char* kUserEdgeStylesName = "UserEdgeStyles";
    static constexpr const char* kPreviewSceneName = "renderBalls";
    static constexpr const char* kCustomEdgesFolder = "Custom Edges";
    // Render sub-mode of swatch previews.
    static constexpr int32_t kSwatchSubMode = 1;

    QuendPreferences();
    ~QuendPreferences() override;
    QuendPreferences(const QuendPreferences&) = delete;
    QuendPreferences& operator=(const QuendPreferences&) = delete;

    void setAdvancedGLLighting(bool on) { advancedGLLighting = on ? 1 : 0; }

    // Builds the preview scene and its renderer, then the custom edges. Raises the allocation failure. True.
    bool loadPreviewScene();
    // Builds "UserEdgeStyles" anew from the "Custom Edges" folder: false only when the scene cannot be made. An
    // unknown plug-in folder, a missing folder and files that are no usable artwork add nothing.
    bool loadCustomEdges();

    std::unique_ptr<SceneX> userEdgeStyles;
    std::unique_ptr<RenderView> thumbnailRenderer;
    std::unique_ptr<SceneX> previewScene;
};

// The current application's preferences when they are the Set-Up side's, else null (the headless stand-in, or an
// application initialised before the parts were installed).
QuendPreferences* currentPreferences();

// What the defaults are taken from: the material the material editor edits and the current object's style. The
// caller of the saves hands them in; without them (the preferences dialog's saves) there is neither.
class DefaultSources {
public:
    virtual ~DefaultSources() = default;
    virtual MaterialX* editedMaterial() { return nullptr; }
    virtual ObjectXStyle* currentObjectStyle() { return nullptr; }
};

// Copies the edited material into the current scene's "defaultMtl"; nothing without either. sources may be null.
void saveMaterialAsDefault(DefaultSources* sources = nullptr);
// How the edited material is copied into "defaultMtl": the current application's material bin, when it is one,
// copies its edited swatch (its values, component bits and maps) and answers false when there is no edited
// material. Without one, or when it answers false, the edited material of the default sources is assigned.
class EditedMaterialCopier {
public:
    virtual ~EditedMaterialCopier() = default;
    virtual bool copyEditedMaterial(MaterialX& target) = 0;
};
// saveMaterialAsDefault, then "defaultObjXStyle" takes over the current object style when both exist, then the
// start-up file is written: the start-up writer's result (0, -1 without a plug-in folder, 1 when it cannot be
// written; -1 also without a project document).
[[nodiscard]] int32_t saveAllAsDefault(DefaultSources* sources = nullptr);

} // namespace qx
