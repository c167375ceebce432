// The panels and the statistics window as a person sees them, against images a person has looked at: the file
// panel of an Illustrator object, the layer-cycling panel, the text panel and the window of an extruded object.
#include "setup/subpanels/LayerCyclePanel.h"
#include "setup/subpanels/ObjectStatsPanel.h"
#include "setup/subpanels/QuendStatsWindow.h"
#include "setup/subpanels/TextObjectPanel.h"

#include "scene/member/FrameValues.h"
#include "shapes/text/ProfileT.h"
#include "tests/setup/subpanels/PanelFixture.h"

namespace qx::test {
namespace {

using PanelGoldenTest = PanelTest;

// invalidate only marks the window as out of date. Pumping the messages lets the painting happen,
// so that the snapshot taken next shows the current state.
void paint(ktWindow& window) {
    window.invalidate();
    win32::driver::pumpMessages();
}

TEST_F(PanelGoldenTest, FilePanelOfAnIllustratorObject) {
    TabWindow tab;
    ObjectStatsPanel panel(&tab, &services);
    ObjectX* logo = artwork("logo");
    selectOnly(logo);
    panel.showObject(logo);
    paint(tab);
    expectGolden(panel.handle(), "file-panel.png");
}

TEST_F(PanelGoldenTest, LayerCyclingPanel) {
    // The current frame outlives the test, so it is reset before the panel is built and again at
    // the end; otherwise frame 11 would reach later tests. A failed picture comparison returns
    // from expectGolden only, so the last reset still runs.
    resetFrameValues();
    TabWindow tab;
    LayerCyclePanel panel(&tab, &services);
    ObjectX* object = layerCycle("cycle");
    ASSERT_NE(object, nullptr);
    selectOnly(object);
    auto* cycle = static_cast<ProfileM*>(object->face());
    cycle->setChangeCounter(5);
    setCurrentFrame(11);
    panel.loadFromProfile(cycle);
    paint(tab);
    expectGolden(panel.handle(), "layer-cycle-panel.png");
    resetFrameValues();
}

TEST_F(PanelGoldenTest, TextPanel) {
    // The panel is built with one fixed entry as the installed fonts, so a font list read from
    // there is the same on every machine.
    win32::setInstalledFonts({{"DejaVu Sans", "DejaVu Sans", "Book", win32::ANSI_CHARSET, win32::TRUETYPE_FONTTYPE}});
    TabWindow tab;
    TextObjectPanel panel(&tab, &services);
    ObjectX* title = text("title", "Quend");
    ASSERT_NE(title, nullptr);
    selectOnly(title);
    auto* profile = static_cast<ProfileT*>(title->face());
    profile->setJustify(ProfileT::kJustifyLeft);
    panel.loadFromProfile(profile);
    paint(tab);
    expectGolden(panel.handle(), "text-panel.png");
}

TEST_F(PanelGoldenTest, StatisticsWindowOfAnExtrudedObject) {
    ObjectX* logo = artwork("logo");
    logo->setDraftTileResolution(Point2(0.5, 25));
    selectOnly(logo);
    // The object is prepared and selected first because the window takes its contents from the
    // selection when it is built.
    QuendStatsWindow window(ktRect(0, 0, 356, 217), "Object Stats", &services);
    paint(window);
    expectGolden(window.handle(), "stats-window.png");
}

} // namespace
} // namespace qx::test
