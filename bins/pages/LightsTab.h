// LightsTab: the page the Set-Up window shows in light mode. The user picks one light of the current scene in its
// pop-up (bold: casts shadows, italic: off), switches it on or off, switches the shadows of every render off and on,
// and turns the picked light in the lighting preview. Picking a light also loads it into the light editor and points
// the viewer's light manipulator at it.
//
//     LightsTab* tab = new LightsTab(rect, mainWindow);
//     tab->fillLightMenu();      // after the scene's set of lights changed (a scene loaded, a lighting style applied)
//     tab->selectLight(2);
//
// The tab owns its controls and the preview; the picked light belongs to the scene. A scene without lights leaves the
// page with its controls disabled; a scene with one light picks that one.
#pragma once

#include "bins/LightPages.h"
#include "setup/bases/QuendTabBase.h"

#include <cstdint>
#include <memory>

namespace qx {

class ktCheckbox;
class ktMenu;
class LightX;
class QuendLightingViewer;
class ApplicationPort;

class LightsTab : public QuendTabBase, public LightsTabPage {
public:
    static constexpr int32_t kOnBoxId = 10602, kShadowsBoxId = 10603, kLightMenuId = 10604;
    // Item i of the pop-up carries this value plus i.
    static constexpr int32_t kFirstLightValue = 10605;
    static constexpr const char* kAmbientName = "Ambient";

    LightsTab(const ktRect& rect, ktWindow* parent);
    ~LightsTab() override;

    bool onCommand(ktEvent& e) override;
    bool onDraw(ktEvent& e) override;

    // Rebuilds the page from the current scene's lights and picks the first light after "Ambient" (or the only one).
    void fillLightMenu() override;
    // The light at position index becomes the picked one (an index past the list picks the last light, a negative
    // one the first); with no light at all the page shows nothing and its controls are disabled.
    void selectLight(int32_t index) override;
    void refreshPreview() override;
    void resetShadows();
    // The styles of the pop-up's items from the lights again (bold: casts shadows; italic: off).
    void restyleItems() override;
    // The pop-up item of the picked light shows the light's name again.
    void renameCurrentItem(const char* name) override;

    LightX* currentLight() const override { return currentLight_; }
    int32_t currentIndex() const { return currentIndex_; }
    ktMenu* lightMenu() const { return lightMenu_.get(); }
    ktCheckbox* onBox() const { return onBox_.get(); }
    ktCheckbox* shadowsBox() const { return shadowsBox_.get(); }
    QuendLightingViewer* preview() const override { return preview_.get(); }

private:
    LightX* currentLight_ = nullptr;
    int32_t currentIndex_ = 0;
    std::unique_ptr<ktMenu> lightMenu_;
    std::unique_ptr<ktCheckbox> onBox_;
    std::unique_ptr<ktCheckbox> shadowsBox_;
    std::unique_ptr<QuendLightingViewer> preview_;
    const ApplicationPort* application_ = nullptr;
};

} // namespace qx
