/*
 * Wraps a GDI device context and gives back whatever was borrowed or created for it. A device
 * takes its context from the screen, a window, a picture, the caller or a memory bitmap, and the
 * drawing methods then use hdc_ without caring which. A windowless window has no handle, so it
 * draws in its top window's context with the origin moved onto its own corner, and that origin
 * must be put back before the context is let go. ktPaintDevice does its work between begin and
 * end, while ktOffscreenDevice draws into a bitmap that is copied out on request.
 */
#include "kt/draw/ktDevice.h"

#include "kt/draw/ktDrawingItem.h"
#include "platform/win32/User.h"
#include "scene/ports/ktPicture.h"

#include <cstring>

namespace qx {

using namespace win32;

namespace {

// Row length of a DIB: padded to four bytes.
size_t dibStride(int32_t width, int32_t bytesPerPixel) {
    // Adding 3 and clearing the low two bits rounds up: 5 pixels of 3 bytes are 15 bytes and give
    // 16.
    return (static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel) + 3) & ~static_cast<size_t>(3);
}

RECT toRect(const ktRect& r) {
    RECT out;
    r.toRECT(&out);
    return out;
}

} // namespace

// ---- ktDevice -------------------------------------------------------------------------------------------------------

ktDevice::ktDevice(ktDeviceWindow* window, bool acquireNow) {
    // Runs before window_ is set, because init clears it.
    init();
    window_ = window;
    if (acquireNow) acquire();
}

ktDevice::ktDevice(ktPicture& picture) {
    init();
    if (!picture.isValid()) return;
    // The picture keeps its rows unpadded in its own memory; the device draws into a top-down DIB section of the same
    // size and depth and hands the pixels back when it goes.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = picture.width();
    info.bmiHeader.biHeight = -picture.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(picture.bitsPerPixel());
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    pictureDib_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &pictureBits_, nullptr, 0);
    hdc_ = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    // picture_ is still null here, so the destructor will not copy anything back into the picture.
    if (!pictureDib_ || !pictureBits_ || !hdc_) return;
    const size_t stride = dibStride(picture.width(), picture.bytesPerPixel());
    const size_t rowBytes = static_cast<size_t>(picture.width()) * static_cast<size_t>(picture.bytesPerPixel());
    for (int32_t y = 0; y < picture.height(); ++y)
        std::memcpy(static_cast<uint8_t*>(pictureBits_) + static_cast<size_t>(y) * stride, picture.pixel(0, y),
                    rowBytes);
    savedObject_ = SelectObject(hdc_, pictureDib_);
    isMemoryDC_ = true;
    // Set last, as the sign that the pixels have to be copied back. The picture must outlive the
    // device, and it shows the drawing only after the device is destroyed.
    picture_ = &picture;
}

ktDevice::ktDevice(HDC dc) {
    init();
    hdc_ = dc;
    // The context stays the caller's: the destructor leaves it alone.
    releaseOnDestroy_ = false;
}

HDC ktDevice::hdc() const {
    return hdc_;
}

ktDevice::~ktDevice() {
    if (picture_ || pictureDib_ || (isMemoryDC_ && hdc_)) {
        // The pixels are read out first, while the DIB section and its memory still exist.
        if (picture_ && pictureBits_) {
            const size_t stride = dibStride(picture_->width(), picture_->bytesPerPixel());
            const size_t rowBytes =
                static_cast<size_t>(picture_->width()) * static_cast<size_t>(picture_->bytesPerPixel());
            for (int32_t y = 0; y < picture_->height(); ++y)
                std::memcpy(picture_->pixel(0, y),
                            static_cast<const uint8_t*>(pictureBits_) + static_cast<size_t>(y) * stride, rowBytes);
        }
        // A bitmap cannot be deleted while it is selected into a context, so the old object goes
        // back in before both are deleted.
        if (hdc_ && savedObject_) SelectObject(hdc_, savedObject_);
        if (hdc_) DeleteDC(hdc_);
        if (pictureDib_) DeleteObject(pictureDib_);
        return;
    }
    // Does nothing for a device that never called acquire, which includes the paint and offscreen
    // devices: they clean up in their own destructors.
    if (releaseOnDestroy_) ktDevice::release();
}

void ktDevice::moveTo(int32_t x, int32_t y) {
    MoveToEx(hdc(), x, y, nullptr);
}

void ktDevice::lineTo(int32_t x, int32_t y) {
    LineTo(hdc(), x, y);
}

void ktDevice::frameRect(const ktRect& r) {
    // Right and bottom lie outside the rectangle, so a 10 x 10 one at the origin is outlined on
    // pixels 0 to 9. LineTo leaves out its end point, and each corner is drawn as the start of the
    // next line.
    moveTo(r.left(), r.top());
    lineTo(r.left(), r.bottom() - 1);
    lineTo(r.right() - 1, r.bottom() - 1);
    lineTo(r.right() - 1, r.top());
    lineTo(r.left(), r.top());
}

