/*
 * Fills scenes with their built-in cameras, lights, material, style and edge profile, and applies
 * view, lens and light presets from constant tables. New members are handed to a scene through
 * their constructor and are not deleted here. createDefaultScene and createLightingPreviewScene
 * share the camera and light helpers. A bevel or a preview ball can come from the edge library
 * only after it is loaded, which createBuiltinImages does before painting the two backdrops into
 * storage that their accessors share.
 */
#include "scene/doc/DefaultScene.h"

#include "scene/camera/CameraX.h"
#include "scene/camera/LightMath.h"
#include "scene/camera/LightX.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "scene/member/ObjectPlacement.h"
#include "scene/member/TransformNode.h"
#include "scene/object/ObjectP.h"
#include "scene/ports/ImageCache.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/profile/ProfileL.h"
#include "scene/style/ObjectXStyle.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace qx {

namespace {

struct ViewPreset {
    Vector3 eye;
    double distance, tumbleLeftRight, tumbleUpDown;
    bool fit;
};

// The index is the preset number, so the order must stay. Only the last entry is not fitted, so it
// keeps its distance of 9.
const ViewPreset kViewPresets[] = {
    {{0, 0, 500}, 500, 0, 0, true},
    {{500, 0, 0}, 500, 90, 0, true},
    {{-500, 0, 0}, 500, -90, 0, true},
    {{0, 500, 0}, 500, 0, -90, true},
    {{300, 500, 500}, 768, 30, -20, true},
    {{300, -500, 500}, 768, 30, 20, true},
    {{-300, 500, 500}, 768, -30, -20, true},
    {{-300, -500, 500}, 768, -30, 20, true},
    {{0, 0, 9}, 9, 0, 0, false},
};

const double kPresetLenses[] = {0, 12, 28, 50, 85, 200, 1000}; // preset 0 keeps the camera's lens

// The name is used only when lights are created; the settings are matched to lights by position.
// With rotate false the light's present rotation is left alone.
struct RigLight {
    const char* name;
    int32_t type;
    float r, g, b;
    double intensity;
    bool rotate;
    Vector3 rotation;
    bool disabled;
};

// The ambient grey is the float with bits 0x3DCCC89B, a shade under 0.1, as stored scenes have it.
const float kAmbientGrey = std::bit_cast<float>(0x3DCCC89Bu);

// The order carries meaning: the first three entries are the short rig, and an entry's index is
// the position of the light it sets.
const RigLight kRig[] = {
    {"Ambient", LightX::kAmbient, kAmbientGrey, kAmbientGrey, kAmbientGrey, 1.0, false, {0, 0, 0}, false},
    {"Light 1", LightX::kDirectional, 1, 1, 1, 1.0, true, {-38.1, -42.2, 0}, false},
    {"Light 2", LightX::kDirectional, 1, 0.87f, 0.698f, 0.8, true, {48.38, 94.154, 0}, false},
    {"Light 3", LightX::kDirectional, 1, 0.71f, 0.63f, 0.3, true, {10.588, -170, 0}, false},
    {"Light 4", LightX::kDirectional, 0.39215f, 0.333f, 0.25882f, 0.8, true, {0, 180, 0}, true},
    {"Light 5", LightX::kDirectional, 0.39215f, 0.333f, 0.25882f, 0.8, true, {0, 180, 0}, true},
    {"Light 6", LightX::kDirectional, 0.39215f, 0.333f, 0.25882f, 0.8, true, {0, 180, 0}, true},
};

int32_t rigSize(bool shortRig) {
    return shortRig ? 3 : 7;
}

// Leading decimal digits after optional blanks and a sign; 0 for a text without any. Out-of-range values stop
// growing instead of overflowing.
int32_t leadingInteger(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    // Clamping after each digit keeps v small enough that the next multiplication by ten fits in
    // 64 bits. "-99999999999" therefore gives -2147483647.
    int64_t v = 0;
    while (*text >= '0' && *text <= '9') {
        v = v * 10 + (*text++ - '0');
        if (v > INT32_MAX) v = INT32_MAX;
    }
    return static_cast<int32_t>(negative ? -v : v);
}

// The eye and the transform's translation get the same point, so change them together. The caller
// picks the projection: perspective for a scene's fixed camera, orthographic for the light
// preview.
void makeDefaultCamera(SceneX& scene, int32_t projection) {
    auto* cam = new CameraX(&scene, "dflt_cam");
    cam->setTarget(Vector3(0, 0, 0));
    cam->setEye(Vector3(0, 0, 300));
    cam->transform().setTranslate(Vector3(0, 0, 300));
    cam->setProjection(projection);
    cam->setFieldOfView(50);
    cam->setClip(0.1, 10000);
}

// The swatch backdrop: a grey room in one-point perspective looking out through a central window at a cloudy sky
// over hills; nearly white floor, light grey walls, darker ceiling, dark lines along the room's edges.
uint8_t roomLevel(int32_t x, int32_t y) {
    constexpr double wx0 = 17, wx1 = 32, wy0 = 14, wy1 = 29; // the window
    constexpr double cx = (wx0 + wx1) / 2, cy = (wy0 + wy1) / 2;
    // Pixels are sampled at their centres, so column 17 is tested at 17.5 and falls on the window
    // frame.
    const double px = x + 0.5, py = y + 0.5;
    if (px >= wx0 && px <= wx1 && py >= wy0 && py <= wy1) {
        if (px < wx0 + 1 || px > wx1 - 1 || py < wy0 + 1 || py > wy1 - 1) return 70; // the frame
        // y grows downwards, so a py greater than hill lies below the skyline.
        const double hill = wy1 - 4 - 2.5 * std::sin((px - wx0) * 0.45) - 1.5 * std::sin((px - wx0) * 1.3);
        if (py > hill) return static_cast<uint8_t>(115 + 10 * std::sin(px * 0.9 + py));
        // cloud stays within -1.5 .. 1.5, which keeps the level within 167 .. 233 and inside a
        // byte.
        const double cloud = std::sin(px * 0.7) * std::sin(py * 0.9 + px * 0.2) + 0.5 * std::sin(px * 1.7 + py);
        return static_cast<uint8_t>(200 + 22 * cloud);
    }
    // Which of the four room faces the pixel lies on follows from the lines through the window's corners.
    const double dx = (px - cx) / ((wx1 - wx0) / 2), dy = (py - cy) / ((wy1 - wy0) / 2);
    // dx and dy are scaled to reach 1 at the window's borders, so ax equal to ay marks the
    // diagonals through its corners. Comparing the two then tells floor and ceiling from side
    // walls.
    const double ax = std::fabs(dx), ay = std::fabs(dy);
    // The tolerance grows with ax + ay, so the edge lines widen away from the window.
    if (std::fabs(ax - ay) < 0.06 * (ax + ay)) return 60; // the room's edges
    if (ay > ax) {
        // In the bottom row dy is about 3.73 and depth about 1.14. Without the cap at 1 the floor
        // would reach 258 and overflow the byte; with it the floor stops at 255.
        const double depth = (ay - 1) / 2.4; // 0 at the window, 1 at the picture's border
        return dy > 0 ? static_cast<uint8_t>(228 + 27 * std::fmin(depth, 1.0))
                      : static_cast<uint8_t>(125 - 25 * std::fmin(depth, 1.0));
    }
    const double depth = (ax - 1) / 2.4;
    return static_cast<uint8_t>(200 - 14 * std::fmin(depth, 1.0));
}

// The light-icon backdrop: dark, with a fan of nested arches rising from the bottom edge, light grey rims on black.
uint8_t archLevel(int32_t x, int32_t y) {
    // The arches are circles around the middle of the bottom edge.
    const double r = std::hypot(x + 0.5 - 25.0, y + 0.5 - 50.0);
    double level = 2;
    for (double rim = 9; rim <= 45; rim += 9) {
        const double d = std::fabs(r - rim);
        // A rim is flat for half a pixel either side, then falls by 90 per pixel until 1.6. Peaks
        // drop outwards, from 205 at radius 9 to 161.8 at radius 45.
        if (d < 1.6) level = std::fmax(level, 205 - 90 * std::fmax(0.0, d - 0.5) - (rim - 9) * 1.2);
    }
    if (level < 2) level = 2;
    return static_cast<uint8_t>(std::lround(level));
}

template <uint8_t (*Level)(int32_t, int32_t)>
void paint(Backdrop& b) {
    for (int32_t y = 0; y < Backdrop::kSize; ++y) {
        for (int32_t x = 0; x < Backdrop::kSize; ++x) {
            uint8_t* p = b.rgb + (y * Backdrop::kSize + x) * 3;
            p[0] = p[1] = p[2] = Level(x, y);
        }
    }
}

// One flag covers both pictures, as they are painted together.
struct Backdrops {
    Backdrop swatch, lightIcon;
    bool made = false;
};

Backdrops& backdrops() {
    static Backdrops b;
    return b;
}

} // namespace

