/*
 * Drives an effect module through its single entry point and plays the host towards it. call
 * builds the input record, the parameter list and the layers, enters the effect, then takes back
 * changed values and sequence data. While the effect runs, its requests come in through the
 * Callbacks functions, which find the host in gHost; call sets that pointer and puts the old one
 * back, so calls may nest. Parameter values live in two layers: the definitions declared during
 * PF_Cmd_PARAMS_SETUP, and keyframes over them that paramAt resolves by time.
 */
#include "testhost/TestHost.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace qxhost {

namespace {

// The host whose call is under way; the callbacks reach it here (everything runs on one thread).
TestHost* gHost = nullptr;

// The pattern the input record is overwritten with once the entry point returned.
constexpr uint8_t kPoison = 0xA5;

} // namespace

// Earlier contents are dropped, and every pixel starts at zero in all four channels. The buffer
// may move, so layer pointers taken before a resize no longer hold; call and checkout read the
// pointer afresh. Both factors are widened before the multiplication so that a large world does
// not overflow 32 bits.
void World::resize(int32_t w, int32_t h) {
    width = w;
    height = h;
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), PF_Pixel{0, 0, 0, 0});
}

// Static functions, because the effect's tables hold plain function pointers with no object
// attached. They are valid only while call has gHost set.
struct TestHost::Callbacks {
    static PF_Handle newHandle(uint64_t size) { return gHost->heap_.newHandle(size); }
    static void* lockHandle(PF_Handle h) { return gHost->heap_.lock(h); }
    static void unlockHandle(PF_Handle h) { gHost->heap_.unlock(h); }
    static void disposeHandle(PF_Handle h) { gHost->heap_.dispose(h); }
    static uint64_t handleSize(PF_Handle h) { return gHost->heap_.size(h); }
    static PF_Err resizeHandle(uint64_t size, PF_Handle* h) { return gHost->heap_.resize(size, h); }
    static PF_Err ansiCopy(char* dest, const char* src) {
        ++gHost->stringCopies_;
        std::strcpy(dest, src);
        return PF_Err_NONE;
    }
    static PF_Err platformData(PF_ProgPtr, void* windowRef, int32_t which, void* data) {
        if (windowRef == nullptr && (which == PF_PlatData_X_DISPLAY || which == PF_PlatData_RENDER_THREADS ||
                                     which == PF_PlatData_HOST_REPORT)) {
            // The effect receives a pointer into the host's own string, not a copy, so it holds
            // only until that setting is changed or the host goes away.
            const std::string& setting = which == PF_PlatData_X_DISPLAY       ? gHost->display
                                         : which == PF_PlatData_RENDER_THREADS ? gHost->renderThreads
                                                                               : gHost->report;
            if (setting.empty() || data == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
            *static_cast<const char**>(data) = setting.c_str();
            return PF_Err_NONE;
        }
        if (!gHost->platformData) return PF_Err_BAD_CALLBACK_PARAM;
        return gHost->platformData(windowRef, which, data);
    }

    static PF_Err addParam(PF_ProgPtr, int32_t, PF_ParamDef* def) {
        TestHost& h = *gHost;
        // With failAddParamAfter at 2, the first two declarations succeed and the third is
        // refused; 0 refuses the very first. A refused call is not counted.
        if (h.failAddParamAfter >= 0 && h.addParamCalls_ >= h.failAddParamAfter) return PF_Err_OUT_OF_MEMORY;
        ++h.addParamCalls_;
        h.params_.push_back(*def);
        return PF_Err_NONE;
    }
    static PF_Err registerUi(PF_ProgPtr, PF_CustomUIInfo* info) {
        gHost->uiRegistered_ = true;
        gHost->uiInfo_ = *info;
        return PF_Err_NONE;
    }
    static PF_Err checkout(PF_ProgPtr, int32_t index, int32_t time, int32_t, uint32_t, PF_ParamDef* def) {
        TestHost& h = *gHost;
        ++h.checkouts_;
        // The request has already been counted here, so checkouts() includes those refused for a
        // bad index.
        if (index < 0 || index >= static_cast<int32_t>(h.params_.size())) return PF_Err_INVALID_INDEX;
        *def = h.paramAt(index, time);
        auto layer = h.layers_.find(index);
        // The world set with setLayer replaces the layer fields of the stored definition; without
        // one they stay as paramAt gave them.
        if (def->param_type == PF_Param_LAYER && layer != h.layers_.end() && layer->second != nullptr) {
            World& w = *layer->second;
            def->u.ld.data = w.pixels.data();
            def->u.ld.width = w.width;
            def->u.ld.height = w.height;
            def->u.ld.rowbytes = w.width * static_cast<int32_t>(sizeof(PF_Pixel));
        }
        return PF_Err_NONE;
    }
    static PF_Err checkin(PF_ProgPtr, PF_ParamDef*) {
        ++gHost->checkins_;
        return PF_Err_NONE;
    }
    static PF_Err progress(PF_ProgPtr, int32_t current, int32_t total) {
        TestHost& h = *gHost;
        ++h.progressCalls_;
        h.lastProgress_[0] = current;
        h.lastProgress_[1] = total;
        // The hook runs before the answer is chosen, so it can still change progressFailAt or
        // progressAnswer for this same call. With progressFailAt at 3, calls 1 and 2 answer no
        // error and call 3 onwards gives progressAnswer.
        if (h.onProgress) h.onProgress();
        return h.progressFailAt > 0 && h.progressCalls_ >= h.progressFailAt ? h.progressAnswer : PF_Err_NONE;
    }
    static PF_Err abort(PF_ProgPtr) {
        TestHost& h = *gHost;
        ++h.abortCalls_;
        return h.abortFailAt > 0 && h.abortCalls_ >= h.abortFailAt ? h.abortAnswer : PF_Err_NONE;
    }
    static int32_t acquireSuite(const char* name, int32_t version, const void** suite) {
        TestHost& h = *gHost;
        // Cleared first, so a refused request leaves a null table instead of a stale pointer. The
        // version must match exactly, and only a granted request counts as acquired.
        if (suite != nullptr) *suite = nullptr;
        auto it = h.suites_.find(name);
        if (it == h.suites_.end() || it->second.first != version) return 1;
        ++h.acquired_[name];
        if (suite != nullptr) *suite = it->second.second;
        return 0;
    }
    static PF_Err updateParamUI(PF_ProgPtr, int32_t index, const PF_ParamDef* def) {
        // The update is only recorded, as a copy; the declared parameters and their keyframes stay
        // as they are.
        gHost->paramUIUpdates_.push_back({index, *def});
        return PF_Err_NONE;
    }
    static int32_t releaseSuite(const char* name, int32_t) {
        ++gHost->released_[name];
        return 0;
    }
};

// Fills the callback tables once. They are members, so the addresses that call hands out stay
// valid as long as the host does. The parameter list starts with the input layer alone, at index
// 0.
TestHost::TestHost(PF_EntryPoint entry) : entry_(entry) {
    utils_.host_new_handle = &Callbacks::newHandle;
    utils_.host_lock_handle = &Callbacks::lockHandle;
    utils_.host_unlock_handle = &Callbacks::unlockHandle;
    utils_.host_dispose_handle = &Callbacks::disposeHandle;
    utils_.host_get_handle_size = &Callbacks::handleSize;
    utils_.host_resize_handle = &Callbacks::resizeHandle;
    utils_.ansi_strcpy = &Callbacks::ansiCopy;
    utils_.get_platform_data = &Callbacks::platformData;
    basic_.AcquireSuite = &Callbacks::acquireSuite;
    basic_.ReleaseSuite = &Callbacks::releaseSuite;
    input.resize(width, height);
    output.resize(width, height);
    params_.resize(1);
    params_[0].param_type = PF_Param_LAYER;
    paramUtils_.PF_UpdateParamUI = &Callbacks::updateParamUI;
    provideSuite("PF Param Utils Suite", 1, &paramUtils_);
}

// The module stays loaded for the life of the process, as its global flags ask (keep resource open): what it made
// for every instance (the edge library, its class tables) lives as long as it does.
TestHost::~TestHost() = default;

std::unique_ptr<TestHost> TestHost::load(const std::string& path, std::string& error) {
    // RTLD_NOW resolves the module's symbols here, so a missing function fails the load with a
    // reason instead of stopping the process in a later call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = dlerror();
        error = "cannot load " + path + ": " + (why != nullptr ? why : "unknown error");
        return nullptr;
    }
    void* symbol = dlsym(module, "main");
    if (symbol == nullptr) {
        error = path + " exports no entry point \"main\"";
        dlclose(module);
        return nullptr;
    }
    PF_EntryPoint entry = nullptr;
    // dlsym returns an object pointer; its bits are copied into the function pointer, which needs
    // both to have the same size.
    static_assert(sizeof entry == sizeof symbol);
    std::memcpy(&entry, &symbol, sizeof entry);
    auto host = std::make_unique<TestHost>(entry);
    host->module_ = module;
    return host;
}

