// FileSizeLimit: makes every write of this process past a given file size fail, as a full disk would, for as long
// as the guard lives, so that a test can make a writer fail half-way through a real file.
//
//   {
//       qx::test::FileSizeLimit limit(16 * 1024);
//       ASSERT_TRUE(limit.ok());
//       EXPECT_EQ(write(path), -1);     // the write that passes 16 KB fails with "File too large"
//   }                                   // the old limit is back
#pragma once

#include <csignal>

#include <sys/resource.h>

namespace qx::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // The signal a write past the limit raises would end the test: the write is to fail with EFBIG instead.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &previous_) != 0) return;
        rlimit lower = previous_;
        lower.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~FileSizeLimit() {
        if (ok_) (void)::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool ok() const { return ok_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = SIG_DFL;
    bool ok_ = false;
};

} // namespace qx::test
