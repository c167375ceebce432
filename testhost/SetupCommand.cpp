#include "testhost/SetupCommand.h"

#include "platform/hostwindow/HostWindow.h"
#include "testhost/CommandLine.h"
#include "testhost/QuietOutput.h"
#include "testhost/RenderCommand.h"
#include "testhost/TestHost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace qxhost {

namespace {

namespace fs = std::filesystem;

constexpr const char* kEndMarker = "**EndOfStream**";

void fail(const std::string& text) {
    std::fprintf(stderr, "quendrix-setup: error: %s\n", text.c_str());
}

std::vector<OptionSpec> setupOptionSpecs(SetupOptions& o) {
    return {
        {"--module", "PATH", "the effect module (default: beside this program)",
         [&o](const std::string& v, std::string&) {
             o.module = v;
             return true;
         }},
        {"--verbose", "", "also the module's own notes on standard output",
         [&o](const std::string&, std::string&) {
             o.verbose = true;
             return true;
         }},
        {"--help", "", "this text", nullptr},
    };
}

std::string usage(const char* program) {
    const std::string p = program != nullptr ? program : "quendrix-setup";
    SetupOptions unused;
    return "Usage: " + p +
           " [project.ktp] [options]\n"
           "Opens the Set-Up window of the effect on the X display ($DISPLAY) through the effect module, and\n"
           "after it the effect-controls panel, whose Set-Up button opens the window again; closing the panel\n"
           "ends the command. With a project the windows open on it, and Ok writes it back; without one the\n"
           "start-up dialog comes first and nothing is written.\n"
           "\n"
           "Options (each as --name VALUE or --name=VALUE):\n" +
           optionsHelp(setupOptionSpecs(unused));
}

// Flattens the instance and takes it up again, as a host does when it saves a composition: the project text.
bool currentText(TestHost& host, Instance& instance, std::string& text) {
    if (host.call(PF_Cmd_SEQUENCE_FLATTEN, instance) != PF_Err_NONE) return false;
    const bool ok = projectTextOfRecord(host.heap().view(instance.sequence), text);
    return host.call(PF_Cmd_SEQUENCE_RESETUP, instance) == PF_Err_NONE && ok;
}

// What the person is told when the project could not be written, and what happens to the work.
std::string saveFailureReport(const std::string& cause, const char* then) {
    return "The project could not be saved:\n" + cause + "\n\n" + then;
}
constexpr const char* kSetupRunAgain =
    "The Set-Up window opens again with your changes: Ok saves them once the cause is mended; Cancel leaves the "
    "project as it is.";
constexpr const char* kPanelKeeps =
    "Your change is kept: it is saved with your next change, or when this window closes.";
constexpr const char* kCloseAgain =
    "Your changes are kept until you close this window again, which leaves them unsaved.";

// The effect-controls panel in a window of the host: the effect draws it into the window's pixels, which the host
// hands over through its platform data, and the host forwards the window's presses and drags as panel events. The
// project is written back each time a run of the effect changed it (Ok in the Set-Up window, a camera dragged in the
// panel), and only then. A write that fails loses nothing: the person is told why at the display (the effect shows
// the host's report, the host having no message box of its own) and the instance keeps the work, so that the write
// can be made again once the cause is mended.
class PanelSession {
public:
    static constexpr int kWidth = 319;
    static constexpr int kHeight = 260;
    // Where the window asks to be, beside the Set-Up window.
    static constexpr int kLeft = 700;
    static constexpr int kTop = 40;
    static constexpr const char* kTitle = "3D Quendrix Effect Controls";

    PanelSession(TestHost& host, Instance& instance, const std::string& project)
        : host_(host), instance_(instance), project_(project) {}
    ~PanelSession() {
        host_.platformData = nullptr;
        host_.report.clear();
    }

