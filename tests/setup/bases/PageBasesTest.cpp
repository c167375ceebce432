// The page and pane bases: their owned lists of labels and panels grow in steps of 10, 20 and 40 and are deleted with
// the page, the last first and labels before panels; the type names; a page inside a windowless pane is windowless.
#include "setup/bases/QuendPaneBase.h"
#include "setup/bases/QuendTabBase.h"

#include "kt/controls/ktButton.h"
#include "kt/draw/ktColor.h"
#include "kt/geometry/ktRect.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx::test {
namespace {

// Each test starts on a fresh desktop and leaves one behind, so windows made by one test cannot be
// seen by the next.
class PageBases : public ::testing::Test {
protected:
    void SetUp() override { win32::resetDesktop(); }
    void TearDown() override { win32::resetDesktop(); }
};

// The page calls create() in its own constructor body, so a test can use it as soon as it is
// declared. Pane below has no such call, and its titled form has a handle straight after
// construction.
class Page : public QuendTabBase {
public:
    Page(const ktRect& r, ktWindow* parent) : QuendTabBase(r, parent) { create(); }
};

// Each mode hook appends its word to shown, so a test can tell which override ran and in what
// order.
class Pane : public QuendPaneBase {
public:
    using QuendPaneBase::QuendPaneBase;
    void showObjectMode() override { shown.push_back("object"); }
    void showLightMode() override { shown.push_back("light"); }
    void showCameraMode() override { shown.push_back("camera"); }
    std::vector<std::string> shown;
};

// A label or panel stand-in that says when it goes.
class Piece : public ktWindow {
public:
    // A piece is handed its page as parent and is then adopted by that same page, which deletes
    // it. A null gone makes a piece that leaves no record.
    Piece(ktWindow* page, std::string name, std::vector<std::string>* gone)
        : ktWindow(ktRect(0, 0, 10, 10), page, "", true, false, false), name_(std::move(name)), gone_(gone) {}
    // The vector behind gone_ is written during the page's destruction, so it has to be declared
    // outside the page's scope and outlive it.
    ~Piece() override {
        if (gone_) gone_->push_back(name_);
    }

private:
    std::string name_;
    std::vector<std::string>* gone_;
};

TEST_F(PageBases, ListsGrowTo10And20And40AtThe1stAnd11thAnd21stAppend) {
    Page page(ktRect(0, 0, 200, 100), nullptr);
    EXPECT_EQ(page.captions().capacity(), 0);
    EXPECT_EQ(page.fills().capacity(), 0);
    const struct {
        int32_t appends;
        int32_t capacity;
    } cases[] = {{1, 10}, {10, 10}, {11, 20}, {20, 20}, {21, 40}, {25, 40}};
    // The count carries over from row to row, so the appends column holds running totals on one
    // page and has to ascend. The row {11, 20} adds a single piece to the 10 already there, and
    // that piece moves the capacity from 10 to 20.
    int32_t made = 0;
    for (const auto& c : cases) {
        while (made < c.appends) {
            page.adoptCaption(new Piece(&page, "caption", nullptr));
            page.adoptFill(new Piece(&page, "fill", nullptr));
            ++made;
        }
        EXPECT_EQ(page.captions().capacity(), c.capacity) << c.appends;
        EXPECT_EQ(page.fills().capacity(), c.capacity) << c.appends;
        EXPECT_EQ(page.captions().count(), c.appends);
    }
}

TEST_F(PageBases, AddCaptionAndAddFillMakeLabelsAndPanelsThePageOwns) {
    Pane pane(ktRect(0, 0, 300, 200), "Set-Up", true);
    Page page(ktRect(0, 0, 200, 100), &pane);
    const ktColor grey(0x8000, 0x8000, 0x8000);
    ktFill* fill = page.addFill(ktRect(0, 0, 200, 40), &page, grey);
    ktCaption* label = page.addCaption(ktRect(5, 5, 100, 17), &page, "Depth:", 0, 0, nullptr, false);
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(page.fills().count(), 1);
    EXPECT_EQ(page.captions().count(), 1);
    EXPECT_EQ(*page.captions().at(0), label);
    EXPECT_EQ(label->parent(), &page);
    // The type name is written into the caller's buffer. A label must not answer with the name of
    // the page that made it.
    char name[64] = {};
    label->typeName(name);
    EXPECT_STRNE(name, "QuendTabBase");
    // The pane's own labels and panels, and 21 more on the page.
    EXPECT_NE(pane.addCaption(ktRect(0, 0, 50, 12), &pane, "Views...", 1, 1, &grey, true), nullptr);
    EXPECT_NE(pane.addFill(ktRect(0, 0, 50, 12), &pane, grey), nullptr);
    // With "Depth:" already in the list these make 22 labels. The 21st append passes the capacity
    // of 20, so the list ends at 40.
    for (int i = 0; i < 21; ++i) page.addCaption(ktRect(0, 20 + i, 50, 12), &page, "x", 0, 0, nullptr, false);
    EXPECT_EQ(page.captions().capacity(), 40);
}

TEST_F(PageBases, AnEmptyPageAllocatesNoListStorage) {
    // Both windows are destroyed at the end of a round, so the second round also covers building
    // them again after empty ones were torn down.
    for (int round = 0; round < 2; ++round) {
        Page page(ktRect(0, 0, 200, 100), nullptr);
        Pane pane(ktRect(0, 0, 300, 200), "Set-Up", true);
        EXPECT_EQ(page.captions().capacity() + page.fills().capacity(), 0);
        EXPECT_EQ(pane.captions().capacity() + pane.fills().capacity(), 0);
    }
}

TEST_F(PageBases, LabelsGoBeforePanelsTheLastMadeFirst) {
    // Declared before the inner scopes, because the pieces write to it while the page and the pane
    // are being destroyed.
    std::vector<std::string> gone;
    {
        Page page(ktRect(0, 0, 200, 100), nullptr);
        page.adoptFill(new Piece(&page, "fill 1", &gone));
        page.adoptCaption(new Piece(&page, "caption 1", &gone));
        page.adoptFill(new Piece(&page, "fill 2", &gone));
        page.adoptCaption(new Piece(&page, "caption 2", &gone));
    }
    // The pieces were adopted alternately, fill 1, caption 1, fill 2, caption 2. Plain reverse
    // order would put fill 2 second, so this result shows two separate lists, each emptied from
    // its end.
    EXPECT_EQ(gone, (std::vector<std::string>{"caption 2", "caption 1", "fill 2", "fill 1"}));
    gone.clear();
    {
        Pane pane(ktRect(0, 0, 300, 200), "Set-Up", false);
        pane.adoptCaption(new Piece(&pane, "caption", &gone));
        pane.adoptFill(new Piece(&pane, "fill", &gone));
    }
    EXPECT_EQ(gone, (std::vector<std::string>{"caption", "fill"}));
}

// One buffer serves both calls, so the second name has to replace the first completely, terminator
// included.
TEST_F(PageBases, PagesAreQuendTabBaseAndPanesKeepTheWindowsTypeName) {
    Pane pane(ktRect(0, 0, 300, 200), "Set-Up", true);
    Page page(ktRect(0, 0, 100, 50), &pane);
    char name[64] = {};
    page.typeName(name);
    EXPECT_STREQ(name, "QuendTabBase");
    pane.typeName(name);
    EXPECT_STREQ(name, "ktWindow");
    EXPECT_TRUE(pane.isHidden());
    EXPECT_TRUE(pane.hasDialogFrame());
    EXPECT_NE(pane.handle(), nullptr);
    EXPECT_FALSE(page.isWindowless());
}

TEST_F(PageBases, APageInsideAWindowlessPaneIsWindowless) {
    // The typed null selects the constructor that takes a parent window. With no parent given, the
    // pane has no window of its own.
    Pane panel(ktRect(0, 0, 300, 200), static_cast<ktWindow*>(nullptr));
    EXPECT_TRUE(panel.isWindowless());
    Page page(ktRect(10, 10, 100, 50), &panel);
    EXPECT_TRUE(page.isWindowless());
    // The page did run create() in its constructor, yet it has no handle. It still counts as a
    // child of the panel.
    EXPECT_EQ(page.handle(), nullptr);
    EXPECT_EQ(panel.childCount(), 1);
    // Called through the base type, so the record proves that the hook is virtual and reaches the
    // override.
    static_cast<QuendPaneBase&>(panel).showCameraMode();
    EXPECT_EQ(panel.shown, (std::vector<std::string>{"camera"}));
}

} // namespace
} // namespace qx::test
