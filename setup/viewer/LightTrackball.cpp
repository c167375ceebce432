/*
 * Turns a light from pointer offsets measured against a press point, and points a preview camera
 * along another camera's line of sight. A press stores the light's rotation and the pointer
 * position; later drags recompute the rotation from those two, so a drag with no press since the
 * light was attached does nothing.
 */
#include "setup/viewer/LightTrackball.h"

#include "scene/camera/LightX.h"
#include "scene/doc/UndoHistory.h"

namespace qx {

namespace {

// Light types without a direction to turn.
constexpr int32_t kAmbientType = 3;

} // namespace

LightTrackball::LightTrackball(CameraBase* camera, const IntRect& viewRect) {
    init(camera, viewRect);
}

void LightTrackball::init(CameraBase* camera, const IntRect& viewRect) {
    camera_ = camera;
    viewRect_ = viewRect;
    light_ = nullptr;
    pressed_ = false;
}

void LightTrackball::setLight(LightX* light) {
    light_ = light;
    pressed_ = false;
}

bool LightTrackball::turnsLight() const {
    return light_ != nullptr && light_->type() != kAmbientType;
}

void LightTrackball::mouseDown(double x, double y, int32_t shift) {
    (void)shift;
    if (!turnsLight()) return;
    pressX_ = x;
    pressY_ = y;
    undoTaken_ = 0;
    beginTurn();
    pressed_ = true;
}

void LightTrackball::beginTurn() {
    startRotation_ = light_->transform().rotate();
}

void LightTrackball::drag(double x, double y) {
    if (!turnsLight() || !pressed_) return;
    // Saved before the turn, so the undo level holds the light as it was at the press; later drags
    // of the gesture skip this.
    if (undoTaken_ == 0) saveUndoObject(light_, false);
    turn(x, y);
    undoTaken_ = 1;
}

void LightTrackball::turn(double x, double y) {
    // Always from the start of the gesture, so coming back to the press point gives the start rotation back.
    const double yaw = (x - pressX_) * 360.0 / viewRect_.spanX();
    // spanY is negative for a view made by ofView, so an upward move gives a positive pitch: in a
    // view 181 rows high, 45 rows up is -45 * 180 / -180 = 45, which lowers rotation.x by 45.
    const double pitch = (y - pressY_) * 180.0 / viewRect_.spanY();
    Vector3 rotation = startRotation_ + Vector3(-pitch, yaw, 0);
    if (rotation.x > 90) rotation.x = 90;
    if (rotation.x < -90) rotation.x = -90;
    rotation.z = 0;
    light_->transform().setRotate(rotation);
}

void LightTrackball::refresh(CameraBase* source) {
    if (camera_ == nullptr || source == nullptr) return;
    const Vector3 direction = (source->eye() - source->target()).normalized().scaled(kPreviewDistance);
    camera_->setMode(source->mode());
    camera_->setProjection(CameraBase::kPerspective);
    camera_->setEye(direction);
    camera_->setTarget(Vector3(0, 0, 0));
    camera_->setDistance(kPreviewDistance);
    camera_->setRoll(source->roll());
    camera_->setTumbleLeftRight(source->tumbleLeftRight());
    camera_->setTumbleUpDown(source->tumbleUpDown());
}

} // namespace qx
