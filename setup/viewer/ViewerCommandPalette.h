// ViewerCommandPalette: the strip that takes the tool palette's place under the Set-Up viewer while it shows the
// material set-up view (the edge profiles of the current object's style). It holds the "Palette Commands..." menu
// (clearing the splits, fitting the profiles, swapping and resetting the material palette's selected wells), the
// switch that shows the splits, the profile editor's tool and the view's three camera tools (track, dolly, zoom).
//
//     auto palette = std::make_unique<ViewerCommandPalette>(rect, parent, controller);   // the controller's, hidden
//     palette->setToolButton(4);                                                          // shows "track" pressed
//
// The commands that act on the selection and the material palette go through the controller's PaletteCommands,
// which the viewer's maker hands it (without them they do nothing). The controller owns the palette; the palette owns
// its menu and buttons.
#pragma once

#include "setup/bases/QuendTabBase.h"
#include "setup/viewer/ViewerParts.h"

#include <cstdint>
#include <memory>

namespace qx {

class ViewerController;
class ktMenu;
class ktPictureButton;

class ViewerCommandPalette : public QuendTabBase, public ViewerCommandPalettePart {
public:
    static constexpr int32_t kMenuId = 10414;
    static constexpr int32_t kSplitsButton = 10427, kTrackButton = 10428, kZoomButton = 10429, kDollyButton = 10430,
                             kEditButton = 10431;
    static constexpr int32_t kClearSplitsItem = 10415, kFitAllItem = 10417, kSwapItem = 10418, kDeleteItem = 10419;
    static constexpr const char* kMenuTitle = "Palette Commands...";

    ViewerCommandPalette(const ktRect& rect, ktWindow* parent, ViewerController& controller);
    ~ViewerCommandPalette() override;

    // The menu's and the buttons' commands (value 1 a double click); always false.
    bool onCommand(ktEvent& e) override;

    // ViewerCommandPalettePart
    void setToolButton(int32_t paletteTool) override;
    void setVisible(bool visible) override;

    void refresh();
    void doMenuCommand(ktEvent& e);
    void selectButton(ktPictureButton* button);

    ktMenu* menu() const { return menu_.get(); }
    ktPictureButton* button(int32_t id) const;
    ktPictureButton* currentButton() const { return currentButton_; }
    bool splitsShown() const;

private:
    // The switch on (the editor's display bits with it) when it is off.
    void showSplits();
    void setSplits(bool on);

    ViewerController& controller_;
    std::unique_ptr<ktMenu> menu_;
    std::unique_ptr<ktPictureButton> splitsButton_;
    std::unique_ptr<ktPictureButton> editButton_;
    std::unique_ptr<ktPictureButton> trackButton_;
    std::unique_ptr<ktPictureButton> zoomButton_;
    std::unique_ptr<ktPictureButton> dollyButton_;
    ktPictureButton* currentButton_ = nullptr;
};

} // namespace qx
