// GLMaterialPass: the lit faces of an object's vertex arrays with the material of each section: colours into
// OpenGL's material parameters, colour maps as 2-D textures, reflection maps sphere-mapped in an extra pass, and,
// with advanced lighting, the textured spot lights added pass by pass.
//
//   bool reflect = lights.spotCount == 0 ? drawMaterialPass(cache, object, ambient, state)
//                                        : drawSpotPasses(cache, object, ambient, state, lights);
//   if (reflect) drawReflectionPass(cache, object, state, lights);
//
// The vertex arrays must already be handed to OpenGL (glInterleavedArrays).
#pragma once

#include "render/gl/GLMeshCache.h"
#include "scene/math/ColorRGBA.h"
#include "scene/ports/RenderViewPort.h"

namespace qx {

class MaterialX;
struct GLLightTable;

// What the per-material steps of one drawing share.
struct MaterialPassContext {
    bool needsReflection = false;
    bool needsColorModulate = false;
    const GLDrawState* state = nullptr;
    const ColorRGBA* ambient = nullptr;
    // Textured spots were placed by the drawing: their passes add to the faces.
    bool spotsPlaced = false;
};

// Answers whether the sections up to the next change of material are drawn.
using PerMaterial = bool (*)(MappedObject& object, MaterialX* material, MaterialPassContext& context);

// A material whose component flags hold this bit draws without its maps.
constexpr int32_t kMaterialMapsOff = 0x200;

// Ambient from the material (or its diffuse colour) times the scene's ambient sum; diffuse; a white highlight of
// the material's strength and exponent. Null ambient: no ambient light in the scene.
void applyGLMaterial(const MaterialX* material, const ColorRGBA* ambient);

// The material of a section: the object's material of that slot, else the scene's "defaultMtl".
MaterialX* sectionMaterial(MappedObject& object, int32_t slot);

bool colorMapTest(const MaterialX* material, const GLDrawState& state);
bool reflectionMapTest(const MaterialX* material, const GLDrawState& state);
// Whether a later pass will add to the faces: textured spots, or a reflection map.
bool secondPassTest(const MaterialX* material, const GLDrawState& state, bool spotsPlaced);
// Binds the colour map and answers true; otherwise texturing goes off, or to plain white for later passes.
bool bindMaterialTexture(const MaterialX* material, const GLDrawState& state, bool spotsPlaced);

// Walks the sections (with facesOnly only those of the kind) and hands each drawn one to OpenGL with its primitive;
// perMaterial decides at every change of material.
void drawSections(MappedObject& object, const GLMeshCache& cache, bool facesOnly, int32_t kind,
                  MaterialPassContext& context, PerMaterial perMaterial);

// The single lit pass, when no textured spot is placed; answers whether a reflection pass is due.
bool drawMaterialPass(const GLMeshCache& cache, MappedObject& object, const ColorRGBA* ambient,
                      const GLDrawState& state);
// The passes used while textured spots exist: the plain lights, each spot's projected cone, then the colour maps
// multiplied in. Answers whether a reflection pass is due.
bool drawSpotPasses(const GLMeshCache& cache, MappedObject& object, const ColorRGBA* ambient, const GLDrawState& state,
                    const GLLightTable& lights);
void drawReflectionPass(const GLMeshCache& cache, MappedObject& object, const GLDrawState& state,
                        const GLLightTable& lights);

} // namespace qx
