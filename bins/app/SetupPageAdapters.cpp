#include "bins/app/SetupPageAdapters.h"

#include "bins/pages/CameraPresetsTab.h"
#include "bins/pages/LightEditTab.h"
#include "bins/pages/LightingStylesTab.h"
#include "bins/pages/LightsTab.h"
#include "bins/pages/MaterialEditTab.h"
#include "bins/pages/MaterialPaletteTab.h"
#include "bins/pages/ObjectStylesTab.h"
#include "bins/pages/QuendLightingViewer.h"
#include "bins/QuendObjectStyleManager.h"
#include "kt/window/ktEvent.h"
#include "scene/camera/CameraX.h"
#include "setup/pages/ImportedObjectTab.h"
#include "setup/pages/ObjectPanelSlots.h"
#include "setup/pages/ObjectTab.h"
#include "setup/pages/PageSelectionParts.h"
#include "setup/pages/ShapeTab.h"
#include "setup/selection/SelectionPages.h"
#include "setup/viewer/LightTrackball.h"
#include "setup/window/EffectControlsPanel.h"
#include "setup/window/SetupPages.h"

#include <memory>

namespace qx {

namespace {

// Scene member kinds of the undo history's changes.
constexpr int32_t kLightChange = 2;

// An event of a tab's own control, as if the control had sent it.
ktEvent controlEvent(ktWindow* window, int32_t id, int32_t value) {
    ktEvent e(window);
    e.id = id;
    e.value = value;
    return e;
}

class CameraPresetsPage : public SetupPage {
public:
    CameraPresetsPage(const ktRect& r, ktWindow* parent) : tab_(std::make_unique<CameraPresetsTab>(r, parent)) {}
    ktWindow* window() override { return tab_.get(); }
    void command(int32_t id, int32_t value) override {
        // The panel's Views menu holds the same items as the page's.
        if (id != EffectControlsPanel::kViewsMenu) return;
        ktEvent e = controlEvent(tab_.get(), CameraPresetsTab::kViewsMenuId, value);
        tab_->onViewsMenu(e);
    }
    void modeEntered(CameraX*) override { tab_->updateFromScene(); }
    void syncFromScene() override { tab_->updateFromScene(); }

private:
    std::unique_ptr<CameraPresetsTab> tab_;
};

class ObjectPage : public SetupPage {
public:
    ObjectPage(const ktRect& r, ktWindow* parent, PageLinks& links)
        : tab_(std::make_unique<ObjectTab>(r, parent, &links)), part_(*tab_) {}
    ktWindow* window() override { return tab_.get(); }
    void command(int32_t id, int32_t value) override {
        // The panel's Object menu holds the same items as the page's.
        tab_->runCommand(id == EffectControlsPanel::kObjectMenu ? ObjectTab::kObjectMenu : id, value);
    }
    void syncFromScene() override {
        tab_->fillSelectionMenu();
        tab_->enableForSelection();
        tab_->syncCheckBoxes();
    }
    void sceneChanged(int32_t) override { tab_->fillSelectionMenu(); }
    bool dragUsingObjectAxes() const override { return tab_->objectAxesChecked(); }
    SelectionPages* selectionPart() override { return &part_; }

private:
    std::unique_ptr<ObjectTab> tab_;
    ObjectTabSelectionPart part_;
};

class LightsPage : public SetupPage {
public:
    LightsPage(const ktRect& r, ktWindow* parent) : tab_(std::make_unique<LightsTab>(r, parent)) {
        // A new effect instance: shadows on.
        tab_->resetShadows();
    }
    ktWindow* window() override { return tab_.get(); }
    // The lights are read when the page is about to show: filling the menu gives the lighting camera the
    // preview's aspect, and a run that never shows the page must leave the project as it was.
    void modeEntered(CameraX* viewerCamera) override {
        if (stale_) refill();
        if (LightTrackball* trackball = tab_->preview() != nullptr ? tab_->preview()->trackball() : nullptr)
            trackball->refresh(viewerCamera);
    }
    // The scene may have been read anew since the lights were read: nothing of the old one is kept.
    void syncFromScene() override {
        stale_ = true;
        if (tab_->preview() != nullptr) tab_->preview()->forgetScene();
    }
    void sceneChanged(int32_t kind) override {
        if (kind == kLightChange && !stale_) refill();
    }
    void resetShadows() override { tab_->resetShadows(); }

private:
    // The light picked before stays picked (the last one when it is gone).
    void refill() {
        const int32_t index = tab_->currentIndex();
        tab_->fillLightMenu();
        tab_->selectLight(index);
        stale_ = false;
    }

    std::unique_ptr<LightsTab> tab_;
    bool stale_ = true;
};

class PaletteRefresh : public SelectionPages {
public:
    explicit PaletteRefresh(MaterialPaletteTab& tab) : tab_(tab) {}
    void materialPaletteRefresh() override { tab_.refresh(); }

private:
    MaterialPaletteTab& tab_;
};

class MaterialPalettePage : public SetupPage {
public:
    MaterialPalettePage(const ktRect& r, ktWindow* parent)
        : tab_(std::make_unique<MaterialPaletteTab>(r, parent)), part_(*tab_) {}
    ktWindow* window() override { return tab_.get(); }
    void syncFromScene() override { tab_->refresh(); }
    void sceneChanged(int32_t) override { tab_->refresh(); }
    void shown() override { tab_->refresh(); }
    SelectionPages* selectionPart() override { return &part_; }

private:
    std::unique_ptr<MaterialPaletteTab> tab_;
    PaletteRefresh part_;
};

class ShapePage : public SetupPage {
public:
    ShapePage(const ktRect& r, ktWindow* parent, PageLinks& links, ObjectPanelServices& services)
        : tab_(makeTab(r, parent, links, services)), part_(*tab_) {}
    ktWindow* window() override { return tab_.get(); }
    SelectionPages* selectionPart() override { return &part_; }

private:
    static std::unique_ptr<ShapeTab> makeTab(const ktRect& r, ktWindow* parent, PageLinks& links,
                                             ObjectPanelServices& services) {
        ObjectPanelMaker panels(&services);
        return std::make_unique<ShapeTab>(r, parent, &panels, &links);
    }

