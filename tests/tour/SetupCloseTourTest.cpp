// A person's tour of how the Set-Up window and its menus are left at a display: the window closed from outside (a
// window manager's close box, a program destroying it) is Cancel and opens again from the panel; a pop-up menu of
// the window or of the panel goes at a press anywhere outside it; a save that fails keeps the work; and a project whose
// image map is gone asks the person at the display to locate it before the window opens.
#include "tests/tour/SetupTour.h"

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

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
    ASSERT_TRUE(person->keyboardOn(setup));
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
    ASSERT_TRUE(person->keyboardOn(setup));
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

// The scratch folder made so that the command cannot write the project there: by its mode for a user, by the
// immutable attribute for root (whom modes do not stop); on a file system without that attribute, a folder standing
// where the write-back makes its file beside the project. Undone by mend and at the end.
class Unwritable {
public:
    Unwritable(const fs::path& folder, const fs::path& project)
        : folder_(folder), blocker_(project.string() + ".saving") {
        if (geteuid() != 0) {
            fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
            how_ = Way::Mode;
        } else if (std::system(("chattr +i '" + folder_.string() + "' 2>/dev/null").c_str()) == 0) {
            how_ = Way::Attribute;
        }
        if (how_ != Way::Nothing && !writable()) return;
        mend();
        fs::create_directories(blocker_ / "in-the-way");
        how_ = Way::Blocker;
    }
    ~Unwritable() { mend(); }
    void mend() {
        switch (how_) {
        case Way::Mode:
            fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace);
            break;
        case Way::Attribute:
            (void)std::system(("chattr -i '" + folder_.string() + "'").c_str()); // writable() below tells
            break;
        case Way::Blocker:
            fs::remove_all(blocker_);
            break;
        case Way::Nothing:
            break;
        }
        how_ = Way::Nothing;
    }

private:
    bool writable() const {
        const fs::path probe = folder_ / "probe";
        const int fd = open(probe.c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0) return false;
        close(fd);
        fs::remove(probe);
        return true;
    }
    enum class Way { Nothing, Mode, Attribute, Blocker } how_ = Way::Nothing;
    fs::path folder_;
    fs::path blocker_;
};

// A person's tour of a project that cannot be written: Ok shows why in a message box, and the Set-Up window opens
// again holding the edit; once the folder is mended Ok writes it. A Cancel after a failed Ok leaves the file byte for
// byte, and the window, opened again, shows the project as the file holds it, without the edit given up. A change in
// the panel whose write fails is shown the same way and kept, and written when the panel closes after the folder is
// mended.
class SetupSaveTourTest : public SetupTour {
protected:
    SetupSaveTourTest() : SetupTour("setup-save") {}

    // The camera tumbled in the viewer: the view the window then shows.
    qxhost::ArgbImage tumble(int dx, int dy) {
        clickAndSettle(kEmptyViewX, kEmptyViewY);
        EXPECT_TRUE(person->keyboardOn(setup));
        person->key("c");
        person->settled(setup);
        const qxhost::ArgbImage before = look();
        person->drag(setup, kSetupWidth, kSetupHeight, kEmptyViewX, kEmptyViewY, kEmptyViewX + dx, kEmptyViewY + dy);
        EXPECT_GT(changeFrom(before, 100, kViewLeft, kViewTop, kViewRight, kViewBottom), 100);
        return steadyLook();
    }
    // Ok (or a panel change) whose write fails: the message box that comes, looked at and answered with Return.
    // The box says why: many dark pixels of text on its light face.
    void failureShown(const std::vector<Window>& before, const std::string& step) {
        if (HasFatalFailure()) return;
        const Window box = person->appeared(before);
        ASSERT_NE(box, 0u) << step << "\n" << fileText(err);
        shot(*person, step);
        const qxhost::ArgbImage said = person->image(box);
        int dark = 0;
        for (const PF_Pixel& p : said.pixels) dark += p.red < kDark && p.green < kDark && p.blue < kDark;
        EXPECT_GT(dark, kTextPixels) << step;
        ASSERT_TRUE(person->keyboardOn(box)) << step;
        person->key("Return");
        EXPECT_TRUE(person->gone(box)) << step;
    }
    // The Set-Up window showing again, and how far its viewer is from a look: a handful of pixels at most for the
    // same view (a caret or a highlight), hundreds for another.
    int viewerAgainFrom(const qxhost::ArgbImage& view) {
        setup = person->find(kSetupTitle);
        if (setup == 0) return -1;
        const qxhost::ArgbImage again = steadyLook();
        return changedPixels(view, again, kViewLeft, kViewTop, kViewRight, kViewBottom);
    }
    static constexpr int kTextPixels = 300;
    static constexpr int kSameView = 20;
};

