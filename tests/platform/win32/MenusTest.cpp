// Pop-up menus: building, choosing by script, mouse and keys, owner-drawn items and submenus.
#include "DesktopFixture.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace win32::testing {
namespace {

class MenusTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        menusBefore = liveMenuCount();
        procHook() = [this](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
            if (msg == WM_MEASUREITEM) {
                auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
                measured.push_back(mis->itemID);
                mis->itemWidth = 80;
                mis->itemHeight = 20;
                result = 1;
                return true;
            }
            if (msg == WM_DRAWITEM) {
                auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
                drawn.push_back({dis->itemID, dis->itemAction, dis->itemState, dis->rcItem.top});
                FillRect(dis->hDC, &dis->rcItem,
                         GetSysColorBrush((dis->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
                result = 1;
                return true;
            }
            return false;
        };
        owner = topLevel("Owner", 100, 100, 300, 200);
        driver::pumpMessages();
        // "Ten", "Twenty", a separator, "Greyed" (30, greyed), and "More" opening "Forty" and "Fifty".
        menu = CreatePopupMenu();
        sub = CreatePopupMenu();
        AppendMenuA(sub, MF_STRING, 40, "Forty");
        AppendMenuA(sub, MF_STRING, 50, "Fifty");
        AppendMenuA(menu, MF_STRING, 10, "Ten");
        AppendMenuA(menu, MF_STRING, 20, "Twenty");
        AppendMenuA(menu, MF_SEPARATOR, 3, nullptr);
        AppendMenuA(menu, MF_STRING | MF_GRAYED, 30, "Greyed");
        AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "More");
    }
    void TearDown() override {
        DestroyMenu(menu);
        EXPECT_EQ(liveMenuCount(), menusBefore);
        DesktopTest::TearDown();
    }
    UINT track(HMENU m = nullptr) {
        return static_cast<UINT>(TrackPopupMenu(m ? m : menu, TPM_RETURNCMD, 200, 150, 0, owner, nullptr));
    }
    // Queues input on the open menu from inside the script's answer, and lets the loop run on it.
    void scriptInput(std::function<void(HWND menuWindow)> input) {
        driver::expectModal(driver::ModalKind::Menu, [input](const driver::ModalEntry& e) -> LONG_PTR {
            input(e.window);
            return kRunMenuLoop;
        });
    }
    struct Drawn {
        UINT id, action, state;
        LONG top;
        bool operator==(const Drawn&) const = default;
    };
    std::vector<UINT> measured;
    std::vector<Drawn> drawn;
    HWND owner = nullptr;
    HMENU menu = nullptr;
    HMENU sub = nullptr;
    int menusBefore = 0;
};

TEST_F(MenusTest, TheScriptChoosesByCommandAndTheSystemRefusesWhatCannotBeChosen) {
    struct Case {
        LONG_PTR answer;
        UINT chosen;
    };
    const Case cases[] = {{20, 20}, {50, 50}, {30, 0}, {3, 0}, {0, 0}, {99, 0}};
    for (const Case& c : cases) {
        std::string name;
        driver::expectModal(driver::ModalKind::Menu, [&](const driver::ModalEntry& e) -> LONG_PTR {
            name = e.name;
            EXPECT_TRUE(IsWindowVisible(e.window));
            return c.answer;
        });
        EXPECT_EQ(track(), c.chosen) << c.answer;
        EXPECT_EQ(name, "Owner");
    }
    EXPECT_EQ(liveWindowCount(), 1); // the menu's windows are gone
}

TEST_F(MenusTest, MouseChoosesAndAPressOutsideCancels) {
    scriptInput([](HWND w) { driver::clickClient(w, 20, 25); }); // the second item
    EXPECT_EQ(track(), 20u);
    driver::setLogging(true);
    scriptInput([this](HWND) { driver::clickClient(owner, 10, 10); });
    EXPECT_EQ(track(), 0u);
    driver::pumpMessages();
    for (UINT msg : driver::messagesOf(owner)) EXPECT_NE(msg, WM_LBUTTONDOWN); // the press went to the menu
}

TEST_F(MenusTest, AMenuOpenedWhileAControlHoldsTheMouseTakesTheClicks) {
    // A pop-up control opens its menu on the press and still holds the capture: the menu takes the mouse from it.
    SetCapture(owner);
    scriptInput([](HWND w) { driver::clickClient(w, 20, 25); });
    EXPECT_EQ(track(), 20u);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MenusTest, KeysStepOverSeparatorsAndOpenSubmenus) {
    scriptInput([](HWND) {
        driver::keyPress(VK_DOWN);   // Ten
        driver::keyPress(VK_DOWN);   // Twenty
        driver::keyPress(VK_DOWN);   // (separator skipped) Greyed
        driver::keyPress(VK_RETURN); // refused: nothing happens
        driver::keyPress(VK_DOWN);   // More
        driver::keyPress(VK_RIGHT);  // opens it
        driver::keyPress(VK_DOWN);   // Forty
        driver::keyPress(VK_DOWN);   // Fifty
        driver::keyPress(VK_RETURN);
    });
    EXPECT_EQ(track(), 50u);
    scriptInput([](HWND) { driver::keyPress(VK_ESCAPE); });
    EXPECT_EQ(track(), 0u);
}

TEST_F(MenusTest, ThePointerRestingOnAnItemOpensItsSubmenuAndMovingOnClosesIt) {
    // Keys act on the deepest open menu. From "More": Down twice and Enter choose "Fifty" in the submenu the pointer
    // opened, or "Twenty" where it stayed shut. From "Ten": Down and Enter choose "Twenty", or "Forty" in a submenu
    // left open.
    auto downDownEnter = [] {
        driver::keyPress(VK_DOWN);
        driver::keyPress(VK_DOWN);
        driver::keyPress(VK_RETURN);
    };
    auto downEnter = [] {
        driver::keyPress(VK_DOWN);
        driver::keyPress(VK_RETURN);
    };
    HWND top = nullptr;
    auto overMore = [&top](HWND w) {
        top = w;
        RECT client{};
        GetClientRect(w, &client);
        driver::mouseMoveClient(w, 20, client.bottom - 3); // "More", the last item
    };
    scriptInput(overMore);
    driver::whenIdle([] { driver::advanceTime(500); });
    driver::whenIdle(downDownEnter);
    EXPECT_EQ(track(), 50u);
    // Passing over it on the way elsewhere opens nothing; resting on another item closes a submenu that is open.
    scriptInput([&](HWND w) {
        overMore(w);
        driver::mouseMoveClient(w, 20, 5); // "Ten" before the delay is up
    });
    driver::whenIdle([] { driver::advanceTime(500); });
    driver::whenIdle(downEnter);
    EXPECT_EQ(track(), 20u);
    scriptInput(overMore);
    driver::whenIdle([] { driver::advanceTime(500); });
    driver::whenIdle([&] { driver::mouseMoveClient(top, 20, 5); });
    driver::whenIdle([] { driver::advanceTime(500); });
    driver::whenIdle(downEnter);
    EXPECT_EQ(track(), 20u);
}

TEST_F(MenusTest, AListTallerThanTheScreenGoesOnInColumnsThatAllFitOnIt) {
    // Two hundred fonts' worth of items: under one another they would run far below the screen's bottom edge.
    HMENU tall = CreatePopupMenu();
    for (UINT id = 1; id <= 200; ++id) AppendMenuA(tall, MF_STRING, id, ("Item " + std::to_string(id)).c_str());
    RECT window{}, client{};
    scriptInput([&](HWND w) {
        GetWindowRect(w, &window);
        GetClientRect(w, &client);
        // The first item of the last column, at the menu's top-right.
        driver::clickClient(w, client.right - 5, 5);
    });
    const UINT chosen = track(tall);
    EXPECT_GE(window.left, 0);
    EXPECT_GE(window.top, 0);
    EXPECT_LE(window.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(window.bottom, GetSystemMetrics(SM_CYSCREEN));
    // The item clicked lies beyond what one screen-high column holds.
    const int oneColumn = client.bottom / 14;
    EXPECT_GT(static_cast<int>(chosen), oneColumn);
    EXPECT_LE(chosen, 200u);
    // The last item, reached with the keys from the top, is chosen too.
    scriptInput([](HWND) {
        driver::keyPress(VK_UP);
        driver::keyPress(VK_RETURN);
    });
    EXPECT_EQ(track(tall), 200u);
    DestroyMenu(tall);
}

TEST_F(MenusTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
    HMENU drawnMenu = CreatePopupMenu();
    static const char* kTexts[] = {"a", "b"};
    AppendMenuA(drawnMenu, MF_OWNERDRAW, 7, kTexts[0]);
    AppendMenuA(drawnMenu, MF_OWNERDRAW | MF_GRAYED, 8, kTexts[1]);
    scriptInput([](HWND w) {
        driver::mouseMoveClient(w, 10, 5);  // over item 7
        driver::mouseMoveClient(w, 10, 25); // over item 8
        driver::mouseMoveClient(w, 10, 5);
        driver::mouseUp(); // a release without a press still chooses, as when the press opened the menu
    });
    EXPECT_EQ(track(drawnMenu), 7u);
    EXPECT_EQ(measured, (std::vector<UINT>{7, 8}));
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], (Drawn{7, ODA_DRAWENTIRE, 0, 0}));
    EXPECT_EQ(drawn[1], (Drawn{8, ODA_DRAWENTIRE, ODS_GRAYED, 20}));
    std::vector<Drawn> selects;
    for (const Drawn& d : drawn) {
        if (d.action == ODA_SELECT) selects.push_back(d);
    }
    EXPECT_EQ(selects, (std::vector<Drawn>{{7, ODA_SELECT, ODS_SELECTED, 0},
                                           {7, ODA_SELECT, 0, 0},
                                           {8, ODA_SELECT, ODS_SELECTED | ODS_GRAYED, 20},
                                           {8, ODA_SELECT, ODS_GRAYED, 20},
                                           {7, ODA_SELECT, ODS_SELECTED, 0}}));
    DestroyMenu(drawnMenu);
}

