// ApplicationPort: what the project document reaches of the application object of the instance being served: the
// live preferences, the viewers, the bins with their saved camera views, and the pages of the Set-Up window that
// must show a new or cleared scene. The Set-Up window and the bins fill it in; until an application is installed a
// headless one stands in, with factory preferences, no viewers, empty bins and no pages.
#pragma once

#include <cstdint>

namespace qx {

class QuendSceneManager;
class SceneStream;
class SceneX;
class Serializable;

// The preferences that project text stores, with their factory values. The Set-Up side derives the application's
// preferences from it (with the resources they own), so the header keys read and written here reach that object.
struct PreferenceValues {
    PreferenceValues() = default;
    PreferenceValues(const PreferenceValues&) = default;
    PreferenceValues& operator=(const PreferenceValues&) = default;
    virtual ~PreferenceValues() = default;

    int32_t defaultGroup = 1;
    int32_t shadowQuality = 512;
    double duplicationOffset[3] = {50.0, -50.0, 0.0};
    uint8_t groundPlane = 1;
    int32_t numberUndos = 5;
    uint8_t advancedGLLighting = 0;
    uint8_t hideGLRenderWindows = 1;
    uint8_t showTexturesECW = 0;
    uint8_t showTexturesComp = 0;
    uint8_t showTexturesSetup = 0;
    int32_t groundOffset = 0;
    double hardShadingAngle = 20.0;
    // 0 thumbnails as raw bytes, 1 as hexadecimal text.
    uint8_t saveMode = 0;
};

// A viewer's controller: the mode and tool that project text stores, and the scene it shows.
class ViewerPort {
public:
    enum Mode : int32_t { kObjectMode = 0, kCameraMode = 1, kLightMode = 2 };
    enum Tool : int32_t { kTumble = 0, kRoll, kTrack, kDolly, kPick, kZoom, kScale };

    virtual ~ViewerPort() = default;
    virtual int32_t mode() const = 0;
    virtual int32_t tool() const = 0;
    virtual bool objectAxisMode() const = 0;
    virtual void setMode(int32_t mode) = 0;
    virtual void setTool(int32_t tool) = 0;
    virtual void setObjectAxisMode(bool on) = 0;
    // Rebuilds the viewer's manipulators for scene; resets the render view's background to grey.
    virtual void attachScene(SceneX* scene) = 0;
    // 0: the 3D scene view.
    virtual void setViewKind(int32_t kind) = 0;
};

// The bins of a project: the saved camera views (all written) and the swatches of four bins (only the placed ones
// are written), in this order of the project text.
enum class BinKind : int32_t { kCameraViews = 0, kMaterials, kObjectStyles, kLights, kLightingStyles };

struct BinEntry {
    Serializable* item = nullptr;
    // -1 when the swatch is not placed in its bin.
    int32_t row = -1;
    int32_t column = -1;
};

// The requests the document makes of the Set-Up window, its pages and the selection when a scene is loaded,
// cleared or emptied of objects. Each has one integer argument (a refresh flag or a light number) where the page
// takes one.
enum class SetupRequest : int32_t {
    kMaterialEditRefreshBin,
    kMaterialEditReset,
    kMaterialEditForgetSwatch,
    kObjectStylesRefresh,
    kLightEditRefreshBin,
    kLightEditDropSwatch,
    kLightingStylesRefreshBin,
    kCameraPresetsRefillViews,
    kCameraViewsResync,
    kPanelRefillViews,
    kLightsTabFillMenu,
    kLightsTabSelectLight,
    kLightsTabRefreshPreview,
    kSetupRedraw,
    kDeselectAll,
    kSelectAllVisible,
    kUpdateSelection,
    kDeleteSelected,
    kClearSavedSelection,
};

class ApplicationPort {
public:
    virtual ~ApplicationPort() = default;

    virtual PreferenceValues& preferences() = 0;
    virtual void setAdvancedGLLighting(bool on) { preferences().advancedGLLighting = on ? 1 : 0; }

    // The Set-Up window's viewer, the effect-controls panel's (null until the panel exists) and the one in use.
    virtual ViewerPort* setupViewer() { return nullptr; }
    virtual ViewerPort* panelViewer() { return nullptr; }
    virtual ViewerPort* currentViewer() { return setupViewer(); }

    // The instance's project document, or null.
    virtual QuendSceneManager* document() { return nullptr; }

    virtual int32_t binEntryCount(BinKind) { return 0; }
    virtual BinEntry binEntry(BinKind, int32_t) { return {}; }
    // Makes the object that reads a project block of the kind: a camera view (owner null), a material, object
    // style or lighting-style swatch owned by the main scene, a light swatch owned by the light-bin scene. The
    // bins own it. Null when the kind cannot be made.
    virtual Serializable* makeBinBlock(BinKind, SceneX* owner) {
        (void)owner;
        return nullptr;
    }
    // Deletes the kind's swatches (or the camera views) and empties its bin.
    virtual void clearBin(BinKind) {}
    // The manager of a swatch bin (the object that reads and writes its library files), or null.
    virtual Serializable* binManager(BinKind) { return nullptr; }

    // scene is the document's main scene (null when there is none). The selection requests act on it; the others
    // only redraw. The stand-in does what the selection requests ask of the scene and nothing else.
    virtual void request(SetupRequest what, SceneX* scene, int32_t argument);
};

// The application of the instance being served: the installed one, else the headless stand-in.
ApplicationPort& currentApplication();
// Null restores the headless stand-in.
void setCurrentApplication(ApplicationPort* application);
// For tests: the headless stand-in's preferences back to their factory values.
void resetHeadlessApplication();

} // namespace qx
