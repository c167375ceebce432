/*
 * Checks the small geometry and colour value types against results worked out by hand, with weight
 * on degenerate input: zero lengths, NaN, inverted ranges, collinear points and out-of-range
 * channels. Most expectations compare exactly, because the inputs give results a double or float
 * holds without rounding error; tolerant checks appear where they do not. The tests share no
 * state, so they can run in any order. The last one builds its table through pointers to local
 * records, which must outlive the table's use.
 */
#include "scene/math/Box2.h"
#include "scene/math/Box3.h"
#include "scene/math/ColorRGBA.h"
#include "scene/math/CornerTable.h"
#include "scene/math/Line2.h"
#include "scene/math/Plane.h"
#include "scene/math/Point2.h"
#include "scene/math/Range.h"
#include "scene/math/Vector3.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace qx {
namespace {

TEST(Vector3, ZeroLengthIsSafe) {
    EXPECT_EQ(Vector3(0, 0, 0).normalized(), Vector3(0, 0, 0));
    EXPECT_EQ(Point2(0, 0).normalized(), Point2(0, 0));
    double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN component makes the length 0 rather than NaN, so code that tests for a zero length
    // also catches bad coordinates.
    EXPECT_EQ(Vector3(nan, 0, 0).length(), 0.0);
    EXPECT_EQ(Point2(0, nan).length(), 0.0);
    EXPECT_EQ(Vector3(0, -4, 0).normalized(), Vector3(0, -1, 0));
}

TEST(Vector3, ArithmeticAndComponents) {
    Vector3 a(1, 2, 3), b(4, 5, 6);
    // Worked out: (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3).
    EXPECT_EQ(a.cross(b), Vector3(-3, 6, -3));
    EXPECT_EQ(Vector3(1, 0, 0).cross(Vector3(0, 1, 0)), Vector3(0, 0, 1)); // right-handed
    EXPECT_EQ(a.dot(b), 32.0);
    EXPECT_EQ(Vector3::distance(a, b), std::sqrt(27.0));
    Vector3 c = a;
    // The operator must return the updated vector; the next line checks that c itself changed too.
    EXPECT_EQ(c += b, Vector3(5, 7, 9));
    EXPECT_EQ(c, Vector3(5, 7, 9));
    EXPECT_EQ(a.component(0), 1);
    EXPECT_EQ(a.component(1), 2);
    EXPECT_EQ(a.component(7), 3); // every index past y is z
    // component() gives a reference, so it can be assigned through, and a negative index lands on
    // z just as 7 does.
    c.component(-1) = 42;
    EXPECT_EQ(c.z, 42);
    EXPECT_EQ(Vector3::fromPoint2(Point2(7, 8)), Vector3(7, 8, 0));

    Point2 p(2, 3);
    EXPECT_EQ(p.cross(Point2(4, 5)), -2.0);
    // A quarter turn counter-clockwise: (x, y) becomes (-y, x).
    EXPECT_EQ(p.perpendicular(), Point2(-3, 2));
    EXPECT_EQ(p *= 2, Point2(4, 6));
    EXPECT_EQ(Point2::distanceSquared(Point2(1, 1), Point2(4, 5)), 25.0);
}

TEST(Range, EmptyExtendIntersect) {
    Range r;
    EXPECT_TRUE(r.isEmpty());
    // An empty range is inverted, with its limits far past each other, so the first extend(5)
    // replaces both and leaves 5..5 without a special case.
    EXPECT_EQ(r.min, 1e20);
    EXPECT_EQ(r.max, -1e20);
    r.extend(5);
    EXPECT_EQ(r, Range(5, 5));
    EXPECT_TRUE(r.contains(5));
    EXPECT_FALSE(r.isEmpty());
    Range gap = Range(0, 1).intersect(Range(2, 3));
    // The intersection takes the larger min and the smaller max. For ranges that do not meet this
    // comes out inverted, 2..1, which is how emptiness is recognised.
    EXPECT_EQ(gap, Range(2, 1));
    EXPECT_TRUE(gap.isEmpty());
    EXPECT_EQ(Range(0, 2).intersect(Range(1, 3)), Range(1, 2));
    EXPECT_TRUE(Range(0, 2).contains(0) && Range(0, 2).contains(2) && !Range(0, 2).contains(2.0001));
}

TEST(Box3, UnorderedSetCornersAndCentre) {
    Box3 fresh;
    // The limits 1e20 and -1e20 average to 0, so a box that holds nothing still has a usable
    // centre.
    EXPECT_EQ(fresh.center(), Vector3(0, 0, 0));
    Box3 b;
    b.set(Vector3(1, 2, 3), Vector3(0, 0, 0));
    // set() takes its arguments as low and high without sorting them, so corners given the wrong
    // way round make an empty box.
    EXPECT_EQ(b.x, Range(1, 0));
    EXPECT_TRUE(b.x.isEmpty());

    Box3 box(Vector3(-1, -2, -3), Vector3(1, 2, 3));
    Vector3 c[8];
    box.corners(c);
    // The corner index is a bit mask: bit 0 picks the high x, bit 1 the high y and bit 2 the high
    // z. Corner 0 is therefore all low, and corner 7 all high.
    EXPECT_EQ(c[0], box.minCorner());
    EXPECT_EQ(c[7], box.maxCorner());
    EXPECT_EQ(c[1], Vector3(1, -2, -3));
    EXPECT_EQ(c[2], Vector3(-1, 2, -3));
    EXPECT_EQ(c[4], Vector3(-1, -2, 3));

    Box3 grown = box;
    grown.extendByBox(Box3()); // an empty box changes nothing
    EXPECT_EQ(grown.minCorner(), box.minCorner());
    EXPECT_EQ(grown.maxCorner(), box.maxCorner());
    grown.extendByBox(Box3(Vector3(0, 0, 0), Vector3(5, 1, 1)));
    // Only x grows: max(1, 5) = 5, while y and z keep their larger old limits 2 and 3.
    EXPECT_EQ(grown.maxCorner(), Vector3(5, 2, 3));
    grown.extend(Vector3(0, -9, 0));
    EXPECT_EQ(grown.minCorner(), Vector3(-1, -9, -3));

    Box2 b2(3, 4, 1, 2);
    // The four numbers are x, y of one corner, then x, y of the other, kept in the order given.
    EXPECT_EQ(b2.x, Range(3, 1));
    Box2 e;
    e.extend(Point2(1, 2));
    e.extend(-1, 5);
    EXPECT_EQ(e.x, Range(-1, 1));
    EXPECT_EQ(e.y, Range(2, 5));
}

TEST(Line2, NormalFormAndShortLines) {
    Line2 l(Point2(0, 0), Point2(10, 0));
    EXPECT_EQ(l.normal, Point2(0, 1)); // the left of travel is positive
    EXPECT_EQ(l.signedDistance(Point2(3, 2)), 2.0);
    EXPECT_TRUE(l.isOnPositiveSide(Point2(3, 0)));
    // The line itself belongs to the positive side, with no tolerance: 1e-9 below it is already
    // negative.
    EXPECT_FALSE(l.isOnPositiveSide(Point2(3, -1e-9)));
    // The point is projected onto the line, so its height 7 plays no part: 2.5 / 10 = 0.25.
    EXPECT_EQ(l.parameterOf(Point2(2.5, 7)), 0.25);
    EXPECT_EQ(l.pointAt(0.5), Point2(5, 0));
    Line2 up = l.offsetBy(3);
    EXPECT_EQ(up.origin, Point2(0, 3));
    EXPECT_EQ(up.signedDistance(Point2(0, 3)), 0.0);

    // A squared length of 1e-6 is not above the threshold: the normal falls back to (1, 0), measuring x.
    Line2 tiny(Point2(0, 0), Point2(0.001, 0));
    EXPECT_EQ(tiny.normal, Point2(1, 0));
    EXPECT_EQ(tiny.signedDistance(Point2(4, 9)), 4.0);
    // With equal end points there is no length to divide by, and the parameter is 0.
    EXPECT_EQ(Line2(Point2(1, 1), Point2(1, 1)).parameterOf(Point2(5, 5)), 0.0);
}

TEST(Line2, Crossings) {
    struct Case {
        Point2 a0, a1, b0, b1;
        int32_t crosses;
        double t;
    } cases[] = {
        {{0, 0}, {10, 0}, {5, -5}, {5, 5}, 1, 0.5},  // a plain cross
        {{0, 0}, {10, 0}, {10, 0}, {10, 5}, 1, 1.0}, // touching at this segment's end
        {{0, 0}, {10, 0}, {3, 0}, {3, 4}, 1, 0.3},   // the other segment starts on this one
        {{0, 0}, {10, 0}, {11, -1}, {11, 1}, 0, 0},  // beyond the end
        {{0, 0}, {10, 0}, {2, 1}, {8, 1}, 0, 0},     // parallel
        {{0, 0}, {10, 0}, {2, 0}, {8, 0}, 0, 0},     // collinear and overlapping
        {{0, 0}, {10, 0}, {5, 1}, {5, 4}, 0, 0},     // the other segment stops short
    };
    for (const Case& c : cases) {
        Line2 a(c.a0, c.a1), b(c.b0, c.b1);
        // Starts at a value no expected crossing has, so a crossing that forgets to write t is
        // noticed. For the cases without a crossing t is not checked.
        double t = -1;
        EXPECT_EQ(a.intersectSegments(b, &t), c.crosses) << c.b0.x << "," << c.b0.y;
        if (c.crosses) {
            EXPECT_DOUBLE_EQ(t, c.t);
        }
    }
    Point2 p;
    // Lines run on past their end points: y = x meets x = 4 at (4, 4), although the first pair of
    // points stops at (1, 1).
    EXPECT_EQ(Line2(Point2(0, 0), Point2(1, 1)).intersectLines(Line2(Point2(4, 0), Point2(4, 1)), p), 1);
    EXPECT_EQ(p, Point2(4, 4));
    EXPECT_EQ(Line2(Point2(0, 0), Point2(1, 0)).intersectLines(Line2(Point2(0, 1), Point2(1, 1)), p), 0);
}

TEST(Plane, ThreePointsAndNewell) {
    Plane pl;
    EXPECT_FALSE(pl.isValid());
    EXPECT_EQ(pl.fromPoints(Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(0, 1, 2)), 0);
    EXPECT_EQ(pl.normal, Vector3(0, 0, 1));
    // The plane equation is normal . p + offset = 0, so z = 2 facing up has offset -2, and (5, 5,
    // 5) lies 5 - 2 = 3 above it.
    EXPECT_EQ(pl.offset, -2.0);
    EXPECT_EQ(pl.distance(Vector3(5, 5, 5)), 3.0);
    // Collinear points span no plane. The failure also wipes the valid plane left by the call
    // before, offset included, so a caller cannot go on using the old one.
    EXPECT_EQ(pl.fromPoints(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2)), -1);
    EXPECT_FALSE(pl.isValid());
    EXPECT_EQ(pl.offset, 0.0);

