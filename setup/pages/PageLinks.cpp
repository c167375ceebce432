#include "setup/pages/PageLinks.h"

#include "setup/objects/ModelCommands.h"
#include "setup/objects/ObjectCreation.h"
#include "setup/viewer/ViewerController.h"

namespace qx {

namespace {

// The text of a text object made from the Object menu.
constexpr const char* kNewTextObjectText = "Quend Text";

} // namespace

void PageLinks::openIllustratorFile(bool recordUndo, bool layerCycle) {
    // The command's own messages are all a person is told.
    if (SelectionState* state = selection()) (void)qx::openIllustratorFile(*state, recordUndo, layerCycle);
}

void PageLinks::createTextObject() {
    // The command's own messages are all a person is told.
    if (SelectionState* state = selection()) (void)qx::createTextObject(*state, kNewTextObjectText);
}

void PageLinks::importModel() {
    // The command's own messages are all a person is told.
    if (SelectionState* state = selection()) (void)qx::importModel(*state, nullptr, nullptr, nullptr);
}

void PageLinks::exportModel() {
    // The command's own messages are all a person is told.
    if (SelectionState* state = selection()) (void)qx::exportModel(*state);
}

void PageLinks::requestViewerRedraw() {
    if (ViewerController* controller = currentViewerController()) controller->requestRedraw();
}

} // namespace qx
