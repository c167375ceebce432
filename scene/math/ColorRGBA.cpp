/*
 * Converts colours between float channels and 8- or 16-bit integers, and composites one colour
 * beneath another. Writing goes through one helper that scales, truncates and clamps; the RGBA
 * writers add only alpha to what the three-channel ones store.
 */
#include "scene/math/ColorRGBA.h"

namespace qx {

namespace {

// Truncates toward zero and clamps; a channel that is not a number gives 0.
int32_t toClamped(float channel, double factor, int32_t top) {
    double v = static_cast<double>(channel) * factor;
    // Negated because comparisons with not-a-number are false: v <= 0 would let it reach the cast.
    if (!(v > 0)) return 0;
    if (v >= top) return top;
    return static_cast<int32_t>(v);
}

} // namespace

ColorRGBA ColorRGBA::fromBytes(const uint8_t rgb[3]) {
    return ColorRGBA(rgb[0] * kByteFactor, rgb[1] * kByteFactor, rgb[2] * kByteFactor, 1.0f);
}

ColorRGBA ColorRGBA::fromBytesRGBA(const uint8_t rgba[4]) {
    return ColorRGBA(rgba[0] * kByteFactor, rgba[1] * kByteFactor, rgba[2] * kByteFactor, rgba[3] * kByteFactor);
}

ColorRGBA ColorRGBA::fromWords(const uint16_t rgb[3]) {
    return ColorRGBA(rgb[0] * kWordFactor, rgb[1] * kWordFactor, rgb[2] * kWordFactor, 1.0f);
}

void ColorRGBA::toBytes(uint8_t rgb[3]) const {
    // Byte 128 reads in as about 0.50196, which times 256 is 128.5 and truncates back to 128.
    rgb[0] = static_cast<uint8_t>(toClamped(r, 256.0, 255));
    rgb[1] = static_cast<uint8_t>(toClamped(g, 256.0, 255));
    rgb[2] = static_cast<uint8_t>(toClamped(b, 256.0, 255));
}

void ColorRGBA::toBytesRGBA(uint8_t rgba[4]) const {
    toBytes(rgba);
    rgba[3] = static_cast<uint8_t>(toClamped(a, 256.0, 255));
}

void ColorRGBA::toWords(uint16_t rgb[3]) const {
    rgb[0] = static_cast<uint16_t>(toClamped(r, 65536.0, 65535));
    rgb[1] = static_cast<uint16_t>(toClamped(g, 65536.0, 65535));
    rgb[2] = static_cast<uint16_t>(toClamped(b, 65536.0, 65535));
}

void ColorRGBA::toWordsRGBA(uint16_t rgba[4]) const {
    toWords(rgba);
    rgba[3] = static_cast<uint16_t>(toClamped(a, 65536.0, 65535));
}

void ColorRGBA::blendUnder(const ColorRGBA& src) {
    // The share still uncovered: at a = 0.75, a quarter of src is added. Only k weights src, so
    // its channels must already be multiplied by its own alpha.
    float k = 1.0f - a;
    if (k <= 0) return;
    r += k * src.r;
    g += k * src.g;
    b += k * src.b;
    a += k * src.a;
}

} // namespace qx
