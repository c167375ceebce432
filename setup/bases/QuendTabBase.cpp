/*
 * Supplies the ownership lists behind the page bases, and the tab base that uses them. A window
 * enters a list through adopt and stays until deleteAll runs in the owner's destructor, so nobody
 * else may delete it.
 */
#include "setup/bases/QuendTabBase.h"

#include "kt/controls/ktButton.h"

#include <cstring>

namespace qx {

namespace pagelists {

// Ownership passes at the call, even on failure: the window is deleted and the exception goes on,
// so callers must not delete it again.
ktWindow* adopt(ktPtrArray& list, ktWindow* window) {
    try {
        list.add(window);
    } catch (...) {
        delete window;
        throw;
    }
    return window;
}

void deleteAll(ktPtrArray& list) {
    // Three windows go in the order 2, 1, 0; an empty list starts at -1 and skips the loop.
    for (int32_t i = list.count() - 1; i >= 0; --i) {
        auto* window = static_cast<ktWindow*>(*list.at(i));
        *list.at(i) = nullptr;
        delete window;
    }
    list.setCount(0);
}

} // namespace pagelists

QuendTabBase::QuendTabBase(const ktRect& rect, ktWindow* parent) : ktWindow(rect, parent, "", true, false, false) {}

QuendTabBase::~QuendTabBase() {
    pagelists::deleteAll(captions_);
    pagelists::deleteAll(fills_);
}

void QuendTabBase::typeName(char* buffer) const {
    // The buffer must hold at least 13 bytes, the terminating zero included.
    std::strcpy(buffer, "QuendTabBase");
}

ktCaption* QuendTabBase::addCaption(const ktRect& rect, ktWindow* parent, const char* title, int32_t fontStyle,
                                    int32_t alignment, const ktColor* colour, bool flag) {
    return static_cast<ktCaption*>(
        adoptCaption(new ktCaption(rect, parent, title, fontStyle, alignment, colour, flag)));
}

ktFill* QuendTabBase::addFill(const ktRect& rect, ktWindow* parent, const ktColor& colour) {
    return static_cast<ktFill*>(adoptFill(new ktFill(rect, parent, colour)));
}

ktWindow* QuendTabBase::adoptCaption(ktWindow* caption) {
    return pagelists::adopt(captions_, caption);
}

ktWindow* QuendTabBase::adoptFill(ktWindow* fill) {
    return pagelists::adopt(fills_, fill);
}

} // namespace qx
