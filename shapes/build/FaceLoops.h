// Face loops: the closed outlines of a face profile turned into the loop set an extruded object is capped and swept
// from. Each outline becomes one loop starting at its lowest point; the loops are oriented by nesting (outer loops
// counter-clockwise, holes clockwise), optionally grown or shrunk by a front-face offset, and sharp tips are blunted.
//
//   PolyShape2 loops;
//   if (addFaceLoops(*outlines, loops) > 0 && finishFaceLoops(loops, offset, spikeAngle, pullBack) == 0) ...
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Point2.h"
#include "scene/mesh/PolyMesh2.h"
#include "shapes/loops/PolyShape2.h"

#include <cstdint>

namespace qx {

class SceneMember;

// The loops of a face profile: face is the member the face name resolves to (null when it names nothing), name the
// name as the object holds it. Writes "profile '%s' not found.", "'%s' is not a profile." or "'%s' has no geometry."
// and answers -1 when there is nothing to flatten; -1 without a message when no outline makes a loop. The profile's
// stamp is stored through stampOut when the outlines are fetched.
[[nodiscard]] int32_t faceLoopsFromProfile(SceneMember* face, const char* name, double step, double creaseDegrees,
                                           uint32_t* stampOut, PolyShape2& shape);

// Adds every usable outline of the set as one loop, however many points it has: outlines of fewer than 3 points are
// skipped, and so, with "missing normals on profile.", are outlines whose normals do not match their points. The
// per-point data are the outline normals turned inwards. Answers the number of loops added.
int32_t addFaceLoops(const PolyMesh2& outlines, PolyShape2& shape);

// The index of the lowest point (smallest y, then smallest x, the first of equals); 0 for an empty list.
int32_t lowestPointIndex(const Array<Point2>& points);

// Orients the loops by nesting and resolves them into the outline of the filled area when they overlap (caps cut from
// crossing loops would lose pieces, and sides would run inside the shape), then applies the front-face offset and the
// spike treatment when they are not 0. -1 when the shape holds no loop at all.
[[nodiscard]] int32_t finishFaceLoops(PolyShape2& shape, double frontFaceOffset, double spikeAngle,
                                      double pullBackDistance);

} // namespace qx
