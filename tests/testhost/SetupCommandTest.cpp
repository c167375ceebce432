// The Set-Up command on a display of its own (an Xvfb the test starts): without a display it says so in one line;
// on the display the start-up dialog and the Set-Up window appear through the module and look as their snapshots in
// tests/data/host/golden; a click on Ok ends the run and the project reads back as it was, and "Cancel" too.
// When a window differs from its snapshot, what the display showed is written beside the test's output as
// setup-command-<name>.png.
#include "testhost/PngImage.h"
#include "testhost/SetupCommand.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kWindowWait = 60s;
// Channels may differ this much (font smoothing of the same text).
constexpr int kChannelTolerance = 48;
// Pixels beyond the tolerance a window may have.
constexpr double kDifferingShare = 0.01;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                              nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            pid = 0;
            close(fds[0]);
            return;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (::poll(&p, 1, 15000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
        close(fds[0]);
        if (!number.empty()) display = ":" + number;
    }
    ~Xvfb() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status;
        waitpid(pid, &status, 0);
    }
    int pid = 0;
    std::string display;
};

// The command running in the background on the display.
class Command {
public:
    Command(const std::string& display, const std::vector<std::string>& args, const fs::path& errFile) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
        env.push_back("DISPLAY=" + display);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> all = {QX_SETUP_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid, QX_SETUP_PROGRAM, &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Command() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            (void)wait(-1s);
        }
    }
    // The exit code, or -1 when it has not ended in time.
    int wait(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int status = 0;
            const pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                pid = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (r < 0 || std::chrono::steady_clock::now() > end) return -1;
            std::this_thread::sleep_for(50ms);
        }
    }
    pid_t pid = 0;
};

// The person at the display: finds windows by title, looks at them and clicks.
// Windows the module takes away while the person looks at them are simply gone.
int ignoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

class Person {
public:
    explicit Person(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {
        XSetErrorHandler(ignoreXErrors);
    }
    ~Person() {
        if (dpy_ != nullptr) XCloseDisplay(dpy_);
    }
    bool ok() const { return dpy_ != nullptr; }

    // The mapped top-level window of that title, waited for.
    Window find(const char* title) {
        const auto end = std::chrono::steady_clock::now() + kWindowWait;
        while (std::chrono::steady_clock::now() < end) {
            if (Window w = search(title)) {
                // What it shows settles once the module's loop goes idle.
                std::this_thread::sleep_for(1500ms);
                return w;
            }
            std::this_thread::sleep_for(100ms);
        }
        return 0;
    }
    bool gone(Window w) {
        const auto end = std::chrono::steady_clock::now() + kWindowWait;
        while (std::chrono::steady_clock::now() < end) {
            if (!mapped(w)) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    qxhost::ArgbImage image(Window w) {
        qxhost::ArgbImage out;
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy_, w, &a)) return out;
        XImage* img = XGetImage(dpy_, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (img == nullptr) return out;
        out.width = a.width;
        out.height = a.height;
        out.pixels.resize(static_cast<size_t>(a.width) * a.height);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const unsigned long p = XGetPixel(img, x, y);
                out.pixels[static_cast<size_t>(y) * a.width + x] =
                    PF_Pixel{255, static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
            }
        XDestroyImage(img);
        return out;
    }
    // A drag with the left button between two points of the client area.
    void drag(Window w, int clientWidth, int clientHeight, int x0, int y0, int x1, int y1) {
        auto [rx0, ry0] = onScreen(w, clientWidth, clientHeight, x0, y0);
        auto [rx1, ry1] = onScreen(w, clientWidth, clientHeight, x1, y1);
        XTestFakeMotionEvent(dpy_, -1, rx0, ry0, 0);
        XSync(dpy_, False);
        std::this_thread::sleep_for(100ms);
        XTestFakeButtonEvent(dpy_, 1, True, 0);
        XSync(dpy_, False);
        for (int step = 1; step <= 8; ++step) {
            std::this_thread::sleep_for(50ms);
            XTestFakeMotionEvent(dpy_, -1, rx0 + (rx1 - rx0) * step / 8, ry0 + (ry1 - ry0) * step / 8, 0);
            XSync(dpy_, False);
        }
        std::this_thread::sleep_for(100ms);
        XTestFakeButtonEvent(dpy_, 1, False, 0);
        XSync(dpy_, False);
        std::this_thread::sleep_for(300ms);
    }
    std::pair<int, int> onScreen(Window w, int clientWidth, int clientHeight, int x, int y) {
        XWindowAttributes a;
        XGetWindowAttributes(dpy_, w, &a);
        const int border = (a.width - clientWidth) / 2;
        const int top = a.height - clientHeight - border;
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), border + x, top + y, &rx, &ry, &child);
        return {rx, ry};
    }
    // A click at a point of the window's client area (the window shows its frame and caption around it).
    void click(Window w, int clientWidth, int clientHeight, int x, int y) {
        XWindowAttributes a;
        XGetWindowAttributes(dpy_, w, &a);
        const int border = (a.width - clientWidth) / 2;
        const int top = a.height - clientHeight - border;
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), border + x, top + y, &rx, &ry, &child);
        XTestFakeMotionEvent(dpy_, -1, rx, ry, 0);
        XSync(dpy_, False);
        std::this_thread::sleep_for(100ms);
        XTestFakeButtonEvent(dpy_, 1, True, 0);
        XSync(dpy_, False);
        std::this_thread::sleep_for(100ms);
        XTestFakeButtonEvent(dpy_, 1, False, 0);
        XSync(dpy_, False);
    }

    // What a window manager does at the close button: asks the window's program to close it.
    void close(Window w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy_, w, False, NoEventMask, &e);
        XSync(dpy_, False);
    }

