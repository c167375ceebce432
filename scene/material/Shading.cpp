// Surface shading for the software renderer.
#include "scene/camera/LightX.h"
#include "scene/material/ImageMap.h"
#include "scene/material/MaterialX.h"
#include "scene/member/SceneInterface.h"
#include "scene/ports/ShadeContext.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qx {

namespace {

// Weights of red, green and blue in the brightness that highlights and reflections add to alpha.
constexpr float kAlphaRed = 0.37333333f;
constexpr float kAlphaGreen = 0.32f;
constexpr float kAlphaBlue = 0.30666667f;
constexpr double kBumpFactor = 3.0;
// The environment lookup's own shortened values of pi; stored images were made with them.
constexpr double kTwoPi = 6.2831854;
constexpr double kInverseTwoPi = 0.1591549;
constexpr double kHalfPi = 1.5707963;
constexpr double kInversePi = 0.3183098;
// A footprint wider than this in the environment is taken as one that wraps around the image's seam.
constexpr float kWidestFootprint = 0.5f;
constexpr float kSmallestAlpha = 1e-5f;

ColorRGBA times(const ColorRGBA& a, const ColorRGBA& b) {
    return ColorRGBA(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

float brightness(const ColorRGBA& c) {
    return kAlphaRed * c.r + kAlphaGreen * c.g + kAlphaBlue * c.b;
}

Vector3 bend(const Vector3& n, const Vector3& tangentU, const Vector3& tangentV, double su, double sv) {
    return (n + n.cross(tangentV).scaled(su) - n.cross(tangentU).scaled(sv)).normalized();
}

// The row vector v times the upper 3 x 3 block of M.
Vector3 timesUpper3x3(const Vector3& v, const Matrix4& M) {
    return Vector3(v.x * M.m[0][0] + v.y * M.m[1][0] + v.z * M.m[2][0],
                   v.x * M.m[0][1] + v.y * M.m[1][1] + v.z * M.m[2][1],
                   v.x * M.m[0][2] + v.y * M.m[1][2] + v.z * M.m[2][2]);
}

// Where the mirror direction of the eye about n at p falls in a latitude-longitude image turned by M.
void environmentCoordinates(const Vector3& eye, const Vector3& p, const Vector3& n, const Matrix4& M, float& u,
                            float& v) {
    const Vector3 view = (eye - p).normalized();
    const Vector3 w = n.scaled(view.dot(n));
    const Vector3 r = timesUpper3x3((w.scaled(2.0) - view).normalized(), M);
    const Point2 around = Point2(-r.z, -r.x).normalized();
    double a = std::atan2(around.y, around.x);
    if (a < 0) a += kTwoPi;
    u = static_cast<float>(a * kInverseTwoPi);
    // A scaled environment transform lengthens the direction past the sine's range; it is held at the poles.
    double y = r.y;
    if (!(y >= -1.0)) y = std::isnan(y) ? 0.0 : -1.0;
    if (y > 1.0) y = 1.0;
    double lat = (std::asin(y) + kHalfPi) * kInversePi;
    if (lat > 1) lat = 1;
    v = static_cast<float>(lat);
}

} // namespace

bool MaterialX::sampleEnvironment(const ImageMap& map, const ShadeContext& record, ColorRGBA& out) const {
    const Matrix4 M = const_cast<ImageMap&>(map).transform().matrix().inverse();
    float uMin = 0, uMax = 0, vMin = 0, vMax = 0;
    for (int32_t i = 0; i < 4; ++i) {
        float u = 0, v = 0;
        environmentCoordinates(record.eye, record.cornerPositions[i], record.cornerNormals[i], M, u, v);
        if (i == 0) {
            uMin = uMax = u;
            vMin = vMax = v;
            continue;
        }
        uMin = std::min(uMin, u), uMax = std::max(uMax, u);
        vMin = std::min(vMin, v), vMax = std::max(vMax, v);
    }
    float u = 0, v = 0;
    environmentCoordinates(record.eye, record.position, record.normal, M, u, v);
    // A point outside its own footprint, or a footprint too wide, marks a footprint that wraps around the seam.
    if (u < uMin || u > uMax || uMax - uMin > kWidestFootprint) std::swap(uMin, uMax);
    if (v < vMin || v > vMax || vMax - vMin > kWidestFootprint) std::swap(vMin, vMax);

    int32_t taken = 0;
    if (!(uMax < uMin) && !(vMax < vMin)) {
        map.sample(uMin, vMin, uMax, vMax, taken, out);
        return taken != 0;
    }
    // The wrapped footprint in two pieces, one on each side of the seam, weighted by their areas.
    const float aU0 = uMin < uMax ? uMin : 0.0f, aV0 = vMin < vMax ? vMin : 0.0f;
    const float bU1 = uMax > uMin ? uMax : 1.0f, bV1 = vMax > vMin ? vMax : 1.0f;
    ColorRGBA a, b;
    int32_t takenA = 0, takenB = 0;
    map.sample(aU0, aV0, uMax, vMax, takenA, a);
    map.sample(uMin, vMin, bU1, bV1, takenB, b);
    if (takenA && takenB) {
        const double areaA = double(uMax - aU0) * double(vMax - aV0);
        const double areaB = double(bU1 - uMin) * double(bV1 - vMin);
        const double sum = areaA + areaB;
        // Two pieces of no area carry no weight to share: they count alike.
        const double wa = sum != 0 && std::isfinite(sum) ? areaA / sum : 0.5;
        const double wb = sum != 0 && std::isfinite(sum) ? areaB / sum : 0.5;
        out = a.scaled(float(wa)).added(b.scaled(float(wb)));
        return true;
    }
    if (takenA) out = a;
    if (takenB) out = b;
    return takenA || takenB;
}

void MaterialX::shade(ColorRGBA& out, ShadeContext& record, bool premultiplied) {
    const int32_t F = componentFlags_;
    const double uLow = record.uvMin.x, vLow = record.uvMin.y, uHigh = record.uvMax.x, vHigh = record.uvMax.y;

    if (ImageMap* bump = (F & kBumpMap) ? bumpMap() : nullptr) {
        const float du = static_cast<float>(uHigh - uLow);
        const float dv = static_cast<float>(vHigh - vLow);
        int32_t takenH = 0, takenU = 0, takenV = 0;
        float h = 0, hu = 0, hv = 0;
        bump->sampleChannel(uLow, vLow, uHigh, vHigh, 3, takenH, h);
        bump->sampleChannel(uLow - du, vLow, uHigh - du, vHigh, 3, takenU, hu);
        bump->sampleChannel(uLow, vLow - dv, uHigh, vHigh - dv, 3, takenV, hv);
        if (takenH) {
            const float gu = takenU ? h - hu : 0.0f;
            const float gv = takenV ? h - hv : 0.0f;
            const double k = bumpAmount_ * kBumpFactor;
            const double su = gu * k, sv = gv * k;
            record.normal = bend(record.normal, record.tangentU, record.tangentV, su, sv);
            if (F & kReflectionMap)
                for (Vector3& n : record.cornerNormals) n = bend(n, record.tangentU, record.tangentV, su, sv);
        }
    }

    ColorRGBA mapColour;
    int32_t mapTaken = 0;
    if ((F & (kAmbient | kDiffuse)) && (F & kColorMap))
        if (ImageMap* map = colorMap()) map->sample(uLow, vLow, uHigh, vHigh, mapTaken, mapColour);
    ColorRGBA base = diffuse_;
    if (mapTaken && mapColour.a > 0) {
        const float a = mapColour.a;
        base = a >= 1 ? mapColour : diffuse_.scaled(1 - a).added(mapColour.scaled(a));
    }

    ColorRGBA ambientSum, diffuseSum, specularSum;
    SceneInterface* scene = owner();
    const int32_t lights = scene != nullptr ? scene->lightCount() : 0;
    for (int32_t i = 0; i < lights; ++i) {
        LightX* light = scene->light(i);
        if (light == nullptr || !light->isEnabled()) continue;
        if (light->type() == LightX::kAmbient) {
            const ColorRGBA L = light->color().scaled(static_cast<float>(light->intensity()));
            if (F & kAmbient)
                ambientSum += times(ambient_, L);
            else if (F & kDiffuse)
                ambientSum += times(base, L);
            continue;
        }
        if (!(F & (kDiffuse | kSpecular))) continue;
        const double s = light->shadowFactor(record.position);
        if (s == 0) continue;
        if (F & kDiffuse) {
            const double d = light->diffuseFactor(record.position, record.normal) * static_cast<float>(s);
            diffuseSum += times(light->color(), base).scaled(static_cast<float>(d));
        }
        if (F & kSpecular) {
            const ColorRGBA highlight =
                light->specularColor(record.eye, record.position, record.normal, specularExponent_);
            specularSum += highlight.scaled(static_cast<float>(s * specularStrength_));
        }
    }

    ColorRGBA R = ambientSum.added(diffuseSum);
    double T = 1;
    bool scaleByAlpha = false;
    int32_t opacityTaken = 0;
    float m = 0;
    if (F & kTransparencyMap)
        if (ImageMap* map = transparencyMap()) map->sampleChannel(uLow, vLow, uHigh, vHigh, 3, opacityTaken, m);
    if (opacityTaken) {
        R.a = static_cast<float>((1 - transparency_) * m);
        T = m;
        specularSum.r *= m, specularSum.g *= m, specularSum.b *= m;
        scaleByAlpha = true;
    } else if (F & kTransparency) {
        R.a = static_cast<float>(1 - transparency_);
        scaleByAlpha = true;
    } else {
        R.a = 1;
    }
    if (scaleByAlpha) {
        if (R.a < 1)
            R.r *= R.a, R.g *= R.a, R.b *= R.a;
        else
            R.a = 1;
    }

    // Highlights make a clear surface more opaque where they shine.
    specularSum.a = brightness(specularSum);
    R += specularSum;

    if (F & kReflectionMap) {
        ColorRGBA G;
        if (ImageMap* map = reflectionMap(); map != nullptr && sampleEnvironment(*map, record, G)) {
            const ColorRGBA Q = G.scaled(static_cast<float>(reflectivity_));
            const float t = static_cast<float>(T);
            R.r += Q.r * t, R.g += Q.g * t, R.b += Q.b * t;
            R.a += brightness(Q) * t;
        }
    }

    if (!premultiplied && R.a > kSmallestAlpha) {
        const float inv = 1 / R.a;
        R.r *= inv, R.g *= inv, R.b *= inv;
    }
    // No lower clamp; a channel that is not a number comes out as 1.
    for (float* c : {&R.r, &R.g, &R.b, &R.a})
        if (!(*c < 1)) *c = 1;
    out = R;
}

} // namespace qx
