#include "kt/controls/ktPictureChooser.h"

#include "kt/controls/ControlSurface.h"
#include "kt/draw/PictureResource.h"
#include "kt/files/ktFileSpec.h"
#include "platform/win32/Gdi.h"
#include "scene/ports/UiServices.h"

#include <cstdio>

namespace qx {

using namespace win32;

namespace {

// Standard colour 17 fills an empty slot; standard colour 14 is the selection frame.
constexpr COLORREF kEmptySlot = RGB(109, 109, 109);
constexpr COLORREF kSelectionFrame = RGB(252, 0, 0);

// Four lines on the rectangle's inner edge with the selected pen.
void frame(HDC dc, const ktRect& r) {
    MoveToEx(dc, r.left(), r.top(), nullptr);
    LineTo(dc, r.left(), r.bottom() - 1);
    LineTo(dc, r.right() - 1, r.bottom() - 1);
    LineTo(dc, r.right() - 1, r.top());
    LineTo(dc, r.left(), r.top());
}

} // namespace

ktPictureChooser::ktPictureChooser(const ktRect& rect, ktWindow* parent, int32_t id)
    : ktControl(rect, parent, "", id) {
    ktPictureChooser::init();
    create();
}

ktPictureChooser::~ktPictureChooser() = default;

void ktPictureChooser::init() {
    mapPath_.reset();
    thumbnail_.reset();
    selected_ = false;
}

void ktPictureChooser::setSelected(bool selected) {
    if (selected && !thumbnail_) return;
    selected_ = selected;
    redraw();
}

bool ktPictureChooser::isSelected() {
    return selected_;
}

ktPicture* ktPictureChooser::thumbnail() {
    return thumbnail_.get();
}

PathName* ktPictureChooser::mapPath() {
    return mapPath_.get();
}

std::unique_ptr<ktPicture> ktPictureChooser::pictureOfFile(const char* path) {
    ktRect r;
    clientRect(r);
    return std::unique_ptr<ktPicture>(uiServices().pictureFromFile(path, r.width(), r.height()));
}

void ktPictureChooser::setMap(const char* path, const ktPicture* picture) {
    mapPath_.reset();
    if (path) mapPath_ = std::make_unique<PathName>(path);
    thumbnail_.reset();
    if (picture) {
        thumbnail_ = std::make_unique<ktPicture>(*picture);
    } else if (mapPath_ && mapPath_->c_str()[0] != '\0' && mapPath_->c_str()[0] != '|') {
        thumbnail_ = pictureOfFile(mapPath_->c_str());
    }
    redraw();
}

bool ktPictureChooser::onDraw(ktEvent&) {
    ControlSurface surface(*this, true);
    HDC dc = surface.dc();
    if (!dc) return false;
    ktRect r;
    clientRect(r);
    if (!thumbnail_) {
        ktRect inner = r;
        inner.inset(1, 1);
        RECT fill;
        inner.toRECT(&fill);
        HBRUSH brush = CreateSolidBrush(kEmptySlot);
        FillRect(dc, &fill, brush);
        DeleteObject(brush);
    } else {
        drawPicture(dc, *thumbnail_, 0, 0);
        if (selected_) {
            HPEN pen = CreatePen(PS_SOLID, 1, kSelectionFrame);
            HGDIOBJ old = SelectObject(dc, pen);
            ktRect inner = r;
            inner.inset(1, 1);
            frame(dc, inner);
            inner.inset(1, 1);
            frame(dc, inner);
            SelectObject(dc, old);
            DeleteObject(pen);
        }
    }
    frame(dc, r);
    return false;
}

bool ktPictureChooser::onDoubleClick(ktEvent&) {
    char prompt[sizeof "Texture Map Selected: " + PathName::kSize];
    char name[PathName::kSize] = "";
    if (mapPath_) mapPath_->fileName(name, sizeof name);
    std::snprintf(prompt, sizeof prompt, "%s%s", kPrompt, name);
    ktFileSpec spec;
    const int32_t types[1] = {kImageFileType};
    if (!spec.openDialog(1, types, prompt)) return false;
    auto chosen = std::make_unique<PathName>();
    spec.getPath(*chosen);
    mapPath_ = std::move(chosen);
    thumbnail_ = pictureOfFile(mapPath_->c_str());
    redraw();
    if (ktWindow* p = parent()) p->sendCommand(kMapChosenCommand, id(), kControlNotify);
    return true;
}

} // namespace qx