// A second value at the same time replaces the first. The change flags are cleared so that a
// stored value never counts as freshly changed.
void TestHost::setParamAt(int32_t index, int32_t time, const PF_ParamDef& value) {
    PF_ParamDef stored = value;
    stored.uu.change_flags = 0;
    keys_[index][time] = stored;
}

PF_ParamDef TestHost::paramAt(int32_t index, int32_t time) const {
    PF_ParamDef def{};
    if (index >= 0 && index < static_cast<int32_t>(params_.size())) def = params_[static_cast<size_t>(index)];
    auto it = keys_.find(index);
    if (it != keys_.end()) {
        // upper_bound finds the first key after time, and the one before it applies. With keys at
        // 0 and 10, time 5 gives key 0 and time 10 gives key 10; a time before the first key falls
        // back to the declared definition.
        auto key = it->second.upper_bound(time);
        if (key != it->second.begin()) def = std::prev(key)->second;
    }
    def.uu.change_flags = 0;
    return def;
}

void TestHost::setParamValue(int32_t index, int32_t value) {
    // Starts from the whole definition at time 0, so that the other fields survive in the new key.
    // Later keyframes still win from their own times on.
    PF_ParamDef def = paramAt(index, 0);
    if (def.param_type == PF_Param_CHECKBOX)
        def.u.bd.value = value;
    else if (def.param_type == PF_Param_POPUP)
        def.u.pd.value = value;
    else if (def.param_type == PF_Param_FIX_SLIDER)
        def.u.fd.value = value;
    setParamAt(index, 0, def);
}

