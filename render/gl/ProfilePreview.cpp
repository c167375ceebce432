/*
 * Draws a flat editing view of an outside profile and a hole profile facing each other, with their
 * outlines, split points and material markers. drawProfilePreview sets up the projection and pixel
 * state, then draws each side as an outline followed by its markers, and last a marker being
 * dragged over a face. Both sides are computed in their own coordinates, and place() mirrors the
 * outside one into the view, so offsets must be added before placing. Sizes in pixels are
 * multiplied by s, the view units per pixel, which keeps markers the same size at any zoom. What
 * the pointer is doing is read from ProfileEditorState, which is not changed here.
 */
#include "render/gl/ProfilePreview.h"

#include "render/gl/GLSceneDrawing.h"
#include "render/gl/ProfilePreviewImages.h"
#include "scene/camera/CameraBase.h"
#include "scene/doc/SceneX.h"
#include "scene/member/MappedObject.h"
#include "scene/profile/Curve2.h"
#include "scene/profile/InputProfile2.h"
#include "scene/profile/Profile.h"
#include "scene/profile/ProfileProperty.h"
#include "scene/style/ObjectXStyle.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

// Profile space: the outside edge at x = -33, the profile axis from y = 0 to y = 100.
constexpr double kOutsideX = -33.0;
// Halfway between the two edges; it also decides which way the arrow of a free pointer faces.
constexpr double kMiddleX = -16.5;
constexpr double kBack = 100.0;
// Half a marker image, and how far a marker stands inside its outline.
constexpr double kMarkerHalf = 6.5;
// In pixels, like the marker half: both are multiplied by s where they are used.
constexpr double kMarkerInset = 9.5;
// Samples of a highlighted stretch of outline.
constexpr int32_t kHighlightSamples = 32;
// The parameter step that finds the direction leaving a joint.
constexpr double kJointStep = 0.001;
// Four pixels on and four off, repeated.
constexpr GLushort kDashPattern = 0x0F0F;

const GLfloat kMarkRed[3] = {1.0f, 0.2f, 0.0f};
const GLfloat kPaleRed[3] = {0.953125f, 0.6875f, 0.6875f};
const GLfloat kHandleBlue[3] = {0.0f, 0.3f, 1.0f};
// Every bit set, so the handle is whole whichever bit order the unpacking uses.
const GLubyte kHandleBits[3] = {0xFF, 0xFF, 0xFF};

// Mirroring maps x = 0 to -33 and x = -33 to 0, and doing it twice gives the point back. It also
// shifts, so it is meant for points and not for directions; the markers place their finished
// corners instead.
Point2 place(Point2 p, int32_t flags) {
    return (flags & kSideUnmirrored) != 0 ? p : Point2(kOutsideX - p.x, p.y);
}

// A zero vector comes back unchanged instead of dividing by zero. A marker given such a direction
// shrinks to a single point.
Point2 unit(Point2 v) {
    const double l = std::sqrt(v.x * v.x + v.y * v.y);
    return l > 0 ? Point2(v.x / l, v.y / l) : v;
}

// A missing profile, missing curves and an index out of range, such as -1 for no outline, all give
// null, so callers have one test to make.
const CompositeCurve2* outlineCurve(Profile* profile, int32_t i) {
    InputProfile2* curves = profile != nullptr ? profile->sourceCurves() : nullptr;
    if (curves == nullptr || i < 0 || i >= curves->curveCount()) return nullptr;
    return &curves->curve(i);
}

// Point and unit normal of outline i at t.
Point2 evaluate(const CompositeCurve2& curve, double t, Point2& normal) {
    Point2 n;
    const Point2 p = curve.evaluate(t, &n);
    normal = unit(n);
    return p;
}

// The positions must be in ascending order, because the search stops at the first larger one. The
// comparison is exact, so a value that differs by a rounding is not a joint.
bool onJoint(const std::vector<double>* joints, double a) {
    if (joints == nullptr) return false;
    for (double j : *joints) {
        if (j == a) return true;
        if (j > a) return false;
    }
    return false;
}

