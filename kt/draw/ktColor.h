// ktColor: a colour of the interface, 16 bits a channel (0xFFFF full intensity), and the 18 standard colours the
// windows and controls paint with. On screen only the high byte of each channel counts: ktColor(255, 0, 0) is black.
//
//     ktColor background(1);                       // standard colour 1, the window background
//     ktColor red(0xFFFF, 0, 0);
//     HBRUSH b = CreateSolidBrush(red.colorRef());
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>

namespace qx {

class ktColor {
public:
    static constexpr int32_t kStandardCount = 18;

    explicit ktColor(int32_t standardIndex) { SetStandard(standardIndex); }
    // The low 16 bits of each argument become the channel.
    ktColor(int32_t r, int32_t g, int32_t b) { setRGB(r, g, b); }
    ktColor(const ktColor& other) = default;
    ktColor& operator=(const ktColor& other) = default;
    virtual ~ktColor() = default;

    virtual void set(int32_t index) { SetStandard(index); }
    virtual void setRGB(int32_t r, int32_t g, int32_t b);
    // Any index outside 0..17 leaves the channels as they are.
    virtual void SetStandard(int32_t index);

    uint16_t r() const { return r_; }
    uint16_t g() const { return g_; }
    uint16_t b() const { return b_; }
    // The high byte of each channel.
    win32::COLORREF colorRef() const;

private:
    uint16_t r_ = 0;
    uint16_t g_ = 0;
    uint16_t b_ = 0;
};

} // namespace qx
