// ShadowMap: what a light asks of the renderer's shadow map of it. The renderer builds one per light for a render
// and lends it to the light (LightX::setShadowMap); the light never owns, copies or frees it.
#pragma once

#include "scene/math/Matrix4.h"

#include <cstdint>

namespace qx {

class ShadowMap {
public:
    virtual ~ShadowMap() = default;

    // Takes world points into the map's light space, the light looking down -z.
    virtual Matrix4 lightTransform() const = 0;
    // The light-view volume of an orthographic (directional) map: x min, y min, z min, x max, y max, z max.
    virtual void bounds(double out[6]) const = 0;
    // Width in texels; maps are square. A map without depths answers -1.
    virtual int32_t width() const = 0;
    // The scale of the perspective maps of point and spot lights (1 unless the builder set another).
    virtual double projectionScale() const = 0;
    // The lit fraction (0 to 1) at texel column i, row j for a point at the given light-space depth.
    virtual double shadowFactor(int32_t i, int32_t j, double depth) const = 0;
};

} // namespace qx
