// Rectangles, points and the pointer array.
#include "kt/geometry/ktRect.h"
#include "kt/window/ktPtrArray.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// Checks the arithmetic of rectangles and points, and how the pointer array grows and shrinks.
// Each rectangle case applies one operation to a copy of its start value and compares all four
// edges, so an edge that should have stayed put is checked too. Further tests fix the rounding of
// centres, the inclusive far edges and the use of virtual accessors. The array tests follow
// capacity and order through adds and removals, including removals outside the range.
struct EdgeCase {
    const char* what;
    ktRect start;
    void (*apply)(ktRect&);
    int32_t left, top, right, bottom;
};

TEST(ktRectTest, LayoutOperationsTable) {
    // The last argument of the size operations is the anchor: 0 keeps the left or top edge, 1 the
    // right or bottom, 2 the centre. For 10 to 20 with a new width of 5, the centre is 15 and the
    // left edge 15 - 5 / 2 = 13, which puts the right edge at 18.
    const EdgeCase cases[] = {
        {"odd width about the centre gets the pixel on the right",
         {10, 0, 20, 0},
         [](ktRect& r) { r.setWidth(5, 2); },
         13,
         0,
         18,
         0},
        {"even width about the centre", {10, 0, 20, 0}, [](ktRect& r) { r.setWidth(4, 2); }, 13, 0, 17, 0},
        {"width keeping the left", {10, 0, 20, 0}, [](ktRect& r) { r.setWidth(3, 0); }, 10, 0, 13, 0},
        {"width keeping the right", {10, 0, 20, 0}, [](ktRect& r) { r.setWidth(3, 1); }, 17, 0, 20, 0},
        {"unknown anchor changes nothing", {10, 0, 20, 0}, [](ktRect& r) { r.setWidth(5, 3); }, 10, 0, 20, 0},
        {"odd height about the centre gets the pixel at the bottom",
         {0, 10, 0, 20},
         [](ktRect& r) { r.setHeight(5, 2); },
         0,
         13,
         0,
         18},
        {"height keeping the bottom", {0, 10, 0, 20}, [](ktRect& r) { r.setHeight(4, 1); }, 0, 16, 0, 20},
        {"grow width about the centre", {0, 0, 10, 10}, [](ktRect& r) { r.growWidth(2, 2); }, -1, 0, 11, 10},
        {"grow height keeping the top", {0, 0, 10, 10}, [](ktRect& r) { r.growHeight(-4, 0); }, 0, 0, 10, 6},
        {"inset", {0, 0, 10, 10}, [](ktRect& r) { r.inset(2, 3); }, 2, 3, 8, 7},
        {"move to", {5, 6, 15, 16}, [](ktRect& r) { r.moveTo(0, 1); }, 0, 1, 10, 11},
        {"move to the origin", {5, 6, 15, 16}, [](ktRect& r) { r.moveToOrigin(); }, 0, 0, 10, 10},
        {"move centre", {0, 0, 10, 6}, [](ktRect& r) { r.moveCenterTo(100, 50); }, 95, 47, 105, 53},
        {"x, y, width, height", {}, [](ktRect& r) { r.setXYWH(3, 4, 5, 6); }, 3, 4, 8, 10},
        {"negative width is kept, never normalised", {10, 0, 20, 0}, [](ktRect& r) { r.setWidth(-4, 0); }, 10, 0, 6, 0},
    };
    for (const EdgeCase& c : cases) {
        ktRect r = c.start;
        c.apply(r);
        EXPECT_EQ(r.left(), c.left) << c.what;
        EXPECT_EQ(r.top(), c.top) << c.what;
        EXPECT_EQ(r.right(), c.right) << c.what;
        EXPECT_EQ(r.bottom(), c.bottom) << c.what;
    }
}

TEST(ktRectTest, CentreTruncatesTowardZero) {
    // The results match left + width / 2 in integer division: -3 + 3 / 2 = -2 here, and 0 + -3 / 2
    // = -1 with the edges swapped. Halving the sum of the edges would give -1 for both.
    EXPECT_EQ(ktRect(-3, 0, 0, 0).centerX(), -2);
    EXPECT_EQ(ktRect(0, 0, -3, 0).centerX(), -1);
    EXPECT_EQ(ktRect(0, -3, 0, 0).centerY(), -2);
    EXPECT_EQ(ktRect(0, 0, 0, -3).centerY(), -1);
}

