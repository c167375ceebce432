// The wall-crossing count gives, on rings the bevel sweep really made, the number of crossing pairs it gave when they
// were recorded: clear walls, folded bands and walls running through other loops' walls, with and without a limit.
#include "shapes/loops/WallCrossings.h"
#include "tests/support/EachCase.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qx {
namespace {

struct Walls {
    int32_t n = 0;
    int64_t limit = 0, pairs = 0;
    Array<double> heights{0, 20};
    Array<Point2> rings{0, 20}, mateRings{0, 20};
    Array<int32_t> mateCounts{0, 4};
};

double bitsToDouble(const std::string& hex) {
    const uint64_t bits = std::stoull(hex, nullptr, 16);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The recorded runs (tests/shapes/loops/data/SOURCES.md tells the format); an unreadable file gives none.
std::vector<Walls> readWalls(const std::string& path) {
    std::ifstream in(path);
    std::vector<Walls> all;
    std::string word;
    Array<Point2>* into = nullptr;
    while (in >> word) {
        if (word[0] == '#') {
            std::getline(in, word);
        } else if (word == "walls") {
            Walls w;
            int32_t m = 0, mates = 0;
            in >> w.n >> m >> w.limit >> w.pairs >> mates;
            all.push_back(std::move(w));
            into = &all.back().rings;
        } else if (word == "mate") {
            int32_t k = 0;
            in >> k;
            all.back().mateCounts.append(k);
            into = &all.back().mateRings;
        } else if (word == "heights" || word == "ring") {
            // The numbers run to the end of the line.
            std::string line, x, y;
            std::getline(in, line);
            std::istringstream numbers(line);
            if (word == "heights") {
                while (numbers >> x) all.back().heights.append(bitsToDouble(x));
            } else {
                while (numbers >> x >> y) into->append(Point2(bitsToDouble(x), bitsToDouble(y)));
            }
        }
    }
    return all;
}

TEST(WallCrossings, RecordedRingsGiveTheirRecordedCounts) {
    const std::vector<Walls> cases =
        readWalls(std::string(QX_TEST_DATA) + "/../shapes/loops/data/wall-crossing-rings.txt");
    ASSERT_EQ(cases.size(), 25u);
    test::eachCase(cases, [](const Walls& c) {
        ASSERT_EQ(c.rings.count(), c.n * c.heights.count());
        const bool mates = c.mateCounts.count() > 0;
        auto count = [&](int64_t limit) {
            return mates ? crossingWallPairs(c.rings, c.heights, c.n, limit, c.mateRings, c.mateCounts)
                         : crossingWallPairs(c.rings, c.heights, c.n, limit);
        };
        EXPECT_EQ(count(c.limit), c.pairs);
        // The first crossing settles a count limited to one.
        EXPECT_EQ(count(1), c.pairs > 0 ? 1 : 0);
    });
}

// The same walls from rings that start at another of their points: the triangles are the same, their places along
// each band's strip (and where the strip closes) move round.
TEST(WallCrossings, RecordedRingsGiveTheirCountsFromAnyStartingPoint) {
    const std::vector<Walls> cases =
        readWalls(std::string(QX_TEST_DATA) + "/../shapes/loops/data/wall-crossing-rings.txt");
    ASSERT_EQ(cases.size(), 25u);
    test::eachCase(cases, [](const Walls& c) {
        const int32_t m = c.heights.count();
        for (const int32_t shift : {1, c.n / 2, c.n - 1}) {
            Array<Point2> turned(c.rings.count(), 20);
            for (int32_t j = 0; j < m; ++j)
                for (int32_t i = 0; i < c.n; ++i) turned.append(c.rings[j * c.n + (i + shift) % c.n]);
            const int64_t pairs = c.mateCounts.count() > 0
                                      ? crossingWallPairs(turned, c.heights, c.n, c.limit, c.mateRings, c.mateCounts)
                                      : crossingWallPairs(turned, c.heights, c.n, c.limit);
            EXPECT_EQ(pairs, c.pairs) << "starting " << shift << " points on";
        }
    });
}

} // namespace
} // namespace qx
