// ApplicationParts: the pieces of an application object that the Set-Up side builds, asked for by
// Application::init in its order: first the interface texts, later the preferences with their shared resources;
// then the bins. EffectApplication::init then asks for the Set-Up side of the instance (its Set-Up window,
// selection and panel). The Set-Up side (and above it the bins) installs its own at start-up; until then the
// stand-in below answers no texts and plain preferences with factory values and no resources.
//
//     setApplicationParts(&setupParts);   // once, before the first application is initialised
//     app->init();                        // asks installStrings() first, then createPreferences()
#pragma once

#include "scene/ports/ApplicationPort.h"

#include <memory>

namespace qx {

// The bins of one application: the swatch bin managers and what the project document asks of them. The bins'
// side builds it; the application owns it and hands the document's bin requests on to it.
class ApplicationBins {
public:
    virtual ~ApplicationBins() = default;
    virtual int32_t binEntryCount(BinKind kind) = 0;
    virtual BinEntry binEntry(BinKind kind, int32_t i) = 0;
    virtual Serializable* makeBinBlock(BinKind kind, SceneX* owner) = 0;
    virtual void clearBin(BinKind kind) = 0;
    virtual Serializable* binManager(BinKind kind) = 0;
};

class EffectApplication;
class SceneX;

// The windows of one effect instance that live above the host glue: the Set-Up window with its viewer, the
// selection state and (once the host drew it) the effect-controls panel. Owned by the application; the panel goes
// first, before the pushed-state scenes, the rest after them.
class ApplicationSetupSide {
public:
    virtual ~ApplicationSetupSide() = default;
    virtual ViewerPort* setupViewer() = 0;
    virtual ViewerPort* panelViewer() = 0;
    virtual ViewerPort* currentViewer() = 0;
    // The document's requests of the window and its pages; false leaves the request to the scene-only answer.
    virtual bool request(SetupRequest what, SceneX* scene, int32_t argument) = 0;
    virtual void releasePanel() = 0;
};

class ApplicationParts {
public:
    virtual ~ApplicationParts() = default;

    // The interface texts, held by the application while it lives and released after everything else it owns; the
    // texts stay served while any holder lives. Null when there are none.
    virtual std::shared_ptr<void> installStrings() { return nullptr; }
    // A new preferences object with factory values and its resources built. Raises the allocation failure.
    virtual std::unique_ptr<PreferenceValues> createPreferences() { return std::make_unique<PreferenceValues>(); }
    // The bin managers of a new application, or null (no bins).
    virtual std::unique_ptr<ApplicationBins> createBins() { return nullptr; }
    // The instance's Set-Up side, built hidden; null when there is none (headless). Raises the allocation failure.
    virtual std::unique_ptr<ApplicationSetupSide> createSetupSide(EffectApplication& application) {
        (void)application;
        return nullptr;
    }
};

// The installed parts, else the stand-in.
ApplicationParts& applicationParts();
// Null restores the stand-in.
void setApplicationParts(ApplicationParts* parts);

} // namespace qx
