/*
 * Carries values between the host's parameters and the scene in both directions. paramsToScene
 * fills the scene from the parameters or, where the switches ask for it, from the composition's
 * own camera and lights; updateParamsUI applies one changed parameter, and sceneToParams writes
 * the scene back. Parameters are addressed by newest-list position through ParamView, so a row the
 * host lacks simply reads as absent. The useCompCamera and useCompLights switches live in the
 * application and are refreshed by the two update functions, which also grey the controls they
 * override.
 */
#include "host/ParamSync.h"

#include "host/Application.h"
#include "host/ApplicationServices.h"
#include "host/EffectParams.h"
#include "host/HostCallState.h"
#include "host/HostSuites.h"
#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/math/Matrix4.h"
#include "scene/member/FrameValues.h"
#include "scene/member/ObjectPlacement.h"
#include "scene/member/SceneCopy.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/project/QuendSceneManager.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace qx {

namespace {

// Parameter groups drive scene lights 1 to 3. Light 0 has no group; composition lighting uses it
// for ambient light.
constexpr int32_t kLightCount = 3;

// The host's parameters addressed by their position in the newest list.
struct ParamView {
    PF_ParamDef** params;
    ParamLayout layout;

    // Null for a row this host lacks (index -1) and for the input layer at index 0, which is not
    // an ordinary parameter.
    PF_ParamDef* at(int32_t position) const {
        const int32_t index = layout.index(position);
        return params != nullptr && index > 0 ? params[index] : nullptr;
    }
    bool has(int32_t position) const { return at(position) != nullptr; }
    // An absent row reads as 0.0, which looks like a real value; callers that must tell the two
    // apart ask has() first.
    double fixed(int32_t position) const {
        const PF_ParamDef* d = at(position);
        return d != nullptr ? readFixed(d->u.fd.value) : 0.0;
    }
    // Popups and checkboxes keep their values in different union members, so the type decides
    // which one to read.
    int32_t value(int32_t position) const {
        const PF_ParamDef* d = at(position);
        if (d == nullptr) return 0;
        return d->param_type == PF_Param_POPUP ? d->u.pd.value : d->u.bd.value;
    }
};

ParamView view(PF_InData* inData, PF_ParamDef* params[]) {
    return ParamView{params, ParamLayout::forHost(inData)};
}

// The camera the parameters drive is found by its name. Null when the scene has none, and callers
// then skip the camera work.
CameraBase* viewerCamera(EffectApplication& application) {
    SceneX* scene = application.scene();
    return scene != nullptr ? scene->findCamera("dflt_cam") : nullptr;
}

// A snapshot of the camera taken before a sync, against which cameraFromParams decides what
// changed.
struct CameraValues {
    Vector3 eye, target;
    double distance, tumbleLeftRight, tumbleUpDown, roll, orthoWidth;
};

CameraValues capture(const CameraBase& camera) {
    return {camera.eye(),          camera.target(), camera.distance(),  camera.tumbleLeftRight(),
            camera.tumbleUpDown(), camera.roll(),   camera.orthoWidth()};
}

Vector3 triple(const ParamView& p, int32_t first) {
    return Vector3(p.fixed(first), p.fixed(first + 1), p.fixed(first + 2));
}

bool differs(const Vector3& a, const Vector3& b) {
    return a.x != b.x || a.y != b.y || a.z != b.z;
}

// Sets the mode first, then only the values that differ from the snapshot. Comparing with the
// snapshot and not the live camera means a setter that moves another value does not change which
// later setters run. The comparison is exact: a roll of 0.1 stored as raw 6553 reads back as about
// 0.09999 and counts as changed.
void cameraFromParams(const ParamView& p, CameraBase& camera, const CameraValues& was) {
    const int32_t mode = cameraModeFromPopup(p.value(ParamPos::kCameraType));
    // A popup value outside 1 to 3 gives -1 and leaves the mode as it is.
    if (mode >= 0) camera.setMode(mode);
    const Vector3 eye = triple(p, ParamPos::kEyeX);
    if (differs(eye, was.eye)) camera.setEye(eye);
    const Vector3 target = triple(p, ParamPos::kTargetX);
    if (differs(target, was.target)) camera.setTarget(target);
    const double distance = p.fixed(ParamPos::kCameraDistance);
    if (distance != was.distance) camera.setDistance(distance);
    const double left = p.fixed(ParamPos::kTumbleLeft);
    if (left != was.tumbleLeftRight) camera.setTumbleLeftRight(left);
    const double up = p.fixed(ParamPos::kTumbleUp);
    if (up != was.tumbleUpDown) camera.setTumbleUpDown(up);
    const double roll = p.fixed(ParamPos::kRoll);
    if (roll != was.roll) camera.setRoll(roll);
    const double ortho = p.fixed(ParamPos::kOrthoSize);
    if (ortho != was.orthoWidth) camera.setOrthoWidth(ortho);
}

// Light k of the scene, or null: a scene may hold fewer lights than the host has parameter groups for, or none.
LightX* lightAt(SceneX& scene, int32_t k) {
    return k >= 0 && k < scene.lightCount() ? scene.light(k) : nullptr;
}

// Sets are linked to scene groups only by the generated name, so a group named otherwise is not
// found and its set is skipped.
Group* setGroupOf(SceneX& scene, int32_t n) {
    char name[32];
    makeGroupName(n, name, sizeof name);
    return scene.findGroup(name);
}

// Copies set n's seven values into its group. Rows first + 1 to 3 are the position and first + 4
// to 6 the rotation; a missing group or row leaves the scene unchanged.
void setFromParams(const ParamView& p, SceneX& scene, int32_t n) {
    Group* group = setGroupOf(scene, n);
    const int32_t first = ParamPos::setGroup(n);
    if (group == nullptr || !p.has(first + 1)) return;
    Transform& t = group->transform();
    t.setTranslate(triple(p, first + 1));
    t.setRotate(triple(p, first + 4));
    const Vector3 scale = t.scale();
    // The parameter is a percentage and affects depth alone: 250 gives a z scale of 2.5, while x
    // and y keep the group's own scale.
    t.setScale(Vector3(scale.x, scale.y, p.fixed(first + 7) * 0.01));
    group->markChanged();
}

// One field of light k from its parameters: 1 colour, 2 intensity, 3 direction, 4 elevation; 0 all of them.
void lightFromParams(const ParamView& p, SceneX& scene, int32_t k, int32_t field) {
    LightX* light = lightAt(scene, k);
    const int32_t first = ParamPos::lightGroup(k);
    if (light == nullptr || !p.has(first + 1)) return;
    if (field == 0 || field == 1) {
        const PF_Pixel c = p.at(first + 1)->u.cd.value;
        light->setColor(ColorRGBA(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, 0.0f));
    }
    if (field == 0 || field == 2) light->setIntensity(p.fixed(first + 2) * 0.01);
    if (field == 0 || field == 3 || field == 4) {
        // Elevation turns about x and direction about y, the reverse of their row order. Both are
        // written even when one changed; z has no parameter and is kept.
        Transform& t = light->transform();
        const Vector3 r = t.rotate();
        t.setRotate(Vector3(p.fixed(first + 4), p.fixed(first + 3), r.z));
    }
}

// The node's own switch (a light's setFlags is another: its shadow flags).
void setEnabled(TransformNode& node, bool on) {
    // The flag marks a disabled node, so the sense is inverted.
    node.TransformNode::setFlags(!on, TransformNode::kFlagDisabled);
}

Matrix4 toMatrix(const A_Matrix4& m) {
    Matrix4 out;
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) out.m[r][c] = m.mat[r][c];
    return out;
}

