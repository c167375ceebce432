/*
 * Carries the steps that the style-bin pages have in common, as free functions that keep no state
 * between calls. The scene and the viewer are looked up anew each time and may be missing. The
 * library functions put the file dialog first, then act on the chosen path, and show a message
 * only for a failed file. For scrolling, isBinScroll and binScrollPosition recognise the same five
 * event types, so a type added to one belongs in the other too.
 */
#include "bins/pages/PageHelpers.h"

#include "bins/QuendBinItem.h"
#include "bins/StyleBin.h"
#include "bins/StyleManager.h"

#include "kt/controls/ktScrollbar.h"
#include "kt/window/ktEvent.h"
#include "scene/io/DiskFile.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/ports/UiServices.h"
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

std::vector<QuendBinItem*> selectedSwatches(const StyleBin& b) {
    // Any state other than kNotSelected counts, not just kSelected. The pointers come in bin order
    // and stay the bin's own.
    std::vector<QuendBinItem*> chosen;
    for (int32_t i = 0; i < b.count(); ++i)
        if (b.item(i)->selectionState() != QuendBinItem::kNotSelected) chosen.push_back(b.item(i));
    return chosen;
}

void readBinLibrary(int32_t files, const char* prompt, const char* unreadable, bool haveManager,
                    const std::function<int32_t(DiskFile&)>& read) {
    char path[UiServices::kPathSize] = {};
    if (!uiServices().openDialog(files, prompt, path)) return;
    if (!haveManager) return;
    DiskFile file(path);
    // One result carries both kinds of failure, opening and reading, to the single message below.
    // Only a file that opened is closed, and that happens before the message appears.
    int32_t result = file.openRead();
    if (result == 0) {
        result = read(file);
        file.close();
    }
    if (result != 0) uiServices().showMessageBox(unreadable);
}

void saveBinLibrary(StyleManager* manager, int32_t files, const char* prompt, const char* unsaved) {
    char path[UiServices::kPathSize] = {};
    if (!uiServices().saveDialog(files, prompt, nullptr, path)) return;
    if (manager == nullptr) return;
    if (manager->saveLibraryFile(path) != 0) uiServices().showMessageBox(unsaved);
}

bool isBinScroll(const ktEvent& e) {
    switch (e.type()) {
    case ktEvent::ScrollLineDown:
    case ktEvent::ScrollLineUp:
    case ktEvent::ScrollPageDown:
    case ktEvent::ScrollPageUp:
    case ktEvent::ScrollThumb:
        return true;
    default:
        return false;
    }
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
        // The thumb reports an absolute position, while the other four events move relative to the
        // current one.
        position = e.value;
        break;
    default:
        break;
    }
    // With a range of 0 to 6 and a page step of 5, a page down from 3 gives 8 and ends at 6; a
    // page up gives -2 and ends at 0. The std::max keeps the upper bound from falling below the
    // lower, which std::clamp requires.
    return std::clamp(position, bar.minimum(), std::max(bar.minimum(), bar.maximum()));
}

} // namespace qx
