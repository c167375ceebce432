// MaterialPaletteTab: the page that shows the six material slots of the current object as six wells, each with a
// small handle that carries the slot's number onto the viewer (the material set-up view assigns it to a piece of the
// edge profile). Dropping a swatch on a well assigns its material to that slot of every selected object; the wells
// share the material bin's selection with the material editor, and the viewer's "Palette Commands..." swap the
// materials of two selected wells or reset the selected ones to the default material.
//
//     MaterialPaletteTab* palette = new MaterialPaletteTab(rect, mainWindow);   // registers itself as the palette
//     palette->refresh();                                                        // when the selection changes
//
// The page owns its wells and handles; the swatches are the material bin's, the slots the selection state's.
#pragma once

#include "setup/bases/QuendTabBase.h"

#include <array>
#include <cstdint>
#include <memory>

namespace qx {

class ApplicationPort;
class NameRef;
class QuendMaterialStyle;
class SwatchDock;
class ktPictureButton;

class MaterialPaletteTab : public QuendTabBase {
public:
    static constexpr int32_t kWells = 6;
    static constexpr int32_t kFirstWellId = 10801, kFirstHandleId = 10807;
    // The main window's "Palette" box, which hides slots 1 to 5 of an imported model.
    static constexpr int32_t kPaletteBoxId = 10304;
    static constexpr int32_t kSwapAlert = 165;
    static constexpr const char* kDefaultMaterial = "defaultMtl";

    MaterialPaletteTab(const ktRect& rect, ktWindow* parent);
    ~MaterialPaletteTab() override;

    // A well's click: its swatch goes through the bin's click selection. Always false (consumed).
    bool onCommand(ktEvent& e) override;
    // A press on the page itself clears the bin's selection.
    bool onMouseDown(ktEvent& e) override;

    void refresh();
    void setWell(int32_t slot, QuendMaterialStyle* swatch);
    void applyWell(int32_t slot);
    void redrawWells();
    bool usesMaterial(const NameRef& material) const;
    void swapMaterials();
    void deleteSelectedMaterials();

    SwatchDock* well(int32_t slot) const;
    ktPictureButton* slotHandle(int32_t slot) const;

private:
    bool paletteBoxTicked() const;
    void paintSelection();

    std::array<std::unique_ptr<SwatchDock>, kWells> wells_;
    std::array<std::unique_ptr<ktPictureButton>, kWells> slotHandles_;
    const ApplicationPort* application_ = nullptr;
};

} // namespace qx
