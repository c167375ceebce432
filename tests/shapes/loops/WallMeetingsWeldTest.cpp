// The margin-free count welds corners nearer than the weld into one however many places a loop makes: a ring repeated
// at its height and moved by less than the weld gives the count the ring repeated exactly gives, on loops of a few
// points and on loops of thousands.
#include "shapes/loops/WallCrossings.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace qx {
namespace {

// Four rings of n points round a circle of radius 10 at heights 0, -1, -1 and -2: the second ring narrowed by a
// fifth, the third the second turned by an angle and moved by (dx, dy), the fourth the first. Turned, each edge of the
// third ring crosses the second's: a corner of it not welded onto the second's makes walls that meet.
Array<Point2> ringsOf(int32_t n, double angle, double dx, double dy) {
    Array<Point2> all(0, 4 * n);
    for (int32_t j = 0; j < 4; ++j)
        for (int32_t i = 0; i < n; ++i) {
            const double turn = 2 * M_PI * i / n + (j == 2 ? angle : 0), radius = j == 0 || j == 3 ? 10 : 8;
            const double x = radius * std::cos(turn), y = radius * std::sin(turn);
            all.append(j == 2 ? Point2(x + dx, y + dy) : Point2(x, y));
        }
    return all;
}

TEST(WallMeetingsWeld, RingsMovedByLessThanTheWeldCountAsRingsRepeated) {
    Array<double> heights(0, 4);
    for (const double z : {0.0, -1.0, -1.0, -2.0}) heights.append(z);
    const Array<Point2> none;
    const Array<int32_t> noCounts;
    const double weld = 1e-6;
    const int32_t sizes[] = {5, 300, 3000};
    test::eachCase(sizes, [&](int32_t n) {
        SCOPED_TRACE(n);
        const int64_t repeated = meetingWallPairs(ringsOf(n, 0, 0, 0), heights, n, INT64_MAX, none, noCounts, weld);
        EXPECT_EQ(repeated, 0);
        // Each corner moved by less than the weld on either axis (the ring's radius is 8).
        for (const double d : {0.3 * weld, -0.7 * weld}) {
            const double angle = d / 8;
            EXPECT_EQ(meetingWallPairs(ringsOf(n, angle, 0, 0), heights, n, INT64_MAX, none, noCounts, weld), repeated);
            EXPECT_EQ(meetingWallPairs(ringsOf(n, 0, d, 0), heights, n, INT64_MAX, none, noCounts, weld), repeated);
            EXPECT_EQ(meetingWallPairsSparingClear(ringsOf(n, angle / 2, d / 2, 0), heights, n, INT64_MAX, none,
                                                   noCounts, weld),
                      repeated);
        }
    });
}

} // namespace
} // namespace qx
