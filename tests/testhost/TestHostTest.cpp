// The test host's own checks, driven by small entry points written here: scripted progress and abort, calls made
// from inside a progress callback, handles left locked, handles it never made, and keyframed parameter values.
#include "testhost/TestHost.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

std::function<PF_Err(PF_InData*, PF_OutData*)> gBody;

PF_Err scriptedEntry(PF_Cmd, PF_InData* in, PF_OutData* out, PF_ParamDef*[], PF_LayerDef*, void*) {
    return gBody(in, out);
}

TEST(TestHostTest, ProgressAndAbortAnswerAsScripted) {
    qxhost::TestHost host(&scriptedEntry);
    host.progressFailAt = 3;
    host.progressAnswer = 1234;
    host.abortFailAt = 2;
    host.abortAnswer = PF_Interrupt_CANCEL;
    std::vector<PF_Err> progress, abort;
    gBody = [&](PF_InData* in, PF_OutData*) {
        for (int i = 0; i < 4; ++i) progress.push_back(in->inter.progress(in->effect_ref, i, 4));
        for (int i = 0; i < 3; ++i) abort.push_back(in->inter.abort(in->effect_ref));
        return PF_Err_NONE;
    };
    ASSERT_EQ(host.call(PF_Cmd_RENDER), PF_Err_NONE);
    EXPECT_EQ(progress, (std::vector<PF_Err>{0, 0, 1234, 1234}));
    EXPECT_EQ(abort, (std::vector<PF_Err>{0, PF_Interrupt_CANCEL, PF_Interrupt_CANCEL}));
    EXPECT_EQ(host.progressCalls(), 4);
    EXPECT_EQ(host.abortCalls(), 3);
}

TEST(TestHostTest, ACallFromInsideProgressIsMadeAndLocksAreCheckedOnlyAfterTheOuterCall) {
    qxhost::TestHost host(&scriptedEntry);
    int depth = 0;
    int nestedCalls = 0;
    host.onProgress = [&] {
        if (depth == 1) {
            ++nestedCalls;
            host.call(PF_Cmd_RENDER);
        }
    };
    gBody = [&](PF_InData* in, PF_OutData*) {
        ++depth;
        PF_Handle h = in->utils->host_new_handle(16);
        in->utils->host_lock_handle(h);
        if (depth == 1) in->inter.progress(in->effect_ref, 0, 1);
        in->utils->host_unlock_handle(h);
        in->utils->host_dispose_handle(h);
        --depth;
        return PF_Err_NONE;
    };
    ASSERT_EQ(host.call(PF_Cmd_RENDER), PF_Err_NONE);
    EXPECT_EQ(nestedCalls, 1);
    EXPECT_TRUE(host.lockLeaks().empty());
}

TEST(TestHostTest, HandlesLeftLockedAndUnknownHandlesAreReported) {
    qxhost::TestHost host(&scriptedEntry);
    PF_Handle kept = nullptr;
    gBody = [&](PF_InData* in, PF_OutData*) {
        kept = in->utils->host_new_handle(8);
        in->utils->host_lock_handle(kept);
        in->utils->host_lock_handle(reinterpret_cast<PF_Handle>(uintptr_t{0x10}));
        in->utils->host_unlock_handle(reinterpret_cast<PF_Handle>(uintptr_t{0x10}));
        return PF_Err_NONE;
    };
    ASSERT_EQ(host.call(PF_Cmd_RENDER), PF_Err_NONE);
    ASSERT_EQ(host.lockLeaks().size(), 1u);
    EXPECT_EQ(host.lockLeaks()[0], "selector 11 left 1 handle(s) locked");
    EXPECT_EQ(host.heap().misuse().size(), 2u);
    EXPECT_EQ(host.heap().count(qxhost::HandleHeap::Op::Lock), 2);
    host.heap().unlock(kept);
    host.heap().dispose(kept);
}

TEST(TestHostTest, ResizedHandlesKeepTheirIdentityAndBytes) {
    qxhost::HandleHeap heap;
    PF_Handle h = heap.makeHandle({1, 2, 3});
    PF_Handle same = h;
    ASSERT_EQ(heap.resize(5, &same), PF_Err_NONE);
    EXPECT_EQ(same, h);
    EXPECT_EQ(heap.bytes(h), (std::vector<uint8_t>{1, 2, 3, 0, 0}));
    heap.refuseNew(true, 100);
    EXPECT_EQ(heap.newHandle(100), nullptr);
    EXPECT_NE(heap.newHandle(99), nullptr);
    EXPECT_EQ(heap.resize(100, &same), PF_Err_OUT_OF_MEMORY);
}

TEST(TestHostTest, ParameterValuesFollowTheirKeyframes) {
    qxhost::TestHost host(&scriptedEntry);
    gBody = [&](PF_InData* in, PF_OutData*) {
        PF_ParamDef def{};
        def.param_type = PF_Param_FIX_SLIDER;
        def.u.fd.value = 7;
        return in->inter.add_param(in->effect_ref, -1, &def);
    };
    ASSERT_EQ(host.call(PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
    PF_ParamDef at10 = host.paramAt(1, 0);
    at10.u.fd.value = 10;
    host.setParamAt(1, 10, at10);
    EXPECT_EQ(host.paramAt(1, 0).u.fd.value, 7);
    EXPECT_EQ(host.paramAt(1, 9).u.fd.value, 7);
    EXPECT_EQ(host.paramAt(1, 10).u.fd.value, 10);
    EXPECT_EQ(host.paramAt(1, 500).u.fd.value, 10);
}

} // namespace
