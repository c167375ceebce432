/*
 * Answers a project document's bin requests by kind. Camera views go to their own list, while the
 * other four kinds are looked up as a StyleManager, and a kind outside these five gets an empty
 * answer. The parts object at the end makes the BinManagers, so it must be installed before an
 * application creates its bins.
 */
#include "bins/BinManagers.h"

#include "bins/CameraViewList.h"
#include "bins/QuendBinItem.h"
#include "bins/QuendCameraView.h"
#include "bins/QuendLightManager.h"
#include "bins/QuendLightingStyleManager.h"
#include "bins/QuendMaterialManager.h"
#include "bins/QuendObjectStyleManager.h"
#include "bins/StyleBin.h"
#include "host/Application.h"

namespace qx {

// A port that is itself a PageRecordSource answers first, and only otherwise is the record sought
// through the application's bins. A null application passes through both casts as null and gives
// null.
PageRecord* pageRecordOf(const ApplicationPort* application) {
    // The pages name their application as a key; the record it keeps is theirs to write.
    auto* port = const_cast<ApplicationPort*>(application);
    if (auto* source = dynamic_cast<PageRecordSource*>(port)) return source->pageRecord();
    auto* app = dynamic_cast<Application*>(port);
    auto* bins = app != nullptr ? dynamic_cast<BinManagers*>(app->bins()) : nullptr;
    return bins != nullptr ? bins->pageRecord() : nullptr;
}

BinManagers::BinManagers()
    : views_(std::make_unique<CameraViewList>()), objectStyles_(std::make_unique<QuendObjectStyleManager>()),
      materials_(std::make_unique<QuendMaterialManager>()), lights_(std::make_unique<QuendLightManager>()),
      lightingStyles_(std::make_unique<QuendLightingStyleManager>()) {}

// The swatches go before anything they name; the managers go in the reverse order of their making.
BinManagers::~BinManagers() {
    lightingStyles_.reset();
    lights_.reset();
    materials_.reset();
    objectStyles_.reset();
    views_.reset();
}

// Camera views fall to the default too, as their list is not handed out here; callers handle that
// kind first or take null as no manager.
StyleManager* BinManagers::manager(BinKind kind) const {
    switch (kind) {
    case BinKind::kObjectStyles:
        return objectStyles_.get();
    case BinKind::kMaterials:
        return materials_.get();
    case BinKind::kLights:
        return lights_.get();
    case BinKind::kLightingStyles:
        return lightingStyles_.get();
    default:
        return nullptr;
    }
}

// Swatches that binEntry turns away are still counted, so an index below this count can yield an
// empty entry.
int32_t BinManagers::binEntryCount(BinKind kind) {
    if (kind == BinKind::kCameraViews) return views_->count();
    StyleManager* m = manager(kind);
    return m != nullptr ? m->bin().count() : 0;
}

BinEntry BinManagers::binEntry(BinKind kind, int32_t i) {
    // Camera views have no place in a bin.
    if (kind == BinKind::kCameraViews) return {views_->view(i), -1, -1};
    StyleManager* m = manager(kind);
    QuendBinItem* swatch = m != nullptr ? m->bin().item(i) : nullptr;
    // A swatch whose thing is gone has no block to write.
    if (swatch == nullptr || !swatch->writesBlock()) return {};
    return {swatch, swatch->row(), swatch->column()};
}

// A camera view block ignores the owner and stays with the view list, which holds it as pending
// until it joins.
Serializable* BinManagers::makeBinBlock(BinKind kind, SceneX* owner) {
    if (kind == BinKind::kCameraViews) return views_->makeReaderView();
    StyleManager* m = manager(kind);
    return m != nullptr ? m->makeReaderSwatch(owner) : nullptr;
}

void BinManagers::clearBin(BinKind kind) {
    switch (kind) {
    case BinKind::kCameraViews:
        views_->clear();
        break;
    case BinKind::kObjectStyles:
        objectStyles_->clearBin();
        break;
    case BinKind::kMaterials:
        materials_->clear();
        break;
    case BinKind::kLights:
        lights_->clearBin();
        break;
    case BinKind::kLightingStyles:
        lightingStyles_->clearBin();
        break;
    default:
        break;
    }
}

Serializable* BinManagers::binManager(BinKind kind) {
    return manager(kind);
}

std::unique_ptr<ApplicationBins> BinApplicationParts::createBins() {
    return std::make_unique<BinManagers>();
}

void installBinApplicationParts(bool withSetupSide) {
    // Both objects are built on the first call and last until the program ends, so the installed
    // pointer stays valid; a later call can switch between them.
    static BinApplicationParts windowless(false);
    static BinApplicationParts withWindows(true);
    setApplicationParts(withSetupSide ? &withWindows : &windowless);
}

} // namespace qx
