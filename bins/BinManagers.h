// BinManagers: the bins of one application object, made by Application::init through the installed parts: the
// camera views and the four managers, made in the order object styles, materials, lights, lighting styles,
// and the answers to the project document's bin requests (the swatches a project writes, the swatch blocks it
// reads, the bins it empties before another project is read). It keeps the page record of the application's Set-Up
// window (PageRecord), so the pages of one window find one another.
//
//     installBinApplicationParts();           // once at start-up: the Set-Up side's parts with the bins
//     app->init();                            // the application now owns a BinManagers
//     currentMaterialManager()->addMaterial(m);
//
// The application owns it; it owns the managers, which own their bins, and the page record.
#pragma once

#include "bins/PageRecord.h"
#include "host/ApplicationParts.h"
#include "setup/app/SetupApplicationParts.h"

#include <memory>

namespace qx {

class CameraViewList;
class QuendLightManager;
class QuendLightingStyleManager;
class QuendMaterialManager;
class QuendObjectStyleManager;
class StyleManager;

class BinManagers : public ApplicationBins, public PageRecordSource {
public:
    BinManagers();
    ~BinManagers() override;

    int32_t binEntryCount(BinKind kind) override;
    BinEntry binEntry(BinKind kind, int32_t i) override;
    Serializable* makeBinBlock(BinKind kind, SceneX* owner) override;
    void clearBin(BinKind kind) override;
    Serializable* binManager(BinKind kind) override;

    QuendObjectStyleManager* objectStyles() const { return objectStyles_.get(); }
    QuendMaterialManager* materials() const { return materials_.get(); }
    // The application's saved camera views (the camera presets page and the panel's Views menus).
    CameraViewList* views() const { return views_.get(); }
    QuendLightManager* lights() const { return lights_.get(); }
    QuendLightingStyleManager* lightingStyles() const { return lightingStyles_.get(); }
    // The light, style and material pages of the application's Set-Up window; they go after the managers.
    PageRecord* pageRecord() override { return &pages_; }

private:
    StyleManager* manager(BinKind kind) const;

    std::unique_ptr<CameraViewList> views_;
    std::unique_ptr<QuendObjectStyleManager> objectStyles_;
    std::unique_ptr<QuendMaterialManager> materials_;
    std::unique_ptr<QuendLightManager> lights_;
    std::unique_ptr<QuendLightingStyleManager> lightingStyles_;
    PageRecord pages_;
};

// The Set-Up side's parts (texts, preferences) and the bins.
class BinApplicationParts : public SetupApplicationParts {
public:
    explicit BinApplicationParts(bool withSetupSide = false) : SetupApplicationParts(withSetupSide) {}
    std::unique_ptr<ApplicationBins> createBins() override;
};

// Makes the process-wide BinApplicationParts the installed parts; withSetupSide as for SetupApplicationParts (the
// module's applications get their Set-Up windows, the pages' tests stay windowless).
void installBinApplicationParts(bool withSetupSide = false);

} // namespace qx
