// ObjectTab: the page of object commands in the lower-left area of the Set-Up main window, shown in OBJECT mode:
// the "Object" menu (create, import, export), the scene commands "User Prefs", "Clear Objects" and "Clear Scene",
// the commands on the selected objects, the selection popup with its marks, the set popup and the boxes "Make
// Invisible" and "Drag Using Object's Axes". The commands are the selection state's and the project document's;
// the page only wires them to its controls and keeps no state beyond them.
//
//     auto* page = new ObjectTab(ktRect(8, 256, 8 + 304, 256 + 137), mainWindow);  // created, visible
//     page->hide();                                 // the main window shows it in OBJECT mode
//     page->fillSelectionMenu();                    // after the scene's objects changed
//     page->enableForSelection();                   // after every update of the selection state
//
// The page owns its controls; its two fills belong to the page base. The selection state comes from the page links it
// is given.
#pragma once

#include "setup/bases/QuendTabBase.h"
#include "setup/pages/PageLinks.h"

#include "kt/controls/ktButton.h"
#include "kt/controls/ktCheckbox.h"
#include "kt/controls/ktMenu.h"

#include <cstdint>
#include <memory>

namespace qx {

class ObjectTab : public QuendTabBase {
public:
    enum ControlId : int32_t {
        kUserPrefs = 11001,
        kClearScene = 11002,
        kClearObjects = 11003,
        kReset = 11005,
        kDuplicate = 11006,
        kMoveToCenter = 11007,
        kDelete = 11008,
        kObjectMenu = 11009,
        kSelectionPopup = 11016,
        kSetPopup = 11017,
        kMakeInvisible = 11018,
        kObjectAxes = 11019,
    };
    // The Object menu's item values (11012, a text object, is carried by no item of either Object menu).
    enum ObjectMenuValue : int32_t {
        kCreateVectorShape = 11010,
        kCreateLayerCycle = 11011,
        kCreateText = 11012,
        kImportModel = 11013,
        kExportModel = 11014,
    };
    // The selection popup's fixed items.
    enum SelectionValue : int32_t { kNoneSelected = 1001, kSelectAll = 1002, kSelectInvisible = 1003 };

    // Where the Set-Up main window places its lower-left pages.
    static constexpr int32_t kLeft = 8, kTop = 256, kWidth = 304, kHeight = 137;

    // links: the selection state, object area, viewer and Object menu commands (null: a stand-in), outliving the page.
    ObjectTab(const ktRect& rect, ktWindow* parent, PageLinks* links = nullptr);
    // At the lower-left pages' place of the main window.
    explicit ObjectTab(ktWindow* parent, PageLinks* links = nullptr);
    ~ObjectTab() override;

    bool onCommand(ktEvent& e) override { return handleEvent(e); }
    bool onDraw(ktEvent& e) override { return draw(e); }

    virtual bool handleEvent(ktEvent& e);
    // A command the main window or the panel hands on, as if the control of id had sent value (Shift as given):
    // 11016 and 11008 from the keys, the panel's Object menu as kObjectMenu.
    void runCommand(int32_t id, int32_t value, bool shift = false);
    virtual bool draw(ktEvent& e);
    virtual void fillSelectionMenu();
    virtual void enableForSelection();
    virtual bool objectAxesChecked();
    virtual void createFromMenu(ktEvent& e);
    virtual void syncSelectionPopup();
    virtual void syncCheckBoxes();

    // Fills a menu with the Object menu's items (the panel's Object menu holds the same).
    static void fillObjectMenu(ktMenu& menu);

    ktMenu* objectMenu() const { return objectMenu_.get(); }
    ktButton* clearSceneButton() const { return clearSceneButton_.get(); }
    ktMenu* selectionPopup() const { return selectionPopup_.get(); }
    ktMenu* setPopup() const { return setPopup_.get(); }
    ktCheckbox* makeInvisibleBox() const { return makeInvisibleBox_.get(); }
    ktCheckbox* objectAxesBox() const { return objectAxesBox_.get(); }
    ktButton* resetButton() const { return resetButton_.get(); }
    ktButton* duplicateButton() const { return duplicateButton_.get(); }
    ktButton* deleteButton() const { return deleteButton_.get(); }
    ktButton* moveToCenterButton() const { return moveToCenterButton_.get(); }

private:
    // What the page reaches outside itself: the links it was given, else its own stand-in.
    SelectionState* selection() const { return links_->selection(); }
    PageLinks ownLinks_;
    PageLinks* links_ = &ownLinks_;
    void showCurrentSet();
    void redrawMainWindow();

    std::unique_ptr<ktMenu> objectMenu_;
    std::unique_ptr<ktButton> userPrefsButton_;
    std::unique_ptr<ktButton> clearSceneButton_;
    std::unique_ptr<ktButton> clearObjectsButton_;
    std::unique_ptr<ktMenu> selectionPopup_;
    std::unique_ptr<ktMenu> setPopup_;
    std::unique_ptr<ktCheckbox> makeInvisibleBox_;
    std::unique_ptr<ktCheckbox> objectAxesBox_;
    std::unique_ptr<ktButton> resetButton_;
    std::unique_ptr<ktButton> duplicateButton_;
    std::unique_ptr<ktButton> deleteButton_;
    std::unique_ptr<ktButton> moveToCenterButton_;
};

} // namespace qx
