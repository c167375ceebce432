// The string table and the handle locker.
#include "kt/draw/ktHandleLocker.h"
#include "kt/window/ktStringTable.h"
#include "platform/win32/Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qx {
namespace {

// The buffer starts with old text to show that a miss overwrites it. A null buffer is allowed.
TEST(ktStringTableTest, UnknownIdAnswersNullAndEmptiesOut) {
    ktStringTable table;
    table.addString(1, "One");
    char out[256] = "left over";
    EXPECT_EQ(table.Find(2, out), nullptr);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(table.getString(2, nullptr), nullptr);
}

// Setting an id again adds a second entry and replaces nothing: the count is 2 and lookups stop at
// the first.
TEST(ktStringTableTest, FirstEntryOfARepeatedIdWins) {
    ktStringTable table;
    table.addString(7, "first");
    table.setString(7, "second");
    char out[256];
    EXPECT_STREQ(table.findString(7, out), "first");
    EXPECT_STREQ(out, "first");
    EXPECT_STREQ(table.getString(7, nullptr), "first");
    EXPECT_EQ(table.count(), 2);
}

// Of 400 characters 255 remain, which with the terminator fill the 256 bytes. An entry added with
// null is found as an empty text, unlike an unknown id, which answers null.
TEST(ktStringTableTest, LongTextsAreCutAndNullIsEmpty) {
    ktStringTable table;
    std::string longText(400, 'x');
    table.Add(1, longText.c_str());
    table.Add(2, nullptr);
    char out[256];
    ASSERT_NE(table.Find(1, out), nullptr);
    EXPECT_EQ(std::strlen(out), 255u);
    EXPECT_STREQ(table.Find(2, out), "");
}

TEST(ktHandleLockerTest, LocksForOneScope) {
    win32::HGLOBAL block = win32::GlobalAlloc(win32::GHND, 16);
    ASSERT_NE(block, nullptr);
    {
        ktHandleLocker lock(block, false);
        ASSERT_NE(lock.pointer(), nullptr);
        static_cast<char*>(lock.pointer())[0] = 'k';
    }
    // The scope's lock is gone: one more lock and unlock leave the count at zero.
    char* p = static_cast<char*>(win32::GlobalLock(block));
    EXPECT_EQ(p[0], 'k');
    // GlobalUnlock answers FALSE when the count reaches zero. A lock left over by the scope would
    // make it answer TRUE.
    EXPECT_EQ(win32::GlobalUnlock(block), win32::FALSE);
    EXPECT_EQ(win32::GlobalFree(block), nullptr);

    ktHandleLocker none(nullptr, false);
    EXPECT_EQ(none.pointer(), nullptr);
}

} // namespace
} // namespace qx