TEST(ktRectTest, ContainsBothFarEdges) {
    ktRect r(0, 0, 10, 20);
    // Both far edges belong to the rectangle, so a width of 10 takes in the 11 columns 0 to 10.
    EXPECT_TRUE(r.Contains(ktPoint(10, 20)));
    EXPECT_TRUE(r.Contains(ktPoint(0, 0)));
    EXPECT_FALSE(r.Contains(ktPoint(11, 5)));
    EXPECT_FALSE(r.Contains(ktPoint(5, -1)));
}

// Every composite operation goes through the virtual accessors.
class ShiftedRect : public ktRect {
public:
    using ktRect::ktRect;
    int32_t left() const override { return ktRect::left() + 100; }
};

TEST(ktRectTest, CompositeOperationsUseTheAccessors) {
    ShiftedRect r(0, 0, 200, 10);
    // With left() giving 100, the width is 200 - 100 and the centre 100 + 100 / 2 = 150. Code that
    // read the stored edge directly would give 200 and 100.
    EXPECT_EQ(r.width(), 100);
    EXPECT_EQ(r.centerX(), 150);
    win32::RECT out;
    r.toRECT(&out);
    EXPECT_EQ(out.left, 100);
}

TEST(ktPointTest, SetOffsetAndConversions) {
    ktPoint p;
    EXPECT_EQ(p.x(), 0);
    p.set(3, 4);
    p.offset(-5, 6);
    EXPECT_EQ(p.getX(), -2);
    EXPECT_EQ(p.getY(), 10);
    win32::POINT w;
    p.toPOINT(&w);
    EXPECT_EQ(w.x, -2);
    EXPECT_EQ(w.y, 10);
    p.fromPOINT({7, 8});
    EXPECT_EQ(p.x(), 7);
    EXPECT_EQ(p.y(), 8);
}

TEST(ktPtrArrayTest, GrowthDoublesTheIncrement) {
    ktPtrArray a(0, 10);
    int items[41];
    struct Step {
        int adds;
        int32_t capacity;
    };
    // The first add allocates 10; the 11th doubles the increment to 20 and allocates 20 * (11 / 20 + 1) = 20; the
    // 21st allocates 40 * (21 / 40 + 1) = 40.
    const Step steps[] = {{1, 10}, {10, 10}, {11, 20}, {20, 20}, {21, 40}, {40, 40}, {41, 80}};
    int added = 0;
    for (const Step& s : steps) {
        // The adds of a step are a running total: the second step adds nine more pointers, not
        // ten.
        while (added < s.adds) {
            EXPECT_EQ(a.add(&items[added]), added);
            ++added;
        }
        // The 41st add doubles the increment once more, to 80, and allocates 80 * (41 / 80 + 1) =
        // 80.
        EXPECT_EQ(a.capacity(), s.capacity) << s.adds << " adds";
    }
    // at() gives the address of the slot, hence the dereference. The pointers must have survived
    // every growth in their order.
    for (int i = 0; i < 41; ++i) EXPECT_EQ(*a.at(i), &items[i]);
}

TEST(ktPtrArrayTest, RemoveKeepsOrderAndCompactShrinks) {
    ktPtrArray a(4, 4);
    int items[5];
    for (int& i : items) a.add(&i);
    // Takes out two elements from index 1. The spare room stays until compact() cuts the capacity
    // to the count.
    a.removeAt(1, 2, false);
    ASSERT_EQ(a.count(), 3);
    EXPECT_EQ(*a.at(0), &items[0]);
    EXPECT_EQ(*a.at(1), &items[3]);
    EXPECT_EQ(*a.at(2), &items[4]);
    EXPECT_GT(a.capacity(), 3);
    a.compact();
    EXPECT_EQ(a.capacity(), 3);
    a.reserve(1); // below the count: nothing
    EXPECT_EQ(a.capacity(), 3);
}

TEST(ktPtrArrayTest, OutOfRangeRemovalsAndZeroIncrementAreHarmless) {
    ktPtrArray a(0, 0); // an increment of 0 would divide by zero when growing
    int x = 0;
    a.add(&x);
    a.add(&x);
    EXPECT_EQ(a.count(), 2);
    a.removeAt(5, 1, false);
    // Only one element is left from index 1 on, so the request for ten removes just that one.
    a.removeAt(1, 10, true);
    EXPECT_EQ(a.count(), 1);
    a.removeAt(-1, 1, false);
    EXPECT_EQ(a.count(), 1);
}

} // namespace
} // namespace qx
