// ktMenu: the pop-up menu control. A rounded button shows the selected item's text (or a fixed label) with a small
// up and down arrow at its right; a press opens a native pop-up menu just below it, and the item chosen becomes the
// selection and is sent to the parent as (id, the item's value, 0x13). Items are identified by their int32 values.
// A submenu is a ktMenu made without a window (noWindow) and attached to an item; it holds one level of items.
//
//     ktMenu sizes(ktRect(10, 10, 130, 30), page, 7, false, false, false);
//     sizes.appendItem("Small", 1);
//     sizes.appendSeparator();
//     ktMenu more(ktRect(), nullptr, 0, false, false, true);   // a submenu: no window
//     more.appendItem("Huge", 4);
//     sizes.appendSubmenu("More", &more);
//     sizes.selectValue(1);
//     ... the parent's onCommand sees (7, 4) after "Huge" is chosen; sizes.value() answers 4.
//
// Ownership: the menu owns its item texts, values and styles and its measuring font; it never owns its submenus
// (their creator deletes them, after the menus that show them). Item texts and the label keep at most 255
// characters; an index outside the items is ignored by every operation that takes one.
#pragma once

#include "kt/window/ktControl.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

struct ktMenuItemStyle {
    int32_t itemValue = 0;
    bool bold = false;
    bool italic = false;
    bool marked = false;
    bool greyed = false;
};

class ktMenu : public ktControl {
public:
    // Each item's text is kept in a 256-byte entry of the text block.
    static constexpr int32_t kTextEntrySize = 256;
    static constexpr int32_t kSeparatorValue = 9999;
    static constexpr int32_t kSubmenuValue = -123;
    // How long each phase of the arrows' flashing lasts, in milliseconds of the tick clock.
    static constexpr uint32_t kFlashInterval = 500;

    ktMenu(const ktRect& rect, ktWindow* parent, int32_t id, bool largeFont, bool spareOption, bool noWindow);
    ~ktMenu() override;

    bool onDraw(ktEvent& e) override;
    bool onMessage(ktEvent& e) override;
    bool onMouseDown(ktEvent& e) override;
    bool onKillFocus(ktEvent& e) override;
    bool onKeyDown(ktEvent& e) override;
    void onIdle() override;
    void init() override;

    virtual int32_t appendSeparator();
    virtual int32_t appendItem(const char* text, int32_t value);
    virtual int32_t appendSubmenu(const char* text, ktMenu* submenu);
    virtual void removeAll();
    virtual void setStyleForValue(int32_t value, bool bold, bool italic, bool marked);
    virtual void setStyleAt(int32_t index, bool bold, bool italic, bool marked);
    virtual void clearStyles();
    virtual void enableValue(int32_t value, bool enabled);
    virtual int32_t indexOfText(const char* text);
    virtual void setItemText(int32_t index, const char* text);
    virtual bool textOfValue(int32_t value, char* out);
    virtual void selectIndex(int32_t index);
    virtual int32_t value();
    // The menu's value, which its commands carry.
    int32_t commandValue() override;
    virtual void setFocusOnClick(bool on);
    virtual void setLabel(const char* text, bool showMarks);
    virtual void hideMarks();
    virtual ktMenuItemStyle* styleForValue(int32_t value);
    // The record of item index for 1 <= index < the number of records; item 0 answers null.
    virtual ktMenuItemStyle* styleAt(int32_t index);
    virtual int32_t addItemStyle(int32_t value);
    virtual int32_t indexOfValue(int32_t value);
    virtual bool itemText(int32_t index, char* out);
    virtual void enableAt(int32_t index, bool enabled);

    // Non-virtual operations.
    int32_t valueAt(int32_t index) const;
    int32_t currentIndex() const { return currentIndex_; }
    int32_t currentValue() const { return currentValue_; }
    int32_t submenuIndex() const { return submenuIndex_; }
    int32_t itemCount() const { return itemCount_; }
    ktMenu* submenuAt(int32_t index) const;
    int32_t findItemByText(int32_t parentIndex, const char* text, int32_t* valueOut);
    void selectItemByText(const char* text);
    void selectValue(int32_t value);
    bool textOfValueDeep(int32_t value, char* out);
    // out holds at least 256 bytes; empty when the index lies outside the items.
    void selectionText(char* out, int32_t index, int32_t submenuIndex);
    bool selectNext();
    bool selectPrevious();
    win32::HMENU buildPopup(bool plain);
    int32_t submenuIndexOfValue(int32_t parentIndex, int32_t value);
    int32_t indexOfValueDeep(int32_t value);

    bool isFlashing() const { return flashing_; }
    bool flashPhase() const { return flashPhase_; }
    bool showsMarks() const { return showMarks_; }
    const char* label() const { return label_; }
    // The items' text entries, or null while the menu has no items.
    const char* texts() const { return texts_; }

    // The looks of the button and its parts, drawn on a device context in the control's client coordinates.
    void drawNormalLook(win32::HDC dc);
    void drawPressedLook(win32::HDC dc);
    void drawDisabledLook(win32::HDC dc);
    void drawArrows(win32::HDC dc, bool pressed);
    void drawContent(win32::HDC dc);
    // The pen must be selected in the device context; the insets are from the top, left, bottom and right edges.
    static void drawLowerRightCorner(win32::HDC dc, const win32::RECT& c, int32_t dt, int32_t dl, int32_t db,
                                     int32_t dr);
    static void drawUpperLeftCorner(win32::HDC dc, const win32::RECT& c, int32_t dt, int32_t dl, int32_t db,
                                    int32_t dr);
    // The grey shades of the button, 0 (white) to 15, and four blues; any other index answers black.
    static win32::COLORREF menuShade(int32_t index);

private:
    bool validIndex(int32_t index) const { return index >= 0 && index < itemCount_; }
    bool isSubmenuItem(int32_t index) const;
    char* entry(int32_t index) const { return texts_ + static_cast<size_t>(index) * kTextEntrySize; }
    void freeTexts();
    void measureItem(ktEvent& e);
    void drawItem(ktEvent& e);
    // The face an item of that weight and slant is drawn in, made once: a list of many items (the installed fonts)
    // measures and draws each one, and a face made per item was most of the time the list took to open.
    win32::HFONT itemFont(bool bold, bool italic);

    win32::HGLOBAL textBlock_ = nullptr;
    char* texts_ = nullptr;
    win32::HFONT font_ = nullptr;
    win32::HFONT itemFonts_[4] = {};
    int32_t currentIndex_ = 0;
    int32_t currentValue_ = 0;
    int32_t submenuIndex_ = -1;
    int32_t itemCount_ = 0;
    uint32_t nextFlashTick_ = 0;
    bool flashing_ = false;
    bool focusOnClick_ = false;
    bool flashPhase_ = false;
    bool largeFont_ = false;
    bool spareOption_ = false;
    std::vector<int32_t> values_;
    bool showMarks_ = true;
    char label_[kTextEntrySize] = {};
    std::vector<std::unique_ptr<ktMenuItemStyle>> styles_;
    std::vector<ktMenu*> submenus_; // not owned
    bool noWindow_ = false;
};

} // namespace qx
