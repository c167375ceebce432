// LightBase: a camera placed by its own transform that lights the scene. It answers member kind 2 and leaves the
// light record and the lighting functions to LightX.
#pragma once

#include "scene/camera/CameraBase.h"
#include "scene/math/ColorRGBA.h"

namespace qx {

class LightBase : public CameraBase {
public:
    static constexpr int32_t kKind = 2;

    LightBase(SceneInterface* owner, const char* name);
    LightBase(SceneInterface* owner, const char* name, LightBase& source);
    LightBase(SceneInterface* owner, LightBase& source, CopyMode copyMode);
    ~LightBase() override;

    int32_t kindId() const override { return kKind; }

    // The fraction of the light that reaches a world point, darkened by the shadow settings.
    virtual double shadowFactor(const Vector3& point) = 0;
    virtual double diffuseFactor(const Vector3& point, const Vector3& normal) = 0;
    virtual ColorRGBA specularColor(const Vector3& eye, const Vector3& point, const Vector3& normal,
                                    double exponent) = 0;
    virtual int32_t type() const = 0;
};

} // namespace qx
