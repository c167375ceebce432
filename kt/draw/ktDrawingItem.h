// Drawing items: pens, fonts and brushes that own their GDI object and select themselves into one device at a time,
// and ktRegion, a polygon region.
//
//     ktPen pen(1, &grey);
//     pen.selectInto(&device);      // the previous pen is kept
//     device.moveTo(0, 0);
//     device.lineTo(10, 0);
//     // the pen's destructor selects the previous pen back, then deletes its own
//
// An item is deselected or destroyed before the device it is selected into.
#pragma once

#include "kt/draw/ktColor.h"
#include "kt/geometry/ktPoint.h"
#include "platform/win32/Types.h"

#include <cstdint>

namespace qx {

class ktDevice;

class ktDrawingItem {
public:
    ktDrawingItem() = default;
    ktDrawingItem(const ktDrawingItem&) = delete;
    ktDrawingItem& operator=(const ktDrawingItem&) = delete;
    virtual ~ktDrawingItem();
    // Selects the item when it is not selected anywhere yet and has a handle.
    virtual void selectInto(ktDevice* device);
    virtual void deselect();
    virtual void init();

    win32::HGDIOBJ handle() const { return handle_; }

protected:
    win32::HGDIOBJ handle_ = nullptr;
    win32::HGDIOBJ previous_ = nullptr;
    ktDevice* device_ = nullptr;
};

class ktPen : public ktDrawingItem {
public:
    // A solid pen; black without a colour.
    ktPen(int32_t width, const ktColor* color);
};

class ktFont : public ktDrawingItem {
public:
    ktFont(const char* face, int32_t height, bool bold, bool italic);
};

class ktBrush : public ktDrawingItem {
public:
    explicit ktBrush(const ktColor& color);
};

class ktRegion {
public:
    // A polygon filled by the alternate rule.
    ktRegion(const ktPoint* points, int32_t count);
    ktRegion(const ktRegion&) = delete;
    ktRegion& operator=(const ktRegion&) = delete;
    virtual ~ktRegion();
    virtual void init() { handle_ = nullptr; }

    win32::HRGN handle() const { return handle_; }

private:
    win32::HRGN handle_ = nullptr;
};

} // namespace qx
