/*
 * Draws a whole scene into the current OpenGL context with the fixed-function pipeline. A frame
 * goes through clear, projection and view, ground grid, lights, then objects, and the order
 * matters: the view stays in the model-view matrix, and lights and objects multiply their world
 * matrices onto it between a push and a pop. The light table filled on the way tells the object
 * drawing which lights are plain and which have a textured cone. The frame overlay is a separate
 * call for after the scene.
 */
#include "render/gl/GLSceneDrawing.h"

#include "render/gl/GLLightTable.h"
#include "render/gl/GLMaterialPass.h"
#include "render/gl/GLMeshCache.h"
#include "render/gl/GLTextureCache.h"
#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/member/MappedObject.h"
#include "scene/mesh/PolyMesh.h"
#include "scene/platform/WaitCursor.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

// OpenGL's spot exponents run from 0 to 128.
constexpr double kMaxSpotExponent = 128.0;
// An outer cone wider than this would pass OpenGL's cutoff limit of 90 degrees once widened by one.
constexpr double kMaxSpotOuter = 89.0;
// Cutoff of the spots whose cone a texture draws: the texture, not OpenGL, shapes the cone.
constexpr GLfloat kTexturedSpotCutoff = 89.5f;
// The side of the largest cone texture, whose border the cone ends inside.
constexpr int32_t kSpotTextureSize = 128;

void setColor(const ColorRGBA& c) {
    glColor4f(c.r, c.g, c.b, c.a);
}

} // namespace

CameraBase* drawingCamera(SceneX& scene) {
    // The draft frame sets the aspect of "dflt_cam"; drawing from another first camera would ignore it.
    if (CameraX* named = scene.findCamera("dflt_cam")) return static_cast<CameraBase*>(named);
    return scene.cameraCount() > 0 ? static_cast<CameraBase*>(scene.camera(0)) : nullptr;
}

int32_t drawScene(SceneX& scene, const GLDrawState& state, WaitCursor* waitCursor, uint32_t* farDepthOut,
                  const std::function<bool()>& stopped, GLLightTable* lightsOut) {
    GLLightTable own;
    GLLightTable& lights = lightsOut != nullptr ? *lightsOut : own;
    ColorRGBA ambientSum(0, 0, 0, 0);
    bool ambientSeen = false;
    bool positionalSeen = false;
    CameraBase* camera = drawingCamera(scene);
    if (camera == nullptr) return kNoCamera;

    clearForScene(1, state, farDepthOut);
    loadCameraProjection(*camera, state.pixelAspect, state.aspectOverride, state.jitterX / state.viewportWidth,
                         state.jitterY / state.viewportHeight);
    glEnable(GL_NORMALIZE);
    drawGroundPlane(state);
    glDisable(GL_LIGHTING);
    // setupGLLight appends at the table's counts, so a caller's table from an earlier drawing has
    // to start again from zero.
    lights = GLLightTable();

    for (int32_t i = 0; i < scene.lightCount(); ++i) {
        LightX* light = scene.light(i);
        if (light == nullptr) continue;
        if (light->isEnabled()) {
            if (light->type() == LightX::kAmbient) {
                // Ambient lights take no OpenGL slot; white at intensities 0.5 and 0.25 adds up to
                // 0.75. ambientSeen keeps a black sum apart from having no ambient light.
                ambientSum += light->color().scaled(static_cast<float>(light->intensity()));
                ambientSeen = true;
            } else if (light->type() == LightX::kPoint || light->type() == LightX::kSpot) {
                positionalSeen = true;
            }
        }
        setupGLLight(*light, state, lights);
    }
    // Light switches outlive a drawing in the context. With three lights placed this starts at
    // GL_LIGHT3 and turns off what an earlier scene may have left on.
    for (int32_t n = lights.lightCount; n < GLLightTable::kMaxLights; ++n) glDisable(GL_LIGHT0 + n);

    const Matrix4 cameraMatrix = camera->worldMatrix();
    for (int32_t i = 0; i < scene.objectCount(); ++i) {
        MappedObject* object = scene.object(i);
        if (object == nullptr) continue;
        if (waitCursor != nullptr) {
            waitCursor->step(1);
            if (stopped && stopped()) return kDrawAborted;
        }
        drawObject(*object, state, ambientSeen ? &ambientSum : nullptr, cameraMatrix, positionalSeen, lights);
    }
    return kDrawn;
}

