// The SCROLLBAR class: arrows, page areas and the thumb, as the parent hears them.
#include "DesktopFixture.h"

#include <vector>

namespace win32::testing {
namespace {

struct Heard {
    UINT msg;
    WORD code;
    WORD position;
    LPARAM bar;
    bool operator==(const Heard&) const = default;
};

class ScrollBarsTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        procHook() = [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            if (msg != WM_VSCROLL && msg != WM_HSCROLL) return false;
            heard.push_back({msg, LOWORD(wParam), HIWORD(wParam), lParam});
            result = 0;
            return true;
        };
        top = topLevel("top", 0, 0, 300, 200);
        // 16 across, 116 along: arrows of 16, a track of 84 and a thumb of 16 that travels 68 pixels.
        bar = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 16, 116, top,
                              reinterpret_cast<HMENU>(intptr_t{5}), testInstance(), nullptr);
        ASSERT_NE(bar, nullptr);
        driver::pumpMessages();
    }
    void click(int x, int y) {
        driver::advanceTime(1000);
        driver::clickClient(bar, x, y);
        driver::pumpMessages();
    }
    Heard v(WORD code, WORD position = 0) { return {WM_VSCROLL, code, position, reinterpret_cast<LPARAM>(bar)}; }
    std::vector<Heard> heard;
    HWND top = nullptr;
    HWND bar = nullptr;
};

TEST_F(ScrollBarsTest, RangeAndPosition) {
    int lo = -1, hi = -1;
    EXPECT_TRUE(GetScrollRange(bar, SB_CTL, &lo, &hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    SetScrollRange(bar, SB_CTL, 10, 20, TRUE);
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 50, TRUE), 10); // the old position, moved into the new range
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 20);           // clamped to the range
}

TEST_F(ScrollBarsTest, ArrowsAndPageAreasStepAndEnd) {
    click(8, 5);
    click(8, 110);
    click(8, 60);                        // below the thumb at the top
    SetScrollPos(bar, SB_CTL, 50, TRUE); // the thumb now starts at 16 + 50 * 68 / 100 = 50
    click(8, 20);
    EXPECT_EQ(heard, (std::vector<Heard>{v(SB_LINEUP), v(SB_ENDSCROLL), v(SB_LINEDOWN), v(SB_ENDSCROLL), v(SB_PAGEDOWN),
                                         v(SB_ENDSCROLL), v(SB_PAGEUP), v(SB_ENDSCROLL)}));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 50); // steps leave the position to the parent
}

TEST_F(ScrollBarsTest, TheThumbIsDraggedWithTheMouseHeld) {
    driver::mouseMoveClient(bar, 8, 20); // 4 pixels into the thumb
    driver::mouseDown();
    driver::pumpMessages();
    driver::mouseMoveClient(bar, 8, 54); // the thumb's start at 50: offset 34 of 68
    driver::pumpMessages();
    driver::mouseMoveClient(bar, 300, 500); // far beyond the end, still captured
    driver::pumpMessages();
    driver::mouseMoveClient(bar, 8, 54);
    driver::pumpMessages();
    driver::mouseUp();
    driver::pumpMessages();
    EXPECT_EQ(heard, (std::vector<Heard>{v(SB_THUMBTRACK, 50), v(SB_THUMBTRACK, 100), v(SB_THUMBTRACK, 50),
                                         v(SB_THUMBPOSITION, 50), v(SB_ENDSCROLL)}));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
}

TEST_F(ScrollBarsTest, AHorizontalBarSendsHorizontalScrolls) {
    HWND across = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 50, 150, 100, 16, top, nullptr,
                                  testInstance(), nullptr);
    driver::pumpMessages();
    driver::clickClient(across, 95, 8);
    driver::pumpMessages();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], (Heard{WM_HSCROLL, SB_LINEDOWN, 0, reinterpret_cast<LPARAM>(across)}));
    // The thumb is drawn at the start of the track, between the arrows.
    Image shot = snapshot(across);
    EXPECT_NE(shot.at(20, 8), shot.at(40, 8));
}

} // namespace
} // namespace win32::testing
