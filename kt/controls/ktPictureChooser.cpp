/*
 * Holds a path, a thumbnail and a selected flag, and paints them as a framed slot. The path and
 * thumbnail change together by two routes: the owner calls setMap, or the user double-clicks and
 * picks a file. Both can read the image through pictureOfFile, but only the double click sends the
 * parent a command.
 */
#include "kt/controls/ktPictureChooser.h"

#include "kt/draw/PictureDrawing.h"
#include "kt/draw/PictureResource.h"
#include "kt/draw/ktColor.h"
#include "kt/draw/ktDevice.h"
#include "kt/draw/ktDrawingItem.h"
#include "kt/files/ktFileSpec.h"
#include "platform/win32/Gdi.h"
#include "scene/ports/PictureFile.h"

#include <cstdio>

namespace qx {

using namespace win32;

namespace {

// An empty slot is filled with standard colour 17; the selection frame is standard colour 14.
constexpr int32_t kEmptySlotColor = 17;
constexpr int32_t kSelectionFrameColor = 14;

} // namespace

ktPictureChooser::ktPictureChooser(const ktRect& rect, ktWindow* parent, int32_t id) : ktControl(rect, parent, "", id) {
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

// The size is taken from the client area at the moment of the call; a thumbnail already read is
// not scaled again later.
std::unique_ptr<ktPicture> ktPictureChooser::pictureOfFile(const char* path) {
    ktRect r;
    clientRect(r);
    return pictureFromFile(path, r.width(), r.height());
}

// A given picture is copied, so the caller keeps its own, and it takes precedence over reading the
// file. With no picture, an empty path or one such as "|Layer" is still stored but leaves the
// thumbnail null, and the slot is painted as empty.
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
    ktPaintDevice device(this);
    if (!device.hdc()) return false;
    ktRect r;
    clientRect(r);
    if (!thumbnail_) {
        ktRect inner = r;
        inner.inset(1, 1);
        device.fillRect(inner, ktBrush(ktColor(kEmptySlotColor)));
    } else {
        drawPictureAt(device, *thumbnail_, 0, 0);
        if (selected_) {
            const ktColor red(kSelectionFrameColor);
            ktPen pen(1, &red);
            pen.selectInto(&device);
            // Two one-pixel frames, inset by 1 and by 2, make a selection border two pixels thick,
            // just inside the outer frame drawn last.
            ktRect inner = r;
            inner.inset(1, 1);
            device.frameRect(inner);
            inner.inset(1, 1);
            device.frameRect(inner);
            pen.deselect();
        }
    }
    device.frameRect(r);
    return false;
}

bool ktPictureChooser::onDoubleClick(ktEvent&) {
    // The literal repeats kPrompt because sizeof on that pointer would not give the text's length;
    // the two must stay in step.
    char prompt[sizeof "Texture Map Selected: " + PathName::kSize];
    char name[PathName::kSize] = "";
    if (mapPath_) mapPath_->fileName(name, sizeof name);
    std::snprintf(prompt, sizeof prompt, "%s%s", kPrompt, name);
    ktFileSpec spec;
    const int32_t types[1] = {kImageFileType};
    if (!spec.openDialog(1, types, prompt)) return false;
    auto chosen = std::make_unique<PathName>();
    spec.getPath(*chosen);
    // The old map survives a cancelled dialog, as nothing is replaced before this point. The
    // command goes out last, so the parent's handler already finds the new path and thumbnail.
    mapPath_ = std::move(chosen);
    thumbnail_ = pictureOfFile(mapPath_->c_str());
    redraw();
    if (ktWindow* p = parent()) p->sendCommand(kMapChosenCommand, id(), kControlNotify);
    return true;
}

} // namespace qx
