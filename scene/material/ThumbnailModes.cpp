/*
 * Keeps two process-wide thumbnail settings behind get and set functions, and checks sizes against
 * the limit the current flag selects.
 */
#include "scene/material/ThumbnailModes.h"

namespace qx {

namespace {

struct Modes {
    int32_t saveMode = 0;
    bool macFile = false;
};

Modes& modes() {
    static Modes m;
    return m;
}

} // namespace

int32_t thumbnailSaveMode() {
    return modes().saveMode;
}

void setThumbnailSaveMode(int32_t mode) {
    modes().saveMode = mode;
}

bool macFileFlag() {
    return modes().macFile;
}

void setMacFileFlag(bool on) {
    modes().macFile = on;
}

void resetThumbnailModes() {
    modes() = Modes();
}

bool isReadableThumbnailSize(int32_t width, int32_t height) {
    // Read on each call: 1200 x 32 passes with the flag clear, fails with it set.
    const int32_t side = macFileFlag() ? kMaxMacThumbnailSide : kMaxThumbnailSide;
    return width > 0 && height > 0 && width <= side && height <= side;
}

} // namespace qx