    // The project as it is before the first run, which is what the file means to the effect. What the instance holds
    // is that same text until open() settles it, so it is not copied into known_ here (open() hands saved_ to
    // keepSetupRun instead): a project holding a large model would be copied once more before its window showed.
    bool start(std::string& error) {
        if (!currentText(host_, instance_, saved_)) {
            error = "the effect did not hand its project back";
            return false;
        }
        return true;
    }

    // After the first run (runOk: the person ended it with Ok): keeps what it changed (not what a run that failed
    // left), then shows the panel's window. The panel's first draw settles the view's camera from its eye and target,
    // which changes the text but not the project: it is not written.
    bool open(bool runFailed, bool runOk, std::string& error) {
        if (!runFailed && !keepSetupRun(runOk, saved_)) return false;
        window_ = HostWindow::open(kTitle, kWidth, kHeight, kLeft, kTop, error, host_.display);
        if (!window_) return false;
        host_.platformData = [this](void* ref, int32_t which, void* data) { return platformData(ref, which, data); };
        draw();
        if (!currentText(host_, instance_, saved_)) {
            error = "the effect did not hand its project back";
            return false;
        }
        known_ = saved_;
        return true;
    }

    // Forwards the window's events until it is closed; false when the effect failed an event or a write failed
    // and what it was to write never was.
    bool run() {
        bool ok = true;
        bool dragging = false;
        bool warnedAtClose = false;
        for (;;) {
            const HostWindow::Event e = window_->next(-1);
            switch (e.kind) {
            case HostWindow::Event::Closed:
                // Work a failed write kept is tried again at each close; while that fails, the first close leaves
                // the window open with the reason shown, the next one (or a window destroyed from outside, which
                // cannot stay) leaves the work unsaved.
                if (!writeKnown(kCloseAgain) && !warnedAtClose && !e.gone) {
                    warnedAtClose = true;
                    draw();
                    break;
                }
                report_.clear();
                return ok && !unwritten_;
            case HostWindow::Event::Lost:
                return ok && !unwritten_;
            case HostWindow::Event::Exposed:
                draw();
                break;
            case HostWindow::Event::Pressed: {
                PF_EventExtra extra = event(PF_Event_DO_CLICK, e);
                // What an event the effect failed left behind is not written.
                const bool handled = call(extra);
                const bool setupOk = (host_.out().out_flags & PF_OutFlag_FORCE_RERENDER) != 0;
                ok = handled && ok;
                dragging = extra.u.do_click.send_drag != 0;
                if (handled && setupOk)
                    ok = keepSetupRun(true, known_) && ok;
                else if (!dragging && handled)
                    ok = saveIfChanged() && ok;
                draw();
                break;
            }
            case HostWindow::Event::Moved:
            case HostWindow::Event::Released: {
                if (!dragging) break;
                const bool last = e.kind == HostWindow::Event::Released;
                PF_EventExtra extra = event(PF_Event_DRAG, e);
                extra.u.drag.last_time = last ? 1 : 0;
                const bool handled = call(extra);
                const bool setupOk = (host_.out().out_flags & PF_OutFlag_FORCE_RERENDER) != 0;
                ok = handled && ok;
                if (last) {
                    dragging = false;
                    if (handled && setupOk)
                        ok = keepSetupRun(true, known_) && ok;
                    else if (handled)
                        ok = saveIfChanged() && ok;
                } else {
                    dragging = extra.u.drag.send_drag != 0;
                }
                draw();
                break;
            }
            default:
                break;
            }
        }
    }

    // Whether a write failed and what it was to write was never written (the person gave it up with Cancel).
    bool unwritten() const { return unwritten_; }

