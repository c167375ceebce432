// The pop-up menu control: items, selection, searches, the pop-up run and keyboard stepping. Its drawing is in
// ktMenuDrawing.cpp.
#include "kt/controls/ktMenu.h"

#include "platform/win32/Win32.h"

#include <cstring>
#include <new>

namespace qx {

using namespace win32;

namespace {

// Copies at most an entry's worth of text (255 characters and the NUL): a longer text is cut, never written past
// the entry.
void copyEntry(char* out, const char* text) {
    size_t n = text ? std::strlen(text) : 0;
    if (n > static_cast<size_t>(ktMenu::kTextEntrySize - 1)) n = ktMenu::kTextEntrySize - 1;
    if (n) std::memcpy(out, text, n);
    out[n] = '\0';
}

} // namespace

ktMenu::ktMenu(const ktRect& rect, ktWindow* parent, int32_t id, bool largeFont, bool spareOption, bool noWindow)
    : ktControl(rect, parent, "", id) {
    ktMenu::init();
    noWindow_ = noWindow;
    if (noWindow_) {
        // A submenu is never shown, hit-tested or painted as a window of its own, also inside a windowless tree.
        if (parent_ && isWindowless()) parent_->removeChild(this);
    } else {
        enableHoverRedraw();
        create();
    }
    largeFont_ = largeFont;
    spareOption_ = spareOption;
}

ktMenu::~ktMenu() {
    if (font_) DeleteObject(font_);
    for (HFONT& f : itemFonts_) {
        if (f) DeleteObject(f);
        f = nullptr;
    }
    freeTexts();
}

// Fit to run again on a used menu: the old text block and measuring font are released here. The
// cached item fonts are kept, since they do not depend on the items.
void ktMenu::init() {
    currentIndex_ = 0;
    submenuIndex_ = -1;
    freeTexts();
    itemCount_ = 0;
    showMarks_ = true;
    label_[0] = '\0';
    values_.clear();
    styles_.clear();
    submenus_.clear();
    nextFlashTick_ = 0;
    flashing_ = false;
    focusOnClick_ = false;
    if (font_) DeleteObject(font_);
    font_ = CreateFontA(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, "Arial");
}

void ktMenu::freeTexts() {
    // textBlock_ and texts_ are set and cleared together. The block stays locked as long as it
    // exists, so texts_ can be used directly, and the lock is undone before the block is freed.
    if (!textBlock_) return;
    GlobalUnlock(textBlock_);
    GlobalFree(textBlock_);
    textBlock_ = nullptr;
    texts_ = nullptr;
}

bool ktMenu::isSubmenuItem(int32_t index) const {
    return validIndex(index) && values_[static_cast<size_t>(index)] == kSubmenuValue;
}

ktMenu* ktMenu::submenuAt(int32_t index) const {
    return validIndex(index) ? submenus_[static_cast<size_t>(index)] : nullptr;
}

int32_t ktMenu::appendSeparator() {
    return appendItem("-", kSeparatorValue);
}

// Adds the text as the last 256-byte entry, and the value, submenu and style as the last elements
// of their lists; these must stay in step, because one index reads them all. Growing may move the
// block, so pointers from texts() or entry() do not outlive this call.
int32_t ktMenu::appendItem(const char* text, int32_t value) {
    // The block grows by one entry per item; a failure to get or grow it leaves the menu as it was and is raised.
    size_t bytes = (static_cast<size_t>(itemCount_) + 1) * kTextEntrySize;
    if (!textBlock_) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kTextEntrySize);
        char* locked = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
        if (!locked) {
            if (block) GlobalFree(block);
            throw std::bad_alloc();
        }
        textBlock_ = block;
        texts_ = locked;
        bytes = kTextEntrySize;
    } else {
        // Example: with three items the block has 768 bytes, so 768 / 256 + 1 = 4 entries, or 1024
        // bytes, are asked for and the new text goes to offset 768.
        bytes = (GlobalSize(textBlock_) / kTextEntrySize + 1) * kTextEntrySize;
        // A movable block can be moved only while it is unlocked, and its address has to be
        // fetched again afterwards.
        GlobalUnlock(textBlock_);
        HGLOBAL grown = GlobalReAlloc(textBlock_, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
        // When growing fails the old block is still valid; it is locked again below before the
        // throw, so the existing entries stay readable.
        if (grown) textBlock_ = grown;
        texts_ = static_cast<char*>(GlobalLock(textBlock_));
        if (!grown || !texts_) throw std::bad_alloc();
    }
    values_.reserve(values_.size() + 1);
    submenus_.reserve(submenus_.size() + 1);
    styles_.reserve(styles_.size() + 1);
    copyEntry(texts_ + bytes - kTextEntrySize, text);
    ++itemCount_;
    values_.push_back(value);
    // A submenu item gets its pointer from appendSubmenu. Calling appendItem directly with
    // kSubmenuValue would leave submenus_ one element short and shift later pointers against their
    // items.
    if (value != kSubmenuValue) submenus_.push_back(nullptr);
    return addItemStyle(value);
}

