// Swatch docks: which drags they accept, where drops and double clicks go, the five-ring frames and the size they
// ask their swatch's picture at.
#include "bins/SwatchDock.h"

#include "kt/draw/ktColor.h"
#include "kt/window/ktEvent.h"
#include "platform/win32/Desktop.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Snapshot.h"
#include "scene/ports/ApplicationPort.h"
#include "tests/bins/BinFixtures.h"

#include <memory>
#include <string>
#include <vector>

namespace qx {
namespace {

using test::CountingSwatch;

// A bin manager that records the drops handed to it.
class RecordingManager : public Serializable, public SwatchDropHandler {
public:
    // Serializable demands this and the keyword table; the docks need just the drop handler, so
    // both are stubs.
    int32_t write(SceneStream&) override { return 0; }
    Registry& keywordTable() override {
        // Static because the function returns a reference, which must outlive the call.
        static Registry t;
        return t;
    }
    const char* className() const override { return "RecordingManager"; }
    bool onDockDrop(SwatchDock* source, SwatchDock* target) override {
        // Stores the pointers as they come, including the null target of a double click.
        drops.push_back({source, target});
        return true;
    }
    std::vector<std::pair<SwatchDock*, SwatchDock*>> drops;
};

class DockApp : public ApplicationPort {
public:
    PreferenceValues& preferences() override { return prefs; }
    // The port hands out a plain Serializable, while the managers returned here are drop handlers
    // as well. Two separate objects let a test see which kind a drop was sent to; other kinds have
    // no manager.
    Serializable* binManager(BinKind kind) override {
        if (kind == BinKind::kMaterials) return &materials;
        if (kind == BinKind::kLights) return &lights;
        return nullptr;
    }
    PreferenceValues prefs;
    RecordingManager materials;
    RecordingManager lights;
};

class Docks : public testing::Test {
protected:
    void SetUp() override {
        win32::resetDesktop();
        // The application is set before the docks are made, so that they find their managers and
        // preferences through it.
        setCurrentApplication(&app);
        top = std::make_unique<ktWindow>(ktRect(0, 0, 300, 200), nullptr, "bins", true, false, false);
        top->create();
        // The docks are 60 pixels square. The last two arguments say whether selection is shown
        // and whether the dock is a well, which takes drops even when filled, or a bin cell.
        cell = std::make_unique<SwatchDock>(ktRect(10, 10, 70, 70), top.get(), 10930, SwatchDock::kMaterialKind, true,
                                            false);
        well = std::make_unique<SwatchDock>(ktRect(100, 10, 160, 70), top.get(), 10801, SwatchDock::kMaterialKind, true,
                                            true);
        light = std::make_unique<SwatchDock>(ktRect(200, 10, 260, 70), top.get(), 10715, SwatchDock::kLightKind, true,
                                             false);
        // Lets the messages from creating the windows run out before a test starts.
        win32::driver::pumpMessages();
    }
    void TearDown() override {
        // The docks go before their parent window, and the application is cleared after them. The
        // swatches a and b are declared after the docks and would be destroyed first, so releasing
        // the docks here keeps them from outliving the swatches they show.
        light.reset();
        well.reset();
        cell.reset();
        top.reset();
        setCurrentApplication(nullptr);
        win32::resetDesktop();
    }
    DockApp app;
    std::unique_ptr<ktWindow> top;
    std::unique_ptr<SwatchDock> cell, well, light;
    CountingSwatch a, b;
    ktEvent event{nullptr};
};

TEST_F(Docks, EmptyBinCellAcceptsItsKindOnceAWellAlways) {
    well->setItem(&a, false);
    EXPECT_TRUE(cell->dragEnter(well.get(), event));
    EXPECT_TRUE(cell->isDropHighlighted());
    // Leaving has to undo the highlight that entering switched on.
    EXPECT_TRUE(cell->dragLeave(well.get(), event));
    EXPECT_FALSE(cell->isDropHighlighted());
    // The cell now holds a swatch, so the drag it accepted a moment ago is refused.
    cell->setItem(&b, false);
    EXPECT_FALSE(cell->dragEnter(well.get(), event));
    EXPECT_FALSE(cell->isDropHighlighted());
    // The well takes a drop whether or not it shows a swatch.
    EXPECT_TRUE(well->dragEnter(cell.get(), event));
    well->setItem(nullptr, false);
    EXPECT_TRUE(well->dragEnter(cell.get(), event));
}

TEST_F(Docks, LightDockRefusesAMaterialAndShowsNoHighlight) {
    cell->setItem(&a, false);
    EXPECT_FALSE(light->dragEnter(cell.get(), event));
    EXPECT_FALSE(light->isDropHighlighted());
    // A drop that arrives anyway is ignored and reaches no manager.
    EXPECT_FALSE(light->drop(cell.get(), event));
    EXPECT_TRUE(app.materials.drops.empty());
    EXPECT_TRUE(app.lights.drops.empty());
}

TEST_F(Docks, DropsGoToTheKindsManagerAndDoubleClickIsADropWithoutTarget) {
    cell->setItem(&a, false);
    // Entering first turns the highlight on, which gives the drop something to switch off.
    ASSERT_TRUE(well->dragEnter(cell.get(), event));
    EXPECT_TRUE(well->drop(cell.get(), event));
    EXPECT_FALSE(well->isDropHighlighted());
    ASSERT_EQ(app.materials.drops.size(), 1u);
    EXPECT_EQ(app.materials.drops[0].first, cell.get());
    EXPECT_EQ(app.materials.drops[0].second, well.get());
    // An empty dock's double click still reaches the manager.
    light->onDoubleClick(event);
    ASSERT_EQ(app.lights.drops.size(), 1u);
    EXPECT_EQ(app.lights.drops[0].first, light.get());
    EXPECT_EQ(app.lights.drops[0].second, nullptr);
    // Dragging needs a swatch, unlike double clicking.
    EXPECT_FALSE(light->canDrag());
    EXPECT_TRUE(cell->canDrag());
}

TEST_F(Docks, SelectionRingsWinOverTheDropHighlight) {
    cell->setItem(&a, false);
    // The frames are compared by pointer, so this checks which pen table was chosen; the pen
    // numbers themselves are checked separately.
    EXPECT_EQ(cell->currentPens(), SwatchDock::normalFramePens());
    ASSERT_TRUE(well->dragEnter(cell.get(), event));
    EXPECT_EQ(well->currentPens(), SwatchDock::dropHighlightPens());
    well->setItem(&b, false);
    // Only the swatch changes here. The dock works out its pens from the swatch's state when
    // asked, so it needs no notice.
    b.select();
    EXPECT_EQ(well->currentPens(), SwatchDock::selectedPens());
    b.addToSelection();
    EXPECT_EQ(well->currentPens(), SwatchDock::secondarySelectedPens());
    b.deselect();
    // The drag has neither left nor dropped, so the highlight shows again as soon as the selection
    // no longer covers it.
    EXPECT_EQ(well->currentPens(), SwatchDock::dropHighlightPens());
    // The function returns a bare pointer to five pens, one per ring, so they are copied out for a
    // comparison by value.
    const std::vector<int32_t> selected(SwatchDock::selectedPens(), SwatchDock::selectedPens() + 5);
    const std::vector<int32_t> further(SwatchDock::secondarySelectedPens(), SwatchDock::secondarySelectedPens() + 5);
    EXPECT_EQ(selected, (std::vector<int32_t>{6, 14, 14, 14, 6}));
    EXPECT_EQ(further, (std::vector<int32_t>{6, 16, 16, 16, 6}));
}

TEST_F(Docks, RingColoursOfTheNormalAndHighlightFrames) {
    const std::vector<int32_t> normal(SwatchDock::normalFramePens(), SwatchDock::normalFramePens() + 5);
    const std::vector<int32_t> highlight(SwatchDock::dropHighlightPens(), SwatchDock::dropHighlightPens() + 5);
    EXPECT_EQ(normal, (std::vector<int32_t>{10, 11, 12, 13, 10}));
    EXPECT_EQ(highlight, (std::vector<int32_t>{6, 14, 14, 14, 6}));
}

TEST_F(Docks, DockThatHidesSelectionShowsOnlyTheDropHighlight) {
    // The false after the kind switches the selection display off. Being local, this dock is gone
    // before TearDown destroys its parent.
    SwatchDock plain(ktRect(10, 100, 70, 160), top.get(), 10801, SwatchDock::kMaterialKind, false, true);
    plain.setItem(&b, false);
    b.select();
    EXPECT_EQ(plain.currentPens(), SwatchDock::normalFramePens());
    ASSERT_TRUE(plain.dragEnter(cell.get(), event));
    EXPECT_EQ(plain.currentPens(), SwatchDock::dropHighlightPens());
    b.addToSelection();
    EXPECT_EQ(plain.currentPens(), SwatchDock::dropHighlightPens());
}

TEST_F(Docks, SixtyPixelDockAsksFiftyAndDrawsFiveRingsAroundThePicture) {
    cell->setItem(&a, true);
    a.select();
    cell->redraw();
    win32::driver::pumpMessages();
    // Five rings on each side leave 60 - 2 * 5 = 50 pixels for the picture.
    EXPECT_EQ(a.askedWidth, 50);
    EXPECT_EQ(a.askedHeight, 50);
    const win32::Image image = win32::snapshot(cell->handle());
    auto rgb = [](int32_t standard) {
        ktColor c(standard);
        // The channels are 16 bits wide, so the high byte of each is kept and packed as 0xRRGGBB,
        // the form the snapshot uses.
        return static_cast<uint32_t>(((c.r() >> 8) << 16) | ((c.g() >> 8) << 8) | (c.b() >> 8));
    };
    // The dock's own part of the window, from its top-left corner.
    ASSERT_EQ(image.width, 60);
    const int32_t x0 = 0;
    // Half way down the left edge, far from the corners, so that column i crosses ring i alone.
    const int32_t y = 30;
    const int32_t* rings = SwatchDock::ringColors(2);
    for (int32_t i = 0; i < SwatchDock::kRingCount; ++i) EXPECT_EQ(image.at(x0 + i, y), rgb(rings[i])) << i;
    // The picture's first pixel (x 0, y 0 of the render's pattern) lies just inside the frame.
    EXPECT_EQ(image.at(x0 + 5, 5), 0x010000u);
}

TEST_F(Docks, DockWhoseSwatchHasNoPictureShowsTheDarkGreyFill) {
    CountingSwatch gone(nullptr, true);
    cell->setItem(&gone, true);
    win32::driver::pumpMessages();
    const win32::Image image = win32::snapshot(cell->handle());
    // The centre lies well inside the five rings, so this pixel belongs to the fill and not to the
    // frame.
    EXPECT_EQ(image.at(30, 30), 0x6d6d6du);
    // The dock did ask for a picture. The exact number is left open, since it may paint more than
    // once.
    EXPECT_GE(gone.renders, 1);
}

} // namespace
} // namespace qx
