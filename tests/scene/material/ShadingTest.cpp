#include "scene/camera/LightX.h"
#include "scene/doc/SceneX.h"
#include "scene/material/ImageMap.h"
#include "scene/material/MaterialX.h"
#include "scene/ports/ShadeContext.h"
#include "tests/scene/material/MaterialTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qx {
namespace {

using test::kBlue;
using test::kRed;
using test::TinyImage;
using test::TinyImageCache;

void expectColour(const ColorRGBA& got, const ColorRGBA& want, float tolerance = 1e-6f) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
    EXPECT_NEAR(got.a, want.a, tolerance);
}

// The point at the origin facing +z, seen from (0, 0, 10).
ShadeContext facingUp() {
    ShadeContext c;
    c.eye = Vector3(0, 0, 10);
    c.position = Vector3(0, 0, 0);
    c.normal = Vector3(0, 0, 1);
    return c;
}

class Shading : public ::testing::Test {
protected:
    Shading() : material(new MaterialX(&scene, "mat")) {}

    // An ambient light, or a point light straight above the point: it lights the point fully (diffuse factor 1)
    // and, with the eye above too, its highlight has the full light colour.
    LightX* light(int32_t type, const ColorRGBA& colour, double intensity) {
        auto* l = new LightX(&scene, "light");
        l->setType(type);
        l->setColor(colour);
        l->setIntensity(intensity);
        l->transform().setTranslate(Vector3(0, 0, 10));
        return l;
    }
    ColorRGBA shade(ShadeContext c, bool premultiplied = true) {
        ColorRGBA out(-7, -7, -7, -7);
        material->shade(out, c, premultiplied);
        return out;
    }

    SceneX scene{"shading"};
    MaterialX* material;
    TinyImageCache cache;
};

TEST_F(Shading, LightsOpacityAndHighlights) {
    const ColorRGBA white(1, 1, 1, 1);
    struct Case {
        const char* what;
        int32_t type;
        ColorRGBA lightColour;
        double intensity;
        bool enabled;
        double transparency;
        ColorRGBA diffuse;
        bool premultiplied;
        ColorRGBA want;
    };
    const ColorRGBA grey9(0.9f, 0.9f, 0.9f, 1);
    const Case cases[] = {
        {"ambient light through the diffuse colour",
         LightX::kAmbient,
         white,
         1,
         true,
         0,
         grey9,
         true,
         {0.9f, 0.9f, 0.9f, 1}},
        {"disabled light", LightX::kAmbient, white, 1, false, 0, grey9, true, {0, 0, 0, 1}},
        // 0.9 halved to 0.45 by alpha 0.5, then the highlight 0.2 (strength) added to colour and alpha.
        {"clear surface under a point light",
         LightX::kPoint,
         white,
         1,
         true,
         0.5,
         grey9,
         true,
         {0.65f, 0.65f, 0.65f, 0.7f}},
        {"the same divided back by alpha",
         LightX::kPoint,
         white,
         1,
         true,
         0.5,
         grey9,
         false,
         {0.65f / 0.7f, 0.65f / 0.7f, 0.65f / 0.7f, 0.7f}},
        {"divided back at alpha 0.25",
         LightX::kAmbient,
         white,
         1,
         true,
         0.75,
         {0.8f, 0.8f, 0.8f, 1},
         false,
         {0.8f, 0.8f, 0.8f, 0.25f}},
        {"alpha 0 stays premultiplied", LightX::kAmbient, white, 1, true, 1, grey9, false, {0, 0, 0, 0}},
        {"clamped above, negatives kept",
         LightX::kAmbient,
         {2, -1, 0.5f, 1},
         1,
         true,
         0,
         grey9,
         true,
         {1, -0.9f, 0.45f, 1}},
        // A light colour that is not a number (damaged scene text) must not reach the picture as one.
        {"not a number comes out as 1",
         LightX::kAmbient,
         {std::nanf(""), 1, 1, 1},
         1,
         true,
         0,
         grey9,
         true,
         {1, 0.9f, 0.9f, 1}},
    };
    for (const Case& c : cases) {
        SceneX local("case");
        auto* m = new MaterialX(&local, "mat");
        m->setTransparency(c.transparency);
        m->setDiffuse(c.diffuse);
        auto* l = new LightX(&local, "light");
        l->setType(c.type);
        l->setColor(c.lightColour);
        l->setIntensity(c.intensity);
        l->transform().setTranslate(Vector3(0, 0, 10));
        l->TransformNode::setFlags(!c.enabled, TransformNode::kFlagDisabled);
        ShadeContext record = facingUp();
        ColorRGBA out;
        m->shade(out, record, c.premultiplied);
        SCOPED_TRACE(c.what);
        expectColour(out, c.want, 1e-5f);
    }
}

