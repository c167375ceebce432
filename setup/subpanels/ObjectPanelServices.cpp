#include "setup/subpanels/ObjectPanelServices.h"

#include "scene/ports/ApplicationPort.h"
#include "scene/project/QuendSceneManager.h"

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
    return kCodeWrongKind;
}

int32_t ObjectPanelServices::replaceIllustratorFile() {
    return kCodeWrongKind;
}

int32_t ObjectPanelServices::replaceModelFile() {
    return kCodeWrongKind;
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
