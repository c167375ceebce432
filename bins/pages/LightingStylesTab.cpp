/*
 * Connects the generic rows page of StyleRowsTab to the lighting-style bin. The base class gets
 * its bin and its description texts through the overrides here, while doBinCommand turns menu
 * values into calls on the lighting-style manager. The manager is looked up for each request and
 * not kept, so the code has to cope with there being none. Changes made to the bin here are
 * followed by refreshRows where this page updates the rows itself.
 */
#include "bins/pages/LightingStylesTab.h"

#include "bins/QuendLightingStyle.h"
#include "bins/QuendLightingStyleManager.h"
#include "bins/StyleBin.h"
#include "bins/SwatchDock.h"
#include "bins/pages/PageHelpers.h"
#include "scene/doc/SceneX.h"
#include "scene/io/DiskFile.h"
#include "scene/ports/UiServices.h"
#include "scene/project/QuendSceneManager.h"

#include <memory>
#include <vector>

namespace qx {

namespace {

// The description field runs from 18 below the row's top, 64 high.
constexpr int32_t kDescriptionTop = 18, kDescriptionBottom = 82;

// Null for a null item and for one of another kind.
QuendLightingStyle* styleOf(QuendBinItem* item) {
    return dynamic_cast<QuendLightingStyle*>(item);
}

} // namespace

// build() runs in this constructor's body, where virtual calls already reach the overrides of this
// class; from the base constructor they would not. The page registers itself only after that.
LightingStylesTab::LightingStylesTab(const ktRect& rect, ktWindow* parent)
    : StyleRowsTab(rect, parent, kScrollBarId, SwatchDock::kLightingStyleKind, kDescriptionTop, kDescriptionBottom),
      application_(&currentApplication()) {
    build();
    if (StylePages* pages = stylePageSlots(application_)) pages->lightingStyles = this;
}

// Leaves the slot alone if another tab has taken it since.
LightingStylesTab::~LightingStylesTab() {
    StylePages* pages = stylePageSlots(application_);
    if (pages != nullptr && pages->lightingStyles == this) pages->lightingStyles = nullptr;
}

// The bin belongs to the manager, so the result is null when there is no manager.
StyleBin* LightingStylesTab::bin() const {
    QuendLightingStyleManager* manager = currentLightingStyleManager();
    return manager != nullptr ? &manager->bin() : nullptr;
}

std::string LightingStylesTab::descriptionOf(QuendBinItem* swatch) const {
    QuendLightingStyle* style = styleOf(swatch);
    return style != nullptr ? style->description() : std::string();
}

void LightingStylesTab::setDescriptionOf(QuendBinItem* swatch, const std::string& text) {
    if (QuendLightingStyle* style = styleOf(swatch)) style->setDescription(text);
}

void LightingStylesTab::doBinCommand(ktEvent& e) {
    doBinCommand(e.value);
}

void LightingStylesTab::doBinCommand(int32_t item) {
    QuendLightingStyleManager* manager = currentLightingStyleManager();
    SceneX* scene = pageScene();
    if (manager == nullptr) return;
    StyleBin& b = manager->bin();
    switch (item) {
    case kSaveItem: {
        if (scene == nullptr) return;
        // The bin side takes over the new style through the unique_ptr.
        fileNewSwatch(b, std::make_unique<QuendLightingStyle>(scene, scene));
        return;
    }
    case kApplyItem:
        // Applies the first selected style in bin order and stops there.
        for (int32_t i = 0; i < b.count(); ++i) {
            if (b.item(i)->selectionState() == QuendBinItem::kSelected) {
                // A style that does not fit the scene leaves it as it was.
                (void)manager->applyStyle(styleOf(b.item(i)), scene);
                return;
            }
        }
        return;
    case kDuplicateItem: {
        // A copy the bin refuses is not made.
        for (QuendBinItem* style : selectedSwatches(b)) (void)manager->addCopy(styleOf(style), true);
        refreshRows(true);
        return;
    }
    case kDeleteItem:
        manager->deleteItems(true);
        return;
    case kLoadItem:
    case kAppendItem:
        loadLibrary(item == kLoadItem);
        return;
    case kSaveBinItem:
        saveBin();
        return;
    case kClearBinItem:
        manager->deleteItems(false);
        // The bin's selection count is set to 0 explicitly, before the rows are shown again.
        b.setSelectedCount(0);
        refreshRows(true);
        return;
    default:
        return;
    }
}

// The lambda relies on the manager test passed beside it and refers to locals, so it may run only
// during this call.
void LightingStylesTab::loadLibrary(bool replace) {
    QuendLightingStyleManager* manager = currentLightingStyleManager();
    readBinLibrary(kLibraryFiles, kOpenPrompt, kUnreadableLibrary, manager != nullptr,
                   [&](DiskFile& file) { return manager->loadLibrary(file, replace); });
}

void LightingStylesTab::saveBin() {
    saveBinLibrary(currentLightingStyleManager(), kLibraryFiles, kSavePrompt, kUnsavedLibrary);
}

} // namespace qx
