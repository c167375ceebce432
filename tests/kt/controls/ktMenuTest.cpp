// The pop-up menu control: choices by script, submenus, searches, keyboard stepping, flashing, and its drawing by
// pixels.
#include "kt/controls/ktMenu.h"
#include "../window/Recorder.h"
#include "platform/win32/Win32.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qx {
namespace {

using namespace win32;
using testing::Recorder;
using testing::seen;
using Notices = std::vector<std::pair<int32_t, int32_t>>;

constexpr int32_t kMenuId = 7;

uint32_t rgb(int r, int g, int b) {
    return static_cast<uint32_t>((r << 16) | (g << 8) | b);
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDesktop();
        seen().clear();
        parent = std::make_unique<Recorder>("parent", ktRect(0, 0, 300, 200), nullptr);
        makeMenu(20);
    }
    void TearDown() override {
        menu.reset();
        subs.clear();
        parent.reset();
        resetDesktop();
    }
    void makeMenu(int32_t height) {
        menu.reset();
        menu = std::make_unique<ktMenu>(ktRect(20, 20, 140, 20 + height), parent.get(), kMenuId, false, false, false);
        driver::pumpMessages();
        seen().clear();
    }
    ktMenu* submenu(std::vector<std::pair<const char*, int32_t>> items) {
        subs.push_back(std::make_unique<ktMenu>(ktRect(), nullptr, 0, false, false, true));
        for (auto& [text, value] : items) subs.back()->appendItem(text, value);
        return subs.back().get();
    }
    void fillOneTwoThree() {
        menu->appendItem("One", 10);
        menu->appendItem("Two", 20);
        menu->appendItem("Three", 30);
        menu->selectIndex(0);
    }
    // Presses the menu with the pop-up answered by `answer` (an item's value, or 0 to cancel), then releases.
    void choose(LONG_PTR answer, std::function<void()> whileOpen = nullptr) {
        driver::advanceTime(1000); // never a double click of the previous press
        driver::expectModal(driver::ModalKind::Menu, [answer, whileOpen](const driver::ModalEntry&) {
            if (whileOpen) whileOpen();
            return answer;
        });
        driver::mouseMoveClient(menu->handle(), 5, 5);
        driver::pumpMessages();
        driver::mouseDown();
        driver::pumpMessages();
        driver::mouseUp();
        driver::pumpMessages();
        EXPECT_EQ(driver::scriptStepsLeft(), 0);
    }
    Notices notices() {
        Notices out;
        for (const auto& s : seen()) {
            if (s.handler == "command") out.emplace_back(s.id, s.value);
        }
        return out;
    }
    Image look() {
        menu->redraw();
        return snapshot(menu->handle());
    }
    std::unique_ptr<Recorder> parent;
    std::unique_ptr<ktMenu> menu;
    std::vector<std::unique_ptr<ktMenu>> subs;
};

TEST_F(MenuTest, ChoosingAnItemSelectsItAndNotifiesItsValue) {
    fillOneTwoThree();
    EXPECT_EQ(menu->itemCount(), 3);
    char typeName[32];
    menu->typeName(typeName);
    EXPECT_STREQ(typeName, "ktControl");
    choose(20);
    EXPECT_EQ(menu->currentIndex(), 1);
    EXPECT_EQ(menu->currentValue(), 20);
    EXPECT_EQ(menu->value(), 20);
    EXPECT_EQ(notices(), (Notices{{kMenuId, 20}}));
    EXPECT_FALSE(menu->isPressed());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(liveMenuCount(), 0); // the pop-up and its bar are gone
}

TEST_F(MenuTest, CancellingChangesAndSendsNothing) {
    fillOneTwoThree();
    menu->selectIndex(2);
    choose(0);
    EXPECT_EQ(menu->currentIndex(), 2);
    EXPECT_EQ(menu->value(), 30);
    EXPECT_TRUE(notices().empty());
}

TEST_F(MenuTest, GreyedItemsAndTheValueZeroCannotBeChosen) {
    fillOneTwoThree();
    menu->appendItem("Nothing", 0);
    menu->enableValue(20, false);
    EXPECT_TRUE(menu->styleForValue(20)->greyed);
    choose(20);
    choose(0);
    EXPECT_EQ(menu->currentIndex(), 0);
    EXPECT_TRUE(notices().empty());
    menu->enableAt(1, true);
    choose(20);
    EXPECT_EQ(notices(), (Notices{{kMenuId, 20}}));
}

