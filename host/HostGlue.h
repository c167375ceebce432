// HostGlue: the frame render and the panel's events as the entry point calls them. The render glue and the
// effect-controls panel are built above this folder and install their own; until they do, the stand-in refuses to
// render (the host gets an internal error and keeps no frame) and handles no event.
#pragma once

#include "platform/effectsdk/EffectSdk.h"

namespace qx {

class HostGlue {
public:
    virtual ~HostGlue() = default;
    // Renders the frame at in_data's current time into output: 0, or a host code.
    [[nodiscard]] virtual PF_Err renderFrame(PF_InData* inData, PF_OutData* outData, PF_ParamDef* params[],
                                             PF_LayerDef* output);
    // Makes the stand-in image of layer map 0 ("|ExtMap0", the module's placeholder picture) the image cache's
    // current image; a new or rebuilt instance's scene maps it until the host hands a layer. The images are shared
    // by every instance and freed with the last one.
    virtual void installLayerMapPlaceholder() {}
    // Draw, click and drag events of the panel: 0, or a host code.
    virtual PF_Err handlePanelEvent(PF_InData* inData, PF_OutData* outData, PF_ParamDef* params[], PF_LayerDef* output,
                                    PF_EventExtra* event);
};

HostGlue& hostGlue();
// Null restores the stand-in.
void setHostGlue(HostGlue* glue);

} // namespace qx
