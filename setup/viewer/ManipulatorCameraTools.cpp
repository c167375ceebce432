// The manipulator's camera tools: track, dolly, tumble and roll of its own camera, each computed from what its start
// operation captured at the press and the total offset since then, and the zoom click. What a tool changes depends
// on the camera's mode: orbit (target, distance, tumble angles), hand-held (eye, tumble angles), look-at (eye and
// target); a transform-mode camera is placed by its Transform and only takes roll, ortho width and the zoom click.
#include "scene/camera/CameraX.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/math/Box3.h"
#include "scene/math/Transform.h"
#include "setup/viewer/Manipulator.h"

#include <cmath>

namespace qx {

namespace {

// Track speeds: a view width of pointer travel moves a hand-held eye by 0.52 scene sizes, a look-at camera by
// 0.67, an orbit target by the view's full width at the target (k is half of it).
constexpr double kTrackHandheld = 0.52, kTrackLookAt = 0.67, kTrackOther = 2.0;
// Dolly speeds: the exponent of the distance and width change per view height.
constexpr double kDollyHandheld = 0.67, kDollyLookAt = 1.0, kDollyOther = 2.0;
// Tumble speeds in degrees per view width or height.
constexpr double kTumbleHandheld = 67.0, kTumbleOther = 200.0;
// Degrees of roll per view width.
constexpr double kRollRate = 200.0;
// Pointer look-at tumbles: radians per degree of the angle offset, as stored gestures turned (not pi / 180).
constexpr double kLookAtTurnRate = 0.01;
// Zoom click: the shift of an orthographic view toward the click, and its width factors in and out.
constexpr double kOrthoZoomShift = 0.3;
constexpr double kOrthoZoomIn = 0.6, kOrthoZoomOut = 1.6666666666666667;

Vector3 unit(const Vector3& v) {
    return v.normalized();
}

// Rows 0, 1 and 2 of the camera's own Transform, brought up to date from its parameters: right, up, backward.
Vector3 cameraAxis(CameraX& camera, int32_t row) {
    return camera.transform().matrix().row(row);
}

// The distance between the corners of the box of every object and light. A scene without either has no size; the
// camera's distance stands in, so a hand-held camera in an empty scene still moves by sensible amounts instead of
// by the width of an empty box (2e20).
double sceneSize(CameraX& camera) {
    auto* scene = dynamic_cast<SceneX*>(camera.owner());
    if (scene != nullptr) {
        const Box3 box = scene->bounds();
        if (!box.x.isEmpty() && !box.y.isEmpty() && !box.z.isEmpty())
            return Vector3::distance(box.minCorner(), box.maxCorner());
    }
    return camera.distance();
}

} // namespace

void Manipulator::startCameraTrack() {
    if (camera_ == nullptr) return;
    const int32_t mode = camera_->mode();
    if (mode < CameraBase::kOrbit || mode > CameraBase::kLookAt) return;
    double k;
    if (camera_->projection() == CameraBase::kOrthographic)
        k = camera_->orthoWidth() * 0.5;
    else if (mode == CameraBase::kOrbit)
        k = camera_->aperture() * camera_->distance() * 0.5 / camera_->lens();
    else
        k = sceneSize(*camera_);
    startPoints_.setCount(2);
    axesX_.setCount(1);
    axesY_.setCount(1);
    startPoints_[0] = mode == CameraBase::kOrbit ? camera_->target() : camera_->eye();
    startPoints_[1] = camera_->target();
    // Negated so that the scene follows the pointer.
    axesX_[0] = cameraAxis(*camera_, 0).scaled(-k);
    axesY_[0] = cameraAxis(*camera_, 1).scaled(-(k / camera_->aspect()));
}

void Manipulator::cameraTrack(double x, double y, int32_t keyboard) {
    if (camera_ == nullptr || axesX_.count() < 1 || startPoints_.count() < 2) return;
    const int32_t mode = camera_->mode();
    if (mode < CameraBase::kOrbit || mode > CameraBase::kLookAt) return;
    Vector3 offset;
    if (keyboard != 0) {
        offset = unit(axesY_[0]).scaled(y) + unit(axesX_[0]).scaled(x);
    } else {
        const double f = mode == CameraBase::kHandheld ? kTrackHandheld
                         : mode == CameraBase::kLookAt ? kTrackLookAt
                                                       : kTrackOther;
        const double dx = f * (x - pressPoint_.x) / viewRect_.spanX();
        const double dy = f * (y - pressPoint_.y) / viewRect_.spanY();
        offset = axesY_[0].scaled(dy) + axesX_[0].scaled(dx);
    }
    if (mode == CameraBase::kOrbit) {
        camera_->setTarget(startPoints_[0] + offset);
    } else {
        camera_->setEye(startPoints_[0] + offset);
        if (mode == CameraBase::kLookAt) camera_->setTarget(startPoints_[1] + offset);
    }
}

void Manipulator::startCameraDolly() {
    if (camera_ == nullptr) return;
    startOrthoWidth_ = camera_->orthoWidth();
    const int32_t mode = camera_->mode();
    startPoints_.setCount(2);
    axesX_.setCount(1);
    if (mode == CameraBase::kOrbit) {
        startPoints_[0] = Vector3(0, 0, camera_->distance());
    } else if (mode == CameraBase::kHandheld || mode == CameraBase::kLookAt) {
        // Forward, scaled by the scene size, for perspective and orthographic cameras alike.
        axesX_[0] = cameraAxis(*camera_, 2).scaled(-sceneSize(*camera_));
        startPoints_[0] = camera_->eye();
        startPoints_[1] = camera_->target();
    }
}

void Manipulator::cameraDolly(double x, double y, int32_t keyboard) {
    (void)x;
    if (camera_ == nullptr || startPoints_.count() < 2 || axesX_.count() < 1) return;
    const int32_t mode = camera_->mode();
    const double f = mode == CameraBase::kHandheld ? kDollyHandheld
                     : mode == CameraBase::kLookAt ? kDollyLookAt
                                                   : kDollyOther;
    const double d = f * (y - pressPoint_.y) / viewRect_.spanY();
    // The width shrinks with every mode, perspective cameras included, so a later switch to orthographic shows
    // the same dolly.
    double width = keyboard != 0 ? startOrthoWidth_ - y : startOrthoWidth_ * std::exp(-d);
    if (width < minOrthoWidth_) width = minOrthoWidth_;
    camera_->setOrthoWidth(width);
    if (mode == CameraBase::kOrbit) {
        const double start = startPoints_[0].z;
        double distance = keyboard != 0 ? start - y : start * std::exp(-d);
        if (distance < minOrbitDistance_) distance = minOrbitDistance_;
        camera_->setDistance(distance);
    } else if (mode == CameraBase::kHandheld || mode == CameraBase::kLookAt) {
        const Vector3 offset = keyboard != 0 ? unit(axesX_[0]).scaled(y) : axesX_[0].scaled(d);
        camera_->setEye(startPoints_[0] + offset);
        if (mode == CameraBase::kLookAt) camera_->setTarget(startPoints_[1] + offset);
    }
}

void Manipulator::startCameraTumble() {
    if (camera_ == nullptr) return;
    const int32_t mode = camera_->mode();
    startAngles_.setCount(1);
    axesX_.setCount(1);
    axesY_.setCount(1);
    if (mode == CameraBase::kOrbit || mode == CameraBase::kHandheld) {
        startAngles_[0] = Vector3(camera_->tumbleLeftRight(), camera_->tumbleUpDown(), camera_->roll());
    } else if (mode == CameraBase::kLookAt) {
        startAngles_[0] = camera_->eye() - camera_->target();
        axesX_[0] = cameraAxis(*camera_, 0);
        axesY_[0] = cameraAxis(*camera_, 1);
    }
}

void Manipulator::cameraTumble(double x, double y, int32_t keyboard) {
    if (camera_ == nullptr || startAngles_.count() < 1 || axesX_.count() < 1) return;
    const int32_t mode = camera_->mode();
    const double K = mode == CameraBase::kHandheld ? kTumbleHandheld : kTumbleOther;
    const double ax = K * (x - pressPoint_.x) / viewRect_.spanX();
    const double ay = K * (y - pressPoint_.y) / viewRect_.spanY();
    if (mode == CameraBase::kOrbit || mode == CameraBase::kHandheld) {
        const Vector3& start = startAngles_[0];
        camera_->setTumbleLeftRight(start.x - (keyboard != 0 ? x : ax));
        camera_->setTumbleUpDown(start.y + (keyboard != 0 ? y : ay));
    } else if (mode == CameraBase::kLookAt) {
        Vector3 turn;
        if (keyboard != 0)
            turn = unit(axesX_[0]).scaled(y * Matrix4::kDegToRad) + unit(axesY_[0]).scaled(-x * Matrix4::kDegToRad);
        else
            turn = axesX_[0].scaled(kLookAtTurnRate * ay) + axesY_[0].scaled(-kLookAtTurnRate * ax);
        // The start offset turns about the target as it is now: the eye orbits it at an unchanged distance.
        const Vector3 target = camera_->target();
        camera_->setEye(target + Matrix4::transformPoint(Matrix4::axisAngle(turn), startAngles_[0]));
    }
}

void Manipulator::startCameraRoll() {
    if (camera_ == nullptr) return;
    startAngles_.setCount(1);
    startAngles_[0] = Vector3(camera_->tumbleLeftRight(), camera_->tumbleUpDown(), camera_->roll());
}

void Manipulator::cameraRoll(double x, double y, int32_t keyboard) {
    (void)y;
    if (camera_ == nullptr || startAngles_.count() < 1) return;
    const double start = startAngles_[0].z;
    camera_->setRoll(keyboard != 0 ? start + x : start + kRollRate * (x - pressPoint_.x) / viewRect_.spanX());
}

void Manipulator::zoomClick() {
    if (camera_ == nullptr) return;
    // Recorded before anything else, also when the zoom is then refused, so each click is one undo step.
    saveUndoObject(camera_, false);
    const double u = (currentPoint_.x - viewRect_.x0) / viewRect_.spanX() - 0.5;
    const double v = (currentPoint_.y - viewRect_.y0) / viewRect_.spanY() - 0.5;
    const bool out = zoomAlt_ != 0;
    const Matrix4 world = camera_->worldMatrix();
    const double aspect = camera_->aspect();
    const double distance = camera_->distance();
    if (camera_->projection() == CameraBase::kPerspective) {
        const double lens = camera_->lens();
        // The camera does not zoom in closer than its lens value.
        if (!out && !(lens < distance)) return;
        const double reference =
            camera_->mode() == CameraBase::kHandheld ? Vector3::distance(camera_->eye(), camera_->target()) : distance;
        const double step = out ? reference : reference * 0.5;
        const double k = step / lens;
        const double a = camera_->aperture();
        // The point at the step's depth on the ray through the click (camera space), or its mirror behind the
        // camera when zooming out; P lies at the target's depth, shifted sideways as much.
        const Vector3 Q =
            out ? Vector3(-a * k * u, -a * k * v / aspect, step) : Vector3(a * k * u, a * k * v / aspect, -step);
        const Vector3 P(Q.x, Q.y, -distance);
        const Vector3 eye = Matrix4::transformPoint(world, Q), target = Matrix4::transformPoint(world, P);
        camera_->setEye(eye);
        camera_->setTarget(target);
        camera_->setDistance(Vector3::distance(eye, target));
        return;
    }
    const double W = camera_->orthoWidth();
    const Vector3 Q(kOrthoZoomShift * W * u, kOrthoZoomShift * W * v / aspect, 0);
    const Vector3 P(Q.x, Q.y, -distance);
    const Vector3 E = Matrix4::transformPoint(world, Q), T = Matrix4::transformPoint(world, P);
    if (out) {
        const Vector3 eye = camera_->eye(), target = camera_->target();
        camera_->setEye(eye + (eye - E));
        camera_->setTarget(target + (target - T));
    } else {
        camera_->setEye(E);
        camera_->setTarget(T);
    }
    camera_->setOrthoWidth(W * (out ? kOrthoZoomOut : kOrthoZoomIn));
}

} // namespace qx