// The composition camera through the suites; false when the parameters must drive the camera.
bool compCamera(PF_InData* in, HostSuites& suites, const A_Time& compTime, CameraBase& camera) {
    const auto* pfi = suites.get<AEGP_PFInterfaceSuite1>(HostSuites::kPFInterface);
    AEGP_LayerH layer = nullptr;
    // No camera layer in the composition is a normal case, not an error: returning false lets the
    // parameters drive the camera.
    if (pfi->AEGP_GetEffectCamera(in->effect_ref, &compTime, &layer) != PF_Err_NONE || layer == nullptr) return false;
    const auto* layers = suites.get<AEGP_LayerSuite5>(HostSuites::kLayer);
    // When the host cannot say whether the layer is active, it is taken as active.
    int32_t active = 1;
    if (layers->AEGP_IsVideoActive(layer, AEGP_LTimeMode_CompTime, &compTime, &active) != PF_Err_NONE) active = 1;
    if (active == 0) return false;
    A_Matrix4 m{};
    // Unlike the queries above, a failure here is raised to the caller, since the camera cannot be
    // placed without the matrix.
    if (const PF_Err err = layers->AEGP_GetLayerToWorldXform(layer, &compTime, &m)) raiseHostError(err);
    const auto* streams = suites.get<AEGP_StreamSuite4>(HostSuites::kStream);
    AEGP_StreamVal zoom{};
    int32_t type = 0;
    if (streams->AEGP_GetLayerStreamValue(layer, AEGP_LayerStream_ZOOM, AEGP_LTimeMode_CompTime, &compTime, 0, &zoom,
                                          &type) == PF_Err_NONE) {
        // refused only for 0 degrees or less (a zoom of 0), which keeps the lens as it was
        (void)camera.setFieldOfView(compCameraFieldOfView(in->width, zoom.one_d));
    }
    cameraFromCompMatrix(camera, in->width, in->height, toMatrix(m));
    return true;
}

