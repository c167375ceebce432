#include "tests/support/TestData.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace qx::test {

namespace {

std::string findDataDir() {
    namespace fs = std::filesystem;
    if (const char* set = std::getenv("QX_TEST_DATA"); set != nullptr && *set != '\0') return set;
    std::error_code error;
    fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    while (!error && !folder.empty()) {
        const fs::path data = folder / "tests" / "data";
        std::error_code missing; // a folder without tests/data is no error: the search goes on above it
        if (fs::is_directory(data, missing)) return data.string();
        if (folder == folder.root_path()) break;
        folder = folder.parent_path();
    }
    // Every test that reads data would fail on its own with a path that means nothing; say once why.
    std::fprintf(stderr, "tests: no tests/data above the test program; set QX_TEST_DATA to the data folder\n");
    return "tests/data";
}

} // namespace

const char* dataDir() {
    static const std::string dir = findDataDir();
    return dir.c_str();
}

} // namespace qx::test

// The sanitizer runtime of g++ 12 guesses the bounds of a dynamically loaded library's thread-local block from a
// header that today's C library no longer writes; when the block happens to sit 16 bytes past a page boundary (it
// depends on the process's layout, e.g. how many threads the OpenGL driver starts), the leak checker reads a bogus
// range and its tracer crashes at exit. Without the interception those blocks are still scanned: the dynamic loader
// allocates them, and the leak checker counts what the loader allocated as reachable.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
