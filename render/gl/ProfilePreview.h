// ProfilePreview: the material set-up view: the object style's outside edge profile (mirrored) and hole profile
// side by side, with control-point handles, the start of every material interval, the material marker of each
// interval and of the two caps, and the feedback of a drag. The editing belongs to the viewer's profile editor; this
// drawing only reads its state.
//
//   ProfileEditorState editor;  editor.style = style;      // the split points shown, no gesture
//   drawProfilePreview(scene, *scene.findCamera("profile_cam"), editor, state);
//
// The viewer's profile editor keeps a ProfileEditorState of its own and hands it to the drawing.
//
// Profile space: x from -33 (the outside edge) to 0 (the hole edge), y from 0 (front) to 100 (back). Draws into the
// current context. Host thread only.
#pragma once

#include "scene/math/Point2.h"
#include "scene/ports/RenderViewPort.h"

#include <cstdint>
#include <vector>

namespace qx {

class CameraBase;
class CompositeCurve2;
class MtlIntervalSet;
class ObjectXStyle;
class Profile;
class SceneX;

// Per outline of an edge profile: the normalised length positions of its curve's vertices (0 first, then the
// running length at each vertex over the whole length), tagged with the outline's index. A split point on one of
// them sits on a corner of the curve.
struct OutlineStops {
    std::vector<double> positions;
    int32_t outline = -1;
};

// What the viewer's profile editor shows: the edited style, the split display and the state of the gesture in
// progress. The editor keeps these fields here and fills them as it goes; the drawing only reads them.
struct ProfileEditorState {
    enum DisplayFlags : int32_t {
        // Bits 0 and 1: the split points shown; the palette's splits switch sets and clears both together. The
        // drawing reads bit 0 for the curves' control-point handles and bit 1 for the interval starts and markers.
        kSplitHandles = 1,
        kSplitMarkers = 2,
        kSplitsShown = kSplitHandles | kSplitMarkers,
        // A point on an outline under the pointer: where a click would split, or the grabbed split point held past
        // a neighbour.
        kHoverPoint = 4,
        // A material slot is dragged onto an interval or a face marker.
        kAssignmentDrag = 8,
        // Cleared with the two above at every release; no gesture sets it.
        kSpareFlag = 16,
    };
    enum Edge : int32_t { kOutsideEdge = 0, kHoleEdge = 1, kNoEdge = 2 };
    enum FaceHit : int32_t { kNoHit = 0, kFrontFace = 1, kBackFace = 2, kIntervalMarker = 3 };

    ObjectXStyle* style = nullptr;
    // The resolution the edge profiles' outlines are built with.
    double tolerance = 0.5;
    int32_t displayFlags = kSplitsShown;
    // Where the gesture is: 0 the outside edge, 1 the hole edge, 2 neither (nothing, or a face marker).
    int32_t edge = kNoEdge;
    // The pointer (or the marker under it) in view coordinates; for an interval marker, in its edge's own.
    Point2 pointerPoint;
    // The point of the outline under the pointer, in its edge's own coordinates.
    Point2 curvePoint;
    // The pointer's position 0..1 along the outline; -1 none.
    double pointerT = -1;
    int32_t outline = -1;
    // The grabbed split point (the start of interval index) or the interval whose marker is hit; -1 none.
    int32_t index = -1;
    std::vector<OutlineStops> outsideStops;
    std::vector<OutlineStops> holeStops;
    // The material slot an assignment carries, or the one a grabbed split point met past a neighbour; -2 none.
    int32_t currentSlot = -2;
    int32_t faceHit = kNoHit;

    // The interval set of outline i of the outside edge (outside true) or the hole edge (the outside one's while
    // the style's hole properties follow it); null without a style or set.
    MtlIntervalSet* edgeCurve(bool outside, int32_t i) const;
    // The vertex positions of outline i of one edge, or null.
    const std::vector<double>* stopsOf(bool outside, int32_t i) const;
};

// Side flags: bit 1 the outside side (mirrored), bit 2 the hole side (unmirrored), bit 4 full colour, bit 8 dashed.
enum ProfileSideFlags : int32_t { kSideOutside = 1, kSideUnmirrored = 2, kSideFullColour = 4, kSideDashed = 8 };

void drawProfilePreview(SceneX& scene, CameraBase& camera, const ProfileEditorState& editor, GLDrawState& state);
void drawProfileOutline(Profile* profile, double quality, int32_t flags, const GLDrawState& state);
void drawProfileCurves(Profile* profile, const ProfileEditorState& editor, double s, int32_t flags);
void drawMaterialMarker(Profile* profile, const ProfileEditorState& editor, Point2 position, int32_t materialIndex,
                        int32_t highlight, int32_t flags);
void drawDraggedMarker(Profile* profile, const ProfileEditorState& editor, double s);
void drawStartMarker(Point2 point, Point2 direction, double s, int32_t flags);
// The points the highlighted stretch of an outline from parameter a to b is drawn through, in the outline's own
// (unmirrored) coordinates: the curve at 32 even steps of the parameter, the ends its points at a and b themselves.
std::vector<Point2> highlightedStretch(const CompositeCurve2& curve, double a, double b);
void drawBreakMarker(Point2 point, Point2 direction, double s, int32_t fillMode, int32_t flags);

} // namespace qx