TEST_F(MenuTest, ASubmenuChoiceIsHeldByTheSubmenuItem) {
    menu->appendItem("One", 10);
    menu->appendItem("Two", 20);
    ktMenu* more = submenu({{"Four", 40}, {"Five", 50}});
    EXPECT_EQ(menu->appendSubmenu("More", more), 2);
    menu->selectIndex(0);
    choose(50);
    EXPECT_EQ(menu->submenuIndex(), 2);
    EXPECT_EQ(menu->currentIndex(), 1);
    EXPECT_EQ(more->currentIndex(), 1);
    EXPECT_EQ(menu->value(), 50);
    EXPECT_EQ(notices(), (Notices{{kMenuId, 50}}));
    char text[256];
    menu->selectionText(text, menu->currentIndex(), menu->submenuIndex());
    EXPECT_STREQ(text, "Five");

    // The next pop-up holds the submenu as a pop-up entry with its own items.
    HMENU popup = menu->buildPopup(false);
    EXPECT_EQ(GetMenuItemCount(popup), 3);
    HMENU inner = GetSubMenu(popup, 2);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(GetMenuItemID(inner, 0), 40u);
    EXPECT_EQ(GetMenuItemID(inner, 1), 50u);
    // The entry of the submenu that holds the selection is marked; the others are indented by three spaces.
    char entry[64];
    EXPECT_EQ(GetMenuStringA(popup, 2, entry, sizeof entry, MF_BYPOSITION), 5);
    EXPECT_STREQ(entry, ">More");
    DestroyMenu(popup);

    menu->selectIndex(0);
    EXPECT_EQ(menu->submenuIndex(), -1);
    EXPECT_EQ(menu->value(), 10);
    popup = menu->buildPopup(false);
    GetMenuStringA(popup, 2, entry, sizeof entry, MF_BYPOSITION);
    EXPECT_STREQ(entry, "   More");
    DestroyMenu(popup);
}

TEST_F(MenuTest, FindingByTextReachesDirectSubmenusButSelectValueOnlyOwnItems) {
    menu->appendItem("One", 10);
    menu->appendItem("Two", 20);
    ktMenu* more = submenu({{"Four", 40}, {"Five", 50}});
    menu->appendSubmenu("More", more);
    menu->selectItemByText("five");
    EXPECT_EQ(menu->submenuIndex(), 2);
    EXPECT_EQ(menu->currentIndex(), 1);
    EXPECT_EQ(menu->value(), 50);
    int32_t v = 0;
    EXPECT_EQ(menu->findItemByText(-1, "TWO", &v), 1);
    EXPECT_EQ(v, 20);
    EXPECT_EQ(menu->findItemByText(-1, "Six", &v), -1);
    EXPECT_EQ(v, -1);
    EXPECT_EQ(menu->value(), 20); // a failed search leaves the selection

    // A submenu searched or labelled on its own repaints nothing: it has no window.
    driver::pumpMessages();
    int draws = parent->draws;
    more->selectItemByText("Four");
    more->setLabel("Label", true);
    driver::pumpMessages();
    EXPECT_EQ(parent->draws, draws);
    EXPECT_EQ(more->currentIndex(), 0);
    menu->findItemByText(-1, "Two", &v);

    EXPECT_EQ(menu->indexOfValue(50), -1);
    EXPECT_EQ(menu->indexOfValueDeep(50), 1);
    EXPECT_EQ(menu->submenuIndexOfValue(-1, 50), 2);
    EXPECT_EQ(menu->submenuIndexOfValue(-1, 20), -1);
    menu->selectValue(50);
    EXPECT_EQ(menu->value(), 20);
    menu->selectValue(10);
    EXPECT_EQ(menu->currentIndex(), 0);
    EXPECT_EQ(menu->indexOfText("more"), 2);
    char text[256] = "unchanged";
    EXPECT_TRUE(menu->textOfValue(50, text));
    EXPECT_STREQ(text, "Five");
    std::strcpy(text, "unchanged");
    EXPECT_FALSE(menu->textOfValueDeep(60, text));
    EXPECT_STREQ(text, "unchanged");
}

