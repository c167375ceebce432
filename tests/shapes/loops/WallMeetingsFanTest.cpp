// The margin-free count on a band fanned from one point (the ring above it welded onto one place): the walls are cones
// from that point, which meet elsewhere exactly where their bases on the ring below cross. The count finds every pair
// whose bases cross, however far round the point the ring has gone between them, and none where no two cross.
#include "shapes/loops/WallCrossings.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace qx {
namespace {

struct Polar {
    double degrees, radius;
};

// Two rings: every point of the first at the origin at height 0, the second the given points at height -1.
Array<Point2> fanOver(const std::vector<Polar>& base) {
    const auto n = static_cast<int32_t>(base.size());
    Array<Point2> rings(0, 2 * n);
    for (int32_t i = 0; i < n; ++i) rings.append(Point2(0, 0));
    for (const Polar& p : base) {
        const double a = p.degrees * M_PI / 180;
        rings.append(Point2(p.radius * std::cos(a), p.radius * std::sin(a)));
    }
    return rings;
}

struct FanCase {
    const char* name;
    std::vector<Polar> base;
    int64_t pairs;
};

TEST(WallMeetingsFan, ConesMeetExactlyWhereTheirBasesCross) {
    // A circle of 36 points: no two bases cross. Past a whole turn: from (0, 10) in to radius 5 at 40 degrees, round
    // at radius 5 to 360 degrees, and out to (400, 10); the first base and the one from 360 to 400 degrees cross, and
    // no other two do. Past a half turn and back: from 0 to 180 degrees at radius 10, back at radius 4 to 20 degrees,
    // then across to the start, crossing nothing.
    std::vector<Polar> circle, past{{0, 10}}, back;
    for (int32_t k = 0; k < 36; ++k) circle.push_back({10.0 * k, 10});
    for (int32_t k = 1; k <= 9; ++k) past.push_back({40.0 * k, 5});
    past.push_back({400, 10});
    for (int32_t k = 0; k <= 9; ++k) back.push_back({20.0 * k, 10});
    for (int32_t k = 9; k >= 1; --k) back.push_back({20.0 * k, 4});
    const FanCase cases[] = {{"circle", circle, 0}, {"past a whole turn", past, 1}, {"back", back, 0}};
    Array<double> heights(0, 2);
    heights.append(0);
    heights.append(-1);
    const Array<Point2> none;
    const Array<int32_t> noCounts;
    test::eachCase(cases, [&](const FanCase& c) {
        SCOPED_TRACE(c.name);
        const auto n = static_cast<int32_t>(c.base.size());
        const Array<Point2> rings = fanOver(c.base);
        EXPECT_EQ(meetingWallPairs(rings, heights, n, INT64_MAX, none, noCounts, 1e-9), c.pairs);
        EXPECT_EQ(meetingWallPairsSparingClear(rings, heights, n, INT64_MAX, none, noCounts, 1e-9), c.pairs);
    });
}

} // namespace
} // namespace qx
