/*
 * Creates a uniquely named folder below the system's temporary directory and serves as the plug-in
 * location from construction to destruction, when the folder is deleted. path() joins folder and
 * relative name with a slash, and the reported module path, the writers and the existence check go
 * through it, so they agree on one root. copyInto() reads the whole source and leaves the writing
 * to write().
 */
#include "tests/setup/kit/KitPluginFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qx::kit {

namespace fs = std::filesystem;

std::string testData(const std::string& relative) {
    return std::string(QX_TEST_DATA) + "/" + relative;
}

KitPluginFolder::KitPluginFolder() {
    std::string pattern = (fs::temp_directory_path() / "qx-plugin-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary plug-in folder";
    folder_ = pattern;
    setPluginLocation(this);
}

KitPluginFolder::~KitPluginFolder() {
    // Another location may have been installed since, so the pointer is cleared only while it is
    // still this object.
    if (pluginLocation() == this) setPluginLocation(nullptr);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

int32_t KitPluginFolder::modulePath(char* out, int32_t size) {
    const std::string module = path(kModuleName);
    // size must leave room for the terminating null: a path of 40 characters needs 41, and with 40
    // the answer is -1 and out stays untouched.
    if (size <= 0 || module.size() + 1 > static_cast<size_t>(size)) return -1;
    std::memcpy(out, module.c_str(), module.size() + 1);
    return 0;
}

std::string KitPluginFolder::path(const std::string& relative) const {
    return folder_ + "/" + relative;
}

void KitPluginFolder::write(const std::string& relative, const std::string& bytes) {
    const fs::path target = path(relative);
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << target;
}

void KitPluginFolder::copyInto(const std::string& relative, const std::string& source) {
    std::ifstream in(source, std::ios::binary);
    ASSERT_TRUE(in.good()) << source;
    write(relative, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

void KitPluginFolder::makeFolder(const std::string& relative) {
    fs::create_directories(path(relative));
}

bool KitPluginFolder::exists(const std::string& relative) const {
    return fs::exists(path(relative));
}

} // namespace qx::kit