    std::vector<Vector3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    EXPECT_EQ(pl.fromPolygon(square.data(), 4), 0);
    EXPECT_EQ(pl.normal, Vector3(0, 0, 1));
    EXPECT_EQ(pl.offset, 0.0);
    // Clockwise seen from +z, lifted to z = 3: the normal turns round and the offset is the mean.
    std::vector<Vector3> lifted = {{0, 0, 3}, {0, 1, 3}, {1, 1, 3}, {1, 0, 3}};
    EXPECT_EQ(pl.fromPolygon(lifted.data(), 4), 0);
    EXPECT_EQ(pl.normal, Vector3(0, 0, -1));
    EXPECT_EQ(pl.offset, 3.0);
    // A twisted quadrilateral: the plane passes through the mean of its corners, not through its first one.
    std::vector<Vector3> twisted = {{0, 0, 0.1}, {1, 0, -0.1}, {1, 1, 0.1}, {0, 1, -0.1}};
    EXPECT_EQ(pl.fromPolygon(twisted.data(), 4), 0);
    EXPECT_EQ(pl.normal, Vector3(0, 0, 1));
    EXPECT_NEAR(pl.offset, 0.0, 1e-15);
    // Fewer than three corners is an error, and again the earlier plane is not kept.
    EXPECT_EQ(pl.fromPolygon(square.data(), 2), -1);
    EXPECT_FALSE(pl.isValid());
    std::vector<Vector3> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    EXPECT_EQ(pl.fromPolygon(line.data(), 3), -1);
}

