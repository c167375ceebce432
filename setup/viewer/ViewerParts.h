// ViewerParts: the windows a ViewerController owns, as the controller sees them: the viewer window it redraws and
// measures, the tool palette whose buttons mirror its mode and tool, and the profile-editing palette of the
// material set-up view. The window layer's classes implement them with a factory that the viewer's maker hands the
// controller in its ViewerPorts; without one, headless stand-ins keep the state a test can read (sizes, visibility, the buttons asked for) and the
// tool palette answers as the real one does: a mode button sets the controller's mode, a tool the controller's tool,
// and a tool whose button the mode disables is refused when asked to check.
//
//     ViewerWindowFactory windows;                    // owned by the viewer's maker, outliving the viewer
//     ViewerController c(viewerRect, paletteRect, parent, false, ViewerPorts{&windows, &services});
#pragma once

#include <cstdint>
#include <memory>

namespace qx {

class ktRect;
class ktWindow;
class ViewerController;
class ViewerWindowServices;

// What the material set-up view's palette menu asks of the selection and of the material palette; the stand-in does
// nothing.
class PaletteCommands {
public:
    virtual ~PaletteCommands() = default;
    // Every selected object's style back to one interval of slot 0 on its edges, with one undo level.
    virtual void clearAllSplits() {}
    // The material palette's commands.
    virtual void swapMaterials() {}
    virtual void deleteSelectedMaterials() {}
};

class ViewerWindowPart {
public:
    virtual ~ViewerWindowPart() = default;
    virtual int32_t clientWidth() const = 0;
    virtual int32_t clientHeight() const = 0;
    // Invalidates, then updates unless windowless.
    virtual void redraw() = 0;
    // Textures off in the draw state, the grey background, invalidated.
    virtual void resetBackground() = 0;
    virtual void setVisible(bool visible) = 0;
};

class ViewerToolPalettePart {
public:
    // Mode button ids.
    static constexpr int32_t kCameraButton = 10401, kLightButton = 10402, kObjectButton = 10403;

    virtual ~ViewerToolPalettePart() = default;
    // mode -1 keeps the mode, tool -1 the tool; checkDisabled refuses a tool whose button is disabled.
    virtual void setButtons(int32_t mode, int32_t tool, bool checkDisabled, bool force) = 0;
    virtual void selectMode(int32_t buttonId, bool force, bool paneFlag) = 0;
    virtual void setVisible(bool visible) = 0;
};

class ViewerCommandPalettePart {
public:
    virtual ~ViewerCommandPalettePart() = default;
    virtual void setToolButton(int32_t tool) = 0;
    virtual void setVisible(bool visible) = 0;
};

class ViewerPartsFactory {
public:
    virtual ~ViewerPartsFactory() = default;
    virtual std::unique_ptr<ViewerWindowPart> makeWindow(const ktRect& rect, ktWindow* parent,
                                                         ViewerController& controller) = 0;
    virtual std::unique_ptr<ViewerToolPalettePart> makeToolPalette(const ktRect& rect, ktWindow* parent,
                                                                   ViewerController& controller) = 0;
    virtual std::unique_ptr<ViewerCommandPalettePart> makeCommandPalette(const ktRect& rect, ktWindow* parent,
                                                                         ViewerController& controller) = 0;
};

// Makes the headless stand-ins below.
class HeadlessViewerParts : public ViewerPartsFactory {
public:
    std::unique_ptr<ViewerWindowPart> makeWindow(const ktRect& rect, ktWindow* parent,
                                                 ViewerController& controller) override;
    std::unique_ptr<ViewerToolPalettePart> makeToolPalette(const ktRect& rect, ktWindow* parent,
                                                           ViewerController& controller) override;
    std::unique_ptr<ViewerCommandPalettePart> makeCommandPalette(const ktRect& rect, ktWindow* parent,
                                                                 ViewerController& controller) override;
};

// What the maker of a viewer (the Set-Up side, a page, a test) hands its controller: the factory of the viewer's
// windows (null: the headless stand-ins), the answers its windows ask of the layers above and the commands of the
// material set-up view's palette menu (null: the stand-in answers and commands, which do nothing). All stay the
// maker's and outlive the viewer.
struct ViewerPorts {
    ViewerPartsFactory* parts = nullptr;
    ViewerWindowServices* services = nullptr;
    PaletteCommands* commands = nullptr;
};

// The headless stand-ins, public so that tests can read what the controller asked of them.
class HeadlessViewerWindow : public ViewerWindowPart {
public:
    HeadlessViewerWindow(int32_t width, int32_t height) : width_(width), height_(height) {}
    int32_t clientWidth() const override { return width_; }
    int32_t clientHeight() const override { return height_; }
    void redraw() override { ++redraws; }
    void resetBackground() override { ++backgroundResets; }
    void setVisible(bool on) override { visible = on; }

    int32_t redraws = 0;
    int32_t backgroundResets = 0;
    bool visible = true;

private:
    int32_t width_;
    int32_t height_;
};

class HeadlessToolPalette : public ViewerToolPalettePart {
public:
    explicit HeadlessToolPalette(ViewerController& controller) : controller_(controller) {}
    void setButtons(int32_t mode, int32_t tool, bool checkDisabled, bool force) override;
    void selectMode(int32_t buttonId, bool force, bool paneFlag) override;
    void setVisible(bool on) override { visible = on; }
    // Whether the mode shown allows the tool (0..6): LIGHT only TUMBLE, CAMERA all but SCALE, OBJECT all.
    bool toolEnabled(int32_t tool) const;

    int32_t modeButton = kCameraButton;
    int32_t shownTool = 0;
    bool visible = true;

private:
    ViewerController& controller_;
};

class HeadlessCommandPalette : public ViewerCommandPalettePart {
public:
    void setToolButton(int32_t tool) override { shownTool = tool; }
    void setVisible(bool on) override { visible = on; }

    int32_t shownTool = -1;
    bool visible = true;
};

} // namespace qx
