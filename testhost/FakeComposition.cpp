/*
 * Answers the host's composition calls from the public fields of one FakeComposition. Its install
 * registers four tables of functions, which reach the composition through a file-wide pointer and
 * read its fields at each call, so a test can change the camera, the lights or the failure
 * switches after installing. Layer handles are encoded numbers and not addresses: one call hands a
 * handle out, and later calls decode it to choose whose data to return.
 */
#include "testhost/FakeComposition.h"

#include "testhost/TestHost.h"

#include <cstdint>

namespace qxhost {

namespace {

// Layer handles are small tags: 1 the effect's layer, 2 the camera, 100 + i light i, 200 + i another layer.
constexpr uintptr_t kEffectLayer = 1;
constexpr uintptr_t kCameraLayer = 2;
constexpr uintptr_t kLightBase = 100;
constexpr uintptr_t kOtherBase = 200;
constexpr PF_Err kFailure = 1;

// The installed composition must stay alive while its suites are in use, as the functions below
// read it through this pointer and the host is given the addresses of its tables.
FakeComposition* gComp = nullptr;

uintptr_t tag(AEGP_LayerH h) {
    return reinterpret_cast<uintptr_t>(h);
}
AEGP_LayerH layerOf(uintptr_t t) {
    return reinterpret_cast<AEGP_LayerH>(t);
}
const FakeComposition::Light* lightOf(AEGP_LayerH h) {
    const uintptr_t t = tag(h);
    // The bound follows the current list: with two lights, only tags 100 and 101 are lights. More
    // than 100 lights would run into the tags of the other layers, which start at 200.
    if (t < kLightBase || t >= kLightBase + gComp->lights.size()) return nullptr;
    return &gComp->lights[t - kLightBase];
}

PF_Err getEffectLayer(PF_ProgPtr, AEGP_LayerH* layer) {
    *layer = layerOf(kEffectLayer);
    return PF_Err_NONE;
}
PF_Err convertTime(PF_ProgPtr, int32_t what, uint32_t scale, A_Time* comp) {
    if (gComp->failTimeConversion) return kFailure;
    *comp = {what, scale};
    return PF_Err_NONE;
}
// A missing camera is a success with a null handle, not an error.
PF_Err getCamera(PF_ProgPtr, const A_Time*, AEGP_LayerH* camera) {
    *camera = gComp->camera.present ? layerOf(kCameraLayer) : nullptr;
    return PF_Err_NONE;
}
PF_Err isVideoActive(AEGP_LayerH layer, int32_t, const A_Time*, int32_t* active) {
    if (tag(layer) == kCameraLayer) {
        *active = gComp->camera.active ? 1 : 0;
    } else if (const auto* l = lightOf(layer)) {
        *active = l->active ? 1 : 0;
    } else {
        *active = 1;
    }
    return PF_Err_NONE;
}
PF_Err toWorld(AEGP_LayerH layer, const A_Time*, A_Matrix4* m) {
    if (tag(layer) == kCameraLayer) {
        // This code differs from kFailure, so a caller can tell it from the answer for a layer
        // without a matrix.
        if (gComp->failCameraMatrix) return 1501;
        *m = gComp->camera.matrix;
        return PF_Err_NONE;
    }
    if (const auto* l = lightOf(layer)) {
        *m = l->matrix;
        return PF_Err_NONE;
    }
    // The effect's layer and the other layers have no matrix here, so asking for one fails.
    return kFailure;
}
PF_Err parentComp(AEGP_LayerH, AEGP_CompH* comp) {
    *comp = reinterpret_cast<AEGP_CompH>(uintptr_t{7});
    return PF_Err_NONE;
}
PF_Err numLayers(AEGP_CompH, int32_t* count) {
    if (gComp->failLayerCount) return kFailure;
    *count = gComp->otherLayers + static_cast<int32_t>(gComp->lights.size());
    return PF_Err_NONE;
}
// With one other layer and two lights, index 0 gives tag 200, and indices 1 and 2 give 100 and
// 101. Only negative indices are refused; the caller keeps below the count from numLayers.
PF_Err layerByIndex(AEGP_CompH, int32_t index, AEGP_LayerH* layer) {
    if (index < 0) return kFailure;
    if (index < gComp->otherLayers) {
        *layer = layerOf(kOtherBase + static_cast<uintptr_t>(index));
    } else {
        *layer = layerOf(kLightBase + static_cast<uintptr_t>(index - gComp->otherLayers));
    }
    return PF_Err_NONE;
}
PF_Err objectType(AEGP_LayerH layer, int32_t* type) {
    *type = lightOf(layer) != nullptr ? AEGP_ObjectType_LIGHT : AEGP_ObjectType_AV;
    return PF_Err_NONE;
}
// Values do not depend on the time asked for. Zoom is answered for the camera alone, and the other
// streams for lights alone: the camera's tag is no light, so asking it for an intensity fails.
PF_Err streamValue(AEGP_LayerH layer, int32_t stream, int32_t, const A_Time*, int32_t, AEGP_StreamVal* v, int32_t*) {
    if (tag(layer) == kCameraLayer && stream == AEGP_LayerStream_ZOOM) {
        v->one_d = gComp->camera.zoom;
        return PF_Err_NONE;
    }
    const auto* l = lightOf(layer);
    if (l == nullptr) return kFailure;
    switch (stream) {
    case AEGP_LayerStream_INTENSITY:
        v->one_d = l->intensity;
        return PF_Err_NONE;
    case AEGP_LayerStream_COLOR:
        v->color = l->color;
        return PF_Err_NONE;
    case AEGP_LayerStream_CONE_ANGLE:
        v->one_d = l->coneAngle;
        return PF_Err_NONE;
    case AEGP_LayerStream_CONE_FEATHER:
        v->one_d = l->coneFeather;
        return PF_Err_NONE;
    case AEGP_LayerStream_SHADOW_DARKNESS:
        v->one_d = l->shadowDarkness;
        return PF_Err_NONE;
    case AEGP_LayerStream_SHADOW_DIFFUSION:
        v->one_d = l->shadowDiffusion;
        return PF_Err_NONE;
    case AEGP_LayerStream_CASTS_SHADOWS:
        v->one_d = l->castsShadows;
        return PF_Err_NONE;
    default:
        return kFailure;
    }
}
PF_Err lightType(AEGP_LayerH layer, int32_t* type) {
    const auto* l = lightOf(layer);
    if (l == nullptr) return kFailure;
    *type = l->type;
    return PF_Err_NONE;
}

} // namespace

A_Matrix4 FakeComposition::identity() {
    A_Matrix4 m{};
    for (int32_t i = 0; i < 4; ++i) m.mat[i][i] = 1.0;
    return m;
}

FakeComposition::FakeComposition() {
    // Only the camera starts with an identity matrix; a new Light's matrix is zeroed until the
    // test sets it.
    camera.matrix = identity();
    pfInterface_ = {&getEffectLayer, &convertTime, &getCamera};
    layer_ = {&isVideoActive, &toWorld, &parentComp, &numLayers, &layerByIndex, &objectType};
    stream_ = {&streamValue};
    light_ = {&lightType};
}

void FakeComposition::install(TestHost& host) {
    // One composition answers at a time; the last installed is the one the suites read.
    gComp = this;
    host.provideSuite("AEGP PF Interface Suite", 1, &pfInterface_);
    host.provideSuite("AEGP Layer Suite", 5, &layer_);
    host.provideSuite("AEGP Stream Suite", 4, &stream_);
    host.provideSuite("AEGP Light Suite", 1, &light_);
}

} // namespace qxhost