int32_t ktMenu::appendSubmenu(const char* text, ktMenu* submenu) {
    int32_t index = appendItem(text, kSubmenuValue);
    submenus_.push_back(submenu);
    return index;
}

// The selection indexes keep their old numbers and may point at other items once the menu is
// refilled, so callers select anew.
void ktMenu::removeAll() {
    itemCount_ = 0;
    freeTexts();
    styles_.clear();
    values_.clear();
    submenus_.clear();
}

void ktMenu::setStyleForValue(int32_t value, bool bold, bool italic, bool marked) {
    if (ktMenuItemStyle* s = styleForValue(value)) {
        s->bold = bold;
        s->italic = italic;
        s->marked = marked;
    }
}

void ktMenu::setStyleAt(int32_t index, bool bold, bool italic, bool marked) {
    if (index < 0 || static_cast<size_t>(index) >= styles_.size()) return;
    ktMenuItemStyle& s = *styles_[static_cast<size_t>(index)];
    s.bold = bold;
    s.italic = italic;
    s.marked = marked;
}

void ktMenu::clearStyles() {
    for (auto& s : styles_) {
        s->bold = false;
        s->italic = false;
    }
}

void ktMenu::enableValue(int32_t value, bool enabled) {
    if (ktMenuItemStyle* s = styleForValue(value)) s->greyed = !enabled;
}

// Compares without regard to case and sees only this menu's own items, including submenu titles,
// which findItemByText skips.
int32_t ktMenu::indexOfText(const char* text) {
    for (int32_t i = 0; i < itemCount_; ++i) {
        if (_stricmp(entry(i), text ? text : "") == 0) return i;
    }
    return -1;
}

void ktMenu::setItemText(int32_t index, const char* text) {
    if (validIndex(index)) copyEntry(entry(index), text);
}

// Searches in item order and enters each submenu as it comes, so the first match wins for a
// duplicate value. out needs room for a whole 256-byte entry and is left untouched when nothing
// matches.
bool ktMenu::textOfValue(int32_t value, char* out) {
    for (int32_t i = 0; i < itemCount_; ++i) {
        if (isSubmenuItem(i)) {
            ktMenu* sub = submenus_[static_cast<size_t>(i)];
            if (sub && sub->textOfValue(value, out)) return true;
        } else if (values_[static_cast<size_t>(i)] == value) {
            std::strcpy(out, entry(i));
            return true;
        }
    }
    return false;
}

// Selects one of this menu's own items, leaving any submenu selection, and does not notify the
// parent. The index is stored unchecked; outside the items the value becomes 0.
void ktMenu::selectIndex(int32_t index) {
    currentIndex_ = index;
    currentValue_ = valueAt(index);
    submenuIndex_ = -1;
    if (!noWindow_) ktWindow::redraw();
}

int32_t ktMenu::commandValue() {
    return value();
}

// currentIndex_ counts within the submenu when submenuIndex_ is not -1. Example: submenuIndex_ 2
// and currentIndex_ 0 give the value of the first item in the submenu attached to item 2. A
// missing submenu gives -1.
int32_t ktMenu::value() {
    if (submenuIndex_ == -1) return valueAt(currentIndex_);
    ktMenu* sub = submenuAt(submenuIndex_);
    return sub ? sub->valueAt(currentIndex_) : -1;
}

void ktMenu::setFocusOnClick(bool on) {
    focusOnClick_ = on;
}

void ktMenu::setLabel(const char* text, bool showMarks) {
    copyEntry(label_, text);
    showMarks_ = showMarks;
    // A submenu has no window to redraw (and a null window would stand for every window of the desktop).
    if (!noWindow_) ktControl::redraw();
}

void ktMenu::hideMarks() {
    showMarks_ = false;
}

