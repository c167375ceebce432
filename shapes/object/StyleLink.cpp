/*
 * Keeps one process-wide table of style entry points, which registering replaces whole and
 * resetting returns to empty entries.
 */
#include "shapes/object/StyleLink.h"

namespace qx {

namespace {

StyleLink& slot() {
    static StyleLink link;
    return link;
}

} // namespace

void registerStyleLink(const StyleLink& link) {
    slot() = link;
}

const StyleLink& styleLink() {
    return slot();
}

void resetStyleLink() {
    slot() = StyleLink();
}

} // namespace qx
