// The effect module's one exported function. The host finds it by the name the property list gives, "main"; the
// body has its own name so that nothing clashes with a program's main, and everything else of the module stays
// hidden (the link keeps only this symbol and binds the module's calls to itself).
#include "bins/app/ModuleSetupSide.h"
#include "host/EffectMain.h"

extern "C" __attribute__((visibility("default"))) PF_Err quendEffectEntry(PF_Cmd cmd, PF_InData* in_data,
                                                                          PF_OutData* out_data, PF_ParamDef* params[],
                                                                          PF_LayerDef* output,
                                                                          void* extra) __asm__("main");

PF_Err quendEffectEntry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                        PF_LayerDef* output, void* extra) {
    qx::moduleStartup();
    qx::installModuleSetupSide();
    return qx::effectMain(cmd, in_data, out_data, params, output, extra);
}

namespace {

// Loading the module makes what every instance shares: the shape classes, the built-in images, the edge library;
// and the applications it makes get their interface texts, preferences, Set-Up window with its pages, panel and bins
// from the Set-Up side.
struct ModuleLoad {
    ModuleLoad() {
        qx::moduleStartup();
        qx::installModuleSetupSide();
    }
};
const ModuleLoad gLoad;

} // namespace
