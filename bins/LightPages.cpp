// The one place that holds the light pages of each application's Set-Up window.
#include "bins/LightPages.h"

#include "scene/ports/ApplicationPort.h"

#include <map>

namespace qx {

namespace {
std::map<const ApplicationPort*, LightPages>& registry() {
    static std::map<const ApplicationPort*, LightPages> pages;
    return pages;
}
} // namespace

LightPages& lightPagesOf(const ApplicationPort* application) {
    return registry()[application];
}

LightPages& currentLightPages() {
    return lightPagesOf(&currentApplication());
}

} // namespace qx