    // After a Set-Up run the person ended with Ok: what it changed is written. While the write fails, the person is
    // told why and the window opens again on the same instance, which still holds the edits; a run ended with Ok
    // writes again, one ended otherwise puts the instance back as it was before the first of these runs and writes
    // nothing. held: what the instance held before the run. False only when the effect failed.
    bool keepSetupRun(bool runOk, const std::string& held) {
        if (!runOk) return true;
        const std::string before = held;
        for (;;) {
            std::string error;
            if (writeCurrent(error)) return true;
            host_.report = saveFailureReport(error, kSetupRunAgain);
            const PF_Err err = host_.call(PF_Cmd_DO_DIALOG, instance_);
            host_.report.clear();
            if (err != PF_Err_NONE) {
                fail("the Set-Up window did not run: " + hostErrorText(err));
                break;
            }
            if ((host_.out().out_flags & PF_OutFlag_FORCE_RERENDER) == 0) break;
        }
        return restore(before);
    }

private:
    // The window's pixels for events of this window only, to an effect that says how large it takes the record.
    PF_Err platformData(void* ref, int32_t which, void* data) {
        if (ref != &reference_ || which != PF_PlatData_HOST_SURFACE || data == nullptr)
            return PF_Err_BAD_CALLBACK_PARAM;
        auto* surface = static_cast<PF_HostSurface*>(data);
        if (surface->struct_size != sizeof(PF_HostSurface)) return PF_Err_BAD_CALLBACK_PARAM;
        surface->width = window_->width();
        surface->height = window_->height();
        surface->rowbytes = window_->rowBytes();
        surface->pixels = window_->pixels();
        window_->screenPlace(surface->screen_h, surface->screen_v);
        return PF_Err_NONE;
    }

    PF_EventExtra event(PF_EventType type, const HostWindow::Event& e) {
        PF_EventExtra extra{};
        extra.contextH = &reference_;
        extra.e_type = type;
        extra.current_frame = {0, 0, kWidth, kHeight};
        PF_DoClickEventInfo& info = type == PF_Event_DO_CLICK ? extra.u.do_click : extra.u.drag;
        info.screen_point.h = static_cast<int16_t>(e.x);
        info.screen_point.v = static_cast<int16_t>(e.y);
        info.modifiers = e.shift ? PF_Mod_SHIFT_KEY : 0;
        return extra;
    }

    bool call(PF_EventExtra& extra) {
        const PF_Err err = host_.call(PF_Cmd_EVENT, instance_, &extra);
        if (err != PF_Err_NONE) fail("the effect failed an event of its panel: " + hostErrorText(err));
        return err == PF_Err_NONE;
    }

    // The panel drawn; a report waiting for the person is shown first.
    void draw() {
        PF_EventExtra extra{};
        extra.contextH = &reference_;
        extra.e_type = PF_Event_DRAW;
        extra.current_frame = {0, 0, kWidth, kHeight};
        host_.report = report_;
        report_.clear();
        (void)call(extra); // a panel that fails to draw shows as such in the screenshot the command takes
        host_.report.clear();
        window_->show();
    }

    // Writes the instance's project when it differs from what the file holds (never without a project file): true
    // when the file holds it afterwards; false with the reason, the line said on standard error.
    bool writeCurrent(std::string& error) {
        if (!currentText(host_, instance_, known_)) {
            error = "the effect did not hand its project back";
            fail(error);
            return false;
        }
        return writeKnown(error);
    }
    bool writeKnown(std::string& error) {
        if (project_.empty() || known_ == saved_) return true;
        if (!writeProjectBack(project_, known_, error)) {
            fail(error);
            unwritten_ = true;
            return false;
        }
        saved_ = known_;
        unwritten_ = false;
        std::fprintf(stderr, "quendrix-setup: wrote %s\n", project_.c_str());
        return true;
    }
    // The same, with a failure shown at the next draw of the panel and then.
    bool writeKnown(const char* then) {
        std::string error;
        if (writeKnown(error)) return true;
        report_ = saveFailureReport(error, then);
        return false;
    }

    // After a change in the panel: written, or kept in the instance with the reason shown. False when the effect
    // did not hand its project back.
    bool saveIfChanged() {
        if (!currentText(host_, instance_, known_)) {
            fail("the effect did not hand its project back");
            return false;
        }
        (void)writeKnown(kPanelKeeps); // a failure is shown and the work kept; the close tries again
        return true;
    }

