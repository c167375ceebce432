#include "setup/pages/PageLinks.h"

#include "setup/objects/ModelCommands.h"
#include "setup/objects/ObjectCreation.h"
#include "setup/viewer/ViewerController.h"

namespace qx {

namespace {

// The text of a text object made from the Object menu.
constexpr const char* kNewTextObjectText = "Quend Text";

PageLinks*& installedLinks() {
    static PageLinks* links = nullptr;
    return links;
}

PageLinks& standIn() {
    static PageLinks links;
    return links;
}

} // namespace

void PageLinks::openIllustratorFile(bool recordUndo, bool layerCycle) {
    if (SelectionState* state = selection()) (void)qx::openIllustratorFile(*state, recordUndo, layerCycle);
}

void PageLinks::createTextObject() {
    if (SelectionState* state = selection()) (void)qx::createTextObject(*state, kNewTextObjectText);
}

void PageLinks::importModel() {
    if (SelectionState* state = selection()) (void)qx::importModel(*state, nullptr, nullptr, nullptr);
}

void PageLinks::exportModel() {
    if (SelectionState* state = selection()) (void)qx::exportModel(*state);
}

void PageLinks::requestViewerRedraw() {
    if (ViewerController* controller = currentViewerController()) controller->requestRedraw();
}

PageLinks& pageLinks() {
    PageLinks* links = installedLinks();
    return links != nullptr ? *links : standIn();
}

void setPageLinks(PageLinks* links) {
    installedLinks() = links;
    if (links == nullptr) standIn().showObjectAreaPage(PageLinks::kShapePage);
}

} // namespace qx
