#include "scene/math/Transform.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

void expectNear(const Vector3& got, const Vector3& want, double tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

TEST(Transform, FreshIsIdentity) {
    Transform t;
    EXPECT_STREQ(t.order(), "rst");
    EXPECT_STREQ(t.rotationOrder(), "xyz");
    EXPECT_EQ(t.matrix(), Matrix4());
    EXPECT_EQ(t.scale(), Vector3(1, 1, 1));
}

TEST(Transform, PivotActsTheSameInEitherOrder) {
    struct Case {
        const char* order;
        Vector3 origin, translate, rotate, scale;
        Vector3 in, out;
    } cases[] = {
        {"rst", {10, 0, 0}, {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {10, 0, 0}, {10, 0, 0}},
        {"rst", {10, 0, 0}, {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {11, 0, 0}, {10, 1, 0}},
        {"trs", {10, 0, 0}, {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {11, 0, 0}, {10, 1, 0}},
        {"rst", {1, 1, 1}, {5, 0, 0}, {0, 0, 0}, {2, 2, 2}, {1, 1, 1}, {6, 1, 1}},
        {"trs", {1, 1, 1}, {5, 0, 0}, {0, 0, 0}, {2, 2, 2}, {1, 1, 1}, {6, 1, 1}},
        // Scaled about the pivot, then turned about it, then moved: (2,1,0) -> (3,1,0) -> (1,3,0) -> (1,3,7).
        {"rst", {1, 1, 0}, {0, 0, 7}, {0, 0, 90}, {2, 2, 2}, {2, 1, 0}, {1, 3, 7}},
        {"TRS", {1, 1, 0}, {0, 0, 7}, {0, 0, 90}, {2, 2, 2}, {2, 1, 0}, {1, 3, 7}},
        {"str", {1, 1, 0}, {0, 0, 7}, {0, 0, 90}, {2, 2, 2}, {2, 1, 0}, {1, 3, 7}},
    };
    for (const Case& c : cases) {
        Transform t(c.order);
        t.setOrigin(c.origin);
        t.setTranslate(c.translate);
        t.setRotate(c.rotate);
        t.setScale(c.scale);
        expectNear(Matrix4::transformPoint(t.matrix(), c.in), c.out, 1e-7);
    }
}

TEST(Transform, SetMatrixDerivesComponents) {
    Transform t("trs");
    t.setMatrix(Matrix4::translationMatrix(3, 4, 5));
    EXPECT_TRUE(t.componentsStale());
    EXPECT_EQ(t.translate(), Vector3(3, 4, 5));
    EXPECT_EQ(t.rotate(), Vector3(0, 0, 0));
    EXPECT_EQ(t.scale(), Vector3(1, 1, 1));
    EXPECT_FALSE(t.componentsStale());
    EXPECT_FALSE(t.matrixDirty());

    Transform s("trs");
    s.setMatrix(Matrix4::scaling(2, 3, 4));
    EXPECT_EQ(s.scale(), Vector3(2, 3, 4));

    // A matrix the components built comes back within the accuracy of the Euler fit.
    Transform src("trs");
    src.setOrigin(Vector3(1, 2, 3));
    src.setTranslate(Vector3(10, -20, 30));
    src.setRotate(Vector3(10, 20, 30));
    src.setScale(Vector3(2, 2, 2));
    Transform back("trs");
    back.setOrigin(Vector3(1, 2, 3));
    back.setMatrix(src.matrix());
    expectNear(back.scale(), Vector3(2, 2, 2), 1e-9);
    expectNear(back.rotate(), Vector3(10, 20, 30), 1.0);
    expectNear(back.translate(), Vector3(10, -20, 30), 0.2);
    EXPECT_EQ(back.origin(), Vector3(1, 2, 3)); // the pivot is never derived
}

TEST(Transform, ZeroRowDecomposesSafely) {
    Transform t("trs");
    t.setMatrix(Matrix4::scaling(2, 0, 3));
    EXPECT_EQ(t.scale(), Vector3(2, 0, 3));
    expectNear(t.rotate(), Vector3(0, 0, 0), 1e-9);
    Transform all("trs");
    all.setMatrix(Matrix4::zero());
    EXPECT_EQ(all.scale(), Vector3(0, 0, 0));
    // A mirror reads as positive scales and the nearest rotation.
    Transform m("trs");
    m.setMatrix(Matrix4::scaling(-1, 1, 1));
    EXPECT_EQ(m.scale(), Vector3(1, 1, 1));
}

TEST(Transform, TwoWayStaleness) {
    Transform t("trs");
    t.setRotate(Vector3(0, 0, 90));
    t.setMatrix(Matrix4::multiply(Matrix4::scaling(2, 2, 2), Matrix4::translationMatrix(1, 0, 0)));
    // Setting one component derives the others first, then the matrix is rebuilt from all of them.
    t.setTranslate(Vector3(0, 5, 0));
    EXPECT_FALSE(t.componentsStale());
    EXPECT_TRUE(t.matrixDirty());
    EXPECT_EQ(t.scale(), Vector3(2, 2, 2));
    expectNear(t.rotate(), Vector3(0, 0, 0), 1.5); // a coarse fit from the old 90 degrees
    expectNear(Matrix4::transformPoint(t.matrix(), Vector3(1, 0, 0)), Vector3(2, 5, 0), 0.05);

    // Changing the order strings does not mark a clean cache stale.
    Transform c;
    c.setScale(Vector3(2, 1, 1));
    Matrix4 before = c.matrix();
    c.setOrder("trs");
    c.setRotationOrder("zyx");
    EXPECT_FALSE(c.matrixDirty());
    EXPECT_EQ(c.matrix(), before);
    c.setOrder("rstx"); // too long for the field: cut, not overrun
    EXPECT_STREQ(c.order(), "rst");

    c.reset();
    EXPECT_TRUE(c.matrixDirty());
    EXPECT_EQ(c.matrix(), Matrix4());

    Transform copy = t;
    EXPECT_EQ(copy.matrix(), t.matrix());
}

} // namespace
} // namespace qx
