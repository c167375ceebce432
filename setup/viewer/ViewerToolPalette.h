// ViewerToolPalette: the strip of buttons under a viewer: three modes (camera, light, object), the textures switch
// and seven tools. It shows the controller's mode and tool as pressed buttons, enables only the tools the mode
// allows, tells its controller and its pane when the user picks a mode, and knows whether camera and light
// manipulation are allowed at all (the panel forbids them while the composition drives the camera or the lights).
//
//     auto* palette = new ViewerToolPalette(rect, parent, controller, inPanel);   // owned by the controller
//     palette->handleCommand(ViewerToolPalette::kPickButton, 1);                 // a double click on PICK
//
// The buttons are kept here as states (on, enabled) by id; each shows through a small child window whose background
// is the resource picture of its state, and a click on it sends its command. The
// pane's pages, the draw state's texture switch, the selection and the camera fit answer through
// ViewerWindowServices.
#pragma once

#include "kt/window/ktWindow.h"
#include "setup/viewer/ViewerParts.h"

#include <cstdint>
#include <memory>

namespace qx {

class ViewerController;
class ViewerPaletteButton;

class ViewerToolPalette : public ktWindow, public ViewerToolPalettePart {
public:
    static constexpr int32_t kTexturesButton = 10404;
    static constexpr int32_t kTumbleButton = 10407, kRollButton = 10408, kTrackButton = 10409, kDollyButton = 10410,
                             kScaleButton = 10411, kPickButton = 10412, kZoomButton = 10413;
    static constexpr int32_t kButtonCount = 11;
    static constexpr int32_t kButtonWidth = 24, kButtonHeight = 22;

    struct Button {
        int32_t id;
        int32_t x;
        bool on;
        bool enabled;
        // The pointer is over the button (its window's own pointer tracking; the panel's windowless palette is
        // handed no moves without a press, so there it stays false).
        bool hover = false;
    };
    // The bitmap resources of a button's looks; 0 where the button has none (the normal or on look stands in).
    struct Pictures {
        int32_t normal, on, hilited, disabled, onHilited = 0;
    };

    ViewerToolPalette(const ktRect& rect, ktWindow* parent, ViewerController& controller, bool inPanel);
    ~ViewerToolPalette() override;

    void typeName(char* buffer) const override;
    bool onMouseDown(ktEvent& e) override;
    bool onDoubleClick(ktEvent& e) override;

    // ViewerToolPalettePart
    void setButtons(int32_t mode, int32_t tool, bool checkDisabled, bool force) override;
    void selectMode(int32_t id, bool force, bool paneFlag) override;
    void setVisible(bool visible) override;

    void refresh();
    void selectTool(int32_t id, bool force);
    bool selectToolButton(int32_t id, bool force);
    bool selectModeButton(int32_t id, bool force);
    // A button's command: its id and value (1 a double click).
    void handleCommand(int32_t id, int32_t value);
    void setCameraAllowed(bool allowed);
    void setLightsAllowed(bool allowed);
    void enableCameraButton(bool enabled);
    void enableLightButton(bool enabled);

    const Button* button(int32_t id) const;
    int32_t currentModeButton() const { return currentMode_; }
    int32_t currentToolButton() const { return currentTool_; }
    bool cameraAllowed() const { return cameraAllowed_; }
    bool lightsAllowed() const { return lightsAllowed_; }
    // The button under a point of the palette, or 0.
    int32_t buttonAt(int32_t x, int32_t y) const;

    // The resource a button shows now: its disabled look, else its on or normal look, each under the pointer where
    // it has one.
    int32_t pictureShown(int32_t id) const;
    // The pointer came over a button or left it.
    void setHover(int32_t id, bool over);
    static Pictures picturesOf(int32_t id, bool inPanel);

    static int32_t toolOfButton(int32_t id);
    static int32_t buttonOfTool(int32_t tool);

private:
    Button* find(int32_t id);
    void setOn(int32_t id, bool on);
    void setEnabled(int32_t id, bool enabled);
    void showTexturesSwitch();
    void showPicture(const Button& b);

    ViewerController& controller_;
    bool cameraAllowed_ = true;
    bool lightsAllowed_ = true;
    int32_t currentMode_ = 10401;
    int32_t currentTool_ = kTumbleButton;
    bool inPanel_ = false;
    Button buttons_[kButtonCount];
    std::unique_ptr<ViewerPaletteButton> views_[kButtonCount];
};

} // namespace qx
