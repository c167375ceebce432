// LightX: the scene's light (point, directional, spot or ambient) with its colour, reach, spot cone and shadow
// settings, and the three lighting functions the software renderer's shading asks of it.
#pragma once

#include "scene/camera/LightBase.h"
#include "scene/camera/LightMath.h"
#include "scene/camera/ShadowMap.h"

namespace qx {

class LightX : public LightBase {
public:
    enum Type : int32_t { kPoint = 0, kDirectional = 1, kSpot = 2, kAmbient = 3 };
    static constexpr int32_t kCastsShadow = 1;

    LightX(SceneInterface* owner, const char* name);
    LightX(SceneInterface* owner, const char* name, LightX& source);
    LightX(SceneInterface* owner, LightX& source, CopyMode copyMode);
    ~LightX() override;

    // The camera assignment, then the light record; the shadow map is dropped.
    void assign(LightX& source);
    LightX& operator=(LightX& source) {
        assign(source);
        return *this;
    }

    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override { return classKeywords(); }
    const char* className() const override { return "LightX"; }
    void markChanged() override { setChanged(true); }
    void declareKeywords() override;
    static Registry& classKeywords();

    // The light's own reach, apart from the camera record's orbit distance.
    void setDistance(double distance) override { reach_ = distance; }
    double distance() const override { return reach_; }

    double shadowFactor(const Vector3& point) override;
    double diffuseFactor(const Vector3& point, const Vector3& normal) override;
    ColorRGBA specularColor(const Vector3& eye, const Vector3& point, const Vector3& normal, double exponent) override;
    int32_t type() const override { return type_; }

    // Values outside 0 to 3 are ignored.
    void setType(int32_t type);
    void setFalloff(int32_t falloff);
    int32_t falloff() const { return falloff_; }
    const ColorRGBA& color() const { return color_; }
    void setColor(const ColorRGBA& color) { color_ = color; }
    double intensity() const { return intensity_; }
    void setIntensity(double intensity) { intensity_ = intensity; }
    // Spot cone half angles in degrees; each is taken as at most 90, and the outer cone is never narrower than the
    // inner one.
    void setAngles(double innerDegrees, double outerDegrees);
    void angles(double& innerDegrees, double& outerDegrees) const;
    double cosInner() const { return cosInner_; }
    double cosOuter() const { return cosOuter_; }
    int32_t flags() const { return flags_; }
    // On exactly 1 sets the mask bits; any other value clears them.
    void setFlags(int32_t mask, int32_t on);
    bool castsShadow() const { return (flags_ & kCastsShadow) != 0; }
    void setCastsShadow(bool on) { setFlags(kCastsShadow, on ? 1 : 0); }
    ShadowMap* shadowMap() const { return shadowMap_; }
    // The map is lent whole and does not change while lent: its placement is read once here, not at every sample.
    void setShadowMap(ShadowMap* map);
    int32_t shadowSoftness() const { return shadowSoftness_; }
    // Softness 1 is a hard shadow; the soft test reads (2 softness - 1)^2 map pixels, so text cannot ask for more
    // than kMaxShadowSoftness, nor for less than 1 (which has no test window).
    static constexpr int32_t kMaxShadowSoftness = 16;
    void setShadowSoftness(int32_t softness) {
        shadowSoftness_ = softness < 1 ? 1 : (softness > kMaxShadowSoftness ? kMaxShadowSoftness : softness);
    }
    double shadowDarkness() const { return shadowDarkness_; }
    void setShadowDarkness(double darkness) { shadowDarkness_ = darkness; }
    void setShadowMapXRes(int32_t res) { shadowMapXRes_ = res; }
    void setShadowMapYRes(int32_t res) { shadowMapYRes_ = res; }

    // Spot and directional lights: the light's local +z axis in world space, normalised. The light shines along
    // its negation. The renderer calls it before shading a frame.
    void updateDirection();
    const Vector3& direction() const { return direction_; }
    // Holds the light's world position for the lighting functions while a frame is shaded (on several threads:
    // working it out writes the transform nodes' matrices) and saves the work at every sample; false lets them work
    // it out again. The renderer pins before shading and unpins on every way out.
    void pinPosition(bool on);
    bool isPositionPinned() const { return pinned_; }

private:
    Vector3 position();
    void copyLightFields(const LightX& source);
    // The intensity that reaches point P after falloff and spot cone; 0 when nothing does.
    double intensityAt(const Vector3& p, const Vector3& position) const;

    int32_t flags_ = 0;
    int32_t type_ = kPoint;
    ColorRGBA color_{1, 1, 1, 1};
    double intensity_ = 1.0;
    int32_t falloff_ = kFalloffNone;
    double reach_ = 5000;
    double cosInner_ = 0;
    double cosOuter_ = 0;
    Vector3 direction_{0, 0, 1};
    bool pinned_ = false;
    Vector3 pinnedPosition_;
    ShadowMap* shadowMap_ = nullptr;
    // The lent map's light transform, volume (x min, y min, z min, x max, y max, z max), width and projection scale.
    Matrix4 mapTransform_;
    double mapBounds_[6] = {0, 0, 0, 0, 0, 0};
    int32_t mapWidth_ = 0;
    double mapScale_ = 1;
    int32_t shadowSoftness_ = 6;
    double shadowDarkness_ = 0.8;
    int32_t shadowMapXRes_ = 512;
    int32_t shadowMapYRes_ = 512;
};

} // namespace qx
