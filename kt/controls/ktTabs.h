// ktTabs: a strip of tabs drawn entirely from bitmaps. For every tab the page gives a bitmap resource showing the
// whole strip with that tab in front, and the tab's width; the strip paints the current tab's bitmap at its top-left
// corner. A click is mapped to a tab by adding up the widths from the left and sent to the parent as (id, tab index,
// 0x13); the parent switches its page and answers with selectTab. A click never changes the current tab itself.
//
//     ktTabs tabs(ktRect(0, 0, 300, 24), page, 12);
//     tabs.addTab(301, 60);   // bitmap 301: the strip with tab 0 in front
//     tabs.addTab(302, 70);
//     tabs.selectTab(0);
//
// Ownership: the strip owns its tab records and their pictures.
#pragma once

#include "kt/window/ktControl.h"
#include "scene/ports/ktPicture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

struct ktTab {
    std::unique_ptr<ktPicture> picture;
    int32_t width = 0;
};

class ktTabs : public ktControl {
public:
    ktTabs(const ktRect& rect, ktWindow* parent, int32_t id);
    ~ktTabs() override;

    bool onDraw(ktEvent& e) override;
    bool onMouseUp(ktEvent& e) override;
    void init() override;

    // Bitmap id 0 adds nothing.
    virtual void addTab(int32_t bitmapId, int32_t width);
    // The parent is not notified; an index that names no tab leaves the strip unpainted.
    virtual void selectTab(int32_t index);

    int32_t current() const { return current_; }
    int32_t tabCount() const { return static_cast<int32_t>(tabs_.size()); }
    const ktTab& tabAt(int32_t index) const { return *tabs_[static_cast<size_t>(index)]; }
    // The tab under x (the strip's client coordinates), or -1 right of every tab; a point left of the strip is the
    // first tab's.
    int32_t tabAtX(int32_t x) const;

private:
    std::vector<std::unique_ptr<ktTab>> tabs_;
    int32_t current_ = -1;
};

} // namespace qx
