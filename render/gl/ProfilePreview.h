// ProfilePreview: the material set-up view: the object style's outside edge profile (mirrored) and hole profile
// side by side, with control-point handles, the start of every material interval, the material marker of each
// interval and of the two caps, and the feedback of a drag. The editing belongs to the viewer's profile editor; this
// drawing only reads its state.
//
//   ProfileEditorState editor;  editor.style = style;  editor.displayFlags = kShowHandles | kShowMaterials;
//   drawProfilePreview(scene, *scene.findCamera("profile_cam"), editor, state);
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
class MtlIntervalSet;
class ObjectXStyle;
class Profile;
class SceneX;

// What the drawing reads of the viewer's profile editor.
struct ProfileEditorState {
    enum DisplayFlags : int32_t { kShowHandles = 1, kShowMaterials = 2, kDraggingBreak = 4, kDraggingMaterial = 8 };
    enum Area : int32_t { kOutsideEdge = 0, kHoleEdge = 1, kCaps = 2 };
    enum DragKind : int32_t { kNoDrag = 0, kFrontCap = 1, kBackCap = 2, kEdgeInterval = 3 };

    ObjectXStyle* style = nullptr;
    // Flatness of the outlines drawn.
    double quality = 1.0;
    int32_t displayFlags = 0;
    int32_t area = kOutsideEdge;
    Point2 draggedPoint;
    Point2 draggedDirection{1, 0};
    double draggedParameter = -1;
    int32_t selectedOutline = -1;
    int32_t selectedInterval = 0;
    int32_t currentMaterial = -1;
    int32_t dragKind = kNoDrag;
    // Per side (0 holes, 1 outside), per outline index: the sorted curve parameters of joints.
    std::vector<std::vector<double>> joints[2];

    // The interval set of outline i: side 1 the perimeter properties, side 0 the hole properties (the perimeter
    // ones while the style's hole properties track them); null without a style or set.
    const MtlIntervalSet* edgeCurve(int32_t side, int32_t i) const;
    const std::vector<double>* jointList(int32_t side, int32_t outline) const;
};

// Side flags: bit 1 the outside side (mirrored), bit 2 the hole side (unmirrored), bit 4 full colour, bit 8 dashed.
enum ProfileSideFlags : int32_t { kSideOutside = 1, kSideUnmirrored = 2, kSideFullColour = 4, kSideDashed = 8 };

// 0.
int32_t drawProfilePreview(SceneX& scene, CameraBase& camera, const ProfileEditorState& editor, GLDrawState& state);
void drawProfileOutline(Profile* profile, double quality, int32_t flags, const GLDrawState& state);
void drawProfileCurves(Profile* profile, const ProfileEditorState& editor, double s, int32_t flags);
void drawMaterialMarker(Profile* profile, const ProfileEditorState& editor, Point2 position, int32_t materialIndex,
                        int32_t highlight, int32_t flags);
void drawDraggedMarker(Profile* profile, const ProfileEditorState& editor, double s);
void drawStartMarker(Point2 point, Point2 direction, double s, int32_t flags);
void drawBreakMarker(Point2 point, Point2 direction, double s, int32_t fillMode, int32_t flags);

} // namespace qx
