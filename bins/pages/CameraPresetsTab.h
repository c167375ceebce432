// CameraPresetsTab: the lower-left page the Set-Up window shows in camera mode. It turns its controls into calls on
// the application's camera view list (standard and saved views, fits, lens presets, free focal lengths, "Save
// View...") and on the project document's render view (render method, anti-aliasing level, alpha channel,
// background colour), and asks the viewer to redraw after every event. None of the render settings records an undo
// level; the camera commands do.
//
//     CameraPresetsTab* tab = new CameraPresetsTab(rect, mainWindow);   // registers itself with the view list
//     tab->updateFromScene();             // each time the camera-mode pages are shown
//     tab->showLens("#85");               // the lens menu shows "85 mm"
//
// The tab owns its controls; the base owns the labels and the rule. The camera can change behind the tab: it learns
// of it only through updateFromScene, showLens and resetMenus.
#pragma once

#include "bins/CameraViewList.h"
#include "setup/bases/QuendTabBase.h"

#include <cstdint>
#include <memory>

namespace qx {

class CameraBase;
class ktCheckbox;
class ktColorControl;
class ktMenu;

class CameraPresetsTab : public QuendTabBase, public CameraViewPages {
public:
    // Control ids.
    static constexpr int32_t kLensMenuId = 10502, kViewsMenuId = 10511, kRenderMethodId = 10524, kAntiAliasId = 10525,
                             kBackgroundId = 10542, kAlphaBoxId = 10544;
    // Lens menu values: the seven presets from 10503 (orthographic) on, then "Other...".
    static constexpr int32_t kOrthographicItem = 10503, kLastLensPresetItem = 10509, kOtherLensItem = 10510;
    // The lens menu's items: "Orthographic" at 0, a separator, the six focal lengths from 2, "Other..." at 8.
    static constexpr int32_t kNormalLensIndex = 4, kOtherLensIndex = 8;
    // The "Save View..." prompts.
    static constexpr const char* kViewNamePrompt = "Please name this view:";
    static constexpr const char* kReplaceViewQuestion = "That name is in use. Do you want to replace this view?";
    static constexpr const char* kRefusedViewName = "A view name cannot begin with \"|\" or end with \"\\\".";

    CameraPresetsTab(const ktRect& rect, ktWindow* parent);
    ~CameraPresetsTab() override;

    bool onCommand(ktEvent& e) override;
    bool onDraw(ktEvent& e) override;

    void resetMenus() override;
    void setBackgroundColor(const ColorRGBA& colour) override;
    virtual void onViewsMenu(ktEvent& e);
    virtual void refillViewsMenu();
    virtual void updateFromScene();
    void showLens(const char* lensType) override;
    // The lens the camera has: its lens name, unless its projection or focal length tell another lens (scene text
    // can pair a preset's name with any length), when the menu shows the length itself.
    void showCameraLens(const CameraBase& camera);
    virtual void onLensMenu(ktEvent& e);
    virtual void saveView();
    static constexpr const char* kLensDialogTitle = "Lens";

    // "Other...": the focal-length dialog; true when a length was accepted and applied.
    bool askLensLength();
    // The name typed for a new view into buffer (256 bytes); false when cancelled or empty.
    bool askViewName(char* buffer);

    ktMenu* viewsMenu() const { return viewsMenu_.get(); }
    ktMenu* lensMenu() const { return lensMenu_.get(); }
    ktMenu* renderMethodMenu() const { return renderMethodMenu_.get(); }
    ktMenu* antiAliasMenu() const { return antiAliasMenu_.get(); }
    ktCheckbox* alphaBox() const { return alphaBox_.get(); }
    ktColorControl* backgroundColorControl() const { return backgroundColorControl_.get(); }

private:
    std::unique_ptr<ktMenu> viewsMenu_;
    std::unique_ptr<ktMenu> lensMenu_;
    std::unique_ptr<ktMenu> renderMethodMenu_;
    std::unique_ptr<ktMenu> antiAliasMenu_;
    std::unique_ptr<ktCheckbox> alphaBox_;
    std::unique_ptr<ktColorControl> backgroundColorControl_;
};

// The lens menu's index for a lens name that is not "#" and a length: 0 for "0" or a name without a number, n + 1
// for the presets and "Other..." for a number no item stands for.
int32_t lensMenuIndexForName(const char* lensType);

} // namespace qx
