// QuendViewerWindow: the window a viewer's scene is drawn in and where its gestures and drops begin. Its
// controller's mode, tool, view kind and drag target decide where a press goes: to the scene manipulator, to the
// profile editor of the material set-up view, or to that view's camera manipulator. Holding Space at a press gives
// a temporary camera tool until the release; a pick drag shows a rubber band (never in the panel); swatches dragged
// from the bins are applied where they are dropped.
//
//     ViewerController c(viewerRect, paletteRect, parent, false, ViewerPorts{&windows, &services});
//     // c makes its QuendViewerWindow through ViewerWindowFactory and owns it
//
// What lies above the viewer (the selection state, the material, style and lighting-style managers, the lights
// tab, the effect-controls panel) is reached through the ViewerWindowServices the viewer's maker handed its
// controller; without them those steps do nothing. The drawing itself is the installed preview drawer's.
#pragma once

#include "kt/geometry/ktPoint.h"
#include "kt/window/ktWindow.h"
#include "setup/viewer/ViewerParts.h"

#include <cstdint>

namespace qx {

class CameraX;
class RenderViewPort;
class ViewerController;

class ViewerWindowServices {
public:
    // Drop kinds of drag sources.
    enum DragKind : int32_t { kNone = 0, kMaterialSwatch = 1, kMaterialSlot = 2, kObjectStyle = 3, kLightingStyle = 4 };

    virtual ~ViewerWindowServices() = default;
    virtual int32_t dragKindOf(ktWindow*) { return kNone; }
    virtual bool showsSwatch(ktWindow*) { return false; }
    // The well (0..5) of the material palette that shows the source's swatch, else -1.
    virtual int32_t paletteWellOf(ktWindow*) { return -1; }
    virtual void dropMaterial(ktWindow*, const ktRect&, const ktPoint&) {}
    virtual void dropObjectStyle(ktWindow*, const ktRect&, const ktPoint&) {}
    virtual void dropLightingStyle(ktWindow*) {}
    virtual void updateSelection() {}
    virtual void spreadProfileAssignment(int32_t index, int32_t kind) {
        (void)index;
        (void)kind;
    }
    virtual bool hasPanel() { return false; }
    virtual void panelSelectSet(int32_t set) { (void)set; }
    virtual void refreshLightingPreview(CameraX*) {}
    // The document's render view, or null.
    virtual RenderViewPort* renderView();
    // Whether camera / light manipulation is allowed (the panel forbids them while the composition drives them).
    virtual bool cameraAllowed() { return true; }
    virtual bool lightsAllowed() { return true; }
    // Draws the preview in mode 0 (scene) or 3 (edge profiles) into the window.
    virtual void drawPreview(ktWindow&, int32_t mode) { (void)mode; }
    // Stores the viewer camera as the camera views' current view; the bins' services keep the views, without them
    // nothing is stored.
    virtual void saveCurrentCamera() {}
    // The tool palette's requests: the pane (Set-Up main window or panel) shows a mode's pages, the draw state's
    // texture switch, selecting every visible object, and the camera list's fit of all objects.
    virtual void showMode(int32_t mode, bool paneFlag) {
        (void)mode;
        (void)paneFlag;
    }
    virtual bool showTextures() { return texturesShown_; }
    virtual void setShowTextures(bool on) { texturesShown_ = on; }
    virtual void selectAllVisible() {}
    virtual void fitAll(bool withUndo) { (void)withUndo; }

private:
    bool texturesShown_ = false;
};

class QuendViewerWindow : public ktWindow, public ViewerWindowPart {
public:
    static constexpr int32_t kMoveThreshold = 5;
    static constexpr int32_t kFirstSlotHandle = 10807;

    QuendViewerWindow(const ktRect& rect, ktWindow* parent, ViewerController& controller);
    ~QuendViewerWindow() override;

    void typeName(char* buffer) const override;
    bool onMouseDown(ktEvent& e) override;
    bool onMouseMove(ktEvent& e) override;
    bool onMouseUp(ktEvent& e) override;
    bool onDraw(ktEvent& e) override;
    bool dragEnter(ktWindow* dragged, ktEvent& e) override;
    bool dragLeave(ktWindow* dragged, ktEvent& e) override;
    bool dragOver(ktWindow* dragged, ktEvent& e, bool* outline) override;
    bool drop(ktWindow* dragged, ktEvent& e) override;

    // ViewerWindowPart
    int32_t clientWidth() const override;
    int32_t clientHeight() const override;
    void redraw() override { ktWindow::redraw(); }
    void resetBackground() override;
    void setVisible(bool visible) override;

    // Reads Space, Ctrl and Alt now; from the press to the release a held Space gives a camera tool.
    void applySpaceKeyTool();
    // The paint steps without a paint device: the preview by view kind, then a pending rubber band.
    void paintPreview();
    // The rubber band's rectangle, clamped to the client area.
    ktRect bandRect() const;

    bool moved() const { return moved_; }
    bool pressed() const { return pressed_; }
    bool rubberBandPending() const { return rubberBandPending_; }
    bool spaceToolActive() const { return spaceToolActive_; }
    int32_t dropKind() const { return dropKind_; }
    int32_t wellIndex() const { return wellIndex_; }
    int32_t bandsDrawn() const { return bandsDrawn_; }

private:
    ktPoint localPoint(const ktEvent& e);
    void startSlotDrag(const ktPoint& p);
    void endDrop();

    ViewerController& controller_;
    bool moved_ = false;
    bool pressed_ = false;
    ktPoint pressPoint_;
    int32_t dropKind_ = 0;
    int32_t wellIndex_ = -1;
    bool rubberBandPending_ = false;
    ktPoint bandStart_;
    ktPoint bandEnd_;
    bool spaceToolActive_ = false;
    int32_t savedModeOrPaletteTool_ = 0;
    int32_t savedTool_ = 0;
    int32_t bandsDrawn_ = 0;
};

// Makes the viewer window, the tool palette and the profile-editing palette as windows.
class ViewerWindowFactory : public ViewerPartsFactory {
public:
    std::unique_ptr<ViewerWindowPart> makeWindow(const ktRect& rect, ktWindow* parent,
                                                 ViewerController& controller) override;
    std::unique_ptr<ViewerToolPalettePart> makeToolPalette(const ktRect& rect, ktWindow* parent,
                                                           ViewerController& controller) override;
    std::unique_ptr<ViewerCommandPalettePart> makeCommandPalette(const ktRect& rect, ktWindow* parent,
                                                                 ViewerController& controller) override;
};

} // namespace qx
