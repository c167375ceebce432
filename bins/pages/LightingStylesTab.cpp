#include "bins/pages/LightingStylesTab.h"

#include "bins/QuendLightingStyle.h"
#include "bins/QuendLightingStyleManager.h"
#include "bins/StyleBin.h"
#include "bins/SwatchDock.h"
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

SceneX* currentScene() {
    QuendSceneManager* document = currentApplication().document();
    return document != nullptr ? document->scene() : nullptr;
}

QuendLightingStyle* styleOf(QuendBinItem* item) {
    return dynamic_cast<QuendLightingStyle*>(item);
}

} // namespace

LightingStylesTab::LightingStylesTab(const ktRect& rect, ktWindow* parent)
    : StyleRowsTab(rect, parent, kScrollBarId, SwatchDock::kLightingStyleKind, kDescriptionTop, kDescriptionBottom),
      application_(&currentApplication()) {
    build();
    stylePagesOf(application_).lightingStyles = this;
}

LightingStylesTab::~LightingStylesTab() {
    StylePages& pages = stylePagesOf(application_);
    if (pages.lightingStyles == this) pages.lightingStyles = nullptr;
}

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
    SceneX* scene = currentScene();
    if (manager == nullptr) return;
    StyleBin& b = manager->bin();
    switch (item) {
    case kSaveItem: {
        if (scene == nullptr) return;
        auto style = std::make_unique<QuendLightingStyle>(scene, scene);
        QuendLightingStyle* made = style.get();
        if (!b.placeItem(made, -2, -2)) return;
        (void)style.release();
        b.updateRowCount();
        b.clickSelect(made, false);
        refreshRows(true);
        return;
    }
    case kApplyItem:
        for (int32_t i = 0; i < b.count(); ++i) {
            if (b.item(i)->selectionState() == QuendBinItem::kSelected) {
                (void)manager->applyStyle(styleOf(b.item(i)), scene);
                return;
            }
        }
        return;
    case kDuplicateItem: {
        std::vector<QuendLightingStyle*> chosen;
        for (int32_t i = 0; i < b.count(); ++i)
            if (b.item(i)->selectionState() != QuendBinItem::kNotSelected)
                if (QuendLightingStyle* style = styleOf(b.item(i))) chosen.push_back(style);
        for (QuendLightingStyle* style : chosen) (void)manager->addCopy(style, true);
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
        b.setSelectedCount(0);
        refreshRows(true);
        return;
    default:
        return;
    }
}

void LightingStylesTab::loadLibrary(bool replace) {
    char path[UiServices::kPathSize] = {};
    if (!uiServices().openDialog(kLibraryFiles, kOpenPrompt, path)) return;
    QuendLightingStyleManager* manager = currentLightingStyleManager();
    if (manager == nullptr) return;
    DiskFile file(path);
    int32_t result = file.openRead();
    if (result == 0) {
        result = manager->loadLibrary(file, replace);
        file.close();
    }
    if (result != 0) uiServices().showMessageBox(kUnreadableLibrary);
}

void LightingStylesTab::saveBin() {
    char path[UiServices::kPathSize] = {};
    if (!uiServices().saveDialog(kLibraryFiles, kSavePrompt, nullptr, path)) return;
    QuendLightingStyleManager* manager = currentLightingStyleManager();
    if (manager == nullptr) return;
    // The file is complete or not there at all; a failure is said, never taken for a saved bin.
    if (manager->saveLibraryFile(path) != 0) uiServices().showMessageBox(kUnsavedLibrary);
}

} // namespace qx
