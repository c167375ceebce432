// How long the Set-Up window takes to answer a person: from the key or click, sent to the display, to the last
// change of what the screen shows (the window and any pop-up it opens), for the actions people wait on most:
//   - the l key (the lights mode and its pages),
//   - the Materials tab (the material editor and its bin),
//   - Undo (a nudge of the selected text taken back),
//   - the text panel's font menu (the list of installed fonts drops).
// The command runs on a copy of examples/hello.ktp on an Xvfb display of its own, the text selected. Each iteration
// times one action and then takes it back (c key, Object tab, Redo, Escape) untimed, so that every iteration starts
// from the same window. The screen is looked at every couple of milliseconds; an action's time ends at the first
// look that showed the final picture, once the picture has held still for half a second.
// Run it on an idle core and the ones beside it: taskset -c 5-7 bench_setup --benchmark_filter=Response
#include "tests/testhost/DisplayPerson.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kSetupTitle = "3D Quendrix Set-Up Window";
constexpr int kClientWidth = 639, kClientHeight = 433;
// Client points: the Pick tool, the text in the viewer, the tabs above the right pages, Undo and Redo, the text
// panel's font menu.
constexpr int kPickX = 274, kToolsY = 245, kOnTextX = 150, kOnTextY = 150;
constexpr int kObjectTabX = 352, kMaterialsTabX = 413, kTabY = 11;
constexpr int kUndoX = 33, kRedoX = 93, kButtonsY = 415;
constexpr int kFontMenuX = 405, kFontMenuY = 122;
// How long the screen must hold still before an action counts as answered, and how long one may take at most.
constexpr auto kStill = std::chrono::milliseconds(500);
constexpr auto kLongest = std::chrono::seconds(20);
constexpr auto kLookEvery = std::chrono::milliseconds(2);

class Screen {
public:
    explicit Screen(const std::string& name) : dpy_(XOpenDisplay(name.c_str())) {}
    ~Screen() {
        if (dpy_ != nullptr) XCloseDisplay(dpy_);
    }
    bool ok() const { return dpy_ != nullptr; }
    void placeOf(Window w) {
        XWindowAttributes a{};
        XGetWindowAttributes(dpy_, w, &a);
        border_ = (a.width - kClientWidth) / 2;
        top_ = a.height - kClientHeight - border_;
        Window child;
        XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &left_, &y_, &child);
    }
    // What the whole screen shows: the window and what it opens (a long pop-up can reach above the window).
    std::vector<char> look() {
        Window root = DefaultRootWindow(dpy_);
        XWindowAttributes a{};
        XGetWindowAttributes(dpy_, root, &a);
        XImage* img = XGetImage(dpy_, root, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                                AllPlanes, ZPixmap);
        if (img == nullptr) return {};
        std::vector<char> out(img->data, img->data + static_cast<size_t>(img->bytes_per_line) * img->height);
        XDestroyImage(img);
        return out;
    }
    void moveTo(int x, int y) {
        XTestFakeMotionEvent(dpy_, -1, left_ + border_ + x, y_ + top_ + y, 0);
        XSync(dpy_, False);
    }
    void press() { button(True); }
    void release() { button(False); }
    void key(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(dpy_, sym);
        XTestFakeKeyEvent(dpy_, code, True, 0);
        XTestFakeKeyEvent(dpy_, code, False, 0);
        XSync(dpy_, False);
    }

private:
    void button(Bool down) {
        XTestFakeButtonEvent(dpy_, 1, down, 0);
        XSync(dpy_, False);
    }
    ::Display* dpy_;
    int left_ = 0, y_ = 0, border_ = 0, top_ = 0;
};

// The time from the moment the action has been sent to the first look that showed the final picture.
double answerMs(Screen& d, const std::function<void()>& act) {
    std::vector<char> last = d.look();
    act();
    const Clock::time_point sent = Clock::now();
    Clock::time_point changed = sent, held = sent;
    bool anyChange = false;
    // A loaded machine may take a while before the first change shows: the stillness counts from the first change.
    while ((!anyChange || Clock::now() - held < kStill) && Clock::now() - sent < kLongest) {
        std::this_thread::sleep_for(kLookEvery);
        const Clock::time_point at = Clock::now();
        std::vector<char> now = d.look();
        if (now != last) {
            changed = at;
            held = at;
            anyChange = true;
            last = std::move(now);
        }
    }
    return anyChange ? std::chrono::duration<double, std::milli>(changed - sent).count() : -1.0;
}

