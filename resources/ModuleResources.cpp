#include "resources/ModuleResources.h"

#include "platform/win32/Resources.h"
#include "resources/Artwork.h"

namespace qx {

using namespace win32;

void ensureModuleResources() {
    // The alert template stands for the whole table: a test that cleared the table gets it back on the next call.
    if (hasResource(RT_DIALOG, 1000)) return;
    for (int32_t id : {1000, 172, 173, 300, 301, 302}) {
        registerResourceRecord(RT_DIALOG, static_cast<WORD>(id), moduleDialogTemplate(id), sizeof(DialogTemplate));
    }
    for (const ArtworkInfo& a : artworkList()) {
        int32_t id = a.id;
        registerResource(RT_BITMAP, static_cast<WORD>(id), ResourceMaker([id] { return drawArtwork(id); }));
    }
    registerResource(RT_CURSOR, static_cast<WORD>(kDropperCursorId), ResourceMaker(drawDropperCursor));
    registerResource(RT_ICON, static_cast<WORD>(kClassIconResourceId), ResourceMaker(drawClassIcon));
}

} // namespace qx