ktMenuItemStyle* ktMenu::styleForValue(int32_t value) {
    for (auto& s : styles_) {
        if (s->itemValue == value) return s.get();
    }
    return nullptr;
}

ktMenuItemStyle* ktMenu::styleAt(int32_t index) {
    if (index >= 1 && static_cast<size_t>(index) < styles_.size()) return styles_[static_cast<size_t>(index)].get();
    return nullptr;
}

int32_t ktMenu::addItemStyle(int32_t value) {
    auto record = std::make_unique<ktMenuItemStyle>();
    record->itemValue = value;
    styles_.push_back(std::move(record));
    return static_cast<int32_t>(styles_.size()) - 1;
}

int32_t ktMenu::indexOfValue(int32_t value) {
    for (int32_t i = 0; i < itemCount_; ++i) {
        if (values_[static_cast<size_t>(i)] == value) return i;
    }
    return -1;
}

bool ktMenu::itemText(int32_t index, char* out) {
    if (validIndex(index)) {
        std::strcpy(out, entry(index));
    } else {
        out[0] = '\0';
    }
    return true;
}

void ktMenu::enableAt(int32_t index, bool enabled) {
    if (index >= 0 && static_cast<size_t>(index) < styles_.size())
        styles_[static_cast<size_t>(index)]->greyed = !enabled;
}

int32_t ktMenu::valueAt(int32_t index) const {
    // Outside the items (a selection left over from before removeAll) there is no value: 0, as before any choice.
    return validIndex(index) ? values_[static_cast<size_t>(index)] : 0;
}

// Selects what it finds as well as reporting it. A match among this menu's own items returns its
// index and value. A match in a submenu is recorded in submenuIndex_, currentIndex_ and
// currentValue_, while the result and *valueOut stay -1. With no match the selection is unchanged.
int32_t ktMenu::findItemByText(int32_t, const char* text, int32_t* valueOut) {
    *valueOut = -1;
    const char* wanted = text ? text : "";
    for (int32_t i = 0; i < itemCount_; ++i) {
        if (isSubmenuItem(i)) {
            ktMenu* sub = submenus_[static_cast<size_t>(i)];
            if (!sub) continue;
            int32_t v = -1;
            int32_t r = sub->findItemByText(i, wanted, &v);
            if (r != -1) {
                submenuIndex_ = i;
                currentIndex_ = r;
                currentValue_ = v;
                return -1;
            }
        } else if (_stricmp(entry(i), wanted) == 0) {
            submenuIndex_ = -1;
            currentIndex_ = i;
            currentValue_ = values_[static_cast<size_t>(i)];
            *valueOut = currentValue_;
            return i;
        }
    }
    return -1;
}

void ktMenu::selectItemByText(const char* text) {
    int32_t v = -1;
    findItemByText(-1, text, &v);
    if (!noWindow_) ktWindow::redraw();
}

void ktMenu::selectValue(int32_t value) {
    int32_t i = indexOfValue(value);
    if (i >= 0) selectIndex(i);
}

bool ktMenu::textOfValueDeep(int32_t value, char* out) {
    return textOfValue(value, out);
}

void ktMenu::selectionText(char* out, int32_t index, int32_t submenuIndex) {
    out[0] = '\0';
    if (submenuIndex == -1) {
        if (validIndex(index)) std::strcpy(out, entry(index));
        return;
    }
    if (ktMenu* sub = submenuAt(submenuIndex)) sub->selectionText(out, index, -1);
}

// Stepping into a submenu selects its first or last item; a submenu without items (or an item without its submenu)
// cannot take the selection, so the step stops before it.
bool ktMenu::selectNext() {
    if (submenuIndex_ == -1) {
        if (currentIndex_ < 0 || currentIndex_ >= itemCount_ - 1) return false;
        int32_t next = currentIndex_ + 1;
        if (isSubmenuItem(next)) {
            ktMenu* sub = submenuAt(next);
            if (!sub || sub->itemCount() == 0) return false;
            // The submenu's own selection is set too, because the next step is passed on to
            // sub->selectNext().
            sub->selectIndex(0);
            submenuIndex_ = next;
            currentIndex_ = 0;
            currentValue_ = sub->valueAt(0);
        } else {
            currentIndex_ = next;
            currentValue_ = values_[static_cast<size_t>(next)];
        }
        return true;
    }
    ktMenu* sub = submenuAt(submenuIndex_);
    if (!sub) return false;
    if (sub->selectNext()) {
        currentIndex_ = sub->currentIndex();
        currentValue_ = sub->valueAt(currentIndex_);
        return true;
    }
    // Past the submenu's last item the step goes on only if the very next item is a submenu with
    // items. Example: from the end of submenu 3 to submenu 4 gives submenuIndex_ 4 and
    // currentIndex_ 0. Otherwise the selection stays.
    ktMenu* following = isSubmenuItem(submenuIndex_ + 1) ? submenuAt(submenuIndex_ + 1) : nullptr;
    if (!following || following->itemCount() == 0) return false;
    following->selectIndex(0);
    ++submenuIndex_;
    currentIndex_ = 0;
    currentValue_ = following->valueAt(0);
    return true;
}

