// Small helpers the bins' pages share: layout rectangles given as the pages' tables give them (left, top, width,
// height), interface texts by catalogue id, the document's scene, the viewer's redraw, and the bin windows' scroll
// steps.
//
//     auto dock = std::make_unique<SwatchDock>(pageBox(60, 0, 60, 60), page, id, kind, true, false);
//     scrollBar->setPosition(binScrollPosition(*scrollBar, event, 3));
#pragma once

#include "kt/geometry/ktRect.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace qx {

class DiskFile;
class QuendBinItem;
class StyleBin;
class SceneX;
class StyleManager;
class ktEvent;
class ktScrollbar;

inline ktRect pageBox(int32_t left, int32_t top, int32_t width, int32_t height) {
    return ktRect(left, top, left + width, top + height);
}

// The catalogue's text, or "" when it has none.
const char* pageText(int32_t id);
// The current application's document scene, or null.
SceneX* pageScene();
// Asks the current viewer (when there is one) to redraw.
void redrawCurrentViewer();
// The scroll bar's position after a scroll notification (a line, a page of pageStep rows, the released thumb),
// clamped into its range; other notifications leave it.
int32_t binScrollPosition(const ktScrollbar& bar, const ktEvent& e, int32_t pageStep);
// Whether the notification moves a bin window's scroll bar (binScrollPosition answers a new position for it).
bool isBinScroll(const ktEvent& e);

// The selected swatches, taken before a command that changes the bin walks them.
std::vector<QuendBinItem*> selectedSwatches(const StyleBin& b);
// Asks for a library file (files: the dialog's file type) and, when there is a manager to take it (haveManager),
// reads it with read, which answers 0 once it took the file; a file that could not be opened or read is said.
void readBinLibrary(int32_t files, const char* prompt, const char* unreadable, bool haveManager,
                    const std::function<int32_t(DiskFile&)>& read);
// Asks where to save the manager's library and writes it there. The file is complete or not there at all; a
// failure is said, never taken for a saved bin.
void saveBinLibrary(StyleManager* manager, int32_t files, const char* prompt, const char* unsaved);

} // namespace qx