// The composition's lights into the scene; the number applied.
int32_t compLights(PF_InData* in, HostSuites& suites, const A_Time& compTime, SceneX& scene,
                   RenderViewPort* renderView) {
    // Starts every light black and disabled. Ambient colours are added up on light 0, so leftovers
    // from an earlier sync would otherwise accumulate.
    for (int32_t i = 0; i < scene.lightCount(); ++i) {
        scene.light(i)->setColor(ColorRGBA(0, 0, 0, 0));
        setEnabled(*scene.light(i), false);
    }
    int32_t applied = 0;
    // The next scene light to fill. It starts at 1 to leave light 0 for ambient light and advances
    // only for lights of a known type.
    int32_t k = 1;
    try {
        const auto* pfi = suites.get<AEGP_PFInterfaceSuite1>(HostSuites::kPFInterface);
        const auto* layers = suites.get<AEGP_LayerSuite5>(HostSuites::kLayer);
        AEGP_LayerH effectLayer = nullptr;
        AEGP_CompH comp = nullptr;
        int32_t count = 0;
        if (pfi->AEGP_GetEffectLayer(in->effect_ref, &effectLayer) != PF_Err_NONE ||
            layers->AEGP_GetLayerParentComp(effectLayer, &comp) != PF_Err_NONE ||
            layers->AEGP_GetCompNumLayers(comp, &count) != PF_Err_NONE) {
            // Zero makes paramsToScene read the light parameters instead.
            return 0;
        }
        for (int32_t index = 0; index < count; ++index) {
            AEGP_LayerH layer = nullptr;
            int32_t objectType = -1;
            if (layers->AEGP_GetCompLayerByIndex(comp, index, &layer) != PF_Err_NONE ||
                layers->AEGP_GetLayerObjectType(layer, &objectType) != PF_Err_NONE ||
                objectType != AEGP_ObjectType_LIGHT) {
                continue;
            }
            int32_t active = 1;
            if (layers->AEGP_IsVideoActive(layer, AEGP_LTimeMode_CompTime, &compTime, &active) != PF_Err_NONE)
                active = 1;
            if (active == 0) continue;
            int32_t hostType = -1;
            const auto* lightSuite = suites.get<AEGP_LightSuite1>(HostSuites::kLight);
            if (lightSuite->AEGP_GetLightType(layer, &hostType) != PF_Err_NONE) continue;
            const auto* streams = suites.get<AEGP_StreamSuite4>(HostSuites::kStream);
            // Reads one stream at the composition time. On failure the caller skips that property
            // or uses its fallback, and the light is still applied.
            auto read = [&](int32_t stream, AEGP_StreamVal& v) {
                int32_t type = 0;
                return streams->AEGP_GetLayerStreamValue(layer, stream, AEGP_LTimeMode_CompTime, &compTime, 0, &v,
                                                         &type) == PF_Err_NONE;
            };
            if (hostType == AEGP_LightType_AMBIENT) {
                // Ambient light adds to light 0; a scene without lights gets one to take it.
                if (scene.lightCount() == 0) {
                    // The scene.light(0) below relies on the constructor having entered the new
                    // light into the scene. It starts black so that the first ambient colour is
                    // added to zero.
                    auto* made = new LightX(&scene, "Ambient");
                    made->setType(LightX::kAmbient);
                    made->setColor(ColorRGBA(0, 0, 0, 0));
                }
                LightX* ambient = scene.light(0);
                AEGP_StreamVal c{};
                if (read(AEGP_LayerStream_COLOR, c)) {
                    const ColorRGBA was = ambient->color();
                    ambient->setColor(
                        ColorRGBA(was.r + static_cast<float>(c.color.red), was.g + static_cast<float>(c.color.green),
                                  was.b + static_cast<float>(c.color.blue), was.a + static_cast<float>(c.color.alpha)));
                }
                setEnabled(*ambient, true);
                ++applied;
                continue;
            }
            int32_t type = -1;
            if (hostType == AEGP_LightType_PARALLEL) type = LightX::kDirectional;
            if (hostType == AEGP_LightType_SPOT) type = LightX::kSpot;
            if (hostType == AEGP_LightType_POINT) type = LightX::kPoint;
            // A light type with no counterpart is skipped before k moves on, so it uses up no
            // scene light.
            if (type < 0) continue;
            LightX* light = lightAt(scene, k);
            // When the composition has more lights than the scene, further ones are created under
            // a free name.
            if (light == nullptr) {
                char name[256];
                makeFreeName(scene, "Light ", name);
                light = new LightX(&scene, name);
            }
            ++k;
            light->setType(type);
            A_Matrix4 m{};
            if (const PF_Err err = layers->AEGP_GetLayerToWorldXform(layer, &compTime, &m)) raiseHostError(err);
            // Lights are placed by the same conversion as the camera; its camera-only settings do
            // not apply to them.
            cameraFromCompMatrix(*light, in->width, in->height, toMatrix(m));
            AEGP_StreamVal v{};
            if (read(AEGP_LayerStream_INTENSITY, v)) light->setIntensity(v.one_d * 0.01);
            if (read(AEGP_LayerStream_COLOR, v)) {
                light->setColor(ColorRGBA(static_cast<float>(v.color.red), static_cast<float>(v.color.green),
                                          static_cast<float>(v.color.blue), static_cast<float>(v.color.alpha)));
            }
            AEGP_StreamVal angle{}, feather{};
            if (!read(AEGP_LayerStream_CONE_ANGLE, angle)) angle.one_d = 0;
            if (!read(AEGP_LayerStream_CONE_FEATHER, feather)) feather.one_d = 0;
            // The stream holds the full cone angle and the feather in percent; the light takes
            // half angles. An angle of 60 with feather 50 gives (60 - 30) / 2 = 15 and 30. With
            // both at zero the angles stay as they were.
            if (angle.one_d != 0 || feather.one_d != 0) {
                const double a = angle.one_d;
                light->setAngles((a - a * feather.one_d * 0.01) * 0.5, a * 0.5);
            }
            if (read(AEGP_LayerStream_SHADOW_DARKNESS, v)) light->setShadowDarkness(v.one_d * 0.01);
            if (read(AEGP_LayerStream_SHADOW_DIFFUSION, v) && std::isfinite(v.one_d)) {
                // A diffusion beyond any the host offers would size the soft-shadow kernel without end.
                const double softness = std::trunc(std::fmin(std::fmax(v.one_d * 0.5 + 1.0, 1.0), 1000.0));
                // The fraction is dropped: a diffusion of 10 gives 6, and one of 5 gives 3.
                light->setShadowSoftness(static_cast<int32_t>(softness));
            }
            if (read(AEGP_LayerStream_CASTS_SHADOWS, v)) light->setCastsShadow(v.one_d != 0);
            setEnabled(*light, true);
            ++applied;
        }
    } catch (int32_t) {
        // A failing host call ends the composition-light step; the lights keep what it left.
        hostCallState().errorCode = 0;
    }
    if (applied > 0 && renderView != nullptr) renderView->settings.flags |= 1;
    return applied;
}

