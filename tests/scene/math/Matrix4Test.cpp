#include "scene/math/Matrix4.h"

#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qx {
namespace {

void expectNear(const Vector3& got, const Vector3& want, double tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

void expectNear(const Matrix4& got, const Matrix4& want, double tol) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(got.m[i][j], want.m[i][j], tol) << i << "," << j;
}

Matrix4 fromRows(std::initializer_list<double> v) {
    Matrix4 r;
    auto it = v.begin();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = *it++;
    return r;
}

TEST(Matrix4, EulerRotationTurnsPointsAsStated) {
    struct Case {
        double x, y, z;
        const char* order;
        Vector3 in, out;
    } cases[] = {
        {90, 0, 0, "xyz", {0, 1, 0}, {0, 0, 1}},
        {0, 0, 90, "xyz", {1, 0, 0}, {0, 1, 0}},
        {0, 90, 0, nullptr, {0, 0, 1}, {1, 0, 0}},
        // "xyz" turns about z first, then x: (1,0,0) -> (0,1,0) -> (0,0,1); "zyx" turns about x first.
        {90, 0, 90, "xyz", {1, 0, 0}, {0, 0, 1}},
        {90, 0, 90, "zyx", {1, 0, 0}, {0, 1, 0}},
        {90, 90, 90, "", {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        Matrix4 M = Matrix4::eulerRotation(c.x, c.y, c.z, c.order);
        // The degree factor is not exact pi / 180, so cos 90 is about -2.3e-8 rather than 0.
        expectNear(Matrix4::transformPoint(M, c.in), c.out, 1e-7);
    }
    EXPECT_NE(Matrix4::eulerRotation(0, 0, 90).m[0][0], 0.0);
    EXPECT_EQ(Matrix4::eulerRotation(30, 40, 50, "XYZ"), Matrix4::eulerRotation(30, 40, 50, "xyz"));
    // Read from the end: z is applied, then '-' stops the work before x.
    EXPECT_EQ(Matrix4::eulerRotation(30, 40, 50, "x-z"), Matrix4::eulerRotation(0, 0, 50, "z"));
}

TEST(Matrix4, AxisAngleAndBuilders) {
    EXPECT_EQ(Matrix4::axisAngle(Vector3(0, 0, 9e-6)), Matrix4());
    Matrix4 q = Matrix4::axisAngle(Vector3(0, 0, M_PI / 2));
    expectNear(Matrix4::transformPoint(q, Vector3(1, 0, 0)), Vector3(0, 1, 0), 1e-12);
    Matrix4 d = Matrix4::axisAngle(Vector3(1, 1, 1).normalized().scaled(2 * M_PI / 3)); // cycles the axes
    expectNear(Matrix4::transformPoint(d, Vector3(1, 0, 0)), Vector3(0, 1, 0), 1e-12);

    Matrix4 t = Matrix4::translationMatrix(1, 2, 3);
    EXPECT_EQ(t.translation(), Vector3(1, 2, 3));
    EXPECT_EQ(t.row(3), Vector3(0, 0, 0));
    EXPECT_EQ(t.row(-1), Vector3(0, 0, 0));
    // multiply(a, b) applies a first: scale then move.
    Matrix4 sm = Matrix4::multiply(Matrix4::scaling(2, 3, 4), t);
    EXPECT_EQ(Matrix4::transformPoint(sm, Vector3(1, 1, 1)), Vector3(3, 5, 7));
    Matrix4 f = Matrix4::fromAxes(Vector3(7, 8, 9), Vector3(0, 1, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1));
    EXPECT_EQ(Matrix4::transformPoint(f, Vector3(1, 0, 0)), Vector3(7, 9, 9));
    EXPECT_EQ(Matrix4::rotateVector(f, Vector3(1, 0, 0)), Vector3(0, -1, 0));
    // Reading the transpose by columns is reading the matrix by rows, translation included.
    EXPECT_EQ(Matrix4::transformPointColumns(f.transpose(), Vector3(1, 0, 0)), Vector3(7, 9, 9));
    EXPECT_EQ(Matrix4::distance3x3(Matrix4::scaling(2, 1, 1), Matrix4::scaling(1, 1, 3)), 5.0);
}

TEST(Matrix4, GaussJordanInverse) {
    // The first diagonal element is 0: a row swap is needed.
    Matrix4 swap = fromRows({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1});
    Matrix4 inv = swap;
    ASSERT_EQ(inv.invert(), 0);
    expectNear(Matrix4::multiply(swap, inv), Matrix4(), 1e-15);

    Matrix4 general =
        Matrix4::multiply(Matrix4::multiply(Matrix4::eulerRotation(10, 20, 30), Matrix4::scaling(2, 0.5, 3)),
                          Matrix4::translationMatrix(4, -5, 6));
    expectNear(Matrix4::multiply(general, general.inverse()), Matrix4(), 1e-12);

    Matrix4 singular = fromRows({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 5, 6, 1}); // column 1 is zero
    Matrix4 copy = singular;
    EXPECT_EQ(copy.invert(), -1);
    EXPECT_EQ(copy, singular);
    EXPECT_EQ(singular.inverse(), singular);
}

TEST(Matrix4, FitEulerSearch) {
    Matrix4 M = Matrix4::eulerRotation(10, 20, 30);
    double x = 0, y = 0, z = 0;
    Matrix4::fitEuler(M, x, y, z);
    EXPECT_LT(Matrix4::distance3x3(Matrix4::eulerRotation(x, y, z), M), 0.001);
    // The search stops at a coarse fit, not at the angles that built the matrix.
    EXPECT_NEAR(x, 9.42, 0.01);
    EXPECT_NEAR(y, 20.42, 0.01);
    EXPECT_NEAR(z, 29.85, 0.01);

    x = 10, y = 20, z = 30;
    Matrix4::fitEuler(M, x, y, z);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(z, 30);

    Matrix4 zyx = Matrix4::eulerRotation(-40, 15, 120, "zyx");
    x = y = z = 0;
    Matrix4::fitEuler(zyx, x, y, z, "zyx");
    EXPECT_LT(Matrix4::distance3x3(Matrix4::eulerRotation(x, y, z, "zyx"), zyx), 0.001);

    Matrix4 broken = M;
    broken.m[1][1] = NAN;
    x = 1, y = 2, z = 3;
    Matrix4::fitEuler(broken, x, y, z); // ends instead of searching forever
    EXPECT_EQ(x, 1);
}

// Searches whose best neighbour stays one step along an axis for a long way: down a valley across the axes, or with
// an angle too large for any step to change. Step by step they took millions of iterations (seconds, and minutes
// under the sanitizers); they must end at a fit just as good.
TEST(Matrix4, FitEulerCrawlsDownAValleyInFewIterations) {
    struct Case {
        Matrix4 target;
        Vector3 start;
        const char* order;
        Vector3 want; // the angles the step-by-step search reached, when the test pins them
        double maxError;
    };
    const Case cases[] = {
        // A camera's rotate of 6.7e38 degrees read from scene text: no step moves x, so the other two crawl from 0
        // to 180, where the step-by-step search also ended.
        {Matrix4(), Vector3(6.6666666666666665e+38, 6.6666666666666666e-06, 0), "zyx",
         Vector3(6.6666666666666665e+38, 180, 180), 0.8},
        {Matrix4::eulerRotation(-96, -94, 92), Vector3(21, 171, -177), "xyz", Vector3(NAN, NAN, NAN), 0.001},
    };
    qx::test::eachCase(cases, [](const Case& c) {
        double x = c.start.x, y = c.start.y, z = c.start.z;
        Matrix4::fitEuler(c.target, x, y, z, c.order);
        EXPECT_LT(Matrix4::distance3x3(Matrix4::eulerRotation(x, y, z, c.order), c.target), c.maxError);
        if (!std::isnan(c.want.x)) {
            EXPECT_EQ(x, c.want.x);
            EXPECT_NEAR(y, c.want.y, 1e-3);
            EXPECT_NEAR(z, c.want.z, 1e-3);
        }
    });
}

} // namespace
} // namespace qx
