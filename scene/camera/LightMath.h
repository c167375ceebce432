// The scalar steps of a light's attenuation and highlight, shared by LightX's lighting functions.
#pragma once

#include <cstdint>

namespace qx {

// Falloff kinds of a light, as stored in its record and named in scene text.
enum LightFalloff : int32_t { kFalloffAbrupt = 0, kFalloffLinear = 1, kFalloffInverseSquare = 2, kFalloffNone = 3 };

// The intensity left at distance d from the light: cut off beyond reach (ABRUPT, LINEAR), fading linearly to 0 at
// reach (LINEAR), falling with the square of d (INVERSE_SQUARE), unchanged (NONE). At d = 0 an inverse-square light
// answers its plain intensity rather than an infinity, so a surface point on the light stays finite.
double attenuatedIntensity(int32_t falloff, double intensity, double d, double reach);

// The share of a spot's light at cosine c from its axis: 0 outside the outer cone, 1 at or inside the inner cone,
// a smoothstep between them.
double spotConeFactor(double c, double cosInner, double cosOuter);

// Schlick's rational stand-in for c raised to the power n: c / (n - n c + c).
double schlickPower(double c, double n);

} // namespace qx
