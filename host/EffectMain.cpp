#include "host/EffectMain.h"

#include "host/Application.h"
#include "host/ApplicationServices.h"
#include "host/EffectParams.h"
#include "host/HostCallState.h"
#include "host/HostGlue.h"
#include "host/HostMemory.h"
#include "host/ParamSync.h"
#include "host/RenderGlue.h"
#include "host/SequenceData.h"
#include "host/SequenceLock.h"
#include "platform/win32/Constants.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Presenter.h"
#include "platform/win32/User.h"
#include "render/control/RenderControl.h"
#include "render/frontend/RenderView.h"
#include "render/software/TileWorkers.h"
#include "scene/core/SystemErrors.h"
#include "scene/doc/DefaultScene.h"
#include "scene/platform/ModulePath.h"
#include "scene/platform/WaitCursor.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/ports/UiServices.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/project/QuendSceneManager.h"
#include "shapes/ShapeClasses.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <new>

namespace qx {

namespace {

void setMessage(PF_OutData* outData, const char* text) {
    if (outData == nullptr) return;
    std::snprintf(outData->return_msg, sizeof outData->return_msg, "%s", text);
    outData->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
}

// On screen where a message box can still be shown; a test's strict script is not asked for one it did not expect.
void showWindowFailure(const std::string& text) {
    if (win32::driver::strictModals()) return;
    try {
        win32::MessageBoxA(nullptr, text.c_str(), nullptr, win32::MB_OK);
    } catch (const win32::driver::ScriptFailure&) {
        // No display to show it on: the host's message carries it.
    }
}

// A call that arrives while another is under way (from inside the Set-Up window's modal loop, or a host callback)
// is not run. A render is answered as cancelled so the host keeps no frame from it; a sequence operation as not
// done, so the host never stores a record it did not get; anything else is ignored.
PF_Err refusedReentrantCall(PF_Cmd cmd) {
    switch (cmd) {
    case PF_Cmd_RENDER:
        return PF_Interrupt_CANCEL;
    case PF_Cmd_SEQUENCE_SETUP:
    case PF_Cmd_SEQUENCE_RESETUP:
    case PF_Cmd_SEQUENCE_FLATTEN:
    case PF_Cmd_SEQUENCE_SETDOWN:
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    default:
        return PF_Err_NONE;
    }
}

void globalSetup(PF_InData* inData, PF_OutData* outData, HostCallState& state) {
    outData->my_version = kEffectVersion;
    outData->out_flags = kGlobalOutFlags;
    if (state.isNewHost) outData->out_flags2 = kGlobalOutFlags2;
    fillParamNames(inData);
    // The software renderer's threads: the host's setting limits them (none, 0 or not a number: every core).
    setRenderThreadLimit(parseRenderThreadLimit(hostSettingText(inData, PF_PlatData_RENDER_THREADS)));
    state.errorCode = 0;
}

void sequenceSetupCall(PF_InData* inData, PF_OutData* outData, SequenceLock& lock, HostCallState& state) {
    state.errorCode = sequenceSetup(inData, outData, true);
    if (state.errorCode != PF_Err_NONE) return;
    // A record the host still passed in is replaced by the new one.
    disposeSequenceHandle(lock);
    lock.reset(outData->sequence_data);
    state.sequence = lock.data();
}

// The host's message for the person (a project it could not write), shown before the call's own work: a host
// without a window layer of its own has the effect show it at the display.
void showHostReport(PF_InData* inData) {
    const char* text = hostSettingText(inData, PF_PlatData_HOST_REPORT);
    if (text == nullptr || *text == '\0') return;
    try {
        uiServices().showMessageBox(text);
    } catch (const win32::driver::ScriptFailure&) {
        // No display to show it on: the host has said it in its own way. A test's strict script hears of it.
        if (win32::driver::strictModals()) throw;
    }
}

// A dialog the person ended with Ok made what the host is to keep: the host is told so.
void reportRunEndedWithOk(PF_OutData* outData, SequenceRecord& record) {
    if (outData != nullptr && record.application != nullptr && record.application->takeRunEndedWithOk())
        outData->out_flags |= PF_OutFlag_FORCE_RERENDER;
}

void doDialog(SequenceRecord& record) {
    EffectApplication* application = record.application;
    if (application == nullptr) return;
    RenderViewPort* view = application->sceneManager() ? &application->sceneManager()->renderView() : nullptr;
    const bool wireframe = view != nullptr && view->drawState.lightingMode == 0;
    // The window's answer is its edits, already in the scene; only the draw mode is compared below.
    (void)application->run();
    if (view != nullptr && (view->drawState.lightingMode == 0) != wireframe)
        view->drawState.lightingMode = wireframe ? 0 : 2;
    applicationServices().refreshPanel(*application);
}

void render(PF_InData* inData, PF_OutData* outData, PF_ParamDef* params[], PF_LayerDef* output, SequenceRecord& record,
            HostCallState& state) {
    HostMemory& memory = hostMemory();
    PF_Handle probe = memory.newHandle(kRenderMemoryProbe);
    if (probe == nullptr) {
        state.errorCode = PF_Err_OUT_OF_MEMORY;
        return;
    }
    memory.dispose(probe);
    if (record.firstRenderDone == 0) {
        record.firstRenderDone = 1;
        updateCameraParamUI(inData, params);
        updateLightParamUI(inData, params);
    }
    paramsToScene(inData, outData, params, output, true);
    record.lastSyncTime = inData->current_time;
    state.errorCode = hostGlue().renderFrame(inData, outData, params, output);
    if (!state.uiJustUpdated) outData->out_flags = PF_OutFlag_REFRESH_UI;
    state.uiJustUpdated = false;
}

void runSelector(PF_Cmd cmd, PF_InData* inData, PF_OutData* outData, PF_ParamDef* params[], PF_LayerDef* output,
                 void* extra, SequenceLock& lock, HostCallState& state) {
    SequenceRecord* record = lock.record();
    if (lock.forged()) {
        // Bytes tagged "LIVE" that this process never made: nothing is read from them. Set-down may still free
        // the handle; a resetup refuses it below as neither live nor flattened.
        if (cmd != PF_Cmd_SEQUENCE_SETDOWN && cmd != PF_Cmd_SEQUENCE_RESETUP && cmd != PF_Cmd_SEQUENCE_SETUP) {
            state.errorCode = PF_Err_INTERNAL_STRUCT_DAMAGED;
            return;
        }
    }
    switch (cmd) {
    case PF_Cmd_ABOUT:
        if (outData != nullptr) std::snprintf(outData->return_msg, sizeof outData->return_msg, "%s", kAboutText);
        break;
    case PF_Cmd_GLOBAL_SETUP:
        globalSetup(inData, outData, state);
        break;
    case PF_Cmd_GLOBAL_SETDOWN:
        disposeAllKeptRecords();
        state.errorCode = 0;
        break;
    case PF_Cmd_PARAMS_SETUP:
        state.errorCode = paramsSetup(inData, outData);
        break;
    case PF_Cmd_SEQUENCE_SETUP:
        sequenceSetupCall(inData, outData, lock, state);
        break;
    case PF_Cmd_SEQUENCE_RESETUP:
        state.errorCode = sequenceResetup(inData, outData, lock);
        break;
    case PF_Cmd_SEQUENCE_FLATTEN:
        state.errorCode = sequenceFlatten(inData, outData, lock);
        break;
    case PF_Cmd_SEQUENCE_SETDOWN:
        sequenceSetdown(inData, outData, lock);
        break;
    case PF_Cmd_DO_DIALOG:
        if (record != nullptr) {
            showHostReport(inData);
            doDialog(*record);
            reportRunEndedWithOk(outData, *record);
        }
        state.errorCode = 0;
        break;
    case PF_Cmd_RENDER:
        if (record != nullptr) render(inData, outData, params, output, *record, state);
        break;
    case PF_Cmd_USER_CHANGED_PARAM:
        if (record != nullptr && extra != nullptr)
            record->changedParam = static_cast<PF_UserChangedParamExtra*>(extra)->param_index;
        break;
    case PF_Cmd_UPDATE_PARAMS_UI:
        if (record != nullptr && record->changedParam != 0) {
            if (!state.panelTracking) {
                const int32_t position = ParamLayout::forHost(inData).position(record->changedParam);
                state.errorCode = updateParamsUI(inData, outData, params, output, position);
            }
            record->changedParam = 0;
            state.uiJustUpdated = true;
        }
        break;
    case PF_Cmd_EVENT:
        if (record != nullptr && extra != nullptr) {
            auto* event = static_cast<PF_EventExtra*>(extra);
            if (event->e_type == PF_Event_DRAW || record->lastSyncTime != inData->current_time) {
                paramsToScene(inData, outData, params, output, false);
                record->lastSyncTime = inData->current_time;
            }
            showHostReport(inData);
            state.panelTracking = event->e_type == PF_Event_DO_CLICK || event->e_type == PF_Event_DRAG;
            state.errorCode = hostGlue().handlePanelEvent(inData, outData, params, output, event);
            reportRunEndedWithOk(outData, *record);
        }
        break;
    case PF_Cmd_QUERY_DYNAMIC_FLAGS:
        if (state.isNewHost) state.errorCode = queryDynamicFlags(inData, outData);
        break;
    default:
        break;
    }
}

// Escape and Caps Lock as the window layer's asynchronous key state reports them: held at the moment asked.
class WindowKeyState final : public RenderKeyState {
public:
    bool isKeyDown(int32_t virtualKey) override { return (win32::GetAsyncKeyState(virtualKey) & 0x8000) != 0; }
};

// The busy cursor of long operations as the window layer's mouse pointer: the module's cursor frames, then the arrow.
class WindowCursor final : public CursorSink {
public:
    void showCursor(int32_t resourceId) override {
        win32::SetCursor(win32::LoadCursorA(static_cast<win32::HINSTANCE>(moduleHandle()),
                                            win32::MAKEINTRESOURCEA(static_cast<uintptr_t>(resourceId))));
    }
    void showArrow() override { win32::SetCursor(win32::LoadCursorA(nullptr, win32::IDC_ARROW)); }
};

} // namespace

PF_Err queryDynamicFlags(PF_InData* inData, PF_OutData* outData) {
    static const struct {
        int32_t position;
        int32_t flag;
    } kSwitches[] = {{ParamPos::kUseCompCamera, PF_OutFlag2_I_USE_3D_CAMERA},
                     {ParamPos::kUseCompLights, PF_OutFlag2_I_USE_3D_LIGHTS}};
    const ParamLayout layout = ParamLayout::forHost(inData);
    PF_Err result = PF_Err_NONE;
    for (const auto& s : kSwitches) {
        PF_ParamDef def;
        std::memset(&def, 0, sizeof def);
        const int32_t index = layout.index(s.position);
        if (index < 0 || inData->inter.checkout_param == nullptr || inData->inter.checkin_param == nullptr)
            return PF_Err_INVALID_CALLBACK;
        const PF_Err out = inData->inter.checkout_param(inData->effect_ref, index, inData->current_time,
                                                        inData->time_step, inData->time_scale, &def);
        if (out == PF_Err_NONE) {
            if (def.u.bd.value != 0)
                outData->out_flags2 |= s.flag;
            else
                outData->out_flags2 &= ~s.flag;
        }
        result = inData->inter.checkin_param(inData->effect_ref, &def);
    }
    return result;
}

const char* hostSettingText(PF_InData* inData, int32_t which) {
    if (inData == nullptr || inData->utils == nullptr || inData->utils->get_platform_data == nullptr) return nullptr;
    const char* text = nullptr;
    if (inData->utils->get_platform_data(inData->effect_ref, nullptr, which, &text) != PF_Err_NONE) return nullptr;
    return text;
}

void moduleStartup() {
    static bool done = false;
    if (done) return;
    done = true;
    registerShapeClasses();
    // Both are made from the program's own texts (the edge library first, inside), whose reading a test holds; a
    // start-up that failed them would draw without backdrops or library edges, nothing a host could act on.
    (void)createBuiltinImages();
    // The image cache and the render views come before the glue, which renders through them.
    installRenderPorts();
    static WindowKeyState keys;
    setWindowKeyState(&keys);
    static WindowCursor cursor;
    setCursorSink(&cursor);
    setHostGlue(&renderGlue());
}

PF_Err effectMain(PF_Cmd cmd, PF_InData* inData, PF_OutData* outData, PF_ParamDef* params[], PF_LayerDef* output,
                  void* extra) {
    HostCallState& state = hostCallState();
    // The outer call's pending code and state are left alone.
    if (state.busy) return refusedReentrantCall(cmd);
    state.errorCode = 0;
    state.inData = inData;
    state.isNewHost = isNewHostVersion(inData);
    {
        SequenceLock lock(inData != nullptr ? inData->sequence_data : nullptr);
        state.sequence = lock.data();
        state.busy = true;
        try {
            if (cmd >= 0 && cmd < PF_Cmd_COUNT && (inData != nullptr || cmd == PF_Cmd_ABOUT)) {
                runSelector(cmd, inData, outData, params, output, extra, lock, state);
            }
        } catch (const eBaseError& e) {
            // An image-layout error is an internal fault of the system, not a shortage of memory.
            char text[128];
            formatInternalError(text, sizeof text, e.code);
            setMessage(outData, text);
            state.errorCode = PF_Err_INTERNAL_STRUCT_DAMAGED;
        } catch (const eQuendError& e) {
            char text[128];
            formatInternalError(text, sizeof text, e.code);
            setMessage(outData, text);
            state.errorCode = PF_Err_INTERNAL_STRUCT_DAMAGED;
        } catch (const win32::driver::ScriptFailure& e) {
            // A menu or dialog of the panel the window layer could not run: the person is told what happened, never
            // that memory ran out.
            const std::string text = windowFailureText(e);
            showWindowFailure(text);
            setMessage(outData, text.c_str());
            state.errorCode = PF_Err_INTERNAL_STRUCT_DAMAGED;
        } catch (...) {
            if (state.errorCode == 0) {
                setMessage(outData, kOutOfMemoryText);
                state.errorCode = PF_Err_OUT_OF_MEMORY;
            } else {
                setMessage(outData, kHostErrorText);
            }
        }
        state.busy = false;
        state.sequence = nullptr;
    }
    // Nothing of this call's records is used after it: the host may reuse them.
    state.inData = nullptr;
    // The module's windows on a display change only while a loop of ours waits; a window this call closed (a Set-Up
    // run that ended) must not stay on the screen until the next call does.
    win32::presentWindows();
    return state.errorCode;
}

} // namespace qx
