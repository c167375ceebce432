// The effect module's one exported function. The host finds it by the name the property list gives, "main"; the
// body has its own name so that nothing clashes with a program's main, and everything else of the module stays
// hidden (the link keeps only this symbol and binds the module's calls to itself).
#include "bins/app/ModuleSetupSide.h"
#include "host/EffectMain.h"
#include "platform/x11/X11Presenter.h"
#include "scene/core/Diagnostics.h"

#include <string>

extern "C" __attribute__((visibility("default"))) PF_Err quendEffectEntry(PF_Cmd cmd, PF_InData* in_data,
                                                                          PF_OutData* out_data, PF_ParamDef* params[],
                                                                          PF_LayerDef* output,
                                                                          void* extra) __asm__("main");

namespace {

// A host that shows its windows on an X display has the module's windows shown there too, from global setup on;
// under any other host they stay headless. The one who reads what goes wrong is the person at that display.
void showWindowsOnHostDisplay(PF_InData* in_data) {
    const char* display = qx::hostSettingText(in_data, PF_PlatData_X_DISPLAY);
    if (display == nullptr || *display == '\0' || win32::presenterRunning()) return;
    win32::PresenterOptions options;
    options.display = display;
    options.report = [](const std::string& message) { qx::diagErr("%s\n", message.c_str()); };
    std::string error;
    if (!win32::startPresenter(options, &error)) options.report(error + "; the desktop stays headless");
}

} // namespace

PF_Err quendEffectEntry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                        PF_LayerDef* output, void* extra) {
    qx::moduleStartup();
    qx::installModuleSetupSide();
    if (cmd == PF_Cmd_GLOBAL_SETUP) showWindowsOnHostDisplay(in_data);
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