void drawImage(const PreviewImage& image) {
    glDrawPixels(image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE, image.rgb.data());
}

// The marker of a material centred beside the stretch (a, b) of outline i, its corner half a marker further.
Point2 markerCorner(const CompositeCurve2& curve, double a, double b, double s, int32_t flags) {
    Point2 n;
    const Point2 p = evaluate(curve, (a + b) / 2, n);
    Point2 c(p.x - kMarkerInset * s * n.x, p.y - kMarkerInset * s * n.y);
    // The image is drawn from its lower left corner. On the mirrored side half a marker is added,
    // because place() turns it into a subtraction. With s = 2, p = (0, 50), n = (1, 0) and no
    // mirroring, the centre is (-19, 50) and the corner (-32, 37).
    c.x += (flags & kSideUnmirrored) != 0 ? -kMarkerHalf * s : kMarkerHalf * s;
    c.y -= kMarkerHalf * s;
    return c;
}

// Tells whether the pass drawing with these flags is the side the pointer works on, so that
// pointer feedback is not drawn on both sides.
bool isEditedSide(const ProfileEditorState& e, int32_t flags) {
    return (e.edge == ProfileEditorState::kOutsideEdge && (flags & kSideOutside) != 0) ||
           (e.edge == ProfileEditorState::kHoleEdge && (flags & kSideUnmirrored) != 0);
}

bool isOutside(int32_t flags) {
    return (flags & kSideOutside) != 0;
}

// Where the hover point is drawn: on the outline under the pointer (its edge's own coordinates), or at the pointer
// (view coordinates) when it is on no outline.
Point2 hoverPoint(const ProfileEditorState& e) {
    return e.pointerT >= 0 ? e.curvePoint : e.pointerPoint;
}

// The unit normal of the outline under the pointer, which turns the hover point's arrowhead; across the view when
// the pointer is on no outline.
Point2 hoverDirection(Profile* profile, const ProfileEditorState& e) {
    const CompositeCurve2* curve = outlineCurve(profile, e.outline);
    // The pointer parameter is negative off an outline, so it must be tested before the curve is
    // evaluated with it.
    if (curve == nullptr || e.pointerT < 0) return Point2(1, 0);
    Point2 n;
    evaluate(*curve, e.pointerT, n);
    return n;
}

} // namespace

// Null without a style; the callers take null as an outline that has no intervals to draw.
MtlIntervalSet* ProfileEditorState::edgeCurve(bool outside, int32_t i) const {
    if (style == nullptr) return nullptr;
    return outside ? style->perimProperty(i) : style->holeProperty(i);
}

// Points into the editor's own list, so the result is good only until that list changes. Null
// means no joints are recorded, and onJoint then answers false.
const std::vector<double>* ProfileEditorState::stopsOf(bool outside, int32_t i) const {
    for (const OutlineStops& stops : outside ? outsideStops : holeStops)
        if (stops.outline == i) return &stops.positions;
    return nullptr;
}

// Returns 33 points at equal steps of the parameter from a to b, both ends included. They are in
// the curve's own coordinates, so the caller still has to place them.
std::vector<Point2> highlightedStretch(const CompositeCurve2& curve, double a, double b) {
    std::vector<Point2> points;
    points.reserve(kHighlightSamples + 1);
    Point2 n;
    for (int32_t i = 0; i <= kHighlightSamples; ++i) {
        // The last step lands on b itself: a + (b - a) can miss it by a rounding.
        const double t = i == kHighlightSamples ? b : a + (b - a) * i / kHighlightSamples;
        points.push_back(curve.evaluate(t, &n));
    }
    return points;
}