// Mirrors selectNext, but enters a submenu at its last item: stepping back into one with four
// items gives currentIndex_ 3.
bool ktMenu::selectPrevious() {
    if (submenuIndex_ == -1) {
        if (currentIndex_ <= 0 || currentIndex_ >= itemCount_) return false;
        int32_t previous = currentIndex_ - 1;
        if (isSubmenuItem(previous)) {
            ktMenu* sub = submenuAt(previous);
            if (!sub || sub->itemCount() == 0) return false;
            int32_t last = sub->itemCount() - 1;
            sub->selectIndex(last);
            submenuIndex_ = previous;
            currentIndex_ = last;
            currentValue_ = sub->valueAt(last);
        } else {
            currentIndex_ = previous;
            currentValue_ = values_[static_cast<size_t>(previous)];
        }
        return true;
    }
    ktMenu* sub = submenuAt(submenuIndex_);
    if (!sub) return false;
    if (sub->selectPrevious()) {
        currentIndex_ = sub->currentIndex();
        currentValue_ = sub->valueAt(currentIndex_);
        return true;
    }
    ktMenu* before = isSubmenuItem(submenuIndex_ - 1) ? submenuAt(submenuIndex_ - 1) : nullptr;
    if (!before || before->itemCount() == 0) return false;
    int32_t last = before->itemCount() - 1;
    before->selectIndex(last);
    --submenuIndex_;
    currentIndex_ = last;
    currentValue_ = before->valueAt(last);
    return true;
}

// The item values serve as command ids, so the chosen id is the chosen value. With plain false the
// items are owner-drawn and go through measureItem and drawItem. The caller destroys the result,
// which takes the attached submenu pop-ups with it.
HMENU ktMenu::buildPopup(bool plain) {
    HMENU menu = CreateMenu();
    if (!menu) return nullptr;
    for (int32_t i = 0; i < itemCount_; ++i) {
        const char* t = entry(i);
        if (isSubmenuItem(i)) {
            ktMenu* sub = submenus_[static_cast<size_t>(i)];
            // A submenu that shows itself would open without end.
            HMENU popup = sub && sub != this ? sub->buildPopup(plain) : nullptr;
            if (!popup) continue;
            // Three characters of prefix, up to 255 of text and the NUL make 259, which is
            // kTextEntrySize + 3.
            char text[kTextEntrySize + 3];
            std::strcpy(text, i == submenuIndex_ ? ">" : "   ");
            std::strcat(text, t);
            AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text);
        } else if (t[0] == '-') {
            AppendMenuA(menu, MF_SEPARATOR, static_cast<UINT_PTR>(i + 1), nullptr);
        } else {
            UINT flags = plain ? MF_STRING : MF_OWNERDRAW;
            if (styles_[static_cast<size_t>(i)]->greyed) flags |= MF_GRAYED;
            // The cast through uint32_t keeps a negative value from being sign-extended;
            // measureItem and drawItem cast the id back to int32_t.
            AppendMenuA(menu, flags, static_cast<UINT_PTR>(static_cast<uint32_t>(values_[static_cast<size_t>(i)])), t);
        }
    }
    return menu;
}

// Returns the index of the item whose submenu holds the value. Called with -1 at the top, it
// answers -1 both for one of this menu's own items and for no match, which fits the meaning of
// submenuIndex_.
int32_t ktMenu::submenuIndexOfValue(int32_t parentIndex, int32_t value) {
    for (int32_t i = 0; i < itemCount_; ++i) {
        if (isSubmenuItem(i)) {
            ktMenu* sub = submenus_[static_cast<size_t>(i)];
            int32_t r = sub && sub != this ? sub->submenuIndexOfValue(i, value) : -1;
            if (r != -1) return r;
        } else if (values_[static_cast<size_t>(i)] == value) {
            return parentIndex;
        }
    }
    return -1;
}

