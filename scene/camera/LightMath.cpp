/*
 * Computes falloff, spot-cone and highlight scalars from plain numbers, with no shared state.
 */
#include "scene/camera/LightMath.h"

namespace qx {

double attenuatedIntensity(int32_t falloff, double intensity, double d, double reach) {
    switch (falloff) {
    case kFalloffAbrupt:
        return d > reach ? 0.0 : intensity;
    case kFalloffLinear:
        if (d > reach) return 0.0;
        // With d and reach both 0, the division would be 0/0.
        return reach > 0.0 ? (1.0 - d / reach) * intensity : 0.0;
    case kFalloffInverseSquare:
        return d > 0.0 ? intensity / (d * d) : intensity;
    default:
        return intensity;
    }
}

double spotConeFactor(double c, double cosInner, double cosOuter) {
    if (c < cosOuter) return 0.0;
    if (c < cosInner) {
        // Equal cosines never get here, so the divisor stays above 0; halfway, x = 0.5 gives 0.75
        // - 0.25 = 0.5.
        const double x = (c - cosOuter) / (cosInner - cosOuter);
        return 3.0 * x * x - 2.0 * x * x * x;
    }
    return 1.0;
}

double schlickPower(double c, double n) {
    return c / (n - n * c + c);
}

} // namespace qx