// Writes the triple at first when any component differs; all three then get the changed flag.
bool setTripleIfChanged(PF_ParamDef* params[], const ParamView& p, int32_t first, const Vector3& v) {
    const double c[3] = {v.x, v.y, v.z};
    bool any = false;
    // The |= evaluates the call for each component; a short-circuiting || would stop writing after
    // the first change.
    for (int32_t i = 0; i < 3; ++i) any |= setFixedParamIfChanged(params, p.layout.index(first + i), c[i]);
    if (any) {
        for (int32_t i = 0; i < 3; ++i)
            if (PF_ParamDef* d = p.at(first + i)) d->uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
    }
    return any;
}

// Greys or frees the rows from one position to another, both ends included, and tells the host
// about each. Rows the host lacks are skipped. Raises the missing-suite code when the host has no
// parameter utility suite.
void pushGreyed(PF_InData* in, PF_ParamDef* params[], int32_t from, int32_t to, bool greyed) {
    const ParamView p = view(in, params);
    HostSuites suites(in->pica_basicP);
    const auto* utils = suites.get<PF_ParamUtilsSuite1>(HostSuites::kParamUtils);
    for (int32_t position = from; position <= to; ++position) {
        PF_ParamDef* d = p.at(position);
        if (d == nullptr) continue;
        if (greyed) {
            d->ui_flags |= PF_PUI_DISABLED;
            d->flags |= 0x20;
        } else {
            d->ui_flags &= ~PF_PUI_DISABLED;
        }
        // a refusal changes nothing of ours: only the greying lags
        (void)utils->PF_UpdateParamUI(in->effect_ref, p.layout.index(position), d);
    }
}

