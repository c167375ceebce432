// StylePages: how the two style managers reach the row tabs of their bins (the object-styles and lighting-styles
// tabs) in the current application's Set-Up window. Each tab registers itself in the page record of the application
// that is current when it is built and leaves when it goes; without a tab the managers' refreshes do nothing.
//
//     if (StyleRowsPage* tab = currentStylePages().objectStyles) tab->refreshRows(true);
//     if (!answerStylePageRequest(what, argument)) ...;   // the document's two style-bin requests
#pragma once

#include "scene/ports/ApplicationPort.h"

#include <cstdint>

namespace qx {

class QuendBinItem;

// What a manager asks of the tab that shows its bin five rows at a time.
class StyleRowsPage {
public:
    virtual ~StyleRowsPage() = default;
    // Lays the bin out on the rows again (the bin's rows recounted).
    virtual void refreshRows(bool redraw) = 0;
    // Paints the row docks at once.
    virtual void redrawWells() = 0;
    // The bin row the first visible row shows.
    virtual int32_t scrollRow() const = 0;
    // The row showing the swatch shows or hides its out-of-date marker.
    virtual void updateMarker(QuendBinItem* swatch) { (void)swatch; }
};

struct StylePages {
    StyleRowsPage* objectStyles = nullptr;
    StyleRowsPage* lightingStyles = nullptr;
};

// The pages of the current application's window (both null while it has none).
const StylePages& currentStylePages();
// Where a tab registers under an application: its page record's slots, or null when it keeps no record.
StylePages* stylePageSlots(const ApplicationPort* application);

// The document's requests of the style tabs (kObjectStylesRefresh, kLightingStylesRefreshBin with the redraw flag):
// true when the request is one of them.
bool answerStylePageRequest(SetupRequest what, int32_t argument);

} // namespace qx
