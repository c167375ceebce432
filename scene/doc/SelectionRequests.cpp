// The application's default answer to the document's requests, which the headless stand-in keeps: the selection
// requests act on the scene, the others only redraw what a headless application does not have. It lives with the
// scene document because it works on the whole scene; the application interface only names it.
#include "scene/ports/ApplicationPort.h"

#include "scene/doc/SceneX.h"
#include "scene/member/MappedObject.h"

namespace qx {

void ApplicationPort::request(SetupRequest what, SceneX* target, int32_t) {
    if (target == nullptr) return;
    SceneX& scene = *target;
    switch (what) {
    case SetupRequest::kDeselectAll:
        scene.clearSelection();
        break;
    case SetupRequest::kSelectAllVisible:
        for (int32_t i = 0; i < scene.objectCount(); ++i) {
            MappedObject* object = scene.object(i);
            if (object->isEnabled()) scene.addToSelection(object);
        }
        break;
    case SetupRequest::kDeleteSelected:
        scene.deleteSelection();
        break;
    default:
        break;
    }
}

} // namespace qx
