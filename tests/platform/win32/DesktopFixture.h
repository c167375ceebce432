// A test fixture with a fresh desktop and a window class whose procedure a test can hook.
#pragma once

#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace win32::testing {

// The procedure of the fixture's classes: the hook answers when it returns true, else DefWindowProcA.
using Hook = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>;
Hook& procHook();
LRESULT testProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

inline HINSTANCE testInstance() {
    return handleFromValue<HINSTANCE>(0x400000);
}

// Types the text as a person does, a Tab at a time: keys go to the window that has the focus when they are queued,
// so each piece after a Tab is queued as an idle step of its own, typed once the Tab has moved the focus.
inline void typeAcrossFields(const std::string& text) {
    size_t tab = text.find('\t');
    driver::typeText(text.substr(0, tab == std::string::npos ? tab : tab + 1));
    while (tab != std::string::npos) {
        size_t next = text.find('\t', tab + 1);
        std::string piece = text.substr(tab + 1, next == std::string::npos ? next : next - tab);
        driver::whenIdle([piece] { driver::typeText(piece); });
        tab = next;
    }
}

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDesktop();
        procHook() = nullptr;
        registerClass("plain", 0);
        registerClass("dbl", CS_DBLCLKS);
    }
    void TearDown() override {
        procHook() = nullptr;
        resetDesktop();
    }
    static void registerClass(const char* name, UINT style) {
        WNDCLASSA wc{};
        wc.style = style;
        wc.lpfnWndProc = testProc;
        wc.hInstance = testInstance();
        wc.lpszClassName = name;
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
    // A top-level pop-up with a dialog frame and caption, whose client area is the rectangle given.
    static HWND topLevel(const char* title, int x, int y, int width, int height, const char* cls = "plain",
                         DWORD extra = WS_VISIBLE) {
        return CreateWindowExA(WS_EX_DLGMODALFRAME, cls, title, WS_POPUP | WS_CAPTION | WS_SYSMENU | extra, x, y, width,
                               height, nullptr, nullptr, testInstance(), nullptr);
    }
    static HWND child(HWND parent, int id, int x, int y, int width, int height, const char* cls = "plain",
                      DWORD extra = WS_VISIBLE) {
        return CreateWindowExA(0, cls, "", WS_CHILD | WS_CLIPSIBLINGS | extra, x, y, width, height, parent,
                               reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), testInstance(), nullptr);
    }
};

} // namespace win32::testing
