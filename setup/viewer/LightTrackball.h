// LightTrackball: turns one scene light by dragging in a view. Horizontal motion spins the light about the vertical
// axis (a full view width is 360 degrees), vertical motion tilts it (a full view height is 180 degrees), and the
// tilt stops at straight up and straight down. Each gesture records one undo level, on its first drag.
//
//   LightTrackball ball(camera, IntRect::ofView(w, h));
//   ball.setLight(light);
//   ball.mouseDown(x, y, shift);  ball.drag(x2, y2);  ...   // the next press starts the next gesture
//   preview.refresh(viewerCamera);  // the preview's camera looks at the origin along the viewer's line of sight
//
// The trackball owns neither the camera nor the light. Ambient lights have no direction and are left alone.
#pragma once

#include "scene/math/Vector3.h"
#include "setup/viewer/IntRect.h"

#include <cstdint>

namespace qx {

class CameraBase;
class LightX;

class LightTrackball {
public:
    // The preview camera's distance from the origin after refresh.
    static constexpr double kPreviewDistance = 9.0;

    LightTrackball(CameraBase* camera, const IntRect& viewRect);

    void init(CameraBase* camera, const IntRect& viewRect);
    void setLight(LightX* light);
    LightX* light() const { return light_; }
    CameraBase* camera() const { return camera_; }
    const IntRect& viewRect() const { return viewRect_; }

    // The Shift state is accepted and not used.
    void mouseDown(double x, double y, int32_t shift);
    void drag(double x, double y);
    // Aligns this trackball's camera with the source camera; nothing without either.
    void refresh(CameraBase* source);

private:
    bool turnsLight() const;
    void beginTurn();
    void turn(double x, double y);

    CameraBase* camera_ = nullptr;
    IntRect viewRect_;
    LightX* light_ = nullptr;
    Vector3 startRotation_;
    double pressX_ = 0, pressY_ = 0;
    int32_t undoTaken_ = 0;
    // A drag only continues a gesture whose press reached the light now attached.
    bool pressed_ = false;
};

} // namespace qx