    // The instance made again from text, as the host had it before a run whose changes the person gave up.
    bool restore(const std::string& text) {
        (void)host_.call(PF_Cmd_SEQUENCE_SETDOWN, instance_); // the instance is replaced whatever this says
        instance_.sequence = host_.heap().makeTextHandle(flattenedRecord(text));
        const PF_Err err = host_.call(PF_Cmd_SEQUENCE_RESETUP, instance_);
        if (err != PF_Err_NONE) {
            fail("the project could not be taken up again: " + hostErrorText(err));
            return false;
        }
        known_ = text;
        if (!window_) return true;
        // The panel's first draw of the new instance settles its view's camera, as at the opening: that is no
        // change of the project, which the file holds when the text was what it holds.
        draw();
        const bool wasSaved = text == saved_;
        if (!currentText(host_, instance_, known_)) {
            fail("the effect did not hand its project back");
            return false;
        }
        if (wasSaved) saved_ = known_;
        return true;
    }

    TestHost& host_;
    Instance& instance_;
    std::string project_;
    std::string saved_; // what the file holds
    std::string known_; // what the instance held at the end of the last call that was settled
    std::string report_; // a failure to show at the next draw
    bool unwritten_ = false;
    std::unique_ptr<HostWindow> window_;
    int reference_ = 0; // the window reference events carry
};

} // namespace

bool writeProjectBack(const std::string& path, const std::string& text, std::string& error) {
    const std::string temporary = path + ".saving";
    std::error_code ec;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // A full disk often shows only when the last bytes are flushed, at the close.
        out.close();
        if (!out) {
            const int cause = errno;
            // A partial file would keep the space the next attempt needs.
            fs::remove(temporary, ec);
            error = "cannot write '" + temporary + "': " + std::strerror(cause);
            return false;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        error = "cannot replace '" + path + "': " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

bool projectTextOfRecord(std::string_view bytes, std::string& text) {
    if (bytes.size() < 8 || std::memcmp(bytes.data(), "FLAT", 4) != 0) return false;
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[4 + i])) << (8 * i);
    if (size < 8 || size > bytes.size()) return false;
    const std::string_view all = bytes.substr(8, size - 8);
    const size_t end = all.find(kEndMarker);
    if (end == std::string_view::npos) return false;
    // Taken in place and copied once, into the text's own block where it is large enough: the record of a project
    // holding a large model is a hundred megabytes, read back at every save.
    text.assign(all.data(), end);
    return true;
}

bool projectTextOfRecord(const std::vector<uint8_t>& bytes, std::string& text) {
    return projectTextOfRecord(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), text);
}

