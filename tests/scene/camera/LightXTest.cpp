/*
 * Exercises a light as text and as shading arithmetic. The text tests write a light through a
 * stream helper, drop the first line and feed the rest to a second light, so writer and reader
 * check each other. The shading tests place a light and a surface point so that one factor at a
 * time (falloff, cone, highlight or shadow) decides the result. Shadow tests lend the light a fake
 * map that records which cell was asked for. Spot and directional lights need updateDirection()
 * after a change of type or transform before their direction is used.
 */
#include "scene/camera/LightX.h"

#include "scene/doc/SceneX.h"
#include "scene/io/Serializable.h"
#include "tests/scene/doc/TextStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qx {
namespace {

using test::TextStream;

// Returns the whole record, its opening line included. Callers that read it back cut off
// everything up to the first line break, because readInto() starts inside the record.
std::string written(Serializable& object) {
    TextStream s;
    EXPECT_EQ(object.writeObject(s), 0);
    return s.text();
}

// Runs the command loop over the body of a record, up to its end line, and returns the loop's
// result: 0 for success, -1 when a line is refused. The reader's message is copied out on success
// too, so a caller can print it in an assertion.
int32_t readInto(Serializable& object, const std::string& text, std::string* message = nullptr) {
    TextStream in(text);
    const int32_t r = in.runCommandLoop(object);
    if (message != nullptr) *message = in.readerMessage();
    return r;
}

// The text after the camera lines.
std::string lightLines(const std::string& text) {
    // This is the last camera line as a light with default camera settings writes it. A test that
    // changes that setting can't use this helper, because the mark would not be found.
    const std::string mark = " scale-vertically 0\n\n";
    return text.substr(text.find(mark) + mark.size());
}

// A shadow map with an identity transform and a box from -1 to 1 on each axis, so a test can work
// out the expected cell by hand. It returns the same lit fraction for every cell.
class FakeShadowMap : public ShadowMap {
public:
    Matrix4 lightTransform() const override { return Matrix4::identity(); }
    void bounds(double out[6]) const override {
        const double b[6] = {-1, -1, -1, 1, 1, 1};
        for (int i = 0; i < 6; ++i) out[i] = b[i];
    }
    int32_t width() const override { return w; }
    double projectionScale() const override { return 1; }
    double shadowFactor(int32_t i, int32_t j, double depth) const override {
        lastI = i;
        lastJ = j;
        lastDepth = depth;
        return lit;
    }

