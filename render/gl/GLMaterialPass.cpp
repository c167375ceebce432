/*
 * Draws an object's faces section by section, setting OpenGL's material, texture and blending for
 * each pass. drawSections walks the polygons, and a per-material function chosen by the pass
 * prepares each section or skips it, noting in MaterialPassContext which later passes are needed.
 * The single pass applies material and colour map together, whereas the spot passes add up the
 * light first and multiply the colour maps in afterwards. Later passes redraw the same geometry
 * with an equal depth test, so they depend on the depth written by the first.
 */
#include "render/gl/GLMaterialPass.h"

#include "render/gl/GLLightTable.h"
#include "render/gl/GLTextureCache.h"
#include "scene/material/ImageMap.h"
#include "scene/material/MaterialX.h"
#include "scene/member/SceneInterface.h"

#include <GL/gl.h>

#include <algorithm>

namespace qx {

namespace {

// OpenGL's largest specular exponent.
constexpr double kMaxShininess = 128.0;
// The projection of the spot cones reaches this far.
constexpr double kSpotFar = 10000.0;

GLenum primitiveOf(int32_t kind) {
    switch (kind) {
    case kPolygonLine:
        return GL_LINE_LOOP;
    case kPolygonPoint:
        return GL_POINTS;
    default:
        return GL_POLYGON;
    }
}

// Texture name 0 as a single white texel, so that texturing can stay on without changing the colour.
void loadWhiteTexture() {
    glBindTexture(GL_TEXTURE_2D, 0);
    const GLubyte white = 255;
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 1, 1, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, &white);
    glPopClientAttrib();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
}

bool mapTest(const MaterialX* material, int32_t component, int32_t flagBit, const GLDrawState& state,
             const ImageMap* map) {
    // Both the material and the viewer can veto a map: textureFlags of 1 lets colour maps through
    // but not reflection maps, which need the bit of value 2.
    return material != nullptr && material->hasComponent(component) &&
           (material->componentFlags() & kMaterialMapsOff) == 0 && (state.textureFlags & flagBit) != 0 &&
           map != nullptr;
}

bool materialAndTexture(MappedObject&, MaterialX* material, MaterialPassContext& c) {
    // The material goes first, because binding a colour map replaces the diffuse colour just set
    // with white, so that the map is not tinted.
    applyGLMaterial(material, c.ambient);
    bindMaterialTexture(material, *c.state, c.spotsPlaced);
    c.needsReflection |= reflectionMapTest(material, *c.state);
    return true;
}

bool plainMaterial(MappedObject&, MaterialX* material, MaterialPassContext& c) {
    c.needsReflection |= reflectionMapTest(material, *c.state);
    // Only notes the colour map: the texture bound now is plain white or a spot's, and textureOnly
    // multiplies the map in later.
    c.needsColorModulate |= colorMapTest(material, *c.state);
    applyGLMaterial(material, c.ambient);
    return true;
}

bool textureOnly(MappedObject&, MaterialX* material, MaterialPassContext& c) {
    bindMaterialTexture(material, *c.state, c.spotsPlaced);
    return true;
}

bool reflectionOnly(MappedObject&, MaterialX* material, MaterialPassContext& c) {
    if (!secondPassTest(material, *c.state, c.spotsPlaced) || !reflectionMapTest(material, *c.state)) return false;
    // Blending scales the source by its alpha, so reflectivity 0.25 adds a quarter of an opaque
    // map's colour.
    glColor4f(1, 1, 1, static_cast<GLfloat>(material->reflectivity()));
    bindImageTexture(*material->reflectionMap());
    return true;
}

} // namespace