TEST_F(MenuTest, SeparatorsStylesAndRemoveAll) {
    menu->appendItem("One", 10);
    EXPECT_EQ(menu->appendSeparator(), 1);
    menu->appendItem("-dashed", 11);
    menu->appendItem("Two", 20);
    EXPECT_EQ(menu->valueAt(1), ktMenu::kSeparatorValue);
    HMENU popup = menu->buildPopup(true);
    // Separators take the id of their position + 1.
    EXPECT_EQ(GetMenuItemID(popup, 1), 2u);
    EXPECT_EQ(GetMenuItemID(popup, 2), 3u);
    EXPECT_EQ(GetMenuItemID(popup, 3), 20u);
    DestroyMenu(popup);

    EXPECT_EQ(menu->styleAt(0), nullptr);
    ASSERT_NE(menu->styleAt(3), nullptr);
    EXPECT_EQ(menu->styleAt(4), nullptr);
    menu->setStyleAt(0, true, true, true);
    EXPECT_TRUE(menu->styleForValue(10)->bold);
    EXPECT_TRUE(menu->styleForValue(10)->marked);
    menu->setStyleForValue(20, true, false, false);
    menu->enableValue(20, false);
    menu->clearStyles();
    EXPECT_FALSE(menu->styleForValue(10)->bold);
    EXPECT_FALSE(menu->styleForValue(10)->italic);
    EXPECT_TRUE(menu->styleForValue(10)->marked);
    EXPECT_TRUE(menu->styleForValue(20)->greyed);

    menu->selectIndex(3);
    menu->removeAll();
    EXPECT_EQ(menu->itemCount(), 0);
    EXPECT_EQ(menu->texts(), nullptr);
    for (int32_t v : {10, 11, 20, ktMenu::kSeparatorValue}) EXPECT_EQ(menu->indexOfValue(v), -1) << v;
    // The selection left outside the items answers no value and shows no text.
    EXPECT_EQ(menu->value(), 0);
    char text[256] = "x";
    menu->selectionText(text, menu->currentIndex(), menu->submenuIndex());
    EXPECT_STREQ(text, "");
    (void)look();
}

TEST_F(MenuTest, LongTextsAreCutToTheirEntry) {
    std::string longText(400, 'a');
    menu->appendItem(longText.c_str(), 1);
    menu->appendItem("b", 2);
    char text[256];
    menu->itemText(0, text);
    EXPECT_EQ(std::strlen(text), 255u);
    menu->itemText(1, text);
    EXPECT_STREQ(text, "b");
    menu->setItemText(1, longText.c_str());
    menu->itemText(1, text);
    EXPECT_EQ(std::strlen(text), 255u);
    menu->setLabel(longText.c_str(), true);
    EXPECT_EQ(std::strlen(menu->label()), 255u);
    menu->setLabel(nullptr, false);
    EXPECT_STREQ(menu->label(), "");
    EXPECT_FALSE(menu->showsMarks());
}

// Items: A 1, [B 2, C 3], [D 4], E 5.
class MenuSteps : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        menu->appendItem("A", 1);
        menu->appendSubmenu("BC", submenu({{"B", 2}, {"C", 3}}));
        menu->appendSubmenu("D", submenu({{"D", 4}}));
        menu->appendItem("E", 5);
        menu->selectIndex(0);
        SetFocus(menu->handle());
        driver::pumpMessages();
        seen().clear();
    }
    void key(int vk) {
        driver::keyPress(vk);
        driver::pumpMessages();
    }
};

TEST_F(MenuSteps, ArrowKeysStepIntoAndAcrossSubmenusButNeverOutToAPlainItem) {
    struct Step {
        int key;
        int32_t value;
        int32_t submenuIndex;
    };
    const Step steps[] = {
        {VK_RIGHT, 2, 1}, {VK_DOWN, 3, 1}, {VK_DOWN, 4, 2}, {VK_DOWN, 4, 2}, // no way out to E
        {VK_UP, 3, 1},    {VK_LEFT, 2, 1}, {VK_UP, 2, 1},                    // nor back to A
    };
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(menu->value(), s.value) << s.key;
        EXPECT_EQ(menu->submenuIndex(), s.submenuIndex) << s.key;
    }
    EXPECT_EQ(notices(), (Notices{{kMenuId, 2}, {kMenuId, 3}, {kMenuId, 4}, {kMenuId, 3}, {kMenuId, 2}}));
}

TEST_F(MenuSteps, AtTheEndsOfThePlainItemsNothingMovesOrIsSent) {
    key(VK_LEFT);
    EXPECT_EQ(menu->value(), 1);
    menu->selectIndex(3);
    key(VK_RIGHT);
    key(VK_DOWN);
    EXPECT_EQ(menu->value(), 5);
    key('A'); // other keys do nothing
    EXPECT_TRUE(notices().empty());
    // Up from E steps into the submenu before it, at its last item.
    key(VK_UP);
    EXPECT_EQ(menu->submenuIndex(), 2);
    EXPECT_EQ(menu->value(), 4);
}

TEST_F(MenuTest, AnEmptySubmenuStopsTheStepInsteadOfReadingPastIt) {
    menu->appendItem("A", 1);
    menu->appendSubmenu("Empty", submenu({}));
    menu->appendSubmenu("Missing", nullptr);
    menu->selectIndex(0);
    EXPECT_FALSE(menu->selectNext());
    EXPECT_EQ(menu->value(), 1);
    menu->selectIndex(2);
    EXPECT_FALSE(menu->selectPrevious());
    EXPECT_EQ(menu->value(), ktMenu::kSubmenuValue); // selected directly, the item answers its own value
}

