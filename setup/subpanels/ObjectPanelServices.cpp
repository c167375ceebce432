/*
 * Default answers for the object panels: each file command fetches selection() when called and
 * runs the free function of the same name on it, or returns kCodeNoCurrentObject without a state.
 */
#include "setup/subpanels/ObjectPanelServices.h"

#include "scene/ports/ApplicationPort.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/objects/ObjectCreation.h"

namespace qx {

int32_t ObjectPanelServices::reloadObjects() {
    SelectionState* state = selection();
    // The qx:: is needed: inside the class the plain name finds this member and hides the free
    // function.
    return state != nullptr ? qx::reloadObjects(*state) : kCodeNoCurrentObject;
}

int32_t ObjectPanelServices::replaceIllustratorFile() {
    SelectionState* state = selection();
    return state != nullptr ? qx::replaceIllustratorFile(*state) : kCodeNoCurrentObject;
}

int32_t ObjectPanelServices::replaceModelFile() {
    SelectionState* state = selection();
    return state != nullptr ? qx::replaceModelFile(*state) : kCodeNoCurrentObject;
}

void ObjectPanelServices::redrawSetupWindow() {
    ApplicationPort& application = currentApplication();
    QuendSceneManager* document = application.document();
    application.request(SetupRequest::kSetupRedraw, document != nullptr ? document->scene() : nullptr, 0);
}

} // namespace qx
