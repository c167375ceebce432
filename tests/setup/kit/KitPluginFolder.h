// A temporary plug-in folder for one test: the module seems to live in a fresh folder, so the start-up file and the
// "Custom Edges" folder are read and written there. Installed as the plug-in location while it lives; the folder
// and everything in it go with it.
//
//     kit::KitPluginFolder plugin;
//     plugin.copyInto("Custom Edges/layers.ai", kit::testData("illustrator/layers.ai"));
#pragma once

#include "scene/platform/PluginLocation.h"

#include <string>

namespace qx::kit {

// The path of a file under tests/data.
std::string testData(const std::string& relative);

class KitPluginFolder : public PluginLocation {
public:
    static constexpr const char* kModuleName = "QuendAEPro.aex";

    KitPluginFolder();
    ~KitPluginFolder() override;
    KitPluginFolder(const KitPluginFolder&) = delete;
    KitPluginFolder& operator=(const KitPluginFolder&) = delete;

    int32_t modulePath(char* out, int32_t size) override;

    const std::string& folder() const { return folder_; }
    // folder/relative
    std::string path(const std::string& relative) const;
    // Writes bytes to folder/relative, making the folders on the way.
    void write(const std::string& relative, const std::string& bytes);
    void copyInto(const std::string& relative, const std::string& source);
    void makeFolder(const std::string& relative);
    bool exists(const std::string& relative) const;

private:
    std::string folder_;
};

} // namespace qx::kit
