// ProfileEditor: the gestures of the material set-up view, where an object style's edge profiles lie flat, seen
// through the orthographic camera "profile_cam": the outside edge mirrored on the left (a view point (X, Y) is the
// outside profile's point (-33 - X, Y)), the hole edge at its own place on the right, and between them the front
// and back face markers at X = -16.5. Each outline carries a material interval set; the editor edits those sets and
// the style's front and back slots.
//
//   ProfileEditor editor(profileCam, IntRect::ofView(w, h));
//   editor.setStyle(style);             // on opening the view and whenever the current object changes
//   editor.setTool(ProfileEditor::kSplitTool);
//   editor.mouseDown(x, y, shift);  editor.drag(x2, y2);  editor.mouseUp();
//   editor.hitResult(index, kind);      // what the gesture changed, for spreading it to the other selected styles
//   drawProfilePreview(scene, *profileCam, editor.drawState(), glState);
//
// Tool 0 adds a split point where an outline is clicked, drags a split point along its outline, or removes it when
// it is dropped off every outline. Tool 1 assigns the current slot to the interval, or the face, whose marker lies
// under the pointer. Tool 2 does nothing. A gesture records at most one undo level, before its first change; an
// edit the interval set refuses is rolled back through the undo history, so no half-made edit and no empty level
// stays behind. The editor owns neither the camera nor the style.
#pragma once

#include "render/gl/ProfilePreview.h"
#include "scene/math/Point2.h"
#include "setup/viewer/IntRect.h"

#include <cstdint>

namespace qx {

class CameraBase;
class MtlIntervalSet;
class NameRef;
class ObjectXStyle;
class PolyMesh2;
class Profile;
class SceneX;

class ProfileEditor {
public:
    enum Tool : int32_t { kSplitTool = 0, kAssignTool = 1, kNoTool = 2 };
    enum GestureState : int32_t { kIdle = 0, kPressed = 1, kDraggingSplit = 2 };
    // Kinds of hitResult: which part of the style the last gesture changed.
    enum HitKind : int32_t { kNothing = 0, kFrontSlot = 1, kBackSlot = 2, kOutsideSet = 4, kHoleSet = 8 };

    // The layout of the view, in profile units: the outside edge is mirrored about X = -16.5 onto -33 - X, the
    // face markers sit on that axis, and profiles run from the front face (0) to the back face (100).
    static constexpr double kMirror = -33.0;
    static constexpr double kFaceMarkerX = -16.5;
    static constexpr double kBackY = 100.0;
    // Distances in view pixels: a pointer farther than kReach from every outline is on nothing; a split point or a
    // marker within kGrab of it is taken; markers stand kMarkerInset inside their outline or face and are drawn
    // from a corner kMarkerHalf away from their centre (13-pixel images).
    static constexpr double kReach = 30.0;
    static constexpr double kGrab = 5.0;
    static constexpr double kMarkerInset = 9.5;
    static constexpr double kMarkerHalf = 6.5;

    ProfileEditor(CameraBase* camera, const IntRect& viewRect);
    ProfileEditor(const ProfileEditor&) = delete;
    ProfileEditor& operator=(const ProfileEditor&) = delete;

    // Stores the camera and the view, whose spans (width - 1, height - 1) turn pixels into profile units.
    void init(CameraBase* camera, const IntRect& viewRect);
    // Tools 0 to 2; any other value keeps the tool. Either way the gesture starts afresh.
    void setTool(int32_t tool);
    int32_t tool() const { return tool_; }
    // Null is ignored. Refreshes the style's edge outlines (with a camera) and the outlines' vertex positions.
    void setStyle(ObjectXStyle* style);
    ObjectXStyle* style() const { return state_.style; }
    // Frames both edges (the outside one mirrored) with a margin of 0.2.
    void fitView();
    // The slot tool 1 assigns; values outside the style's slots are ignored.
    void setCurrentSlot(int32_t slot);
    int32_t currentSlot() const { return state_.currentSlot; }
    // Puts the named material into a slot of the style; -1 without a style, else 0.
    [[nodiscard]] int32_t setDockMaterial(int32_t slot, const NameRef& material);
    // The interval set of outline i of the outside edge (outside true) or the hole edge; null without a style.
    MtlIntervalSet* edgeCurve(bool outside, int32_t i) const { return state_.edgeCurve(outside, i); }
    // The palette's splits switch: bits 0 and 1 of the display flags together.
    void setSplitsShown(bool on);

    // The profile-view point of view pixel (x, y) (rows counted down from the top), and the profile units per
    // pixel.
    static void viewToCurve(double x, double y, double spanX, double spanY, CameraBase& camera, Point2& point,
                            double* pixelSize);

    void mouseDown(double x, double y, int32_t shift);
    void drag(double x, double y);
    void mouseUp();
    // What the last gesture changed: the outline's index and 4 (outside edge) or 8 (hole edge), index 0 and 1 or 2
    // for the front or back face; -1 and 0 when nothing.
    void hitResult(int32_t& index, int32_t& kind) const;

    // What the profile preview draws.
    const ProfileEditorState& drawState() const { return state_; }
    int32_t gestureState() const { return gestureState_; }
    int32_t changedOutline() const { return changedOutline_; }
    int32_t displayFlags() const { return state_.displayFlags; }

private:
    Profile* edgeProfile(int32_t edge) const;
    const PolyMesh2* edgeOutlines(int32_t edge) const;
    // The edges a pointer may be on: the outside one, and the hole one unless its properties follow the outside.
    int32_t edgeCount() const;
    static Point2 toEdge(int32_t edge, const Point2& p);
    void trackSplit(const Point2& p, bool press);
    void trackAssignment(const Point2& p);
    void takeUndoLevel(bool deep);
    void rollBack();
    void releaseSplit(MtlIntervalSet* set);
    void releaseAssignment(MtlIntervalSet* set);

    CameraBase* camera_ = nullptr;
    IntRect viewRect_;
    double spanX_ = 1, spanY_ = 1;
    Point2 pressPoint_;
    int32_t moved_ = 0;
    int32_t undoTaken_ = 0;
    // The gesture's level really went into the history (a scene without history keeps none), so only then may a
    // refused edit undo it.
    bool undoRecorded_ = false;
    double pixelSize_ = 1;
    double grabbedT_ = -1;
    int32_t tool_ = kSplitTool;
    int32_t gestureState_ = kIdle;
    int32_t changedOutline_ = -1;
    double oldT_ = -1;
    ProfileEditorState state_;
};

} // namespace qx
