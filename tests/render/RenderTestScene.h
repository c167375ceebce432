// Small scenes for the renderer's tests: a camera "dflt_cam" at the origin looking down -z (or placed), and
// imported-mesh objects built from corner lists, with optional materials.
#pragma once

#include "scene/camera/CameraX.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "scene/object/ObjectP.h"

#include <vector>

namespace qx::test {

inline CameraX* addCamera(SceneX& scene, const char* name = "dflt_cam") {
    auto* camera = new CameraX(&scene, name);
    camera->setMode(CameraBase::kTransform);
    return camera;
}

// One face of the given corners (in order), in material section `section`.
inline ObjectP* addFace(SceneX& scene, const char* name, const std::vector<Vector3>& corners, int32_t section = 0) {
    auto* object = new ObjectP(&scene, name);
    PolyMesh& mesh = object->mesh();
    std::vector<int32_t> v;
    for (const Vector3& c : corners) v.push_back(mesh.addVertex(c));
    mesh.addPolygon(kPolygonFace, section, static_cast<int32_t>(v.size()), v.data(), 0, nullptr, 0, nullptr);
    // The mesh was changed behind the object's back: its bounds and caches are made again on next use.
    object->addStateFlags(ObjectP::kBoundsStale);
    return object;
}

inline MaterialX* addMaterial(SceneX& scene, const char* name, const ColorRGBA& diffuse, double transparency) {
    auto* material = new MaterialX(&scene, name);
    material->setDiffuse(diffuse);
    material->setAmbient(diffuse);
    material->setTransparency(transparency);
    return material;
}

} // namespace qx::test
