/*
 * Draws a small lit scene: one sphere, icons for directional lights, and a box round the edited
 * light's icon. buildPreviewDisplayLists compiles the three shapes for the current context, and
 * drawing only calls them by name. drawLightingPreview walks the lights twice, first filling the
 * light table and the ambient sum, then drawing the icons. The sphere comes last, with the ambient
 * light folded into its material.
 */
#include "render/gl/GLLightingPreview.h"

#include "platform/gl/Wgl.h"
#include "render/gl/GLLightTable.h"
#include "render/gl/GLSceneDrawing.h"
#include "scene/camera/CameraBase.h"
#include "scene/camera/LightX.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "scene/member/MappedObject.h"
#include "scene/mesh/PolyMesh.h"
#include "scene/profile/EdgeLibrary.h"

#include <GL/gl.h>

#include <vector>

namespace qx {

namespace {

// The icon is modelled large; the preview shows it at this scale.
constexpr double kIconScale = 0.008;
// The edited light's box surrounds the icon with room to spare.
constexpr double kBoxGrowth = 1.5;

// Compiles the object's faces as fans of triangles, extending box by every corner.
void compileObject(const char* name, Box3& box) {
    MappedObject* object = findBuiltinObject(name);
    const auto* mesh = object != nullptr ? dynamic_cast<const PolyMesh*>(object->getMesh(0, nullptr)) : nullptr;
    // Without a mesh the list stays empty and box is left untouched, which the builder tests
    // before outlining it.
    if (mesh == nullptr) return;
    for (int32_t i = 0; i < mesh->polygonCount(); ++i) {
        const PolyMesh::Polygon& p = mesh->polygon(i);
        if (p.kind() != kPolygonFace || p.count() < 3) continue;
        // A polygon keeps its normal list only when it has one normal per corner.
        const bool cornerNormals = p.normalList() != nullptr;
        // One normal set here holds for all corners of the polygon, since OpenGL keeps the current
        // normal until it changes.
        if (!cornerNormals) {
            const Vector3 n = mesh->polygonPlane(i).normal;
            glNormal3d(n.x, n.y, n.z);
        }
        auto corner = [&](int32_t k) {
            if (cornerNormals) {
                const Vector3& n = mesh->getNormal(p.normalList()[k]);
                glNormal3d(n.x, n.y, n.z);
            }
            const Vector3& v = mesh->getVertex(p.vertexList()[k]);
            box.extend(v);
            glVertex3d(v.x, v.y, v.z);
        };
        // Corner 0 is shared: five corners give triangles 0-1-2, 0-2-3 and 0-3-4.
        for (int32_t k = 2; k < p.count(); ++k) {
            glBegin(GL_POLYGON);
            corner(0);
            corner(k - 1);
            corner(k);
            glEnd();
        }
    }
}

void setMaterial(GLenum which, GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    const GLfloat v[4] = {r, g, b, a};
    glMaterialfv(GL_FRONT_AND_BACK, which, v);
}

} // namespace

void deletePreviewDisplayLists(PreviewDisplayLists& l) {
    // Serial 0 means nothing was built. The reset below restores it, so a second call does
    // nothing.
    if (l.contextSerial == 0 || l.contextSerial != wgl::contextSerial(wgl::wglGetCurrentContext())) return;
    for (uint32_t list : {l.lightIconList, l.sphereList, l.lightBoxList})
        if (list != 0) glDeleteLists(list, 1);
    l = PreviewDisplayLists{};
}

// Overwrites the names without deleting them, so lists already held in this context must be
// deleted first.
void buildPreviewDisplayLists(PreviewDisplayLists& l) {
    l.contextSerial = wgl::contextSerial(wgl::wglGetCurrentContext());
    Box3 iconBox;
    l.lightIconList = glGenLists(1);
    glNewList(l.lightIconList, GL_COMPILE);
    compileObject("lightIcon", iconBox);
    glEndList();
    Box3 sphereBox;
    l.sphereList = glGenLists(1);
    glNewList(l.sphereList, GL_COMPILE);
    compileObject("sphere", sphereBox);
    glEndList();

    l.lightBoxList = glGenLists(1);
    Vector3 c[8];
    iconBox.corners(c);
    const Vector3 centre = (iconBox.minCorner() + iconBox.maxCorner()).scaled(0.5);
    // Growth is about the centre: an extent from 10 to 14 has centre 12 and becomes 9 to 15.
    for (Vector3& v : c) v = centre + (v - centre).scaled(kBoxGrowth);
    glNewList(l.lightBoxList, GL_COMPILE);
    // An icon without a mesh has an empty box: nothing to outline.
    if (iconBox.x.min <= iconBox.x.max) {
        auto vertex = [&](int32_t k) { glVertex3d(c[k].x, c[k].y, c[k].z); };
        glBegin(GL_LINE_LOOP);
        // Each step of 0-1-3-2 and 4-5-7-6 changes one bit of the index, so it follows an edge
        // only while corners() gives each axis its own bit.
        for (int32_t k : {0, 1, 3, 2}) vertex(k);
        glEnd();
        glBegin(GL_LINE_LOOP);
        for (int32_t k : {4, 5, 7, 6}) vertex(k);
        glEnd();
        glBegin(GL_LINES);
        for (int32_t k = 0; k < 4; ++k) {
            vertex(k);
            vertex(k + 4);
        }
        glEnd();
    }
    glEndList();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

void drawPreviewLight(LightX& light, int32_t pass, const GLDrawState& state, bool edited,
                      const PreviewDisplayLists& lists, GLLightTable& lights) {
    // Ambient lights are gathered by drawLightingPreview instead; other kinds get neither a place
    // in the table nor an icon.
    if (!light.isEnabled() || light.type() != LightX::kDirectional) return;
    if (lights.lightCount >= GLLightTable::kMaxLights) return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    const Matrix4 world = light.worldMatrix();
    // OpenGL takes the 16 values column by column, so the translation must lie in m[3].
    glMultMatrixd(&world.m[0][0]);
    if (pass == 0) {
        // Placed as the scene drawing places it, but from inside this push.
        glPopMatrix();
        GLDrawState placing = state;
        placing.lightingMode = 2; // the preview lights whatever the viewer's shading
        setupGLLight(light, placing, lights);
        return;
    }
    // OpenGL applies the last call first: the icon is turned, then shrunk, then placed as the
    // light is. A point (0, 100, 0) turns to (0, 0, 100) and shrinks to (0, 0, 0.8).
    glPushMatrix();
    glScaled(kIconScale, kIconScale, kIconScale);
    glRotated(90, 1, 0, 0);
    setMaterial(GL_AMBIENT, 0.5f, 0.5f, 0.5f, 1);
    setMaterial(GL_DIFFUSE, 0.5f, 0.5f, 0.5f, 1);
    setMaterial(GL_SPECULAR, 0, 0, 0, 1);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 80);
    glCallList(lists.lightIconList);
    if (edited) {
        // Unlit, the outline shows the plain selection colour; lighting goes back on for the next
        // icons and the sphere.
        glDisable(GL_LIGHTING);
        glLineWidth(1);
        glColor3f(state.firstSelectedColor.r, state.firstSelectedColor.g, state.firstSelectedColor.b);
        glCallList(lists.lightBoxList);
        glLineWidth(1);
        glEnable(GL_LIGHTING);
    }
    glPopMatrix();
    glPopMatrix();
}

void drawLightingPreview(SceneX& scene, CameraBase& camera, const GLDrawState& state, const LightX* editedLight,
                         const PreviewDisplayLists& lists, GLLightTable* lightsOut) {
    GLLightTable own;
    GLLightTable& lights = lightsOut != nullptr ? *lightsOut : own;
    ColorRGBA ambientSum(0, 0, 0, 0);
    bool ambientSeen = false;
    clearForScene(3, state, nullptr);
    loadCameraProjection(camera, 1.0, 0, 0, 0);
    glEnable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    // A table passed in may hold an earlier drawing's lights; assigning a new one discards them.
    lights = GLLightTable();
    for (int32_t i = 0; i < scene.lightCount(); ++i) {
        LightX* light = scene.light(i);
        if (light == nullptr) continue;
        if (light->isEnabled() && light->type() == LightX::kAmbient) {
            // Two white ambient lights of intensity 0.5 and 0.25 sum to 0.75; a material red of
            // 0.8 then gives 0.6 below.
            ambientSum += light->color().scaled(static_cast<float>(light->intensity()));
            ambientSeen = true;
        }
        drawPreviewLight(*light, 0, state, false, lists, lights);
    }
    for (int32_t i = 0; i < scene.lightCount(); ++i) {
        LightX* light = scene.light(i);
        if (light != nullptr) drawPreviewLight(*light, 1, state, light == editedLight, lists, lights);
    }
    // With three lights placed, GL_LIGHT3 to GL_LIGHT7 go off, so lights left on by another
    // drawing do not reach the sphere.
    for (int32_t n = lights.lightCount; n < GLLightTable::kMaxLights; ++n) glDisable(GL_LIGHT0 + n);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    MaterialX* material = scene.materialCount() > 0 ? scene.material(0) : nullptr;
    if (material != nullptr) {
        if (ambientSeen) {
            const ColorRGBA& base =
                material->hasComponent(MaterialX::kAmbient) ? material->ambient() : material->diffuse();
            setMaterial(GL_AMBIENT, base.r * ambientSum.r, base.g * ambientSum.g, base.b * ambientSum.b, 1);
        } else {
            setMaterial(GL_AMBIENT, 0, 0, 0, 0);
        }
        // The material decides only whether the diffuse and specular values are set, not what they
        // are.
        if (material->hasComponent(MaterialX::kDiffuse)) setMaterial(GL_DIFFUSE, 0.6f, 0.6f, 0.6f, 1);
        if (material->hasComponent(MaterialX::kSpecular)) {
            setMaterial(GL_SPECULAR, 0.75f, 0.75f, 0.75f, 0.75f);
            glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 128);
        }
    }
    glCallList(lists.sphereList);
    glPopMatrix();
}

} // namespace qx
