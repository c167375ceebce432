// SetupMainWindow: the modal "3D Quendrix Set-Up Window" in which the user builds the scene. One per effect
// instance, made hidden with the application's Set-Up side and kept for the instance's life; the Set-Up run shows
// it, runs it modally and hides it again.
//
//     SetupMainWindow w(ktRect(100, 100, 639, 433), uiString(2), true, &selection);
//     w.backupScene();          // the project text for Cancel
//     w.syncFromScene();
//     w.showCurrentPage();
//     w.show();  runModal(w.handle());  w.hide();
//     bool ok = w.accepted();
//     w.restoreOnCancel();      // reads the backup back unless Ok, releases it
//
// It owns the viewer (with tool and command palettes), the ten pages of its two areas (made by the factories it is
// given, SetupPages.h; a slot without one stays empty), three view check boxes, two tab strips, four bin
// menus and five buttons, and deletes them all with itself. The viewer's mode changes switch the pages; the bin
// menus go whole to the page that owns the bin.
#pragma once

#include "scene/io/HostHandles.h"
#include "setup/bases/QuendPaneBase.h"
#include "setup/viewer/ViewerParts.h"
#include "setup/window/SetupCommands.h"
#include "setup/window/SetupPages.h"

#include <array>
#include <cstdint>
#include <memory>

namespace qx {

class SelectionState;
class ViewerController;
class ktButton;
class ktCheckbox;
class ktMenu;
class ktTabs;
class ktDevice;
class ktRect;

class SetupMainWindow : public QuendPaneBase {
public:
    // Control ids.
    enum : int32_t {
        kLightAreaTabs = 10301,
        kScenePreviewBox = 10302,
        kMaterialSetUpBox = 10303,
        kPaletteBox = 10304,
        kLightBinMenu = 10305,
        kLightingStyleBinMenu = 10306,
        kObjectStyleBinMenu = 10307,
        kMaterialBinMenu = 10308,
        kObjectAreaTabs = 10406,
        kUndoButton = 11101,
        kRedoButton = 11102,
        kHelpButton = 11103,
        kCancelButton = 11104,
        kOkButton = 11105,
    };
    // Right-area page numbers.
    enum : int32_t {
        kShapePage = 0,
        kMaterialEditPage = 1,
        kObjectStylesPage = 2,
        kImportedObjectPage = 3,
        kLightEditPage = 4,
        kLightingStylesPage = 5,
    };
    // Commands the window sends to the object page.
    static constexpr int32_t kObjectSelectionPopup = 11016;
    static constexpr int32_t kSelectAllValue = 1002;
    static constexpr int32_t kObjectDelete = 11008;
    static constexpr int32_t kBackupSize = 50000;
    static constexpr int32_t kRenderProbeSize = 200000;
    static constexpr int32_t kHelpPicture = 1024;
    static constexpr const char* kBackupFailedText =
        "Not enough memory to save current scene. The Cancel button will be unavailable.";

    // selection: the application's selection state (the object pages follow its current object); may be null.
    // viewer: what the window's viewer is made with (its windows' factory and the answers of the layers above);
    // commands: the import, export and help the keys start (null: none), outliving the window; pages: the factories
    // of its pages (null: every page area empty).
    SetupMainWindow(const ktRect& rect, const char* title, bool dialogFrame, SelectionState* selection = nullptr,
                    const ViewerPorts& viewer = {}, const SetupCommands* commands = nullptr,
                    const SetupPageFactories* pages = nullptr);
    ~SetupMainWindow() override;

    bool onCommand(ktEvent& e) override; // handleEvent
    bool onDraw(ktEvent& e) override;
    bool onDestroy(ktEvent& e) override;
    bool onKeyDown(ktEvent& e) override; // onKey
    bool onMessage(ktEvent& e) override;
    void onIdle() override;
    void showObjectMode() override { showObjectMode(false); }
    void showLightMode() override { showLightMode(false); }
    void showCameraMode() override { showCameraMode(false); }
    virtual void showObjectMode(bool force);
    virtual void showLightMode(bool force);
    virtual void showCameraMode(bool force);
    virtual void backupScene();
    virtual void showPalette(bool show);
    virtual void syncFromScene();
    // At a run's start, once synced: the page the window opens on takes up what it shows, as a tab switch makes it.
    void showCurrentPage();

