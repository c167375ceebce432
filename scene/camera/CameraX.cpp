/*
 * Builds cameras that start in ORBIT mode and share one keyword table per class.
 */
#include "scene/camera/CameraX.h"

namespace qx {

Registry& CameraX::classKeywords() {
    static Registry table;
    return table;
}

CameraX::CameraX(SceneInterface* owner, const char* name) : CameraBase(owner, kKind, name) {
    // Outside TRANSFORM mode, transform() rebuilds the local matrix from the camera fields.
    setMode(kOrbit);
    declareKeywords();
}

CameraX::CameraX(SceneInterface* owner, const char* name, CameraX& source) : CameraBase(owner, kKind, name, source) {}

CameraX::CameraX(SceneInterface* owner, CameraX& source, CopyMode copyMode)
    : CameraBase(owner, kKind, source, copyMode) {}

CameraX::~CameraX() = default;

} // namespace qx