TEST_F(MenuTest, FocusAfterAChoiceFlashesTheArrowsEveryHalfSecond) {
    fillOneTwoThree();
    menu->setFocusOnClick(true);
    choose(30);
    EXPECT_TRUE(menu->isFlashing());
    EXPECT_EQ(GetFocus(), menu->handle());
    // Arrow pixel: the base row of the upward triangle.
    auto arrow = [&] { return snapshot(menu->handle()).at(105, 8); };
    EXPECT_EQ(arrow(), rgb(0, 0, 0));
    menu->onIdle(); // the first idle after the choice changes the phase at once
    EXPECT_TRUE(menu->flashPhase());
    EXPECT_EQ(arrow(), rgb(102, 102, 204));
    driver::advanceTime(ktMenu::kFlashInterval);
    menu->onIdle();
    EXPECT_TRUE(menu->flashPhase());
    driver::advanceTime(1);
    menu->onIdle();
    EXPECT_FALSE(menu->flashPhase());
    EXPECT_EQ(arrow(), rgb(0, 0, 0));
    driver::advanceTime(ktMenu::kFlashInterval + 1);
    menu->onIdle();
    EXPECT_TRUE(menu->flashPhase());
    SetFocus(parent->handle());
    driver::pumpMessages();
    EXPECT_FALSE(menu->isFlashing());
    EXPECT_EQ(arrow(), rgb(0, 0, 0));
    driver::advanceTime(1000);
    menu->onIdle();
    EXPECT_TRUE(menu->flashPhase());
}

TEST_F(MenuTest, TheModalLoopsIdleDrivesTheFlashing) {
    fillOneTwoThree();
    menu->setFocusOnClick(true);
    choose(10);
    bool before = menu->flashPhase();
    driver::whenIdle([] { driver::advanceTime(600); });
    driver::whenIdle([] {});
    driver::pumpMessages();
    menu->onIdle();
    EXPECT_NE(menu->flashPhase(), before);
}

// The looks, by pixels; the menu is 120 wide, so r = 120.
struct Geometry {
    int height;
    int dividerLight, dividerDark; // x of the shade-1 and shade-5 divider lines
    int upBase, downBase;          // rows of the triangles' widest rows
    int left, right;               // their first and last pixel
};

TEST_F(MenuTest, NormalLookGeometryForBothHeights) {
    const Geometry cases[] = {
        {20, 98, 97, 8, 11, 105, 110},
        {16, 101, 100, 6, 9, 108, 111},
    };
    for (const Geometry& g : cases) {
        makeMenu(g.height);
        fillOneTwoThree();
        Image image = look();
        ASSERT_EQ(image.width, 120);
        ASSERT_EQ(image.height, g.height);
        EXPECT_EQ(image.at(g.dividerLight, g.height / 2), rgb(238, 238, 238)) << g.height;
        EXPECT_EQ(image.at(g.dividerDark, g.height / 2), rgb(170, 170, 170)) << g.height;
        for (int row : {g.upBase, g.downBase}) {
            EXPECT_EQ(image.at(g.left, row), rgb(0, 0, 0)) << g.height << " row " << row;
            EXPECT_EQ(image.at(g.right, row), rgb(0, 0, 0)) << g.height << " row " << row;
            EXPECT_EQ(image.at(g.left - 1, row), rgb(221, 221, 221)) << g.height << " row " << row;
            EXPECT_EQ(image.at(g.right + 1, row), rgb(221, 221, 221)) << g.height << " row " << row;
        }
        // The apex rows draw nothing; the rows between narrow by one pixel a side.
        int apexUp = g.height == 20 ? 5 : 4, apexDown = g.height == 20 ? 14 : 11;
        for (int x = g.left; x <= g.right; ++x) {
            EXPECT_EQ(image.at(x, apexUp), rgb(221, 221, 221)) << g.height << " x " << x;
            EXPECT_EQ(image.at(x, apexDown), rgb(221, 221, 221)) << g.height << " x " << x;
        }
        EXPECT_EQ(image.at(g.left + 1, g.upBase - 1), rgb(0, 0, 0));
        EXPECT_EQ(image.at(g.left, g.upBase - 1), rgb(221, 221, 221));
        // The white highlight down the left and along the top of the text part.
        EXPECT_EQ(image.at(1, g.height / 2), rgb(255, 255, 255));
        EXPECT_EQ(image.at(40, 1), rgb(255, 255, 255));
    }
}

TEST_F(MenuTest, ThePressPaintsThePressedLookAndTheCloseTheNormalOne) {
    fillOneTwoThree();
    Image pressed;
    choose(0, [&] { pressed = snapshot(menu->handle()); });
    ASSERT_EQ(pressed.width, 120);
    EXPECT_EQ(pressed.at(105, 8), rgb(255, 255, 255)); // white arrows
    EXPECT_EQ(pressed.at(104, 8), rgb(102, 102, 102)); // shade 9 body
    Image after = snapshot(menu->handle());
    EXPECT_EQ(after.at(105, 8), rgb(0, 0, 0));
    EXPECT_EQ(after.at(104, 8), rgb(221, 221, 221));
}

