// The host's settings for the whole module reach it at global setup through the host's platform data, never through
// the environment: the render thread limit as the person wrote it.
#include "tests/host/HostFixture.h"

#include "render/software/TileWorkers.h"
#include "tests/support/EachCase.h"

#include <cstdlib>
#include <string>

namespace qx::test {
namespace {

TEST_F(HostTest, TheHostsThreadSettingLimitsRenderThreadsAndTheEnvironmentDoesNot) {
    struct ThreadSettingCase {
        const char* setting; // empty: the host has none and refuses
        int32_t limit;
    };
    const ThreadSettingCase cases[] = {
        {"3", 3}, {"64", 64}, {"", 0}, {"0", 0}, {"65", 0}, {"two", 0},
    };
    // A setting in the environment is the program's to read; the module does not look.
    const char* had = std::getenv("QX_THREADS");
    const std::string before = had != nullptr ? had : "";
    setenv("QX_THREADS", "5", 1);
    eachCase(cases, [&](const ThreadSettingCase& c) {
        setRenderThreadLimit(7);
        host->renderThreads = c.setting;
        ASSERT_EQ(host->call(PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
        EXPECT_EQ(renderThreadLimit(), c.limit);
    });
    if (had != nullptr)
        setenv("QX_THREADS", before.c_str(), 1);
    else
        unsetenv("QX_THREADS");
    setRenderThreadLimit(0);
}

} // namespace
} // namespace qx::test
