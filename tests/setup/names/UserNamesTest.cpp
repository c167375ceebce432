// The check of names users type: the system's own prefix and a trailing backslash are refused, anything else passes.
#include "setup/names/UserNames.h"

#include <gtest/gtest.h>

namespace qx::test {
namespace {

TEST(UserNames, ReservedPrefixAndTrailingBackslashAreRefused) {
    const struct {
        const char* name;
        bool allowed;
    } cases[] = {
        {"Gold", true},
        {"", true},
        {"a|b", true},
        {"C:\\maps\\stone", true},
        {"back\\slash inside", true},
        {"|QUEND_GROUP5", false},
        {"|ExtMap2", false},
        {"|", false},
        {"ends in\\", false},
        {"\\", false},
        {"twice\\\\", false},
        {nullptr, false},
    };
    for (const auto& c : cases) EXPECT_EQ(isAllowedUserName(c.name), c.allowed) << (c.name ? c.name : "(null)");
}

} // namespace
} // namespace qx::test