    std::unique_ptr<ShapeTab> tab_;
    ShapeTabSelectionPart part_;
};

// The shape page hands the imported models over to this page itself.
class ImportedObjectPage : public SetupPage {
public:
    ImportedObjectPage(const ktRect& r, ktWindow* parent, ObjectPanelServices& services) {
        ObjectPanelMaker panels(&services);
        tab_ = std::make_unique<ImportedObjectTab>(r, parent, &panels);
    }
    ktWindow* window() override { return tab_.get(); }

private:
    std::unique_ptr<ImportedObjectTab> tab_;
};

class MaterialEditPage : public SetupPage {
public:
    MaterialEditPage(const ktRect& r, ktWindow* parent) : tab_(std::make_unique<MaterialEditTab>(r, parent)) {}
    ktWindow* window() override { return tab_.get(); }
    void command(int32_t id, int32_t value) override {
        ktEvent e = controlEvent(tab_.get(), id, value);
        tab_->doBinCommand(e);
    }
    void sceneChanged(int32_t) override {
        tab_->loadMaterial(tab_->editedSwatch());
        tab_->refreshBin(true);
        tab_->refreshCurrentSwatch();
    }
    // The first time the page shows, the editor takes a new material to edit; afterwards it keeps its own.
    void shown() override {
        if (tab_->editedSwatch() == nullptr) tab_->loadMaterial(nullptr);
    }
    void syncFromScene() override {
        if (tab_->editedSwatch() != nullptr) tab_->loadMaterial(tab_->editedSwatch());
    }

private:
    std::unique_ptr<MaterialEditTab> tab_;
};

class LightEditPage : public SetupPage {
public:
    LightEditPage(const ktRect& r, ktWindow* parent) : tab_(std::make_unique<LightEditTab>(r, parent)) {}
    ktWindow* window() override { return tab_.get(); }
    void command(int32_t id, int32_t value) override {
        ktEvent e = controlEvent(tab_.get(), id, value);
        tab_->doBinCommand(e);
    }

private:
    std::unique_ptr<LightEditTab> tab_;
};

// What the selection asks of the object-styles page: a style's swatch is out of date.
class ObjectStyleMarks : public SelectionPages {
public:
    void objectStyleManagerMarkNeedsUpdate(const char* styleName) override { markObjectStyleNeedsUpdate(styleName); }
};

// The two style pages take their bin menus whole; the document's refreshes reach them through their managers.
template <typename Tab, typename Part = SelectionPages>
class StylesPage : public SetupPage {
public:
    StylesPage(const ktRect& r, ktWindow* parent) : tab_(std::make_unique<Tab>(r, parent)) {}
    ktWindow* window() override { return tab_.get(); }
    void command(int32_t id, int32_t value) override {
        ktEvent e = controlEvent(tab_.get(), id, value);
        tab_->doBinCommand(e);
    }
    SelectionPages* selectionPart() override { return &part_; }

private:
    std::unique_ptr<Tab> tab_;
    Part part_;
};

template <typename Page>
void registerPage(SetupPageFactories& factories, SetupPageSlot slot) {
    factories.set(slot, [](const ktRect& r, ktWindow* parent) { return std::make_unique<Page>(r, parent); });
}

// The object and shape pages reach the window through links.
template <typename Page>
void registerLinkedPage(SetupPageFactories& factories, SetupPageSlot slot, PageLinks& links) {
    factories.set(slot,
                  [&links](const ktRect& r, ktWindow* parent) { return std::make_unique<Page>(r, parent, links); });
}

// The shape and imported object pages hand services to the object sub-panels they make.
template <typename Page>
void registerServedPage(SetupPageFactories& factories, SetupPageSlot slot, ObjectPanelServices& services) {
    factories.set(
        slot, [&services](const ktRect& r, ktWindow* parent) { return std::make_unique<Page>(r, parent, services); });
}

} // namespace

void registerSetupPageAdapters(SetupPageFactories& factories, PageLinks& links, ObjectPanelServices& panelServices) {
    registerPage<CameraPresetsPage>(factories, SetupPageSlot::kCameraPresets);
    registerLinkedPage<ObjectPage>(factories, SetupPageSlot::kObject, links);
    registerPage<LightsPage>(factories, SetupPageSlot::kLights);
    registerPage<MaterialPalettePage>(factories, SetupPageSlot::kMaterialPalette);
    factories.set(SetupPageSlot::kShape, [&links, &panelServices](const ktRect& r, ktWindow* parent) {
        return std::make_unique<ShapePage>(r, parent, links, panelServices);
    });
    registerServedPage<ImportedObjectPage>(factories, SetupPageSlot::kImportedObject, panelServices);
    registerPage<MaterialEditPage>(factories, SetupPageSlot::kMaterialEdit);
    registerPage<StylesPage<ObjectStylesTab, ObjectStyleMarks>>(factories, SetupPageSlot::kObjectStyles);
    registerPage<LightEditPage>(factories, SetupPageSlot::kLightEdit);
    registerPage<StylesPage<LightingStylesTab>>(factories, SetupPageSlot::kLightingStyles);
}

} // namespace qx