private:
    bool mapped(Window w) {
        XWindowAttributes a;
        return XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
    }
    Window search(const char* title) {
        Window root = DefaultRootWindow(dpy_), parent = 0, *children = nullptr;
        unsigned n = 0;
        Window found = 0;
        if (!XQueryTree(dpy_, root, &root, &parent, &children, &n)) return 0;
        for (unsigned i = 0; i < n && found == 0; ++i) {
            char* name = nullptr;
            if (XFetchName(dpy_, children[i], &name) && name != nullptr) {
                if (std::strcmp(name, title) == 0 && mapped(children[i])) found = children[i];
                XFree(name);
            }
        }
        if (children != nullptr) XFree(children);
        return found;
    }
    Display* dpy_;
};

void expectLooksLike(const qxhost::ArgbImage& shown, const std::string& name) {
    qxhost::ArgbImage golden;
    std::string error;
    const fs::path path = fs::path(QX_TEST_DATA) / "host" / "golden" / ("setup-command-" + name + ".png");
    bool same = qxhost::readPng(path.string(), golden, error) && golden.width == shown.width &&
                golden.height == shown.height;
    if (same) {
        size_t differing = 0;
        for (size_t i = 0; i < shown.pixels.size(); ++i) {
            const PF_Pixel& a = shown.pixels[i];
            const PF_Pixel& b = golden.pixels[i];
            if (std::abs(a.red - b.red) > kChannelTolerance || std::abs(a.green - b.green) > kChannelTolerance ||
                std::abs(a.blue - b.blue) > kChannelTolerance)
                ++differing;
        }
        same = static_cast<double>(differing) <= kDifferingShare * static_cast<double>(shown.pixels.size());
    }
    if (!same) {
        const std::string out = "setup-command-" + name + ".png";
        (void)qxhost::writePng(out, shown.width, shown.height, shown.pixels.data(), error);
        ADD_FAILURE() << name << " differs from " << path << " (" << error << "); the display showed " << out;
    }
}

class SetupCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = fs::temp_directory_path() / ("quendrix-setup-test-" + std::to_string(getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
    }
    void TearDown() override { fs::remove_all(scratch); }
    fs::path scratch;
};

