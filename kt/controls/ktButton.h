// Buttons, captions and fills that the interface places on its pages.
//
//   ktButton   a native push button of the system's "BUTTON" class; clicks reach the parent as the system's
//              WM_COMMAND (a command event with the button's id). Every button but those asked to keep the system's
//              font uses one 8-point font made by the first button of the process and kept for its life.
//   ktCaption  a text label drawn by the library in one of two font styles, over the window's background or opaque
//              on a colour of its own; a windowless caption draws off-screen and copies the result whole.
//   ktFill     a rectangle painted in one colour.
//
//     new ktButton(ktRect(10, 10, 90, 34), page, "Apply", IDC_APPLY, false);
//     new ktCaption(ktRect(10, 40, 200, 60), page, "Bevel", ktCaption::kStyleArial, 1, nullptr, false);
//     new ktFill(ktRect(0, 70, 300, 72), page, ktColor(3));
//
// A button needs a native parent: under a windowless top window it has no native window and does nothing.
#pragma once

#include "kt/draw/ktColor.h"
#include "kt/window/ktControl.h"
#include "kt/window/ktWindow.h"
#include "platform/win32/Types.h"

#include <memory>

namespace qx {

class ktButton : public ktControl {
public:
    ktButton(const ktRect& rect, ktWindow* parent, const char* title, int32_t id, bool systemFont);
    ~ktButton() override = default;

    win32::DWORD style() const override;
    void className(char* buffer) const override;
    // Grey and silence the native button only: isDisabled() keeps its value.
    void disable() override;
    void enable() override;
    virtual void setLabel(const char* text);

    // The font every button shares, null until the first button made it (or when making it failed).
    static win32::HFONT sharedFont();
    // The height the shared font was made with: minus 8 points at the screen's pixels per inch.
    static int32_t sharedFontHeight();
    // Forgets the shared font so that a test's next button makes it again at the desktop's resolution.
    static void resetSharedFont();

private:
    void subclass();
    static win32::LRESULT buttonProc(win32::HWND hwnd, win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam);

    win32::WNDPROC oldProc_ = nullptr;
    bool systemFont_ = false;
};

class ktCaption : public ktWindow {
public:
    static constexpr int32_t kStyleArial = 0;  // "Arial" 14, regular
    static constexpr int32_t kStyleSystem = 1; // "System" 10, bold
    static constexpr int32_t kFaceSize = 260;

    // alignment: 1 centres each line; 2 asks for vertical centring, which word-wrapped text does not do; anything
    // else is left and top. Without a colour an opaque caption is painted in standard colour 1.
    ktCaption(const ktRect& rect, ktWindow* parent, const char* title, int32_t fontStyle, int32_t alignment,
              const ktColor* colour, bool opaque);
    ~ktCaption() override = default;

    void typeName(char* buffer) const override;
    bool onDraw(ktEvent& e) override;
    bool onEraseBackground(ktEvent& e) override;
    void init() override;
    // Styles other than the two above change nothing; the new style shows at the next paint.
    virtual void setFontStyle(int32_t style);
    virtual void setText(const char* text);

    const char* faceName() const { return faceName_; }
    int32_t fontSize() const { return fontSize_; }
    bool isBold() const { return bold_; }
    bool isOpaque() const { return opaque_; }
    int32_t alignment() const { return alignment_; }
    const ktColor& color() const { return color_; }

private:
    char faceName_[kFaceSize] = {};
    int32_t fontSize_ = 0;
    bool bold_ = false;
    bool opaque_ = false;
    int32_t alignment_ = 0;
    ktColor color_{1};
};

class ktFill : public ktWindow {
public:
    ktFill(const ktRect& rect, ktWindow* parent, const ktColor& colour);
    ~ktFill() override = default;

    void typeName(char* buffer) const override;
    bool onDraw(ktEvent& e) override;
    void init() override;

    const ktColor& color() const { return *color_; }

private:
    std::unique_ptr<ktColor> color_;
};

} // namespace qx
