/*
 * Creates GDI pens, fonts, brushes and polygon regions, and lends the first three to one device
 * context at a time. A failed creation leaves handle_ null, and selectInto then does nothing. The
 * object displaced by a selection is kept until deselect puts it back through the same device, so
 * that device must still exist.
 */
#include "kt/draw/ktDrawingItem.h"

#include "kt/draw/ktDevice.h"
#include "platform/win32/Gdi.h"

#include <cstddef>
#include <vector>

namespace qx {

using namespace win32;

ktDrawingItem::~ktDrawingItem() {
    // GDI does not delete an object while it is selected into a context, so the displaced one goes
    // back first.
    deselect();
    if (handle_) DeleteObject(handle_);
}

void ktDrawingItem::selectInto(ktDevice* device) {
    if (device_ || !handle_ || !device) return;
    previous_ = SelectObject(device->hdc(), handle_);
    device_ = device;
}

void ktDrawingItem::deselect() {
    if (!device_) return;
    if (previous_) SelectObject(device_->hdc(), previous_);
    previous_ = nullptr;
    device_ = nullptr;
}

void ktDrawingItem::init() {
    handle_ = nullptr;
    previous_ = nullptr;
    device_ = nullptr;
}

ktPen::ktPen(int32_t width, const ktColor* color) {
    handle_ = CreatePen(PS_SOLID, width, color ? color->colorRef() : RGB(0, 0, 0));
}

ktFont::ktFont(const char* face, int32_t height, bool bold, bool italic) {
    handle_ = CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic ? 1 : 0, 0, 0, ANSI_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

ktBrush::ktBrush(const ktColor& color) {
    handle_ = CreateSolidBrush(color.colorRef());
}

ktRegion::ktRegion(const ktPoint* points, int32_t count) {
    // No points leave a null region.
    if (!points || count <= 0) return;
    std::vector<POINT> corners(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) points[i].toPOINT(&corners[static_cast<size_t>(i)]);
    handle_ = CreatePolygonRgn(corners.data(), count, ALTERNATE);
}

ktRegion::~ktRegion() {
    if (handle_) DeleteObject(handle_);
}

} // namespace qx