// The library loads first, so a failure leaves the backdrops as they were. loadEdgeLibrary refuses
// a second load, so painting again after resetBuiltinImages also takes a resetEdgeLibrary.
int32_t createBuiltinImages() {
    if (loadEdgeLibrary() == -1) return -1;
    Backdrops& b = backdrops();
    if (!b.made) {
        paint<roomLevel>(b.swatch);
        paint<archLevel>(b.lightIcon);
        b.made = true;
    }
    return 0;
}

const Backdrop* swatchBackdrop() {
    return backdrops().made ? &backdrops().swatch : nullptr;
}

const Backdrop* lightIconBackdrop() {
    return backdrops().made ? &backdrops().lightIcon : nullptr;
}

// Only the flag is cleared; pointers handed out earlier still refer to the same storage, which the
// next painting overwrites.
void resetBuiltinImages() {
    backdrops().made = false;
}

void releaseImageCaches() {
    if (ImageCache* cache = imageCache()) {
        cache->clearFileImages();
        cache->clearNamedImages();
    }
}

// One pass serves both answers: an exact match returns at once, while the first "Bevel, Medium" is
// remembered. A null name goes straight to that fallback, and an unloaded library has no entries
// and gives -1.
int32_t findLibraryProfile(const char* name) {
    int32_t fallback = -1;
    for (int32_t i = 0; i < edgeLibraryCount(); ++i) {
        const char* entry = edgeLibraryName(i);
        if (name != nullptr && std::strcmp(entry, name) == 0) return i;
        if (fallback < 0 && std::strcmp(entry, "Bevel, Medium") == 0) fallback = i;
    }
    return fallback;
}

