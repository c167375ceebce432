// The main command's frame writer: frames handed over are written in order on the queue's thread, each file whole,
// and a failed write stops the run at that frame with nothing of it or of the frames after it left.
#include "testhost/PngWriteQueue.h"
#include "testhost/PngImage.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PngWriteQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = fs::temp_directory_path() / ("qx-png-queue-" + std::to_string(getpid()));
        fs::create_directories(scratch);
    }
    void TearDown() override { fs::remove_all(scratch); }
    fs::path scratch;
};

constexpr int32_t kWidth = 37, kHeight = 23;

// Frame n's pixels: every frame differs, so a file holding another frame's pixels shows.
void paint(std::vector<PF_Pixel>& pixels, int32_t n) {
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = PF_Pixel{255, uint8_t(i * 7 + size_t(n) * 31), uint8_t(n * 50), uint8_t(i % 251)};
}

std::string frameFile(const fs::path& folder, int32_t n) {
    return (folder / ("frame_" + std::to_string(n) + ".png")).string();
}

TEST_F(PngWriteQueueTest, WritesEveryFrameInOrderReusingTheBuffers) {
    constexpr int32_t kFrames = 6;
    std::vector<std::string> written;
    {
        qxhost::PngWriteQueue queue;
        for (int32_t n = 0; n < kFrames; ++n) {
            std::vector<PF_Pixel> pixels = queue.takeBuffer(size_t(kWidth) * kHeight);
            ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
            paint(pixels, n);
            ASSERT_TRUE(queue.write(frameFile(scratch, n), kWidth, kHeight, std::move(pixels)));
            for (std::string& path : queue.takeWritten()) written.push_back(std::move(path));
        }
        queue.finish();
        for (std::string& path : queue.takeWritten()) written.push_back(std::move(path));
        std::string path, error;
        EXPECT_FALSE(queue.failure(path, error)) << path << ": " << error;
    }
    ASSERT_EQ(written.size(), size_t(kFrames));
    for (int32_t n = 0; n < kFrames; ++n) {
        EXPECT_EQ(written[size_t(n)], frameFile(scratch, n));
        qxhost::ArgbImage image;
        std::string error;
        ASSERT_TRUE(qxhost::readPng(frameFile(scratch, n), image, error)) << error;
        std::vector<PF_Pixel> want(size_t(kWidth) * kHeight);
        paint(want, n);
        ASSERT_EQ(image.pixels.size(), want.size());
        EXPECT_EQ(std::memcmp(image.pixels.data(), want.data(), want.size() * sizeof(PF_Pixel)), 0) << "frame " << n;
    }
    EXPECT_FALSE(fs::exists(scratch / "frame_0.png.partial"));
}

// Frame 2's name is taken by a folder that is not empty: its write fails on the queue's thread. Frames 0 and 1 are
// there, nothing of frame 2 or of the frames handed over after it is, and the queue says which file failed.
TEST_F(PngWriteQueueTest, AFailedWriteStopsTheRunAtItsFrame) {
    fs::create_directories(fs::path(frameFile(scratch, 2)) / "taken");
    std::string path, error;
    int32_t refused = -1;
    {
        qxhost::PngWriteQueue queue;
        for (int32_t n = 0; n < 8 && refused < 0; ++n) {
            std::vector<PF_Pixel> pixels = queue.takeBuffer(size_t(kWidth) * kHeight);
            paint(pixels, n);
            if (!queue.write(frameFile(scratch, n), kWidth, kHeight, std::move(pixels))) refused = n;
            // Slow renders: the failure is known before the next frame is handed over.
            if (n == 2) queue.finish();
        }
        queue.finish();
        EXPECT_TRUE(queue.failure(path, error));
    }
    EXPECT_EQ(refused, 3) << "the first frame handed over after the failure is refused";
    EXPECT_EQ(path, frameFile(scratch, 2));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::exists(frameFile(scratch, 0)));
    EXPECT_TRUE(fs::exists(frameFile(scratch, 1)));
    EXPECT_TRUE(fs::is_directory(frameFile(scratch, 2)));
    for (const auto& entry : fs::directory_iterator(scratch)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "frame_0.png" || name == "frame_1.png" || name == "frame_2.png") << name;
    }
}

// Quick renders: frames are handed over faster than they are written and one waits when the write fails. It is
// dropped, never written, however the threads meet.
TEST_F(PngWriteQueueTest, FramesWaitingBehindAFailedWriteAreDropped) {
    fs::create_directories(fs::path(frameFile(scratch, 0)) / "taken");
    {
        qxhost::PngWriteQueue queue;
        for (int32_t n = 0; n < 4; ++n) {
            std::vector<PF_Pixel> pixels = queue.takeBuffer(size_t(kWidth) * kHeight);
            paint(pixels, n);
            if (!queue.write(frameFile(scratch, n), kWidth, kHeight, std::move(pixels))) break;
        }
        queue.finish();
        EXPECT_TRUE(queue.takeWritten().empty());
        std::string path, error;
        EXPECT_TRUE(queue.failure(path, error));
        EXPECT_EQ(path, frameFile(scratch, 0));
    }
    for (const auto& entry : fs::directory_iterator(scratch))
        EXPECT_EQ(entry.path().filename().string(), "frame_0.png") << "only the folder in the way";
}

} // namespace
