// The one place that holds the style row tabs of each application's Set-Up window.
#include "bins/StylePages.h"

#include <map>

namespace qx {

namespace {
std::map<const ApplicationPort*, StylePages>& registry() {
    static std::map<const ApplicationPort*, StylePages> pages;
    return pages;
}
} // namespace

StylePages& stylePagesOf(const ApplicationPort* application) {
    return registry()[application];
}

StylePages& currentStylePages() {
    return stylePagesOf(&currentApplication());
}

bool answerStylePageRequest(SetupRequest what, int32_t argument) {
    StylePages& pages = currentStylePages();
    switch (what) {
    case SetupRequest::kObjectStylesRefresh:
        if (pages.objectStyles != nullptr) pages.objectStyles->refreshRows(argument != 0);
        return true;
    case SetupRequest::kLightingStylesRefreshBin:
        if (pages.lightingStyles != nullptr) pages.lightingStyles->refreshRows(argument != 0);
        return true;
    default:
        return false;
    }
}

} // namespace qx
