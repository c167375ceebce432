#include "bins/LightPages.h"

#include "bins/PageRecord.h"
#include "scene/ports/ApplicationPort.h"

namespace qx {

namespace {
// What an application without a page record shows: no pages.
const LightPages kNoLightPages;
} // namespace

LightPages* lightPageSlots(const ApplicationPort* application) {
    PageRecord* record = pageRecordOf(application);
    return record != nullptr ? &record->lights : nullptr;
}

const LightPages& lightPagesOf(const ApplicationPort* application) {
    const LightPages* pages = lightPageSlots(application);
    return pages != nullptr ? *pages : kNoLightPages;
}

const LightPages& currentLightPages() {
    return lightPagesOf(&currentApplication());
}

} // namespace qx
