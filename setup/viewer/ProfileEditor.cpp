/*
 * Turns presses, drags and releases in the flat profile view into changes to a style's material
 * intervals and face slots. Each pointer position is converted by viewToCurve, then trackSplit or
 * trackAssignment records in state_ what lies under it, and the release acts on that record.
 * Dragging a split point between its neighbours edits the interval set at once, while adding,
 * removing and assigning wait for mouseUp. The calls run mouseDown, drag, mouseUp, hitResult;
 * setTool clears what hitResult reads, so it must not come in between. The first change of a
 * gesture goes through takeUndoLevel, which is what lets rollBack take back a refused edit.
 */
#include "setup/viewer/ProfileEditor.h"

#include "scene/camera/CameraBase.h"
#include "scene/core/PtrArray.h"
#include "scene/core/Registry.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/math/Box2.h"
#include "scene/math/Box3.h"
#include "scene/member/MappedObject.h"
#include "scene/mesh/PolyMesh2.h"
#include "scene/profile/Curve2.h"
#include "scene/profile/InputProfile2.h"
#include "scene/profile/Profile.h"
#include "scene/profile/ProfileProperty.h"
#include "scene/style/ObjectXStyle.h"

namespace qx {

namespace {

using State = ProfileEditorState;

// A gesture's display flags, cleared together by mouseUp so that no highlight outlives the
// release.
constexpr int32_t kGestureFlags = State::kHoverPoint | State::kAssignmentDrag | State::kSpareFlag;
// The profile view's margin around both edges when it is fitted.
constexpr double kFitMargin = 0.2;

// Gives null for a missing profile, missing curves or an index out of range, so callers need only
// one test. trackSplit passes the index of a built outline here, so outlines and source curves
// must be numbered alike.
const CompositeCurve2* curveOf(Profile* profile, int32_t i) {
    InputProfile2* curves = profile != nullptr ? profile->sourceCurves() : nullptr;
    if (curves == nullptr || i < 0 || i >= curves->curveCount()) return nullptr;
    return &curves->curve(i);
}

// Rebuilds the list from nothing, one record for each source curve in curve order. A profile
// without curves leaves it empty, so no stops of an earlier style remain.
void fillStops(Profile* profile, std::vector<OutlineStops>& stops) {
    stops.clear();
    InputProfile2* curves = profile != nullptr ? profile->sourceCurves() : nullptr;
    if (curves == nullptr) return;
    for (int32_t i = 0; i < curves->curveCount(); ++i) {
        Array<double> positions(20, 10);
        curves->curve(i).vertexParameters(positions);
        OutlineStops record;
        record.outline = i;
        record.positions.assign(positions.begin(), positions.end());
        stops.push_back(std::move(record));
    }
}

} // namespace

// setTool puts the gesture fields into their idle state before the view is stored. There is no
// style yet, so the mouse methods change nothing until setStyle has been called.
ProfileEditor::ProfileEditor(CameraBase* camera, const IntRect& viewRect) {
    setTool(kSplitTool);
    init(camera, viewRect);
}

void ProfileEditor::init(CameraBase* camera, const IntRect& viewRect) {
    camera_ = camera;
    viewRect_ = viewRect;
    // A view one pixel across has no span; it counts as one pixel rather than dividing by zero.
    spanX_ = viewRect.x1 != viewRect.x0 ? static_cast<double>(viewRect.x1) - viewRect.x0 : 1.0;
    // The subtraction runs from y0 to y1, so y0 must hold the bottom row: y0 = 479 and y1 = 0 give
    // a span of 479. Swapped values would make the span negative and turn the view upside down.
    spanY_ = viewRect.y0 != viewRect.y1 ? static_cast<double>(viewRect.y0) - viewRect.y1 : 1.0;
}

// The current slot is left alone, so a slot chosen earlier is still there after a change of tool.
// The outline, index and edge are dropped because each tool tracks them in its own way.
void ProfileEditor::setTool(int32_t tool) {
    if (tool >= kSplitTool && tool <= kNoTool) tool_ = tool;
    gestureState_ = kIdle;
    changedOutline_ = -1;
    state_.outline = -1;
    state_.index = -1;
    state_.pointerT = -1;
    oldT_ = -1;
    state_.edge = State::kNoEdge;
}

// The profiles are refreshed before fillStops reads their curves. The tolerance and shading angle
// are those edgeOutlines asks for later, so both work on outlines built in the same way.
void ProfileEditor::setStyle(ObjectXStyle* style) {
    if (style == nullptr) return;
    state_.style = style;
    if (camera_ != nullptr) style->refreshProfiles(state_.tolerance, MappedObject::defaultHardShadingAngle());
    fillStops(style->perimProfile(), state_.outsideStops);
    fillStops(style->holeProfile(), state_.holeStops);
}

void ProfileEditor::setSplitsShown(bool on) {
    if (on)
        state_.displayFlags |= State::kSplitsShown;
    else
        state_.displayFlags &= ~State::kSplitsShown;
}

void ProfileEditor::setCurrentSlot(int32_t slot) {
    if (state_.style != nullptr && slot >= 0 && slot < state_.style->materialCount()) state_.currentSlot = slot;
}

int32_t ProfileEditor::setDockMaterial(int32_t slot, const NameRef& material) {
    if (state_.style == nullptr) return -1;
    state_.style->setMaterial(slot, material.name());
    return 0;
}

// Any value other than kOutsideEdge yields the hole profile, kNoEdge included, so the caller must
// have settled on an edge first.
Profile* ProfileEditor::edgeProfile(int32_t edge) const {
    if (state_.style == nullptr) return nullptr;
    return edge == State::kOutsideEdge ? state_.style->perimProfile() : state_.style->holeProfile();
}

// Fetched anew at each use and not kept, since an edit during the gesture may lead to rebuilt
// outlines. Null means there is no style, no profile or nothing built.
const PolyMesh2* ProfileEditor::edgeOutlines(int32_t edge) const {
    Profile* profile = edgeProfile(edge);
    return profile != nullptr ? profile->getOutlines(state_.tolerance, MappedObject::defaultHardShadingAngle(), nullptr)
                              : nullptr;
}

// Used as the upper limit of loops over edge numbers, so the outside edge must be number 0: with a
// count of 1 the hole edge is never hit. Without a style the count is 2, but edgeProfile then
// gives null for both.
int32_t ProfileEditor::edgeCount() const {
    return state_.style != nullptr && state_.style->trackProperties() != 0 ? 1 : 2;
}

// The mirror is its own inverse: view X = -40 becomes profile X = 7, and -33 - 7 is -40 again. It
// keeps distances, so the pixel limits hold on both edges.
Point2 ProfileEditor::toEdge(int32_t edge, const Point2& p) {
    return edge == State::kOutsideEdge ? Point2(kMirror - p.x, p.y) : p;
}

// The target is the centre of the view, W its width and W / A its height. With W = 200, A = 2, the
// target at the origin and spanX = 400, pixel (0, 0) is the point (-100, 50), the last row lies at
// Y = -50 and a pixel is 0.5 units. The spans must not be zero, which init ensures for this class.
void ProfileEditor::viewToCurve(double x, double y, double spanX, double spanY, CameraBase& camera, Point2& point,
                                double* pixelSize) {
    const double W = camera.orthoWidth(), A = camera.aspect();
    const Vector3& T = camera.target();
    const double left = -W / 2, top = W / (2 * A);
    point.x = T.x + left + x / spanX * W;
    point.y = T.y + top - y / spanY * W / A;
    if (pixelSize != nullptr) *pixelSize = W / spanX;
}

// Joins the bounds of both edges in view coordinates and fits the camera to them. Both edges are
// framed even when edgeCount lets the pointer reach just the outside one.
void ProfileEditor::fitView() {
    if (camera_ == nullptr || state_.style == nullptr) return;
    Box2 joined;
    for (int32_t edge : {State::kOutsideEdge, State::kHoleEdge}) {
        Profile* profile = edgeProfile(edge);
        // The bounds are those of the built outlines.
        if (profile == nullptr || edgeOutlines(edge) == nullptr) continue;
        const Box2 b = profile->bounds();
        if (b.x.isEmpty() || b.y.isEmpty()) continue;
        if (edge == State::kOutsideEdge) {
            // Mirroring swaps left and right: bounds from 2 to 10 become -43 to -35, so the
            // maximum supplies the left corner.
            joined.extend(kMirror - b.x.max, b.y.min);
            joined.extend(kMirror - b.x.min, b.y.max);
        } else {
            joined.extend(b.x.min, b.y.min);
            joined.extend(b.x.max, b.y.max);
        }
    }
    // Neither edge had usable bounds; the camera stays as it is.
    if (joined.x.isEmpty() || joined.y.isEmpty()) return;
    Box3 box(Vector3(joined.x.min, joined.y.min, 0), Vector3(joined.x.max, joined.y.max, 0));
    // The box has no depth, so its eight corners coincide in pairs; fitBox is given them as points
    // besides the box itself.
    Array<Vector3> points(8, 10);
    Vector3 corners[8];
    box.corners(corners);
    for (const Vector3& c : corners) points.append(c);
    camera_->fitBox(box, points, kFitMargin);
}

// Clears the record of the previous gesture before testing for a style, so a press that does
// nothing cannot leave an old change to be reported.
void ProfileEditor::mouseDown(double x, double y, int32_t shift) {
    (void)shift;
    pressPoint_ = Point2(x, y);
    changedOutline_ = -1;
    moved_ = 0;
    undoTaken_ = 0;
    undoRecorded_ = false;
    gestureState_ = kIdle;
    if (state_.style == nullptr || camera_ == nullptr) return;
    Point2 p;
    // The pixel size is measured at the press alone; drag passes null, so the pixel limits keep
    // this scale for the whole gesture.
    viewToCurve(x, y, spanX_, spanY_, *camera_, p, &pixelSize_);
    state_.pointerT = -1;
    oldT_ = -1;
    state_.outline = -1;
    state_.index = -1;
    state_.edge = State::kNoEdge;
    if (tool_ == kSplitTool) {
        // -2 means that no material has been chosen. drag replaces it once the split point passes
        // a neighbour or leaves the outline, and releaseSplit reads a remaining -2 as a plain
        // move.
        state_.currentSlot = -2;
        trackSplit(p, true);
    } else if (tool_ == kAssignTool) {
        state_.displayFlags |= State::kAssignmentDrag;
        // Tracking starts at the press, so a click without any drag can already assign on release.
        trackAssignment(p);
    }
}

// Finds the outline and the position on it for a point in view coordinates. Just a press can grab
// a split point or change gestureState_; a drag updates the position within the state the press
// chose.
void ProfileEditor::trackSplit(const Point2& p, bool press) {
    // 1. The outline under the pointer: the grabbed split point's own while it is dragged (and, after a press on
    // an outline, the pressed one, so that a click always splits the outline its position was measured on);
    // otherwise the nearest of every outline, the outside edge first, earlier outlines winning ties.
    int32_t edge = State::kNoEdge, outline = -1;
    Point2 nearest;
    double best = 0;
    const bool keep = !press && (gestureState_ == kDraggingSplit || (gestureState_ == kPressed && state_.outline >= 0));
    const int32_t keptEdge = state_.edge;
    for (int32_t e = 0; e < edgeCount(); ++e) {
        if (keep && e != keptEdge) continue;
        const PolyMesh2* outlines = edgeOutlines(e);
        if (outlines == nullptr) continue;
        const Point2 q = toEdge(e, p);
        for (int32_t i = 0; i < outlines->polygonCount(); ++i) {
            if (keep && i != state_.outline) continue;
            Point2 point;
            if (outlines->nearestPoint(i, q, &point, nullptr) != 0) continue;
            const double d = Point2::distance(q, point);
            // best means nothing until an outline has been found, so the first one measured is
            // taken at any distance and later ones must be strictly nearer.
            if (outline < 0 || d < best) {
                best = d;
                edge = e;
                outline = i;
                nearest = point;
            }
        }
    }
    // No outline could be measured. With kNoEdge set, drag stops after the tracking and mouseUp
    // passes no interval set, so the style is not touched.
    if (outline < 0) {
        state_.displayFlags &= ~State::kHoverPoint;
        state_.edge = State::kNoEdge;
        return;
    }
    state_.edge = edge;

    // 2. Too far from it, the pointer is on nothing.
    state_.displayFlags |= State::kHoverPoint;
    state_.pointerPoint = p;
    // The limit is 30 pixels, or 15 units at 0.5 units a pixel. During a split drag the outline
    // and index stay as they are and just pointerT becomes -1, so the release still knows which
    // split point to remove.
    if (best > kReach * pixelSize_) {
        state_.pointerT = -1;
        if (press) {
            state_.curvePoint = Point2(0, -1);
            oldT_ = -1;
            state_.outline = -1;
            gestureState_ = kPressed;
        }
        return;
    }

    // 3. Near it: a press on a split point grabs it; otherwise the pointer's position along the outline.
    const PolyMesh2* outlines = edgeOutlines(edge);
    const Point2 q = toEdge(edge, p);
    const CompositeCurve2* curve = curveOf(edgeProfile(edge), outline);
    if (press) {
        MtlIntervalSet* set = state_.edgeCurve(edge == State::kOutsideEdge, outline);
        // Split point j is the start of interval j, so the search begins at 1: three intervals
        // have split points 1 and 2. Interval 0 has no neighbour before it to be separated from.
        for (int32_t j = 1; set != nullptr && curve != nullptr && j < set->count(); ++j) {
            Point2 split;
            // The split position is projected onto the built outline because nearest lies there
            // too; comparing it with a point of the exact curve would add the gap between curve
            // and polygon.
            if (outlines->nearestPoint(outline, curve->evaluate(set->interval(j).start(), nullptr), &split, nullptr) !=
                0)
                continue;
            // Measured from the pointer's nearest point on the outline, not from the pointer. A
            // pointer 20 pixels off the outline still grabs a split point if its projection falls
            // within 5 pixels of it.
            if (Point2::distance(split, nearest) > kGrab * pixelSize_) continue;
            gestureState_ = kDraggingSplit;
            // grabbedT_ keeps the starting position for the whole gesture, while oldT_ follows
            // each move so that the boundary can be found again.
            grabbedT_ = oldT_ = set->interval(j).start();
            state_.index = j;
            state_.outline = outline;
            double t = -1;
            state_.pointerT = outlines->nearestParameter(outline, q, &t) == 0 ? t : -1;
            state_.curvePoint = nearest;
            state_.displayFlags &= ~State::kHoverPoint;
            return;
        }
        // No split point is close enough, so this is a plain press; the release will add one at
        // pointerT.
        gestureState_ = kPressed;
        oldT_ = -1;
    }
    double t = -1;
    Point2 snapped = q;
    double vertexT = -1;
    // With split handles on, a vertex within 5 pixels takes over, so the new position is exactly
    // the vertex's parameter. Otherwise the nearest parameter is used, or -1 if none can be found.
    if ((state_.displayFlags & State::kSplitHandles) != 0 && curve != nullptr &&
        curve->snapToVertex(&snapped, kGrab * pixelSize_, &vertexT)) {
        state_.pointerT = vertexT;
        state_.curvePoint = nearest;
    } else {
        state_.pointerT = outlines->nearestParameter(outline, q, &t) == 0 ? t : -1;
        state_.curvePoint =
            curve != nullptr && state_.pointerT >= 0 ? curve->evaluate(state_.pointerT, nullptr) : nearest;
    }
    // After a press off every outline, a plain drag leaves the outline at -1 and does not take up
    // one it passes over later.
    if (press || gestureState_ == kDraggingSplit) state_.outline = outline;
}

// Each call starts from no hit, so a marker the pointer has left is not kept. It changes just
// state_; the style is edited in releaseAssignment.
void ProfileEditor::trackAssignment(const Point2& p) {
    const double s = pixelSize_;
    // Half of the 13-pixel image is taken off both ways, which centres it on the pointer.
    state_.pointerPoint = Point2(p.x - kMarkerHalf * s, p.y - kMarkerHalf * s);
    state_.index = -1;
    state_.outline = -1;
    state_.edge = State::kNoEdge;
    state_.faceHit = State::kNoHit;
    for (int32_t e = 0; e < edgeCount(); ++e) {
        Profile* profile = edgeProfile(e);
        InputProfile2* curves = profile != nullptr ? profile->sourceCurves() : nullptr;
        if (curves == nullptr) continue;
        const Point2 q = toEdge(e, p);
        for (int32_t i = 0; i < curves->curveCount(); ++i) {
            const MtlIntervalSet* set = state_.edgeCurve(e == State::kOutsideEdge, i);
            if (set == nullptr) continue;
            const CompositeCurve2& curve = curves->curve(i);
            for (int32_t k = 0; k < set->count(); ++k) {
                Point2 n;
                // The marker belongs to the middle of the interval: 0.2 to 0.6 is evaluated at
                // 0.4. It is then moved 9.5 pixels against the normal, and multiplying by the
                // pixel size keeps that gap equal at any zoom.
                const Point2 at = curve.evaluate((set->interval(k).start() + set->interval(k).end()) / 2, &n);
                const Point2 marker = at - n * (kMarkerInset * s);
                // A later marker within reach replaces an earlier one.
                if (Point2::distance(q, marker) > kGrab * s) continue;
                state_.outline = i;
                state_.index = k;
                state_.faceHit = State::kIntervalMarker;
                state_.edge = e;
                state_.pointerPoint = marker;
            }
        }
    }
    // An interval marker wins over a face marker that is also within reach.
    if (state_.faceHit == State::kIntervalMarker) return;
    // At 0.5 units a pixel the two markers stand at Y = -4.75 and Y = 104.75, just beyond the ends
    // of the profile range.
    const Point2 faces[2] = {{kFaceMarkerX, -kMarkerInset * s}, {kFaceMarkerX, kBackY + kMarkerInset * s}};
    for (int32_t f = 0; f < 2; ++f) {
        if (!(Point2::distance(p, faces[f]) < kGrab * s)) continue;
        state_.faceHit = f == 0 ? State::kFrontFace : State::kBackFace;
        // A face has no outline; 0 merely gets past the test for -1 in releaseAssignment. The edge
        // stays kNoEdge, so no interval set is looked up for it.
        state_.outline = 0;
        state_.pointerPoint = Point2(faces[f].x - kMarkerHalf * s, faces[f].y - kMarkerHalf * s);
        return;
    }
}

// Moves a grabbed split point while the mouse moves. For a plain press or the assign tool it just
// updates the tracking, and the edit waits for the release.
void ProfileEditor::drag(double x, double y) {
    if (state_.style == nullptr || camera_ == nullptr) return;
    Point2 p;
    viewToCurve(x, y, spanX_, spanY_, *camera_, p, nullptr);
    moved_ = 1;
    if (tool_ == kAssignTool) {
        trackAssignment(p);
        return;
    }
    if (tool_ != kSplitTool) return;
    trackSplit(p, false);
    if (gestureState_ != kDraggingSplit || state_.edge == State::kNoEdge) return;
    // Reset on each move, so the last position alone decides whether the release is a move, a jump
    // past a neighbour or a removal.
    state_.currentSlot = -2;
    MtlIntervalSet* set = state_.edgeCurve(state_.edge == State::kOutsideEdge, state_.outline);
    const int32_t j = state_.index;
    if (set == nullptr || j < 1 || j >= set->count()) return;
    const MtlInterval& prev = set->interval(j - 1);
    const MtlInterval& cur = set->interval(j);
    const double t = state_.pointerT;
    // The split point may slide strictly between the start of the interval before it and the end
    // of its own. With intervals 0 to 0.3 and 0.3 to 0.8, t = 0.5 moves it and t = 0.9 goes to the
    // other branch.
    if (t >= 0 && prev.start() < t && t < cur.end()) {
        // The boundary is looked up by its last position, so oldT_ has to be updated after each
        // move or the next lookup would search the old place.
        const int32_t boundary = set->findBoundary(oldT_);
        if (boundary < 0) return;
        // Taken at the first real change and not at later ones, so a single undo reverts the whole
        // drag.
        if (undoTaken_ == 0) takeUndoLevel(true);
        // A position within the margin of a neighbour is refused, and the pointer's position goes back onto the
        // split point.
        if (set->checkBoundary(boundary, &state_.pointerT)) set->moveBoundary(boundary, state_.pointerT, 0);
        oldT_ = state_.pointerT;
        state_.displayFlags &= ~State::kHoverPoint;
        state_.style->bumpCounter(ObjectXStyle::kEdgeCounter);
    } else {
        // Past a neighbour (or off the outline): the material of the side it went to is the one it will carry.
        state_.currentSlot = (t >= 0 ? t : oldT_) <= grabbedT_ ? prev.material : cur.material;
        state_.displayFlags |= State::kHoverPoint;
    }
}

// undoTaken_ is set before anything can fail, so a level is tried once per gesture even without a
// scene. The styles of the selected members go into the same level.
void ProfileEditor::takeUndoLevel(bool deep) {
    undoTaken_ = 1;
    auto* scene = dynamic_cast<SceneX*>(state_.style->owner());
    if (scene == nullptr) return;
    PtrArrayOf<SceneMember> selection(0, 10);
    PtrArrayOf<SceneMember> styles(0, 10);
    for (int32_t i = 0; i < scene->selectionCount(); ++i) selection.push(scene->selected(i));
    scene->collectStyles(selection, styles);
    // The edited style is always in the level, selected or not, so that the edit itself can be undone.
    bool listed = false;
    for (int32_t i = 0; i < styles.count(); ++i) listed |= styles.at(i) == state_.style;
    if (!listed) styles.push(state_.style);
    // The undo state is read on both sides of the save: a rise, say from 3 to 4, shows that the
    // level was really recorded.
    int32_t before = 0, after = 0, redo = 0;
    getUndoState(*scene, before, redo);
    saveUndoObjects(styles, deep);
    getUndoState(*scene, after, redo);
    undoRecorded_ = after > before;
}

// Without a level of its own the gesture must not undo, or it would take back an earlier,
// unrelated edit. Clearing the flag keeps a second refusal from undoing twice.
void ProfileEditor::rollBack() {
    if (!undoRecorded_) return;
    // The edit being rolled back was recorded just before; an empty history has nothing to undo.
    if (auto* scene = dynamic_cast<SceneX*>(state_.style->owner())) (void)undo(*scene);
    undoRecorded_ = false;
}

// Uses the edge and outline recorded by the last press or drag. They are left in place afterwards
// because hitResult still reads the edge.
void ProfileEditor::mouseUp() {
    changedOutline_ = -1;
    if (state_.style != nullptr && camera_ != nullptr) {
        MtlIntervalSet* set = state_.edge == State::kNoEdge
                                  ? nullptr
                                  : state_.edgeCurve(state_.edge == State::kOutsideEdge, state_.outline);
        if (tool_ == kSplitTool)
            releaseSplit(set);
        else if (tool_ == kAssignTool)
            releaseAssignment(set);
    }
    state_.displayFlags &= ~kGestureFlags;
}

// A press on an outline adds a split point. A dragged one is reported if it just slid, moved with
// a new material if it passed a neighbour, and removed if it was dropped off the outline. Other
// combinations do nothing.
void ProfileEditor::releaseSplit(MtlIntervalSet* set) {
    if (set == nullptr) return;
    const double t = state_.pointerT;
    if (t >= 0 && gestureState_ == kPressed) {
        // checkBoundary can write to the position it is given, so a copy is tested and the edit
        // uses the tracked one.
        double at = t;
        if (!set->checkBoundary(-1, &at)) {
            rollBack();
            return;
        }
        if (undoTaken_ == 0) takeUndoLevel(true);
        if (set->splitAt(t) != 0) {
            rollBack();
            return;
        }
    } else if (t >= 0 && gestureState_ == kDraggingSplit) {
        if (state_.currentSlot == -2) {
            // The split point moved while it was dragged; the change is only reported.
            changedOutline_ = set->id();
            return;
        }
        if (undoTaken_ == 0) takeUndoLevel(true);
        // Dropped past a neighbour, so it jumps there in one step with the material drag chose.
        // Grabbed at 0.3 and dropped at 0.9, it takes the material of the interval that began at
        // the split point.
        const int32_t boundary = set->findBoundary(oldT_);
        double at = t;
        if (boundary < 0 || !set->checkBoundary(boundary, &at)) {
            rollBack();
            return;
        }
        set->moveBoundary(boundary, t, state_.currentSlot);
    } else if (t < 0 && gestureState_ == kDraggingSplit) {
        if (undoTaken_ == 0) takeUndoLevel(true);
        // Dropped off the outline: the two intervals become one. Its material is that of the
        // interval before if the split point was last at or below its starting position, else of
        // the one after.
        const int32_t boundary = set->findBoundary(oldT_);
        if (boundary < 0 || set->mergeWithNext(boundary, state_.currentSlot) != 0) {
            rollBack();
            return;
        }
    } else {
        return;
    }
    // Reached just after an edit that succeeded, as each refusal has returned above; the counter
    // and the reported set therefore change together.
    state_.style->bumpCounter(ObjectXStyle::kEdgeCounter);
    changedOutline_ = set->id();
}

// The set may be null here, as it is for a face hit, so it is tested just in the interval branch.
// An outline of -1 means no marker was under the pointer.
void ProfileEditor::releaseAssignment(MtlIntervalSet* set) {
    if (state_.outline == -1) return;
    ObjectXStyle* style = state_.style;
    // Only a slot of the style is assigned: the slot may be left over from a split drag (-2) or never set.
    const int32_t slot = state_.currentSlot;
    if (slot < 0 || slot >= style->materialCount()) return;
    if (state_.faceHit == State::kIntervalMarker) {
        if (set == nullptr || state_.index < 0 || state_.index >= set->count()) return;
        if (undoTaken_ == 0) takeUndoLevel(false);
        set->setMaterial(state_.index, slot);
        style->bumpCounter(ObjectXStyle::kEdgeCounter);
        changedOutline_ = set->id();
    } else if (state_.faceHit == State::kFrontFace || state_.faceHit == State::kBackFace) {
        if (undoTaken_ == 0) takeUndoLevel(false);
        if (state_.faceHit == State::kFrontFace)
            style->setFrontMtlidx(slot);
        else
            style->setBackMtlidx(slot);
        style->bumpCounter(ObjectXStyle::kCapsCounter);
    }
}

// For interval sets the index is the set's own id, kept in changedOutline_ by the release and -1
// when nothing changed. Face hits are told from faceHit alone.
void ProfileEditor::hitResult(int32_t& index, int32_t& kind) const {
    index = -1;
    kind = kNothing;
    if (state_.style == nullptr) return;
    const bool setChanged = (tool_ == kSplitTool || (tool_ == kAssignTool && state_.faceHit == State::kIntervalMarker));
    if (setChanged) {
        if (changedOutline_ == -1) return;
        index = changedOutline_;
        kind = state_.edge == State::kHoleEdge ? kHoleSet : kOutsideSet;
    } else if (tool_ == kAssignTool && (state_.faceHit == State::kFrontFace || state_.faceHit == State::kBackFace)) {
        index = 0;
        kind = state_.faceHit == State::kFrontFace ? kFrontSlot : kBackSlot;
    }
}

} // namespace qx
