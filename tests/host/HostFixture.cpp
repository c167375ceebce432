/*
 * Returns the host glue's process-wide state to a known start around each test, and walks the
 * entry point through the setup commands a live instance needs: startHost must come before
 * setUpInstance.
 */
#include "tests/host/HostFixture.h"

#include "host/Application.h"
#include "host/ApplicationServices.h"
#include "host/EffectParams.h"
#include "host/HostCallState.h"
#include "host/HostGlue.h"
#include "host/SequenceData.h"
#include "scene/ports/ApplicationPort.h"

namespace qx::test {

void HostTest::SetUp() {
    resetHostCallState();
    resetSequenceState();
    resetParamNames();
    // Start-up installs the render glue the first time only: the tests start from the stand-in in any order.
    moduleStartup();
    setHostGlue(nullptr);
    setApplicationServices(nullptr);
    host = std::make_unique<qxhost::TestHost>(&effectMain);
}

void HostTest::TearDown() {
    // The message after << is built only when the check fails, so front() is never taken of an
    // empty list; both checks read the host and so come before its reset.
    EXPECT_TRUE(host->lockLeaks().empty()) << host->lockLeaks().front();
    EXPECT_TRUE(host->heap().misuse().empty()) << host->heap().misuse().front();
    host.reset();
    resetSequenceState();
    setCurrentApplication(nullptr);
}

void HostTest::startHost(int16_t major, int16_t minor) {
    host->version = {major, minor};
    ASSERT_EQ(host->call(PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    ASSERT_EQ(host->call(PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
}

void HostTest::setUpInstance(qxhost::Instance& instance) {
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_SETUP, instance), PF_Err_NONE);
    ASSERT_NE(instance.sequence, nullptr);
}

} // namespace qx::test