void ktDevice::fillRegion(const ktRegion& region, const ktBrush& brush) {
    FillRgn(hdc(), region.handle(), static_cast<HBRUSH>(brush.handle()));
}

void ktDevice::frameRegion(const ktRegion& region, const ktBrush& brush) {
    FrameRgn(hdc(), region.handle(), static_cast<HBRUSH>(brush.handle()), 1, 1);
}

void ktDevice::fillRect(const ktRect& r, const ktBrush& brush) {
    RECT rc = toRect(r);
    FillRect(hdc(), &rc, static_cast<HBRUSH>(brush.handle()));
}

void ktDevice::drawTextWith(const char* text, const ktRect& r, int32_t align) {
    if (!text) return;
    RECT rc = toRect(r);
    UINT format = DT_WORDBREAK;
    if (align & kAlignCenter) format |= DT_CENTER;
    if (align & kAlignVCenter) format |= DT_VCENTER;
    DrawTextA(hdc(), text, -1, &rc, format);
}

void ktDevice::drawText(const char* text, const ktRect& r, int32_t align) {
    drawTextWith(text, r, align);
}

void ktDevice::drawTextTransparent(const char* text, const ktRect& r, int32_t align) {
    // The old mode is put back so that later text on the same context keeps its background
    // setting.
    int old = SetBkMode(hdc(), TRANSPARENT);
    drawTextWith(text, r, align);
    SetBkMode(hdc(), old);
}

int32_t ktDevice::textWidth(const char* text) {
    if (!text) return 0;
    DWORD extent = GetTabbedTextExtentA(hdc(), text, static_cast<int>(std::strlen(text)), 0, nullptr);
    // The call packs the height into the high word and the width into the low one; tabs in the
    // text count at their default stops.
    return static_cast<int32_t>(extent & 0xFFFF);
}

void ktDevice::setBackColor(const ktColor& color) {
    SetBkColor(hdc(), color.colorRef());
}

void ktDevice::clientRect(ktRect& out) {
    // Without a window the caller's rectangle is left as it was.
    if (window_) window_->clientRect(out);
}

void ktDevice::acquire() {
    acquired_ = true;
    releaseOnDestroy_ = true;
    if (!window_) {
        // releaseTo_ stays null, which is also what ReleaseDC needs for the screen's context.
        hdc_ = GetDC(nullptr);
        return;
    }
    if (!window_->isWindowless()) {
        releaseTo_ = window_->handle();
        hdc_ = releaseTo_ ? GetDC(releaseTo_) : nullptr;
        return;
    }
    // From here the window has no handle of its own; without a context from the top window hdc_
    // stays null and no origin is moved.
    if (!takeTopContext()) return;
    ktRect r;
    window_->getRectInTop(r);
    moveOriginOnto(r);
}

bool ktDevice::takeTopContext() {
    ktDeviceWindow* top = window_->topWindow();
    // When this succeeds releaseTo_ stays null, which tells release and end that the context
    // belongs to the running paint and must not be released.
    hdc_ = top->paintDC();
    if (hdc_) return true;
    // Outside the host's draw event there is no shared context: the top window's native one stands in.
    releaseTo_ = top->handle();
    if (!releaseTo_) return false;
    hdc_ = GetDC(releaseTo_);
    return true;
}

void ktDevice::moveOriginOnto(const ktRect& inTop) {
    POINT saved{0, 0};
    GetWindowOrgEx(hdc_, &saved);
    savedOrgX_ = static_cast<int16_t>(saved.x);
    savedOrgY_ = static_cast<int16_t>(saved.y);
    // Lowering the origin moves drawing right and down: from origin (0, 0), a window at (30, 40)
    // in the top window gets (-30, -40), and its own (0, 0) lands on (30, 40).
    SetWindowOrgEx(hdc_, savedOrgX_ - inTop.left(), savedOrgY_ - inTop.top(), nullptr);
    // Records only that the origin has to be restored; whether the context is released depends on
    // releaseTo_.
    borrowed_ = true;
}

void ktDevice::release() {
    if (!acquired_) return;
    acquired_ = false;
    // The origin is restored while the context is still held, since others go on drawing in a
    // shared one.
    if (hdc_ && borrowed_) SetWindowOrgEx(hdc_, savedOrgX_, savedOrgY_, nullptr);
    borrowed_ = false;
    // Without a window this is the screen's context; with one, only a context fetched with GetDC
    // has releaseTo_ set.
    if (hdc_ && (!window_ || releaseTo_)) ReleaseDC(releaseTo_, hdc_);
    releaseTo_ = nullptr;
    hdc_ = nullptr;
}

void ktDevice::init() {
    window_ = nullptr;
    savedOrgX_ = savedOrgY_ = 0;
    hdc_ = nullptr;
    isMemoryDC_ = false;
    savedObject_ = nullptr;
    acquired_ = false;
    releaseOnDestroy_ = true;
    borrowed_ = false;
    releaseTo_ = nullptr;
}

// ---- ktPaintDevice --------------------------------------------------------------------------------------------------

ktPaintDevice::ktPaintDevice(ktDeviceWindow* window) : ktDevice(window, false) {
    ktPaintDevice::init();
    begin();
}

