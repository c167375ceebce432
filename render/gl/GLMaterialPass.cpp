#include "render/gl/GLMaterialPass.h"

#include "scene/material/MaterialX.h"
#include "scene/member/SceneInterface.h"

#include <GL/gl.h>

#include <algorithm>

namespace qx {

namespace {

// OpenGL's largest specular exponent.
constexpr double kMaxShininess = 128.0;

GLenum primitiveOf(int32_t kind) {
    switch (kind) {
    case kPolygonLine: return GL_LINE_LOOP;
    case kPolygonPoint: return GL_POINTS;
    default: return GL_POLYGON;
    }
}

} // namespace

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
    if (material != nullptr && material->hasComponent(MaterialX::kSpecular)) {
        double exponent = 0, strength = 0;
        material->specular(exponent, strength);
        value[0] = value[1] = value[2] = static_cast<GLfloat>(strength);
        shininess = static_cast<GLfloat>(std::clamp(exponent, 0.0, kMaxShininess));
    }
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, value);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
}

MaterialX* sectionMaterial(MappedObject& object, int32_t slot) {
    MaterialX* material = slot >= 0 && slot < object.materialCount() ? object.material(slot) : nullptr;
    if (material == nullptr && object.owner() != nullptr) material = object.owner()->findMaterial("defaultMtl");
    return material;
}

void drawSections(MappedObject& object, const GLMeshCache& cache, int32_t kind, const ColorRGBA* ambient) {
    const VertexArrayMesh& mesh = cache.mesh;
    const int32_t* indices = mesh.indices.data();
    int32_t offset = 0;
    bool first = true;
    int32_t slot = 0;
    for (const VertexArrayMesh::Polygon& p : mesh.polygons) {
        if (p.kind == kind && p.count > 0) {
            if (first || p.section != slot) {
                slot = p.section;
                first = false;
                applyGLMaterial(sectionMaterial(object, slot), ambient);
            }
            glDrawElements(primitiveOf(p.kind), p.count, GL_UNSIGNED_INT, indices + offset);
        }
        offset += std::max(p.count, 0);
    }
}

bool drawMaterialPass(const GLMeshCache& cache, MappedObject& object, const ColorRGBA* ambient,
                      const GLDrawState&) {
    drawSections(object, cache, kPolygonFace, ambient);
    return false;
}

} // namespace qx
