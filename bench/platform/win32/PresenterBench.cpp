// Figures of the display presenter: a 639 x 433 window shown on an Xvfb that the benchmark starts, updated whole, in
// a 64 x 64 part, and not at all (the cost of finding that nothing changed), with and without shared memory.
#include "platform/win32/Win32.h"
#include "platform/x11/X11Presenter.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; it hands the benchmark's own environment to the
// spawned server.
extern char** environ;

namespace {

using namespace win32;

// An Xvfb of the benchmark's own on a free display number, for the whole run.
struct Xvfb {
    // Zero means there is no child, and the destructor then signals nothing.
    pid_t pid = 0;
    // Stays empty when the server did not report a number; present() takes that as the sign to
    // skip.
    std::string display;
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        // Xvfb writes the display number it picked, and a newline, to the descriptor named after
        // -displayfd. The child inherits the pipe's write end under this same number.
        std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen",  "0",
                              "1024x768x24", "-nolisten",  "tcp",      "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its copy of the write end. Otherwise a server that dies early would
        // give no end of file, and the read below would wait for its full timeout.
        close(fds[1]);
        if (rc != 0) {
            // After a failed spawn the pid's value is unspecified, so it is cleared before the
            // destructor can use it.
            pid = 0;
            close(fds[0]);
            return;
        }
        std::string number;
        // Each byte may take up to 15 seconds to arrive. Reading stops at the newline, at end of
        // file, on an error or on a timeout; the bytes "99" and a newline give ":99".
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
        // Collects the ended child so that it does not stay behind as a zombie.
        waitpid(pid, &status, 0);
    }
};

// The server starts at the first call and is shared by the benchmarks that follow; the static's
// destructor stops it at normal exit.
Xvfb& server() {
    static Xvfb x;
    return x;
}

enum class Change { Whole, Part, None };

// Shared body of the three benchmarks. Set-up and the first presentation happen before the timed
// loop, and the presenter is stopped before the desktop is reset.
void present(benchmark::State& state, Change change) {
    if (server().display.empty()) {
        state.SkipWithError("Xvfb cannot be started (scripts/setup installs xvfb)");
        return;
    }
    resetDesktop();
    PresenterOptions options;
    options.display = server().display;
    // The benchmark argument asks for shared memory (1) or not (0). The label set at the end
    // reports what the presenter says it used.
    options.sharedMemory = state.range(0) != 0;
    std::string error;
    if (!startPresenter(options, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "bench";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "bench", "Bench", WS_POPUP | WS_VISIBLE, 100, 100, 639, 433, nullptr, nullptr,
                                nullptr, nullptr);
    HDC dc = GetDC(hwnd);
    HBRUSH brushes[2] = {CreateSolidBrush(RGB(200, 40, 40)), CreateSolidBrush(RGB(40, 40, 200))};
    RECT whole{0, 0, 639, 433};
    FillRect(dc, &whole, brushes[1]);
    presentWindows();
    // The counts are taken after the first presentation, so the differences below cover the timed
    // loop only.
    PresenterCounts before = presenterCounts();
    int i = 0;
    for (auto _ : state) {
        ++i;
        if (change == Change::Whole) {
            FillRect(dc, &whole, brushes[i & 1]);
        } else if (change == Change::Part) {
            // The remainders keep the 64 x 64 square inside the window, with x from 0 to 574 and y
            // from 0 to 368. At i = 20, x is 740 % 575 = 165 and y is 460 % 369 = 91.
            int x = (i * 37) % (639 - 64), y = (i * 23) % (433 - 64);
            RECT part{x, y, x + 64, y + 64};
            FillRect(dc, &part, brushes[i & 1]);
        }
        presentWindows();
    }
    PresenterCounts after = presenterCounts();
    state.counters["whole"] = static_cast<double>(after.wholeUpdates - before.wholeUpdates);
    state.counters["partial"] = static_cast<double>(after.partialUpdates - before.partialUpdates);
    // kIsRate divides the number of updates by the elapsed time when the figures are printed.
    state.counters["updates/s"] = benchmark::Counter(
        static_cast<double>(after.wholeUpdates + after.partialUpdates - before.wholeUpdates - before.partialUpdates),
        benchmark::Counter::kIsRate);
    state.SetLabel(after.sharedMemory ? "MIT-SHM" : "XPutImage");
    ReleaseDC(hwnd, dc);
    DeleteObject(brushes[0]);
    DeleteObject(brushes[1]);
    stopPresenter();
    resetDesktop();
}

void BM_PresentWhole(benchmark::State& state) {
    present(state, Change::Whole);
}
void BM_PresentPart64(benchmark::State& state) {
    present(state, Change::Part);
}
void BM_PresentUnchanged(benchmark::State& state) {
    present(state, Change::None);
}
BENCHMARK(BM_PresentWhole)->Arg(1)->Arg(0);
BENCHMARK(BM_PresentPart64)->Arg(1)->Arg(0);
BENCHMARK(BM_PresentUnchanged)->Arg(1)->Arg(0);

} // namespace