// Gives the index inside whichever menu holds the value. It walks in the same order as
// submenuIndexOfValue, so for a duplicate value both describe the same item.
int32_t ktMenu::indexOfValueDeep(int32_t value) {
    for (int32_t i = 0; i < itemCount_; ++i) {
        if (isSubmenuItem(i)) {
            ktMenu* sub = submenus_[static_cast<size_t>(i)];
            int32_t r = sub && sub != this ? sub->indexOfValueDeep(value) : -1;
            if (r != -1) return r;
        } else if (values_[static_cast<size_t>(i)] == value) {
            return i;
        }
    }
    return -1;
}

bool ktMenu::onMouseDown(ktEvent& e) {
    if (isDisabled()) return false;
    ktControl::onMouseDown(e);
    POINT p{0, 0};
    // Without a window the place comes from the rectangle in the top window, less the vertical
    // origin of its paint DC. Both branches end in screen coordinates, as TrackPopupMenu expects.
    if (isWindowless()) {
        ktRect r;
        getRectInTop(r);
        ktWindow* top = topWindow();
        POINT origin{0, 0};
        GetWindowOrgEx(top->paintDC(), &origin);
        p = {r.left() + 1, r.bottom() - origin.y};
        ClientToScreen(top->handle(), &p);
        UpdateWindow(top->handle());
    } else {
        // Pending painting is done now, since TrackPopupMenu runs its own message loop and returns
        // only when the pop-up has closed.
        UpdateWindow(handle());
        ktRect r;
        clientRect(r);
        p = {r.left() + 1, r.bottom()};
        ClientToScreen(handle(), &p);
    }
    HMENU m = buildPopup(isWindowless());
    if (!m) return false;
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(m), "");
    // TPM_RETURNCMD makes the call return the chosen id instead of sending a command; 0 means
    // closed without a choice, so 0 is no usable item value here.
    auto cmd = static_cast<int32_t>(TrackPopupMenu(m, TPM_RETURNCMD, p.x, p.y, 0, handle(), nullptr));
    // Detaches m without destroying it. Otherwise DestroyMenu(bar) would destroy m as well, and
    // the next call would get a dead handle.
    RemoveMenu(bar, 0, MF_BYPOSITION);
    DestroyMenu(bar);
    DestroyMenu(m);

    muteClick_ = true;
    // The pop-up's loop takes the button's release, so the press is ended here by hand.
    ktControl::onMouseUp(e);
    releaseMouse();

    if (cmd != 0) {
        currentValue_ = cmd;
        // Example: when value 4 is the first item of the submenu at index 2, currentIndex_ becomes
        // 0 and submenuIndex_ 2. The submenu's own selection then follows, so keyboard steps start
        // from there.
        currentIndex_ = indexOfValueDeep(cmd);
        submenuIndex_ = submenuIndexOfValue(-1, cmd);
        if (ktMenu* sub = submenuIndex_ != -1 ? submenuAt(submenuIndex_) : nullptr) sub->selectIndex(currentIndex_);
        ktControl::redraw();
        notify(value(), kControlNotify);
    } else {
        ktControl::redraw();
    }
    if (focusOnClick_) {
        flashing_ = true;
        SetFocus(handle());
        ktControl::redraw();
    }
    return false;
}

bool ktMenu::onKeyDown(ktEvent& e) {
    bool moved = false;
    switch (e.key) {
    case VK_LEFT:
    case VK_UP:
        moved = selectPrevious();
        break;
    case VK_RIGHT:
    case VK_DOWN:
        moved = selectNext();
        break;
    default:
        return true;
    }
    if (moved) {
        ktWindow::redraw();
        notify(value(), kControlNotify);
    }
    return true;
}

bool ktMenu::onKillFocus(ktEvent&) {
    flashing_ = false;
    ktControl::redraw();
    return true;
}

void ktMenu::onIdle() {
    if (!flashing_) return;
    DWORD now = GetTickCount();
    // nextFlashTick_ starts at 0, so the first idle call while flashing flips the phase at once.
    // After a flip at tick 10000 the next comes at the first idle call past 10500.
    if (now > nextFlashTick_) {
        flashPhase_ = !flashPhase_;
        nextFlashTick_ = now + kFlashInterval;
        ktControl::redraw();
    }
}

} // namespace qx
