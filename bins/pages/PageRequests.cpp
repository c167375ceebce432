/*
 * Routes a document request to the page it concerns: the material pages get the first try, then
 * the camera and light cases here, and last the style pages, whose answer is returned as it is.
 * The view list and light pages are looked up on every call, since a page may be absent. A camera
 * or light request returns true even then, so the caller stops looking.
 */
#include "bins/pages/PageRequests.h"

#include "bins/CameraViewList.h"
#include "bins/LightPages.h"
#include "bins/StylePages.h"
#include "bins/pages/CameraPresetsTab.h"
#include "bins/pages/LightsTab.h"
#include "bins/pages/MaterialPageSet.h"

namespace qx {

bool answerPageRequest(SetupRequest what, int32_t argument) {
    if (answerMaterialPageRequest(what, argument)) return true;
    CameraViewList* views = currentCameraViewList();
    const LightPages& lights = currentLightPages();
    switch (what) {
    case SetupRequest::kCameraPresetsRefillViews:
        // The view list's pages may be of another type or null; the dynamic_cast yields null for
        // both and the refill is skipped.
        if (auto* tab = views != nullptr ? dynamic_cast<CameraPresetsTab*>(views->pages()) : nullptr)
            tab->refillViewsMenu();
        return true;
    case SetupRequest::kCameraViewsResync:
        if (views != nullptr) views->resyncCameras();
        return true;
    case SetupRequest::kLightsTabFillMenu:
        if (lights.lightsTab != nullptr) lights.lightsTab->fillLightMenu();
        return true;
    case SetupRequest::kLightsTabSelectLight:
        if (lights.lightsTab != nullptr) lights.lightsTab->selectLight(argument);
        return true;
    case SetupRequest::kLightsTabRefreshPreview:
        if (lights.lightsTab != nullptr) lights.lightsTab->refreshPreview();
        return true;
    case SetupRequest::kLightEditRefreshBin:
        // Here the argument is a flag, where kLightsTabSelectLight passes its argument on as a
        // number.
        if (lights.lightEditor != nullptr) lights.lightEditor->refreshBin(argument != 0);
        return true;
    case SetupRequest::kLightEditDropSwatch:
        if (lights.lightEditor != nullptr) lights.lightEditor->dropCurrentSwatch();
        return true;
    default:
        return answerStylePageRequest(what, argument);
    }
}

} // namespace qx
