// ObjectStatsPanel: the file panel at the top of the shape tab and the imported-object tab: the first selected
// object's name, which the user can edit, the name of the file the current object was made from, and the buttons
// "Stats" (the statistics and meshing window), "Reload" (the selected objects read again from their files) and
// "Replace" (another source file for the current object).
//
//     auto* panel = new ObjectStatsPanel(tab);   // at 1, 30, 156 x 60 of the tab; or (rect, tab) elsewhere
//     panel->showObject(current);                // null: names emptied, buttons disabled
//
// A text object shows neither the file row nor "Reload" and "Replace"; an extruded object without a face shows the
// file row only; Illustrator, layer-cycling and imported objects show everything. The panel owns its field and
// buttons; the tab base owns the two labels and the rule.
#pragma once

#include "setup/subpanels/ObjectSubPanel.h"

#include <memory>

namespace qx {

class ktButton;
class ktCaption;
class ktEditField;
class ktFill;

class ObjectStatsPanel : public ObjectSubPanel {
public:
    static constexpr int32_t kStatsButton = 11150, kReloadButton = 11151, kReplaceButton = 11152, kNameField = 11153;
    // Where both object tabs place the panel.
    static constexpr int32_t kLeft = 1, kTop = 30, kWidth = 156, kHeight = 60;
    // The statistics window the "Stats" button opens.
    static constexpr int32_t kStatsWidth = 356, kStatsHeight = 217;

    // At the standard place of the object tabs.
    // services: not owned; null uses the panel's own plain instance, which answers no selection.
    explicit ObjectStatsPanel(ktWindow* parent, ObjectPanelServices* services = nullptr);
    ObjectStatsPanel(const ktRect& rect, ktWindow* parent, ObjectPanelServices* services = nullptr);
    ~ObjectStatsPanel() override;

    bool onCommand(ktEvent& e) override;
    void showObject(SceneMember* object) override;
    void loadFromProfile(Profile* profile) override;
    void enableControls(bool on) override;

    ktEditField* nameField() const { return nameField_.get(); }
    ktButton* statsButton() const { return statsButton_.get(); }
    ktButton* reloadButton() const { return reloadButton_.get(); }
    ktButton* replaceButton() const { return replaceButton_.get(); }
    ktCaption* fileNameCaption() const { return fileNameCaption_; }
    ktCaption* fileLabel() const { return fileLabel_; }
    ktFill* fileRule() const { return fileRule_; }

private:
    void openStats();
    void reload();
    void replace();
    void rename();

    std::unique_ptr<ktEditField> nameField_;
    std::unique_ptr<ktButton> statsButton_;
    std::unique_ptr<ktButton> reloadButton_;
    std::unique_ptr<ktButton> replaceButton_;
    ktCaption* fileNameCaption_ = nullptr;
    ktCaption* fileLabel_ = nullptr;
    ktFill* fileRule_ = nullptr;
};

} // namespace qx
