// Object picking: which scene object lies under a pixel of a view, and two questions about scene members that the
// viewer's drop targets ask. A ray through the pixel is tested against the mesh of every enabled object; the nearest
// hit wins, and among equally near hits the object earliest in the scene's list.
//
//   MappedObject* hit = objectAtPixel(camera, width, height, x, y);   // y counts upward from the bottom row
//   int32_t slot = applyToObjectAt(camera, width, height, x, y, hit); // material slot of the polygon hit, or -1
//
// Pixels are those of an OpenGL view, rows counted from the bottom. Window callers whose rows count downward pass a
// negated height (2 - h) and y - (h - 1), which gives the same view coordinates.
#pragma once

#include <cstdint>

namespace qx {

class CameraBase;
class MappedObject;
class SceneMember;
class SceneX;
struct PickRay;

// The nearest enabled object that the world-space segment hits: object and polygon index, or null and -1.
bool pickNearestObject(SceneX& scene, const PickRay& ray, MappedObject*& object, int32_t& polygon);
// The same through pixel (x, y) of a width x height view of the camera, in the camera's own scene. No camera, a
// camera outside a scene, or a view one pixel across (no pixel spacing to divide by) hits nothing.
bool pickObjectAt(CameraBase* camera, int32_t width, int32_t height, int32_t x, int32_t y, MappedObject*& object,
                  int32_t& polygon);
MappedObject* objectAtPixel(CameraBase* camera, int32_t width, int32_t height, int32_t x, int32_t y);
// Picks like pickObjectAt, writing the object hit (or null) to object; -1 when nothing is hit, else the material
// slot (0 .. 5) of the polygon hit, or -1 when that polygon has none.
int32_t applyToObjectAt(CameraBase* camera, int32_t width, int32_t height, int32_t x, int32_t y, MappedObject*& object);
// Whether the member is an object (an extruded object or an imported model).
bool isObjectKind(const SceneMember* member);
// Whether the member is an extruded object, the only kind an object style can be dropped on.
bool isExtrudedObject(const SceneMember* member);

} // namespace qx
