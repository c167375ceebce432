// The one place that holds where the plug-in module lives.
#include "scene/platform/PluginLocation.h"

#include "scene/platform/ModulePath.h"

namespace qx {

namespace {

PluginLocation* gLocation = nullptr;

class LoadedModuleLocation : public PluginLocation {
public:
    int32_t modulePath(char* out, int32_t size) override { return loadedModulePath(out, size); }
};

} // namespace

PluginLocation* pluginLocation() {
    static LoadedModuleLocation loaded;
    return gLocation ? gLocation : &loaded;
}

void setPluginLocation(PluginLocation* location) {
    gLocation = location;
}

} // namespace qx
