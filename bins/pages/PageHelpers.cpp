#include "bins/pages/PageHelpers.h"

#include "kt/controls/ktScrollbar.h"
#include "kt/window/ktEvent.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/strings/UIStrings.h"
#include "setup/viewer/ViewerController.h"

#include <algorithm>

namespace qx {

const char* pageText(int32_t id) {
    const char* s = uiString(id);
    return s != nullptr ? s : "";
}

SceneX* pageScene() {
    QuendSceneManager* document = currentApplication().document();
    return document != nullptr ? document->scene() : nullptr;
}

void redrawCurrentViewer() {
    if (ViewerController* controller = currentViewerController()) controller->requestRedraw();
}

int32_t binScrollPosition(const ktScrollbar& bar, const ktEvent& e, int32_t pageStep) {
    int32_t position = bar.position();
    switch (e.type()) {
    case ktEvent::ScrollLineDown:
        position += 1;
        break;
    case ktEvent::ScrollLineUp:
        position -= 1;
        break;
    case ktEvent::ScrollPageDown:
        position += pageStep;
        break;
    case ktEvent::ScrollPageUp:
        position -= pageStep;
        break;
    case ktEvent::ScrollThumb:
        position = e.value;
        break;
    default:
        break;
    }
    return std::clamp(position, bar.minimum(), std::max(bar.minimum(), bar.maximum()));
}

} // namespace qx