// Keeps the pointer to the table, which must outlive its use by the effect. A name holds one
// version: providing it again replaces the earlier entry.
void TestHost::provideSuite(const std::string& name, int32_t version, const void* table) {
    suites_[name] = {version, table};
}

int32_t TestHost::acquired(const std::string& name) const {
    auto it = acquired_.find(name);
    return it != acquired_.end() ? it->second : 0;
}

int32_t TestHost::released(const std::string& name) const {
    auto it = released_.find(name);
    return it != released_.end() ? it->second : 0;
}

int32_t TestHost::suitesHeld() const {
    int32_t held = 0;
    // Three acquisitions and one release of a name add 2. The sum runs over acquired names, so a
    // release of a name never acquired does not enter it.
    for (const auto& [name, n] : acquired_) held += n - released(name);
    return held;
}

PF_Err TestHost::call(PF_Cmd cmd, void* extra) {
    // Sequence data the effect returns goes into this temporary and is lost with it, so the
    // sequence selectors need the overload with an instance.
    Instance none;
    return call(cmd, none, extra);
}

// Runs one selector from start to end. Values and sequence data are taken back whatever error the
// effect returns, and before the records are poisoned, since they are read from those records.
PF_Err TestHost::call(PF_Cmd cmd, Instance& instance, void* extra) {
    TestHost* outer = gHost;
    gHost = this;
    if (cmd == PF_Cmd_PARAMS_SETUP) {
        // The list is declared anew; index 0 stays the input layer.
        params_.resize(1);
        // Keyframes are stored by index and would otherwise apply to whatever parameter is
        // declared there next.
        keys_.clear();
        addParamCalls_ = 0;
        uiRegistered_ = false;
    }

    auto* in = new PF_InData{};
    in->inter.checkout_param = &Callbacks::checkout;
    in->inter.checkin_param = &Callbacks::checkin;
    in->inter.add_param = &Callbacks::addParam;
    in->inter.abort = &Callbacks::abort;
    in->inter.progress = &Callbacks::progress;
    in->inter.register_ui = &Callbacks::registerUi;
    in->utils = &utils_;
    in->effect_ref = this;
    in->quality = quality;
    in->version = version;
    in->current_time = currentTime;
    in->time_step = timeStep;
    in->total_time = totalTime;
    in->local_time_step = timeStep;
    in->time_scale = timeScale;
    in->width = width;
    in->height = height;
    in->pixel_aspect_ratio = {1, 1};
    in->sequence_data = instance.sequence;
    in->pica_basicP = offerBasicSuite ? &basic_ : nullptr;
    in->num_params = static_cast<int32_t>(params_.size());

    out_ = PF_OutData{};
    // Preset with the current handle, so an effect that leaves the field alone keeps its sequence
    // data.
    out_.sequence_data = instance.sequence;

    // The parameters at the call's time, index 0 being the input layer.
    const size_t count = params_.size();
    // Sized by the count taken before the entry: during PF_Cmd_PARAMS_SETUP params_ grows while
    // these arrays keep their one element.
    auto* defs = new PF_ParamDef[count]{};
    auto** list = new PF_ParamDef*[count];
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) defs[i] = paramAt(static_cast<int32_t>(i), currentTime);
        list[i] = &defs[i];
    }
    defs[0].param_type = PF_Param_LAYER;
    defs[0].u.ld.data = input.pixels.data();
    defs[0].u.ld.width = input.width;
    defs[0].u.ld.height = input.height;
    defs[0].u.ld.rowbytes = input.width * static_cast<int32_t>(sizeof(PF_Pixel));
    // Rebuilt for each call, so a resize of the output between calls is picked up.
    output.def = PF_LayerDef{};
    output.def.data = output.pixels.data();
    output.def.width = output.width;
    output.def.height = output.height;
    output.def.rowbytes = output.width * static_cast<int32_t>(sizeof(PF_Pixel));
    output.def.world_flags = PF_WorldFlag_WRITEABLE;

    const PF_Err result = entry_(cmd, in, &out_, list, &output.def, extra);

    // The host takes the values the effect marked as changed.
    for (size_t i = 1; i < count; ++i) {
        // The effect worked on copies, so an unflagged edit is dropped. A flagged one becomes a
        // keyframe: changed at time 12, it applies from 12 up to the next key, and time 11 still
        // sees the old value.
        if ((defs[i].uu.change_flags & PF_ChangeFlag_CHANGED_VALUE) != 0)
            setParamAt(static_cast<int32_t>(i), currentTime, defs[i]);
    }
    // Only these selectors may replace the instance's handle; what another selector writes to the
    // output field is ignored.
    if (cmd == PF_Cmd_SEQUENCE_SETUP || cmd == PF_Cmd_SEQUENCE_RESETUP || cmd == PF_Cmd_SEQUENCE_FLATTEN ||
        cmd == PF_Cmd_SEQUENCE_SETDOWN) {
        instance.sequence = out_.sequence_data;
    }

    std::memset(static_cast<void*>(in), kPoison, sizeof *in);
    delete in;
    std::memset(static_cast<void*>(defs), kPoison, sizeof(PF_ParamDef) * count);
    delete[] defs;
    delete[] list;

    // A call made from inside another runs while the outer call still holds its locks.
    if (outer == nullptr && heap_.lockedCount() != 0) {
        char text[96];
        std::snprintf(text, sizeof text, "selector %d left %d handle(s) locked", static_cast<int>(cmd),
                      heap_.lockedCount());
        lockLeaks_.push_back(text);
    }
    // Restored last, so that an outer call's remaining callbacks reach their own host again; after
    // the outermost call it is null.
    gHost = outer;
    return result;
}

} // namespace qxhost
