// MaterialEditTab: the page that edits one material and shows the material bin. Its upper part is a grid of 3 x 5
// swatch docks over the material manager's bin with a scroll bar; its lower part shows the edited material in a
// large dock with its name, colour (with a dropper), five sliders and four map slots (colour, bump, reflection,
// transparency), each a picture chooser, an enable box and a pop-up of the host's layer maps, and the "Material
// Commands" menu. It also answers the material bin menu of the window.
//
//     MaterialEditTab* editor = new MaterialEditTab(rect, mainWindow);   // registers itself as the window's editor
//     editor->loadMaterial(nullptr);                                      // a new copy of "defaultMtl"
//     editor->doBinCommand(event);                                        // "Load Material Library", "Save Bin", ...
//
// The edited material is always a swatch of the material bin: a placed one the user picked, or a new material kept
// unplaced until it is saved to the bin. Every edit goes straight into the scene's material through that swatch
// (a slider drag is one undo level). The page owns its controls; the bin owns the swatches.
#pragma once

#include "setup/bases/QuendTabBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

class ktCheckbox;
class ktColorControl;
class ktDropper;
class ktEditField;
class ktMenu;
class ktPicture;
class ktPictureButton;
class ktPictureChooser;
class ktScrollbar;
class ktSlider;
class ApplicationPort;
class QuendMaterialManager;
class QuendMaterialStyle;
class StyleBin;
class SwatchDock;

class MaterialEditTab : public QuendTabBase {
public:
    static constexpr int32_t kSharpnessId = 10901, kBrightnessId = 10902, kBumpinessId = 10903, kTransparencyId = 10904,
                             kReflectivityId = 10905, kCommandsMenuId = 10906, kColorId = 10912, kDropperId = 10913,
                             kFirstChooserId = 10914, kFirstBoxId = 10918, kScrollBarId = 10922, kLargeDockId = 10923,
                             kNameFieldId = 10924, kFirstPopupId = 10925, kFirstBinDockId = 10930,
                             kLastBinDockId = 10944;
    // The "Material Commands" items.
    static constexpr int32_t kNewItem = 10907, kDuplicateItem = 10908, kSaveToBinItem = 10909, kClearMapItem = 10910;
    // The material bin menu's items.
    static constexpr int32_t kDuplicateSelectedItem = 10312, kSelectUnusedItem = 10313, kDeleteSelectedItem = 10314,
                             kLoadItem = 10316, kAppendItem = 10317, kSaveBinItem = 10318, kClearBinItem = 10319;
    static constexpr int32_t kBinRows = 3, kBinColumns = 5, kDockSide = 60, kMapSlots = 4;
    // The layer-map pop-ups: "No Layer Map" (value 1), then "Layer Map n" (value n + 1) for n = 1 .. 10.
    static constexpr int32_t kNoLayerMapValue = 1, kLayerMaps = 10;
    static constexpr const char* kNoLayerMap = "No Layer Map";
    static constexpr const char* kLayerMapPrefix = "|ExtMap";
    static constexpr int32_t kLayerMapPicture = 317;
    // The file dialogs and the messages of library files that fail.
    static constexpr int32_t kMaterialLibraryFiles = 5;
    static constexpr const char* kOpenPrompt = "Select Material Library";
    static constexpr const char* kSavePrompt = "Save Materials Library";
    static constexpr const char* kUnreadableLibrary = "The material library could not be read.";
    static constexpr const char* kUnsavedLibrary = "The material library could not be saved.";

    MaterialEditTab(const ktRect& rect, ktWindow* parent);
    ~MaterialEditTab() override;

    // The controls' notifications; always false (consumed).
    bool onCommand(ktEvent& e) override;
    // A press on the page itself: the choosers unselected, the bin's selection cleared.
    bool onMouseDown(ktEvent& e) override;