// Draws a stem from P to 10 pixels along D, then a diamond from 10 to 18 pixels, 9 pixels across.
// D must have unit length, or the marker is stretched with it.
void drawStartMarker(Point2 P, Point2 D, double s, int32_t flags) {
    // D turned a quarter turn, so at(d, q) goes d pixels along the marker and q pixels across it.
    const Point2 Q(-D.y, D.x);
    auto at = [&](double d, double q) {
        return place(Point2(P.x + d * s * D.x + q * s * Q.x, P.y + d * s * D.y + q * s * Q.y), flags);
    };
    const Point2 p = place(P, flags), A = at(14, 4.5), B = at(10, 0), C = at(14, -4.5), E = at(18, 0);
    glColor3fv(kMarkRed);
    glBegin(GL_LINES);
    for (const auto& [u, v] : {std::pair{p, B}, {B, A}, {A, E}, {E, C}, {C, B}}) {
        glVertex3d(u.x, u.y, 0.3);
        glVertex3d(v.x, v.y, 0.3);
    }
    glEnd();
}

// Draws an arrowhead with its tip at P, its wings 14 pixels along D and a notch at 10. Mode 0 is
// the outline alone, 1 is filled red and 2 is filled in the pale colour; D must have unit length
// here too.
void drawBreakMarker(Point2 P, Point2 D, double s, int32_t fillMode, int32_t flags) {
    const Point2 Q(-D.y, D.x);
    auto at = [&](double d, double q) {
        return place(Point2(P.x + d * s * D.x + q * s * Q.x, P.y + d * s * D.y + q * s * Q.y), flags);
    };
    const Point2 p = place(P, flags), A = at(14, 4.5), B = at(10, 0), C = at(14, -4.5);
    glColor3fv(fillMode == 2 ? kPaleRed : kMarkRed);
    if (fillMode == 1 || fillMode == 2) {
        glBegin(GL_TRIANGLES);
        // The notch makes the shape concave, which a single OpenGL polygon may not be, so it is
        // filled as two triangles sharing the edge from the tip to the notch.
        for (const Point2& v : {p, A, B, p, B, C}) glVertex3d(v.x, v.y, 0.2);
        glEnd();
    }
    glBegin(GL_LINE_LOOP);
    // Drawn after the fill and at another z, so that the border does not share the fill's depth.
    for (const Point2& v : {p, A, B, C}) glVertex3d(v.x, v.y, 0.3);
    glEnd();
}

// Draws the image of a material with its lower left corner at the placed position. Highlight 0
// draws the image alone, 1 also marks the interval or face under the pointer, and 2 marks the two
// intervals that meet at the split point being moved.
void drawMaterialMarker(Profile* profile, const ProfileEditorState& editor, Point2 position, int32_t materialIndex,
                        int32_t highlight, int32_t flags) {
    if (highlight == 1 || highlight == 2) {
        // The caller's line width is read here and put back after the highlight, so the wide line
        // does not spread to later drawing.
        GLfloat previous = 1;
        glGetFloatv(GL_LINE_WIDTH, &previous);
        glLineWidth(3);
        glColor3fv(kMarkRed);
        if (editor.faceHit == ProfileEditorState::kIntervalMarker) {
            const CompositeCurve2* curve = outlineCurve(profile, editor.outline);
            const MtlIntervalSet* set = editor.edgeCurve(isOutside(flags), editor.outline);
            const int32_t k = editor.index;
            // With highlight 2 and index 3 the stretch runs from the start of interval 2 to the
            // end of interval 3. Index 0 would give -1, which the test below turns away.
            const int32_t first = highlight == 2 ? k - 1 : k;
            if (curve != nullptr && set != nullptr && first >= 0 && k < set->count()) {
                const double a = set->interval(first).start(), b = set->interval(k).end();
                glBegin(GL_LINE_STRIP);
                for (const Point2& q : highlightedStretch(*curve, a, b)) {
                    const Point2 p = place(q, flags);
                    glVertex3d(p.x, p.y, 5);
                }
                glEnd();
            }
        } else if (editor.faceHit == ProfileEditorState::kFrontFace ||
                   editor.faceHit == ProfileEditorState::kBackFace) {
            // A face is marked by one line between the two edges. Its ends are already view
            // coordinates, so they are not placed.
            const double y = editor.faceHit == ProfileEditorState::kFrontFace ? 0 : kBack;
            glBegin(GL_LINES);
            glVertex3d(0, y, 5);
            glVertex3d(kOutsideX, y, 5);
            glEnd();
        }
        glLineWidth(previous);
    }
    const Point2 p = place(position, flags);
    // OpenGL drops the whole image when this position lies outside the view volume, so a marker
    // whose corner leaves the view disappears at once instead of being clipped.
    glRasterPos3d(p.x, p.y, highlight != 0 ? 1 : 0);
    glColor3f(1, 1, 1);
    drawImage(materialMarker(materialIndex));
}

