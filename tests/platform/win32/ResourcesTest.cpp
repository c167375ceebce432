// The module resource table and global memory blocks.
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

namespace win32 {
namespace {

// The resource table outlives a single test, so it is emptied on both sides: no test sees
// another's registrations, and none remain afterwards.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { clearResources(); }
    void TearDown() override { clearResources(); }
};

TEST_F(ResourcesTest, TypeAndIdTogetherNameAResource) {
    // Both entries share the id 208 but differ in length, so the sizes 3 and 1 show which one a
    // lookup found.
    registerResource(RT_BITMAP, 208, std::vector<uint8_t>{1, 2, 3});
    registerResource(RT_CURSOR, 208, std::vector<uint8_t>{9});
    HMODULE module = handleFromValue<HMODULE>(0x400000);
    HRSRC bitmap = FindResourceA(module, MAKEINTRESOURCEA(208), RT_BITMAP);
    HRSRC cursor = FindResourceA(module, MAKEINTRESOURCEA(208), RT_CURSOR);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(SizeofResource(module, bitmap), 3u);
    EXPECT_EQ(SizeofResource(module, cursor), 1u);
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module, cursor)));
    EXPECT_EQ(bytes[0], 9);
    // An id registered under other types does not match this one.
    EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(208), RT_ICON), nullptr);
    EXPECT_EQ(FindResourceA(module, "named", RT_BITMAP), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // Freeing a resource, twice, leaves it loaded with the module.
    HGLOBAL loaded = LoadResource(module, bitmap);
    FreeResource(loaded);
    FreeResource(loaded);
    EXPECT_EQ(static_cast<const uint8_t*>(LockResource(LoadResource(module, bitmap)))[2], 3);
}

TEST_F(ResourcesTest, AMakerRunsOnceAtTheFirstLoad) {
    int runs = 0;
    // Registering and finding leave the maker unrun. The first load runs it, and the second load
    // and the size query reuse its four bytes, so the count stays at 1.
    registerResource(RT_BITMAP, 5, ResourceMaker([&runs] {
                         ++runs;
                         return std::vector<uint8_t>(4, 7);
                     }));
    EXPECT_EQ(runs, 0);
    HRSRC r = FindResourceA(nullptr, MAKEINTRESOURCEA(5), RT_BITMAP);
    EXPECT_EQ(runs, 0);
    LoadResource(nullptr, r);
    LoadResource(nullptr, r);
    EXPECT_EQ(SizeofResource(nullptr, r), 4u);
    EXPECT_EQ(runs, 1);
}

TEST_F(ResourcesTest, RecordsAreAnsweredInPlace) {
    // Static storage keeps the record alive for as long as the table may point at it.
    static const int record = 42;
    registerResourceRecord(RT_DIALOG, 1000, &record, sizeof record);
    HRSRC r = FindResourceA(nullptr, MAKEINTRESOURCEA(1000), RT_DIALOG);
    // Comparing addresses, not contents, shows that the record is not copied.
    EXPECT_EQ(LockResource(LoadResource(nullptr, r)), &record);
    EXPECT_EQ(SizeofResource(nullptr, r), sizeof record);
    EXPECT_TRUE(hasResource(RT_DIALOG, 1000));
    // A handle that no lookup returned is refused with null.
    EXPECT_EQ(LoadResource(nullptr, handleFromValue<HRSRC>(0x1234)), nullptr);
}

TEST(GlobalMemoryTest, BlocksGrowLockAndFree) {
    // Counts are compared with this starting value, so blocks held elsewhere in the process do not
    // matter.
    int before = globalBlockCount();
    HGLOBAL block = GlobalAlloc(GHND, 8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 8u);
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[7], 0); // zero-initialised
    p[0] = 5;
    // FALSE here means the lock count has dropped to zero, not that the call failed.
    EXPECT_EQ(GlobalUnlock(block), FALSE);
    // The handle survives growth but the memory may move, so p must not be used again; the block
    // is locked afresh to check that its first byte was kept.
    EXPECT_EQ(GlobalReAlloc(block, 200000, GMEM_MOVEABLE), block);
    EXPECT_EQ(GlobalSize(block), 200000u);
    EXPECT_EQ(static_cast<uint8_t*>(GlobalLock(block))[0], 5);
    GlobalUnlock(block);
    // Null means success. Afterwards the stale handle reports size 0 and cannot be locked.
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalFree(block), block); // a second free fails and answers the handle
    EXPECT_EQ(globalBlockCount(), before);
    // A request for 2 to the power 40 bytes, one tebibyte, must answer null rather than throw.
    EXPECT_EQ(GlobalAlloc(GHND, size_t{1} << 40), nullptr);
}

} // namespace
} // namespace win32