// An inverse-square light standing on the shaded point itself still gives a finite colour.
TEST_F(Shading, LightOnThePointStaysFinite) {
    LightX* l = light(LightX::kPoint, ColorRGBA(1, 1, 1, 1), 1);
    l->setFalloff(kFalloffInverseSquare);
    l->transform().setTranslate(Vector3(0, 0, 0));
    const ColorRGBA out = shade(facingUp());
    for (float c : {out.r, out.g, out.b, out.a}) EXPECT_TRUE(std::isfinite(c));
    EXPECT_EQ(out.a, 1.0f);
}

// With the ambient flag the ambient light adds the ambient colour, and the colour map does not enter that term.
TEST_F(Shading, AmbientFlagUsesTheAmbientColour) {
    cache.add("red.tga", TinyImage(1, 1, {kRed}));
    auto* map = new ImageMap(&scene, "colours");
    map->setImageFile("red.tga");
    material->setColorMap("colours");
    material->setFieldBits(MaterialX::kAmbient | MaterialX::kColorMap, true);
    light(LightX::kAmbient, ColorRGBA(0.5f, 1, 1, 1), 2);
    expectColour(shade(facingUp()), ColorRGBA(0.15f, 0.3f, 0.3f, 1));

    // Without it the colour map is the base colour.
    material->setFieldBits(MaterialX::kAmbient, false);
    expectColour(shade(facingUp()), ColorRGBA(1, 0, 0, 1));

    // And without the colour map's own bit the diffuse colour is: 0.9 times (1, 2, 2), held at 1.
    material->setFieldBits(MaterialX::kColorMap, false);
    expectColour(shade(facingUp()), ColorRGBA(0.9f, 1, 1, 1));
}

// A colour map whose alpha is below 1 is laid over the diffuse colour: diffuse (1 - a) + map a, on all four channels.
TEST_F(Shading, ColourMapAlphaBlendsOverTheDiffuseColour) {
    cache.add("halfred.tga", TinyImage(1, 1, {ColorRGBA(1, 0, 0, 0.5f)}, true));
    auto* map = new ImageMap(&scene, "colours");
    map->setImageFile("halfred.tga");
    material->setColorMap("colours");
    material->setFieldBits(MaterialX::kColorMap, true);
    light(LightX::kAmbient, ColorRGBA(1, 1, 1, 1), 1);
    expectColour(shade(facingUp()), ColorRGBA(0.95f, 0.45f, 0.45f, 1));
}

// A transparency map that is taken replaces the transparency flag: alpha = (1 - transparency) * map value.
TEST_F(Shading, TransparencyMapOverridesTheFlag) {
    cache.add("grey.tga", TinyImage(1, 1, {ColorRGBA(0.5f, 0.5f, 0.5f, 1)}));
    auto* map = new ImageMap(&scene, "holes");
    map->setImageFile("grey.tga");
    material->setTransparencyMap("holes");
    material->setFieldBits(0xff, false);
    material->setFieldBits(MaterialX::kDiffuse | MaterialX::kTransparencyMap, true);
    material->setTransparency(0.2);
    light(LightX::kAmbient, ColorRGBA(1, 1, 1, 1), 1);
    expectColour(shade(facingUp()), ColorRGBA(0.36f, 0.36f, 0.36f, 0.4f));

    map->setImageFile("missing.tga"); // not taken: back to the flag, which is clear
    expectColour(shade(facingUp()), ColorRGBA(0.9f, 0.9f, 0.9f, 1));

    map->setImageFile("grey.tga"); // the map without its bit is not used either
    material->setFieldBits(MaterialX::kTransparencyMap, false);
    expectColour(shade(facingUp()), ColorRGBA(0.9f, 0.9f, 0.9f, 1));
}