// Draws the profile's flattened outlines as separate line segments. A missing profile or mesh
// draws nothing and leaves the OpenGL state alone.
void drawProfileOutline(Profile* profile, double quality, int32_t flags, const GLDrawState& state) {
    if (profile == nullptr) return;
    const PolyMesh2* outlines = profile->getOutlines(quality, MappedObject::defaultHardShadingAngle(), nullptr);
    if (outlines == nullptr) return;
    if ((flags & kSideDashed) != 0) {
        glLineStipple(1, kDashPattern);
        glEnable(GL_LINE_STIPPLE);
    }
    // Without the full-colour flag all four components are halved, alpha included.
    const float k = (flags & kSideFullColour) != 0 ? 1.0f : 0.5f;
    glColor4f(state.wireColor.r * k, state.wireColor.g * k, state.wireColor.b * k, state.wireColor.a * k);
    glBegin(GL_LINES);
    for (int32_t i = 0; i < outlines->polygonCount(); ++i) {
        const OutlinePolygon& poly = outlines->polygon(i);
        if (poly.kind < 0 || poly.kind > 2) continue;
        const int32_t n = poly.vertexList.count();
        // Kind 2 is drawn open: 4 vertices give 3 edges. Kinds 0 and 1 get a closing edge as well,
        // where the modulo leads from vertex 3 back to 0.
        const int32_t edges = poly.kind == 2 ? n - 1 : n;
        // The test of n keeps a single vertex from being joined to itself.
        for (int32_t e = 0; e < edges && n > 1; ++e) {
            const Point2 a = place(outlines->getVertex(poly.vertexList[e]), flags);
            const Point2 b = place(outlines->getVertex(poly.vertexList[(e + 1) % n]), flags);
            glVertex2d(a.x, a.y);
            glVertex2d(b.x, b.y);
        }
    }
    glEnd();
    // Turned off whether or not this call turned it on, so a dashed side cannot affect what is
    // drawn next.
    glDisable(GL_LINE_STIPPLE);
}

