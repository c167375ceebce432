// GLSceneDrawing: the one OpenGL 1.1 drawing of a scene that the viewer, the previews, the host's draft frame and
// the Hi-Quality passes share: clear, camera projection with a sub-pixel jitter, ground grid, the scene's lights,
// each object from its vertex arrays with selection boxes and wireframes, and the overlay that darkens the viewer
// outside the render frame.
//
//   wglMakeCurrent(device, context);              // the caller's context on the caller's target
//   glViewport(0, 0, w, h);
//   uint32_t far = 0;
//   if (drawScene(scene, state, nullptr, &far) == 0) drawFrameOverlay(state);
//
// Draws into whatever context is current. Host thread only.
#pragma once

#include "scene/ports/RenderViewPort.h"

#include <cstdint>
#include <functional>

namespace qx {

class CameraBase;
class LightX;
class MappedObject;
class SceneX;
class WaitCursor;
struct Box3;
struct GLLightTable;
struct Matrix4;

// Results of drawScene.
constexpr int32_t kDrawn = 0;
constexpr int32_t kNoCamera = -1;
constexpr int32_t kDrawAborted = -2;

// The camera the scene is drawn from: "dflt_cam" when the scene has it, else its first camera; null without any.
CameraBase* drawingCamera(SceneX& scene);

// 0 drawn, kNoCamera before anything is touched, kDrawAborted. farDepthOut receives the depth value of the cleared
// buffer. With a wait cursor, stopped (when given) is asked before each object whether the user stopped the drawing.
// The lights the drawing placed are its own; lightsOut (when given) receives them.
int32_t drawScene(SceneX& scene, const GLDrawState& state, WaitCursor* waitCursor, uint32_t* farDepthOut,
                  const std::function<bool()>& stopped = {}, GLLightTable* lightsOut = nullptr);
// Mode 1 or 2 clears to the state's background with alpha 0, 3 to transparent black; other modes keep the clear
// colour.
void clearForScene(int32_t mode, const GLDrawState& state, uint32_t* farDepthOut);
void loadCameraProjection(CameraBase& camera, double pixelAspect, double aspectOverride, double jitterU,
                          double jitterV);
void drawGroundPlane(const GLDrawState& state);
// Places the light in the next free slot of the drawing's table (nothing when all are taken).
void setupGLLight(LightX& light, const GLDrawState& state, GLLightTable& lights);
void drawObject(MappedObject& object, const GLDrawState& state, const ColorRGBA* ambient, const Matrix4& cameraMatrix,
                bool positionalLight, const GLLightTable& lights);
void drawBox(const Box3& box);
void drawFrameOverlay(const GLDrawState& state);

// The spot exponent that gives 0.9 of the light at the middle of the cone (angles in degrees), within 0 .. 128.
double spotExponent(double innerDegrees, double outerDegrees);

} // namespace qx
