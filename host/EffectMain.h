// The host's entry point. effectMain is what the module exports as `main`: it turns away calls that arrive while
// another is under way, locks the instance's sequence record (which makes its application current), runs the
// selector, and turns every exception into a host code with the message the host shows.
//
//     PF_Err err = effectMain(PF_Cmd_GLOBAL_SETUP, &in, &out, params, &output, nullptr);
#pragma once

#include "platform/effectsdk/EffectSdk.h"

namespace qx {

PF_Err effectMain(PF_Cmd cmd, PF_InData* inData, PF_OutData* outData, PF_ParamDef* params[], PF_LayerDef* output,
                  void* extra);

// What global setup answers; the property list carries the same values.
constexpr uint32_t kEffectVersion = 0x00100000;
constexpr int32_t kGlobalOutFlags =
    PF_OutFlag_SEND_UPDATE_PARAMS_UI | PF_OutFlag_CUSTOM_UI | PF_OutFlag_PIX_INDEPENDENT | PF_OutFlag_I_DO_DIALOG |
    PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING | PF_OutFlag_NON_PARAM_VARY | PF_OutFlag_KEEP_RESOURCE_OPEN;
constexpr int32_t kGlobalOutFlags2 =
    PF_OutFlag2_SUPPORTS_QUERY_DYNAMIC_FLAGS | PF_OutFlag2_I_USE_3D_CAMERA | PF_OutFlag2_I_USE_3D_LIGHTS;
// The render asks the host for a block this large first, and gives up with an out-of-memory code when it cannot
// have it: a frame needs at least that much working room.
constexpr int32_t kRenderMemoryProbe = 200000;
// The about box's text.
constexpr const char* kAboutText = "3D Quendrix";

[[nodiscard]] PF_Err queryDynamicFlags(PF_InData* inData, PF_OutData* outData);

// A setting the host hands the whole module as platform data (PF_PlatData_X_DISPLAY, PF_PlatData_RENDER_THREADS),
// or null when it has none. The text is the host's, valid until the call returns.
const char* hostSettingText(PF_InData* inData, int32_t which);

// Loads what the module needs before its first call: the scene model's member classes, the built-in images and
// the edge library, then the renderer's ports (image cache, render views), the key state and the render glue.
// Runs once; later calls do nothing.
void moduleStartup();

} // namespace qx
