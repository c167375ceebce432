// A file written beside its target takes the target's place only when whole: what the target was before, what a
// link or a device target becomes, and that nothing is left beside it either way.
#include "scene/io/FileReplacement.h"

#include "tests/scene/io/TempDir.h"
#include "tests/support/EachCase.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

namespace fs = std::filesystem;

// Lists whatever is in the folder, so a leftover working file would show up. Sorted, because a
// directory iterator gives no fixed order.
std::vector<std::string> names(const test::TempDir& dir) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir.path())) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(FileReplacement, WholeWritesReplaceAndEveryOtherEndKeepsTheTarget) {
    struct Case {
        const char* what;
        bool existed;
        bool commit;
        const char* expected; // the target's text afterwards; null: no target
    } cases[] = {
        {"a new file", false, true, "new text"},
        {"over an older file", true, true, "new text"},
        {"abandoned over an older file", true, false, "old text"},
        {"abandoned where there was none", false, false, nullptr},
    };
    test::eachCase(cases, [](const Case& c) {
        test::TempDir dir;
        const std::string target = dir.file("model.obj");
        if (c.existed) dir.write("model.obj", "old text");
        {
            // The block matters: without a commit, it is the end of this object that has to
            // discard the written bytes, so the folder is checked only after it.
            FileReplacement out(target.c_str());
            ASSERT_EQ(out.open(), 0) << c.what;
            // Until the commit the bytes go to another path, which is how the old text survives an
            // abandoned write.
            EXPECT_NE(out.writtenPath(), target) << c.what;
            ASSERT_EQ(out.write("new text", 8), 0) << c.what;
            if (c.commit) {
                EXPECT_EQ(out.commit(), 0) << c.what;
            }
        }
        if (c.expected != nullptr) {
            EXPECT_EQ(test::TempDir::read(target), c.expected) << c.what;
            EXPECT_EQ(names(dir), std::vector<std::string>{"model.obj"}) << c.what;
        } else {
            EXPECT_TRUE(names(dir).empty()) << c.what;
        }
    });
}

TEST(FileReplacement, ALinkStaysALinkAndTheFileItNamesIsReplacedWithItsPermissions) {
    test::TempDir dir;
    const std::string real = dir.write("real.obj", "old text");
    // Narrow permissions, which a newly created file would not usually get, show that the mode is
    // carried over to the replacement.
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    const std::string link = dir.file("link.obj");
    if (::symlink(real.c_str(), link.c_str()) != 0) GTEST_SKIP() << "no symbolic links here";
    ASSERT_EQ(replaceFileWith(link.c_str(), "new text", 8), 0);
    struct stat st;
    // lstat looks at the link itself, while the stat further down follows it to the file.
    // Replacing the path as given would have turned the link into a regular file.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(test::TempDir::read(real), "new text");
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(names(dir), (std::vector<std::string>{"link.obj", "real.obj"}));
}

TEST(FileReplacement, AWriteThatFailsHalfWayLeavesTheTargetAndNothingBesideIt) {
    test::TempDir dir;
    const std::string target = dir.write("model.lwo", "old text");
    const std::string big(64 * 1024, 'x');
    {
        // The write asks for 64 KiB where 16 KiB are allowed, so it fails after part of the data
        // is out. The limit lives just for this block.
        test::FileSizeLimit limit(16 * 1024);
        ASSERT_TRUE(limit.ok());
        EXPECT_EQ(replaceFileWith(target.c_str(), big.data(), big.size()), -1);
    }
    EXPECT_EQ(test::TempDir::read(target), "old text");
    EXPECT_EQ(names(dir), std::vector<std::string>{"model.lwo"});
}

TEST(FileReplacement, TargetsThatCannotTakeAFileAreRefusedAndDevicesAreWrittenInPlace) {
    test::TempDir dir;
    EXPECT_EQ(replaceFileWith(dir.path().c_str(), "x", 1), -1) << "a folder";
    // The parent folder is not created on demand, as the empty folder at the end confirms.
    EXPECT_EQ(replaceFileWith(dir.file("none/model.obj").c_str(), "x", 1), -1) << "a missing folder";
    EXPECT_EQ(replaceFileWith(nullptr, "x", 1), -1);
    EXPECT_EQ(replaceFileWith("", "x", 1), -1);
    // A device cannot be swapped for a file: it takes the bytes itself, and is never removed.
    EXPECT_EQ(replaceFileWith("/dev/null", "x", 1), 0);
    // This device can be opened but refuses data as if the disk were full. The failure must be
    // reported without the cleanup that a half-written file gets, or the device node itself would
    // be deleted.
    EXPECT_EQ(replaceFileWith("/dev/full", "x", 1), -1);
    EXPECT_TRUE(fs::exists("/dev/full"));
    EXPECT_TRUE(names(dir).empty());
}

} // namespace
} // namespace qx
