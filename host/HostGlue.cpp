// The one place that holds the frame render and the panel events the entry point calls.
#include "host/HostGlue.h"

#include "scene/core/Diagnostics.h"

namespace qx {

namespace {
HostGlue* gGlue = nullptr;
}

PF_Err HostGlue::renderFrame(PF_InData*, PF_OutData*, PF_ParamDef*[], PF_LayerDef*) {
    diagErr("No frame renderer is installed; the frame is not rendered.\n");
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
}

PF_Err HostGlue::handlePanelEvent(PF_InData*, PF_OutData*, PF_ParamDef*[], PF_LayerDef*, PF_EventExtra*) {
    return PF_Err_NONE;
}

HostGlue& hostGlue() {
    static HostGlue standIn;
    return gGlue != nullptr ? *gGlue : standIn;
}

void setHostGlue(HostGlue* glue) {
    gGlue = glue;
}

} // namespace qx
