// ShapeTab: page 0 of the Set-Up main window's right-hand area, the settings of the current vector-shape object and
// of every other selected extruded object: the file panel, the layer-cycling or text sub-panel of that face, the
// outside and hole edge profiles with their scale, offset, depth and spike settings, the parts that are built, and
// the flattening steps of draft and best quality. Every control change is one command of the selection state (one
// undo level for all selected objects) followed by one viewer redraw. For an imported model the page hands over to
// the imported object page by switching the area's page, and back for an extruded object.
//
//     auto* shape = new ShapeTab(ktRect(...), mainWindow);   // created with its window
//     shape->loadFromObject();                               // after every update of the selection state
//
// The page owns its controls, sub-panels and the edge menus' submenus; captions and fills belong to the page base.
// The selection state, the object area and the viewer are reached through the page links it is given.
#pragma once

#include "kt/controls/ktCheckbox.h"
#include "kt/controls/ktMenu.h"
#include "kt/controls/ktSlider.h"
#include "setup/bases/QuendTabBase.h"
#include "setup/pages/ObjectPanelSlots.h"
#include "setup/pages/PageLinks.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

class Profile;

class ShapeTab : public QuendTabBase {
public:
    enum ControlId : int32_t {
        kFrontBox = 11106,
        kBackBox = 11107,
        kOutsideBox = 11108,
        kHoleBox = 11109,
        kOffsetSlider = 11110,
        kOutsideScaleSlider = 11111,
        kHoleScaleSlider = 11112,
        kDepthSlider = 11113,
        kSpikeSlider = 11114,
        kDraftSlider = 11115,
        kBestSlider = 11116,
        kOutsideEdgeMenu = 11117,
        kHoleEdgeMenu = 11118,
        kSameProfileBox = 11119,
        kSameScaleBox = 11120,
        kSameMaterialBox = 11121,
    };
    // Edge menu values: custom edge i has i + 1; the library entries run from kFirstLibraryValue in menu order.
    static constexpr int32_t kReloadCustomEdgesValue = 10000;
    static constexpr int32_t kCustomSeparatorValue = -1;
    static constexpr int32_t kFirstLibraryValue = 1000;

    // Where the Set-Up main window places its right-hand pages.
    static constexpr int32_t kLeft = 323, kTop = 21, kWidth = 316, kHeight = 414;

    // panels: what makes its sub-panels (null: the real ones), used only while the page is made; links: the selection
    // state, object area and viewer (null: a stand-in), outliving the page.
    ShapeTab(const ktRect& rect, ktWindow* parent, ObjectPanelMaker* panels = nullptr, PageLinks* links = nullptr);
    // At the right-hand pages' place of the main window.
    explicit ShapeTab(ktWindow* parent, ObjectPanelMaker* panels = nullptr, PageLinks* links = nullptr);
    ~ShapeTab() override;

    bool onCommand(ktEvent& e) override { return handleEvent(e); }

    virtual void loadFromObject();
    virtual bool handleEvent(ktEvent& e);
    virtual ktMenu* buildEdgeMenu(ktMenu* menu);
    virtual void reloadCustomEdges();
    virtual void enableControls(bool on);
    virtual void loadParts();
    virtual void loadValues();

    ktCaption* titleCaption() const { return titleCaption_; }
    ObjectPanel* statsPanel() const { return statsPanel_.get(); }
    ObjectPanel* cyclePanel() const { return cyclePanel_.get(); }
    ObjectPanel* textPanel() const { return textPanel_.get(); }
    ObjectPanel* subPanel() const { return subPanel_; }
    ktMenu* outsideEdgeMenu() const { return outside_.menu.get(); }
    ktMenu* holeEdgeMenu() const { return hole_.menu.get(); }
    ktCheckbox* sameProfileBox() const { return sameProfileBox_.get(); }
    ktCheckbox* sameMaterialBox() const { return sameMaterialBox_.get(); }
    ktCheckbox* sameScaleBox() const { return sameScaleBox_.get(); }
    ktCheckbox* partBox(int32_t id) const;
    ktSlider* slider(int32_t id) const;

    // The edge menu's text for a profile name: the menu name of a library profile, else empty.
    static const char* menuNameOfProfile(const char* profileName);

private:
    // What the page reaches outside itself: the links it was given, else its own stand-in.
    SelectionState* selection() const { return links_->selection(); }
    PageLinks ownLinks_;
    PageLinks* links_ = &ownLinks_;
    struct EdgeMenu {
        std::unique_ptr<ktMenu> menu;
        // The submenus the menu shows; a menu never owns its submenus.
        std::vector<std::unique_ptr<ktMenu>> submenus;
    };

    EdgeMenu& edgeMenuOf(ktMenu* menu);
    // The menu shows the profile named name: its item when one has the text, else name as a fixed title.
    void showProfileName(ktMenu& menu, const char* name);
    // The hole menu shows the outside profile: its menu name for a library profile, else the profile's own name.
    void showOutsideOnHoleMenu();
    void chooseEdge(ktMenu& menu, int32_t value);
    void showHoleScaleFromOutside();

    ktCaption* titleCaption_ = nullptr;
    std::unique_ptr<ObjectPanel> statsPanel_;
    std::unique_ptr<ObjectPanel> cyclePanel_;
    std::unique_ptr<ObjectPanel> textPanel_;
    ObjectPanel* subPanel_ = nullptr;
    EdgeMenu outside_;
    EdgeMenu hole_;
    std::unique_ptr<ktCheckbox> sameProfileBox_;
    std::unique_ptr<ktCheckbox> sameMaterialBox_;
    std::unique_ptr<ktCheckbox> sameScaleBox_;
    std::unique_ptr<ktCheckbox> frontBox_;
    std::unique_ptr<ktCheckbox> backBox_;
    std::unique_ptr<ktCheckbox> outsideBox_;
    std::unique_ptr<ktCheckbox> holeBox_;
    std::unique_ptr<ktSlider> offsetSlider_;
    std::unique_ptr<ktSlider> outsideScaleSlider_;
    std::unique_ptr<ktSlider> holeScaleSlider_;
    std::unique_ptr<ktSlider> depthSlider_;
    std::unique_ptr<ktSlider> spikeSlider_;
    std::unique_ptr<ktSlider> draftSlider_;
    std::unique_ptr<ktSlider> bestSlider_;
};

} // namespace qx
