// PageLinks: what the object pages (object tab, shape tab, imported object tab) and the preferences dialog reach
// outside themselves: the application's selection state, the main window's right-hand object area, the current
// viewer's redraw and the commands of the "Object" menu that create, import and export objects. The module hands its
// own to the pages it makes; the stand-in (a page given none keeps one) has no selection state (the pages' commands
// then change nothing), keeps the object area's page in a field and redraws the current viewer controller when there
// is one.
//
//     class WindowLinks : public PageLinks { SelectionState* selection() override { ... } ... };
//     ObjectTab page(rect, parent, &links);   // not owned; outlives the page
//     links.requestViewerRedraw();
#pragma once

#include <cstdint>

namespace qx {

class ImportedObjectTab;
class SelectionState;

class PageLinks {
public:
    // The pages of the main window's right-hand object area that the shape page switches between.
    static constexpr int32_t kShapePage = 0;
    static constexpr int32_t kImportedPage = 3;
    // The main window's command that shows an object area page (the page in the value).
    static constexpr int32_t kShowObjectPageCommand = 10406;

    virtual ~PageLinks() = default;

    // The current application's selection state, or null.
    virtual SelectionState* selection() { return nullptr; }

    // The current viewer redraws (ViewerController::requestRedraw).
    virtual void requestViewerRedraw();

    // The page the main window's object area shows, and the command 10406 that shows another.
    virtual int32_t objectAreaPage() { return areaPage_; }
    virtual void showObjectAreaPage(int32_t page) { areaPage_ = page; }
    // The imported object page whose stats panel is given an imported model, or null.
    virtual ImportedObjectTab* importedObjectTab() { return nullptr; }

    // The "Object" menu's commands on selection(): vector shape objects or one layer-cycling object from an
    // Illustrator file, a text object reading "Quend Text", a model import and the export of the selected objects.
    // Each reports its own failures; without a selection state they do nothing.
    virtual void openIllustratorFile(bool recordUndo, bool layerCycle);
    virtual void createTextObject();
    virtual void importModel();
    virtual void exportModel();

private:
    int32_t areaPage_ = kShapePage;
};

} // namespace qx
