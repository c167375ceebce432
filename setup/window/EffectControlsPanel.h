// EffectControlsPanel: the "Scene Preview" panel in the host's effect controls, a windowless pane living inside the
// window the host gives its custom interface. A small copy of the Set-Up viewer (its own camera, lights and
// selection on the same scene) with the controls needed to animate from the host's timeline: the Object and
// "Views..." menus, a set popup and a light popup sharing one place, help, update-camera, update-lights and
// open-Set-Up buttons.
//
//     auto panel = std::make_unique<EffectControlsPanel>(ktRect(0, 0, 319, 260), nullptr, setupWindow, 8);
//     panel->attach(hostWindow, frameLeft, frameTop);
//     panel->setPaintDC(dc);  panel->show();  panel->drawNow(true);
//
// The panel owns every child it makes, the viewer included.
#pragma once

#include "setup/bases/QuendPaneBase.h"
#include "setup/viewer/ViewerParts.h"
#include "setup/window/SetupCommands.h"

#include <cstdint>
#include <memory>

namespace qx {

class SetupMainWindow;
class ViewerController;
class ktMenu;
class ktPictureButton;

class EffectControlsPanel : public QuendPaneBase {
public:
    enum : int32_t {
        kObjectMenu = 12001,
        kViewsMenu = 12002,
        kSetPopup = 12003,
        kLightPopup = 12004,
        kHelpButton = 12005,
        kUpdateCameraButton = 12006,
        kUpdateLightsButton = 12007,
        kOpenSetUpButton = 12008,
    };
    static constexpr int32_t kRecenterPivot = 17;
    static constexpr int32_t kHelpPicture = 1025;
    static constexpr int32_t kWidth = 319;
    static constexpr int32_t kHeight = 260;

    // setupWindow: the instance's Set-Up window, whose pages the Object and Views menus reach (may be null);
    // setCount: the transform sets the parameters declare (8 on current hosts, 3 before); viewer: what the panel's
    // viewer is made with; commands: the help and the Views menu's filling (null: none), outliving the panel.
    EffectControlsPanel(const ktRect& rect, ktWindow* parent, SetupMainWindow* setupWindow, int32_t setCount,
                        const ViewerPorts& viewer = {}, const SetupCommands* commands = nullptr);
    ~EffectControlsPanel() override;

    bool onCommand(ktEvent& e) override; // handleEvent
    bool onDraw(ktEvent& e) override;
    bool onDestroy(ktEvent& e) override;
    bool onKeyDown(ktEvent& e) override;
    void showObjectMode() override { showObjectMode(false); }
    void showLightMode() override { showLightMode(false); }
    void showCameraMode() override { showCameraMode(false); }
    virtual void showObjectMode(bool force);
    virtual void showLightMode(bool force);
    virtual void showCameraMode(bool force);
    virtual void refillViewsMenu();

    void enableCameraControls(bool allowed);
    void enableLightControls(bool allowed);
    void refresh();
    void selectSet(int32_t n);

    ViewerController* viewer() const { return viewer_.get(); }
    ktMenu* menu(int32_t id) const;
    ktPictureButton* pictureButton(int32_t id) const;
    ktMenu* shownPopup() const { return shownPopup_; }
    int32_t currentSet() const { return currentSet_; }

private:
    void showPopup(ktMenu* wanted, bool force);

    SetupMainWindow* setupWindow_ = nullptr;
    const SetupCommands* commands_ = nullptr;
    std::unique_ptr<ViewerController> viewer_;
    std::unique_ptr<ktMenu> menus_[4];
    std::unique_ptr<ktPictureButton> buttons_[4];
    ktMenu* shownPopup_ = nullptr;
    int32_t currentSet_ = 0;
};

} // namespace qx
