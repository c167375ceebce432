// GLMaterialPass: the lit faces of an object's vertex arrays with the fixed-function material of each section.
//
//   applyGLMaterial(material, ambientSum);                         // front and back
//   drawMaterialPass(cache, object, ambientSum, state);            // every face, material by material
//
// The vertex arrays must already be handed to OpenGL (glInterleavedArrays).
#pragma once

#include "render/gl/GLMeshCache.h"
#include "scene/math/ColorRGBA.h"
#include "scene/ports/RenderViewPort.h"

namespace qx {

class MaterialX;

// Ambient from the material (or its diffuse colour) times the scene's ambient sum; diffuse; a white highlight of
// the material's strength and exponent. Null ambient: no ambient light in the scene.
void applyGLMaterial(const MaterialX* material, const ColorRGBA* ambient);

// The material of a section: the object's material of that slot, else the scene's "defaultMtl".
MaterialX* sectionMaterial(MappedObject& object, int32_t slot);

// Draws the sections of the kind (faces: 0) with their primitive, setting the material whenever the slot changes.
void drawSections(MappedObject& object, const GLMeshCache& cache, int32_t kind, const ColorRGBA* ambient);

// The single lit pass. Answers whether a reflection pass is due (never, while textures are not drawn).
bool drawMaterialPass(const GLMeshCache& cache, MappedObject& object, const ColorRGBA* ambient,
                      const GLDrawState& state);

} // namespace qx
