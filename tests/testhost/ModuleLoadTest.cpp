// The built module loaded through the test host, as the compositing application loads it: every selector of an
// instance's life, the records it hands back, and no handle left locked or alive at the end.
#include "testhost/TestHost.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Loads the built module through the test host and drives one instance from global set-up to
// global set-down, with two smaller checks on loading itself. The order matters: global and
// parameter set-up come before the sequence set-up, and flatten, resetup and the two set-downs
// close the run. The instance's sequence handle carries its state from call to call, its record
// tagged LIVE in use and FLAT once flattened. A failed load is recorded here but still returns
// null, so callers must stop on null themselves.
std::unique_ptr<qxhost::TestHost> loadModule() {
    std::string error;
    auto host = qxhost::TestHost::load(QX_MODULE_PATH, error);
    EXPECT_NE(host, nullptr) << error;
    return host;
}

// Looks names up through the module's own handle, plain C names and mangled C++ ones alike, so an
// internal symbol that becomes visible is reported by name.
TEST(ModuleLoadTest, ExportsOnlyTheEntryPoint) {
    void* module = dlopen(QX_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_NE(dlsym(module, "main"), nullptr);
    for (const char* hidden :
         {"effectMain", "_ZN2qx10effectMainE6PF_CmdP9PF_InDataP10PF_OutDataPP11PF_ParamDefP11PF_LayerDefPv",
          "quendEffectEntry", "_ZN2qx13moduleStartupEv"}) {
        EXPECT_EQ(dlsym(module, hidden), nullptr) << hidden;
    }
    // Left loaded: the module keeps its process-wide state until the process ends.
}

TEST(ModuleLoadTest, MissingModuleIsAClearError) {
    std::string error;
    EXPECT_EQ(qxhost::TestHost::load("/nonexistent/QuendAEPro.aex", error), nullptr);
    EXPECT_NE(error.find("cannot load /nonexistent/QuendAEPro.aex"), std::string::npos) << error;
}

TEST(ModuleLoadTest, AnInstanceLivesThroughEverySelector) {
    auto host = loadModule();
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->call(PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    EXPECT_EQ(host->out().my_version, 0x00100000u);
    EXPECT_EQ(host->out().out_flags, 0x04008435);
    EXPECT_EQ(host->out().out_flags2, 7);
    ASSERT_EQ(host->call(PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
    // The count the module reports and the list the host collected are two separate results that
    // must agree.
    EXPECT_EQ(host->out().num_params, 125);
    EXPECT_EQ(host->params().size(), 125u);

    qxhost::Instance a;
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_SETUP, a), PF_Err_NONE);
    ASSERT_NE(a.sequence, nullptr);
    std::vector<uint8_t> live = host->heap().bytes(a.sequence);
    ASSERT_GE(live.size(), 4u);
    EXPECT_EQ(std::memcmp(live.data(), "LIVE", 4), 0);

    PF_UserChangedParamExtra changed{12};
    PF_EventExtra draw{};
    draw.e_type = PF_Event_DRAW;
    EXPECT_EQ(host->call(PF_Cmd_ABOUT, a), PF_Err_NONE);
    EXPECT_EQ(host->call(PF_Cmd_FRAME_SETUP, a), PF_Err_NONE);
    EXPECT_EQ(host->call(PF_Cmd_RENDER, a), PF_Err_NONE);
    EXPECT_EQ(host->call(PF_Cmd_FRAME_SETDOWN, a), PF_Err_NONE);
    EXPECT_EQ(host->call(PF_Cmd_USER_CHANGED_PARAM, a, &changed), PF_Err_NONE);
    EXPECT_EQ(host->call(PF_Cmd_UPDATE_PARAMS_UI, a), PF_Err_NONE);
    EXPECT_EQ(host->call(PF_Cmd_EVENT, a, &draw), PF_Err_NONE);
    EXPECT_EQ(host->call(PF_Cmd_QUERY_DYNAMIC_FLAGS, a), PF_Err_NONE);
    EXPECT_EQ(host->call(PF_Cmd_DO_DIALOG, a), PF_Err_NONE);

    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_FLATTEN, a), PF_Err_NONE);
    const std::vector<uint8_t> flat = host->heap().bytes(a.sequence);
    ASSERT_GE(flat.size(), 8u);
    EXPECT_EQ(std::memcmp(flat.data(), "FLAT", 4), 0);
    // Bytes 4 to 7 hold the size of the whole record, lowest byte first, header and closing byte
    // included: 19 characters of text give 8 + 19 + 1 = 28. The cast keeps a top byte of 128 or
    // more out of an int's sign bit.
    const uint32_t size = flat[4] | flat[5] << 8 | flat[6] << 16 | uint32_t(flat[7]) << 24;
    EXPECT_EQ(size, flat.size());
    // The text lies between the 8-byte header and the record's last byte, which is left out here.
    const std::string text(flat.begin() + 8, flat.end() - 1);
    EXPECT_NE(text.find("**EndOfStream**\n"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);

    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_RESETUP, a), PF_Err_NONE);
    live = host->heap().bytes(a.sequence);
    EXPECT_EQ(std::memcmp(live.data(), "LIVE", 4), 0);

    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, a), PF_Err_NONE);
    EXPECT_EQ(a.sequence, nullptr);
    ASSERT_EQ(host->call(PF_Cmd_GLOBAL_SETDOWN), PF_Err_NONE);
    // Counted only after both set-downs, so a handle kept by the instance or by the module's
    // global state would show.
    EXPECT_EQ(host->heap().liveCount(), 0);
    EXPECT_TRUE(host->lockLeaks().empty());
    EXPECT_TRUE(host->heap().misuse().empty());
}

} // namespace