TEST_F(SetupCommandTest, WithoutADisplayItSaysSoInOneLine) {
    const std::string line = "env -u DISPLAY '" QX_SETUP_PROGRAM "' 2>'" + (scratch / "err.txt").string() + "'";
    const int status = std::system(line.c_str());
    EXPECT_EQ(WEXITSTATUS(status), qxhost::kSetupNoDisplay);
    const std::string err = readAll(scratch / "err.txt");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
}

constexpr const char* kSetupTitle = "3D Quendrix Set-Up Window";
constexpr const char* kPanelTitle = "3D Quendrix Effect Controls";
constexpr int kSetupWidth = 639;
constexpr int kSetupHeight = 433;
constexpr int kPanelWidth = 319;
constexpr int kPanelHeight = 260;
// Points of the Set-Up window's client area and of the panel.
constexpr int kOkX = 240 + 35, kOkY = 404 + 11;
constexpr int kCancelX = 161 + 35, kCancelY = 404 + 11;
constexpr int kCameraModeX = 8 + 12, kCameraModeY = 234 + 11;
constexpr int kOpenSetUpX = 293 + 9, kOpenSetUpY = 240 + 8;

// Waits until the command's standard error holds text.
bool saidSoon(const fs::path& err, const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + kWindowWait;
    while (std::chrono::steady_clock::now() < end) {
        if (readAll(err).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

TEST_F(SetupCommandTest, OkOnTheDisplayEndsTheRunTheEffectControlsStayAndTheProjectReadsBackEqual) {
    Xvfb x;
    if (x.display.empty()) GTEST_SKIP() << "Xvfb cannot be started (scripts/setup installs xvfb)";
    const fs::path project = scratch / "hello.ktp";
    fs::copy_file(fs::path(QX_TEST_DATA).parent_path().parent_path() / "examples" / "hello.ktp", project);
    const std::string original = readAll(project);
    Person person(x.display);
    ASSERT_TRUE(person.ok());
    Command command(x.display, {project.string()}, scratch / "err.txt");
    ASSERT_GT(command.pid, 0);
    const Window setup = person.find(kSetupTitle);
    ASSERT_NE(setup, 0u) << readAll(scratch / "err.txt");
    expectLooksLike(person.image(setup), "setup-window");
    person.click(setup, kSetupWidth, kSetupHeight, kOkX, kOkY);
    EXPECT_TRUE(person.gone(setup));
    // The host's window shows the panel the module drew into its pixels.
    const Window panel = person.find(kPanelTitle);
    ASSERT_NE(panel, 0u) << readAll(scratch / "err.txt");
    const qxhost::ArgbImage shown = person.image(panel);
    EXPECT_EQ(shown.width, kPanelWidth);
    EXPECT_EQ(shown.height, kPanelHeight);
    expectLooksLike(shown, "effect-controls");
    person.close(panel);
    EXPECT_EQ(command.wait(60s), qxhost::kSetupOk) << readAll(scratch / "err.txt");
    EXPECT_EQ(readAll(project), original);
}

TEST_F(SetupCommandTest, TheEffectControlsOpenSetUpWhoseOkWritesTheProjectAndCancelKeepsIt) {
    Xvfb x;
    if (x.display.empty()) GTEST_SKIP() << "Xvfb cannot be started (scripts/setup installs xvfb)";
    const fs::path project = scratch / "hello.ktp";
    fs::copy_file(fs::path(QX_TEST_DATA).parent_path().parent_path() / "examples" / "hello.ktp", project);
    const std::string original = readAll(project);
    const fs::path err = scratch / "err.txt";
    Person person(x.display);
    ASSERT_TRUE(person.ok());
    {
        Command command(x.display, {project.string()}, err);
        const Window first = person.find(kSetupTitle);
        ASSERT_NE(first, 0u) << readAll(err);
        person.click(first, kSetupWidth, kSetupHeight, kCancelX, kCancelY);
        EXPECT_TRUE(person.gone(first));
        const Window panel = person.find(kPanelTitle);
        ASSERT_NE(panel, 0u) << readAll(err);
        // The panel's own button opens the Set-Up window again.
        person.click(panel, kPanelWidth, kPanelHeight, kOpenSetUpX, kOpenSetUpY);
        const Window setup = person.find(kSetupTitle);
        ASSERT_NE(setup, 0u) << readAll(err);
        person.click(setup, kSetupWidth, kSetupHeight, kCameraModeX, kCameraModeY);
        person.drag(setup, kSetupWidth, kSetupHeight, 9 + 100, 24 + 100, 9 + 200, 24 + 130); // tumbles the camera
        person.click(setup, kSetupWidth, kSetupHeight, kOkX, kOkY);
        EXPECT_TRUE(person.gone(setup));
        EXPECT_TRUE(saidSoon(err, "wrote")) << readAll(err);
        person.close(panel);
        EXPECT_EQ(command.wait(60s), qxhost::kSetupOk) << readAll(err);
    }
    const std::string written = readAll(project);
    EXPECT_NE(written, original);
    EXPECT_NE(written.find("begin SceneX"), std::string::npos);
    {
        // The written project opens again and reads back as it was written; Cancel leaves it alone.
        Command command(x.display, {project.string()}, err);
        const Window setup = person.find(kSetupTitle);
        ASSERT_NE(setup, 0u) << readAll(err);
        person.click(setup, kSetupWidth, kSetupHeight, kCancelX, kCancelY);
        EXPECT_TRUE(person.gone(setup));
        const Window panel = person.find(kPanelTitle);
        ASSERT_NE(panel, 0u) << readAll(err);
        person.close(panel);
        EXPECT_EQ(command.wait(60s), qxhost::kSetupOk) << readAll(err);
        EXPECT_EQ(readAll(err).find("wrote"), std::string::npos) << readAll(err);
    }
    EXPECT_EQ(readAll(project), written);
}

TEST_F(SetupCommandTest, WithoutAProjectTheStartupDialogComesFirst) {
    Xvfb x;
    if (x.display.empty()) GTEST_SKIP() << "Xvfb cannot be started (scripts/setup installs xvfb)";
    Person person(x.display);
    ASSERT_TRUE(person.ok());
    Command command(x.display, {}, scratch / "err.txt");
    ASSERT_GT(command.pid, 0);
    const Window dialog = person.find("3D Quendrix");
    ASSERT_NE(dialog, 0u) << readAll(scratch / "err.txt");
    expectLooksLike(person.image(dialog), "startup-dialog");
    person.click(dialog, 294, 263, 45 + 100, 18 + 12); // "Create a New Scene"
    const Window setup = person.find(kSetupTitle);
    ASSERT_NE(setup, 0u) << readAll(scratch / "err.txt");
    person.click(setup, kSetupWidth, kSetupHeight, kCancelX, kCancelY);
    EXPECT_TRUE(person.gone(setup));
    const Window panel = person.find(kPanelTitle);
    ASSERT_NE(panel, 0u) << readAll(scratch / "err.txt");
    person.close(panel);
    EXPECT_EQ(command.wait(60s), qxhost::kSetupOk) << readAll(scratch / "err.txt");
}

// The write-back on a disk that fills half-way (the process's file size limit stands in for it): the error names the
// cause, the project keeps what it held, and no partial "<name>.saving" is left to take the space; a write that fits
// replaces the project and leaves nothing beside it either.
TEST_F(SetupCommandTest, AWriteBackThatFailsHalfWayKeepsTheProjectAndLeavesNoPartialFile) {
    const fs::path project = scratch / "hello.ktp";
    std::ofstream(project, std::ios::binary) << "the project as it was\n";
    const std::string text(256 * 1024, 'x');
    std::string error;
    {
        qx::test::FileSizeLimit limit(16 * 1024);
        ASSERT_TRUE(limit.ok());
        EXPECT_FALSE(qxhost::writeProjectBack(project.string(), text, error));
    }
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_EQ(readAll(project), "the project as it was\n");
    EXPECT_FALSE(fs::exists(project.string() + ".saving"));
    ASSERT_TRUE(qxhost::writeProjectBack(project.string(), text, error)) << error;
    EXPECT_EQ(readAll(project), text);
    EXPECT_FALSE(fs::exists(project.string() + ".saving"));
}

} // namespace
