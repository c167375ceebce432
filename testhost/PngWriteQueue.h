// PngWriteQueue: rendered frames written to PNG files on a thread of their own, while the caller renders the next
// frame. At most one frame waits while another is written, so a slow disk holds the renders back rather than filling
// memory; the pixel buffers of written frames come back to be filled again, so a run of frames takes no fresh frame
// memory after its first few.
//
//   qxhost::PngWriteQueue queue;
//   std::vector<PF_Pixel> pixels = queue.takeBuffer(size_t(width) * size_t(height));   // a written frame's, or new
//   ... render into pixels ...
//   if (!queue.write("out/frame_0001.png", width, height, std::move(pixels))) { ... an earlier write failed ... }
//   queue.finish();                                          // every frame handed over is written, or one failed
//   for (const std::string& path : queue.takeWritten()) { ... }
//   std::string path, error;
//   if (queue.failure(path, error)) { ... }
//
// Each file is written as writePng writes it (beside its name, then renamed), so the interrupt handler of
// removePartialFilesOnInterrupt removes the one being written. Once a write fails, the frames after it are dropped
// unwritten: the files left are the frames before the failed one, as when the frames were written one by one.
#pragma once

#include "platform/effectsdk/EffectSdk.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qxhost {

class PngWriteQueue {
public:
    PngWriteQueue();
    // Finishes: every frame handed over is written (or dropped after a failure) before the thread ends.
    ~PngWriteQueue();
    PngWriteQueue(const PngWriteQueue&) = delete;
    PngWriteQueue& operator=(const PngWriteQueue&) = delete;

    // A buffer of count pixels to render into: one a written frame gave back (holding that frame's pixels), or a new
    // one of zeros while none has come back.
    std::vector<PF_Pixel> takeBuffer(size_t count);
    // Hands a frame of width x height pixels over, waiting while another frame already waits. False, and the frame
    // is not written, once a write has failed.
    bool write(std::string path, int32_t width, int32_t height, std::vector<PF_Pixel>&& pixels);
    // Waits until every frame handed over is written or dropped.
    void finish();
    // The files written since the last call, in the order they were handed over.
    std::vector<std::string> takeWritten();
    // Whether a write failed: the file and why.
    bool failure(std::string& path, std::string& error) const;

private:
    struct Frame {
        std::string path;
        int32_t width = 0;
        int32_t height = 0;
        std::vector<PF_Pixel> pixels;
    };
    void run();

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Frame> waiting_;
    std::vector<std::vector<PF_Pixel>> spare_;
    std::vector<std::string> written_;
    bool busy_ = false;
    bool stopping_ = false;
    bool failed_ = false;
    std::string failedPath_;
    std::string failedWhy_;
    std::thread thread_;
};

} // namespace qxhost
