/*
 * Carries the settings and the on/off state of a scene's first lights into a second scene and
 * back. Saving pairs the lights by name, while restoring pairs them by index and stops at the end
 * of the shorter light list.
 */
#include "host/PushedLights.h"

#include "scene/camera/LightX.h"
#include "scene/doc/SceneX.h"
#include "scene/member/SceneCopy.h"

namespace qx {

bool isLightOn(const LightX& light) {
    return light.isEnabled();
}

void setLightOn(LightX& light, bool on) {
    // The node's bit means disabled, so the state goes in negated: switching a light on clears it.
    static_cast<TransformNode&>(light).setFlags(!on, TransformNode::kFlagDisabled);
}

void pushLights(SceneX* scene, SceneX* pushed) {
    if (scene == nullptr || pushed == nullptr) return;
    for (int32_t i = 0; i < kPushedLightCount && i < scene->lightCount(); ++i) {
        LightX* light = scene->light(i);
        // A member of another class under the light's name (scene text can make one) cannot hold its state.
        auto* saved = dynamic_cast<LightX*>(findOrCopyNamedObject(*pushed, *light));
        if (saved == nullptr || saved == light) continue;
        saved->assign(*light);
        // Set after assign, so the source's on/off state is the one that stands.
        setLightOn(*saved, isLightOn(*light));
    }
}

void popLights(SceneX* scene, SceneX* pushed) {
    if (scene == nullptr || pushed == nullptr) return;
    for (int32_t i = 0; i < kPushedLightCount && i < scene->lightCount() && i < pushed->lightCount(); ++i) {
        LightX* light = scene->light(i);
        LightX* saved = pushed->light(i);
        if (light == saved) continue;
        light->assign(*saved);
        setLightOn(*light, isLightOn(*saved));
    }
}

} // namespace qx
