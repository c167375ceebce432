#include "testhost/PngWriteQueue.h"

#include "testhost/PngImage.h"

#include <exception>
#include <utility>

namespace qxhost {

namespace {

// Frames that wait while one is written: one lets the next render overlap a write, and more would only hold
// memory, as the writer is either faster than the renders or the disk holds them back anyway.
constexpr size_t kMostWaiting = 1;

} // namespace

PngWriteQueue::PngWriteQueue() : thread_([this] { run(); }) {}

PngWriteQueue::~PngWriteQueue() {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::vector<PF_Pixel> PngWriteQueue::takeBuffer(size_t count) {
    std::vector<PF_Pixel> buffer;
    {
        const std::lock_guard<std::mutex> hold(lock_);
        if (!spare_.empty()) {
            buffer = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    // The frame writes every pixel: what a reused buffer holds is only ever overwritten.
    if (buffer.size() != count) buffer.assign(count, PF_Pixel{0, 0, 0, 0});
    return buffer;
}

bool PngWriteQueue::write(std::string path, int32_t width, int32_t height, std::vector<PF_Pixel>&& pixels) {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return failed_ || waiting_.size() < kMostWaiting; });
    if (failed_) return false;
    waiting_.push_back(Frame{std::move(path), width, height, std::move(pixels)});
    hold.unlock();
    changed_.notify_all();
    return true;
}

void PngWriteQueue::finish() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return waiting_.empty() && !busy_; });
}

std::vector<std::string> PngWriteQueue::takeWritten() {
    const std::lock_guard<std::mutex> hold(lock_);
    return std::exchange(written_, {});
}

bool PngWriteQueue::failure(std::string& path, std::string& error) const {
    const std::lock_guard<std::mutex> hold(lock_);
    if (!failed_) return false;
    path = failedPath_;
    error = failedWhy_;
    return true;
}

void PngWriteQueue::run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        changed_.wait(hold, [this] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty()) return; // stopping, with nothing left to write
        Frame frame = std::move(waiting_.front());
        waiting_.pop_front();
        if (failed_) {
            // A frame after a failed one is not written: the run stops at the failure.
            spare_.push_back(std::move(frame.pixels));
            changed_.notify_all();
            continue;
        }
        busy_ = true;
        hold.unlock();
        changed_.notify_all(); // a place in the queue is free
        std::string error;
        bool ok = false;
        try {
            ok = writePng(frame.path, frame.width, frame.height, frame.pixels.data(), error);
        } catch (const std::exception& e) { // the thread's own end: what went wrong is reported as the write's
            error = e.what();
        }
        hold.lock();
        busy_ = false;
        if (ok) {
            written_.push_back(std::move(frame.path));
        } else {
            failed_ = true;
            failedPath_ = std::move(frame.path);
            failedWhy_ = std::move(error);
        }
        spare_.push_back(std::move(frame.pixels));
        changed_.notify_all();
    }
}

} // namespace qxhost
