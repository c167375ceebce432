// ktEditField: the library's text field, a native "EDIT" child whose window procedure the field replaces so that it
// can filter what is typed (digits only, upper case), take Enter as the end of editing, select all text when it gets
// the focus and tell its parent through the command protocol: value 0 after each character typed, value 1 when
// editing finished (focus lost, or Enter, which sends value 1 twice: once from the focus loss, once itself).
//
//     ktEditField field(ktRect(10, 10, 60, 26), panel, 7, true, false, false, false, 0);  // numeric, one line
//     field.setFloat(2.5);           // "2.500000"
//     double v = field.getFloat();   // when the panel hears (7, 1)
//
// The field is no control: it has no disabled state of its own and always sends. It owns its native window and the
// font it gave it; the native window's own procedure is put back before the window is destroyed.
#pragma once

#include "kt/window/ktWindow.h"
#include "platform/win32/Types.h"

#include <cstdint>

namespace qx {

class ktEditField : public ktWindow {
public:
    // getText copies at most this many characters (and a terminator).
    static constexpr int32_t kTextLimit = 63;

    // extraFlag and extraValue are taken and have no effect.
    ktEditField(const ktRect& rect, ktWindow* parent, int32_t id, bool numericOnly, bool multiline, bool extraFlag,
                bool upperCase, int32_t extraValue);
    ~ktEditField() override;

    void typeName(char* buffer) const override;
    void activate() override;
    bool onKeyDown(ktEvent& e) override;
    win32::DWORD exStyle() const override;
    win32::DWORD style() const override;
    void className(char* buffer) const override;
    void init() override;

    virtual void setText(const char* text);
    virtual void setInt(int32_t value);
    virtual void setFloat(double value);
    // out must hold kTextLimit + 1 characters.
    virtual void getText(char* out);
    virtual int32_t getInt();
    virtual double getFloat();
    virtual void notifyChanged();
    virtual void commit();
    virtual void setMaxLines(int32_t n);
    virtual int32_t maxLines();
    virtual void disable();
    virtual void enable();
    virtual void spare();
    virtual void notifyDone();

    bool isNumericOnly() const { return numericOnly_; }
    bool isMultiline() const { return multiline_; }
    bool isUpperCase() const { return upperCase_; }
    // A field of a dialog hands Return (after committing itself), keypad Enter and Escape on to its top window as
    // key presses, so that the dialog answers them with its default button and Cancel while the field has the focus.
    void handDialogKeys() { handsDialogKeys_ = true; }
    bool handsDialogKeys() const { return handsDialogKeys_; }

private:
    friend win32::LRESULT editFieldProc(win32::HWND, win32::UINT, win32::WPARAM, win32::LPARAM);
    void subclass();
    void unsubclass();
    win32::LRESULT defaultProcessing(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam);
    bool atLineLimit();

    win32::WNDPROC oldWindowProc_ = nullptr;
    bool numericOnly_ = false;
    bool multiline_ = false;
    bool extraFlag_ = false;
    bool upperCase_ = false;
    bool hasMaxLines_ = false;
    bool handsDialogKeys_ = false;
    int32_t maxLines_ = 0;
    win32::HFONT font_ = nullptr;
};

// The replaced window procedure of every edit field.
win32::LRESULT editFieldProc(win32::HWND hwnd, win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam);

} // namespace qx