// An index out of range, including the -1 of findLibraryProfile, finds no entry and gives null. An
// existing profile of the same name is returned without touching its curves or library index.
Profile* createLibraryProfile(SceneX* scene, int32_t index) {
    Profile* entry = edgeLibraryProfile(index);
    if (entry == nullptr || scene == nullptr) return nullptr;
    if (Profile* existing = scene->findProfile(entry->name())) return existing;
    auto* profile = new ProfileL(scene, entry->name());
    profile->setLibIdx(index);
    profile->sourceCurves()->assign(*entry->sourceCurves());
    return profile;
}

void applyCameraViewPreset(CameraBase* camera, int32_t preset) {
    if (camera == nullptr || preset < 0 || preset > 8) return;
    const ViewPreset& p = kViewPresets[preset];
    camera->setTarget(Vector3(0, 0, 0));
    camera->setEye(p.eye);
    camera->setDistance(p.distance);
    camera->setTumbleLeftRight(p.tumbleLeftRight);
    camera->setTumbleUpDown(p.tumbleUpDown);
    camera->setRoll(0);
    // Fitting comes last because it has to start from the view direction set above.
    if (p.fit) camera->fitAll(0.1);
}

void applyLensPreset(CameraBase* camera, int32_t preset) {
    if (camera == nullptr || preset < 0 || preset > 6) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", preset);
    camera->setLensType(text);
    // The early return leaves the focal length untouched. By contrast, preset 4 stores the text
    // "4" and sets perspective, aperture 35 and an 85 mm lens.
    if (preset == 0) {
        camera->setProjection(CameraBase::kOrthographic);
        camera->setAperture(200);
        return;
    }
    camera->setProjection(CameraBase::kPerspective);
    camera->setAperture(35);
    camera->setLens(kPresetLenses[preset]);
}

double lensPresetLength(int32_t preset) {
    // The range check also guards the table from indexes outside it.
    return preset >= 1 && preset <= 6 ? kPresetLenses[preset] : 0.0;
}

// "#40" sets a 40 mm perspective lens and keeps "#40" as the lens type, while "3" selects preset
// 3, the 50 mm lens. Text with no leading number counts as preset 0, the orthographic one, and "9"
// changes nothing.
void applyLensByName(CameraBase* camera, const char* text) {
    if (camera == nullptr || text == nullptr) return;
    if (text[0] != '#') {
        applyLensPreset(camera, leadingInteger(text));
        return;
    }
    camera->setProjection(CameraBase::kPerspective);
    camera->setAperture(35);
    camera->setLens(leadingInteger(text + 1)); // 0 from a text without a number is refused: the lens stays
    camera->setLensType(text);
}

