/*
 * Draws a framed well for one swatch and turns drops and double clicks on it into calls to the
 * manager of its kind. The drag handlers' highlight flag and the item's selection state meet in
 * penSetIndex, which painting reads through currentPens, so a change shows once the dock is
 * redrawn. Drops and double clicks both end in onDockDrop, told apart by a null target. The
 * picture is the item's thumbnail, asked for at the size left inside the frame.
 */
#include "bins/SwatchDock.h"

#include "bins/QuendBinItem.h"
#include "kt/draw/PictureDrawing.h"
#include "kt/draw/ktDevice.h"
#include "kt/draw/ktDrawingItem.h"
#include "kt/window/ktEvent.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/ports/ktPicture.h"

namespace qx {

namespace {

constexpr int32_t kSetCount = 4;
// The row order is the set number that penSetIndex and ringColors use, so rows cannot be reordered
// on their own.
constexpr int32_t kRingColors[kSetCount][SwatchDock::kRingCount] = {
    {10, 11, 12, 13, 10}, // normal
    {6, 14, 14, 14, 6},   // drop highlight
    {6, 14, 14, 14, 6},   // selected (state 1)
    {6, 16, 16, 16, 6},   // further selected (state 2)
};

BinKind binKindOfDock(int32_t kind) {
    switch (kind) {
    case SwatchDock::kMaterialKind:
        return BinKind::kMaterials;
    case SwatchDock::kObjectStyleKind:
        return BinKind::kObjectStyles;
    case SwatchDock::kLightingStyleKind:
        return BinKind::kLightingStyles;
    case SwatchDock::kLightKind:
        return BinKind::kLights;
    default:
        return BinKind::kCameraViews;
    }
}

bool isSwatchKind(int32_t kind) {
    return kind == SwatchDock::kMaterialKind || kind == SwatchDock::kObjectStyleKind ||
           kind == SwatchDock::kLightingStyleKind || kind == SwatchDock::kLightKind;
}

int32_t payloadOf(ktWindow* window) {
    auto* drag = dynamic_cast<ktDragCtl*>(window);
    // 0 is none of the Kind values, so a window that is no drag control fails the kind test in
    // dragEnter.
    return drag != nullptr ? drag->dragPayload() : 0;
}

} // namespace

SwatchDropHandler* swatchDropHandler(int32_t kind) {
    // Must come before binKindOfDock, whose default would turn an unknown kind into the camera
    // views.
    if (!isSwatchKind(kind)) return nullptr;
    return dynamic_cast<SwatchDropHandler*>(currentApplication().binManager(binKindOfDock(kind)));
}

SwatchDock::SwatchDock(const ktRect& rect, ktWindow* parent, int32_t id, int32_t kind, bool showSelection,
                       bool acceptReplace)
    : ktDragCtl(rect, parent, "", id, kind), showSelection_(showSelection ? 1 : 0),
      acceptReplace_(acceptReplace ? 1 : 0) {
    create();
}

bool SwatchDock::onCommand(ktEvent& e) {
    if (ktWindow* p = parent()) return p->onCommand(e);
    return true;
}

bool SwatchDock::dragEnter(ktWindow* dragged, ktEvent&) {
    if (payloadOf(dragged) != kind()) return false;
    // An empty dock takes any swatch of its kind; an occupied one does so only if built with
    // acceptReplace.
    if (item_ != nullptr && acceptReplace_ == 0) return false;
    dropHighlight_ = 1;
    redraw();
    return true;
}

bool SwatchDock::dragLeave(ktWindow*, ktEvent&) {
    dropHighlight_ = 0;
    redraw();
    return true;
}

bool SwatchDock::drop(ktWindow* dragged, ktEvent&) {
    dropHighlight_ = 0;
    auto* source = dynamic_cast<SwatchDock*>(dragged);
    // Both ends must be docks of one kind, since a single manager handles the pair; the cast has
    // already ruled out other drag controls with the same payload number.
    if (source != nullptr && isSwatchKind(kind()) && source->kind() == kind()) {
        if (SwatchDropHandler* handler = swatchDropHandler(kind())) return handler->onDockDrop(source, this);
    }
    redraw();
    return false;
}

bool SwatchDock::onDoubleClick(ktEvent&) {
    activate();
    return false;
}

void SwatchDock::activate() {
    // Whether the drop was taken matters only to a drag, not to a click.
    if (SwatchDropHandler* handler = swatchDropHandler(kind())) (void)handler->onDockDrop(this, nullptr);
}

bool SwatchDock::canDrag() {
    return item_ != nullptr;
}

void SwatchDock::setItem(QuendBinItem* item, bool redrawNow) {
    // Only the pointer is kept, and painting reads through it, so a swatch must be taken out of
    // its docks before it is destroyed.
    item_ = item;
    if (redrawNow) redraw();
}

void SwatchDock::setCell(int32_t row, int32_t column) {
    row_ = row;
    column_ = column;
}

void SwatchDock::cell(int32_t& row, int32_t& column) const {
    row = row_;
    column = column_;
}

void SwatchDock::paintNow() {
    if (isHidden()) return;
    {
        ktDevice device(this, true);
        if (device.hdc()) drawFrame(device);
    }
    redraw();
}

int32_t SwatchDock::penSetIndex() const {
    const int32_t state = item_ != nullptr ? item_->selectionState() : 0;
    // The selection look wins over the drop highlight.
    if (showSelection_ != 0 && state == QuendBinItem::kSelected) return 2;
    if (showSelection_ != 0 && state == QuendBinItem::kAddedToSelection) return 3;
    return dropHighlight_ != 0 ? 1 : 0;
}

const int32_t* SwatchDock::currentPens() const {
    return ringColors(penSetIndex());
}

int32_t SwatchDock::drawFrame(ktDevice& device) {
    const int32_t* rings = currentPens();
    ktRect r;
    clientRect(r);
    // Pens are made for each frame: a drawing object lives no longer than the desktop it was made on.
    for (int32_t i = 0; i < kRingCount; ++i) {
        const ktColor colour(rings[i]);
        ktPen pen(1, &colour);
        pen.selectInto(&device);
        device.frameRect(r);
        // Each ring is one pixel wide and the next lies just inside it, so five rings leave a 110
        // x 73 interior in a 120 x 83 dock.
        r.inset(1, 1);
        // The pen must leave the device before it is destroyed at the end of this pass.
        pen.deselect();
    }
    return kRingCount;
}

void SwatchDock::draw(ktDevice& device) {
    const int32_t width = drawFrame(device);
    ktRect inner;
    clientRect(inner);
    inner.inset(width, width);
    const int32_t w = inner.right() - inner.left();
    const int32_t h = inner.bottom() - inner.top();
    // A dock of 10 pixels or less in either direction has no interior left, so no thumbnail is
    // asked for.
    if (item_ != nullptr && w > 0 && h > 0) {
        if (ktPicture* picture = item_->thumbnail(w, h)) {
            drawPictureAt(device, *picture, width, width);
            return;
        }
    }
    device.fillRect(inner, ktBrush(ktColor(kEmptyColor)));
}

bool SwatchDock::onDraw(ktEvent&) {
    ktPaintDevice device(this);
    if (!device.hdc()) return false;
    draw(device);
    return false;
}

const int32_t* SwatchDock::normalFramePens() {
    return kRingColors[0];
}
const int32_t* SwatchDock::dropHighlightPens() {
    return kRingColors[1];
}
const int32_t* SwatchDock::selectedPens() {
    return kRingColors[2];
}
const int32_t* SwatchDock::secondarySelectedPens() {
    return kRingColors[3];
}

const int32_t* SwatchDock::ringColors(int32_t set) {
    // A number outside 0 to 3 falls back to the normal set instead of reading past the table.
    return kRingColors[set >= 0 && set < kSetCount ? set : 0];
}

} // namespace qx
