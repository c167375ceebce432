// The margin-free count of walls on either side of one ring: the walls of the bands above and below a ring meet only
// in what they have at its height, an edge or a corner of the ring each, and a ring that runs back along itself or
// touches itself there makes them meet though no band folds. Pairs that have nothing there but corners both walls
// have never count; pairs whose parts share one corner count only where the parts lie along each other.
#include "shapes/loops/WallCrossings.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace qx {
namespace {

// Three rings of five points at heights 0, -1 and -2: a square, the middle ring as given, the square again.
Array<Point2> withMiddle(std::initializer_list<Point2> middle) {
    Array<Point2> all(0, 15);
    const Point2 square[] = {{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}};
    for (const Point2& p : square) all.append(p);
    for (const Point2& p : middle) all.append(p);
    for (const Point2& p : square) all.append(p);
    return all;
}

TEST(WallMeetingsAtRing, PartsAtTheRingCountAsTheyMeet) {
    Array<double> heights(0, 3);
    for (const double z : {0.0, -1.0, -2.0}) heights.append(z);
    const Array<Point2> none;
    const Array<int32_t> noCounts;
    struct Case {
        const char* what;
        Array<Point2> rings;
        int64_t pairs; // as the count gave them when the cases were written
    } cases[] = {
        // Every part of the middle ring meets its neighbours in the corners they share: nothing counts.
        {"clean", withMiddle({{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}}), 0},
        // An edge running straight back along the one before it: the two edges share a corner and lie along each
        // other beyond it.
        {"edge running back", withMiddle({{0, 0}, {10, 0}, {4, 0}, {10, 10}, {0, 10}}), 14},
        // A corner pulled onto an edge it does not end: the corner touches that edge.
        {"corner on an edge", withMiddle({{0, 0}, {10, 0}, {10, 5}, {5, 0}, {0, 10}}), 12},
        // Two edges that share no corner crossing each other.
        {"edges crossing", withMiddle({{0, 0}, {10, 0}, {10, 10}, {5, -2}, {0, 10}}), 10},
    };
    test::eachCase(cases, [&](const Case& c) {
        const int64_t pairs = meetingWallPairs(c.rings, heights, 5, 1000, none, noCounts, 1e-6);
        EXPECT_EQ(pairs, c.pairs) << c.what;
    });
}

// Corners standing exactly on a place made before them (a ring repeated at its height, a doubled corner) weld to that
// place as corners moved off it by less than the weld do: the count is the same either way, on rings whose walls meet
// and on rings whose walls do not.
TEST(WallMeetingsAtRing, CornersOnAPlaceWeldAsCornersBesideIt) {
    Array<double> heights(0, 4);
    for (const double z : {0.0, -1.0, -1.0, -2.0}) heights.append(z);
    const Array<Point2> none;
    const Array<int32_t> noCounts;
    // Four rings of five points: a square, the middle ring twice at one height (the second moved by off), the square.
    auto withRepeated = [](std::initializer_list<Point2> middle, Point2 off) {
        Array<Point2> all(0, 20);
        const Point2 square[] = {{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}};
        for (const Point2& p : square) all.append(p);
        for (const Point2& p : middle) all.append(p);
        for (const Point2& p : middle) all.append(p + off);
        for (const Point2& p : square) all.append(p);
        return all;
    };
    struct Case {
        const char* what;
        std::initializer_list<Point2> middle;
        Point2 off; // the second middle ring's and each doubled corner's move
        int64_t pairs;
    } cases[] = {
        {"ring repeated", {{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}}, {3e-7, -2e-7}, 0},
        {"doubled corner", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, {-4e-7, 5e-7}, 0},
        {"edge running back", {{0, 0}, {10, 0}, {4, 0}, {10, 10}, {0, 10}}, {2e-7, 2e-7}, 14},
        {"doubled corner running back", {{0, 0}, {10, 0}, {10, 0}, {4, 0}, {0, 10}}, {-3e-7, 1e-7}, 12},
    };
    test::eachCase(cases, [&](const Case& c) {
        const Array<Point2> exact = withRepeated(c.middle, {0, 0});
        Array<Point2> beside = withRepeated(c.middle, c.off);
        // The middle ring's doubled corners moved off the corner before them too.
        for (int32_t i = 6; i < 10; ++i)
            if (exact[i].x == exact[i - 1].x && exact[i].y == exact[i - 1].y) beside[i] = exact[i] + c.off;
        const int64_t pairs = meetingWallPairs(exact, heights, 5, 1000, none, noCounts, 1e-6);
        EXPECT_EQ(pairs, c.pairs) << c.what;
        EXPECT_EQ(meetingWallPairs(beside, heights, 5, 1000, none, noCounts, 1e-6), pairs) << c.what;
        EXPECT_EQ(meetingWallPairsSparingClear(exact, heights, 5, 1000, none, noCounts, 1e-6), pairs) << c.what;
    });
}

} // namespace
} // namespace qx
