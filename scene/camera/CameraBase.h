// CameraBase: the placed viewer of a scene with its lens, and the view geometry the lens drives.
//
// The camera's local matrix comes from its own fields in every mode but TRANSFORM: ORBIT turns the eye about the
// target at a distance, HANDHELD turns about the eye, LOOKAT aims the eye at the target. transform() rebuilds it
// each time it is asked for, so the world matrix always follows the fields. Lights are cameras too (LightBase).
#pragma once

#include "scene/camera/CameraGeometry.h"
#include "scene/core/Array.h"
#include "scene/core/PtrArray.h"
#include "scene/math/Box3.h"
#include "scene/math/Matrix4.h"
#include "scene/math/Vector3.h"
#include "scene/member/TransformNode.h"

#include <cstdint>

namespace qx {

// A ray through a screen point: the points where it crosses the near and the far clipping planes.
struct PickRay {
    Vector3 nearPoint;
    Vector3 farPoint;
};

class CameraBase : public TransformNode {
public:
    enum Mode : int32_t { kOrbit = 0, kHandheld = 1, kLookAt = 2, kTransform = 3 };
    enum Projection : int32_t { kPerspective = 0, kOrthographic = 1 };
    // The lens-type label holds at most this many characters; longer text is cut.
    static constexpr int32_t kLensTypeMax = 7;

    CameraBase(SceneInterface* owner, int32_t kind, const char* name);
    CameraBase(SceneInterface* owner, int32_t kind, const char* name, CameraBase& source);
    CameraBase(SceneInterface* owner, int32_t kind, CameraBase& source, CopyMode copyMode);
    ~CameraBase() override;

    int32_t write(SceneStream& stream) override;
    // Rebuilds the local matrix from the camera fields (all modes but TRANSFORM), then answers the transform.
    Transform& transform() override;
    void declareKeywords() override;

    virtual void resetDefaults();
    // Everything but the lens-type label, which stays the camera's own.
    void assign(CameraBase& source);

    // The mode and the projection hold only the values named above; others are ignored.
    void setMode(int32_t mode) {
        if (mode >= kOrbit && mode <= kTransform) mode_ = mode;
    }
    int32_t mode() const { return mode_; }
    void setLensType(const char* label);
    // Copies the label into buffer (size bytes, NUL-terminated).
    void lensType(char* buffer, int32_t size) const;
    const char* lensType() const { return lensType_; }
    void setProjection(int32_t projection) {
        if (projection == kPerspective || projection == kOrthographic) projection_ = projection;
    }
    int32_t projection() const { return projection_; }
    void setAspect(double aspect) { aspect_ = aspect; }
    double aspect() const { return aspect_; }
    void setEye(const Vector3& eye) { eye_ = eye; }
    void setTarget(const Vector3& target) { target_ = target; }
    virtual void setDistance(double distance) { distance_ = distance; }
    void setTumbleLeftRight(double degrees) { tumbleLeftRight_ = degrees; }
    void setTumbleUpDown(double degrees) { tumbleUpDown_ = degrees; }
    void setRoll(double degrees) { roll_ = degrees; }
    const Vector3& eye() const { return eye_; }
    const Vector3& target() const { return target_; }
    virtual double distance() const { return distance_; }
    double tumbleLeftRight() const { return tumbleLeftRight_; }
    double tumbleUpDown() const { return tumbleUpDown_; }
    double roll() const { return roll_; }
    // Lens and aperture are always above 0: other values are refused with -1.
    int32_t setLens(double lens);
    double lens() const { return lens_; }
    int32_t setAperture(double aperture);
    double aperture() const { return aperture_; }
    void setOrthoWidth(double width) { orthoWidth_ = width; }
    double orthoWidth() const { return orthoWidth_; }
    // Horizontal field of view in degrees; setting it changes the lens (-1 for degrees <= 0).
    int32_t setFieldOfView(double degrees);
    double fieldOfView() const;
    void orthoExtents(double& left, double& right, double& bottom, double& top) const;
    void setClip(double nearClip, double farClip) {
        nearClip_ = nearClip;
        farClip_ = farClip;
    }
    double nearClip() const { return nearClip_; }
    double farClip() const { return farClip_; }
    void setUnderScan(double underScan) { underScan_ = underScan; }
    double underScan() const { return underScan_; }
    void setScaleVertically(bool on) { scaleVertically_ = on ? 1 : 0; }
    bool scaleVertically() const { return scaleVertically_ != 0; }

    // The camera frame inside a viewer rectangle, inset by the under-scan; {0, 0, 0, 0} when it fills the viewer.
    ViewRect frameRect(const ViewRect& viewer, double frameAspect) const;
    // Makes the objects fill the view, leaving a margin (a fraction of the view; the viewer passes 0.1).
    void fitAll(double margin);
    void fitFirstSelected(double margin);
    void fitSelected(double margin);
    void fitMembers(const PtrArrayOf<TransformNode>& members, double margin);
    void fitBox(const Box3& box, const Array<Vector3>& points, double margin);
    // Projection matrices for drawing, in the element layout OpenGL loads unchanged.
    Matrix4 frameProjection(double pixelAspect) const;
    Matrix4 viewportProjection(double pixelAspect, double viewportAspect, double offsetX, double offsetY) const;
    Matrix4 aspectProjection(double aspect) const;
    // The ray through the screen point (u from 0 left to 1 right, v from 0 bottom to 1 top), in camera or world space.
    PickRay pickRay(double u, double v) const;
    PickRay worldPickRay(double u, double v);

protected:
    Matrix4 buildLocalMatrix() const;
    Matrix4 projectionFromBounds(double l, double r, double b, double t) const;
    double halfWidth(double s) const;

    int32_t mode_ = kTransform;
    int32_t projection_ = kPerspective;
    char lensType_[kLensTypeMax + 1] = "3";
    double lens_ = 50;
    double aperture_ = 35;
    double aspect_ = 1;
    double nearClip_ = 1;
    double farClip_ = 10000;
    double orthoWidth_ = 400;
    Vector3 eye_{0, 0, 100};
    Vector3 target_{0, 0, 0};
    double distance_ = 100;
    double tumbleLeftRight_ = 0;
    double tumbleUpDown_ = 0;
    double roll_ = 0;
    double underScan_ = 0;
    uint8_t scaleVertically_ = 0;

private:
    void copyCameraFields(const CameraBase& source);
};

} // namespace qx