// Checks each layer map out at the current time (stopping at the first the host refuses) and tells the material
// editor which of them hold a layer with pixels.
void connectedLayerMaps(PF_InData* in, const ParamView& p, EffectApplication& application) {
    constexpr int32_t kLayerMaps = 10;
    // Filled with layer map numbers counted from 1: if only maps 1 and 4 hold pixels, it starts 1,
    // 4 and count is 2.
    int32_t connected[kLayerMaps];
    int32_t count = 0;
    if (in->inter.checkout_param != nullptr && in->inter.checkin_param != nullptr) {
        for (int32_t i = 1; i <= kLayerMaps; ++i) {
            const int32_t index = p.layout.index(ParamPos::layerMap(i));
            if (index < 0) break;
            PF_ParamDef def;
            std::memset(&def, 0, sizeof def);
            if (in->inter.checkout_param(in->effect_ref, index, in->current_time, in->time_step, in->time_scale,
                                         &def) != PF_Err_NONE) {
                break;
            }
            // Copied before the check-in, after which the checked-out definition should no longer
            // be relied on. Only the pointer and the size are tested; no pixel is read.
            const PF_LayerDef world = def.u.ld;
            (void)in->inter.checkin_param(in->effect_ref, &def); // a refused check-in leaves nothing of ours to undo
            if (world.data != nullptr && world.width > 0 && world.height > 0) connected[count++] = i;
        }
    }
    // Called even when nothing could be checked out, so the count of 0 replaces an earlier list.
    applicationServices().setConnectedLayerMaps(application, connected, count);
}

} // namespace

// Goes through float, which holds 24 significant bits: raw values beyond 16777216, that is 256.0,
// may lose their lowest bits. The write tolerance below compares against this rounded reading.
double readFixed(PF_Fixed value) {
    return static_cast<double>(static_cast<float>(value) * (1.0f / 65536.0f));
}

