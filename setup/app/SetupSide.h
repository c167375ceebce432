// SetupSide: the Set-Up side of one effect instance, owned by its application: the selection state, the Set-Up
// main window (built hidden at init, shown only inside a Set-Up run) and, from the host's first draw event, the
// effect-controls panel. It knows which viewer is current (the Set-Up window's during a run and until the panel
// exists, the panel's otherwise), answers the document's requests through the selection and the pages, and is the
// selection's SelectionPages (the "Material Set-Up" box, the panel's set popup; the pages' own parts go to the
// SelectionPages a page answers).
//
//     installSetupSide();                  // once at start-up: parts, services, panel events
//     app->init();                         // makes the application's SetupSide with the installed services
//     SetupSide* side = setupSideOf(*app);
//     side->createEffectPanel(hostWindow, ktRect(0, 0, 319, 260));
#pragma once

#include "host/ApplicationParts.h"
#include "kt/geometry/ktRect.h"
#include "platform/win32/Types.h"
#include "setup/app/HostSurfaceWindow.h"
#include "setup/selection/SelectionPages.h"
#include "setup/selection/SelectionState.h"
#include "setup/viewer/ViewerParts.h"

#include <memory>

namespace qx {

class EffectApplication;
class EffectControlsPanel;
class SetupMainWindow;
class SetupServices;
class ViewerController;

class SetupSide : public ApplicationSetupSide, public SelectionPages, public SelectionOwner {
public:
    static constexpr int32_t kWindowLeft = 100;
    static constexpr int32_t kWindowTop = 100;
    static constexpr int32_t kWindowWidth = 639;
    static constexpr int32_t kWindowHeight = 433;

    // services: what the side's viewers are made with and who answers the document's requests first; null: the
    // headless viewers and no one first. They outlive the side.
    SetupSide(EffectApplication& application, SetupServices* services);
    ~SetupSide() override;

    ViewerPort* setupViewer() override;
    ViewerPort* panelViewer() override;
    ViewerPort* currentViewer() override;
    bool request(SetupRequest what, SceneX* scene, int32_t argument) override;
    void releasePanel() override;

    // The panel, made on the first call (its viewer becomes current, attached to the scene, the Views menu filled,
    // camera and light controls forbidden while the composition drives them) and attached to parentWindow at the
    // frame's left and top afterwards (its viewer current again and re-attached).
    EffectControlsPanel* createEffectPanel(win32::HWND parentWindow, const ktRect& frame);
    EffectControlsPanel* panel() const { return panel_.get(); }
    SetupMainWindow& window() const { return *window_; }
    SelectionState& selection() override { return selection_; }
    // The stand-in for the host's window when the host hands over its pixels instead of a device context.
    HostSurfaceWindow& hostSurface() { return hostSurface_; }
    ViewerController* current() const { return current_; }
    void makeSetupViewerCurrent();
    // The panel's viewer when there is a panel; else the Set-Up viewer stays current.
    void makePanelViewerCurrent();

    // SelectionPages.
    void objectTabShowCurrent(SceneMember* currentObject, int32_t set) override;
    void objectTabFillSelectionMenu() override;
    void shapeTabLoadFromObject(SceneMember* currentObject) override;
    void materialPaletteRefresh() override;
    bool materialSetupEnabled() const override;
    void setMaterialSetupEnabled(bool on) override;
    ProfileEditor* currentProfileEditor() override;
    SceneX* userEdgeStyles() override;
    void objectStyleManagerMarkNeedsUpdate(const char* styleName) override;
    bool effectControlsPanelSelectSet(int32_t n) override;
    bool alertYesNo(const char* message) override;

private:
    // The SelectionPages a page answers for its part, or null.
    SelectionPages* pagePart(int32_t slot) const;

    // The viewers' factory and answers.
    ViewerPorts viewerPorts() const;

    EffectApplication& application_;
    SetupServices* services_ = nullptr;
    SelectionState selection_;
    // Declared before the panel, which is attached to it: it goes after the panel.
    HostSurfaceWindow hostSurface_;
    std::unique_ptr<SetupMainWindow> window_;
    std::unique_ptr<EffectControlsPanel> panel_;
    ViewerController* current_ = nullptr;
};

// The application's Set-Up side, or null (an application of the headless stand-in parts).
SetupSide* setupSideOf(EffectApplication& application);
// The current application's, or null.
SetupSide* currentSetupSide();

} // namespace qx