TEST_F(MenusTest, ItemTextsByPositionOrByCommand) {
    char text[16] = "unchanged";
    EXPECT_EQ(GetMenuStringA(menu, 1, text, sizeof text, MF_BYPOSITION), 6);
    EXPECT_STREQ(text, "Twenty");
    EXPECT_EQ(GetMenuStringA(menu, 30, text, sizeof text, MF_BYCOMMAND), 6);
    EXPECT_STREQ(text, "Greyed");
    EXPECT_EQ(GetMenuStringA(menu, 4, text, sizeof text, MF_BYPOSITION), 4); // a submenu's entry
    EXPECT_STREQ(text, "More");
    EXPECT_EQ(GetMenuStringA(menu, 1, text, 4, MF_BYPOSITION), 3); // cut to the room given, terminated
    EXPECT_STREQ(text, "Twe");
    EXPECT_EQ(GetMenuStringA(menu, 2, text, sizeof text, MF_BYPOSITION), 0); // a separator has none
    EXPECT_STREQ(text, "");
    std::strcpy(text, "kept");
    EXPECT_EQ(GetMenuStringA(menu, 5, text, sizeof text, MF_BYPOSITION), 0); // no such item
    EXPECT_EQ(GetMenuStringA(menu, 99, text, sizeof text, MF_BYCOMMAND), 0);
    EXPECT_STREQ(text, "kept");
}