TEST(ColorRGBA, ByteAndWordConversions) {
    struct Case {
        float channel;
        uint8_t byte;
        uint16_t word;
    } cases[] = {
        {1.0f, 255, 65535}, {0.999f, 255, 65470}, {-0.1f, 0, 0}, {0.5f, 128, 32768},
        {0.0f, 0, 0},       {7.0f, 255, 65535},   {NAN, 0, 0},   {0.25f, 64, 16384},
    };
    // The expected values fit scaling by 256 and 65536, dropping the fraction and clamping: 0.999
    // * 65536 = 65470.46 gives 65470, whereas rounding 0.999 * 65535 would give 65469. Channels
    // below 0 and NaN become 0, and those above 1 become the maximum.
    for (const Case& c : cases) {
        ColorRGBA col(c.channel, c.channel, c.channel, c.channel);
        uint8_t rgba[4];
        uint16_t words[4];
        col.toBytesRGBA(rgba);
        col.toWordsRGBA(words);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(rgba[i], c.byte) << c.channel;
            EXPECT_EQ(words[i], c.word) << c.channel; // all four, alpha included
        }
    }
    uint8_t white[3] = {255, 255, 255};
    ColorRGBA w = ColorRGBA::fromBytes(white);
    EXPECT_EQ(w.r, 255 * 0.00392157f);
    // The byte factor is slightly more than 1 / 255, so full white reads as about 1.0000004; code
    // that needs channels of at most 1 must clamp.
    EXPECT_GT(w.r, 1.0f);
    EXPECT_EQ(w.a, 1.0f);
    uint16_t wwhite[3] = {65535, 0, 1};
    ColorRGBA ww = ColorRGBA::fromWords(wwhite);
    EXPECT_EQ(ww.r, 65535 * 1.5259e-5f);
    EXPECT_EQ(ww.a, 1.0f);

    // Every byte and word survives a trip through the colour.
    for (int v = 0; v < 256; ++v) {
        // Alpha runs against the colour channels, so a swap between them shows up.
        uint8_t in[4] = {uint8_t(v), uint8_t(v), uint8_t(v), uint8_t(255 - v)}, out[4];
        ColorRGBA::fromBytesRGBA(in).toBytesRGBA(out);
        for (int i = 0; i < 4; ++i) ASSERT_EQ(out[i], in[i]) << v;
    }
    // Steps of 7 keep this to 9363 rounds, and the three channels carry different values so that a
    // mixed-up order fails.
    for (int v = 0; v < 65536; v += 7) {
        uint16_t in[3] = {uint16_t(v), uint16_t(65535 - v), uint16_t(v / 2)}, out[3];
        ColorRGBA::fromWords(in).toWords(out);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(out[i], in[i]) << v;
    }
}

