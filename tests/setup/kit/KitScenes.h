// Scene fixtures of the Set-Up tests: the default scene, extruded objects with a library bevel and an Illustrator
// or text face, an imported-model cube, and the "|QUEND_GROUP n" sets. Every member made here is owned by its scene.
//
//     std::unique_ptr<SceneX> scene = kit::defaultScene();
//     ObjectX* logo = kit::addArtworkObject(*scene, "logo", kit::testData("illustrator/objects.ai"));
//     ObjectP* cube = kit::addCube(*scene, "cube", 100);
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qx {
class ObjectP;
class ObjectX;
class SceneX;
} // namespace qx

namespace qx::kit {

constexpr const char* kKitBevel = "Bevel, Medium";

// The default scene of a new project: the set groups, the three cameras, "defaultMtl", "defaultObjXStyle" with the
// library bevel, and the light rig.
std::unique_ptr<SceneX> defaultScene(const char* name = "Untitled");

// An extruded object whose face is the first filled profile of the artwork file, with a style "<name> style" of the
// library edge at depth 20; null (and a test failure) when the file gives no filled profile.
ObjectX* addArtworkObject(SceneX& scene, const char* name, const std::string& artworkPath,
                          const char* edge = kKitBevel);
// An extruded text object with a style "<name> style" of the library edge; null when the font cannot be loaded.
ObjectX* addTextObject(SceneX& scene, const char* name, const char* text, const std::string& fontPath,
                       const char* edge = kKitBevel);
// An imported-model cube of the given side, centred on the origin, six quadrilaterals.
ObjectP* addCube(SceneX& scene, const char* name, double side);
// Makes the sets "|QUEND_GROUP1" .. "|QUEND_GROUP<count>" that the scene does not hold yet.
void addSets(SceneX& scene, int32_t count);
// The path of an installed TrueType font ("dejavu/DejaVuSans.ttf"); empty when it is not installed.
std::string kitFont(const std::string& relative);

} // namespace qx::kit
