// LightEditTab: the page that edits the light picked in the lights tab and shows the light bin. Its upper part is a
// grid of 3 x 5 swatch docks over the light manager's bin with a scroll bar; its lower part shows the edited light in
// a large dock with its name, colour (with a dropper), intensity, shadow switch and shadow darkness and softness, and
// a small menu whose one command saves the light into the bin. It also answers the light bin menu of the window.
//
//     LightEditTab* editor = new LightEditTab(rect, mainWindow);   // registers itself as the window's light editor
//     editor->loadLight(light);                                    // the lights tab does this when a light is picked
//     editor->doBinCommand(event);                                  // "Apply Swatch to Light", "Save Bin", ...
//
// Every edit records one undo level first (a slider drag one level for the whole drag). The page owns its controls,
// its docks and the swatch of the edited light; the light belongs to the scene, the bin to the light manager.
#pragma once

#include "bins/LightPages.h"
#include "setup/bases/QuendTabBase.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

class ktCheckbox;
class ktColorControl;
class ktDropper;
class ktEditField;
class ktMenu;
class ktPictureButton;
class ktScrollbar;
class ktSlider;
class QuendLightManager;

class LightEditTab : public QuendTabBase, public LightEditorPage {
public:
    static constexpr int32_t kCommandsMenuId = 10701, kSaveLightItem = 10702, kLargeDockId = 10703,
                             kNameFieldId = 10704, kColorId = 10705, kIntensityId = 10706, kDarknessId = 10707,
                             kSoftnessId = 10708, kShadowBoxId = 10709, kScrollBarId = 10710, kDropperId = 10714,
                             kFirstBinDockId = 10715, kLastBinDockId = 10729;
    static constexpr int32_t kBinRows = 3, kBinColumns = 5, kDockSide = 60;
    // The light bin menu's items.
    static constexpr int32_t kApplyItem = 10310, kDuplicateItem = 10312, kDeleteItem = 10314, kLoadItem = 10316,
                             kAppendItem = 10317, kSaveBinItem = 10318, kClearBinItem = 10319;
    // The file dialogs' prompts and the messages of library files that fail.
    static constexpr const char* kOpenPrompt = "Select Lights Library";
    static constexpr const char* kSavePrompt = "Save Lights Library";
    static constexpr const char* kUnreadableLibrary = "The light library could not be read.";
    static constexpr const char* kUnsavedLibrary = "The light library could not be saved.";
    // The file dialogs' row of light libraries.
    static constexpr int32_t kLightLibraryFiles = 7;

    LightEditTab(const ktRect& rect, ktWindow* parent);
    ~LightEditTab() override;

    bool onCommand(ktEvent& e) override;
    // A press on the page itself deselects every swatch of the bin.
    bool onMouseDown(ktEvent& e) override;

    void loadLight(LightX* light) override;
    void refreshBin(bool redraw) override;
    void refreshCurrentSwatch() override;
    void dropCurrentSwatch() override;
    QuendLightStyle* editedSwatch() override { return currentSwatch_.get(); }
    bool isLargeDock(const SwatchDock* dock) const override;
    int32_t binScrollRow() const override;
    void redrawBinDocks() override;
    void doBinCommand(ktEvent& e);

    ktMenu* commandsMenu() const { return commandsMenu_.get(); }
    SwatchDock* bigDock() const { return bigDock_.get(); }
    ktEditField* nameField() const { return nameField_.get(); }
    ktColorControl* colorControl() const { return colorControl_.get(); }
    ktSlider* intensitySlider() const { return intensitySlider_.get(); }
    ktSlider* darknessSlider() const { return darknessSlider_.get(); }
    ktSlider* softnessSlider() const { return softnessSlider_.get(); }
    ktCheckbox* shadowBox() const { return shadowBox_.get(); }
    ktScrollbar* scrollBar() const { return scrollBar_.get(); }
    SwatchDock* binDock(int32_t row, int32_t column) const;

private:
    LightX* editedLight() const;
    void enableLightControls(LightX* light);
    void onNameField(int32_t value);
    // One undo level per gesture of a control: a slider's notifications while its button stays down, and the one
    // its release sends, share the level of the first.
    void recordUndo(int32_t controlId);
    void onBinDockClick(int32_t id, bool shift);
    void onScroll(ktEvent& e);
    void loadLibrary(bool replace);
    void saveBin();

    std::unique_ptr<ktMenu> commandsMenu_;
    std::unique_ptr<SwatchDock> bigDock_;
    std::unique_ptr<QuendLightStyle> currentSwatch_;
    std::unique_ptr<ktEditField> nameField_;
    std::unique_ptr<ktColorControl> colorControl_;
    std::unique_ptr<ktDropper> dropper_;
    std::unique_ptr<ktSlider> intensitySlider_;
    std::unique_ptr<ktSlider> darknessSlider_;
    std::unique_ptr<ktSlider> softnessSlider_;
    std::unique_ptr<ktCheckbox> shadowBox_;
    std::unique_ptr<ktScrollbar> scrollBar_;
    std::vector<std::unique_ptr<SwatchDock>> binDocks_;
    std::unique_ptr<ktPictureButton> divider_;
    const ApplicationPort* application_ = nullptr;
    bool nameEdited_ = false;
    int32_t undoGesture_ = 0;
};

} // namespace qx