TEST(ColorRGBA, BlendUnder) {
    ColorRGBA src(0.2f, 0.4f, 0.6f, 1.0f);
    ColorRGBA opaque(1, 0, 0, 1);
    // What is already there stays on top: the result is dst + src * (1 - dst.a), so full cover
    // hides the source and zero cover lets it through whole.
    opaque.blendUnder(src);
    EXPECT_EQ(opaque, ColorRGBA(1, 0, 0, 1));
    ColorRGBA clear;
    clear.blendUnder(src);
    EXPECT_EQ(clear, src);
    ColorRGBA half(0.5f, 0, 0, 0.5f); // premultiplied red at half cover
    half.blendUnder(src);
    // Red is 0.5 + 0.2 * 0.5 = 0.6. The stored colour already includes its alpha and must not be
    // multiplied by it again.
    EXPECT_FLOAT_EQ(half.r, 0.6f);
    EXPECT_FLOAT_EQ(half.g, 0.2f);
    EXPECT_FLOAT_EQ(half.b, 0.3f);
    EXPECT_EQ(half.a, 1.0f);
    EXPECT_EQ(ColorRGBA(1, 2, 3, 4).multiplied(2, 0, 1, 0.5f), ColorRGBA(2, 0, 3, 2));
    EXPECT_EQ(ColorRGBA(1, 2, 3, 4).scaled(0.5f).added(ColorRGBA(1, 1, 1, 1)), ColorRGBA(1.5f, 2, 2.5f, 3));
}

struct Key : CornerTable::Record {
    explicit Key(int32_t k) : key(k) {}
    // The sign of the difference gives the order, so keys must lie close enough for it to fit in
    // int32_t. The cast requires every record in one table to be a Key.
    int32_t compare(const Record& other) const override { return key - static_cast<const Key&>(other).key; }
    int32_t key;
};

// Unique records come out in ascending order, and indexOf() maps an input position to its place
// among them: in 30, 10, 20, 10, 30 the first 30 maps to 2.
TEST(CornerTable, SharesOneIndexPerKey) {
    struct Case {
        std::vector<int32_t> keys;
        std::vector<int32_t> uniqueKeys, map;
    } cases[] = {
        {{}, {}, {}},
        {{4, 4, 4}, {4}, {0, 0, 0}},
        {{30, 10, 20, 10, 30}, {10, 20, 30}, {2, 0, 1, 0, 2}},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        std::vector<Key> recs;
        // The vector is filled completely before any address is taken, since growing it could move
        // the records and leave the lists with dangling pointers.
        for (int32_t k : c.keys) recs.emplace_back(k);
        PtrArrayOf<CornerTable::Record> list;
        PtrArrayOf<Key> keys;
        for (Key& r : recs) {
            list.push(&r);
            keys.push(&r);
        }
        // The same table from the list of records and from a list of keys.
        for (const CornerTable& t : {CornerTable(list), CornerTable(keys)}) {
            // A wrong count leaves the lambda here, before the loop below could index past the
            // expected keys.
            ASSERT_EQ(t.uniqueCount(), static_cast<int32_t>(c.uniqueKeys.size()));
            for (int32_t i = 0; i < t.uniqueCount(); ++i)
                EXPECT_EQ(static_cast<Key*>(t.unique(i))->key, c.uniqueKeys[static_cast<size_t>(i)]);
            for (size_t i = 0; i < c.map.size(); ++i) EXPECT_EQ(t.indexOf(static_cast<int32_t>(i)), c.map[i]);
        }
    });
}

} // namespace
} // namespace qx
