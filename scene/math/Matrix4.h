// Matrix4: the 4 x 4 affine matrix of the whole system, m[row][column]. Points are row vectors multiplied on the
// left (p' = p . M): rows 0, 1, 2 are the images of the axes, row 3 the translation, so multiply(a, b) applies a
// first and b second.
//
// Degrees become radians with 3.1415927 / 180 and go back with 180 / 3.1415927, not the exact pi: angles stored in
// scene text were made with these factors and must give back the same matrices.
#pragma once

#include "scene/math/Vector3.h"

#include <cstdint>

namespace qx {

struct Matrix4 {
    static constexpr double kDegToRad = 0.01745329277777778;
    static constexpr double kRadToDeg = 57.29577866666166;

    double m[4][4];

    // Callers assign a matrix before reading it; it starts as the identity only so that a forgotten assignment is
    // repeatable.
    Matrix4() { setIdentity(); }

    static Matrix4 zero();
    static Matrix4 identity();
    void setIdentity();
    bool operator==(const Matrix4& b) const;

    static Matrix4 multiply(const Matrix4& a, const Matrix4& b);
    static Matrix4 translationMatrix(double tx, double ty, double tz);
    static Matrix4 translationMatrix(const Vector3& t) { return translationMatrix(t.x, t.y, t.z); }
    static Matrix4 scaling(double sx, double sy, double sz);
    // About the direction of v by |v| radians, counter-clockwise when the axis points at the viewer; the identity
    // below 1e-5.
    static Matrix4 axisAngle(const Vector3& v);
    // Angles in degrees, applied per character of order read from its end (so "xyz" turns about z first); a
    // character that is not an axis letter ends the work; a null order means "xyz".
    static Matrix4 eulerRotation(double x, double y, double z, const char* order = nullptr);
    static Matrix4 fromAxes(const Vector3& origin, const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis);

    // Rows 0..2 as vectors; the zero vector for any other index.
    Vector3 row(int32_t i) const;
    Vector3 translation() const { return Vector3(m[3][0], m[3][1], m[3][2]); }
    Matrix4 transpose() const;
    // 0, or -1 with the matrix unchanged when a pivot is exactly 0.
    [[nodiscard]] int32_t invert();
    // A singular matrix comes back as it is.
    Matrix4 inverse() const;

    static Vector3 transformPoint(const Matrix4& M, const Vector3& p);
    // The column-vector reading of the upper 3 x 4 block, for normals through a transposed inverse.
    static Vector3 transformPointColumns(const Matrix4& M, const Vector3& p);
    // The upper-left 3 x 3 block applied to a column vector: with an inverse matrix it carries normals.
    static Vector3 rotateVector(const Matrix4& M, const Vector3& v);
    // The squared difference of the upper-left 3 x 3 blocks.
    static double distance3x3(const Matrix4& a, const Matrix4& b);
    // Euler angles (degrees) whose rotation comes closest to M, searched from the given angles and written back.
    static void fitEuler(const Matrix4& M, double& x, double& y, double& z, const char* order = nullptr);
};

} // namespace qx