    void loadMaterial(QuendMaterialStyle* swatch);
    // The edited swatch was replaced by another of its name (a library load): edit that one, without the offer to
    // keep the old one, which is gone.
    void replaceEditedSwatch(QuendMaterialStyle* swatch);
    // Forgets the edited swatch (the bin that held it was emptied); the page then shows none.
    void forgetEditedSwatch();
    void reset();
    void updateControls();
    bool fillLayerMapPopup(const char* imageName, ktPicture* thumbnail, ktPictureChooser* chooser, ktCheckbox* box,
                           bool enabled, ktMenu* popup);
    void refreshBin(bool redraw);
    void redrawSwatches();
    void refreshCurrentSwatch();
    void layerMapPopupTitle();
    void layerMapName(int32_t n);
    void doMaterialCommand(ktEvent& e);
    void doBinCommand(ktEvent& e);

    QuendMaterialStyle* editedSwatch() const { return edited_; }
    bool isPristine() const { return pristine_; }
    int32_t scrollValue() const;
    void redrawBinDocks();
    void redrawLargeDock();

    ktSlider* slider(int32_t id) const;
    ktEditField* nameField() const { return nameField_.get(); }
    ktMenu* commandsMenu() const { return commandsMenu_.get(); }
    ktColorControl* colorControl() const { return colorControl_.get(); }
    ktPictureChooser* mapChooser(int32_t slot) const { return mapChoosers_[static_cast<size_t>(slot)].get(); }
    ktCheckbox* mapBox(int32_t slot) const { return mapBoxes_[static_cast<size_t>(slot)].get(); }
    ktMenu* mapPopup(int32_t slot) const { return mapPopups_[static_cast<size_t>(slot)].get(); }
    SwatchDock* bigDock() const { return bigDock_.get(); }
    ktScrollbar* scrollBar() const { return scrollBar_.get(); }
    // Dock k (0 .. 14) of the bin window.
    SwatchDock* binDock(int32_t k) const;

private:
    QuendMaterialManager* manager() const;
    // The swatch's setter for a slider, with one undo level per gesture.
    void onSlider(int32_t id);
    void onNameField(int32_t value);
    void onChooserClick(int32_t slot);
    void onMapChosen(int32_t chooserId);
    void onLayerMapChoice(int32_t slot, int32_t value);
    void onScroll(ktEvent& e);
    void onDockClick(int32_t id, bool shift);
    void unselectChoosers();
    void clearSelectedMap();
    void setMap(int32_t slot, const char* path, const ktPicture* picture);
    void setMapEnabled(int32_t slot, bool on);
    // Paints the bin docks, the large well and the palette's wells at once.
    void paintSelection();
    void loadLibrary(bool replace);
    void saveBin();
    // Moves the placed swatches after the first empty cell into the first free cells, keeping their order.
    static void closeUpBin(StyleBin& bin);

    std::unique_ptr<ktPictureButton> separator_;
    std::unique_ptr<ktSlider> sharpnessSlider_;
    std::unique_ptr<ktSlider> brightnessSlider_;
    std::unique_ptr<ktSlider> bumpinessSlider_;
    std::unique_ptr<ktSlider> transparencySlider_;
    std::unique_ptr<ktSlider> reflectivitySlider_;
    std::unique_ptr<ktEditField> nameField_;
    std::unique_ptr<ktMenu> commandsMenu_;
    std::array<std::unique_ptr<ktPictureChooser>, kMapSlots> mapChoosers_;
    std::unique_ptr<ktColorControl> colorControl_;
    std::unique_ptr<ktDropper> dropper_;
    std::array<std::unique_ptr<ktCheckbox>, kMapSlots> mapBoxes_;
    std::array<std::unique_ptr<ktMenu>, kMapSlots> mapPopups_;
    QuendMaterialStyle* edited_ = nullptr;
    std::unique_ptr<SwatchDock> bigDock_;
    std::unique_ptr<ktScrollbar> scrollBar_;
    std::vector<std::unique_ptr<SwatchDock>> binDocks_;
    bool pristine_ = true;
    const ApplicationPort* application_ = nullptr;
    bool nameEdited_ = false;
    // The slider whose drag is in progress (its first notification recorded the undo level), or 0.
    int32_t undoGesture_ = 0;
};

} // namespace qx
