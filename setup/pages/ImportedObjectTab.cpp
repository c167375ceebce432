/*
 * Builds a fixed page from top to bottom: a coloured strip with the title, a thin rule, then the
 * file panel from the given maker or a default one.
 */
#include "setup/pages/ImportedObjectTab.h"

#include "kt/controls/ktButton.h"
#include "kt/draw/ktColor.h"
#include "kt/geometry/ktRect.h"
#include "setup/pages/ShapeTab.h"
#include "setup/strings/UIStrings.h"

namespace qx {

namespace {

constexpr int32_t kStripColour = 8;
constexpr int32_t kRuleColour = 6;

// Turns a position and size into edges: box(1, 30, 156, 60) spans 1 to 157 across and 30 to 90
// down.
ktRect box(int32_t left, int32_t top, int32_t width, int32_t height) {
    return ktRect(left, top, left + width, top + height);
}

} // namespace

ImportedObjectTab::ImportedObjectTab(const ktRect& rect, ktWindow* parent, ObjectPanelMaker* panels)
    : QuendTabBase(rect, parent) {
    create();
    const ktColor strip(kStripColour);
    addFill(box(1, 0, 320, 3), this, strip);
    // A missing title text becomes an empty caption, so the caption exists either way.
    const char* title = uiString(5);
    titleCaption_ = addCaption(box(1, 2, 320, 19), this, title != nullptr ? title : "", 1, 1, &strip, true);
    addFill(box(1, 22, 320, 1), this, ktColor(kRuleColour));
    ObjectPanelMaker realPanels;
    statsPanel_ = (panels != nullptr ? *panels : realPanels).make(ObjectPanelKind::kStats, box(1, 30, 156, 60), this);
}

ImportedObjectTab::ImportedObjectTab(ktWindow* parent, ObjectPanelMaker* panels)
    : ImportedObjectTab(box(ShapeTab::kLeft, ShapeTab::kTop, ShapeTab::kWidth, ShapeTab::kHeight), parent, panels) {}

ImportedObjectTab::~ImportedObjectTab() = default;

} // namespace qx
