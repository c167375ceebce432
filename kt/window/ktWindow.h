// ktWindow: the root of every window of the system. A window is either native (it owns a Win32 window of the class
// "__ktWindowClassName" whose messages reach its handlers through ktWindowProc) or windowless (it lives in its
// parent's list of children, takes its place from its rectangle and is hit-tested and drawn through its top window;
// the effect-controls panel is such a tree, attached to the host's window).
//
//     class Palette : public ktWindow {
//     public:
//         Palette(ktRect& r, ktWindow* parent) : ktWindow(r, parent, "Palette", true, false, false) { create(); }
//         bool onMouseDown(ktEvent& e) override { ...; return false; }   // false: handled
//     };
//
// Ownership: a window owns its native window (destroyed with it, never an attached foreign one) and its background
// picture; it does not own its children. A windowless child takes itself out of its parent's list when it is
// deleted, and a parent that goes first leaves its children without a parent instead of pointing at freed memory.
// A window whose native creation failed keeps a null handle; every later call on it is harmless.
#pragma once

#include "kt/draw/ktDeviceWindow.h"
#include "kt/geometry/ktPoint.h"
#include "kt/geometry/ktRect.h"
#include "kt/window/ktEvent.h"
#include "kt/window/ktPtrArray.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <memory>

namespace qx {

class ktPicture;
class ktDevice;

class ktWindow : public ktDeviceWindow {
public:
    static constexpr int32_t kTitleSize = 260;
    // offsetTo into a top-level window subtracts this much more from y: room for its caption.
    static constexpr int32_t kCaptionAllowance = 20;
    // The class background brush, a COLORREF (red 238, green 238, blue 238).
    static constexpr win32::COLORREF kClassBackground = 0xEEEEEE;
    static constexpr int32_t kClassIconId = 209;
    static constexpr const char* kClassName = "__ktWindowClassName";

    ktWindow(const ktRect& rect, ktWindow* parent, const char* title, bool visible, bool dialogFrame, bool windowless);
    virtual ~ktWindow();
    ktWindow(const ktWindow&) = delete;
    ktWindow& operator=(const ktWindow&) = delete;

    // The window's operations. Virtual are those a subclass overrides, the handlers the window procedure calls for
    // each message (onCreate and onResize too, though no window has its own yet) and beforeShow, the hook every
    // dialog calls before its first show; the rest behave the same for every window (those marked override are what
    // a drawing device asks through ktDeviceWindow).
    win32::HWND handle() const override;
    void reposition(const ktRect& rect, ktWindow* parent);
    virtual void typeName(char* buffer) const;
    void clientRect(ktRect& out) const override;
    void getRect(ktRect& out) const;
    void setRect(const ktRect& rect);
    void invalidate();
    void update();
    virtual void redraw();
    void centerOnScreen();
    virtual void beforeShow();
    void setBackgroundPicture(int32_t resourceId);
    void sendCommand(int32_t id, int32_t value, int32_t type);
    char* title();
    void setTitle(const char* text);
    virtual void activate();
    virtual void show();
    virtual void hide();
    virtual bool onCommand(ktEvent& e);
    ktWindow* parent() const;
    virtual int32_t id() const;
    // What a command with notification code 1 from this window carries to its parent: 0, but a pop-up menu's value.
    virtual int32_t commandValue();
    ktWindow* findChildAt(int32_t x, int32_t y);
    void drawDebugCross();
    ktWindow* topWindow() override;
    virtual bool dragEnter(ktWindow* dragged, ktEvent& e);
    virtual bool dragLeave(ktWindow* dragged, ktEvent& e);
    virtual bool dragOver(ktWindow* dragged, ktEvent& e, bool* outline);
    virtual bool drop(ktWindow* dragged, ktEvent& e);
    void windowRect(ktRect& out) const;
    void convertRect(ktRect& r, ktWindow* other);
    void convertPoint(ktPoint& p, ktWindow* other);
    void offsetTo(ktPoint& out, ktWindow* other);
    virtual bool onCreate(ktEvent& e);
    virtual bool onDraw(ktEvent& e);
    virtual bool onEraseBackground(ktEvent& e);
    virtual bool onDestroy(ktEvent& e);
    virtual bool onResize(ktEvent& e);
    virtual bool onDoubleClick(ktEvent& e);
    virtual bool onMouseDown(ktEvent& e);
    virtual bool onKillFocus(ktEvent& e);
    virtual bool onMouseUp(ktEvent& e);
    virtual bool onMouseMove(ktEvent& e);
    virtual bool onKeyDown(ktEvent& e);
    virtual bool onMessage(ktEvent& e);
    void create();
    void setId(int32_t id);
    virtual void onIdle();
    virtual void registerClasses();
    void unregisterClasses();
    virtual win32::DWORD exStyle() const;
    virtual win32::DWORD style() const;
    virtual void className(char* buffer) const;
    void captureMouse();
    void releaseMouse();
    virtual void init();

    // Non-virtual operations, but for the three a device also asks through ktDeviceWindow.
    bool isWindowless() const override { return windowless_; }
    bool isHidden() const;
    bool isCaptured() const { return captured_; }
    bool hasDialogFrame() const { return dialogFrame_; }
    void getRectInTop(ktRect& out) override;
    // Fills the client area with standard colour 1 and answers false, or draws nothing and answers true when the top
    // window has a background picture (which then shows through). The device is in this window's client
    // coordinates.
    bool fillBackground(ktDevice& device);
    void attach(win32::HWND window, int32_t x, int32_t y);
    void setPaintDC(win32::HDC dc);
    win32::HDC paintDC() const override { return paintDC_; }
    void addChild(ktWindow* child);
    void removeChild(ktWindow* child);
    bool hasChildren() const { return children_.count() > 0; }
    int32_t childCount() const { return children_.count(); }
    ktWindow* childAt(int32_t index) const { return static_cast<ktWindow*>(*children_.at(index)); }
    const ktPtrArray& children() const { return children_; }
    void drawNow(bool withChildren);
    int32_t backgroundId() const { return backgroundId_; }
    const ktPicture* background() const { return background_.get(); }
    int32_t originX() const { return originX_; }
    int32_t originY() const { return originY_; }
    win32::HINSTANCE instance() const { return instance_; }

protected:
    win32::HWND hwnd_ = nullptr;
    ktWindow* parent_ = nullptr;
    int32_t originX_ = 0;
    int32_t originY_ = 0;
    char title_[kTitleSize] = {};
    ktRect rect_;
    bool captured_ = false;
    int32_t id_ = 0;
    int32_t backgroundId_ = 0;
    std::unique_ptr<ktPicture> background_;
    bool dialogFrame_ = false;
    bool hidden_ = false;
    bool windowless_ = false;
    bool visible_ = true;
    win32::HINSTANCE instance_ = nullptr;
    ktPtrArray children_{0, 10};
    win32::HDC paintDC_ = nullptr;

private:
    void addParentOffsets(ktRect& r) const;
    void drawBackground(ktDevice& device);
    static void drawWindowTree(ktWindow* window);
};

} // namespace qx
