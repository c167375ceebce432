// QuendPrefsDialog: the modal "User Preferences" window. Every change of a control goes at once into the current
// application's preferences and, where a preference drives a live object, into that object too (the project
// document's renderer, the undo history, the default hard-shading angle of new objects). There is no Cancel: "OK"
// closes the window and keeps what was changed. Two "Save" buttons make the edited material, or the material and the
// current object style, the defaults of the start-up file; "Restore" puts the factory settings back and writes it.
//
//     showPreferencesDialog(links);   // what the object page's "User Prefs" does: made, run modally, deleted
//
//     QuendPrefsDialog dialog(ktRect(0, 0, 370, 490), "User Preferences");   // shown, centred
//     runModal(dialog.handle());
//
// The dialog owns its controls; it keeps no copy of the preferences.
#pragma once

#include "kt/controls/ktButton.h"
#include "kt/controls/ktCheckbox.h"
#include "kt/controls/ktEditField.h"
#include "kt/controls/ktMenu.h"
#include "kt/window/ktWindow.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

class PageLinks;

class QuendPrefsDialog : public ktWindow {
public:
    static constexpr int32_t kWidth = 370;
    static constexpr int32_t kHeight = 490;
    static constexpr const char* kTitle = "User Preferences";
    // The undo depths the dialog accepts.
    static constexpr int32_t kMaxUndos = 49;
    // The set numbers the set-number popup offers.
    static constexpr int32_t kMaxDefaultGroup = 8;
    // The anti-aliasing level "Restore" gives the renderer: a 3 x 3 grid with the 0.6 filter.
    static constexpr int32_t kFactoryAntiAliasLevel = 7;

    enum ControlId : int32_t {
        kOk = 1,
        kSetNumber = 2,
        kShadow = 3,
        kSaveFormat = 4,
        kSaveMaterial = 5,
        kSaveAll = 6,
        kRestore = 7,
        kOffsetX = 8,
        kOffsetY = 9,
        kOffsetZ = 10,
        kGround = 11,
        kGroundOffset = 12,
        kUndos = 13,
        kAdvancedLighting = 14,
        kHideRenderWindows = 15,
        kTexturesEcw = 16,
        kTexturesComp = 17,
        kTexturesSetup = 18,
        kHardShading = 19,
    };

    QuendPrefsDialog(const ktRect& rect, const char* title);
    ~QuendPrefsDialog() override;

    void typeName(char* buffer) const override;
    bool onCommand(ktEvent& e) override { return handleEvent(&e); }

    virtual bool handleEvent(ktEvent* e);
    virtual void restoreFactorySettings();

    ktMenu* setNumberPopup() const { return setNumber_.get(); }
    ktMenu* shadowPopup() const { return shadow_.get(); }
    ktMenu* saveFormatPopup() const { return saveFormat_.get(); }
    ktEditField* offsetField(int32_t axis) const { return offset_[axis].get(); }
    ktEditField* hardShadingField() const { return hardShading_.get(); }
    ktEditField* undoField() const { return undos_.get(); }
    ktEditField* groundOffsetField() const { return groundOffset_.get(); }
    ktCheckbox* groundBox() const { return ground_.get(); }
    ktCheckbox* advancedLightingBox() const { return advancedLighting_.get(); }
    ktCheckbox* hideRenderWindowsBox() const { return hideRenderWindows_.get(); }
    ktCheckbox* texturesSetupBox() const { return texturesSetup_.get(); }
    ktCheckbox* texturesEcwBox() const { return texturesEcw_.get(); }
    ktCheckbox* texturesCompBox() const { return texturesComp_.get(); }
    ktButton* button(int32_t id) const;

    // The popup index that shows a default set number: numbers a project brought from outside 0 .. 8 are shown as
    // the nearest one the popup has.
    static int32_t setNumberIndex(int32_t defaultGroup);
    // The shadow popup's index for a shadow-map size: the first item at least that large, else the first item.
    static int32_t shadowIndex(int32_t shadowQuality);

private:
    void caption(int32_t left, int32_t top, int32_t width, int32_t height, const char* text, int32_t fontStyle);
    void separator(int32_t top);
    void showSaveMode(uint8_t mode);
    void applyGround();
    void applyOffsets(int32_t changedAxis);

    std::unique_ptr<ktMenu> setNumber_;
    std::unique_ptr<ktMenu> shadow_;
    std::unique_ptr<ktEditField> offset_[3];
    std::unique_ptr<ktEditField> hardShading_;
    std::unique_ptr<ktMenu> saveFormat_;
    std::unique_ptr<ktEditField> undos_;
    std::unique_ptr<ktCheckbox> ground_;
    std::unique_ptr<ktEditField> groundOffset_;
    std::unique_ptr<ktCheckbox> advancedLighting_;
    std::unique_ptr<ktCheckbox> hideRenderWindows_;
    std::unique_ptr<ktCheckbox> texturesSetup_;
    std::unique_ptr<ktCheckbox> texturesEcw_;
    std::unique_ptr<ktCheckbox> texturesComp_;
    std::unique_ptr<ktButton> saveMaterial_;
    std::unique_ptr<ktButton> saveAll_;
    std::unique_ptr<ktButton> restore_;
    std::unique_ptr<ktButton> ok_;
    // Labels and separator lines, in creation order.
    std::vector<std::unique_ptr<ktWindow>> decorations_;
};

// The object page's "User Prefs": the dialog of 370 x 490 at (0, 0) runs in the modal loop and is deleted, then the
// page's links redraw the viewer.
void showPreferencesDialog(PageLinks& links);

} // namespace qx
