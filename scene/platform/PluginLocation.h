// Where the plug-in module lives: the start-up file, the edge folder and the image search folders sit beside it.
// By default the path of the loaded module that holds this code; the host glue may install the host's answer.
#pragma once

#include <cstdint>

namespace qx {

class PluginLocation {
public:
    virtual ~PluginLocation() = default;
    // The module's file path into out (size bytes, NUL-terminated): 0, or -1 when unknown or too long.
    virtual int32_t modulePath(char* out, int32_t size) = 0;
};

PluginLocation* pluginLocation();
// Null restores the default.
void setPluginLocation(PluginLocation* location);

} // namespace qx
