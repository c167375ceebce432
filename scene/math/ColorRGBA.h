// ColorRGBA: a colour with alpha in single-precision channels, nominally 0..1, with the 8- and 16-bit conversions of
// image files and the interface.
#pragma once

#include <cstdint>

namespace qx {

struct ColorRGBA {
    // Written as these decimals rather than 1/255 and 1/65535: a byte read in and written out again (times 256,
    // truncated) must keep its value, and stored colours were made with exactly these factors.
    static constexpr float kByteFactor = 0.00392157f;
    static constexpr float kWordFactor = 1.5259e-5f;

    float r = 0, g = 0, b = 0, a = 0;

    ColorRGBA() = default;
    ColorRGBA(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

    void set(float r_, float g_, float b_, float a_) {
        r = r_;
        g = g_;
        b = b_;
        a = a_;
    }
    ColorRGBA multiplied(float fr, float fg, float fb, float fa) const {
        return ColorRGBA(r * fr, g * fg, b * fb, a * fa);
    }
    ColorRGBA scaled(float s) const { return ColorRGBA(r * s, g * s, b * s, a * s); }
    ColorRGBA added(const ColorRGBA& c) const { return ColorRGBA(r + c.r, g + c.g, b + c.b, a + c.a); }
    ColorRGBA operator+=(const ColorRGBA& c) {
        r += c.r;
        g += c.g;
        b += c.b;
        a += c.a;
        return *this;
    }
    bool operator==(const ColorRGBA& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }

    static ColorRGBA fromBytes(const uint8_t rgb[3]);
    static ColorRGBA fromBytesRGBA(const uint8_t rgba[4]);
    static ColorRGBA fromWords(const uint16_t rgb[3]);

    // Channel times 256 (or 65536), truncated toward zero and clamped, so 1.0 reaches 255 (65535) only through the
    // clamp.
    void toBytes(uint8_t rgb[3]) const;
    void toBytesRGBA(uint8_t rgba[4]) const;
    void toWords(uint16_t rgb[3]) const;
    void toWordsRGBA(uint16_t rgba[4]) const;

    // Lays src under this colour: front-to-back compositing with blendUnder gives the "over" result.
    void blendUnder(const ColorRGBA& src);
};

} // namespace qx
