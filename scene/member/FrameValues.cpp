/*
 * Keeps the process-wide frame count and current frame; setFrameCount stores its argument
 * unchecked and leaves the current frame as it was.
 */
#include "scene/member/FrameValues.h"

namespace qx {

namespace {
int32_t gFrameCount = 30;
int32_t gCurrentFrame = 0;
} // namespace

void setCurrentFrame(int32_t f) {
    if (f >= 0 && f < gFrameCount) gCurrentFrame = f;
}

void setFrameCount(int32_t n) {
    gFrameCount = n;
}

int32_t currentFrame() {
    return gCurrentFrame;
}

int32_t frameCount() {
    return gFrameCount;
}

void resetFrameValues() {
    gFrameCount = 30;
    gCurrentFrame = 0;
}

} // namespace qx
