// A person's tour of how the Set-Up window and its menus are left at a display: the window closed from outside (a
// window manager's close box, a program destroying it) is Cancel and opens again from the panel; a pop-up menu of
// the window or of the panel goes at a press anywhere outside it; and a project whose image map is gone asks the
// person at the display to locate it before the window opens.
#include "tests/tour/SetupTour.h"

#include <functional>

namespace qxtest {
namespace {

// The Set-Up window's "Object" menu on the object page it opens on, the panel's Set-Up button, and a point of the
// desktop below every window.
constexpr int kObjectMenuX = 64, kObjectMenuY = 291;
constexpr int kPanelSetupX = 302;
constexpr int kDesktopX = 100, kDesktopY = 740;
constexpr int kPanelViewX = 150, kPanelViewY = 100;
// Cancel, and a point of the viewer off the text.
constexpr int kCancelX = 196;
constexpr int kEmptyViewX = 60, kEmptyViewY = 190;
// A channel below this is the viewer's dark background, not the window's grey; a drawn viewer shows thousands of
// such pixels (its 300 x 200 box is mostly background).
constexpr int kDark = 100;
constexpr int kDrawnViewer = 5000;

class SetupCloseTourTest : public SetupTour {
protected:
    SetupCloseTourTest() : SetupTour("setup-close") {}