    // Tests change this between lookups; a negative width stands for a map that holds no depths.
    int32_t w = 10;
    double lit = 0.25;
    // Mutable because the lookup is const. The value -1 means that no lookup has reached the map.
    mutable int32_t lastI = -1, lastJ = -1;
    mutable double lastDepth = 0;
};

TEST(LightX, DefaultText) {
    SceneX scene;
    LightX lamp(&scene, "lamp");
    const std::string text = written(lamp);
    EXPECT_NE(text.find(" mode TRANSFORM\n"), std::string::npos);
    EXPECT_NE(text.find(" distance 100.000000\n"), std::string::npos); // the camera record's own
    EXPECT_EQ(lightLines(text), " type POINT\n\n"
                                " distance 5000.000000\n\n"
                                " falloff NONE\n\n"
                                " color 1.000000 1.000000 1.000000 1.000000\n\n"
                                " intensity 1.000000\n\n"
                                " shadow 0\n\n"
                                " shadow-softness 6\n\n"
                                " shadow-darkness 0.800000\n\n"
                                " shadowmap-xres 512\n\n"
                                " shadowmap-yres 512\n\n"
                                "end LightX\n\n");
    EXPECT_STREQ(lamp.transform().rotationOrder(), "zyx");
}

TEST(LightX, AmbientLightWritesThreeLinesAndReadsTheCameraDistance) {
    SceneX scene;
    LightX amb(&scene, "amb");
    amb.setType(LightX::kAmbient);
    amb.setColor(ColorRGBA(0.5f, 0.25f, 0.125f, 1));
    const std::string text = written(amb);
    EXPECT_EQ(lightLines(text), " type AMBIENT\n\n"
                                " color 0.500000 0.250000 0.125000 1.000000\n\n"
                                " intensity 1.000000\n\n"
                                "end LightX\n\n");
    // A new light starts with distance 5000, yet ends at 100. The ambient record has no distance
    // line of its own, so the camera's "distance 100.000000" is the last one read and the light
    // takes it. For other types the light's own line comes later and wins, as the 750 in the next
    // test shows.
    LightX back(&scene, "back");
    std::string why;
    ASSERT_EQ(readInto(back, text.substr(text.find('\n') + 1), &why), 0) << why;
    EXPECT_EQ(back.type(), LightX::kAmbient);
    EXPECT_EQ(back.distance(), 100);
}

TEST(LightX, WriteReadWrite) {
    SceneX scene;
    LightX spot(&scene, "spot");
    spot.setType(LightX::kSpot);
    spot.setFalloff(kFalloffLinear);
    spot.setDistance(750);
    spot.setAngles(10, 25);
    spot.setColor(ColorRGBA(0.2f, 0.4f, 0.6f, 0.8f));
    spot.setIntensity(1.5);
    spot.setCastsShadow(true);
    spot.setShadowSoftness(3);
    spot.setShadowDarkness(0.5);
    spot.setShadowMapXRes(1024);
    spot.setShadowMapYRes(256);
    spot.transform().setTranslate(Vector3(1, 2, 3));
    const std::string first = written(spot);
    // The angles line belongs to spot lights; the default point light's text above has none.
    EXPECT_NE(first.find("\n angles 10.000000 25.000000\n"), std::string::npos);

    LightX back(&scene, "back");
    std::string why;
    ASSERT_EQ(readInto(back, first.substr(first.find('\n') + 1), &why), 0) << why;
    // Equal text proves that what was written survives reading. It can't show a value missing from
    // both texts, so distance and the shadow switch are also checked directly.
    EXPECT_EQ(written(back), first);
    EXPECT_EQ(back.distance(), 750);
    EXPECT_TRUE(back.castsShadow());
}

// Each row gives one line to a new lamp. A refused keyword ends the loop with -1 and leaves the
// type at point. Keywords match by case, so "SPOT" is accepted and "spot" is not.
TEST(LightX, KeywordValues) {
    struct Case {
        const char* line;
        int32_t result;
        int32_t type;
        bool shadow;
    } cases[] = {
        {"type DIRECTIONAL", 0, LightX::kDirectional, false},
        {"type SPOT", 0, LightX::kSpot, false},
        {"type spot", -1, LightX::kPoint, false},
        {"falloff SOMETIMES", -1, LightX::kPoint, false},
        {"shadow 1", 0, LightX::kPoint, true},
        {"shadow on", 0, LightX::kPoint, true},
        {"shadow 2", 0, LightX::kPoint, false}, // only exactly 1 turns shadows on
        {"shadow off", 0, LightX::kPoint, false},
    };
    for (const Case& c : cases) {
        SceneX scene;
        LightX lamp(&scene, "lamp");
        // Raises the bits worth 2 and 4. They must still be up after the shadow line has been
        // read, since the shadow switch shares the flag word with them.
        lamp.setFlags(6, 1); // other bits are left alone
        EXPECT_EQ(readInto(lamp, std::string(c.line) + "\nend LightX\n"), c.result) << c.line;
        EXPECT_EQ(lamp.type(), c.type) << c.line;
        EXPECT_EQ(lamp.castsShadow(), c.shadow) << c.line;
        EXPECT_EQ(lamp.flags() & 6, 6) << c.line;
    }
    SceneX scene;
    LightX lamp(&scene, "lamp");
    // Numbers outside the known types and falloffs leave the lamp a point light without falloff.
    lamp.setType(9);
    lamp.setFalloff(-1);
    EXPECT_EQ(lamp.type(), LightX::kPoint);
    EXPECT_EQ(lamp.falloff(), kFalloffNone);
}

TEST(LightX, SpotAngles) {
    SceneX scene;
    LightX lamp(&scene, "lamp");
    double inner = 0, outer = 0;
    lamp.angles(inner, outer);
    EXPECT_NEAR(inner, 15, 1e-6);
    EXPECT_NEAR(outer, 30, 1e-6);
    lamp.setAngles(40, 20); // an outer cone narrower than the inner one: a hard edge at 40 degrees
    EXPECT_EQ(lamp.cosOuter(), lamp.cosInner());
    EXPECT_NEAR(lamp.cosInner(), std::cos(40 * M_PI / 180), 1e-8);
    // Both angles are held to 90 degrees. The cosine of 120 degrees would be -0.5, but the lamp
    // reports 0 for the inner cone and the same for the outer.
    lamp.setAngles(120, 150);
    EXPECT_NEAR(lamp.cosInner(), 0, 1e-7);
    EXPECT_EQ(lamp.cosOuter(), lamp.cosInner());
}

TEST(LightX, DiffuseFactorByFalloffAndCone) {
    SceneX scene;
    LightX lamp(&scene, "lamp"); // at the origin, facing down -z
    const Vector3 up(0, 0, 1);
    struct Case {
        int32_t falloff;
        double d, expect;
    } cases[] = {
        {kFalloffNone, 1e6, 1.0},   {kFalloffLinear, 100, 0.0},    {kFalloffLinear, 50, 0.5},
        {kFalloffAbrupt, 100, 1.0}, {kFalloffAbrupt, 100.01, 0.0}, {kFalloffInverseSquare, 4, 1 / 16.0},
    };
    // The surface faces the light head on, so the result is the falloff alone. With distance 100,
    // linear gives 1 - 50/100 = 0.5 halfway, abrupt stays 1 up to and including 100, and inverse
    // square gives 1/(4*4) at 4 units.
    for (const Case& c : cases) {
        lamp.setFalloff(c.falloff);
        lamp.setDistance(100);
        EXPECT_NEAR(lamp.diffuseFactor(Vector3(0, 0, -c.d), up), c.expect, 1e-12) << c.falloff << " " << c.d;
    }
    lamp.setFalloff(kFalloffNone);
    EXPECT_EQ(lamp.diffuseFactor(Vector3(0, 0, -10), Vector3(0, 0, -1)), 0);         // facing away
    EXPECT_NEAR(lamp.diffuseFactor(Vector3(0, 0, -10), Vector3(0, 0, 3)), 3, 1e-12); // the normal is not normalised

    lamp.setType(LightX::kSpot);
    // Changing the type does not stand in for this call: the cone test needs the spot's axis taken
    // from its transform.
    lamp.updateDirection();
    struct Cone {
        double c, expect;
    } cone[] = {
        {1.0, 1.0},
        {lamp.cosInner(), 1.0},
        {(lamp.cosInner() + lamp.cosOuter()) / 2, 0.5},
        // A quarter of the way in cosine: smoothstep 3x^2 - 2x^3 of 0.25, not the linear 0.25.
        {lamp.cosOuter() + (lamp.cosInner() - lamp.cosOuter()) / 4, 0.15625},
        {lamp.cosOuter() - 1e-6, 0.0},
    };
    for (const Cone& k : cone) {
        // Places the point 10 units from the lamp, off its -z axis by the angle whose cosine is
        // k.c. The normal points straight back at the lamp, so the surface term is 1 and only the
        // cone factor is left.
        const Vector3 p(10 * std::sqrt(1 - k.c * k.c), 0, -10 * k.c);
        EXPECT_NEAR(lamp.diffuseFactor(p, p.scaled(-1).normalized()), k.expect, 1e-7) << k.c;
    }

    lamp.setType(LightX::kAmbient);
    EXPECT_EQ(lamp.diffuseFactor(Vector3(0, 0, -10), up), 0);
}

// The light is straight above the origin and the eye is at 45 degrees, so the half vector leans
// 22.5 degrees from the normal. With c = 0.924 and n = 10, f = 0.924 / (10 - 9.24 + 0.924), about
// 0.548, and each colour channel is scaled by it.
TEST(LightX, SchlickSpecular) {
    SceneX scene;
    LightX lamp(&scene, "lamp");
    lamp.transform().setTranslate(Vector3(0, 0, 10));
    lamp.setColor(ColorRGBA(1, 0.5f, 0.25f, 1));
    const double c = std::cos(22.5 * M_PI / 180); // halfway between straight up and 45 degrees
    const double n = 10;
    const double f = c / (n - n * c + c);
    // The normal has length 5 and the result is still f, so it is normalised here, unlike in
    // diffuseFactor().
    ColorRGBA s = lamp.specularColor(Vector3(10, 0, 10), Vector3(0, 0, 0), Vector3(0, 0, 5), n);
    EXPECT_NEAR(s.r, f, 1e-6);
    EXPECT_NEAR(s.g, f / 2, 1e-6);
    EXPECT_NEAR(s.b, f / 4, 1e-6);
    EXPECT_NEAR(s.a, f, 1e-6);
    // A surface turned away from the light gets no highlight, and alpha is cleared with the
    // colour.
    s = lamp.specularColor(Vector3(10, 0, 10), Vector3(0, 0, 0), Vector3(0, 0, -1), n);
    EXPECT_EQ(s, ColorRGBA());
    lamp.setFalloff(kFalloffAbrupt);
    // The light is 10 units away, so an abrupt limit of 5 cuts the highlight off altogether.
    lamp.setDistance(5);
    EXPECT_EQ(lamp.specularColor(Vector3(10, 0, 10), Vector3(0, 0, 0), Vector3(0, 0, 1), n), ColorRGBA());
}

// A lookup that hits the map returns 1 - (1 - lit) * darkness, with the default darkness 0.8: lit
// 0.25 gives 0.4 and lit 0.5 gives 0.6. For the points listed, the cell is 5 + 5 * x: 0.8 gives 9,
// and 0.5 gives 7.5, which is looked up as 8. A point off the map, or a map without depths, gives
// 0 without asking the map.
TEST(LightX, ShadowLookup) {
    SceneX scene;
    LightX lamp(&scene, "lamp");
    EXPECT_EQ(lamp.shadowFactor(Vector3(0, 0, -2)), 1); // no map
    FakeShadowMap map;
    lamp.setShadowMap(&map);
    struct Case {
        int32_t type;
        Vector3 p;
        int32_t width;
        double lit, expect;
        int32_t i, j;
    } cases[] = {
        {LightX::kPoint, Vector3(0, 0, -2), 10, 0.25, 1 - 0.75 * 0.8, 5, 5},
        {LightX::kPoint, Vector3(0.8, -0.4, -2), 10, 1.0, 1.0, 9, 3},
        {LightX::kPoint, Vector3(1, 0, -2), 10, 1.0, 0.0, -1, -1},       // column 10 is off the map
        {LightX::kPoint, Vector3(1e300, 0, -2), 10, 1.0, 0.0, -1, -1},   // far off, no overflow
        {LightX::kSpot, Vector3(0, 0, -2), -1, 1.0, 0.0, -1, -1},        // a map without depths
        {LightX::kDirectional, Vector3(0.5, -1, 0), 10, 0.5, 0.6, 8, 0}, // orthographic
    };
    for (const Case& c : cases) {
        lamp.setType(c.type);
        map.w = c.width;
        map.lit = c.lit;
        // Cleared for each row, so that a row expecting no lookup can't pass or fail on the cell
        // left by the row before.
        map.lastI = map.lastJ = -1;
        lamp.setShadowMap(&map); // lent again: the light reads the map's placement when it is lent
        EXPECT_NEAR(lamp.shadowFactor(c.p), c.expect, 1e-12) << c.type << " " << c.p.x;
        EXPECT_EQ(map.lastI, c.i);
        EXPECT_EQ(map.lastJ, c.j);
    }
    // The last row is the directional one, whose point has z 0.
    EXPECT_EQ(map.lastDepth, 0);

    // The map is borrowed, so neither a copy nor an assignment carries it over, while values such
    // as the type do follow. Assignment also drops a map the target already had.
    LightX copy(&scene, "copy", lamp);
    EXPECT_EQ(copy.shadowMap(), nullptr);
    EXPECT_EQ(copy.type(), LightX::kDirectional);
    LightX assigned(&scene, "assigned");
    assigned.setShadowMap(&map);
    assigned = lamp;
    EXPECT_EQ(assigned.shadowMap(), nullptr);
}

TEST(LightX, DirectionFollowsTheLocalZAxis) {
    SceneX scene;
    LightX lamp(&scene, "lamp");
    // The last argument, (1, 0, 0), becomes the local z axis and is what the direction must
    // follow; the (4, 5, 6) must not show in it.
    lamp.transform().setMatrix(
        Matrix4::fromAxes(Vector3(4, 5, 6), Vector3(0, 0, -1), Vector3(0, 1, 0), Vector3(1, 0, 0)));
    lamp.updateDirection(); // a point light keeps what it had
    EXPECT_EQ(lamp.direction(), Vector3(0, 0, 1));
    lamp.setType(LightX::kDirectional);
    lamp.updateDirection();
    EXPECT_NEAR(lamp.direction().x, 1, 1e-12);
    EXPECT_NEAR(lamp.direction().y, 0, 1e-12);
    EXPECT_NEAR(lamp.direction().z, 0, 1e-12);
    // A directional light lights what faces back along its axis.
    EXPECT_NEAR(lamp.diffuseFactor(Vector3(-100, 0, 0), Vector3(1, 0, 0)), 1, 1e-12);
}

} // namespace
} // namespace qx
