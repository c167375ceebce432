// CameraX: the camera of scenes, viewers and the effect's parameters (member kind 3), orbiting by default.
#pragma once

#include "scene/camera/CameraBase.h"

namespace qx {

class CameraX : public CameraBase {
public:
    static constexpr int32_t kKind = 3;

    CameraX(SceneInterface* owner, const char* name);
    CameraX(SceneInterface* owner, const char* name, CameraX& source);
    CameraX(SceneInterface* owner, CameraX& source, CopyMode copyMode);
    ~CameraX() override;

    CameraX& operator=(CameraX& source) {
        assign(source);
        return *this;
    }

    Registry& keywordTable() override { return classKeywords(); }
    const char* className() const override { return "CameraX"; }
    int32_t kindId() const override { return kKind; }
    void markChanged() override { setChanged(true); }

    static Registry& classKeywords();
};

} // namespace qx
