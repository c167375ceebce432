// The built-in content of new scenes and the presets the Set-Up window applies to cameras: the default scene (three
// cameras, the default material and object style, the light rig), nine camera view presets, seven lens presets, the
// small scene in which light previews are rendered, the two built-in swatch backdrops, and the lookup and creation of
// library edge profiles.
//
//   createBuiltinImages();                                // once per application object; loads the edge library
//   std::unique_ptr<SceneX> scene = createDefaultScene("Untitled", true);
//   applyCameraViewPreset(scene->findCamera("dflt_cam"), 4);   // "High Right"
#pragma once

#include <cstdint>
#include <memory>

namespace qx {

class CameraBase;
class ProfileL;
class Profile;
class SceneX;

// A 50 x 50 grey picture, 3 bytes per pixel (red, green and blue equal), row by row from the top.
struct Backdrop {
    static constexpr int32_t kSize = 50;
    uint8_t rgb[kSize * kSize * 3];

    uint8_t level(int32_t x, int32_t y) const { return rgb[(y * kSize + x) * 3]; }
};

// Loads the edge library and makes the backdrops not made yet: 0, or -1 (and no backdrop made) when the library was
// loaded before or cannot be loaded.
[[nodiscard]] int32_t createBuiltinImages();
// The backdrop material and style swatches are composited over (a grey room looking out of a window), and the one
// light icons are composited over (nested arches on black); null until createBuiltinImages made them.
const Backdrop* swatchBackdrop();
const Backdrop* lightIconBackdrop();
// Empties the image cache's file images and named host images.
void releaseImageCaches();

// The library index of the edge profile of that name; else that of "Bevel, Medium"; else -1.
int32_t findLibraryProfile(const char* name);
// The scene's profile of the library entry's name (returned as it is, whatever its class), or a new library
// profile made from the entry; null when there is no such entry or no scene.
Profile* createLibraryProfile(SceneX* scene, int32_t index);

// View presets 0 .. 8 (front, right, left, top, high right, low right, high left, low left, and the close view of
// the lighting camera); nothing for a null camera or another number. Presets 0 .. 7 fit the view to the scene.
void applyCameraViewPreset(CameraBase* camera, int32_t preset);
// Lens presets 0 .. 6 (orthographic, then 12, 28, 50, 85, 200 and 1000 mm on 35 mm film); the camera's lens-type
// text becomes the preset number.
void applyLensPreset(CameraBase* camera, int32_t preset);
// The focal length in millimetres of lens presets 1 .. 6; 0 for the orthographic preset and any other number.
double lensPresetLength(int32_t preset);
// A stored lens-type text: "#" and a focal length in whole millimetres, or a preset number.
void applyLensByName(CameraBase* camera, const char* text);

// Makes each of the fixed cameras "dflt_cam", "profile_cam" and "lighting_cam" the scene lacks, as a new scene has
// them: scene text without them would leave the viewer, the material set-up view or the lighting preview without a
// camera. Answers how many were made.
int32_t restoreFixedCameras(SceneX* scene);

// Sets the scene's lights 0 .. 6 (0 .. 2 when shortRig) from the default rig. Positions the scene has no light at
// are passed over.
void createDefaultLightRig(SceneX* scene, bool shortRig);
// Makes "Ambient", "Light 1", "Light 2" (and "Light 3" .. "Light 6" unless shortRig) and applies the rig.
void createDefaultLights(SceneX* scene, bool shortRig);

// A new scene with the set groups, "dflt_cam", "profile_cam", "lighting_cam", "defaultMtl", "defaultObjXStyle"
// (whose edges are the library's "Bevel, Medium" when withEdgeProfile is set) and the seven lights of the rig.
std::unique_ptr<SceneX> createDefaultScene(const char* name, bool withEdgeProfile);
// A new scene for light previews: "dflt_cam", the enabled lights of lightsScene (the short rig when null), the ball
// "ball" made from the library's "sphere" (missing when the library is not loaded) with the material "ballMtl".
std::unique_ptr<SceneX> createLightingPreviewScene(const char* name, SceneX* lightsScene);

// For tests: forgets the backdrops.
void resetBuiltinImages();

} // namespace qx
