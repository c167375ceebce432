/*
 * Stores a colour as three 16-bit channels, set from numbers or copied from a fixed table, and
 * packs their high bytes for GDI.
 */
#include "kt/draw/ktColor.h"

namespace qx {

namespace {

struct Channels {
    uint16_t r, g, b;
};

// The position in this table is the standard colour's index, so moving a row changes what existing
// callers paint.
constexpr Channels kStandard[ktColor::kStandardCount] = {
    {0xE500, 0xE500, 0xE500},
    {0xE900, 0xE700, 0xE300},
    {0xFFFF, 0xFFFF, 0xFFFF},
    {0x8000, 0x8000, 0x8000},
    {0x8000, 0x8000, 0x8000},
    {0xA000, 0xA000, 0xA000},
    {0, 0, 0},
    {0x8000, 0x8000, 0x8000},
    {0xEEEE, 0xEEEE, 0xEEEE},
    {0xFFFF, 0xFFFF, 0xFFFF},
    {0, 0, 0},
    {0x8D00, 0x8D00, 0xA900},
    {0xC700, 0xC700, 0xC700},
    {0xD600, 0xD600, 0xFE00},
    {0xFC00, 0, 0},
    {0, 0, 0xFC00},
    {0, 0xFC00, 0},
    {0x6D00, 0x6D00, 0x6D00},
};

} // namespace

void ktColor::setRGB(int32_t r, int32_t g, int32_t b) {
    // Higher bits are cut off, not clamped: 0x10000 becomes 0.
    r_ = static_cast<uint16_t>(r & 0xFFFF);
    g_ = static_cast<uint16_t>(g & 0xFFFF);
    b_ = static_cast<uint16_t>(b & 0xFFFF);
}

void ktColor::SetStandard(int32_t index) {
    // In the constructor the channels are still zero at this point, so a bad index there gives
    // black.
    if (index < 0 || index >= kStandardCount) return;
    const Channels& c = kStandard[index];
    r_ = c.r;
    g_ = c.g;
    b_ = c.b;
}

win32::COLORREF ktColor::colorRef() const {
    // Red goes in the lowest byte: standard colour 11 (0x8D00, 0x8D00, 0xA900) gives 0x00A98D8D.
    return static_cast<win32::COLORREF>((r_ >> 8) | ((g_ >> 8) << 8) | ((b_ >> 8) << 16));
}

} // namespace qx
