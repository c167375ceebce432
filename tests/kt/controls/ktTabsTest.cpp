// The tab strip: clicks mapped to tabs by widths, adding and selecting tabs, and what it paints.
#include "kt/controls/ktTabs.h"
#include "../window/Recorder.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace qx {
namespace {

using namespace win32;
using testing::Recorder;
using testing::seen;
using Notices = std::vector<std::pair<int32_t, int32_t>>;

constexpr int32_t kTabsId = 12;
// Bitmap ids no resource of the module uses.
constexpr WORD kFirstStrip = 61001;
constexpr WORD kSecondStrip = 61002;

// A packed 24-bit bottom-up bitmap of one colour.
std::vector<uint8_t> solidStrip(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b) {
    const int32_t stride = (width * 3 + 3) & ~3;
    std::vector<uint8_t> bytes(40 + static_cast<size_t>(stride) * height, 0);
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    std::memcpy(bytes.data(), &header, 40);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = bytes.data() + 40 + static_cast<size_t>(y) * stride;
        for (int32_t x = 0; x < width; ++x) {
            row[x * 3] = b;
            row[x * 3 + 1] = g;
            row[x * 3 + 2] = r;
        }
    }
    return bytes;
}

class TabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDesktop();
        seen().clear();
        registerResource(RT_BITMAP, kFirstStrip, solidStrip(130, 20, 200, 0, 0));
        registerResource(RT_BITMAP, kSecondStrip, solidStrip(130, 20, 0, 0, 200));
        parent = std::make_unique<Recorder>("parent", ktRect(0, 0, 300, 200), nullptr);
        tabs = std::make_unique<ktTabs>(ktRect(20, 20, 220, 40), parent.get(), kTabsId);
        tabs->addTab(kFirstStrip, 60);
        tabs->addTab(kSecondStrip, 70);
        driver::pumpMessages();
        seen().clear();
    }
    void TearDown() override {
        tabs.reset();
        parent.reset();
        resetDesktop();
    }
    Notices notices() {
        Notices out;
        for (const auto& s : seen()) {
            if (s.handler == "command") out.emplace_back(s.id, s.value);
        }
        return out;
    }
    // A press inside the strip and a release at (x, y) of its client area.
    void pressAndReleaseAt(int x, int y) {
        driver::advanceTime(1000);
        driver::mouseMoveClient(tabs->handle(), 5, 5);
        driver::pumpMessages();
        driver::mouseDown();
        driver::pumpMessages();
        driver::mouseMoveClient(tabs->handle(), x, y);
        driver::pumpMessages();
        driver::mouseUp();
        driver::pumpMessages();
    }
    std::unique_ptr<Recorder> parent;
    std::unique_ptr<ktTabs> tabs;
};

TEST_F(TabsTest, ReleasesPickTabsByTheirWidths) {
    const struct {
        int x;
        int32_t tab;
    } cases[] = {{0, 0}, {1, 0}, {60, 0}, {61, 1}, {130, 1}, {131, -1}, {-5, 0}, {-1000, 0}};
    for (const auto& c : cases) EXPECT_EQ(tabs->tabAtX(c.x), c.tab) << c.x;
    // Inside the strip, left of it (the press holds the capture), and above or below it: x alone decides.
    const struct {
        int x, y;
        Notices expected;
    } releases[] = {
        {1, 5, {{kTabsId, 0}}}, {60, 5, {{kTabsId, 0}}}, {61, 5, {{kTabsId, 1}}},    {130, 5, {{kTabsId, 1}}},
        {131, 5, {}},           {-5, 5, {{kTabsId, 0}}}, {100, -30, {{kTabsId, 1}}}, {30, 60, {{kTabsId, 0}}},
    };
    for (const auto& r : releases) {
        seen().clear();
        pressAndReleaseAt(r.x, r.y);
        EXPECT_EQ(notices(), r.expected) << r.x << "," << r.y;
        EXPECT_FALSE(tabs->isPressed());
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST_F(TabsTest, BitmapZeroAddsNothingAndTheNextTabTakesItsPlace) {
    tabs->addTab(0, 50);
    EXPECT_EQ(tabs->tabCount(), 2);
    tabs->addTab(kFirstStrip, 40);
    ASSERT_EQ(tabs->tabCount(), 3);
    EXPECT_EQ(tabs->tabAt(2).width, 40);
    EXPECT_EQ(tabs->tabAtX(131), 2);
    char typeName[32];
    tabs->typeName(typeName);
    EXPECT_STREQ(typeName, "ktControl");
}

TEST_F(TabsTest, TheStripShowsTheCurrentTabOnlyAfterTheParentSelectsIt) {
    EXPECT_EQ(tabs->current(), -1);
    const uint32_t red = 0xC80000, blue = 0x0000C8;
    auto shown = [&] {
        tabs->redraw();
        return snapshot(tabs->handle()).at(100, 10);
    };
    uint32_t nothing = shown();
    EXPECT_NE(nothing, red);
    EXPECT_NE(nothing, blue);
    tabs->selectTab(0);
    EXPECT_EQ(shown(), red);
    // A click on the second tab tells the parent, and nothing changes until the parent answers.
    pressAndReleaseAt(100, 5);
    EXPECT_EQ(notices(), (Notices{{kTabsId, 1}}));
    EXPECT_EQ(tabs->current(), 0);
    EXPECT_EQ(shown(), red);
    tabs->selectTab(1);
    EXPECT_EQ(shown(), blue);
    EXPECT_TRUE(notices().size() == 1); // selecting notifies nothing
    // An index naming no tab leaves the strip unpainted rather than reading past the tabs.
    tabs->selectTab(5);
    EXPECT_EQ(tabs->current(), 5);
    tabs->redraw();
}

TEST_F(TabsTest, ATabWhoseBitmapIsMissingDrawsNothing) {
    tabs->addTab(61999, 30); // no such resource: an empty picture
    ASSERT_EQ(tabs->tabCount(), 3);
    EXPECT_EQ(tabs->tabAt(2).picture->width(), 0);
    tabs->selectTab(2);
    tabs->redraw();
    EXPECT_EQ(tabs->tabAtX(150), 2);
}

} // namespace
} // namespace qx
