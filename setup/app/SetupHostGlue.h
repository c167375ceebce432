// SetupHostGlue: the host glue of the module: the frame render of RenderGlue, and the draw, click and drag events of
// the effect-controls panel. A draw places the panel in the host's window at the effect's frame (making it on the
// instance's first draw) and paints it into the host's device context; clicks and drags become mouse events of the
// panel's control under the pointer, with double clicks by the seconds clock, and a scene change made with the mouse
// is written back into the parameters at the press and the release. An event without a device context, of another
// type, outside the panel's controls or a drag nobody started changes nothing. A host that shares no window layer
// with the module hands over its window's pixels instead of a device context: the panel then draws on the
// instance's stand-in window (HostSurfaceWindow) and what it drew is copied into them after every event.
//
//     setHostGlue(&setupHostGlue());   // by installSetupSide
#pragma once

#include "host/RenderGlue.h"

#include <cstdint>
#include <functional>

namespace qx {

class SetupHostGlue : public RenderGlue {
public:
    PF_Err handlePanelEvent(PF_InData* inData, PF_OutData* outData, PF_ParamDef* params[], PF_LayerDef* output,
                            PF_EventExtra* event) override;
    // The seconds clock of double clicks; tests set their own.
    std::function<int32_t()> secondsClock;
};

SetupHostGlue& setupHostGlue();

} // namespace qx
