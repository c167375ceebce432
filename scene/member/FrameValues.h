// The composition's frame count and current frame. They are process-wide because the host sets them before each
// render for whichever instance is rendering, and time-dependent members and the model writers read them there.
#pragma once

#include <cstdint>

namespace qx {

// Stores f only when 0 <= f < frameCount(); any other frame is ignored.
void setCurrentFrame(int32_t f);
void setFrameCount(int32_t n);
int32_t currentFrame();
int32_t frameCount();

// Back to the values at load: frame 0 of 30.
void resetFrameValues();

} // namespace qx
