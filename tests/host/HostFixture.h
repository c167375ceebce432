// A test host around the entry point linked into the test, with every process-wide state of the host glue reset
// before and after each test.
#pragma once

#include "host/EffectMain.h"
#include "testhost/TestHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace qx::test {

class HostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Global setup and parameter setup for a host of that version.
    void startHost(int16_t major, int16_t minor);
    // Sequence setup of a new instance; asserts success.
    void setUpInstance(qxhost::Instance& instance);

    std::unique_ptr<qxhost::TestHost> host;
};

} // namespace qx::test