// Sets all four parameters on every call, so no section inherits a colour or highlight from the
// one before. A null material gives black ambient, white diffuse and no highlight.
void applyGLMaterial(const MaterialX* material, const ColorRGBA* ambient) {
    GLfloat value[4] = {0, 0, 0, 1};
    if (material != nullptr && ambient != nullptr) {
        const ColorRGBA& base = material->hasComponent(MaterialX::kAmbient) ? material->ambient() : material->diffuse();
        value[0] = base.r * ambient->r;
        value[1] = base.g * ambient->g;
        value[2] = base.b * ambient->b;
    }
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, value);

    if (material != nullptr && material->hasComponent(MaterialX::kDiffuse)) {
        const ColorRGBA& d = material->diffuse();
        value[0] = d.r;
        value[1] = d.g;
        value[2] = d.b;
    } else {
        value[0] = value[1] = value[2] = 1;
    }
    value[3] = 1;
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, value);

    GLfloat shininess = 0;
    value[0] = value[1] = value[2] = 0;
    value[3] = 1;
    if (material != nullptr && material->hasComponent(MaterialX::kSpecular)) {
        double exponent = 0, strength = 0;
        material->specular(exponent, strength);
        // White scaled by the strength, alpha included; the lit colour's alpha comes from the diffuse colour.
        value[0] = value[1] = value[2] = value[3] = static_cast<GLfloat>(strength);
        // OpenGL rejects an exponent outside 0 to 128 and would keep the previous one; 200 becomes
        // 128.
        shininess = static_cast<GLfloat>(std::clamp(exponent, 0.0, kMaxShininess));
    }
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, value);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
}

// A slot out of range and an empty slot both fall back to the scene; without an owner the result
// is null, which applyGLMaterial and the map tests accept.
MaterialX* sectionMaterial(MappedObject& object, int32_t slot) {
    MaterialX* material = slot >= 0 && slot < object.materialCount() ? object.material(slot) : nullptr;
    if (material == nullptr && object.owner() != nullptr) material = object.owner()->findMaterial("defaultMtl");
    return material;
}

bool colorMapTest(const MaterialX* material, const GLDrawState& state) {
    return mapTest(material, MaterialX::kColorMap, 1, state, material != nullptr ? material->colorMap() : nullptr);
}

bool reflectionMapTest(const MaterialX* material, const GLDrawState& state) {
    return mapTest(material, MaterialX::kReflectionMap, 2, state,
                   material != nullptr ? material->reflectionMap() : nullptr);
}

bool secondPassTest(const MaterialX* material, const GLDrawState& state, bool spotsPlaced) {
    return spotsPlaced || reflectionMapTest(material, state);
}

