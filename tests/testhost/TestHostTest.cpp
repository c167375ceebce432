// The test host's own checks, driven by small entry points written here: scripted progress and abort, calls made
// from inside a progress callback, handles left locked, handles it never made, and keyframed parameter values.
#include "testhost/TestHost.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// A handle's bytes after a run of resizes: what was written and kept stays, everything else reads as zeros, also
// bytes a shrink dropped and a later growth brought back, and for a handle grown before it was ever looked at.
TEST(TestHostTest, ResizesKeepWrittenBytesAndZeroTheRest) {
    struct Case {
        bool text;                  // made from a text rather than asked for empty
        bool written;               // locked and written before the resizes
        std::vector<uint64_t> sizes; // the resizes, in order
        std::vector<uint8_t> want;
    };
    const Case cases[] = {
        {false, false, {6}, {0, 0, 0, 0, 0, 0}},
        {false, true, {5}, {1, 2, 3, 0, 0}},
        {false, true, {2, 4}, {1, 2, 0, 0}},
        {false, true, {1 << 20, 3}, {1, 2, 3}},
        {false, true, {40 << 20, 36 << 20, 3}, {1, 2, 3}}, // past the size the C heap maps blocks of their own
        {false, true, {40 << 20, 2, 3}, {1, 2, 0}},       // a large block cut and grown within its last page
        {true, true, {40 << 20, 1, 40 << 20, 3}, {1, 0, 0}},
        {true, false, {2, 5}, {7, 8, 0, 0, 0}},
        {true, true, {0, 2}, {0, 0}},
    };
    qx::test::eachCase(cases, [](const Case& c) {
        qxhost::HandleHeap heap;
        PF_Handle h = c.text ? heap.makeTextHandle(std::string("\x07\x08\x09")) : heap.newHandle(3);
        if (c.written) {
            auto* bytes = static_cast<uint8_t*>(heap.lock(h));
            ASSERT_NE(bytes, nullptr);
            bytes[0] = 1, bytes[1] = 2, bytes[2] = 3;
            heap.unlock(h);
        }
        for (uint64_t size : c.sizes) ASSERT_EQ(heap.resize(size, &h), PF_Err_NONE);
        EXPECT_EQ(heap.bytes(h), c.want);
        const std::string_view view = heap.view(h);
        EXPECT_EQ(std::vector<uint8_t>(view.begin(), view.end()), c.want);
        EXPECT_TRUE(heap.misuse().empty());
    });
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
