#include "render/software/TileWorkers.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qx {

namespace {

// How often the caller's thread answers the render control while it waits for the other threads' last tiles.
constexpr std::chrono::milliseconds kIdlePoll{10};

std::atomic<int32_t>& limitSlot() {
    static std::atomic<int32_t> limit{0};
    return limit;
}

} // namespace

void setRenderThreadLimit(int32_t limit) {
    limitSlot().store(std::clamp(limit, 0, kMaxRenderThreads));
}

int32_t renderThreadLimit() {
    return limitSlot().load();
}

int32_t renderThreadCount() {
    const int32_t limit = renderThreadLimit();
    if (limit > 0) return limit;
    // The processors the process may run on, not the machine's: under a processor set (a container's quota, a
    // taskset) more threads than it holds only take turns on the same cores.
    unsigned cores = std::thread::hardware_concurrency();
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (sched_getaffinity(0, sizeof usable, &usable) == 0 && CPU_COUNT(&usable) > 0)
        cores = static_cast<unsigned>(CPU_COUNT(&usable));
    return std::clamp(static_cast<int32_t>(std::min<unsigned>(cores, kMaxRenderThreads)), 1, kMaxRenderThreads);
}

int32_t parseRenderThreadLimit(const char* text) {
    if (text == nullptr || *text == '\0') return 0;
    int32_t value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return 0;
        value = value * 10 + (*p - '0');
        if (value > kMaxRenderThreads) return 0;
    }
    return value;
}

struct TileWorkers::Run {
    const std::function<bool(int32_t, bool)>* job = nullptr;
    int32_t count = 0;
    // Helpers this run takes; a later one leaves it alone.
    int32_t helpersWanted = 0;
    std::atomic<int32_t> helpersTaken{0};
    std::atomic<int32_t> next{0};
    std::atomic<bool> stop{false};
    // Helpers inside the run: counted before they take an index, so that the caller, once every index is taken (or
    // none will be), waits for exactly those that may still be running a job.
    std::atomic<int32_t> active{0};
    std::mutex lock;
    std::condition_variable ended;
    std::exception_ptr failure;

    void fail() {
        stop.store(true);
        const std::lock_guard<std::mutex> hold(lock);
        if (failure == nullptr) failure = std::current_exception();
    }
    // Takes indices and runs their jobs until none is left or the run stops.
    void work(bool onCaller) {
        try {
            while (!stop.load(std::memory_order_relaxed)) {
                const int32_t i = next.fetch_add(1);
                if (i >= count) break;
                if (!(*job)(i, onCaller)) stop.store(true);
            }
        } catch (...) {
            fail();
        }
    }
};

namespace {

// The helper threads, started as runs ask for them and kept until the process (or the module holding this library)
// ends. Each waits for a newer run and helps it when the run still wants a helper.
class HelperPool {
public:
    ~HelperPool() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            quitting_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            if (t.joinable()) t.join();
    }

    // Offers run to `helpers` threads, starting threads that are missing; answers how many there are to offer it to.
    int32_t offer(const std::shared_ptr<TileWorkers::Run>& run, int32_t helpers) {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            if (owner_ != getpid()) {
                // A child of a fork has none of its parent's threads: they are forgotten, not joined.
                new std::vector<std::thread>(std::move(threads_)); // never freed: joining or dropping them would end the process
                threads_.clear();
                owner_ = getpid();
            }
            while (static_cast<int32_t>(threads_.size()) < helpers) {
                try {
                    threads_.emplace_back([this] { serve(); });
                } catch (...) {
                    break; // a thread the system would not start leaves the work to those that did
                }
            }
            current_ = run;
            ++generation_;
            helpers = std::min<int32_t>(helpers, static_cast<int32_t>(threads_.size()));
        }
        wake_.notify_all();
        return helpers;
    }

private:
    void serve() {
        uint64_t seen = 0;
        for (;;) {
            std::shared_ptr<TileWorkers::Run> run;
            {
                std::unique_lock<std::mutex> hold(lock_);
                wake_.wait(hold, [&] { return quitting_ || generation_ != seen; });
                if (quitting_) return;
                seen = generation_;
                run = current_;
            }
            if (run == nullptr || run->helpersTaken.fetch_add(1) >= run->helpersWanted) continue;
            run->active.fetch_add(1);
            run->work(false);
            {
                const std::lock_guard<std::mutex> hold(run->lock);
                run->active.fetch_sub(1);
            }
            run->ended.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::vector<std::thread> threads_;
    std::shared_ptr<TileWorkers::Run> current_;
    uint64_t generation_ = 0;
    bool quitting_ = false;
    pid_t owner_ = getpid();
};

HelperPool& helperPool() {
    static HelperPool pool;
    return pool;
}

} // namespace

TileWorkers::TileWorkers(int32_t threads) : threads_(std::clamp(threads, 1, kMaxRenderThreads)) {}

bool TileWorkers::stopped() const {
    return run_ != nullptr && run_->stop.load(std::memory_order_relaxed);
}

int32_t TileWorkers::handedOut() const {
    return run_ != nullptr ? std::clamp(run_->next.load(std::memory_order_relaxed), 0, run_->count) : 0;
}

bool TileWorkers::run(int32_t count, const std::function<bool(int32_t, bool)>& job, const std::function<bool()>& idle) {
    auto shared = std::make_shared<Run>();
    shared->job = &job;
    shared->count = std::max(count, 0);
    run_ = shared;
    Run& r = *shared;
    const int32_t wanted = std::min(threads_, r.count) - 1;
    r.helpersWanted = wanted > 0 ? helperPool().offer(shared, wanted) : 0;
    r.work(true);
    // No index is handed out after this (a run that stopped may have some left): a helper that comes later finds
    // none, and never calls the job.
    r.next.store(r.count);
    // The last jobs may still be running elsewhere: the caller keeps answering the render control meanwhile.
    {
        std::unique_lock<std::mutex> hold(r.lock);
        while (r.active.load() > 0) {
            if (r.ended.wait_for(hold, kIdlePoll, [&] { return r.active.load() == 0; })) break;
            if (!idle) continue;
            hold.unlock();
            try {
                if (!idle()) r.stop.store(true);
            } catch (...) {
                r.fail();
            }
            hold.lock();
        }
    }
    if (r.failure != nullptr) std::rethrow_exception(r.failure);
    return !r.stop.load();
}

} // namespace qx
