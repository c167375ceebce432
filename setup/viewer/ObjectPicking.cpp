#include "setup/viewer/ObjectPicking.h"

#include "scene/camera/CameraBase.h"
#include "scene/doc/SceneX.h"
#include "scene/member/MappedObject.h"

#include <cstring>

namespace qx {

bool pickNearestObject(SceneX& scene, const PickRay& ray, MappedObject*& object, int32_t& polygon) {
    object = nullptr;
    polygon = -1;
    // Depths run from 0 at the near plane to 1 at the far plane; nothing at or behind the far plane is taken, and
    // an equally near later object never replaces an earlier one.
    double best = 1.0;
    for (int32_t i = 0; i < scene.objectCount(); ++i) {
        MappedObject* candidate = scene.object(i);
        if (candidate == nullptr || !candidate->isEnabled()) continue;
        int32_t hitPolygon = -1;
        double depth = 1.0;
        if (candidate->pickMesh(ray.nearPoint, ray.farPoint, hitPolygon, depth) == 0) continue;
        if (depth < best) {
            best = depth;
            object = candidate;
            polygon = hitPolygon;
        }
    }
    return object != nullptr;
}

bool pickObjectAt(CameraBase* camera, int32_t width, int32_t height, int32_t x, int32_t y, MappedObject*& object,
                  int32_t& polygon) {
    object = nullptr;
    polygon = -1;
    if (camera == nullptr) return false;
    auto* scene = dynamic_cast<SceneX*>(camera->owner());
    if (scene == nullptr) return false;
    // The pixel is divided by the spacing of the first and last pixel; a view one pixel across has none.
    if (width == 1 || height == 1) return false;
    const double u = x / (width - 1.0);
    const double v = y / (height - 1.0);
    const PickRay ray = camera->worldPickRay(u, v);
    return pickNearestObject(*scene, ray, object, polygon);
}

MappedObject* objectAtPixel(CameraBase* camera, int32_t width, int32_t height, int32_t x, int32_t y) {
    MappedObject* object = nullptr;
    int32_t polygon = -1;
    pickObjectAt(camera, width, height, x, y, object, polygon);
    return object;
}

int32_t applyToObjectAt(CameraBase* camera, int32_t width, int32_t height, int32_t x, int32_t y,
                        MappedObject*& object) {
    int32_t polygon = -1;
    if (!pickObjectAt(camera, width, height, x, y, object, polygon)) return -1;
    return object->polygonSection(polygon);
}

bool isObjectKind(const SceneMember* member) {
    return member != nullptr && member->kindId() == SceneMember::kObject;
}

bool isExtrudedObject(const SceneMember* member) {
    return isObjectKind(member) && std::strcmp(member->className(), "ObjectX") == 0;
}

} // namespace qx