ktPaintDevice::~ktPaintDevice() {
    end();
}

// The base constructor has set the device's own fields; only the paint's are reset here.
void ktPaintDevice::init() {
    savedClip_ = nullptr;
}

void ktPaintDevice::begin() {
    if (!window_) return;
    if (!window_->isWindowless()) {
        // Kept because end uses a non-null painted_ to choose EndPaint over restoring a borrowed
        // context.
        painted_ = window_->handle();
        if (painted_) hdc_ = BeginPaint(painted_, &paint_);
        return;
    }
    if (!takeTopContext()) return;
    ktRect r;
    window_->getRectInTop(r);
    r.toRECT(&inTop_);
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn fills a region that already exists, hence the empty one above, and returns 1 only
    // when the context has a clip. Without one, nothing is narrowed here and end has no clip to
    // restore.
    if (GetClipRgn(hdc_, clip) == 1) {
        savedClip_ = clip;
        IntersectClipRect(hdc_, inTop_.left, inTop_.top, inTop_.right, inTop_.bottom);
    } else {
        DeleteObject(clip);
    }
    // The clip above is set in the top window's coordinates, before the origin moves onto the window.
    moveOriginOnto(r);
}

void ktPaintDevice::end() {
    if (!hdc_) return;
    if (painted_) {
        EndPaint(painted_, &paint_);
        painted_ = nullptr;
    } else if (borrowed_) {
        // Must come before the exclusion below, because inTop_ is in the top window's coordinates
        // and ExcludeClipRect works relative to the current origin.
        SetWindowOrgEx(hdc_, savedOrgX_, savedOrgY_, nullptr);
        if (savedClip_) {
            SelectClipRgn(hdc_, savedClip_);
            // Takes the window's area out of the restored clip, so whatever is painted later in
            // this shared context does not draw over it.
            ExcludeClipRect(hdc_, inTop_.left, inTop_.top, inTop_.right, inTop_.bottom);
            DeleteObject(savedClip_);
            savedClip_ = nullptr;
        }
        borrowed_ = false;
        if (releaseTo_) ReleaseDC(releaseTo_, hdc_);
        releaseTo_ = nullptr;
    }
    // Makes a second call to end return at once.
    hdc_ = nullptr;
}

// ---- ktOffscreenDevice ----------------------------------------------------------------------------------------------

ktOffscreenDevice::ktOffscreenDevice(ktDeviceWindow* window) : ktDevice(window, false) {
    ktRect r;
    if (window) window->clientRect(r);
    header_.biSize = sizeof(BITMAPINFOHEADER);
    header_.biWidth = r.width();
    // A positive height makes this DIB bottom-up, unlike the picture device's top-down one. The
    // size is taken once, so a later resize of the window is not followed.
    header_.biHeight = r.height();
    header_.biPlanes = 1;
    header_.biBitCount = 24;
    header_.biCompression = BI_RGB;
    width_ = r.width();
    height_ = r.height();
    // An empty client area leaves bits_ and hdc_ null, and both copy methods then do nothing.
    if (width_ <= 0 || height_ <= 0) return;
    BITMAPINFO info{};
    info.bmiHeader = header_;
    HDC screen = GetDC(nullptr);
    dib_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    hdc_ = CreateCompatibleDC(screen);
    if (hdc_ && dib_) previousBitmap_ = SelectObject(hdc_, dib_);
    ReleaseDC(nullptr, screen);
}

ktOffscreenDevice::~ktOffscreenDevice() {
    if (hdc_) {
        if (previousBitmap_) SelectObject(hdc_, previousBitmap_);
        DeleteDC(hdc_);
        // Cleared so that the base destructor, which runs next, finds no context.
        hdc_ = nullptr;
    }
    if (dib_) DeleteObject(dib_);
}

void ktOffscreenDevice::CopyTo(ktDevice* destination) {
    if (!destination || !bits_) return;
    ktRect r;
    destination->clientRect(r);
    BITMAPINFO info{};
    info.bmiHeader = header_;
    // Copied without scaling, from the bitmap's corner to the corner of the destination's client
    // area.
    SetDIBitsToDevice(destination->hdc(), r.left(), r.top(), static_cast<DWORD>(r.width()),
                      static_cast<DWORD>(r.height()), 0, 0, 0, static_cast<UINT>(height_), bits_, &info,
                      DIB_RGB_COLORS);
}

void ktOffscreenDevice::CopyRect(ktDevice* destination, const ktRect& source, const ktRect& target) {
    if (!destination || !bits_) return;
    BITMAPINFO info{};
    info.bmiHeader = header_;
    // The target gives both the position and the size; the source's right and bottom are not used,
    // so nothing is stretched.
    SetDIBitsToDevice(destination->hdc(), target.left(), target.top(), static_cast<DWORD>(target.width()),
                      static_cast<DWORD>(target.height()), source.left(), source.top(), 0, static_cast<UINT>(height_),
                      bits_, &info, DIB_RGB_COLORS);
}

} // namespace qx