TEST_F(MenuTest, ThePressedLookLineByLine) {
    // 120 x 20: W = 22. Each case a pixel of one line of the pressed look, in the shade that line is drawn in.
    fillOneTwoThree();
    Image pressed;
    choose(0, [&] { pressed = snapshot(menu->handle()); });
    ASSERT_EQ(pressed.width, 120);
    ASSERT_EQ(pressed.height, 20);
    struct Case {
        int x, y;
        uint32_t shade;
    };
    const uint32_t s7 = rgb(136, 136, 136), s8 = rgb(119, 119, 119), s10 = rgb(85, 85, 85), s11 = rgb(68, 68, 68);
    const Case cases[] = {
        {1, 10, s10},  {1, 3, s10},   {50, 1, s10},  {98, 1, s10}, // left and top of the text part
        {2, 18, s8},   {97, 18, s8},  {98, 10, s8},  {98, 3, s8},  // its lower right corner
        {99, 18, s11}, {99, 2, s11},  {116, 1, s11},               // the arrow section's outer edge
        {100, 18, s7}, {116, 18, s7}, {118, 10, s7}, {118, 4, s7}, // its bottom and right
        {101, 17, s8}, {116, 17, s8}, {117, 10, s8}, {117, 4, s8}, // its inner lower right corner
    };
    qx::test::eachCase(cases, [&](const Case& c) { EXPECT_EQ(pressed.at(c.x, c.y), c.shade) << c.x << "," << c.y; });
    // The lines end one pixel before their end points.
    EXPECT_NE(pressed.at(117, 1), s11);
    EXPECT_NE(pressed.at(99, 1), s10);
}

TEST(MenuShades, TheTwentyShades) {
    const uint32_t shades[20][3] = {{255, 255, 255}, {238, 238, 238}, {221, 221, 221}, {204, 204, 204}, {187, 187, 187},
                                    {170, 170, 170}, {153, 153, 153}, {136, 136, 136}, {119, 119, 119}, {102, 102, 102},
                                    {85, 85, 85},    {68, 68, 68},    {34, 34, 34},    {0, 0, 0},       {51, 51, 51},
                                    {17, 17, 17},    {204, 204, 255}, {153, 153, 255}, {102, 102, 204}, {51, 51, 153}};
    for (int32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(ktMenu::menuShade(i), RGB(shades[i][0], shades[i][1], shades[i][2])) << i;
    }
}

// The darkest pixel of the text part and whether any pixel of it differs from the body.
std::pair<int, bool> textInk(const Image& image) {
    int darkest = 255;
    bool drawn = false;
    for (int y = 3; y < image.height - 3; ++y) {
        for (int x = 8; x < 90; ++x) {
            uint32_t p = image.at(x, y);
            int g = (p >> 8) & 0xFF;
            if (p != rgb(221, 221, 221)) drawn = true;
            if (g < darkest) darkest = g;
        }
    }
    return {darkest, drawn};
}

TEST_F(MenuTest, ADisabledMenuShowsGreyArrowsAndGreyText) {
    fillOneTwoThree();
    auto [normalInk, normalDrawn] = textInk(look());
    EXPECT_TRUE(normalDrawn);
    EXPECT_LT(normalInk, 153);
    menu->disable();
    Image image = look();
    EXPECT_EQ(image.at(105, 8), rgb(136, 136, 136));
    EXPECT_EQ(image.at(0, 10), rgb(7, 0, 0)); // the outline of the disabled look
    auto [ink, drawn] = textInk(image);
    EXPECT_TRUE(drawn);
    EXPECT_GE(ink, 153);
    // A disabled menu opens nothing.
    driver::clickClient(menu->handle(), 5, 5);
    driver::pumpMessages();
    EXPECT_TRUE(notices().empty());
}

TEST_F(MenuTest, TheLabelIsShownWhateverTheSelection) {
    fillOneTwoThree();
    Image one = look();
    menu->selectIndex(2);
    Image three = look();
    EXPECT_GT(compareImages(one, three).differingPixels, 0);
    menu->setLabel("Fixed", true);
    Image labelled = look();
    menu->selectIndex(0);
    EXPECT_EQ(compareImages(labelled, look()).differingPixels, 0);
    EXPECT_GT(compareImages(labelled, one).differingPixels, 0);
}