TEST_F(MenusTest, BuildingRemovingAndDestroying) {
    EXPECT_EQ(GetMenuItemCount(menu), 5);
    EXPECT_EQ(GetMenuItemID(menu, 1), 20u);
    EXPECT_EQ(GetMenuItemID(menu, 4), static_cast<UINT>(-1));
    EXPECT_EQ(GetSubMenu(menu, 4), sub);
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), "");
    EXPECT_FALSE(AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(bar), "")); // not into itself
    EXPECT_TRUE(RemoveMenu(bar, 0, MF_BYPOSITION));
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_TRUE(IsMenu(menu)); // removed, not destroyed
    EXPECT_TRUE(RemoveMenu(menu, 10, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    EXPECT_FALSE(RemoveMenu(menu, 9, MF_BYPOSITION));
    EXPECT_FALSE(DestroyMenu(bar));
}

TEST_F(MenusTest, TheMenuDrawnAsLookedAt) {
    Image shot;
    driver::expectModal(driver::ModalKind::Menu, [&](const driver::ModalEntry& e) -> LONG_PTR {
        shot = snapshot(e.window);
        RECT r;
        GetWindowRect(e.window, &r);
        EXPECT_EQ(r.left + 1, 200); // the client area's corner at the point asked for, inside a 1-pixel border
        EXPECT_EQ(r.top + 1, 150);
        return 0;
    });
    track();
    if (const char* dir = std::getenv("QX_WRITE_GOLDENS")) {
        EXPECT_TRUE(writePng(std::string(dir) + "/menu.png", shot));
    }
    Image golden;
    std::string error;
    ASSERT_TRUE(readPng(std::string(QX_TEST_DATA) + "/win32/menu.png", golden, error)) << error;
    ImageDifference d = compareImages(shot, golden);
    EXPECT_TRUE(d.sameSize);
    EXPECT_LE(d.largestChannelDifference, 48);
    EXPECT_LE(d.differingPixels, shot.width * shot.height / 100);
}

} // namespace
} // namespace win32::testing
