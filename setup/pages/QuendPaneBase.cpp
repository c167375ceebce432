/*
 * Creates a pane's window either as a titled window without a parent or as an untitled child, and
 * keeps the captions and fills it adopts until it is destroyed.
 */
#include "setup/pages/QuendPaneBase.h"

#include "setup/pages/QuendTabBase.h"

namespace qx {

QuendPaneBase::QuendPaneBase(const ktRect& rect, const char* title, bool dialogFrame)
    : ktWindow(rect, nullptr, title, false, dialogFrame, false) {
    create();
}

QuendPaneBase::QuendPaneBase(const ktRect& rect, ktWindow* parent) : ktWindow(rect, parent, "", false, false, true) {
    create();
}

QuendPaneBase::~QuendPaneBase() {
    // Adopted windows go first, while the pane's own window object still exists.
    pagelists::deleteAll(captions_);
    pagelists::deleteAll(fills_);
}

void QuendPaneBase::repaint() {
    invalidate();
}

ktWindow* QuendPaneBase::adoptCaption(ktWindow* caption) {
    return pagelists::adopt(captions_, caption);
}

ktWindow* QuendPaneBase::adoptFill(ktWindow* fill) {
    return pagelists::adopt(fills_, fill);
}

} // namespace qx