// Draws the markers of one side: first the segment handles, then splits and materials along each
// outline, then the two face materials, and last the feedback at the pointer. Whatever the pointer
// is dragging is left out of the middle steps and drawn in the last one.
void drawProfileCurves(Profile* profile, const ProfileEditorState& editor, double s, int32_t flags) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    InputProfile2* curves = profile != nullptr ? profile->sourceCurves() : nullptr;
    const int32_t outlineCount = curves != nullptr ? curves->curveCount() : 0;
    if ((editor.displayFlags & ProfileEditorState::kSplitHandles) != 0) {
        // Set before the raster positions, because glBitmap uses the colour that was current when
        // the position was set.
        glColor3fv(kHandleBlue);
        for (int32_t i = 0; i < outlineCount; ++i) {
            const CompositeCurve2& c = curves->curve(i);
            for (int32_t g = 0; g < c.segmentCount(); ++g) {
                const Curve2& seg = c.segment(g);
                std::vector<int32_t> handles;
                // A linear segment shows all its points, a Bezier segment just its two ends; its
                // inner control points get no handle.
                if (seg.type() == Curve2::kLinear)
                    for (int32_t k = 0; k < seg.pointCount(); ++k) handles.push_back(k);
                else if (seg.type() == Curve2::kBezier && seg.pointCount() > 0)
                    handles = {0, seg.pointCount() - 1};
                for (int32_t k : handles) {
                    const Point2 p = place(seg.point(k), flags);
                    glRasterPos3d(p.x, p.y, 0.1);
                    // The origin of 1.5 centres the 3 x 3 square on the point.
                    glBitmap(3, 3, 1.5f, 1.5f, 3, 0, kHandleBits);
                }
            }
        }
    }
    const bool edited = isEditedSide(editor, flags);
    const bool hovering = (editor.displayFlags & ProfileEditorState::kHoverPoint) != 0;
    if ((editor.displayFlags & ProfileEditorState::kSplitMarkers) == 0) {
        // This exit needs its own pop to balance the push at the top.
        glPopMatrix();
        return;
    }
    const bool outside = isOutside(flags);
    for (int32_t i = 0; i < outlineCount; ++i) {
        const MtlIntervalSet* set = editor.edgeCurve(outside, i);
        if (set == nullptr) continue;
        const CompositeCurve2& curve = curves->curve(i);
        const std::vector<double>* joints = editor.stopsOf(outside, i);
        const bool closed = curve.hasFlags(CompositeCurve2::kClosed);
        for (int32_t k = 0; k < set->count(); ++k) {
            const MtlInterval& iv = set->interval(k);
            const double a = iv.start(), b = iv.end();
            Point2 N;
            const Point2 P = evaluate(curve, a, N);
            // The markers stand on the side opposite to the curve's normal, as markerCorner also
            // assumes.
            const Point2 M(-N.x, -N.y);
            const bool joint = onJoint(joints, a);
            // While a split point is being moved, its old arrow and the materials on both sides of
            // it are skipped. For index 2 these are arrow 2 and the markers of intervals 1 and 2,
            // for which one marker is drawn further down.
            const bool draggedHere = hovering && edited && editor.outline == i;
            if (k == 0) {
                if (closed) {
                    Point2 n1;
                    evaluate(curve, 1, n1);
                    // Start and end of a closed outline are the same place but may have different
                    // normals, so the marker takes the direction between them. Reversed normals of
                    // (-1, 0) and (0, -1) give (-0.707, -0.707).
                    drawStartMarker(P, unit(Point2(M.x - n1.x, M.y - n1.y)), s, flags);
                }
            } else if (!(draggedHere && k == editor.index)) {
                // A split on a joint gets a hollow arrow turned halfway between the normal at the
                // joint and the one just after it. Elsewhere one normal is enough and the arrow is
                // filled.
                if (joint) {
                    Point2 n2;
                    evaluate(curve, a + kJointStep, n2);
                    drawBreakMarker(P, unit(Point2(M.x - n2.x, M.y - n2.y)), s, 0, flags);
                } else {
                    drawBreakMarker(P, M, s, 1, flags);
                }
            }
            if (!(draggedHere && (k == editor.index || k == editor.index - 1)))
                drawMaterialMarker(profile, editor, markerCorner(curve, a, b, s, flags), iv.material, 0, flags);
        }
    }
    // The faces belong to both sides, so they are drawn in the outside pass alone and without
    // mirroring. A marker is 13 pixels high, so -16 and +3 leave a gap of 3 pixels below the front
    // line and above the back line.
    if ((flags & kSideOutside) != 0 && editor.style != nullptr) {
        drawMaterialMarker(profile, editor, Point2(kMiddleX - kMarkerHalf * s, -16 * s), editor.style->frontMtlidx(), 0,
                           kSideUnmirrored);
        drawMaterialMarker(profile, editor, Point2(kMiddleX - kMarkerHalf * s, kBack + 3 * s),
                           editor.style->backMtlidx(), 0, kSideUnmirrored);
    }
    const int32_t highlightOne = editor.outline >= 0 ? 1 : 0;
    if (!hovering) {
        // Handles a material dragged over an interval; over anything else drawDraggedMarker draws
        // it.
        if ((editor.displayFlags & ProfileEditorState::kAssignmentDrag) != 0 &&
            editor.faceHit == ProfileEditorState::kIntervalMarker && edited) {
            Point2 p = editor.pointerPoint;
            // The same shift from centre to corner as in markerCorner, with the sign reversed on
            // the mirrored side.
            if (editor.edge == ProfileEditorState::kOutsideEdge) p.x += kMarkerHalf * s;
            if (editor.edge == ProfileEditorState::kHoleEdge) p.x -= kMarkerHalf * s;
            if (editor.edge != ProfileEditorState::kNoEdge) p.y -= kMarkerHalf * s;
            drawMaterialMarker(profile, editor, p, editor.currentSlot, highlightOne, flags);
        }
    } else {
        // 2 means the pointer is on no outline, 0 that it is exactly on a joint and 1 that it is
        // elsewhere on an outline. The arrow at the pointer thus looks like the one a split there
        // would have.
        int32_t fillMode = 2;
        if (editor.outline >= 0 && editor.pointerT >= 0)
            fillMode = onJoint(editor.stopsOf(outside, editor.outline), editor.pointerT) ? 0 : 1;
        const CompositeCurve2* curve = outlineCurve(profile, editor.outline);
        const MtlIntervalSet* set = editor.edgeCurve(outside, editor.outline);
        const int32_t k = editor.index;
        // An index of at least 1 is needed because the split lies between intervals k - 1 and k;
        // the start of interval 0 is no movable split.
        if (editor.outline >= 0 && editor.currentSlot >= -1 && edited && curve != nullptr && set != nullptr && k >= 1 &&
            k < set->count())
            drawMaterialMarker(profile, editor,
                               markerCorner(*curve, set->interval(k - 1).start(), set->interval(k).end(), s, flags),
                               editor.currentSlot, 2, flags);
        const Point2 direction = hoverDirection(profile, editor);
        const Point2 hover = hoverPoint(editor);
        Point2 D(-direction.x, -direction.y);
        // On an outline the hover point is in that edge's own coordinates, so only the pass of the
        // edited side can place it.
        if ((fillMode == 0 || fillMode == 1) && edited) {
            drawBreakMarker(hover, D, s, fillMode, flags);
        } else if (fillMode == 2 && (flags & kSideOutside) != 0) {
            // Off the outlines the direction is (1, 0), so D starts as (-1, 0). At x = -30 it is
            // turned to (1, 0): the arrow's body lies towards the middle and its tip points at the
            // nearer edge.
            if (hover.x < kMiddleX) D.x = -D.x;
            drawBreakMarker(hover, D, s, 2, kSideUnmirrored);
        }
    }
    glPopMatrix();
}

