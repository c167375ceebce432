/*
 * Pins down the storage rules of the growable array and of the pointer array, string and change
 * stamp helpers beside it. The array tests follow a block through growth, assignment, move,
 * insertion and shrinking, and compare capacity and grow step with exact numbers. Small helper
 * types make hidden work visible: one counts copies, one has a default value that is not all zero
 * bytes, and one has two bases, so that converting its pointer can change the address. The
 * table-driven tests run several inputs through the same checks and name the failing one in the
 * message.
 */
#include "scene/core/Array.h"
#include "scene/core/ChangeStamp.h"
#include "scene/core/PtrArray.h"
#include "scene/core/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace qx {
namespace {

TEST(Array, GrowthDoublesTheStepAfterTheFirstBlock) {
    Array<int32_t> a(0, 10);
    std::vector<std::pair<int32_t, int32_t>> seen; // (element number, new capacity)
    int32_t last = 0;
    for (int32_t i = 1; i <= 161; ++i) {
        a.append(i);
        if (a.capacity() != last) seen.push_back({i, last = a.capacity()});
    }
    // The first block takes the step as it is, and each later growth doubles the step first. At
    // element 21 the step goes from 20 to 40, and the capacity becomes (21 / 40 + 1) * 40 = 40.
    std::vector<std::pair<int32_t, int32_t>> expected = {{1, 10}, {11, 20}, {21, 40}, {41, 80}, {81, 160}, {161, 320}};
    EXPECT_EQ(seen, expected);
    for (int32_t i = 0; i < 161; ++i) EXPECT_EQ(a[i], i + 1);
}

TEST(Array, JumpsToTheNextMultipleOfTheDoubledStep) {
    // The rule (n / step + 1) * step, with the step doubled first because the block is not empty.
    struct Case {
        int32_t n, step, capacity;
    } cases[] = {{95, 20, 100}, {100, 20, 120}, {11, 20, 20}, {10, 10, 10}};
    // Ten elements fill the first block exactly. Raising the count to 95 gives (95 / 20 + 1) * 20
    // = 100, while an exact multiple such as 100 goes one step further, to 120. A count of 10
    // still fits, so the step stays undoubled.
    for (const Case& c : cases) {
        Array<int32_t> a(0, 10);
        for (int32_t i = 0; i < 10; ++i) a.append(i);
        a.setCount(c.n);
        EXPECT_EQ(a.growStep(), c.step) << c.n;
        EXPECT_EQ(a.capacity(), c.capacity) << c.n;
        EXPECT_EQ(a.count(), c.n);
        for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(a[i], i);
    }
}

TEST(Array, StorageEdges) {
    Array<int32_t> empty(0, 10);
    empty.setCount(0);
    EXPECT_EQ(empty.capacity(), 0);
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_EQ(empty.fromEnd(0), empty.data());
    empty.shrink();
    EXPECT_EQ(empty.capacity(), 0);

    Array<int32_t> a(0, 10);
    for (int32_t i = 0; i < 5; ++i) a.append(i * 10);
    // fromEnd counts back from the last element, so 0 names a[4] and 4 names a[0].
    EXPECT_EQ(*a.fromEnd(0), 40);
    EXPECT_EQ(*a.fromEnd(4), 0);
    a.setCount(2);
    a.setCount(5); // lowering and raising within the capacity keeps the old values
    EXPECT_EQ(a[4], 40);
    a.setCount(0);
    a.shrink();
    EXPECT_EQ(a.capacity(), 0);

    // A zero grow step never divides by zero.
    String s(nullptr, 0);
    EXPECT_EQ(s.growStep(), 0);
    s.appendChar('x');
    s.appendChar('y');
    EXPECT_EQ(s.view(), "xy");
}

TEST(Array, AssignmentReallocatesOnlyWhenTheSourceFillsTheCapacity) {
    Array<int32_t> src(0, 3);
    for (int32_t i = 0; i < 5; ++i) src.append(i);
    // The first block holds 3. The fourth append doubles the step to 6 and makes the capacity 6,
    // one more than the final count.
    ASSERT_EQ(src.growStep(), 6);

    // Five source elements fill this capacity exactly, which already counts as too small: the
    // target takes a block of 5 and the source's step in place of 100.
    Array<int32_t> five(5, 100);
    int32_t* oldFive = five.data();
    five = src;
    EXPECT_EQ(five.capacity(), 5);
    EXPECT_EQ(five.growStep(), 6);
    (void)oldFive;

    // With room to spare the target keeps its block, its capacity and its own step, and only the
    // elements change.
    Array<int32_t> eight(8, 100);
    int32_t* oldEight = eight.data();
    eight = src;
    EXPECT_EQ(eight.data(), oldEight);
    EXPECT_EQ(eight.capacity(), 8);
    EXPECT_EQ(eight.growStep(), 100);
    EXPECT_TRUE(eight == src);
    EXPECT_TRUE(five == src);

    // A copy is sized to the source's count of 5, not to its capacity of 6. It inherits the step
    // unless the constructor is given another.
    Array<int32_t> copy(src);
    EXPECT_EQ(copy.capacity(), 5);
    EXPECT_EQ(copy.growStep(), 6);
    Array<int32_t> copy128(src, 128);
    EXPECT_EQ(copy128.growStep(), 128);
}

// Counts how its values travel: a grown block and a moved array must not copy elements.
struct Counted {
    // Shared by all instances, so a test must zero it just before the part it measures. Moves
    // leave it alone.
    static inline int32_t copies = 0;
    int32_t value = 0;
    Counted() = default;
    Counted(const Counted& o) : value(o.value) { ++copies; }
    Counted& operator=(const Counted& o) {
        value = o.value;
        ++copies;
        return *this;
    }
    Counted(Counted&& o) noexcept : value(o.value) {}
    Counted& operator=(Counted&& o) noexcept {
        value = o.value;
        return *this;
    }
};

TEST(Array, MovesHandTheBlockOverAndGrowthMovesElements) {
    Array<Counted> a(2, 2);
    for (int32_t i = 0; i < 2; ++i) a[a.appendNew()].value = i + 1;
    Counted::copies = 0;
    a.appendNew(); // grows from 2 to 4: the two elements move into the new block
    EXPECT_EQ(Counted::copies, 0);
    // The step doubles from 2 to 4, and (3 / 4 + 1) * 4 = 4.
    EXPECT_EQ(a.capacity(), 4);

    Array<Counted> b(std::move(a));
    EXPECT_EQ(Counted::copies, 0);
    EXPECT_EQ(b.count(), 3);
    EXPECT_EQ(b.capacity(), 4);
    EXPECT_EQ(b[1].value, 2);
    EXPECT_EQ(b.growStep(), 4);
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(a.capacity(), 0);
    a.appendNew(); // a moved-from array is usable
    EXPECT_EQ(a.count(), 1);

    // Move assignment drops the target's larger block and takes the source's, which is why the
    // capacity falls from 8 to 4.
    Array<Counted> c(8, 8);
    c = std::move(b);
    EXPECT_EQ(Counted::copies, 0);
    EXPECT_EQ(c.count(), 3);
    EXPECT_EQ(c.capacity(), 4);
    EXPECT_EQ(c[0].value, 1);
    EXPECT_EQ(b.count(), 0);
}

TEST(Array, InsertRemoveAndAppendFromItself) {
    Array<int32_t> a(0, 2);
    for (int32_t v : {1, 2, 3, 4}) a.append(v);
    // The value comes first and the index second: 9 lands behind a[1], between 2 and 3.
    a.insertAfter(9, 1);
    EXPECT_EQ(std::vector<int32_t>(a.begin(), a.end()), (std::vector<int32_t>{1, 2, 9, 3, 4}));
    a.insertAfter(7, -1); // after "-1": at the front
    EXPECT_EQ(a[0], 7);
    // Removes the values 1 and 2. With the last argument true the block is also cut to the four
    // elements left, so the next append has to grow.
    a.removeRange(1, 2, true);
    EXPECT_EQ(std::vector<int32_t>(a.begin(), a.end()), (std::vector<int32_t>{7, 9, 3, 4}));
    EXPECT_EQ(a.capacity(), 4);
    // Appending an element of the array itself while it must grow reads it before the old block goes.
    a.append(a[0]);
    EXPECT_EQ(a[4], 7);
    // The source is the target, so the loop end must come from the old count of 5. The last
    // element is then a copy of a[4].
    EXPECT_EQ(a.appendAll(a), 5);
    EXPECT_EQ(a.count(), 10);
    EXPECT_EQ(a[9], 7);
}

// An element whose value-initialisation is not all zero bytes: large blocks must construct, not only clear.
struct Marked {
    int32_t value = 7;
    int32_t other = -1;
};

bool onLargePage(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % kLargeBlockAlignment == 0;
}

TEST(Array, LargeBlocksKeepEveryRuleOfTheSmallOnes) {
    // Just under and over the size from which blocks come from the large-block allocator, and well over it.
    const auto threshold = static_cast<int32_t>(kLargeBlockBytes / sizeof(Marked));
    struct Case {
        int32_t capacity;
        bool large;
    } cases[] = {{threshold - 1, false}, {threshold, true}, {3 * threshold + 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        Array<Marked> a(c.capacity, 16);
        // Only the large case is checked, since an ordinary heap block may happen to have this
        // alignment too.
        if (c.large) {
            EXPECT_TRUE(onLargePage(a.data()));
        }
        // Every element of a fresh block is constructed, up to its capacity.
        EXPECT_EQ(a[c.capacity - 1].value, 7);
        // The count is still 0 here: elements past the count can be read because the constructor
        // has built the whole capacity.
        EXPECT_EQ(a[0].other, -1);
        a.setCount(c.capacity);
        for (int32_t i = 0; i < c.capacity; ++i) a[i].value = i;
        // Growth moves the elements and constructs the new room; appending from itself reads before the old block
        // goes.
        a.append(a[c.capacity / 2]);
        EXPECT_EQ(a[c.capacity].value, c.capacity / 2);
        // The new capacity is always a step multiple above the new count, so this last slot lies
        // past the appended element and still has its default value.
        EXPECT_EQ(a[a.capacity() - 1].value, 7);
        // Holds for the smallest case as well: one element more than threshold - 1 reaches the
        // large-block size.
        EXPECT_TRUE(onLargePage(a.data()));
        Array<Marked> copy(a);
        EXPECT_EQ(copy.count(), c.capacity + 1);
        EXPECT_EQ(copy[c.capacity - 1].value, c.capacity - 1);
        Array<Marked> assigned(0, 4);
        assigned = copy;
        EXPECT_EQ(assigned[c.capacity].value, c.capacity / 2);
        Array<Marked> moved(std::move(copy));
        EXPECT_EQ(moved[1].value, 1);
        // Shrinking back below the size gives a block of the ordinary heap again.
        moved.setCount(2);
        moved.shrink();
        EXPECT_EQ(moved.capacity(), 2);
        EXPECT_EQ(moved[1].value, 1);
    }
    // Elements with a destructor never come from large blocks.
    Array<std::string> strings(static_cast<int32_t>(kLargeBlockBytes / sizeof(std::string)) + 1, 16);
    EXPECT_EQ(strings[0], "");
}

TEST(Array, UnfilledRoomKeepsTheElementsAndTakesWhatIsWritten) {
    // Room made without values past the count, from the ordinary heap, the store and a large page, and asked for
    // when it is already there or below the count.
    const auto large = static_cast<int32_t>(kLargeBlockBytes / sizeof(int64_t));
    for (const int32_t room : {20, static_cast<int32_t>(kStoredBlockBytes / sizeof(int64_t)) + 3, large + 9}) {
        SCOPED_TRACE(room);
        Array<int64_t> a(0, 4);
        for (int64_t i = 0; i < 11; ++i) a.append(i * i);
        a.setCapacityUnfilled(room);
        EXPECT_EQ(a.capacity(), room);
        EXPECT_EQ(a.count(), 11);
        if (room >= large) {
            EXPECT_TRUE(onLargePage(a.data()));
        }
        // Asking again for the same room, or for 5 when 11 elements are stored, must neither move
        // the block nor cut it.
        const int64_t* block = a.data();
        a.setCapacityUnfilled(room);
        a.setCapacityUnfilled(5);
        EXPECT_EQ(a.data(), block);
        EXPECT_EQ(a.capacity(), room);
        for (int64_t i = 11; i < room; ++i) a.append(i * i);
        EXPECT_EQ(a.data(), block); // filling the room moves nothing
        // The cast comes before the multiplication because the square of a 32-bit index overflows
        // once the index passes 46340.
        for (int32_t i = 0; i < room; ++i) ASSERT_EQ(a[i], static_cast<int64_t>(i) * i) << i;
        // Past the room the array grows as ever.
        a.append(-1);
        EXPECT_EQ(a[room], -1);
        EXPECT_EQ(a[room - 1], static_cast<int64_t>(room - 1) * (room - 1));
    }
}

// The sort passes the addresses of two slots, not the stored pointers, hence the extra
// dereference. Comparing instead of subtracting avoids overflow and a difference cut to int.
int compareInts(const void* x, const void* y) {
    auto a = reinterpret_cast<intptr_t>(*static_cast<void* const*>(x));
    auto b = reinterpret_cast<intptr_t>(*static_cast<void* const*>(y));
    return a < b ? -1 : a > b;
}

TEST(PtrArray, StackSliceConcatSort) {
    PtrArray p;
    EXPECT_EQ(p.pop(), 0);
    EXPECT_EQ(p.count(), 0);
    auto ptr = [](intptr_t v) { return reinterpret_cast<void*>(v); };
    // push returns the new count, and pop returns the count that is left rather than the removed
    // pointer. Popping an empty array gives 0 and does not make the count negative.
    EXPECT_EQ(p.push(ptr(3)), 1);
    EXPECT_EQ(p.push(ptr(1)), 2);
    EXPECT_EQ(p.push(ptr(2)), 3);
    EXPECT_EQ(p.pop(), 2);

    void* buffer[] = {ptr(5), ptr(4)};
    PtrArray fromBuffer(buffer, 2);
    EXPECT_EQ(fromBuffer.capacity(), 2);
    EXPECT_EQ(fromBuffer.growStep(), 1024);

    PtrArray both = p.concat(fromBuffer);
    ASSERT_EQ(both.count(), 4);
    both.sort(compareInts);
    EXPECT_EQ(both[0], ptr(1));
    EXPECT_EQ(both[3], ptr(5));
    // Both bounds are included, so 1 to 2 gives two elements. A start behind the end gives an
    // empty array.
    EXPECT_EQ(both.slice(1, 2).count(), 2);
    EXPECT_EQ(both.slice(2, 1).count(), 0);
    EXPECT_EQ(p.appendAll(fromBuffer), 2);

    both.clear(); // a pointer array gives its block back
    EXPECT_EQ(both.capacity(), 0);
}

TEST(PtrArray, TypedArrayHandsOutItsElementTypeAndPassesAsAPtrArray) {
    int32_t values[] = {7, 8, 9};
    PtrArrayOf<int32_t> p;
    EXPECT_EQ(p.top(), nullptr);
    for (int32_t& v : values) p.push(&v);
    EXPECT_EQ(*p.at(1), 8);
    EXPECT_EQ(*p.top(), 9);
    const PtrArray& untyped = p;
    EXPECT_EQ(untyped.count(), 3);
    EXPECT_EQ(untyped.get<int32_t>(0), &values[0]);
}

// Two bases, so that the second one sits past the start of the derived object.
struct Named {
    int32_t name = 1;
};
struct Sized {
    int32_t size = 2;
};
struct Both : Named, Sized {
    explicit Both(int32_t s) { size = s; }
};

// The parameter type forces a conversion when a list of Both is passed, and each pointer must be
// adjusted to its Sized part. Reusing the raw addresses would typically read name instead of size
// and give 1 + 1 + 1 = 3, not 60.
int32_t sumOfSizes(const PtrArrayOf<Sized>& list) {
    int32_t sum = 0;
    for (int32_t i = 0; i < list.count(); ++i) sum += list.at(i)->size;
    return sum;
}

TEST(PtrArray, TypedArrayOfADerivedKindPassesAsItsBaseKindPointerByPointer) {
    // These checks run at compile time, so an unwanted conversion stops the build instead of
    // failing a test.
    static_assert(std::is_convertible_v<PtrArrayOf<Both>, PtrArrayOf<Sized>>);
    static_assert(!std::is_convertible_v<PtrArrayOf<Sized>, PtrArrayOf<Both>>, "no downcast");
    static_assert(!std::is_convertible_v<PtrArray, PtrArrayOf<Sized>>, "an untyped list stays untyped");
    static_assert(!std::is_convertible_v<PtrArrayOf<Named>, PtrArrayOf<Sized>>, "no cast across");

    Both items[] = {Both(10), Both(20), Both(30)};
    PtrArrayOf<Both> both;
    for (Both& b : items) both.push(&b);
    EXPECT_EQ(sumOfSizes(both), 60);

    const PtrArrayOf<Sized> sized = both;
    ASSERT_EQ(sized.count(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(sized.at(i), static_cast<Sized*>(&items[i]));
    EXPECT_EQ(PtrArrayOf<Sized>(PtrArrayOf<Both>()).count(), 0);
}

std::vector<std::string> fields(const Array<String>& out) {
    std::vector<std::string> v;
    for (const String& s : out) v.emplace_back(s.view());
    return v;
}

TEST(String, Splitting) {
    struct Case {
        const char* text;
        bool blanks;
        std::vector<std::string> expected;
    } cases[] = {
        {"  a\tb  ", true, {"a", "b"}},
        {"", true, {}},
        {" \t\n", true, {}},
        {"a\rb c", true, {"a\rb", "c"}},
        {"a,,b", false, {"a", "", "b"}},
        {"", false, {""}},
        {"a,b,", false, {"a", "b", ""}},
        {"x;y,z", false, {"x", "y", "z"}},
    };
    // Splitting at blanks joins runs of them and never yields an empty field, and a carriage
    // return is not a blank there. Splitting at given characters keeps empty fields: "a,b," gives
    // three, and an empty text gives one.
    for (const Case& c : cases) {
        Array<String> out;
        // The leftover entry proves that a split replaces the contents of the output array instead
        // of adding to them.
        out.append(String("stale"));
        int32_t n = c.blanks ? String(c.text).splitBlanks(out) : String(c.text).splitAny(out, String(",;"));
        EXPECT_EQ(n, static_cast<int32_t>(c.expected.size())) << c.text;
        EXPECT_EQ(fields(out), c.expected) << c.text;
    }
}

TEST(String, NumberConversion) {
    struct Case {
        const char* text;
        double d;
        int32_t i;
    } cases[] = {
        {"12.5", 12.5, 12},     {"  -3.25e2xyz", -325.0, -3},
        {"+7", 7.0, 7},         {"abc", 0.0, 0},
        {"", 0.0, 0},           {".5", 0.5, 0},
        {"1e400", HUGE_VAL, 1}, {"99999999999", 99999999999.0, 2147483647},
        {"-1e-400", -0.0, -1},  {"\n\r 42 ", 42.0, 42},
    };
    for (const Case& c : cases) {
        String s(c.text);
        EXPECT_EQ(s.toDouble(), c.d) << c.text;
        EXPECT_EQ(s.toInt(), c.i) << c.text;
    }
    // Only the first 255 bytes are read.
    std::string longText(254, ' ');
    longText += "12";
    // The 254 blanks leave room for one more byte, so the 1 is read and the 2 is not.
    EXPECT_EQ(String(longText.c_str()).toInt(), 1);
}

TEST(String, CopySubstringEquality) {
    String s("hello");
    char buffer[8];
    std::memset(buffer, 'z', sizeof buffer);
    // The size includes the terminator: 1 leaves room for nothing else, and 4 copies three
    // characters. The filler shows that no byte beyond the size is written.
    s.copyTo(buffer, 1);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'z');
    s.copyTo(buffer, 4);
    EXPECT_STREQ(buffer, "hel");
    s.copyTo(buffer, 8);
    EXPECT_STREQ(buffer, "hello");

    String sub = s.substring(1, 3);
    EXPECT_EQ(sub.view(), "ell");
    EXPECT_EQ(sub.growStep(), 3);
    EXPECT_TRUE(sub.equals(String("ell")));
    EXPECT_FALSE(sub.equals(String("el")));
    // Both append calls return the index of the first character added: 5 after "hello", then 9
    // after "hello you".
    EXPECT_EQ(s.appendBytes(" you", 4), 5);
    EXPECT_EQ(s.appendChar('!'), 9);
    EXPECT_EQ(s.view(), "hello you!");
    EXPECT_EQ(String("x").growStep(), 128);
}

TEST(ChangeStamp, SkipsZeroOnWrap) {
    // The sum wraps to 0 and is moved on to 1, so a bumped stamp is never 0.
    EXPECT_EQ(bumpStamp(0xFFFFFFFFu), 1u);
    EXPECT_EQ(bumpStamp(0u), 1u);
    EXPECT_EQ(bumpStamp(41u), 42u);
    uint32_t stamps[2] = {5, 0xFFFFFFFFu};
    bumpPartStamp(stamps, 1);
    EXPECT_EQ(stamps[1], 1u);
    uint32_t flags = 0x0F;
    // Setting merges the mask, 0x0F with 0x30 giving 0x3F. Clearing removes only the mask's bits,
    // so taking 0x03 away leaves 0x3C.
    setFlagBits(flags, 0x30, true);
    EXPECT_EQ(flags, 0x3Fu);
    setFlagBits(flags, 0x03, false);
    EXPECT_EQ(flags, 0x3Cu);
}

} // namespace
} // namespace qx
