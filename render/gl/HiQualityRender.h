// HiQualityRender: the full-quality frame drawn with OpenGL: the scene drawn N x N times with the projection
// shifted by a sub-pixel jitter, the passes summed in an accumulation buffer and averaged into a 32-bit picture,
// alpha from OpenGL or, where the target has none, from the depth buffer, then optionally blurred like the software
// render. The frame goes to a pbuffer when the render windows are hidden and the driver has pbuffers, else to a
// visible render-buffer window in the corner of the screen's work area when it fits there, else to a bitmap context
// on the picture itself.
//
//   HiQualitySettings s{3, 0, 0, 1};                         // 3 x 3 passes, no blur
//   RenderControl control(windowKeyState());
//   int32_t r = renderHiQualityGL(gl, view, s, picture, true, false, control);
//   // 0 rendered; kHiQualityFailed or kHiQualityCancelled with the picture not to be used
//
// Host thread only. An abort between passes and any failure during the passes end the render with the standard
// allocation exception after cleaning up; the control's stoppedEarly() tells the two apart.
#pragma once

#include <cstdint>

namespace qx {

class GLViewTargets;
class RenderControl;
class RenderViewPort;
class ktPicture;

// The rows blur of the software renderer, handed in by the render's caller: selective or plain, radius and parameter,
// then the picture's width, height, row stride and first row.
using HiQualityBlur = void (*)(bool selective, float radius, float parameter, int32_t width, int32_t height,
                               int32_t stride, uint8_t* rows);

struct HiQualitySettings {
    // N x N passes, 1 to 5 (the accumulation's 16-bit sums hold 25 passes of 255).
    int32_t aaGrid = 3;
    // 0 no blur, 1 blur, 2 edge-selective blur.
    int32_t blurMode = 0;
    float blurRadius = 2.5f;
    float blurParameter = 1.0f;
    // The blur the blur modes use; null: the frame is not blurred.
    HiQualityBlur blur = nullptr;
};

constexpr int32_t kHiQualityDone = 0;
// An empty picture or a scene without a camera: nothing to show.
constexpr int32_t kHiQualityFailed = -1;
// Stopped by an abort seen inside a pass or before the first one: the picture holds a partial frame.
constexpr int32_t kHiQualityCancelled = -2;

// What stops the render: the Escape or Caps Lock key as the control's key state reports it, and the control's
// progress callback, which keeps being asked. The control's stoppedEarly() answers whether the render was stopped by
// an abort (its exception is then no failure).
[[nodiscard]] int32_t renderHiQualityGL(GLViewTargets& gl, RenderViewPort& view, const HiQualitySettings& settings,
                                        ktPicture& picture, bool hostFrame, bool showWindow, RenderControl& control);

// The sub-pixel jitter of pass (i, j) of an N x N grid, in pixels.
void hiQualityJitter(int32_t i, int32_t j, int32_t grid, double& jitterX, double& jitterY);

// The target a render of that size takes without a pbuffer: true for the render-buffer window (client rectangle
// in *client), false for the bitmap context on the picture.
struct ScreenRect;
bool hiQualityWindowFits(int32_t width, int32_t height, ScreenRect* client);

} // namespace qx
