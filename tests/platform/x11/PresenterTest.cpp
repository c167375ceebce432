#include "XDisplayFixture.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <vector>

namespace x11test {
namespace {

using namespace win32;

using PresenterTest = DisplayTest;

POINT centreOf(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// An alert: a message line and three buttons, answered 1, 2 and 3.
HWND makeAlert(HWND owner, std::vector<HWND>& buttons, const char* title = "Alert") {
    HWND alert = makeDialog(title, 300, 100, owner);
    buttons = {addButton(alert, 1, "Yes", 20, 60, 75, 24), addButton(alert, 2, "No", 112, 60, 75, 24),
               addButton(alert, 3, "Cancel", 204, 60, 75, 24)};
    return alert;
}

HWND makeOwner() {
    HWND owner = CreateWindowExA(0, "TDialog", "Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 20, 400, 300, nullptr,
                                 nullptr, handleFromValue<HINSTANCE>(0x400000), nullptr);
    return owner;
}

TEST_F(PresenterTest, AnAlertShowsCentredAsItsFramebufferAndAClickOnTheSecondButtonAnswersTwo) {
    HWND owner = makeOwner();
    std::vector<HWND> buttons;
    HWND alert = makeAlert(owner, buttons);
    RECT r;
    GetWindowRect(alert, &r);
    EXPECT_NEAR(r.left + r.right, 1024, 1); // centred on the screen
    EXPECT_NEAR(r.top + r.bottom, 768, 1);
    driver::whenIdle([&] {
        expectShownAsSnapshot(owner, "x11-owner");
        expectShownAsSnapshot(alert, "x11-alert");
        EXPECT_NE(presenterWindowOf(alert), 0u);
        EXPECT_FALSE(IsWindowEnabled(owner));
        POINT p = centreOf(buttons[1]);
        clickAt(p.x, p.y);
    });
    EXPECT_EQ(runModal(alert), 2);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(driver::scriptStepsLeft(), 0);
    presentWindows();
    EXPECT_EQ(presenterWindowOf(alert), 0u); // its X window went with it
}

TEST_F(PresenterTest, APageWithCheckBoxEditAndPopUpMenuShowsAndTakesClicksAndKeys) {
    HWND page = makeDialog("Page", 360, 200, nullptr);
    HWND check = addCheck(page, 101, "Shadow", 20, 20, 120, 18);
    HWND edit = addEdit(page, 102, 20, 50, 200, 22);
    driver::whenIdle([&] {
        expectShownAsSnapshot(page, "x11-page");
        POINT c = centreOf(check);
        clickAt(c.x, c.y);
        POINT e = centreOf(edit);
        clickAt(e.x, e.y);
        key(XK_Shift_L, true);
        tapKey(XK_a);
        key(XK_Shift_L, false);
        tapKey(XK_b);
    });
    runUntil([&] { return textOf(edit) == "Ab"; });
    EXPECT_TRUE(isChecked(check));
    EXPECT_EQ(GetFocus(), edit);
    driver::pumpMessages();
    expectShownAsSnapshot(page, "x11-page-typed");

    // A pop-up menu below the page's edit field: an override-redirect window, chosen by a click on its second row.
    RECT er;
    GetWindowRect(edit, &er);
    HWND menu = nullptr;
    int chosen = popupMenu(page, er.left, er.bottom + 2, {"Plain", "Bevelled", "Rounded"}, [&](HWND m) {
        menu = m;
        driver::whenIdle([&] {
            expectShownAsSnapshot(menu, "x11-menu");
            Display* d = static_cast<Display*>(person_);
            XWindowAttributes a;
            ASSERT_TRUE(XGetWindowAttributes(d, presenterWindowOf(menu), &a));
            EXPECT_TRUE(a.override_redirect);
            ASSERT_TRUE(XGetWindowAttributes(d, presenterWindowOf(page), &a));
            EXPECT_FALSE(a.override_redirect);
            RECT mr;
            GetWindowRect(menu, &mr);
            clickAt(mr.left + 30, mr.top + 1 + kMenuRowHeight + kMenuRowHeight / 2);
        });
    });
    EXPECT_EQ(chosen, 2);

    // Escape in the focused edit field cancels the page.
    driver::whenIdle([&] { tapKey(XK_Escape); });
    EXPECT_EQ(runModal(page), IDCANCEL);
}

} // namespace
} // namespace x11test
