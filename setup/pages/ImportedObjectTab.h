// ImportedObjectTab: page 3 of the Set-Up main window's right-hand area, what the window shows for an imported
// polygon model: a title and the file panel with the model's file name and its "Stats", "Reload" and "Replace"
// buttons. Imported models have no edge, part or faceting settings. The shape page decides when this page shows and
// hands the current model to its file panel.
//
//     auto* imported = new ImportedObjectTab(ktRect(...), mainWindow);   // created with its window
//     imported->statsPanel()->showObject(model);
//
// The page owns its file panel; the title and the fills belong to the page base.
#pragma once

#include "setup/bases/QuendTabBase.h"
#include "setup/pages/ObjectPanelSlots.h"

#include <memory>

namespace qx {

class ktCaption;

class ImportedObjectTab : public QuendTabBase {
public:
    // panels: what makes its file panel (null: the real one), used only while the page is made.
    ImportedObjectTab(const ktRect& rect, ktWindow* parent, ObjectPanelMaker* panels = nullptr);
    // At the right-hand pages' place of the main window, where the shape page lies.
    explicit ImportedObjectTab(ktWindow* parent, ObjectPanelMaker* panels = nullptr);
    ~ImportedObjectTab() override;

    ObjectPanel* statsPanel() const { return statsPanel_.get(); }
    ktCaption* titleCaption() const { return titleCaption_; }

private:
    std::unique_ptr<ObjectPanel> statsPanel_;
    ktCaption* titleCaption_ = nullptr;
};

} // namespace qx
