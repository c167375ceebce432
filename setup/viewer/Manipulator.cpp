/*
 * Routes pointer gestures and arrow keys to the camera tools, the object tools or the light
 * trackball, and selects by click and rubber band. A press latches mode and tool in activeMode_
 * and activeTool_, records the modifiers and the camera's axes, and runs the tool's start
 * operation. Drags save undo state once and run the move operation, and the release selects or
 * zooms and then sets both active values back to -1. That -1 means no gesture is running, so stray
 * drags and releases change nothing in the scene. An arrow key runs the same three calls in a row.
 */
#include "setup/viewer/Manipulator.h"

#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/core/PtrArray.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/member/MappedObject.h"
#include "scene/member/ObjectPlacement.h"
#include "scene/member/TransformNode.h"
#include "setup/viewer/ObjectPicking.h"

#include <cmath>

namespace qx {

const Point2 Manipulator::kSnapDirections[kSnapDirectionCount] = {
    {1, 0}, {0, 1}, {-1, 0}, {0, -1}, {0.707, 0.707}, {-0.707, 0.707}, {-0.707, -0.707}, {0.707, -0.707},
};

Manipulator::Manipulator(CameraX* camera, const IntRect& viewRect) {
    attach(camera, viewRect);
}

Manipulator::~Manipulator() = default;

// Null when there is no camera or its owner is not a SceneX; callers test for that before they
// touch lights or the selection.
SceneX* Manipulator::scene() const {
    return camera_ != nullptr ? dynamic_cast<SceneX*>(camera_->owner()) : nullptr;
}

// The trackball is replaced, so a light chosen earlier through selectLight gives way to the
// default one, and a gesture in progress is dropped: its later drags and release find activeMode_
// at -1.
void Manipulator::attach(CameraX* camera, const IntRect& viewRect) {
    camera_ = camera;
    viewRect_ = viewRect;
    centre_ = Vector3(0, 0, 0);
    mode_ = kCameraMode;
    tool_ = kTrack;
    activeMode_ = -1;
    activeTool_ = -1;
    minOrbitDistance_ = 1.0;
    minOrthoWidth_ = 2.0;
    objectAxisMode_ = 0;
    trackball_ = std::make_unique<LightTrackball>(camera, viewRect);
    SceneX* s = scene();
    trackball_->setLight(s != nullptr && s->lightCount() >= 2 ? s->light(1) : nullptr);
}

// Takes effect at the next press, because a running gesture reads activeMode_ and activeTool_.
// Leaving light mode does not bring back the tool that was set before it.
void Manipulator::setMode(int32_t mode) {
    mode_ = mode;
    if (mode == kLightMode) tool_ = kTumble;
}

void Manipulator::selectLight(int32_t index) {
    SceneX* s = scene();
    if (s == nullptr) return;
    // In a scene without lights the index becomes 0 as well, so the count is tested again before
    // light(index) is called.
    if (index < 0 || index >= s->lightCount()) index = 0;
    trackball_->setLight(s->lightCount() > 0 ? s->light(index) : nullptr);
}

void Manipulator::mouseDown(double x, double y, int32_t shift, int32_t ctrl, int32_t alt, int32_t zoomAlt,
                            int32_t inPanel) {
    (void)inPanel;
    // A viewer whose scene has no camera of the expected name gets none: it has nothing to look through or move.
    if (camera_ == nullptr) return;
    pressPoint_ = currentPoint_ = Point2(x, y);
    moved_ = 0;
    shift_ = shift;
    ctrl_ = ctrl;
    alt_ = alt;
    zoomAlt_ = zoomAlt;
    pressAlt_ = alt;
    undoTaken_ = false;
    const Matrix4 world = camera_->worldMatrix();
    pressAxisX_ = world.row(0);
    pressAxisY_ = world.row(1);
    pressAxisZ_ = world.row(2);
    activeMode_ = mode_;
    activeTool_ = tool_;
    // The trackball keeps its own press point and undo flag, so no tool is started here.
    if (activeMode_ == kLightMode) {
        trackball_->mouseDown(x, y, shift);
        return;
    }
    startTool(activeMode_, activeTool_, ctrl);
}

void Manipulator::startTool(int32_t mode, int32_t tool, int32_t ctrl) {
    const bool camera = mode == kCameraMode;
    switch (tool) {
    case kTumble:
    case kRoll:
        // Ctrl swaps the two tools: the condition holds for roll without Ctrl (true != false) and
        // for tumble with Ctrl (false != true), and fails for roll with Ctrl, which then tumbles.
        // Track and dolly swap in the same way below.
        if ((tool == kRoll) != (ctrl != 0))
            camera ? startCameraRoll() : startObjectRoll();
        else
            camera ? startCameraTumble() : startObjectTumble();
        break;
    case kTrack:
    case kDolly:
        if ((tool == kDolly) != (ctrl != 0))
            camera ? startCameraDolly() : startObjectDolly();
        else
            camera ? startCameraTrack() : startObjectTrack();
        break;
    // Neither tool has anything to prepare: zoom acts on the release, and pick selects there too.
    case kZoom:
    case kPick:
        break;
    // There is no camera scaling, so in camera mode the scale tool tumbles.
    case kScale:
        camera ? startCameraTumble() : startObjectScale();
        break;
    default:
        camera ? startCameraTumble() : startObjectTumble();
        break;
    }
}

// The cases mirror those of startTool. A tool moved or added in one switch needs the same change
// in the other, or a move operation would run without its own start.
void Manipulator::moveTool(int32_t mode, int32_t tool, int32_t ctrl, double x, double y, int32_t keyboard) {
    const bool camera = mode == kCameraMode;
    switch (tool) {
    case kTumble:
    case kRoll:
        if ((tool == kRoll) != (ctrl != 0))
            camera ? cameraRoll(x, y, keyboard) : objectRoll(x, y, keyboard);
        else
            camera ? cameraTumble(x, y, keyboard) : objectTumble(x, y, keyboard);
        break;
    case kTrack:
    case kDolly:
        if ((tool == kDolly) != (ctrl != 0))
            camera ? cameraDolly(x, y, keyboard) : objectDolly(x, y, keyboard);
        else
            camera ? cameraTrack(x, y, keyboard) : objectTrack(x, y, keyboard);
        break;
    case kZoom:
    case kPick:
        break;
    case kScale:
        camera ? cameraTumble(x, y, keyboard) : objectScale(x, y, keyboard);
        break;
    default:
        camera ? cameraTumble(x, y, keyboard) : objectTumble(x, y, keyboard);
        break;
    }
}

// Projects the offset from the press point onto the direction it follows best. With a press at
// (100, 100) and the pointer at (130, 90), the offset (30, -10) scores 30 on the first axis and 10
// on the best vertical one, so the result is (130, 100). Only scaling also tries the diagonals. On
// a tie the earlier table entry wins, and a zero offset returns the press point.
Point2 Manipulator::snapped(double x, double y) const {
    const Point2 d = Point2(x, y) - pressPoint_;
    const int32_t candidates = activeTool_ == kScale ? kSnapDirectionCount : 4;
    // One of the axis directions always has a dot product of 0 or more, so the best value is always replaced.
    double best = -1.0;
    Point2 direction = kSnapDirections[0];
    for (int32_t i = 0; i < candidates; ++i) {
        const double dot = kSnapDirections[i].dot(d);
        if (dot > best) {
            best = dot;
            direction = kSnapDirections[i];
        }
    }
    // For a scale offset of (30, -20) the diagonal (0.707, -0.707) scores 35.35 and beats 30,
    // giving about (25, -25). In a 300 x 200 view x then grows by 299 / 199 to about 37.5, so both
    // axes cover the same fraction of the view, about 0.126.
    Point2 offset = direction * best;
    // Scaling reads x across the width and y across the height; a diagonal snap must give equal factors.
    if (activeTool_ == kScale) offset.x *= viewRect_.spanX() / -viewRect_.spanY();
    return pressPoint_ + offset;
}

int32_t Manipulator::drag(double x, double y, int32_t shift, int32_t ctrl, int32_t alt, int32_t zoomAlt,
                          int32_t inPanel, int32_t keyboard) {
    (void)inPanel;
    shift_ = shift;
    ctrl_ = ctrl;
    alt_ = alt;
    zoomAlt_ = zoomAlt;
    currentPoint_ = Point2(x, y);
    if (activeMode_ < 0 || activeTool_ < 0 || camera_ == nullptr) return 0;

    // Roll and dolly read only one axis of the pointer; Shift straightens them only when Ctrl made them of a
    // tumble or a track.
    const bool oneAxisTool = activeTool_ == kRoll || activeTool_ == kDolly;
    if (shift != 0 && !(oneAxisTool && ctrl == 0)) currentPoint_ = snapped(x, y);
    const Point2 p = currentPoint_;

    int32_t result = 0;
    if (activeMode_ == kCameraMode) {
        // The state must be saved before moveTool changes the camera, or undo would return to the
        // already moved view.
        if (!undoTaken_) saveUndoObject(camera_, false);
        undoTaken_ = true;
        if (activeTool_ == kPick) result = 1;
        moveTool(activeMode_, activeTool_, ctrl, p.x, p.y, keyboard);
    } else if (activeMode_ == kLightMode) {
        // The trackball records the undo level for the light itself, so undoTaken_ plays no part
        // here.
        trackball_->drag(p.x, p.y);
    } else {
        if (!undoTaken_) {
            SceneX* s = scene();
            if (s != nullptr) {
                // The whole selection goes into one call, so one undo step covers all the members
                // moved together.
                PtrArrayOf<SceneMember> members(0, 10);
                for (int32_t i = 0; i < s->selectionCount(); ++i) members.push(s->selected(i));
                saveUndoObjects(members, true);
            }
        }
        undoTaken_ = true;
        if (activeTool_ == kPick) result = 1;
        moveTool(activeMode_, activeTool_, ctrl, p.x, p.y, keyboard);
    }
    // Once set, moved_ stays set until the next press, so a drag that comes back to the press
    // point still does not count as a click.
    if (moved_ != 0 || !(p == pressPoint_)) moved_ = 1;
    return result;
}

void Manipulator::mouseUp(int32_t groupMode, int32_t* groupOut) {
    // A release without a press (a second release, or one after the press was refused) selects nothing.
    if (activeMode_ < 0 || activeTool_ < 0 || camera_ == nullptr) {
        activeMode_ = activeTool_ = -1;
        return;
    }
    // Zoom acts on the release whether or not the pointer moved, and it never reaches the
    // selection code.
    if (activeTool_ == kZoom) {
        zoomClick();
    } else if (activeMode_ != kLightMode) {
        // A light gesture turns the light only; neither its click nor a band made with it selects.
        if (moved_ == 0)
            clickSelect(groupMode, groupOut);
        else if (activeTool_ == kPick)
            bandSelect(currentPoint_.x, currentPoint_.y, groupMode, groupOut);
    }
    activeMode_ = -1;
    activeTool_ = -1;
}

// Selects by the press point, not the release point. Without Shift the selection is emptied before
// the hit test, so a click on empty space deselects everything; with Shift such a click leaves it
// as it was.
void Manipulator::clickSelect(int32_t groupMode, int32_t* groupOut) {
    SceneX* s = scene();
    if (s == nullptr) return;
    if (shift_ == 0) s->clearSelection();
    if (groupOut != nullptr) *groupOut = 0;
    const int32_t width = viewRect_.x1 - viewRect_.x0 + 1;
    const int32_t height = viewRect_.y1 - viewRect_.y0 + 1;
    const int32_t px = static_cast<int32_t>(std::trunc(pressPoint_.x)) - viewRect_.x0;
    const int32_t py = static_cast<int32_t>(std::trunc(pressPoint_.y)) - viewRect_.y0;
    MappedObject* hit = objectAtPixel(camera_, width, height, px, py);
    if (hit == nullptr) return;
    if (groupMode == 0) {
        if (shift_ != 0)
            s->toggleSelect(hit);
        else
            s->select(hit);
        return;
    }
    // In group mode the hit object's parent decides. An object whose parent is missing or has no
    // group name clears the selection, even when Shift is held.
    TransformNode* parent = hit->parent();
    if (parent == nullptr || !isGroupName(parent->name())) {
        s->clearSelection();
        return;
    }
    const int32_t n = groupNumberFromName(parent->name());
    if (groupOut != nullptr) *groupOut = n;
    if (n > 0)
        s->select(s->findGroup(parent->name()));
    else
        s->clearSelection();
}

void Manipulator::bandSelect(double x, double y, int32_t groupMode, int32_t* groupOut) {
    SceneX* s = scene();
    if (s == nullptr) return;
    // A band of no width or height is widened to one pixel, so its volume is never flat.
    if (x == pressPoint_.x) x = pressPoint_.x + 1;
    if (y == pressPoint_.y) y = pressPoint_.y + 1;
    // Edges become fractions of the view, 0 at the left and bottom, 1 at the right and top. The
    // smaller window row is the higher one: in a view 200 rows high, rows 50 and 150 give top =
    // -149 / -199, about 0.75, and bottom = -49 / -199, about 0.25.
    const double left = (std::min(x, pressPoint_.x) - viewRect_.x0) / viewRect_.spanX();
    const double right = (std::max(x, pressPoint_.x) - viewRect_.x0) / viewRect_.spanX();
    const double top = (std::min(y, pressPoint_.y) - viewRect_.y0) / viewRect_.spanY();
    const double bottom = (std::max(y, pressPoint_.y) - viewRect_.y0) / viewRect_.spanY();
    const PickRay tl = camera_->worldPickRay(left, top), tr = camera_->worldPickRay(right, top);
    const PickRay bl = camera_->worldPickRay(left, bottom), br = camera_->worldPickRay(right, bottom);
    // The near and far points of the four corner rays are the eight corners of the volume the
    // objects are tested against.
    const ConvexVolume volume({tl.nearPoint, tl.farPoint}, {tr.nearPoint, tr.farPoint}, {bl.nearPoint, bl.farPoint},
                              {br.nearPoint, br.farPoint});
    if (shift_ == 0) s->clearSelection();
    for (int32_t i = 0; i < s->objectCount(); ++i) {
        MappedObject* object = s->object(i);
        if (object == nullptr || !object->isEnabled() || object->touchesVolume(volume) == 0) continue;
        if (groupMode == 0) {
            // Without Shift the selection has just been emptied, so toggling adds the object; with
            // Shift a band over an object already selected removes it.
            s->toggleSelect(object);
            continue;
        }
        TransformNode* parent = object->parent();
        if (parent == nullptr || !isGroupName(parent->name())) continue;
        const int32_t n = groupNumberFromName(parent->name());
        if (groupOut != nullptr) *groupOut = n;
        // The first object found in a group with a positive number ends the loop, so one band
        // selects at most one group, decided by the scene's object order.
        if (n > 0) {
            s->select(s->findGroup(parent->name()));
            break;
        }
    }
}

void Manipulator::nudge(int32_t direction, int32_t shift, int32_t alt, int32_t ctrl, int32_t zoomAlt, int32_t inPanel) {
    const int32_t tool = tool_;
    // Zoom and pick have no arrow step.
    if (tool != kTumble && tool != kRoll && tool != kTrack && tool != kDolly && tool != kScale) return;
    if (camera_ == nullptr || direction < kLeft || direction > kDown) return;
    Point2 p;
    if (mode_ == kLightMode) {
        // The trackball reads pointer offsets in pixels, where an object turn step (0.087) would be no turn at all:
        // the light gets a step in degrees, as the pixel offset that turns it so far. Up tilts as an upward drag.
        const double degrees = shift != 0 ? kLightTurnStepLarge : kLightTurnStep;
        // These invert the trackball's own formulas. In a view 361 x 181 a step of 5 degrees gives
        // across = 5 * 360 / 360 = 5 pixels and up = 5 * -180 / 180 = -5, which is five rows
        // higher in the window.
        const double across = degrees * viewRect_.spanX() / 360.0, up = degrees * viewRect_.spanY() / 180.0;
        const Point2 points[4] = {{-across, 0}, {across, 0}, {0, up}, {0, -up}};
        p = points[direction];
    } else {
        double step;
        if (tool == kTumble || tool == kRoll) {
            if (mode_ == kCameraMode)
                step = shift != 0 ? kCameraTurnStepLarge : kCameraTurnStep;
            else
                step = shift != 0 ? kObjectTurnStepLarge : kObjectTurnStep;
        } else if (tool == kScale) {
            step = shift != 0 ? kScaleStepLarge : kScaleStep;
        } else {
            step = shift != 0 ? kMoveStepLarge : kMoveStep;
        }
        // Up is a positive y: the tools read these offsets as amounts along their axes, not as window rows.
        const Point2 points[4] = {{-step, 0}, {step, 0}, {0, step}, {0, -step}};
        p = points[direction];
    }
    // The step runs as a complete gesture pressed at (0, 0), so p is the whole offset and each key
    // press gets its own undo level. Because p differs from the press point, the drag sets moved_
    // and the release does not act as a click that would change the selection. The final 1 tells
    // the tools that the offset comes from the keyboard.
    mouseDown(0, 0, shift, ctrl, alt, zoomAlt, inPanel);
    drag(p.x, p.y, shift, ctrl, alt, zoomAlt, inPanel, 1);
    int32_t scratch = 0;
    mouseUp(0, &scratch);
}

} // namespace qx
