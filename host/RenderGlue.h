// RenderGlue: the frame render as the host asks for it. It renders the instance's scene through its render view at
// the input layer's size (an OpenGL draft frame at draft quality; the Hi-Quality OpenGL render or the software
// renderer at full quality), with the composition's layers handed over as layer-map images, reports progress to
// the host and stops when the host asks, and writes the frame into the output world in one of three composite
// modes.
//
//     setHostGlue(&renderGlue());          // once, at module start-up
//
// Every render answers 0, the host's abort code (517 when the abort came without one), 4 for a failure, or 512 for
// a render that had nothing to show (no camera). The output is written only for a frame that was rendered whole.
#pragma once

#include "host/HostGlue.h"

#include <cstdint>
#include <memory>

namespace qx {

class RenderControl;
class TextureImage;

class RenderGlue : public HostGlue {
public:
    [[nodiscard]] PF_Err renderFrame(PF_InData* inData, PF_OutData* outData, PF_ParamDef* params[],
                                     PF_LayerDef* output) override;
    void installLayerMapPlaceholder() override;
};

RenderGlue& renderGlue();

// The progress callback of a host render: the host's progress, then (when progress answered 0) its abort call; a
// non-zero answer of either is recorded in the render's control as the abort with that code. context is a
// RenderProgressContext.
struct RenderProgressContext {
    PF_InData* inData = nullptr;
    RenderControl* control = nullptr;
};
void renderProgress(void* context, int32_t current, int32_t total);

// The layer's pixels as a texture under name: rows reversed (the layer's top row becomes the image's last row),
// four channels when any pixel is not opaque, else three. Null for a layer without pixels.
std::unique_ptr<TextureImage> layerToImageMap(const PF_LayerDef& layer, const char* name);

// Checks out layer maps 1 to 10 and installs, under "|ExtMap" and the number, the image of each one the scene's
// materials use: 0, or the host's code of a failed checkout (no further map is loaded).
PF_Err loadLayerMaps(PF_InData* inData);

} // namespace qx
