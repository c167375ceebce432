/*
 * Keeps one program-wide flag in a function-local static, which starts false on first use.
 */
#include "shapes/build/PreviewDrawing.h"

namespace qx {

namespace {

bool& flag() {
    static bool on = false;
    return on;
}

} // namespace

bool previewDrawing() {
    return flag();
}

void setPreviewDrawing(bool on) {
    flag() = on;
}

void resetPreviewDrawing() {
    flag() = false;
}

} // namespace qx
