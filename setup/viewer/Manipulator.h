// Manipulator: turns presses, drags, releases and arrow keys in a 3D viewer into changes of the scene seen through
// one camera. In object mode it moves, turns and scales the selected members; in camera mode it moves the camera;
// in light mode it hands the gesture to its light trackball. A release without movement selects the object under
// the press point, a drag with the pick tool selects through a rubber band, and the arrow keys step by fixed
// amounts. Each drag and each arrow step records one undo level, on its first move.
//
//   Manipulator m(camera, IntRect::ofView(300, 200));
//   m.setMode(Manipulator::kObjectMode);  m.setTool(Manipulator::kTrack);
//   m.mouseDown(x, y, shift, ctrl, alt, alt, 0);
//   m.drag(x2, y2, shift, ctrl, alt, alt, 0, 0);
//   m.mouseUp(0, nullptr);
//   m.nudge(Manipulator::kLeft, shift, alt, ctrl, alt, 0);   // Alt before Ctrl here
//
// Every tool computes its result from the state captured at the press and the total offset since then, so moving
// the pointer back to the press point restores what it changed. The manipulator never redraws and never reports:
// its callers redraw and refresh what depends on the selection. It owns its trackball, not the camera or the scene
// (the camera's owner scene).
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Matrix4.h"
#include "scene/math/Point2.h"
#include "scene/math/Vector3.h"
#include "setup/viewer/IntRect.h"
#include "setup/viewer/LightTrackball.h"

#include <cstdint>
#include <memory>

namespace qx {

class CameraX;
class SceneMember;
class SceneX;
class TransformNode;

class Manipulator {
public:
    enum Mode : int32_t { kObjectMode = 0, kLightMode = 1, kCameraMode = 2 };
    enum Tool : int32_t { kTumble = 0, kRoll = 1, kTrack = 2, kDolly = 3, kZoom = 4, kPick = 5, kScale = 6 };
    enum Direction : int32_t { kLeft = 0, kRight = 1, kUp = 2, kDown = 3 };
    enum ScaleKind : int32_t { kFreeScale = 0, kDepthScale = 1, kUniformScale = 2 };

    // The direction table of Shift snapping: four axis directions, then four diagonals whose components are 0.707
    // exactly, as stored gestures were snapped with them.
    static constexpr int32_t kSnapDirectionCount = 8;
    static const Point2 kSnapDirections[kSnapDirectionCount];

    // Arrow-key steps: degrees for camera turns, radians (5 and 15 degrees with pi taken as 3.1415927) for object
    // turns, factors for scaling, scene units for moves.
    static constexpr double kCameraTurnStep = 5.0, kCameraTurnStepLarge = 15.0;
    static constexpr double kObjectTurnStep = 0.0872664638888889, kObjectTurnStepLarge = 0.26179939166666666;
    static constexpr double kScaleStep = 0.01, kScaleStepLarge = 0.1;
    static constexpr double kMoveStep = 1.0, kMoveStepLarge = 10.0;
    // Light turns by arrow key, in degrees of yaw or tilt.
    static constexpr double kLightTurnStep = 5.0, kLightTurnStepLarge = 15.0;

    Manipulator(CameraX* camera, const IntRect& viewRect);
    ~Manipulator();
    Manipulator(const Manipulator&) = delete;
    Manipulator& operator=(const Manipulator&) = delete;

    // Binds the camera and view, back to camera mode with the track tool, and makes a new trackball turning the
    // scene's light 1 (none in a scene of fewer than two lights).
    void attach(CameraX* camera, const IntRect& viewRect);
    // Mode 1 (light) also selects the tumble tool.
    void setMode(int32_t mode);
    void setTool(int32_t tool) { tool_ = tool; }
    void setObjectAxisMode(int32_t flag) { objectAxisMode_ = flag; }
    // The trackball turns light index of the scene; an index outside the list means light 0.
    void selectLight(int32_t index);

    // inPanel is accepted and not used.
    void mouseDown(double x, double y, int32_t shift, int32_t ctrl, int32_t alt, int32_t zoomAlt, int32_t inPanel);
    // 1 when the rubber band should be drawn from the press point to the pointer (the pick tool), else 0.
    int32_t drag(double x, double y, int32_t shift, int32_t ctrl, int32_t alt, int32_t zoomAlt, int32_t inPanel,
                 int32_t keyboard);
    // With group mode a clicked object stands for its set: the set's group is selected and its number written to
    // groupOut (when given).
    void mouseUp(int32_t groupMode, int32_t* groupOut);
    void nudge(int32_t direction, int32_t shift, int32_t alt, int32_t ctrl, int32_t zoomAlt, int32_t inPanel);

