// The one place that holds which host services the scene model reaches.
#include "scene/platform/ModulePath.h"
#include "scene/ports/HostHandles.h"
#include "scene/ports/PluginLocation.h"

namespace qx {

namespace {

HostHandles* gHandles = nullptr;
PluginLocation* gLocation = nullptr;

class LoadedModuleLocation : public PluginLocation {
public:
    int32_t modulePath(char* out, int32_t size) override { return loadedModulePath(out, size); }
};

} // namespace

HostHandles* hostHandles() {
    return gHandles;
}

void setHostHandles(HostHandles* handles) {
    gHandles = handles;
}

PluginLocation* pluginLocation() {
    static LoadedModuleLocation loaded;
    return gLocation ? gLocation : &loaded;
}

void setPluginLocation(PluginLocation* location) {
    gLocation = location;
}

} // namespace qx