    // A menu opened by a click at (x, y) of the window, then a press elsewhere: the menu goes.
    void dismissMenu(Window w, int width, int height, int x, int y, const std::string& step,
                     const std::function<void()>& pressElsewhere) {
        if (HasFatalFailure()) return;
        const std::vector<Window> before = person->shown();
        person->click(w, width, height, x, y);
        const Window menu = person->appeared(before);
        ASSERT_NE(menu, 0u) << step << "\n" << fileText(err);
        shot(*person, step + "-open");
        pressElsewhere();
        EXPECT_TRUE(person->gone(menu)) << step;
        person->settled(w);
        shot(*person, step + "-gone");
    }
};

TEST_F(SetupCloseTourTest, AnOutsideCloseIsCancelAndAPressOutsideAMenuClosesIt) {
    dismissMenu(setup, kSetupWidth, kSetupHeight, kObjectMenuX, kObjectMenuY, "setup-menu-desktop",
                [&] { person->clickScreen(kDesktopX, kDesktopY); });
    // The window manager's close box: the window goes, the panel comes, nothing is written.
    person->close(setup);
    EXPECT_TRUE(person->gone(setup)) << fileText(err);
    panel = person->find(kPanelTitle);
    ASSERT_NE(panel, 0u) << fileText(err);
    EXPECT_EQ(fileText(project), original);

    // The panel's menus go at a press on their button, on the panel's viewer and on the desktop.
    dismissMenu(panel, kPanelWidth, kPanelHeight, kPanelObjectMenuX, kPanelMenusY, "panel-menu-button",
                [&] { person->click(panel, kPanelWidth, kPanelHeight, kPanelObjectMenuX, kPanelMenusY); });
    dismissMenu(panel, kPanelWidth, kPanelHeight, kPanelPopupX, kPanelMenusY, "panel-menu-viewer",
                [&] { person->click(panel, kPanelWidth, kPanelHeight, kPanelViewX, kPanelViewY); });
    dismissMenu(panel, kPanelWidth, kPanelHeight, kPanelObjectMenuX, kPanelMenusY, "panel-menu-desktop",
                [&] { person->clickScreen(kDesktopX, kDesktopY); });

    // Twice over, the window opens again from the panel and is closed from outside: once by the close box, once by
    // a program destroying its window. Each time the panel answers again and the project stays as it was.
    for (int round = 0; round < 2 && !HasFatalFailure(); ++round) {
        onPanel(kPanelSetupX, kPanelMenusY);
        setup = person->find(kSetupTitle);
        ASSERT_NE(setup, 0u) << round << "\n" << fileText(err);
        shot(*person, "setup-again-" + std::to_string(round));
        if (round == 0) {
            person->close(setup);
            EXPECT_TRUE(person->gone(setup)) << round;
        } else {
            person->destroy(setup);
        }
        person->settled(panel);
        EXPECT_EQ(fileText(project), original) << round;
    }
    // And once more after both: the window opens, Cancel closes it.
    onPanel(kPanelSetupX, kPanelMenusY);
    setup = person->find(kSetupTitle);
    ASSERT_NE(setup, 0u) << fileText(err);
    person->click(setup, kSetupWidth, kSetupHeight, kCancelX, kButtonsY);
    EXPECT_TRUE(person->gone(setup));
    closePanel();
    EXPECT_EQ(fileText(project), original);
}

// Cancel after a run that was Ok leaves the project as that Ok wrote it: the modes switched by their keys and the
// camera tumbled in the viewer, Ok; then the window again, the modes switched, Cancel: nothing is written.
TEST_F(SetupCloseTourTest, CancelAfterAnOkWritesNothing) {
    person->click(setup, kSetupWidth, kSetupHeight, kCancelX, kButtonsY);
    EXPECT_TRUE(person->gone(setup));
    panel = person->find(kPanelTitle);
    ASSERT_NE(panel, 0u) << fileText(err);
    EXPECT_EQ(fileText(project), original);

    onPanel(kPanelSetupX, kPanelMenusY);
    setup = person->find(kSetupTitle);
    ASSERT_NE(setup, 0u) << fileText(err);
    clickAndSettle(kEmptyViewX, kEmptyViewY);
    for (const char* key : {"l", "o", "c"}) {
        person->key(key);
        person->settled(setup);
    }
    const qxhost::ArgbImage before = look();
    person->drag(setup, kSetupWidth, kSetupHeight, kEmptyViewX, kEmptyViewY, kEmptyViewX + 60, kEmptyViewY + 30);
    EXPECT_GT(changeFrom(before, 100, kViewLeft, kViewTop, kViewRight, kViewBottom), 100);
    shot(*person, "tumbled");
    ok();
    const std::string written = fileText(project);

    onPanel(kPanelSetupX, kPanelMenusY);
    setup = person->find(kSetupTitle);
    ASSERT_NE(setup, 0u) << fileText(err);
    clickAndSettle(kEmptyViewX, kEmptyViewY);
    for (const char* key : {"l", "c"}) {
        person->key(key);
        person->settled(setup);
    }
    shot(*person, "before-cancel");
    person->click(setup, kSetupWidth, kSetupHeight, kCancelX, kButtonsY);
    EXPECT_TRUE(person->gone(setup));
    person->settled(panel);
    // (Compared as booleans: a difference would print two whole projects.)
    EXPECT_TRUE(fileText(project) == written) << fileText(err);
    closePanel();
    EXPECT_TRUE(fileText(project) == written);
}

// A project whose image map is not where it says: before the window opens, the person at the display is asked to
// locate it, in the open dialog that names it; the image found is the one the window then shows.
class SetupLocateTourTest : public TourTest {
protected:
    SetupLocateTourTest() : TourTest("setup-locate") {}
};

TEST_F(SetupLocateTourTest, AMissingImageIsLocatedAtTheDisplay) {
    Xvfb x;
    if (x.display.empty()) GTEST_SKIP() << "Xvfb cannot be started (scripts/setup installs xvfb)";
    const fs::path examples = fs::path(QX_TEST_DATA).parent_path().parent_path() / "examples";
    const fs::path project = scratch / "model.ktp";
    fs::copy_file(examples / "model.ktp", project);
    fs::copy_file(examples / "regr01.obj", scratch / "regr01.obj");
    fs::create_directories(scratch / "maps");
    const fs::path image = scratch / "maps" / "hopper.rgb";
    fs::copy_file(examples / "hopper.rgb", image);
    const std::string original = fileText(project);
    const fs::path err = scratch / "err.txt";
    Person person(x.display);
    ASSERT_TRUE(person.ok());
    Command command(x.display, {project.string()}, err);
    ASSERT_GT(command.pid, 0);
    const Window dialog = person.find("Open");
    ASSERT_NE(dialog, 0u) << fileText(err);
    shot(person, "locate-image");
    person.moveOn(dialog, 200, 100);
    person.key("a", true);
    person.type(image.string());
    person.key("Return");
    EXPECT_TRUE(person.gone(dialog));
    const Window setup = person.find(kSetupTitle);
    ASSERT_NE(setup, 0u) << fileText(err);
    // The window opens on the project: its viewer comes to show the scene on its dark background (the window itself
    // is light grey), however long the module takes to draw.
    const auto darkInViewer = [](const qxhost::ArgbImage& image) {
        int n = 0;
        for (int y = kViewTop; y < std::min(kViewBottom, image.height); ++y)
            for (int x = kViewLeft; x < std::min(kViewRight, image.width); ++x) {
                const PF_Pixel& p = image.pixels[static_cast<size_t>(y) * image.width + x];
                n += p.red < kDark && p.green < kDark && p.blue < kDark;
            }
        return n;
    };
    const auto end = std::chrono::steady_clock::now() + kWindowWait;
    int drawn = 0;
    while (std::chrono::steady_clock::now() < end && (drawn = darkInViewer(person.image(setup))) < kDrawnViewer)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_GE(drawn, kDrawnViewer);
    person.settled(setup);
    shot(person, "located");
    // Nothing went to standard error: the search was the person's, on the screen.
    EXPECT_EQ(fileText(err).find("Unable to open image"), std::string::npos) << fileText(err);
    person.click(setup, kSetupWidth, kSetupHeight, kCancelX, kButtonsY);
    EXPECT_TRUE(person.gone(setup));
    const Window panel = person.find(kPanelTitle);
    ASSERT_NE(panel, 0u) << fileText(err);
    person.close(panel);
    EXPECT_EQ(command.wait(std::chrono::seconds(60)), qxhost::kSetupOk) << fileText(err);
    EXPECT_EQ(fileText(project), original);
}

} // namespace
} // namespace qxtest
