#include "tests/shapes/fonts/FontTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qx {

std::string installedFont(const std::string& relative) {
    std::string path = "/usr/share/fonts/truetype/" + relative;
    return std::filesystem::exists(path) ? path : std::string();
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qxfontsXXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) path_ = buffer.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string p = path_ + "/" + name;
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::string makeType1File(const std::string& fontName, const TempDir& dir, const std::string& extension) {
    std::string source = "/usr/share/fonts/type1/urw-base35/" + fontName + ".t1";
    if (!std::filesystem::exists(source) || dir.path().empty()) return {};
    std::string tool = extension == ".pfa" ? "t1ascii" : "t1binary";
    std::string target = dir.path() + "/" + fontName + extension;
    // Fixed names only: nothing outside the test chooses what the command line holds.
    std::string command = tool + " '" + source + "' '" + target + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(target)) return {};
    return target;
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace qx
