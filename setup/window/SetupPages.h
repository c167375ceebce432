// SetupPages: the ten pages of the Set-Up main window, as the window sees them, and the table of factories that make
// them. Each page is written on its own (a QuendTabBase window); the subsystem that writes it sets a factory for its
// slot in the Set-Up services' table once at start-up, and every Set-Up window made with that table afterwards shows
// the page in its area. A slot without a factory leaves its area empty, and every command or refresh the window would
// send that page goes nowhere.
//
//     class LightsTabPage : public SetupPage {            // the adapter the lights subsystem writes
//     public:
//         LightsTabPage(const ktRect& r, ktWindow* parent) : tab_(new LightsTab(r, parent)) {}
//         ktWindow* window() override { return tab_.get(); }
//         void syncFromScene() override { tab_->selectLight(tab_->currentIndex()); }
//         void sceneChanged(int32_t kind) override { if (kind == 2) tab_->selectLight(tab_->currentIndex()); }
//         void modeEntered(CameraX* camera) override { tab_->trackball()->refresh(camera); }
//     private:
//         std::unique_ptr<LightsTab> tab_;
//     };
//     services.pageFactories().set(SetupPageSlot::kLights, [](const ktRect& r, ktWindow* parent) {
//         return std::make_unique<LightsTabPage>(r, parent);
//     });
//
// The window makes the pages in slot order with the rectangle of their area (lower-left: 8, 256, 304 x 137; right:
// 323, 21, 316 x 414) and itself as the parent, hides every one but the camera presets and shape pages, and deletes
// them (in reverse order) before its own children. The page object owns its window.
#pragma once

#include "scene/ports/ApplicationPort.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace qx {

class CameraX;
class SelectionPages;
class ktRect;
class ktWindow;

// In the order the window makes them: the lower-left area first, then the right area (whose page numbers, 0 shape
// to 5 lighting styles, are those of the tab-strip commands).
enum class SetupPageSlot : int32_t {
    kCameraPresets = 0,
    kObject,
    kLights,
    kMaterialPalette,
    kShape,
    kImportedObject,
    kMaterialEdit,
    kObjectStyles,
    kLightEdit,
    kLightingStyles,
};
inline constexpr int32_t kSetupPageSlotCount = 10;

class SetupPage {
public:
    virtual ~SetupPage() = default;
    // The page's window, a child of the window it was made for. Never null.
    virtual ktWindow* window() = 0;

    // A command the window hands to the page, whole:
    //   bin menus (10305 light editor, 10306 lighting styles, 10307 object styles, 10308 material editor) with the
    //     item's value (the page's doBinCommand);
    //   the object page: 11016 (its selection popup; Ctrl+A sends 1002, "Select All"), 11008 ("Delete", value 0),
    //     and the panel's Object menu as 12001 with the item's value (11010, 11011, 11013, 11014: createFromMenu);
    //   the camera presets page: the panel's Views menu as 12002 with the item's value (onViewsMenu).
    virtual void command(int32_t id, int32_t value) {
        (void)id;
        (void)value;
    }
    // The viewer entered the page's mode (the lights page: its trackball re-reads its light through the Set-Up
    // viewer's camera; the camera presets page: its controls re-read the scene).
    virtual void modeEntered(CameraX* viewerCamera) { (void)viewerCamera; }
    // The start of a Set-Up run (the lights page re-selects its current light; the camera presets page shows the
    // draw state's background colour; the bins refresh).
    virtual void syncFromScene() {}
    // Undo or redo changed a scene member of this kind (0 object, 1 object style, 2 light, 3 camera, 4 group,
    // 5 image map, 7 material, 8 profile): the object page refills its selection popup; the lights page re-selects
    // its light; the material editor refreshes its swatch, its material and its bin; the palette refreshes.
    virtual void sceneChanged(int32_t memberKind) { (void)memberKind; }
    // The page was just shown (the material palette refreshes; the material editor, shown for the first time,
    // takes a new material to edit).
    virtual void shown() {}
    // The lights page: "Disable All Shadows" enabled and cleared, shadows on (a new effect instance).
    virtual void resetShadows() {}
    // The object page's "Drag Using Object's Axes" box.
    virtual bool dragUsingObjectAxes() const { return false; }
    // A request of the project document (a bin to refresh, a light to re-select, ...): true when the page took it.
    // Every page is asked in slot order until one takes it.
    virtual bool request(SetupRequest what, int32_t argument) {
        (void)what;
        (void)argument;
        return false;
    }
    // What the selection state asks of this page (SelectionPages.h): the object page answers the object-tab
    // operations, the shape and imported object pages the shape-tab one, the palette its refresh. Null: nothing.
    virtual SelectionPages* selectionPart() { return nullptr; }
};

using SetupPageFactory = std::function<std::unique_ptr<SetupPage>(const ktRect& rect, ktWindow* parent)>;

class SetupPageFactories {
public:
    // Replaces the slot's factory; an empty function clears it. Windows made before keep their pages.
    void set(SetupPageSlot slot, SetupPageFactory factory);
    // The slot's page for a new window, or null when no factory is set (or it answered null).
    std::unique_ptr<SetupPage> make(SetupPageSlot slot, const ktRect& rect, ktWindow* parent) const;
    // Every slot empty again.
    void clear();

private:
    std::array<SetupPageFactory, kSetupPageSlotCount> factories_;
};

} // namespace qx