TEST_F(SetupSaveTourTest, AFailedSaveKeepsTheWorkUntilItCanBeWritten) {
    const qxhost::ArgbImage opened = steadyLook();
    const qxhost::ArgbImage edited = tumble(60, 30);
    shot(*person, "edited");
    {
        Unwritable folder(scratch, project);
        std::vector<Window> before = person->shown();
        person->click(setup, kSetupWidth, kSetupHeight, kOkX, kButtonsY);
        failureShown(before, "ok-failed");
        // The window again, with the edit; the file as it was.
        const int fromEdited = viewerAgainFrom(edited);
        ASSERT_GE(fromEdited, 0) << fileText(err);
        EXPECT_LE(fromEdited, kSameView);
        EXPECT_GT(changeFrom(opened, 100, kViewLeft, kViewTop, kViewRight, kViewBottom), 100);
        shot(*person, "window-again");
        EXPECT_TRUE(fileText(project) == original);
        // A second Ok before the cause is mended fails the same way.
        before = person->shown();
        person->click(setup, kSetupWidth, kSetupHeight, kOkX, kButtonsY);
        failureShown(before, "ok-failed-again");
        EXPECT_LE(viewerAgainFrom(edited), kSameView);
        folder.mend();
        person->click(setup, kSetupWidth, kSetupHeight, kOkX, kButtonsY);
        EXPECT_TRUE(person->gone(setup)) << fileText(err);
    }
    panel = person->find(kPanelTitle);
    ASSERT_NE(panel, 0u) << fileText(err);
    const std::string written = fileText(project);
    EXPECT_FALSE(written == original);
    EXPECT_NE(fileText(err).find("Operation not permitted"), std::string::npos);

    // From the panel: an edit, Ok failing, then Cancel: the file keeps every byte, and the window opened again shows
    // the project as it was before that edit.
    onPanel(kPanelSetupX, kPanelMenusY);
    setup = person->find(kSetupTitle);
    ASSERT_NE(setup, 0u) << fileText(err);
    const qxhost::ArgbImage second = tumble(-50, 40);
    {
        Unwritable folder(scratch, project);
        const std::vector<Window> before = person->shown();
        person->click(setup, kSetupWidth, kSetupHeight, kOkX, kButtonsY);
        failureShown(before, "panel-ok-failed");
        EXPECT_LE(viewerAgainFrom(second), kSameView);
        shot(*person, "before-cancel");
        person->click(setup, kSetupWidth, kSetupHeight, kCancelX, kButtonsY);
        EXPECT_TRUE(person->gone(setup));
        person->settled(panel);
        EXPECT_TRUE(fileText(project) == written);
    }
    // The instance was taken up again from what the file holds: the given-up view is gone.
    onPanel(kPanelSetupX, kPanelMenusY);
    EXPECT_GT(viewerAgainFrom(second), 100);
    shot(*person, "as-before");
    person->click(setup, kSetupWidth, kSetupHeight, kCancelX, kButtonsY);
    EXPECT_TRUE(person->gone(setup));
    person->settled(panel);
    EXPECT_TRUE(fileText(project) == written);

    // The panel's own change: its camera turned to the front while the folder cannot be written. The failure is
    // shown, the panel stays with the change, and its close after the mend writes it.
    {
        Unwritable folder(scratch, project);
        const qxhost::ArgbImage unchanged = lookAtPanel();
        const std::vector<Window> before = person->shown();
        pickOnPanel(kPanelPopupX, 0, 0, "panel-views-front");
        failureShown(before, "panel-change-failed");
        EXPECT_TRUE(person->isShown(panel));
        person->settled(panel);
        EXPECT_GT(changeOf(panel, unchanged, 3000, 0, 0, 1 << 20, 1 << 20), 3000);
        shot(*person, "panel-change-kept");
        EXPECT_TRUE(fileText(project) == written);
        folder.mend();
    }
    person->close(panel);
    EXPECT_EQ(command->wait(std::chrono::seconds(60)), qxhost::kSetupOk) << command->ended << "\n" << fileText(err);
    EXPECT_FALSE(fileText(project) == written) << fileText(err);
    EXPECT_FALSE(fs::exists(project.string() + ".saving"));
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
    ASSERT_TRUE(person.keyboardOn(dialog));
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
