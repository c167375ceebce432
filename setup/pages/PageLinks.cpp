#include "setup/pages/PageLinks.h"

#include "setup/viewer/ViewerController.h"

namespace qx {

namespace {

PageLinks*& installedLinks() {
    static PageLinks* links = nullptr;
    return links;
}

PageLinks& standIn() {
    static PageLinks links;
    return links;
}

} // namespace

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
