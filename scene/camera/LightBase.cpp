/*
 * Builds lights placed by their own transform; copies leave the setup to CameraBase.
 */
#include "scene/camera/LightBase.h"

namespace qx {

LightBase::LightBase(SceneInterface* owner, const char* name) : CameraBase(owner, kKind, name) {
    // The qualified call skips CameraBase's override, which can rebuild the matrix from camera
    // fields.
    TransformNode::transform().setRotationOrder("zyx");
    setMode(kTransform);
}

LightBase::LightBase(SceneInterface* owner, const char* name, LightBase& source)
    : CameraBase(owner, kKind, name, source) {}

LightBase::LightBase(SceneInterface* owner, LightBase& source, CopyMode copyMode)
    : CameraBase(owner, kKind, source, copyMode) {}

LightBase::~LightBase() = default;

} // namespace qx