// Truncates toward zero, so -1.5 becomes -98304.
PF_Fixed toFixed(double value) {
    const double scaled = std::trunc(value * 65536.0);
    // Scene values beyond the 16.16 range (or not numbers) are held at its ends rather than wrapped.
    if (!(scaled == scaled)) return 0;
    // Tested before the cast, because converting an out-of-range double to an integer is
    // undefined. A value of 40000 is held at 2147483647, just under 32768.
    if (scaled >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<PF_Fixed>(scaled);
}

// Writes a slider and marks it changed only when the difference exceeds the tolerance, so the
// rounding of a 16.16 round trip is not reported as an edit. The index is the host's own, not a
// newest-list position; 0 and -1 are refused.
bool setFixedParamIfChanged(PF_ParamDef* params[], int32_t index, double value) {
    if (params == nullptr || index <= 0 || params[index] == nullptr) return false;
    PF_ParamDef& d = *params[index];
    // Written as a negated "greater than" so that a value that is not a number also returns here,
    // leaving the parameter alone.
    if (!(std::fabs(readFixed(d.u.fd.value) - value) > kParamWriteTolerance)) return false;
    d.u.fd.value = toFixed(value);
    d.uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
    return true;
}

// Compares the colour as bytes, since that is all the parameter can hold: a smaller difference in
// the scene's floats causes no write. Alpha is neither compared nor changed.
bool setColorParamIfChanged(PF_ParamDef* params[], int32_t index, const ColorRGBA& colour) {
    if (params == nullptr || index <= 0 || params[index] == nullptr) return false;
    PF_ParamDef& d = *params[index];
    uint8_t rgb[3];
    colour.toBytes(rgb);
    if (d.u.cd.value.red == rgb[0] && d.u.cd.value.green == rgb[1] && d.u.cd.value.blue == rgb[2]) return false;
    d.u.cd.value.red = rgb[0];
    d.u.cd.value.green = rgb[1];
    d.u.cd.value.blue = rgb[2];
    d.uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
    return true;
}

// Popup values count from 1 in the order of the choices text, "Orbit|Look At|Hand Held"; the two
// have to change together. Anything else gives -1, meaning no mode.
int32_t cameraModeFromPopup(int32_t popup) {
    switch (popup) {
    case 1:
        return CameraBase::kOrbit;
    case 2:
        return CameraBase::kLookAt;
    case 3:
        return CameraBase::kHandheld;
    default:
        return -1;
    }
}

// The reverse mapping. kTransform, the mode a composition camera is put in, has no popup entry and
// gives -1.
int32_t popupFromCameraMode(int32_t mode) {
    switch (mode) {
    case CameraBase::kOrbit:
        return 1;
    case CameraBase::kLookAt:
        return 2;
    case CameraBase::kHandheld:
        return 3;
    default:
        return -1;
    }
}

bool syncFrameTiming(const PF_InData* inData) {
    // A host that gives no time step has no frames to count.
    if (inData == nullptr || inData->time_step <= 0) return false;
    // Times are in the host's units, so dividing by the step gives frames: a total of 3000 with a
    // step of 100 is 30 frames. A layer shorter than one step still counts as one.
    const int32_t count = inData->total_time / inData->time_step;
    setFrameCount(count >= 1 ? count : 1);
    // Integer division selects the frame under way: time 250 with a step of 100 is frame 2.
    setCurrentFrame(inData->current_time / inData->time_step);
    return true;
}

// Turns a composition layer's matrix into scene space. The composition measures from the top left
// corner with y down and z away from the viewer; the result is centred, with y up and z towards
// the viewer. The translation is in row 3.
void cameraFromCompMatrix(TransformNode& node, int32_t width, int32_t height, const Matrix4& matrix) {
    Matrix4 m = matrix;
    // Centring comes before the sign change. In a 1920 by 1080 composition, the position (1060,
    // 640, -2000) becomes (100, 100, -2000) and then (100, -100, 2000).
    m.m[3][0] -= width / 2;
    m.m[3][1] -= height / 2;
    m.m[3][1] = -m.m[3][1];
    m.m[3][2] = -m.m[3][2];
    // Flipping y and z on both sides of the matrix negates just the terms that mix x with y or z.
    // The y and z terms among themselves change sign twice and stay as they are.
    m.m[0][1] = -m.m[0][1];
    m.m[0][2] = -m.m[0][2];
    m.m[1][0] = -m.m[1][0];
    m.m[2][0] = -m.m[2][0];
    // Only a camera has a mode, projection and underscan. The mode is set before the matrix, so
    // that the matrix is given to a camera already in kTransform.
    if (auto* camera = dynamic_cast<CameraBase*>(&node)) {
        camera->setMode(CameraBase::kTransform);
        camera->setProjection(CameraBase::kPerspective);
        camera->setUnderScan(0);
    }
    node.transform().setMatrix(m);
    node.markChanged();
}

// Horizontal field of view in degrees, from half the width and the zoom distance in pixels: width
// 1920 with zoom 960 gives 2 * 45 = 90.
double compCameraFieldOfView(int32_t width, double zoom) {
    return 2.0 * std::atan2(static_cast<double>(width / 2), zoom) * 180.0 / M_PI;
}

// Refreshes the whole scene for the current time: frame timing, camera, sets, then lights. With
// render set it also reports the connected layer maps and sets the render size. Does nothing
// without an application, a scene or an input record.
void paramsToScene(PF_InData* inData, PF_OutData*, PF_ParamDef* params[], PF_LayerDef* output, bool render) {
    EffectApplication* application = currentEffectApplication();
    if (application == nullptr || application->scene() == nullptr || inData == nullptr) return;
    SceneX& scene = *application->scene();
    const ParamView p = view(inData, params);
    CameraBase* camera = viewerCamera(*application);
    // Taken before anything below touches the camera; cameraFromParams compares against it.
    const CameraValues was = camera != nullptr ? capture(*camera) : CameraValues{};
    (void)syncFrameTiming(inData); // a time step of 0 or less keeps the timing already set

    const bool newHost = isNewHostVersion(inData);
    HostSuites suites(inData->pica_basicP);
    A_Time compTime{0, 1};
    if (newHost && (application->useCompCamera || application->useCompLights)) {
        const auto* pfi = suites.get<AEGP_PFInterfaceSuite1>(HostSuites::kPFInterface);
        if (pfi->AEGP_ConvertEffectToCompTime(inData->effect_ref, inData->current_time, inData->time_scale,
                                              &compTime) != PF_Err_NONE) {
            // Without a composition time neither source can be sampled, so both switches go off in
            // the application and stay off until the update functions read the checkboxes again.
            application->useCompCamera = false;
            application->useCompLights = false;
        }
    }
    if (camera != nullptr) {
        // The parameters also take over when the composition has no active camera, and then set
        // the mode back from the popup. A raised host error is not caught here and ends the sync.
        const bool fromComp = newHost && application->useCompCamera && compCamera(inData, suites, compTime, *camera);
        if (!fromComp) cameraFromParams(p, *camera, was);
    }
    // setCount is one more than the number of sets, so 9 covers sets 1 to 8 and 4 covers 1 to 3.
    for (int32_t n = 1; n < p.layout.setCount(); ++n) setFromParams(p, scene, n);

    RenderViewPort* renderView =
        application->sceneManager() != nullptr ? &application->sceneManager()->renderView() : nullptr;
    int32_t applied = 0;
    if (newHost && application->useCompLights) applied = compLights(inData, suites, compTime, scene, renderView);
    // All or nothing: a single light taken from the composition means none of the light parameters
    // are applied.
    if (applied == 0) {
        for (int32_t k = 1; k <= kLightCount; ++k) lightFromParams(p, scene, k, 0);
    }
    if (render) connectedLayerMaps(inData, p, *application);
    // The size comes from the input layer, parameter 0, not from output, which only has to be
    // present.
    if (render && output != nullptr && params != nullptr && params[0] != nullptr && renderView != nullptr) {
        renderView->setRenderSize(params[0]->u.ld.width, params[0]->u.ld.height);
    }
}

// Applies one changed parameter to the scene; position is a newest-list position, not the host's
// index. A comp switch triggers a full sync or a restore, a camera or light row touches just its
// own property, and a set row reapplies its whole set.
PF_Err updateParamsUI(PF_InData* inData, PF_OutData* outData, PF_ParamDef* params[], PF_LayerDef* output,
                      int32_t position) {
    EffectApplication* application = currentEffectApplication();
    if (application == nullptr || application->scene() == nullptr) return PF_Err_NONE;
    SceneX& scene = *application->scene();
    ApplicationServices& services = applicationServices();
    const ParamView p = view(inData, params);
    CameraBase* camera = viewerCamera(*application);

    if (position == ParamPos::kUseCompCamera || position == ParamPos::kUseCompLights) {
        const bool cameraSwitch = position == ParamPos::kUseCompCamera;
        if (cameraSwitch)
            updateCameraParamUI(inData, params);
        else
            updateLightParamUI(inData, params);
        // Read only now, because the update call above has just copied the checkbox into the
        // application.
        const bool on = cameraSwitch ? application->useCompCamera : application->useCompLights;
        if (on) {
            // The push comes before paramsToScene, which overwrites the camera or lights with the
            // composition's; turning the switch off calls the matching pop.
            if (cameraSwitch)
                services.pushViewerCamera(*application, application->ecwPushed());
            else
                services.pushLights(*application, application->ecwPushed());
            paramsToScene(inData, outData, params, output, true);
        } else if (cameraSwitch) {
            services.popViewerCamera(*application, application->ecwPushed());
        } else {
            services.popLights(*application, application->ecwPushed());
        }
        return PF_Err_NONE;
    }
    if (camera != nullptr && position >= ParamPos::kCameraType && position <= ParamPos::kOrthoSize) {
        const double v = p.fixed(position);
        if (position == ParamPos::kCameraType) {
            const int32_t mode = cameraModeFromPopup(p.value(position));
            if (mode >= 0) camera->setMode(mode);
        } else if (position < ParamPos::kTargetX) {
            // The index counts from x, so x, y and z of Vector3 must stay adjacent and in that
            // order. Position kEyeX + 1 replaces y and keeps the other two.
            Vector3 eye = camera->eye();
            (&eye.x)[position - ParamPos::kEyeX] = v;
            camera->setEye(eye);
        } else if (position < ParamPos::kCameraDistance) {
            Vector3 target = camera->target();
            (&target.x)[position - ParamPos::kTargetX] = v;
            camera->setTarget(target);
        } else if (position == ParamPos::kCameraDistance) {
            camera->setDistance(v);
        } else if (position == ParamPos::kTumbleLeft) {
            camera->setTumbleLeftRight(v);
        } else if (position == ParamPos::kTumbleUp) {
            camera->setTumbleUpDown(v);
        } else if (position == ParamPos::kRoll) {
            camera->setRoll(v);
        } else {
            camera->setOrthoWidth(v);
        }
        return PF_Err_NONE;
    }
    // At most one k matches. Position 27 gives offset 2 for light 2, its intensity; a light's
    // group rows have offsets 0 and 5 and change nothing.
    for (int32_t k = 1; k <= kLightCount; ++k) {
        const int32_t offset = position - ParamPos::lightGroup(k);
        if (offset >= 1 && offset <= 4) lightFromParams(p, scene, k, offset);
    }
    // Covers positions 40 to 109, leaving out the start of set 1 and the end of set 8. Position 60
    // gives 21 / 9 + 1 = set 3.
    if (position > ParamPos::setGroup(1) && position < ParamPos::setGroup(9) - 1) {
        const int32_t n = (position - ParamPos::setGroup(1)) / 9 + 1;
        if (n < p.layout.setCount()) setFromParams(p, scene, n);
    }
    return PF_Err_NONE;
}

// Writes the scene into the parameters: mode 0 the camera, 1 the lights, 2 the sets, 3 all of
// them. Each value undoes the scaling of paramsToScene, and those within tolerance are not marked
// changed.
void sceneToParams(PF_InData* inData, PF_ParamDef* params[], int32_t mode) {
    EffectApplication* application = currentEffectApplication();
    if (application == nullptr || application->scene() == nullptr || params == nullptr) return;
    SceneX& scene = *application->scene();
    const ParamView p = view(inData, params);
    if (mode == 2 || mode == 3) {
        for (int32_t n = 1; n < p.layout.setCount(); ++n) {
            Group* group = setGroupOf(scene, n);
            const int32_t first = ParamPos::setGroup(n);
            if (group == nullptr || !p.has(first + 1)) continue;
            Transform& t = group->transform();
            setTripleIfChanged(params, p, first + 1, t.translate());
            setTripleIfChanged(params, p, first + 4, t.rotate());
            // Back to percent: a z scale of 2.5 is written as 250.
            setFixedParamIfChanged(params, p.layout.index(first + 7), t.scale().z * 100.0);
        }
    }
    if (mode == 0 || mode == 3) {
        CameraBase* camera = viewerCamera(*application);
        if (PF_ParamDef* popup = p.at(ParamPos::kCameraType)) {
            const int32_t code = camera != nullptr ? popupFromCameraMode(camera->mode()) : -1;
            // A camera in a mode without a popup entry leaves the user's last choice in place. The
            // popup is marked changed in either case.
            if (code > 0) popup->u.pd.value = code;
            popup->uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
        }
        if (camera != nullptr) {
            setTripleIfChanged(params, p, ParamPos::kEyeX, camera->eye());
            setTripleIfChanged(params, p, ParamPos::kTargetX, camera->target());
            setFixedParamIfChanged(params, p.layout.index(ParamPos::kCameraDistance), camera->distance());
            setFixedParamIfChanged(params, p.layout.index(ParamPos::kTumbleLeft), camera->tumbleLeftRight());
            setFixedParamIfChanged(params, p.layout.index(ParamPos::kTumbleUp), camera->tumbleUpDown());
            setFixedParamIfChanged(params, p.layout.index(ParamPos::kRoll), camera->roll());
            setFixedParamIfChanged(params, p.layout.index(ParamPos::kOrthoSize), camera->orthoWidth());
        }
    }
    if (mode == 1 || mode == 3) {
        for (int32_t k = 1; k <= kLightCount; ++k) {
            LightX* light = lightAt(scene, k);
            const int32_t first = ParamPos::lightGroup(k);
            if (light == nullptr || !p.has(first + 1)) continue;
            setColorParamIfChanged(params, p.layout.index(first + 1), light->color());
            setFixedParamIfChanged(params, p.layout.index(first + 2), light->intensity() * 100.0);
            // The same pairing as in lightFromParams: x is the elevation, row first + 4, and y the
            // direction, row first + 3.
            const Vector3 r = light->transform().rotate();
            setFixedParamIfChanged(params, p.layout.index(first + 4), r.x);
            setFixedParamIfChanged(params, p.layout.index(first + 3), r.y);
        }
    }
}

// Copies the checkbox into the application, then greys the camera rows, type to ortho size, and
// switches the panel's camera controls the opposite way. Hosts before 12.10 lack the checkbox, so
// for them the application's switch is left untouched.
void updateCameraParamUI(PF_InData* inData, PF_ParamDef* params[]) {
    EffectApplication* application = currentEffectApplication();
    if (application == nullptr || !isNewHostVersion(inData) || params == nullptr) return;
    const ParamView p = view(inData, params);
    application->useCompCamera = p.value(ParamPos::kUseCompCamera) != 0;
    pushGreyed(inData, params, ParamPos::kCameraType, ParamPos::kOrthoSize, application->useCompCamera);
    applicationServices().enablePanelCameraControls(*application, !application->useCompCamera);
}

// The counterpart for the lights, with the same host requirement. It changes only switches and
// controls; the scene's lights follow at the next paramsToScene.
void updateLightParamUI(PF_InData* inData, PF_ParamDef* params[]) {
    EffectApplication* application = currentEffectApplication();
    if (application == nullptr || !isNewHostVersion(inData) || params == nullptr) return;
    const ParamView p = view(inData, params);
    application->useCompLights = p.value(ParamPos::kUseCompLights) != 0;
    // Positions 19 to 36, all three lights with their group rows.
    pushGreyed(inData, params, ParamPos::lightGroup(1), ParamPos::lightGroup(3) + 5, application->useCompLights);
    applicationServices().enablePanelLightControls(*application, !application->useCompLights);
}

} // namespace qx
