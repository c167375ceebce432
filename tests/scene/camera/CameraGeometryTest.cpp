/*
 * Checks the camera and light formulas as plain functions of numbers, with no scene or camera
 * object. Tables cover the ordinary values together with the limits, such as an empty viewer, a
 * zero reach or a huge under-scan.
 */
#include "scene/camera/CameraGeometry.h"
#include "scene/camera/LightMath.h"

#include <gtest/gtest.h>

#include "scene/math/Matrix4.h"

#include <cmath>

namespace qx {
namespace {

// Rects list left, right, then the vertical pair. For 400x200 at aspect 1 the frame is 200 wide,
// leaving 100 on each side: left is 100 and right is 400 - 100 - 1 = 299. Under-scan 0.1 then
// moves the sides in by 20 and the other edges by 10. At 1e300 the inset stops at 1073741823, half
// the largest int32_t, instead of overflowing.
TEST(CameraGeometry, FrameRectTable) {
    struct Case {
        int32_t w, h;
        double aspect, underScan;
        ViewRect expect;
    } cases[] = {
        {400, 200, 1.0, 0.0, {100, 299, 0, 200}},
        {200, 400, 1.0, 0.0, {0, 200, 100, 299}},
        {300, 200, 1.5, 0.0, {0, 0, 0, 0}}, // the frame fills the viewer
        {300, 200, 1.5, 0.1, {0, 0, 0, 0}}, // and under-scan does not apply then
        {400, 200, 1.0, 0.1, {120, 279, 10, 190}},
        {401, 200, 1.0, 0.0, {100, 300, 0, 200}}, // odd leftover width: integer halves
        {0, 200, 1.0, 0.0, {0, 0, 0, 0}},         // no viewer area
        {400, 0, 1.0, 0.0, {0, 0, 0, 0}},
        {400, 200, 0.0, 0.0, {0, 0, 0, 0}}, // no frame aspect
        {400, 200, 1.0, 1e300, {100 + 1073741823, 299 - 1073741823, 1073741823, 200 - 1073741823}},
    };
    for (const Case& c : cases) {
        ViewRect got = frameRectIn({0, c.w, 0, c.h}, c.aspect, c.underScan);
        EXPECT_EQ(got, c.expect) << c.w << "x" << c.h << " aspect " << c.aspect << " under-scan " << c.underScan;
    }
}

TEST(CameraGeometry, FieldOfViewAndLens) {
    double fov = fieldOfViewOf(50.0, 35.0);
    EXPECT_NEAR(fov, 2.0 * std::atan(0.35) * 180.0 / M_PI, 1e-5);
    EXPECT_NEAR(fov, 38.58, 0.005);
    EXPECT_NEAR(lensForFieldOfView(35.0, fov), 50.0, 1e-9);
    // Half the aperture over the tangent of half the angle: 18 / tan(45 degrees) = 18.
    EXPECT_NEAR(lensForFieldOfView(36.0, 90.0), 18.0, 1e-5);
}

// Intensity is 2 and reach 100. Linear falloff at 50 gives 2 * (1 - 50 / 100) = 1; inverse square
// at 2 gives 2 / 4 = 0.5, ignores the reach, and at distance 0 returns the full intensity.
TEST(LightMath, Attenuation) {
    struct Case {
        int32_t falloff;
        double d, expect;
    } cases[] = {
        {kFalloffNone, 1e9, 2.0},          {kFalloffAbrupt, 100.0, 2.0},       {kFalloffAbrupt, 100.0001, 0.0},
        {kFalloffLinear, 100.0, 0.0},      {kFalloffLinear, 50.0, 1.0},        {kFalloffLinear, 150.0, 0.0},
        {kFalloffInverseSquare, 2.0, 0.5}, {kFalloffInverseSquare, 1e4, 2e-8}, {kFalloffInverseSquare, 0.0, 2.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(attenuatedIntensity(c.falloff, 2.0, c.d, 100.0), c.expect) << c.falloff << " at " << c.d;
    }
    EXPECT_EQ(attenuatedIntensity(kFalloffLinear, 2.0, 0.0, 0.0), 0.0); // no reach, no NaN
}

TEST(LightMath, SpotConeAndSchlick) {
    const double in = std::cos(15.0 * Matrix4::kDegToRad), out = std::cos(30.0 * Matrix4::kDegToRad);
    EXPECT_EQ(spotConeFactor(in, in, out), 1.0);
    EXPECT_EQ(spotConeFactor(1.0, in, out), 1.0);
    // Midway is measured between the cosines, not the angles; smoothstep of 0.5 is 0.5.
    EXPECT_DOUBLE_EQ(spotConeFactor((in + out) / 2.0, in, out), 0.5);
    EXPECT_EQ(spotConeFactor(out - 1e-9, in, out), 0.0);
    EXPECT_EQ(spotConeFactor(out, in, out), 0.0);  // smoothstep of 0
    EXPECT_EQ(spotConeFactor(0.5, 0.5, 0.5), 1.0); // a hard edge when both cones coincide

    EXPECT_DOUBLE_EQ(schlickPower(1.0, 20.0), 1.0);
    EXPECT_DOUBLE_EQ(schlickPower(0.5, 1.0), 0.5);
    EXPECT_DOUBLE_EQ(schlickPower(0.9, 10.0), 0.9 / (10.0 - 9.0 + 0.9));
}

} // namespace
} // namespace qx
