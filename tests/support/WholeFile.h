// The whole of a file a test compares or feeds in, read with the standard library alone: the test programs that link
// no system library can use it, and a fault in the system's own loader cannot hide behind the test that checks it.
//
//   EXPECT_EQ(qx::test::fileText(path), expected);
//
// A file that cannot be read gives an empty text, so the comparison that follows fails and shows it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qx::test {

inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace qx::test
