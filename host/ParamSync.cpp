#include "host/ParamSync.h"

namespace qx {

PF_Err paramsToScene(PF_InData*, PF_OutData*, PF_ParamDef*[], PF_LayerDef*, bool) {
    return PF_Err_NONE;
}

PF_Err updateParamsUI(PF_InData*, PF_OutData*, PF_ParamDef*[], PF_LayerDef*, int32_t) {
    return PF_Err_NONE;
}

void sceneToParams(PF_InData*, PF_ParamDef*[], int32_t) {}
void updateCameraParamUI(PF_InData*, PF_ParamDef*[]) {}
void updateLightParamUI(PF_InData*, PF_ParamDef*[]) {}

} // namespace qx