// Draws the material being dragged when it is not over an interval, the case drawProfileCurves
// leaves out. Called once after both sides, it shows the marker a single time and after everything
// else.
void drawDraggedMarker(Profile* profile, const ProfileEditorState& editor, double s) {
    const int32_t need = ProfileEditorState::kSplitMarkers | ProfileEditorState::kAssignmentDrag;
    // Both flags have to be set; testing for a nonzero result would let either one through.
    if ((editor.displayFlags & need) != need || editor.faceHit == ProfileEditorState::kIntervalMarker) return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    Point2 p = editor.pointerPoint;
    if (editor.edge != ProfileEditorState::kNoEdge) {
        p.x += editor.edge == ProfileEditorState::kOutsideEdge ? kMarkerHalf * s : -kMarkerHalf * s;
        p.y -= kMarkerHalf * s;
    }
    drawMaterialMarker(profile, editor, p, editor.currentSlot, editor.outline >= 0 ? 1 : 0, kSideUnmirrored);
    glPopMatrix();
}

void drawProfilePreview(SceneX&, CameraBase& camera, const ProfileEditorState& editor, GLDrawState& state) {
    // View units per pixel: 200 units across 100 pixels give 2, so a 10-pixel stem is 20 units
    // long. A viewport without width uses 1 to avoid dividing by zero.
    const double s = state.viewportWidth != 0 ? camera.orthoWidth() / state.viewportWidth : 1.0;
    // Put back on the last line, since the state belongs to the caller and lighting is off only
    // for this view.
    const uint8_t lightingMode = state.lightingMode;
    state.lightingMode = 0;
    clearForScene(2, state, nullptr);
    loadCameraProjection(camera, 1.0, 0, 0, 0);
    glDisable(GL_LIGHTING);
    // OpenGL has at least eight lights, so these names are valid on any driver.
    for (int32_t n = 0; n < 8; ++n) glDisable(GL_LIGHT0 + n);
    // The images are packed without padding, and earlier drawing may have left other settings.
    // With the default alignment of 4, a 13-pixel RGB row of 39 bytes would be read as 40 and the
    // image would slant.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Without a style the view is just cleared.
    if (editor.style != nullptr) {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glColor3f(1, 1, 1);
        auto label = [](PreviewLabel which, double x, double y) {
            // Labels sit at z = -1, apart from the outlines and markers. Their positions add pixel
            // offsets times s to fixed profile coordinates, so they keep their distance from the
            // edges at any zoom.
            glRasterPos3d(x, y, -1);
            drawImage(previewLabel(which));
        };
        label(PreviewLabel::kHoles, -14 * s, 50 - 29 * s);
        label(PreviewLabel::kOutside, 4 * s - 33, 50 - 40 * s);
        label(PreviewLabel::kBack, kMiddleX - 17.5 * s, kBack - 13 * s);
        label(PreviewLabel::kFront, kMiddleX - 23 * s, 4 * s);
        glLineStipple(1, kDashPattern);
        glEnable(GL_LINE_STIPPLE);
        glColor3f(0.72f, 0.72f, 0.72f);
        glBegin(GL_LINES);
        // The dashed edge lines run 10 units past the front and the back.
        for (double x : {0.0, kOutsideX}) {
            glVertex2d(x, -10);
            glVertex2d(x, 110);
        }
        glEnd();
        // Turned off again so that the face lines below are solid.
        glDisable(GL_LINE_STIPPLE);
        glColor3f(0, 0, 0);
        glBegin(GL_LINES);
        // The face lines stop 2 units short of both edges.
        for (double y : {0.0, kBack}) {
            glVertex2d(-2, y);
            glVertex2d(-31, y);
        }
        glEnd();
        glPopMatrix();

        Profile* outside = editor.style->perimProfile();
        Profile* holes = editor.style->holeProfile();
        drawProfileOutline(outside, editor.tolerance, kSideOutside | kSideFullColour, state);
        drawProfileCurves(outside, editor, s, kSideOutside | kSideFullColour);
        const bool tracking = editor.style->trackProperties() != 0;
        // When the holes track the outside, their outline is dashed and at half strength, and the
        // call for their markers is skipped, so no splits or materials are shown on that side.
        const int32_t holeFlags = tracking ? kSideUnmirrored | kSideDashed : kSideUnmirrored | kSideFullColour;
        drawProfileOutline(holes, editor.tolerance, holeFlags, state);
        if (!tracking) drawProfileCurves(holes, editor, s, holeFlags);
        // Last, so that the dragged marker comes after both sides.
        drawDraggedMarker(outside, editor, s);
    }
    state.lightingMode = lightingMode;
}

} // namespace qx