void createDefaultLightRig(SceneX* scene, bool shortRig) {
    if (scene == nullptr) return;
    const int32_t n = rigSize(shortRig);
    // Lights are taken by position, whatever their names; those beyond the rig are not touched.
    for (int32_t i = 0; i < n && i < scene->lightCount(); ++i) {
        LightX* light = scene->light(i);
        if (light == nullptr) continue;
        const RigLight& r = kRig[i];
        // The rig only ever disables; a light the user switched off stays off.
        if (r.disabled) light->TransformNode::setFlags(true, TransformNode::kFlagDisabled);
        light->setType(r.type);
        light->setFalloff(kFalloffNone);
        light->setColor(ColorRGBA(r.r, r.g, r.b, 1.0f));
        light->setIntensity(r.intensity);
        if (r.rotate) light->transform().setRotate(r.rotation);
    }
}

// Since the rig goes by position, names and settings match up when the scene starts without
// lights.
void createDefaultLights(SceneX* scene, bool shortRig) {
    if (scene == nullptr) return;
    for (int32_t i = 0; i < rigSize(shortRig); ++i) new LightX(scene, kRig[i].name);
    createDefaultLightRig(scene, shortRig);
}

// Each camera is looked up by name first, so a second call makes none and cameras already present
// keep their settings.
int32_t restoreFixedCameras(SceneX* scene) {
    if (scene == nullptr) return 0;
    int32_t made = 0;
    if (scene->findCamera("dflt_cam") == nullptr) {
        makeDefaultCamera(*scene, CameraBase::kPerspective);
        ++made;
    }
    if (scene->findCamera("profile_cam") == nullptr) {
        auto* profileCam = new CameraX(scene, "profile_cam");
        applyCameraViewPreset(profileCam, 0);
        applyLensPreset(profileCam, 0);
        ++made;
    }
    if (scene->findCamera("lighting_cam") == nullptr) {
        auto* lightingCam = new CameraX(scene, "lighting_cam");
        // View 8 is not fitted, so this camera stays 9 units from the origin, with the 85 mm lens
        // of preset 4.
        applyCameraViewPreset(lightingCam, 8);
        applyLensPreset(lightingCam, 4);
        ++made;
    }
    return made;
}

std::unique_ptr<SceneX> createDefaultScene(const char* name, bool withEdgeProfile) {
    auto made = std::make_unique<SceneX>(name);
    SceneX* scene = made.get();
    for (int32_t n = 0; n < transformSetLimit(); ++n) {
        char group[32];
        makeGroupName(n, group, sizeof group);
        new Group(scene, group);
    }
    restoreFixedCameras(scene);

    auto* material = new MaterialX(scene, "defaultMtl");
    material->setDefaultFlag(true);
    auto* style = new ObjectXStyle(scene, "defaultObjXStyle", ObjectXStyle::kAllParts);
    style->setDefaultFlag(true);
    if (withEdgeProfile) {
        // Without a loaded library this is null, and the style keeps the profiles it was
        // constructed with.
        if (Profile* bevel = createLibraryProfile(scene, findLibraryProfile("Bevel, Medium"))) {
            style->setPerimProfile(bevel->name());
            style->setHoleProfile(bevel->name());
        }
    }
    createDefaultLights(scene, false);
    return made;
}

std::unique_ptr<SceneX> createLightingPreviewScene(const char* name, SceneX* lightsScene) {
    auto made = std::make_unique<SceneX>(name);
    SceneX* scene = made.get();
    makeDefaultCamera(*scene, CameraBase::kOrthographic);
    if (lightsScene == nullptr) {
        createDefaultLights(scene, true);
    } else {
        for (int32_t i = 0; i < lightsScene->lightCount(); ++i) {
            LightX* light = lightsScene->light(i);
            // Disabled lights are left out, so a light's position here can differ from its
            // position in lightsScene.
            if (light != nullptr && light->isEnabled()) new LightX(scene, light->name(), *light);
        }
    }
    // Everything that renders previews expects the ball; without the library it is an empty object.
    auto* sphere = dynamic_cast<ObjectP*>(findBuiltinObject("sphere"));
    ObjectP* ball = sphere != nullptr ? new ObjectP(scene, "ball", *sphere) : new ObjectP(scene, "ball");
    new MaterialX(scene, "ballMtl");
    ball->setMaterial(0, "ballMtl");
    // Fitting waits until the ball exists, as it frames what the scene holds. The camera was made
    // above, so the lookup is used without a null check.
    scene->findCamera("dflt_cam")->fitAll(0.1);
    return made;
}

} // namespace qx
