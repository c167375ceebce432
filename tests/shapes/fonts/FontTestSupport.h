// Helpers of the font tests: installed fonts, temporary files, and Type 1 fonts made from the installed ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qx {

// The path of an installed TrueType font ("dejavu/DejaVuSans.ttf"), or empty when it is not installed.
std::string installedFont(const std::string& relative);

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const;

private:
    std::string path_;
};

// One of the installed URW Type 1 fonts as ".pfb" or ".pfa" in dir (made with t1binary or t1ascii), or empty when
// the font or the tools are missing.
std::string makeType1File(const std::string& fontName, const TempDir& dir, const std::string& extension);

std::vector<uint8_t> readBytes(const std::string& path);

} // namespace qx
