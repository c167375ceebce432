// The software frame render: the shadow maps of the shadow-casting lights, then visibility tiles of the scene seen from
// "dflt_cam", each covered pixel shaded from its surface tree through the materials' surface shading, into a new RGBA
// image whose row 0 is the bottom of the view.
//
//   RenderControl control;
//   std::unique_ptr<ImageBuffer> frame = renderSoftwareFrame(scene, settings, false, control);   // null after an abort
//
// The shadow maps and the tiles are made on every core (TileWorkers); the frame is the same for any number of threads.
// Progress is reported and aborts honoured through the caller's control (per pixel row and per tile), polled on the
// caller's thread only; the render forgets any abort the control held when it starts. The output image
// is budgeted against the available physical memory, held to kMaxRenderBudget, and paged beyond it; the blurred
// anti-aliasing levels end with a blur of the frame.
#pragma once

#include "render/image/ImageBuffer.h"
#include "render/software/TileShadingRecords.h"
#include "scene/math/ColorRGBA.h"
#include "scene/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

class MaterialX;
class RenderControl;
class SceneX;
struct RenderSettings;
struct ShadeContext;
struct SurfaceRecord;

// The largest memory budget of a frame: enough for any frame in memory up to 16k x 16k RGBA, whatever the machine
// reports as free, so a 64-bit machine never wraps the budget into a paging or out-of-memory failure.
constexpr int64_t kMaxRenderBudget = int64_t{1} << 30;
// The frame's image budget from the free memory: free - 1,024,000, halved when a blur needs a second image, held to
// kMaxRenderBudget. Unknown free memory (0) gives 0: the frame is made in memory.
int64_t renderMemoryBudget(uint64_t freeBytes, bool blur);

std::unique_ptr<ImageBuffer> renderSoftwareFrame(SceneX& scene, RenderSettings& settings, bool interactive,
                                                 RenderControl& control);
// A frame keeps the memory it filled (binned triangles, the tiles' shading records) for the next frame of the run, which fills
// it again; this gives it back to the system (tests, and a host that wants the memory back).
void clearKeptFrameMemory();
// The 50 x 50 material or style swatch and the lighting-style icon, composited over their backdrops, row 0 at the
// top; null without an image.
std::unique_ptr<ImageBuffer> renderSwatchPreview(SceneX& scene, RenderControl& control);
std::unique_ptr<ImageBuffer> renderLightIcon(SceneX& scene, RenderControl& control);

// The premultiplied colour of one pixel from its surface tree, whose triangles are those of the tile records serves.
ColorRGBA shadeSurfaces(const SurfaceRecord* surface, const ShadeContext& context, TileShadingRecords& records);
// Fills the shading point of context from a triangle's record at weights (u, v) and the footprint's corner weights.
void evaluateTriangleShading(const FrameShading& record, ShadeContext& context, float u, float v,
                             const float cornerU[4], const float cornerV[4]);

} // namespace qx