// The map's value also dims the highlights: 0.2 of white under a map of 0.5 adds 0.1 to each colour and to alpha.
TEST_F(Shading, TransparencyMapDimsTheHighlights) {
    cache.add("grey.tga", TinyImage(1, 1, {ColorRGBA(0.5f, 0.5f, 0.5f, 1)}));
    auto* map = new ImageMap(&scene, "holes");
    map->setImageFile("grey.tga");
    material->setTransparencyMap("holes");
    material->setTransparency(0);
    material->setFieldBits(0xff, false);
    material->setFieldBits(MaterialX::kSpecular | MaterialX::kTransparencyMap, true);
    light(LightX::kPoint, ColorRGBA(1, 1, 1, 1), 1);
    expectColour(shade(facingUp()), ColorRGBA(0.1f, 0.1f, 0.1f, 0.6f), 1e-5f);
}

// Brightness 0.25 and 0.75 side by side; the footprint [0.5, 1] reads 0.75 and the one moved back by its width
// reads 0.25, so with bump amount 1/3 the normal leans by 0.5 against u.
TEST_F(Shading, BumpMapBendsTheNormal) {
    cache.add("ramp.tga", TinyImage(2, 1, {ColorRGBA(0.25f, 0.25f, 0.25f, 1), ColorRGBA(0.75f, 0.75f, 0.75f, 1)}));
    auto* map = new ImageMap(&scene, "ramp");
    map->setImageFile("ramp.tga");
    material->setBumpMap("ramp");
    material->setBumpAmount(1.0 / 3.0);
    material->setFieldBits(MaterialX::kBumpMap, true);
    ShadeContext record = facingUp();
    record.uvMin = Vector3(0.5, 0, 0);
    record.uvMax = Vector3(1, 0, 0);
    record.tangentU = Vector3(1, 0, 0);
    record.tangentV = Vector3(0, 1, 0);
    ColorRGBA out;
    material->shade(out, record, true);
    EXPECT_NEAR(record.normal.x, -0.5 / std::sqrt(1.25), 1e-6);
    EXPECT_NEAR(record.normal.y, 0, 1e-6);
    EXPECT_NEAR(record.normal.z, 1 / std::sqrt(1.25), 1e-6);

    // The map without its bit bends nothing.
    material->setFieldBits(MaterialX::kBumpMap, false);
    record.normal = Vector3(0, 0, 1);
    material->shade(out, record, true);
    EXPECT_EQ(record.normal, Vector3(0, 0, 1));
}

// A direction whose place in a latitude-longitude image is (u, v).
Vector3 directionAt(double u, double v) {
    const double a = 2 * M_PI * u;
    const double y = -std::cos(M_PI * v);
    const double c = std::sqrt(1 - y * y);
    return Vector3(-std::sin(a) * c, y, -std::cos(a) * c);
}

// The eye at the origin sees each point along d, and each point faces back along d, so its mirror direction is d.
void lookAlong(ShadeContext& record, int32_t corner, const Vector3& d) {
    Vector3& p = corner < 0 ? record.position : record.cornerPositions[corner];
    Vector3& n = corner < 0 ? record.normal : record.cornerNormals[corner];
    p = d.scaled(-10);
    n = d;
}

