// TestHost: the core of the host program that stands in for the compositing application. It loads the effect
// module (or takes an entry point directly), and drives instances through their life: global setup, parameter
// setup, sequence setup, renders and events, flatten and re-setup, set-down. It holds the memory handles, the
// declared parameters with their values per time, the suites, a scripted progress and abort, and a small input
// and output layer.
//
// Every call gets a fresh input record that is filled with a poison pattern and freed when the entry point
// returns, so a use of it after the call shows under AddressSanitizer; after every call the host checks that every
// handle is unlocked again.
//
//     std::string error;
//     auto host = qxhost::TestHost::load("QuendAEPro.aex", error);
//     host->call(PF_Cmd_GLOBAL_SETUP);
//     qxhost::Instance a;
//     host->call(PF_Cmd_SEQUENCE_SETUP, a);
#pragma once

#include "platform/effectsdk/EffectSdk.h"
#include "testhost/HandleHeap.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qxhost {

// One effect instance as the host keeps it: its sequence data.
struct Instance {
    PF_Handle sequence = nullptr;
};

// A pixel world the host owns (ARGB, top row first).
struct World {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<PF_Pixel> pixels;
    PF_LayerDef def{};
    void resize(int32_t w, int32_t h);
};

class TestHost {
public:
    explicit TestHost(PF_EntryPoint entry);
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // Opens the module and finds its exported entry; null with the reason in error.
    static std::unique_ptr<TestHost> load(const std::string& path, std::string& error);

    // Calls the entry point. Instance-less calls pass no sequence data.
    PF_Err call(PF_Cmd cmd, void* extra = nullptr);
    PF_Err call(PF_Cmd cmd, Instance& instance, void* extra = nullptr);
    const PF_OutData& out() const { return out_; }

    // ---- Host state the next call sees
    PF_SpecVersion version{13, 0};
    int32_t currentTime = 0;
    int32_t timeStep = 1;
    int32_t totalTime = 30;
    uint32_t timeScale = 30;
    int32_t width = 320;
    int32_t height = 240;
    int32_t quality = PF_Quality_HI;
    World input;
    World output;

    HandleHeap& heap() { return heap_; }

    // The host's settings for the whole module, handed over as platform data asked with no window: the X display its
    // windows are on (PF_PlatData_X_DISPLAY; the effect shows its own there) and the render thread limit as the
    // person wrote it (PF_PlatData_RENDER_THREADS), and a message for the person that the effect shows at the start of
    // its next dialog or panel event (PF_PlatData_HOST_REPORT). Empty: the host has no such setting and refuses.
    std::string display;
    std::string renderThreads;
    std::string report;

    // The platform drawing data of a window the host gives the effect (the device context of its custom interface's
    // window, or its pixels as a PF_HostSurface, for the window reference an event carries). Unset: the host has no
    // such window and refuses.
    std::function<PF_Err(void* windowRef, int32_t which, void* data)> platformData;

    // ---- Parameters: the definitions declared at add_param become the host's list (index 0 is the input layer)
    const std::vector<PF_ParamDef>& params() const { return params_; }
    // The value a parameter has from time on (a keyframe); checkouts and calls at later times see it.
    void setParamAt(int32_t index, int32_t time, const PF_ParamDef& value);
    // The parameter as a call at time sees it.
    PF_ParamDef paramAt(int32_t index, int32_t time) const;
    // A checkbox or popup value from time 0 on.
    void setParamValue(int32_t index, int32_t value);
    // The layer a layer parameter points at (null: none); checkouts of it hand out its world.
    void setLayer(int32_t index, World* layer) { layers_[index] = layer; }
    bool uiRegistered() const { return uiRegistered_; }
    PF_CustomUIInfo uiInfo() const { return uiInfo_; }
    int32_t checkouts() const { return checkouts_; }
    int32_t checkins() const { return checkins_; }
    // Refuse add_param after this many (-1: never).
    int32_t failAddParamAfter = -1;

    // ---- Suites
    // Makes name (at version) available with this function table.
    void provideSuite(const std::string& name, int32_t version, const void* table);
    int32_t acquired(const std::string& name) const;
    int32_t released(const std::string& name) const;
    // Suites acquired and not yet released, over all names.
    int32_t suitesHeld() const;
    bool offerBasicSuite = true;
    // The parameter-interface updates the effect pushed (index and definition), through the host's own
    // "PF Param Utils Suite" that every host offers.
    struct ParamUIUpdate {
        int32_t index;
        PF_ParamDef def;
    };
    const std::vector<ParamUIUpdate>& paramUIUpdates() const { return paramUIUpdates_; }

    // ---- Progress and abort: progress answers progressAnswer from its call number progressFailAt on (1-based;
    // 0 never); abort answers abortAnswer from its call abortFailAt on. onProgress runs inside each progress call.
    int32_t progressFailAt = 0;
    PF_Err progressAnswer = 0;
    int32_t abortFailAt = 0;
    PF_Err abortAnswer = 0;
    std::function<void()> onProgress;
    int32_t progressCalls() const { return progressCalls_; }
    // The last (current, total) the effect reported through progress.
    int32_t lastProgressCurrent() const { return lastProgress_[0]; }
    int32_t lastProgressTotal() const { return lastProgress_[1]; }
    int32_t abortCalls() const { return abortCalls_; }

    // ---- Checks after each call
    // Handles left locked after a call, with the call's selector.
    const std::vector<std::string>& lockLeaks() const { return lockLeaks_; }
    // Strings copied through the host's string-copy callback.
    int32_t stringCopies() const { return stringCopies_; }

private:
    struct Callbacks;
    friend struct Callbacks;

    PF_EntryPoint entry_;
    void* module_ = nullptr;
    HandleHeap heap_;
    PF_OutData out_{};
    std::vector<PF_ParamDef> params_;
    std::map<int32_t, std::map<int32_t, PF_ParamDef>> keys_;
    std::map<int32_t, World*> layers_;
    bool uiRegistered_ = false;
    PF_CustomUIInfo uiInfo_{};
    int32_t checkouts_ = 0;
    int32_t checkins_ = 0;
    int32_t addParamCalls_ = 0;
    std::map<std::string, std::pair<int32_t, const void*>> suites_;
    std::vector<ParamUIUpdate> paramUIUpdates_;
    PF_ParamUtilsSuite1 paramUtils_{};
    std::map<std::string, int32_t> acquired_, released_;
    int32_t progressCalls_ = 0;
    int32_t lastProgress_[2] = {0, 0};
    int32_t abortCalls_ = 0;
    std::vector<std::string> lockLeaks_;
    int32_t stringCopies_ = 0;
    PF_UtilCallbacks utils_{};
    SPBasicSuite basic_{};
};

} // namespace qxhost
