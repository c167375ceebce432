// A fresh folder under the system's temporary folder, removed with everything in it when the test ends.
#pragma once

#include "tests/support/WholeFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace qx::test {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qx-test-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) path_ = made;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string write(const std::string& name, const std::string& bytes) const {
        std::string p = file(name);
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static std::string read(const std::string& p) { return fileText(p); }

private:
    std::string path_;
};

} // namespace qx::test
