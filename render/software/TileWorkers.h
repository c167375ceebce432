// TileWorkers: the software renderer's small pool of threads for the tiles of one stage (a frame's shading, a shadow
// map's depths). Every index of a run is handed out once, in increasing order, to whichever thread is free; the
// caller's thread takes part and is the only one told so, so that it alone polls the render control and writes
// diagnostics. A stage whose tiles depend only on themselves comes out the same for any number of threads.
//
//   TileWorkers workers(renderThreadCount());
//   const bool finished = workers.run(count, [&](int32_t i, bool onCaller) {
//       ... tile i, leaving early when workers.stopped() ...
//       return !(onCaller && control.poll(i, count));   // false stops the run
//   }, [&] { return !control.poll(0, 0); });             // while the caller waits for the others' last tiles
//
// A job that throws stops the run; the first exception is raised again on the caller's thread once every thread has
// ended. The limit on threads is process-wide: the program sets it from its own setting (QX_THREADS), 0 is every core.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace qx {

// More threads than this would only add start-up cost: the stages have a few hundred tiles at most.
constexpr int32_t kMaxRenderThreads = 64;

// 0 (or less): every processor the process may run on; otherwise at most that many threads, held to kMaxRenderThreads.
void setRenderThreadLimit(int32_t limit);
int32_t renderThreadLimit();
// The threads a stage uses: the limit, or the processors the process may run on when there is none; at least 1.
int32_t renderThreadCount();
// A thread limit written as text (an environment setting): a whole number 1..kMaxRenderThreads gives itself; no text,
// an empty one, 0 or anything else gives 0 (every core).
int32_t parseRenderThreadLimit(const char* text);

class TileWorkers {
public:
    explicit TileWorkers(int32_t threads);
    TileWorkers(const TileWorkers&) = delete;
    TileWorkers& operator=(const TileWorkers&) = delete;

    int32_t threads() const { return threads_; }
    // Runs job(index, onCaller) for the indices 0..count-1 until one returns false; true when every job ran and
    // none stopped the run. Once the caller's thread finds no index left, it calls idle (when given) every few
    // milliseconds until the other threads are done; idle returning false stops the run.
    bool run(int32_t count, const std::function<bool(int32_t index, bool onCaller)>& job,
             const std::function<bool()>& idle = {});
    // Set once a job has stopped the run: jobs read it to leave a long tile early.
    bool stopped() const { return stop_.load(std::memory_order_relaxed); }
    // How many indices have been handed out so far (read on the caller's thread to report them in order).
    int32_t handedOut() const;

private:
    int32_t threads_;
    int32_t count_ = 0;
    std::atomic<int32_t> next_{0};
    std::atomic<bool> stop_{false};
};

} // namespace qx