// Owner-drawn pop-up items, sent as the menu loop sends them.
class MenuItems : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        fillOneTwoThree();
        menu->appendSeparator();
        menu->selectIndex(1);
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 100;
        info.bmiHeader.biHeight = -16;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
    }
    void TearDown() override {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        MenuTest::TearDown();
    }
    Image draw(UINT id, UINT action, UINT state) {
        RECT all{0, 0, 100, 16};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DRAWITEMSTRUCT dis{ODT_MENU, 0, id, action, state, nullptr, dc, all, 0};
        SendMessageA(menu->handle(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
        return snapshot(dc);
    }
    static bool columnsWhite(const Image& image, int from, int to) {
        for (int y = 0; y < image.height; ++y) {
            for (int x = from; x < to; ++x) {
                if (image.at(x, y) != rgb(255, 255, 255)) return false;
            }
        }
        return true;
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

// An item is as wide as its text in the face and weight it is drawn in, with the indent before it and room after
// it: the longest item of a pop-up must not touch the menu's right edge, a bold one no more than a plain one.
TEST_F(MenuItems, MeasuredWidthHoldsTheDrawnTextWithRoomAfterIt) {
    for (bool bold : {false, true}) {
        SCOPED_TRACE(bold ? "bold" : "plain");
        menu->setStyleForValue(20, bold, false, false);
        MEASUREITEMSTRUCT mis{ODT_MENU, 0, 20, 0, 0, 0};
        SendMessageA(menu->handle(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
        HDC screen = GetDC(nullptr);
        HFONT arial = CreateFontA(14, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, "Arial");
        HGDIOBJ previous = SelectObject(screen, arial);
        SIZE size{};
        GetTextExtentPoint32A(screen, "Two", 3, &size);
        SelectObject(screen, previous);
        DeleteObject(arial);
        ReleaseDC(nullptr, screen);
        EXPECT_GT(size.cx, 0);
        EXPECT_EQ(mis.itemWidth, static_cast<UINT>(10 + size.cx + 8));
        EXPECT_EQ(mis.itemHeight, static_cast<UINT>(size.cy));
        // Drawn, the text leaves the last columns of its measured width blank.
        const int width = static_cast<int>(mis.itemWidth);
        ASSERT_LT(width, 100);
        Image drawn = draw(20, ODA_DRAWENTIRE, 0);
        EXPECT_FALSE(columnsWhite(drawn, 10, width - 8));
        EXPECT_TRUE(columnsWhite(drawn, width - 6, 100));
    }
}

TEST_F(MenuItems, TheCurrentValueCarriesTheMarkOnlyWhileMarksShow) {
    Image current = draw(20, ODA_DRAWENTIRE, 0);
    EXPECT_FALSE(columnsWhite(current, 0, 10)); // the bullet
    EXPECT_FALSE(columnsWhite(current, 10, 100));
    Image other = draw(30, ODA_DRAWENTIRE, 0);
    EXPECT_TRUE(columnsWhite(other, 0, 10));
    EXPECT_FALSE(columnsWhite(other, 10, 100));
    menu->setStyleForValue(30, false, false, true);
    EXPECT_FALSE(columnsWhite(draw(30, ODA_DRAWENTIRE, 0), 0, 10));
    menu->hideMarks();
    Image hidden = draw(20, ODA_DRAWENTIRE, 0);
    EXPECT_TRUE(columnsWhite(hidden, 0, 10));
    // The text starts ten pixels in either way.
    Image shown = current;
    for (int y = 0; y < 16; ++y) {
        for (int x = 10; x < 100; ++x) EXPECT_EQ(hidden.at(x, y), shown.at(x, y)) << x << "," << y;
    }
}

TEST_F(MenuItems, SelectionInvertsItemsButNotSeparators) {
    Image plain = draw(30, ODA_DRAWENTIRE, 0);
    Image selected = draw(30, ODA_DRAWENTIRE, ODS_SELECTED);
    EXPECT_EQ(selected.at(99, 0), rgb(0, 0, 0));
    EXPECT_EQ(selected.at(50, 8) ^ 0xFFFFFFu, plain.at(50, 8));
    // Selected and greyed is not exactly selected: no inversion.
    EXPECT_EQ(draw(30, ODA_DRAWENTIRE, ODS_SELECTED | ODS_GRAYED).at(99, 0), rgb(255, 255, 255));
    EXPECT_EQ(draw(30, ODA_SELECT, ODS_SELECTED).at(99, 0), rgb(0, 0, 0));
    Image separator = draw(ktMenu::kSeparatorValue, ODA_DRAWENTIRE, ODS_SELECTED);
    for (int x = 0; x < 100; ++x) EXPECT_EQ(separator.at(x, 8), rgb(0, 0, 0)) << x;
    EXPECT_EQ(separator.at(50, 7), rgb(255, 255, 255));
    EXPECT_EQ(draw(ktMenu::kSeparatorValue, ODA_SELECT, 0).at(50, 2), rgb(255, 255, 255));
    EXPECT_EQ(draw(30, ODA_FOCUS, 0).at(50, 2), rgb(255, 255, 255));
}

TEST_F(MenuTest, CommandsWithCodeOneCarryTheMenusValue) {
    fillOneTwoThree();
    menu->selectIndex(2);
    SendMessageA(parent->handle(), WM_COMMAND, MAKEWPARAM(kMenuId, 1), reinterpret_cast<LPARAM>(menu->handle()));
    // Any other window that sends code 1 has no menu value: 0.
    SendMessageA(parent->handle(), WM_COMMAND, MAKEWPARAM(5, 1), reinterpret_cast<LPARAM>(parent->handle()));
    EXPECT_EQ(notices(), (Notices{{kMenuId, 30}, {5, 0}}));
}

// A windowless tree: plain pop-up items, the text part drawn off screen, and submenus kept out of the children.
TEST(MenuWindowless, PlainPopupAndSubmenusOutsideTheChildList) {
    resetDesktop();
    seen().clear();
    Recorder host("host", ktRect(0, 0, 300, 200), nullptr);
    ktWindow panel(ktRect(0, 0, 300, 200), nullptr, "panel", true, false, true);
    panel.attach(host.handle(), 0, 0);
    {
        ktMenu menu(ktRect(10, 10, 130, 30), &panel, 3, false, false, false);
        ktMenu more(ktRect(), &panel, 0, false, false, true);
        EXPECT_TRUE(menu.isWindowless());
        EXPECT_EQ(panel.childCount(), 1); // the submenu is no child
        menu.appendItem("One", 10);
        more.appendItem("Two", 20);
        menu.appendSubmenu("More", &more);
        menu.selectIndex(0);
        HMENU popup = menu.buildPopup(true);
        EXPECT_EQ(GetMenuItemID(popup, 0), 10u);
        DestroyMenu(popup);
        menu.update();
        Image image = snapshot(host.handle());
        POINT client{0, 0};
        ClientToScreen(host.handle(), &client);
        RECT frame;
        GetWindowRect(host.handle(), &frame);
        const int dx = client.x - frame.left, dy = client.y - frame.top;
        // The divider, above the text part (whose off-screen copy covers the divider's middle rows).
        EXPECT_EQ(image.at(dx + 10 + 98, dy + 10 + 2), rgb(238, 238, 238));
        int dark = 0;
        for (int y = 12; y < 28; ++y) {
            for (int x = 18; x < 100; ++x) dark += (image.at(dx + x, dy + y) & 0xFF) < 100;
        }
        EXPECT_GT(dark, 0); // the text arrived on the host's window
        // Off screen, the text part is filled with the body's shade and lit by a white line on its second row; the
        // part is as high as an "X" of its font, centred in the button.
        HDC screen = GetDC(nullptr);
        HFONT font = CreateFontA(8, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
        HGDIOBJ old = SelectObject(screen, font);
        SIZE x{0, 0};
        GetTextExtentPoint32A(screen, "X", 1, &x);
        SelectObject(screen, old);
        DeleteObject(font);
        ReleaseDC(nullptr, screen);
        const int partTop = (20 - x.cy) / 2;
        EXPECT_EQ(image.at(dx + 10 + 9, dy + 10 + partTop + 1), rgb(255, 255, 255));
        EXPECT_EQ(image.at(dx + 10 + 9, dy + 10 + partTop), rgb(221, 221, 221));
        EXPECT_EQ(image.at(dx + 10 + 9, dy + 10 + partTop + 2), rgb(221, 221, 221));
        driver::expectModal(driver::ModalKind::Menu, [](const driver::ModalEntry&) { return 20; });
        ktEvent e(&menu);
        e.point.set(15, 15);
        menu.onMouseDown(e);
        EXPECT_EQ(menu.value(), 20);
        EXPECT_EQ(menu.submenuIndex(), 1);
    }
    resetDesktop();
}

} // namespace
} // namespace qx

namespace qx {
namespace {

// The looks side by side against an image a person has looked at: normal 20 and 16 high, pressed, disabled, a
// large-font label, and the lit flash phase.
TEST(MenuGolden, LooksMatchTheCheckedInImage) {
    resetDesktop();
    {
        Recorder page("page", ktRect(0, 0, 300, 130), nullptr);
        std::vector<std::unique_ptr<ktMenu>> menus;
        const ktRect rects[] = {ktRect(10, 10, 140, 30),  ktRect(150, 12, 280, 28), ktRect(10, 40, 140, 60),
                                ktRect(150, 40, 280, 60), ktRect(10, 70, 140, 90),  ktRect(150, 70, 280, 90)};
        for (int i = 0; i < 6; ++i) {
            menus.push_back(std::make_unique<ktMenu>(rects[i], &page, i + 1, i == 4, false, false));
            menus.back()->appendItem("Bevel", 10);
            menus.back()->appendItem("Round Edge", 20);
            menus.back()->selectIndex(1);
        }
        menus[3]->disable();
        menus[4]->setLabel("Label", true);
        driver::pumpMessages();
        for (auto& m : menus) m->redraw();
        {
            HDC dc = GetDC(menus[2]->handle());
            menus[2]->drawPressedLook(dc);
            menus[2]->drawContent(dc);
            ReleaseDC(menus[2]->handle(), dc);
        }
        // The lit phase of the flashing, as a choice with the focus leaves it.
        menus[5]->setFocusOnClick(true);
        driver::expectModal(driver::ModalKind::Menu, [](const driver::ModalEntry&) { return 10; });
        driver::mouseMoveClient(menus[5]->handle(), 5, 5);
        driver::mouseDown();
        driver::pumpMessages();
        driver::mouseUp();
        driver::pumpMessages();
        menus[5]->onIdle();
        ASSERT_TRUE(menus[5]->flashPhase());
        Image shot = snapshot(page.handle());
        if (const char* dir = std::getenv("QX_WRITE_GOLDENS")) {
            EXPECT_TRUE(writePng(std::string(dir) + "/menu-looks.png", shot));
        }
        Image golden;
        std::string error;
        ASSERT_TRUE(readPng(std::string(QX_TEST_DATA) + "/kt/menu-looks.png", golden, error)) << error;
        ImageDifference d = compareImages(shot, golden);
        EXPECT_TRUE(d.sameSize);
        EXPECT_LE(d.largestChannelDifference, 48);
        EXPECT_LE(d.differingPixels, shot.width * shot.height / 100);
    }
    resetDesktop();
}

} // namespace
} // namespace qx

namespace qx {
namespace {

// The owner-drawn pop-up of a native menu as the system's menu loop shows it: the mark before the current value and
// a marked item, bold and italic items, a greyed item drawn like the others, a separator line and the submenu entry
// that holds no selection; the keys rest on "Three", which is drawn inverted.
TEST(MenuGolden, OwnerDrawnPopupMatchesTheCheckedInImage) {
    resetDesktop();
    {
        Recorder page("page", ktRect(0, 0, 300, 200), nullptr);
        ktMenu menu(ktRect(10, 10, 140, 30), &page, 1, false, false, false);
        ktMenu more(ktRect(), nullptr, 0, false, false, true);
        more.appendItem("Four", 40);
        menu.appendItem("One", 10);
        menu.appendItem("Two", 20);
        menu.appendItem("Three", 30);
        menu.appendSeparator();
        menu.appendItem("Greyed", 50);
        menu.appendSubmenu("More", &more);
        menu.setStyleForValue(10, true, false, false);
        menu.setStyleForValue(30, false, true, true);
        menu.enableValue(50, false);
        menu.selectIndex(1);
        driver::pumpMessages();
        Image shot;
        HWND popup = nullptr;
        driver::expectModal(driver::ModalKind::Menu, [&](const driver::ModalEntry& entry) {
            RECT r;
            GetWindowRect(entry.window, &r);
            // The pop-up opens just below the button, one pixel in from its left edge.
            POINT corner{1, 20};
            ClientToScreen(menu.handle(), &corner);
            EXPECT_LE(r.left, corner.x);
            EXPECT_LE(r.top, corner.y);
            EXPECT_GT(r.top, corner.y - 3);
            // Down to the third item: the loop draws it selected.
            for (int i = 0; i < 3; ++i) driver::keyPress(VK_DOWN);
            popup = entry.window;
            return kRunMenuLoop;
        });
        driver::whenIdle([&] {
            shot = snapshot(popup);
            driver::keyPress(VK_ESCAPE);
        });
        driver::mouseMoveClient(menu.handle(), 5, 5);
        driver::mouseDown();
        driver::pumpMessages();
        driver::mouseUp();
        driver::pumpMessages();
        EXPECT_EQ(menu.value(), 20); // cancelled
        if (const char* dir = std::getenv("QX_WRITE_GOLDENS")) {
            EXPECT_TRUE(writePng(std::string(dir) + "/menu-popup.png", shot));
        }
        Image golden;
        std::string error;
        ASSERT_TRUE(readPng(std::string(QX_TEST_DATA) + "/kt/menu-popup.png", golden, error)) << error;
        ImageDifference d = compareImages(shot, golden);
        EXPECT_TRUE(d.sameSize);
        EXPECT_LE(d.largestChannelDifference, 48);
        EXPECT_LE(d.differingPixels, shot.width * shot.height / 100);
    }
    resetDesktop();
}

} // namespace
} // namespace qx