bool bindMaterialTexture(const MaterialX* material, const GLDrawState& state, bool spotsPlaced) {
    if (colorMapTest(material, state)) {
        bindImageTexture(*material->colorMap());
        glEnable(GL_TEXTURE_2D);
        const GLfloat white[4] = {1, 1, 1, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
        return true;
    }
    glDisable(GL_TEXTURE_2D);
    if (secondPassTest(material, state, spotsPlaced)) {
        glEnable(GL_TEXTURE_2D);
        loadWhiteTexture();
    }
    return false;
}

void drawSections(MappedObject& object, const GLMeshCache& cache, bool facesOnly, int32_t kind,
                  MaterialPassContext& context, PerMaterial perMaterial) {
    const VertexArrayMesh& mesh = cache.mesh;
    const int32_t* indices = mesh.indices.data();
    int32_t offset = 0;
    bool first = true;
    bool drawing = true;
    int32_t slot = 0;
    for (const VertexArrayMesh::Polygon& p : mesh.polygons) {
        if ((!facesOnly || p.kind == kind) && p.count > 0) {
            // The flag forces a call for the opening section, whose slot may equal the initial 0.
            // Sections 0, 0, 1, 0 make three calls, as only neighbours are compared.
            if (first || p.section != slot) {
                slot = p.section;
                first = false;
                drawing = perMaterial(object, sectionMaterial(object, slot), context);
            }
            if (drawing) glDrawElements(primitiveOf(p.kind), p.count, GL_UNSIGNED_INT, indices + offset);
        }
        // Skipped polygons advance too, since the indices lie back to back: after counts 4 and 2
        // the third polygon starts at 6.
        offset += std::max(p.count, 0);
    }
}

bool drawMaterialPass(const GLMeshCache& cache, MappedObject& object, const ColorRGBA* ambient,
                      const GLDrawState& state) {
    MaterialPassContext context;
    context.state = &state;
    context.ambient = ambient;
    drawSections(object, cache, true, kPolygonFace, context, &materialAndTexture);
    return context.needsReflection;
}

bool drawSpotPasses(const GLMeshCache& cache, MappedObject& object, const ColorRGBA* ambient,
                    const GLDrawState& state, const GLLightTable& table) {
    MaterialPassContext context;
    context.state = &state;
    context.ambient = ambient;
    context.spotsPlaced = table.spotCount > 0;

    // This first pass carries the plain lights and lays down the depth that the later ones compare
    // with.
    for (int32_t i = 0; i < table.plainCount; ++i) glEnable(GL_LIGHT0 + table.plainLights[i]);
    glEnable(GL_TEXTURE_2D);
    loadWhiteTexture();
    drawSections(object, cache, true, kPolygonFace, context, &plainMaterial);
    for (int32_t i = 0; i < table.plainCount; ++i) glDisable(GL_LIGHT0 + table.plainLights[i]);

    glEnable(GL_BLEND);
    // Each spot's light is added to what is there, weighted by source alpha. The equal test keeps
    // hidden faces from adding light, and works only while the passes share the same vertices and
    // matrices.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthFunc(GL_EQUAL);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    GLdouble modelView[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glEnable(GL_TEXTURE_2D);
    for (int32_t k = table.spotCount - 1; k >= 0; --k) {
        const int32_t light = table.spotLights[k];
        glEnable(GL_LIGHT0 + light);
        // The angle runs from the axis to the cone's edge: pi/4 gives t = 1, a window from -1 to 1
        // at distance 1.
        const double t = std::tan(static_cast<double>(table.spotTextureAngles[k]));
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        // Read from the last call up: object to eye space, eye to light space, the cone's
        // perspective, then -1..1 halved and shifted to a texture's 0..1. An edge at -1 ends at
        // -0.5 + 0.5 = 0.
        glTranslated(0.5, 0.5, 0.5);
        glScaled(0.5, 0.5, 0.5);
        glFrustum(-t, t, -t, t, 1, kSpotFar);
        glMultMatrixd(&table.spotMatrices[k].m[0][0]);
        glMultMatrixd(modelView);
        glMatrixMode(GL_MODELVIEW);
        bindSpotTexture(light);
        drawSections(object, cache, true, kPolygonFace, context, &plainMaterial);
        glDisable(GL_LIGHT0 + light);
    }
    // A projection left in the texture matrix would distort textures drawn later.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDepthFunc(GL_LESS);

    if (context.needsColorModulate) {
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        // Multiplies the picture by the map: plain 0.3 plus spot 0.4, times a texel of 0.5, gives
        // 0.35. Sections without a map draw white and stay as they are.
        glBlendFunc(GL_ZERO, GL_SRC_COLOR);
        glDepthFunc(GL_EQUAL);
        glColor4f(1, 1, 1, 1);
        glEnable(GL_TEXTURE_2D);
        drawSections(object, cache, true, kPolygonFace, context, &textureOnly);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
    }
    return context.needsReflection;
}

// Runs after the lit passes, whose depth it compares with. The pushed attributes cover blending,
// depth, texture generation and the current colour, so the caller's settings return at the end.
void drawReflectionPass(const GLMeshCache& cache, MappedObject& object, const GLDrawState& state,
                        const GLLightTable& lights) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glPushAttrib(GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDepthFunc(GL_EQUAL);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    // Reflections add to colour only; the alpha already in the target is kept.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    MaterialPassContext context;
    context.state = &state;
    context.spotsPlaced = lights.spotCount > 0;
    drawSections(object, cache, true, kPolygonFace, context, &reflectionOnly);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPopAttrib();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

} // namespace qx