// Waits until the screen has held still for a while.
void settle(Screen& d) {
    std::vector<char> last = d.look();
    Clock::time_point held = Clock::now();
    while (Clock::now() - held < kStill) {
        std::this_thread::sleep_for(kLookEvery);
        std::vector<char> now = d.look();
        if (now != last) {
            held = Clock::now();
            last = std::move(now);
        }
    }
}

void click(Screen& d, int x, int y) {
    d.moveTo(x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    d.press();
    d.release();
}

struct Session {
    std::unique_ptr<qxtest::Xvfb> x;
    std::unique_ptr<qxtest::Command> command;
    std::unique_ptr<qxtest::Person> person;
    std::unique_ptr<Screen> display;
    fs::path scratch;
    bool ready = false;

    Session() {
        scratch = fs::temp_directory_path() / ("qx-response-" + std::to_string(getpid()));
        fs::create_directories(scratch);
        fs::copy_file(fs::path(QX_EXAMPLES_DIR) / "hello.ktp", scratch / "hello.ktp");
        x = std::make_unique<qxtest::Xvfb>();
        if (x->display.empty()) return;
        command = std::make_unique<qxtest::Command>(x->display, std::vector<std::string>{(scratch / "hello.ktp").string()},
                                                    scratch / "err.txt");
        person = std::make_unique<qxtest::Person>(x->display);
        const Window setup = person->find(kSetupTitle);
        if (setup == 0) return;
        display = std::make_unique<Screen>(x->display);
        if (!display->ok()) return;
        display->placeOf(setup);
        selectText();
        ready = true;
    }
    // The text selected with the Pick tool: the object pages show the text panel and its font menu.
    void selectText() {
        click(*display, kPickX, kToolsY);
        settle(*display);
        click(*display, kOnTextX, kOnTextY);
        settle(*display);
    }
    ~Session() {
        display.reset();
        person.reset();
        command.reset();
        x.reset();
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }
};

Session& session() {
    static Session s;
    return s;
}

// One timed action a person waits on, and the untimed step that takes it back.
void respond(benchmark::State& state, const std::function<void(Screen&)>& act,
             const std::function<void(Screen&)>& undo) {
    Session& s = session();
    if (!s.ready) {
        state.SkipWithError("the Set-Up command did not open on a display of its own (Xvfb and the build needed)");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const double ms = answerMs(*s.display, [&] { act(*s.display); });
        if (ms < 0) {
            state.SkipWithError("the action changed nothing on the screen");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        times.push_back(ms);
        undo(*s.display);
        settle(*s.display);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
}

void BM_ResponseLightsKey(benchmark::State& state) {
    respond(state, [](Screen& d) { d.key(XK_l); }, [](Screen& d) { d.key(XK_o); });
}

void BM_ResponseMaterialsTab(benchmark::State& state) {
    respond(
        state, [](Screen& d) { click(d, kMaterialsTabX, kTabY); }, [](Screen& d) { click(d, kObjectTabX, kTabY); });
}

void BM_ResponseUndo(benchmark::State& state) {
    // A nudge of the selected text gives the level that Undo takes back and Redo brings again.
    Session& s = session();
    if (s.ready) {
        s.display->key(XK_Right);
        settle(*s.display);
    }
    respond(state, [](Screen& d) { click(d, kUndoX, kButtonsY); }, [](Screen& d) { click(d, kRedoX, kButtonsY); });
}

void BM_ResponseFontMenu(benchmark::State& state) {
    if (session().ready) session().selectText();
    respond(
        state, [](Screen& d) { click(d, kFontMenuX, kFontMenuY); }, [](Screen& d) { d.key(XK_Escape); });
}

BENCHMARK(BM_ResponseLightsKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_ResponseMaterialsTab)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_ResponseUndo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_ResponseFontMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