int runSetupCommand(const SetupOptions& o) {
    if (o.display.empty()) {
        std::fprintf(stderr, "quendrix-setup: no display: DISPLAY is not set, so the Set-Up window cannot open\n");
        return kSetupNoDisplay;
    }
    std::string error;
    std::string text;
    if (!o.project.empty() && !readProjectFile(o.project, text, error)) {
        fail(error);
        return kSetupUsage;
    }
    const std::string module = o.module.empty() ? defaultModulePath() : fs::absolute(o.module).string();
    // The module's notes of its work (the welds of a build) are no words for the person at the display.
    QuietOutput quiet(!o.verbose);
    std::unique_ptr<TestHost> host = TestHost::load(module, error);
    if (!host) {
        fail(error);
        return kSetupFailed;
    }
    // The module shows its windows on the host's display, from global setup on.
    host->display = o.display;
    host->renderThreads = o.renderThreads;
    PF_Err err = host->call(PF_Cmd_GLOBAL_SETUP);
    if (err == PF_Err_NONE) err = host->call(PF_Cmd_PARAMS_SETUP);
    if (err != PF_Err_NONE) {
        fail("the effect module did not start: " + hostErrorText(err));
        return kSetupFailed;
    }
    Instance instance;
    if (!o.project.empty()) {
        // The record is made in the text's own block: a project holding a large model is never copied to open it.
        const size_t textSize = text.size();
        instance.sequence = host->heap().makeTextHandle(flattenedRecord(std::move(text)));
        err = host->call(PF_Cmd_SEQUENCE_RESETUP, instance);
        if (err != PF_Err_NONE) {
            fail("the project '" + o.project + "' could not be opened: " + hostErrorText(err));
            return kSetupUsage;
        }
        // The module went on with a new scene in place of what it could not read, as a host's instance must; Ok
        // would then write that over the project, so the run stops here, as a render of the project does.
        if ((host->out().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE) != 0) {
            const PF_OutData& out = host->out();
            fail("the project '" + o.project + "' is damaged: " +
                 withFileBytes(std::string(out.return_msg, strnlen(out.return_msg, sizeof out.return_msg)),
                               textSize, 0, textSize));
            (void)host->call(PF_Cmd_GLOBAL_SETDOWN); // cleanup on the way out: the result is decided
            return kSetupUsage;
        }
    } else {
        err = host->call(PF_Cmd_SEQUENCE_SETUP, instance);
        if (err != PF_Err_NONE) {
            std::fprintf(stderr, "quendrix-setup: no scene was made (the start-up dialog was cancelled)\n");
            (void)host->call(PF_Cmd_GLOBAL_SETDOWN); // cleanup on the way out: the result is decided
            return kSetupOk;
        }
    }
    PanelSession panel(*host, instance, o.project);
    if (!panel.start(error)) {
        fail(error);
        (void)host->call(PF_Cmd_SEQUENCE_SETDOWN, instance); // cleanup on the way out: the result is decided
        (void)host->call(PF_Cmd_GLOBAL_SETDOWN); // cleanup on the way out: the result is decided
        return kSetupFailed;
    }
    // The Set-Up window opens at once, as when the effect is first applied; then the panel shows until closed.
    err = host->call(PF_Cmd_DO_DIALOG, instance);
    const bool runOk = (host->out().out_flags & PF_OutFlag_FORCE_RERENDER) != 0;
    int result = err == PF_Err_NONE ? kSetupOk : kSetupFailed;
    if (err != PF_Err_NONE) fail("the Set-Up window did not run: " + hostErrorText(err));
    if (!panel.open(err != PF_Err_NONE, runOk, error)) {
        if (!error.empty()) fail(error);
        result = kSetupFailed;
    } else if (!panel.run()) {
        result = kSetupFailed;
    }
    (void)host->call(PF_Cmd_SEQUENCE_SETDOWN, instance); // cleanup on the way out: the result is decided
    (void)host->call(PF_Cmd_GLOBAL_SETDOWN); // cleanup on the way out: the result is decided
    return result;
}

} // namespace qxhost

extern "C" int qxSetupCommandMain(int argc, char** argv, const char* display, const char* renderThreads) {
    qxhost::SetupOptions options;
    if (display != nullptr) options.display = display;
    if (renderThreads != nullptr) options.renderThreads = renderThreads;
    std::vector<std::string> args, positional;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    bool help = false;
    std::string error;
    if (!qxhost::parseCommandLine(qxhost::setupOptionSpecs(options), args, positional, help, error) ||
        positional.size() > 1) {
        if (error.empty()) error = "more than one project file (see --help)";
        std::fprintf(stderr, "quendrix-setup: error: %s\n", error.c_str());
        return qxhost::kSetupUsage;
    }
    if (help) {
        std::fputs(qxhost::usage(argc > 0 ? argv[0] : nullptr).c_str(), stdout);
        return qxhost::kSetupOk;
    }
    if (!positional.empty()) options.project = positional[0];
    if (!qxhost::checkThreadSetting(options.renderThreads, error)) {
        std::fprintf(stderr, "quendrix-setup: error: %s\n", error.c_str());
        return qxhost::kSetupUsage;
    }
    return qxhost::runSetupCommand(options);
}
