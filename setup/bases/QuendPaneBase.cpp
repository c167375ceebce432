/*
 * Base for windows that own the labels and colour fills placed on them. Each add method builds a
 * window and hands it to the matching adopt method, which records it through the pagelists helpers
 * shared with the tab pages.
 */
#include "setup/bases/QuendPaneBase.h"

#include "setup/bases/QuendTabBase.h"

#include "kt/controls/ktButton.h"

namespace qx {

QuendPaneBase::QuendPaneBase(const ktRect& rect, const char* title, bool dialogFrame)
    : ktWindow(rect, nullptr, title, false, dialogFrame, false) {
    // Runs inside the base constructor, so virtual calls made during create() cannot reach a
    // subclass's overrides.
    create();
}

QuendPaneBase::QuendPaneBase(const ktRect& rect, ktWindow* parent) : ktWindow(rect, parent, "", false, false, true) {
    create();
}

QuendPaneBase::~QuendPaneBase() {
    // Runs before the ktWindow destructor, so the labels and fills go while their owner's window
    // object still exists.
    pagelists::deleteAll(captions_);
    pagelists::deleteAll(fills_);
}

void QuendPaneBase::repaint() {
    invalidate();
}

ktCaption* QuendPaneBase::addCaption(const ktRect& rect, ktWindow* parent, const char* title, int32_t fontStyle,
                                     int32_t alignment, const ktColor* colour, bool flag) {
    return static_cast<ktCaption*>(
        adoptCaption(new ktCaption(rect, parent, title, fontStyle, alignment, colour, flag)));
}

ktFill* QuendPaneBase::addFill(const ktRect& rect, ktWindow* parent, const ktColor& colour) {
    return static_cast<ktFill*>(adoptFill(new ktFill(rect, parent, colour)));
}

ktWindow* QuendPaneBase::adoptCaption(ktWindow* caption) {
    return pagelists::adopt(captions_, caption);
}

ktWindow* QuendPaneBase::adoptFill(ktWindow* fill) {
    return pagelists::adopt(fills_, fill);
}

} // namespace qx
