// Change stamps: unsigned 32-bit counters that caches (meshes, thumbnails, textures) compare with the value they
// recorded. A stamp is never 0 after a bump, so 0 can always mean "never built".
#pragma once

#include <cstdint>

namespace qx {

inline uint32_t bumpStamp(uint32_t stamp) {
    return stamp == UINT32_MAX ? 1u : stamp + 1u;
}

inline void bumpPartStamp(uint32_t* stamps, int32_t i) {
    stamps[i] = bumpStamp(stamps[i]);
}

inline void setFlagBits(uint32_t& word, uint32_t mask, bool on) {
    if (on)
        word |= mask;
    else
        word &= ~mask;
}

} // namespace qx
