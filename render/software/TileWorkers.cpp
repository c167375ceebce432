#include "render/software/TileWorkers.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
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

TileWorkers::TileWorkers(int32_t threads) : threads_(std::clamp(threads, 1, kMaxRenderThreads)) {}

int32_t TileWorkers::handedOut() const {
    return std::min(next_.load(std::memory_order_relaxed), count_);
}

bool TileWorkers::run(int32_t count, const std::function<bool(int32_t, bool)>& job, const std::function<bool()>& idle) {
    count_ = std::max(count, 0);
    next_.store(0);
    stop_.store(false);
    std::mutex lock;
    std::condition_variable ended;
    int32_t running = 0;
    std::exception_ptr failure;
    auto fail = [&] {
        stop_.store(true);
        const std::lock_guard<std::mutex> hold(lock);
        if (failure == nullptr) failure = std::current_exception();
    };
    auto work = [&](bool onCaller) {
        try {
            while (!stopped()) {
                const int32_t i = next_.fetch_add(1);
                if (i >= count_) break;
                if (!job(i, onCaller)) stop_.store(true);
            }
        } catch (...) {
            fail();
        }
    };
    auto helper = [&] {
        work(false);
        const std::lock_guard<std::mutex> hold(lock);
        --running;
        ended.notify_one();
    };
    std::vector<std::thread> helpers;
    const int32_t wanted = std::min(threads_, count_) - 1;
    for (int32_t k = 0; k < wanted; ++k) {
        try {
            {
                const std::lock_guard<std::mutex> hold(lock);
                ++running;
            }
            helpers.emplace_back(helper);
        } catch (...) {
            // A thread the system would not start leaves the work to those that did.
            const std::lock_guard<std::mutex> hold(lock);
            --running;
            break;
        }
    }
    work(true);
    // The last tiles may still be running elsewhere: the caller keeps answering the render control meanwhile.
    {
        std::unique_lock<std::mutex> hold(lock);
        while (running > 0) {
            if (ended.wait_for(hold, kIdlePoll, [&] { return running == 0; })) break;
            if (!idle) continue;
            hold.unlock();
            try {
                if (!idle()) stop_.store(true);
            } catch (...) {
                fail();
            }
            hold.lock();
        }
    }
    for (std::thread& t : helpers) t.join();
    if (failure != nullptr) std::rethrow_exception(failure);
    return !stopped();
}

} // namespace qx
