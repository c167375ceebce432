/*
 * Paints a strip by showing one whole picture out of a list, chosen by current_. addTab fills the
 * list from bitmap resources, selectTab moves current_ and asks for a repaint, and a mouse release
 * only turns its x into a notification. Until the first selectTab current_ is -1 and nothing is
 * drawn.
 */
#include "kt/controls/ktTabs.h"

#include "kt/draw/PictureDrawing.h"
#include "kt/draw/PictureResource.h"
#include "kt/draw/ktDevice.h"
#include "platform/win32/Win32.h"

namespace qx {

using namespace win32;

ktTabs::ktTabs(const ktRect& rect, ktWindow* parent, int32_t id) : ktControl(rect, parent, "", id) {
    ktTabs::init();
    create();
}

ktTabs::~ktTabs() {
    // Last to first, as they were added.
    while (!tabs_.empty()) tabs_.pop_back();
}

void ktTabs::init() {
    current_ = -1;
}

void ktTabs::addTab(int32_t bitmapId, int32_t width) {
    if (bitmapId == 0) return;
    auto tab = std::make_unique<ktTab>();
    tab->picture = pictureFromResource(instance(), bitmapId);
    tab->width = width;
    tabs_.push_back(std::move(tab));
    update();
}

void ktTabs::selectTab(int32_t index) {
    current_ = index;
    redraw();
}

int32_t ktTabs::tabAtX(int32_t x) const {
    for (size_t i = 0; i < tabs_.size(); ++i) {
        // With widths 60 and 70, x = 60 leaves 0 and gives tab 0, while x = 61 leaves 1, then -69,
        // and gives tab 1.
        x -= tabs_[i]->width;
        if (x <= 0) return static_cast<int32_t>(i);
    }
    return -1;
}

bool ktTabs::onMouseUp(ktEvent& e) {
    releaseMouse();
    // The press's pressed state ends here: the base release, which would send a click of its own, does not run.
    pressed_ = false;
    inside_ = false;
    int32_t tab = tabAtX(e.point.getX());
    if (tab >= 0) notify(tab, kControlNotify);
    return false;
}

bool ktTabs::onDraw(ktEvent&) {
    // Built before the checks so that the paint cycle begins and ends even when there is no tab to
    // show.
    ktPaintDevice surface(this);
    if (!surface.hdc() || current_ < 0 || current_ >= tabCount()) return false;
    if (const ktPicture* picture = tabs_[static_cast<size_t>(current_)]->picture.get())
        drawPictureAt(surface, *picture, 0, 0);
    return false;
}

} // namespace qx
