// Drawing devices of the window library: thin classes over a GDI device context that every drawing of the interface
// goes through.
//
//   ktDevice           the device context of a window (acquired on request), the screen (null window), a picture
//                      (a memory DC over its pixels) or a given HDC that it does not own;
//   ktPaintDevice      the device of one paint event (BeginPaint / EndPaint);
//   ktOffscreenDevice  a 24-bit buffer the size of a window's client area, copied to another device when complete.
//
//     bool Swatch::onDraw(ktEvent&) {
//         ktPaintDevice device(this);
//         ktBrush brush(color_);
//         device.fillRect(r, brush);
//         return false;
//     }
//
// A windowless window has no device context of its own: its devices borrow the top window's paint context (or,
// without one, the top window's native device context), move the origin so that the window draws in its own
// coordinates, and, while painting into a context that has a clip region, clip to the window and then take its
// rectangle out of the region so what is painted later (ancestors, later siblings) leaves it alone. Devices live on
// the stack of one drawing operation; items selected into a device are deselected or destroyed before it.
#pragma once

#include "kt/draw/ktColor.h"
#include "kt/draw/ktDeviceWindow.h"
#include "kt/geometry/ktRect.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <vector>

namespace qx {

class ktPicture;
class ktRegion;
class ktBrush;

class ktDevice {
public:
    // align bits of drawText: centre each line, ask for vertical centring (which word-wrapped text ignores).
    static constexpr int32_t kAlignCenter = 1;
    static constexpr int32_t kAlignVCenter = 2;

    // A device of the window (the screen for a null window), acquired at once when asked.
    ktDevice(ktDeviceWindow* window, bool acquire);
    // A memory device over the picture's pixels: what is drawn lands in the picture when the device goes.
    explicit ktDevice(ktPicture& picture);
    // A device context the caller owns (the one of a WM_ERASEBKGND message).
    explicit ktDevice(win32::HDC dc);
    ktDevice(const ktDevice&) = delete;
    ktDevice& operator=(const ktDevice&) = delete;

    virtual win32::HDC hdc() const;
    virtual ~ktDevice();
    virtual void moveTo(int32_t x, int32_t y);
    virtual void lineTo(int32_t x, int32_t y); // the end point is not drawn
    // Four lines on the rectangle's inner edge: pixels left..right-1 and top..bottom-1.
    virtual void frameRect(const ktRect& r);
    virtual void fillRegion(const ktRegion& region, const ktBrush& brush);
    virtual void frameRegion(const ktRegion& region, const ktBrush& brush);
    virtual void fillRect(const ktRect& r, const ktBrush& brush);
    // Words wrap inside the rectangle; align as above.
    virtual void drawText(const char* text, const ktRect& r, int32_t align);
    virtual void drawTextTransparent(const char* text, const ktRect& r, int32_t align);
    // The width of the text measured without tab stops.
    virtual int32_t textWidth(const char* text);
    virtual void setBackColor(const ktColor& color);
    // The window's client rectangle; nothing when the device has no window.
    virtual void clientRect(ktRect& out);
    virtual void acquire();
    virtual void release();
    virtual void init();

    ktDeviceWindow* window() const { return window_; }

protected:
    ktDeviceWindow* window_ = nullptr;
    int16_t savedOrgX_ = 0;
    int16_t savedOrgY_ = 0;
    win32::HDC hdc_ = nullptr;
    bool isMemoryDC_ = false;
    win32::HGDIOBJ savedObject_ = nullptr;
    bool acquired_ = false;
    bool releaseOnDestroy_ = true;
    // A borrowed top-window context whose origin was moved, or the top window's own DC taken in its place.
    bool borrowed_ = false;
    win32::HWND releaseTo_ = nullptr;

    // A windowless window's context: the top window's paint context or, without one, its native context (then
    // released to releaseTo_); false when the top window has no native window.
    bool takeTopContext();
    // Saves the origin and moves it so the window draws in its own coordinates (inTop: its rectangle in the top).
    void moveOriginOnto(const ktRect& inTop);

private:
    void drawTextWith(const char* text, const ktRect& r, int32_t align);

    // A device over a picture draws into a DIB section whose pixels go back to the picture at the end.
    ktPicture* picture_ = nullptr;
    win32::HBITMAP pictureDib_ = nullptr;
    void* pictureBits_ = nullptr;
};

class ktPaintDevice : public ktDevice {
public:
    explicit ktPaintDevice(ktDeviceWindow* window);
    ~ktPaintDevice() override;
    void init() override;
    virtual void begin();
    virtual void end();

    // The clip region of the borrowed context saved by begin, or null when it had none.
    bool clipsToWindow() const { return savedClip_ != nullptr; }

private:
    win32::HRGN savedClip_ = nullptr;
    win32::PAINTSTRUCT paint_{};
    win32::RECT inTop_{0, 0, 0, 0};
    win32::HWND painted_ = nullptr;
};

class ktOffscreenDevice : public ktDevice {
public:
    // An empty client area gives a device without a buffer on which every drawing does nothing.
    explicit ktOffscreenDevice(ktDeviceWindow* window);
    ~ktOffscreenDevice() override;

    // The whole buffer at the destination's client rectangle.
    void CopyTo(ktDevice* destination);
    // The source rectangle of the buffer (rows counted from the bottom, as the system reads a bottom-up image) to the
    // target's top-left corner, at the target's size.
    void CopyRect(ktDevice* destination, const ktRect& source, const ktRect& target);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    win32::HBITMAP dib_ = nullptr;
    win32::HGDIOBJ previousBitmap_ = nullptr;
    void* bits_ = nullptr;
    win32::BITMAPINFOHEADER header_{};
    int32_t width_ = 0;
    int32_t height_ = 0;
};

} // namespace qx