// Corners at u 0.97 and 0.02 straddle the seam: the footprint is read as [0, 0.02] and [0.97, 1], weighted 2 : 3.
TEST_F(Shading, WrappedReflectionFootprintIsSampledInTwoPieces) {
    std::vector<ColorRGBA> pixels(101, kRed);
    for (size_t x = 51; x < pixels.size(); ++x) pixels[x] = kBlue;
    TinyImage& sky = cache.add("sky.tga", TinyImage(101, 1, pixels));
    auto* map = new ImageMap(&scene, "sky");
    map->setImageFile("sky.tga");
    material->setReflectionMap("sky");
    material->setReflectivity(1);
    material->setFieldBits(0xff, false);
    material->setFieldBits(MaterialX::kReflectionMap, true);

    ShadeContext record;
    record.eye = Vector3(0, 0, 0);
    const double corners[4][2] = {{0.97, 0.4}, {0.02, 0.4}, {0.97, 0.6}, {0.02, 0.6}};
    for (int32_t i = 0; i < 4; ++i) lookAlong(record, i, directionAt(corners[i][0], corners[i][1]));
    lookAlong(record, -1, directionAt(0, 0.5));
    expectColour(shade(record), ColorRGBA(0.4f, 0, 0.6f, 1), 1e-4f);
    ASSERT_EQ(sky.asked.size(), 2u);
    const double want[2][4] = {{0, 0, 2, 0}, {97, 0, 100, 0}};
    for (int32_t k = 0; k < 2; ++k)
        for (int32_t j = 0; j < 4; ++j) EXPECT_NEAR(sky.asked[size_t(k)][size_t(j)], want[k][j], 1e-3) << k << j;

    // A footprint inside the image is read in one piece, weighted by the reflectivity.
    sky.asked.clear();
    material->setReflectivity(0.5);
    const double inside[4][2] = {{0.1, 0.4}, {0.2, 0.4}, {0.1, 0.6}, {0.2, 0.6}};
    for (int32_t i = 0; i < 4; ++i) lookAlong(record, i, directionAt(inside[i][0], inside[i][1]));
    lookAlong(record, -1, directionAt(0.15, 0.5));
    expectColour(shade(record), ColorRGBA(0.5f, 0, 0, 1), 1e-4f);
    EXPECT_EQ(sky.asked.size(), 1u);

    // Without its bit the map is not looked at.
    sky.asked.clear();
    material->setFieldBits(MaterialX::kReflectionMap, false);
    expectColour(shade(record), ColorRGBA(0, 0, 0, 1));
    EXPECT_TRUE(sky.asked.empty());
}

// Corners from u 0.1 to 0.7 span more than half the image: the footprint is taken as one that wraps round the seam
// even though the point lies between them, and is read as [0, 0.1] and [0.7, 1], weighted 1 : 3.
TEST_F(Shading, ReflectionFootprintWiderThanHalfTheImageWraps) {
    std::vector<ColorRGBA> pixels(101, kRed);
    for (size_t x = 51; x < pixels.size(); ++x) pixels[x] = kBlue;
    TinyImage& sky = cache.add("sky.tga", TinyImage(101, 1, pixels));
    auto* map = new ImageMap(&scene, "sky");
    map->setImageFile("sky.tga");
    material->setReflectionMap("sky");
    material->setReflectivity(1);
    material->setFieldBits(0xff, false);
    material->setFieldBits(MaterialX::kReflectionMap, true);

    ShadeContext record;
    record.eye = Vector3(0, 0, 0);
    const double corners[4][2] = {{0.1, 0.4}, {0.7, 0.4}, {0.1, 0.6}, {0.7, 0.6}};
    for (int32_t i = 0; i < 4; ++i) lookAlong(record, i, directionAt(corners[i][0], corners[i][1]));
    lookAlong(record, -1, directionAt(0.4, 0.5));
    expectColour(shade(record), ColorRGBA(0.25f, 0, 0.75f, 1), 1e-4f);
    ASSERT_EQ(sky.asked.size(), 2u);
    const double want[2][4] = {{0, 0, 10, 0}, {70, 0, 100, 0}};
    for (int32_t k = 0; k < 2; ++k)
        for (int32_t j = 0; j < 4; ++j) EXPECT_NEAR(sky.asked[size_t(k)][size_t(j)], want[k][j], 1e-3) << k << j;
}

// A scaled environment transform lengthens the mirror direction beyond the sine's range; the result stays finite.
TEST_F(Shading, ScaledEnvironmentStaysFinite) {
    cache.add("sky.tga", TinyImage(3, 3, std::vector<ColorRGBA>(9, kBlue)));
    auto* map = new ImageMap(&scene, "sky");
    map->setImageFile("sky.tga");
    map->transform().setScale(Vector3(0.1, 0.1, 0.1));
    material->setReflectionMap("sky");
    material->setReflectivity(1);
    material->setFieldBits(MaterialX::kReflectionMap, true);
    ShadeContext record;
    for (int32_t i = 0; i < 4; ++i) lookAlong(record, i, directionAt(0.1 * i, 0.9));
    lookAlong(record, -1, directionAt(0.1, 0.95));
    ColorRGBA out = shade(record);
    for (float c : {out.r, out.g, out.b, out.a}) EXPECT_TRUE(std::isfinite(c));
}

} // namespace
} // namespace qx
