// Where the tests' data folder is. It is found when the tests run, never compiled in, so that the same objects serve
// every clone and build folder (the compiler cache hits across folders).
#pragma once

namespace qx::test {

// QX_TEST_DATA in the environment when set; otherwise the first tests/data found in a folder holding the test
// program or above it (build folders live inside the source tree).
const char* dataDir();

} // namespace qx::test

#define QX_TEST_DATA (::qx::test::dataDir())