void clearForScene(int32_t mode, const GLDrawState& state, uint32_t* farDepthOut) {
    if (mode == 1 || mode == 2)
        glClearColor(state.background.r, state.background.g, state.background.b, 0.0f);
    else if (mode == 3)
        glClearColor(0, 0, 0, 0);
    glDepthRange(0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (farDepthOut != nullptr) {
        GLuint depth = 0;
        // Has to follow the clear directly: once geometry is drawn, the corner pixel may hold a
        // nearer depth.
        glReadPixels(0, 0, 1, 1, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &depth);
        *farDepthOut = depth;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    const GLfloat white[4] = {1, 1, 1, 1};
    // A global ambient of 1 lets a material's ambient term through unscaled. setupGLLight gives
    // its lights zero ambient, so they add nothing to that term.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
}

void loadCameraProjection(CameraBase& camera, double pixelAspect, double aspectOverride, double jitterU,
                          double jitterV) {
    glMatrixMode(GL_PROJECTION);
    const double aspect = aspectOverride != 0 ? aspectOverride : camera.aspect();
    const Matrix4 projection = camera.viewportProjection(pixelAspect, aspect, jitterU, jitterV);
    glLoadMatrixd(&projection.m[0][0]);

    Matrix4 view = camera.worldMatrix();
    if (view.invert() != 0) diagOut("BAD Camera INVERT!\n");
    // Matrix4 stores rows where OpenGL reads columns, so these three elements are the bottom row
    // as OpenGL sees it. Rounding left there by the inversion would make w depend on position,
    // hence the exact zeros.
    view.m[0][3] = view.m[1][3] = view.m[2][3] = 0;
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(&view.m[0][0]);
}

void drawGroundPlane(const GLDrawState& state) {
    if (state.groundPlane == 0) return;
    const double E = state.groundExtent, S = state.gridSpacing, H = state.groundHeight;
    glBegin(GL_LINES);
    glColor3f(0.8f, 0.8f, 0.8f);
    // A spacing of 0 or below would never reach the extent.
    if (S > 0) {
        // Each step adds a line on either side of the centre in both directions. Extent 10 with
        // spacing 4 puts them at 4 and 8 and their negatives, each still running the full length
        // to 10.
        for (double t = S; t <= E; t += S) {
            glVertex3d(-E, H, t);
            glVertex3d(E, H, t);
            glVertex3d(-E, H, -t);
            glVertex3d(E, H, -t);
            glVertex3d(t, H, -E);
            glVertex3d(t, H, E);
            glVertex3d(-t, H, -E);
            glVertex3d(-t, H, E);
        }
    }
    glColor3f(0.7f, 0.7f, 0.7f);
    glVertex3d(-E, H, 0);
    glVertex3d(E, H, 0);
    glVertex3d(0, H, -E);
    glVertex3d(0, H, E);
    glEnd();
}

// Solves cos(mid)^e = 0.9 for e, with mid the mean of the two angles. For 20 and 40 degrees mid is
// 30, the cosine 0.866 and e about 0.73. A mid of 2 degrees gives about 173, which is clamped to
// 128.
double spotExponent(double innerDegrees, double outerDegrees) {
    const double e = std::log(0.9) / std::log(std::cos((innerDegrees + outerDegrees) * 0.5 * Matrix4::kDegToRad));
    // Past 90 degrees the cosine is negative and its logarithm NaN, which std::clamp would pass
    // through; 0 means no falloff inside the cone.
    if (std::isnan(e)) return 0;
    return std::clamp(e, 0.0, kMaxSpotExponent);
}

// Needs the camera's view in the model-view matrix: OpenGL transforms position and spot direction
// by that matrix when they are set, so later object matrices do not move the light.
void setupGLLight(LightX& light, const GLDrawState& state, GLLightTable& table) {
    if (!light.isEnabled() || light.type() == LightX::kAmbient) return;
    if (table.lightCount >= GLLightTable::kMaxLights || state.lightingMode == 0) return;

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    const Matrix4 world = light.worldMatrix();
    glMultMatrixd(&world.m[0][0]);

    const int32_t n = table.lightCount;
    const GLenum id = GL_LIGHT0 + n;
    const GLfloat position[4] = {0, 0, 1, light.type() == LightX::kDirectional ? 0.0f : 1.0f};
    bool textured = false;
    double outerForTexture = 0;
    glLightfv(id, GL_POSITION, position);
    if (light.type() == LightX::kSpot) {
        const GLfloat direction[3] = {0, 0, -1};
        glLightfv(id, GL_SPOT_DIRECTION, direction);
        double inner = 0, outer = 0;
        light.angles(inner, outer);
        outerForTexture = outer * Matrix4::kDegToRad;
        if ((state.textureFlags & 4) != 0) {
            // The cone is drawn by a projected texture; OpenGL's own cone only must not cut it.
            prepareSpotTexture(n, inner * Matrix4::kDegToRad, outer * Matrix4::kDegToRad);
            glLightf(id, GL_SPOT_CUTOFF, kTexturedSpotCutoff);
            glLightf(id, GL_SPOT_EXPONENT, 0.0f);
            textured = true;
        } else {
            glLightf(id, GL_SPOT_EXPONENT, static_cast<GLfloat>(spotExponent(inner, outer)));
            glLightf(id, GL_SPOT_CUTOFF, static_cast<GLfloat>(std::min(outer, kMaxSpotOuter) + 1.0));
        }
    } else {
        // 180 is OpenGL's value for no cone. The slot may still hold a spot's cutoff from an
        // earlier drawing; an exponent left there has no effect at 180.
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
    }
    const GLfloat none[4] = {0, 0, 0, 0};
    glLightfv(id, GL_AMBIENT, none);
    const ColorRGBA c = light.color().scaled(static_cast<float>(light.intensity()));
    const GLfloat colour[4] = {c.r, c.g, c.b, 1.0f};
    glLightfv(id, GL_DIFFUSE, colour);
    glLightfv(id, GL_SPECULAR, colour);
    if (textured) {
        GLdouble modelView[16];
        // Read before the pop, while the matrix still takes light space to eye space. The copy
        // keeps the element order used for loading, so the stored inverse takes eye coordinates
        // into the light's frame.
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
        Matrix4 m;
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t c = 0; c < 4; ++c) m.m[r][c] = modelView[r * 4 + c];
        // Textured spots are listed but not enabled here. They share the slot numbering with plain
        // lights: point, textured spot, point take slots 0, 1 and 2, giving plainLights 0 and 2
        // and spotLights 1.
        const int32_t k = table.spotCount++;
        table.spotLights[k] = n;
        table.spotTextureAngles[k] = static_cast<float>(spotTextureAngle(outerForTexture, kSpotTextureSize));
        table.spotMatrices[k] = m.inverse();
    } else {
        glEnable(id);
        table.plainLights[table.plainCount++] = n;
    }
    ++table.lightCount;
    glPopMatrix();
}

void drawObject(MappedObject& object, const GLDrawState& state, const ColorRGBA* ambient, const Matrix4& cameraMatrix,
                bool positionalLight, const GLLightTable& lights) {
    (void)cameraMatrix; // the sphere map takes its frame from the model-view matrix
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    const Matrix4 world = object.worldMatrix();
    glMultMatrixd(&world.m[0][0]);

    ColorRGBA wire = state.wireColor;
    const TransformNode* parent = object.parent();
    // An object's own selection wins over its parent's. The box is drawn before the enabled test,
    // so a disabled object still shows it.
    const bool selected = state.showSelection != 0 && object.isSelected();
    const bool parentSelected =
        state.showSelection != 0 && !selected && parent != nullptr && const_cast<TransformNode*>(parent)->isSelected();
    if (selected || parentSelected) {
        glDisable(GL_LIGHTING);
        const ColorRGBA box = selected ? (object.isFirstSelected() ? state.firstSelectedColor : state.selectedColor)
                                       : state.childSelectedColor;
        setColor(box);
        Box3 bounds;
        object.localBounds(bounds, state.meshQuality);
        drawBox(bounds);
        wire = box.scaled(0.75f);
    }

    // Every way out after the push must go through this, or the matrix stack grows and the client
    // arrays stay enabled for the next object.
    auto finish = [] {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
    };
    if (!object.isEnabled()) {
        finish();
        return;
    }
    const bool lit = state.lightingMode == 1 || state.lightingMode == 2;
    if (lit) {
        glEnable(GL_LIGHTING);
        glShadeModel(state.lightingMode == 1 ? GL_FLAT : GL_SMOOTH);
    } else {
        glDisable(GL_LIGHTING);
    }

    uint32_t stamp = 0;
    const auto* mesh = dynamic_cast<const PolyMesh*>(object.getMesh(state.meshQuality, &stamp));
    if (mesh == nullptr) {
        finish();
        return;
    }
    const int32_t gridMode = positionalLight ? GLMeshCache::kCells : GLMeshCache::kWhole;
    const GLMeshCache* cache = updateGLMeshCache(object, *mesh, stamp, gridMode);

    glColor4f(1, 1, 1, 1);
    // OpenGL keeps this pointer and reads the vertices at each draw call, so the cache must not be
    // rebuilt before finish.
    if (cache->mesh.vertices.count() > 0) glInterleavedArrays(GL_T2F_N3F_V3F, 0, cache->mesh.vertices.data());
    if (lit) {
        const bool reflect = lights.spotCount == 0 ? drawMaterialPass(*cache, object, ambient, state)
                                                   : drawSpotPasses(*cache, object, ambient, state, lights);
        if (reflect) drawReflectionPass(*cache, object, state, lights);
    }

    setColor(wire);
    const int32_t* indices = cache->mesh.indices.data();
    int32_t offset = 0;
    for (const VertexArrayMesh::Polygon& p : cache->mesh.polygons) {
        if ((!lit || p.kind == kPolygonLine) && p.count > 0)
            glDrawElements(GL_LINE_LOOP, p.count, GL_UNSIGNED_INT, indices + offset);
        // Advances for skipped polygons too, since the indices lie back to back: counts 4, 3 and 5
        // start at 0, 4 and 7. A negative count moves nothing.
        offset += std::max(p.count, 0);
    }
    finish();
}

// Relies on corners numbered with one bit per axis: neighbours in 0, 1, 3, 2 differ in one bit,
// and k and k + 4 in the third, which gives 4 + 4 + 4 edges.
void drawBox(const Box3& box) {
    Vector3 c[8];
    box.corners(c);
    auto vertex = [&](int32_t k) { glVertex3d(c[k].x, c[k].y, c[k].z); };
    glBegin(GL_LINE_LOOP);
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

void drawFrameOverlay(const GLDrawState& state) {
    if (state.frameWidth == 0 && state.frameHeight == 0) return;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double x = viewport[0], y = viewport[1];
    const int32_t W = viewport[2], H = viewport[3];
    const int32_t fw = state.frameWidth, fh = state.frameHeight;

    // GL_ENABLE_BIT saves switches such as lighting and blending, but neither the blend function
    // nor the matrix mode, so those are queried and put back by hand.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    GLint blendSource = GL_ONE, blendDestination = GL_ZERO, matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_BLEND_SRC, &blendSource);
    glGetIntegerv(GL_BLEND_DST, &blendDestination);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(x, x + W, y, y + H, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    // Black at alpha 0.3 leaves 70 percent of the picture, so 200 becomes 140. The colour stays
    // set once blending is off, so the lines drawn next come out solid black.
    auto bars = [](double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
        glEnable(GL_BLEND);
        glColor4f(0, 0, 0, 0.3f);
        glRectd(x0, y0, x1, y1);
        glRectd(x2, y2, x3, y3);
        glDisable(GL_BLEND);
    };
    if (W > fw && H <= fh) {
        // m + 1 is the left margin. Width 800 with a frame of 640 gives m = 79 and lines at 80 and
        // 721; at width 801 the odd pixel goes to the left, making it 81.
        const int32_t m = W - (W - fw) / 2 - fw - 1;
        bars(x, y, x + m + 1, y + H + 1, x + m + fw + 2.5, y, x + W + 1, y + H + 1);
        glBegin(GL_LINES);
        glVertex2d(x + m + 1, y - 1);
        glVertex2d(x + m + 1, y + H + 1);
        glVertex2d(x + m + fw + 2, y - 1);
        glVertex2d(x + m + fw + 2, y + H + 1);
        glEnd();
    } else if (W <= fw && H > fh) {
        // The same sums, upwards from the bottom: height 600 with a frame of 480 puts the lines at
        // 60 and 541. When the viewport exceeds the frame both ways, or neither way, no bars are
        // drawn.
        const int32_t m = H - (H - fh) / 2 - fh - 1;
        bars(x, y, x + W + 1, y + m + 1, x, y + m + fh + 2.5, x + W + 1, y + H + 1);
        glBegin(GL_LINES);
        glVertex2d(x - 1, y + m + 1);
        glVertex2d(x + W + 1, y + m + 1);
        glVertex2d(x - 1, y + m + fh + 2);
        glVertex2d(x + W + 1, y + m + fh + 2);
        glEnd();
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glBlendFunc(static_cast<GLenum>(blendSource), static_cast<GLenum>(blendDestination));
    glMatrixMode(static_cast<GLenum>(matrixMode));
    glPopAttrib();
}

} // namespace qx