    void buildBinMenus(ktMenu& menu);
    void showPage(int32_t index, bool force);
    void installScene(int32_t changeKind);
    void testRender();
    void showHelp();
    void restoreOnCancel();
    void refreshLightsTab();
    // Undo and redo of the keys and buttons: a beep when there is no level.
    void undoOnce();
    void redoOnce();

    ViewerController* viewer() const { return viewer_.get(); }
    SetupPage* page(SetupPageSlot slot) const { return pages_[static_cast<size_t>(slot)].get(); }
    // The slots of the pages shown in the two areas (the lower-left one never the palette).
    SetupPageSlot currentLowerSlot() const { return currentLower_; }
    SetupPageSlot currentRightSlot() const { return currentRight_; }
    int32_t objectAreaPage() const { return objectAreaPage_; }
    int32_t lightAreaPage() const { return lightAreaPage_; }
    ktMenu* currentBinMenu() const { return currentBinMenu_; }
    ktMenu* binMenu(int32_t id) const;
    ktTabs* objectAreaTabs() const { return objectAreaTabs_; }
    ktTabs* lightAreaTabs() const { return lightAreaTabs_; }
    ktCheckbox* scenePreviewBox() const { return scenePreviewBox_; }
    ktCheckbox* materialSetUpBox() const { return materialSetUpBox_; }
    ktCheckbox* paletteBox() const { return paletteBox_; }
    ktButton* button(int32_t id) const;
    bool okShowsTest() const { return okShowsTest_; }
    bool accepted() const { return accepted_; }
    // The run ended some other way than its buttons (an error): it counts as Cancel.
    void setAccepted(bool accepted) { accepted_ = accepted; }
    bool hasBackup() const { return cancelBackup_ != nullptr; }
    bool paletteShown() const;
    // Test renders drawn into the viewer, with the size of the last.
    int32_t testRenders() const { return testRenders_; }
    int32_t lastTestWidth() const { return lastTestWidth_; }
    int32_t lastTestHeight() const { return lastTestHeight_; }

private:
    void setPageVisible(SetupPageSlot slot, bool visible);
    void placeLowerPage(SetupPageSlot slot, bool force);
    void viewBoxes(bool scenePreview);
    void sendToPage(SetupPageSlot slot, int32_t id, int32_t value);
    void releaseBackup();
    void keepFixedCameras(SceneX& scene);
    static constexpr const char* kFixedCameras[] = {"dflt_cam", "profile_cam", "lighting_cam"};
    bool ctrlHeld() const;

    SelectionState* selection_ = nullptr;
    const SetupCommands* commands_ = nullptr;
    std::unique_ptr<ViewerController> viewer_;
    // Controls are owned here and deleted before the pages and the viewer.
    std::array<std::unique_ptr<SetupPage>, kSetupPageSlotCount> pages_;
    std::unique_ptr<ktCheckbox> boxes_[3];
    std::unique_ptr<ktTabs> tabs_[2];
    std::unique_ptr<ktMenu> binMenus_[4];
    std::unique_ptr<ktButton> buttons_[5];
    ktCheckbox* scenePreviewBox_ = nullptr;
    ktCheckbox* materialSetUpBox_ = nullptr;
    ktCheckbox* paletteBox_ = nullptr;
    ktTabs* objectAreaTabs_ = nullptr;
    ktTabs* lightAreaTabs_ = nullptr;
    SetupPageSlot currentLower_ = SetupPageSlot::kCameraPresets;
    SetupPageSlot currentRight_ = SetupPageSlot::kShape;
    int32_t objectAreaPage_ = 0;
    int32_t lightAreaPage_ = 4;
    ktMenu* currentBinMenu_ = nullptr;
    bool paletteVisible_ = false;
    bool okShowsTest_ = false;
    HostHandle cancelBackup_ = nullptr;
    // The fixed cameras as the backup holds them: reading a project back sets them to their fixed views and the
    // viewers' aspect, so Cancel gives them back their values from before the run.
    std::unique_ptr<SceneX> cancelCameras_;
    bool accepted_ = false;
    int32_t testRenders_ = 0;
    int32_t lastTestWidth_ = 0;
    int32_t lastTestHeight_ = 0;
};

// The frame one pixel outside a viewer, black with a grey shadow to the right and below; the Set-Up window and the
// effect-controls panel draw their viewers' frames alike.
void drawViewerFrame(ktDevice& device, const ktRect& frame);

} // namespace qx