    // Object tools: start at the press, move for every pointer move and arrow step.
    Vector3* selectionCenter();
    void startObjectTrack();
    void objectTrack(double x, double y, int32_t keyboard);
    void startObjectDolly();
    void objectDolly(double x, double y, int32_t keyboard);
    void startObjectScale();
    void objectScale(double x, double y, int32_t keyboard);
    void startObjectTumble();
    void objectTumble(double x, double y, int32_t keyboard);
    void startObjectRoll();
    void objectRoll(double x, double y, int32_t keyboard);

    // Camera tools and the zoom click (ManipulatorCameraTools.cpp).
    void startCameraTrack();
    void cameraTrack(double x, double y, int32_t keyboard);
    void startCameraDolly();
    void cameraDolly(double x, double y, int32_t keyboard);
    void startCameraTumble();
    void cameraTumble(double x, double y, int32_t keyboard);
    void startCameraRoll();
    void cameraRoll(double x, double y, int32_t keyboard);
    void zoomClick();

    CameraX* camera() const { return camera_; }
    const IntRect& viewRect() const { return viewRect_; }
    LightTrackball* trackball() const { return trackball_.get(); }
    int32_t mode() const { return mode_; }
    int32_t tool() const { return tool_; }
    int32_t activeMode() const { return activeMode_; }
    int32_t activeTool() const { return activeTool_; }
    int32_t moved() const { return moved_; }
    int32_t objectAxisMode() const { return objectAxisMode_; }
    int32_t scaleKind() const { return scaleKind_; }
    const Vector3& centre() const { return centre_; }
    Point2 pressPoint() const { return pressPoint_; }
    Point2 currentPoint() const { return currentPoint_; }
    double minOrbitDistance() const { return minOrbitDistance_; }
    double minOrthoWidth() const { return minOrthoWidth_; }

private:
    SceneX* scene() const;
    // The press's start operation or the drag's move operation of the tool, with Ctrl's swaps.
    void startTool(int32_t mode, int32_t tool, int32_t ctrl);
    void moveTool(int32_t mode, int32_t tool, int32_t ctrl, double x, double y, int32_t keyboard);
    Point2 snapped(double x, double y) const;
    void clickSelect(int32_t groupMode, int32_t* groupOut);
    void bandSelect(double x, double y, int32_t groupMode, int32_t* groupOut);

    // Object-tool helpers.
    bool objectAxes() const { return objectAxisMode_ != 0 || pressAlt_ != 0; }
    TransformNode* firstMember() const;
    void prepareMove(bool withChildren, bool dolly);
    void placeTurned(TransformNode& node, int32_t i, const Matrix4& M);
    void storeWorldMatrix(int32_t i, TransformNode& node);

    CameraX* camera_ = nullptr;
    IntRect viewRect_;
    std::unique_ptr<LightTrackball> trackball_;
    Array<Matrix4> startMatrices_{0, 10};
    Array<Matrix4> checkpointMatrices_{0, 10};
    Array<Vector3> startPoints_{0, 10};
    Array<Vector3> startAngles_{0, 10};
    Array<Vector3> axesX_{0, 10};
    Array<Vector3> axesY_{0, 10};
    Vector3 centre_;
    double startOrthoWidth_ = 0;
    Point2 pressPoint_;
    Point2 currentPoint_;
    int32_t moved_ = 0;
    int32_t shift_ = 0;
    int32_t alt_ = 0;
    int32_t ctrl_ = 0;
    int32_t zoomAlt_ = 0;
    int32_t mode_ = kCameraMode;
    int32_t tool_ = kTrack;
    int32_t activeMode_ = -1;
    int32_t activeTool_ = -1;
    double minOrbitDistance_ = 1.0;
    double minOrthoWidth_ = 2.0;
    int32_t objectAxisMode_ = 0;
    Vector3 pressAxisX_, pressAxisY_, pressAxisZ_;
    int32_t scaleKind_ = kFreeScale;
    // Alt at the press decides the object axes for the whole gesture, whatever later moves report.
    int32_t pressAlt_ = 0;
    // The gesture's undo level is taken once, on its first move, even when that move stays on the press point.
    bool undoTaken_ = false;
};

} // namespace qx
