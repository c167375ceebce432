/*
 * Finds the style tabs' slots in an application's page record and passes two refresh requests on
 * to whichever tab is registered there, looking the current application up afresh on each call.
 */
#include "bins/StylePages.h"

#include "bins/PageRecord.h"

namespace qx {

namespace {
// What an application without a page record shows: no pages.
const StylePages kNoStylePages;
} // namespace

StylePages* stylePageSlots(const ApplicationPort* application) {
    PageRecord* record = pageRecordOf(application);
    return record != nullptr ? &record->styles : nullptr;
}

const StylePages& currentStylePages() {
    const StylePages* pages = stylePageSlots(&currentApplication());
    return pages != nullptr ? *pages : kNoStylePages;
}

bool answerStylePageRequest(SetupRequest what, int32_t argument) {
    const StylePages& pages = currentStylePages();
    switch (what) {
    case SetupRequest::kObjectStylesRefresh:
        // A missing tab still counts as answered: true tells the caller that the request was a
        // style one, not that rows were refreshed.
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
