#include "setup/subpanels/ObjectPanelServices.h"

#include "scene/ports/ApplicationPort.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/objects/ObjectCreation.h"

namespace qx {

namespace {

ObjectPanelServices*& installed() {
    static ObjectPanelServices* services = nullptr;
    return services;
}

ObjectPanelServices& standIn() {
    static ObjectPanelServices services;
    return services;
}

} // namespace

int32_t ObjectPanelServices::reloadObjects() {
    SelectionState* state = selection();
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

ObjectPanelServices& objectPanelServices() {
    return installed() != nullptr ? *installed() : standIn();
}

void setObjectPanelServices(ObjectPanelServices* services) {
    installed() = services;
}

SelectionState* panelSelection() {
    return objectPanelServices().selection();
}

} // namespace qx
