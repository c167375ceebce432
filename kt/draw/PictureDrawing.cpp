/*
 * Draws a whole picture, or a clipped part of one, on a device. The whole-picture call passes
 * straight to drawPicture with the device's context. The part call copies the visible rows into a
 * temporary padded block and hands that to GDI, so the picture itself is only read.
 */
#include "kt/draw/PictureDrawing.h"

#include "kt/draw/PictureResource.h"
#include "platform/win32/Gdi.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qx {

using namespace win32;

void drawPictureAt(ktDevice& device, const ktPicture& picture, int32_t x, int32_t y, RowOrder order) {
    drawPicture(device.hdc(), picture, x, y, order);
}

void drawPicturePart(ktDevice& device, const ktPicture& picture, const ktRect& source, const ktRect& target) {
    if (!picture.isValid()) return;
    // Only the part of the source inside the picture is read; it keeps its place relative to the target corner.
    const int32_t left = std::max(source.left(), 0), top = std::max(source.top(), 0);
    // A source from x = -4 to 12 is cut to 0 to 12, and with the target's left at 10 it is drawn
    // from x = 14, so the visible pixels do not shift.
    const int32_t right = std::min(source.right(), picture.width()),
                  bottom = std::min(source.bottom(), picture.height());
    if (left >= right || top >= bottom) return;
    const int32_t width = right - left, height = bottom - top;
    const size_t bytes = static_cast<size_t>(picture.bytesPerPixel());
    // Rounds the row up to four bytes, as GDI expects: 5 pixels of 3 bytes are 15 bytes and take
    // 16.
    const size_t stride = (static_cast<size_t>(width) * bytes + 3) & ~static_cast<size_t>(3);
    std::vector<uint8_t> rows(stride * static_cast<size_t>(height));
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(rows.data() + stride * static_cast<size_t>(row), picture.pixel(left, top + row),
                    static_cast<size_t>(width) * bytes);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // Negative because the rows were copied top row first.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(picture.bitsPerPixel());
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(device.hdc(), target.left() + (left - source.left()), target.top() + (top - source.top()),
                      static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0, static_cast<UINT>(height),
                      rows.data(), &info, DIB_RGB_COLORS);
}

} // namespace qx
