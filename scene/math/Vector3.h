// Vector3: a point or a direction in 3D, in double precision.
#pragma once

#include "scene/math/Point2.h"

#include <cmath>
#include <cstdint>

namespace qx {

struct Vector3 {
    double x, y, z;

    // Callers may not rely on the value of a default-constructed vector; it is zeroed only so that a forgotten
    // assignment gives a repeatable result.
    Vector3() : x(0), y(0), z(0) {}
    Vector3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    static Vector3 zero() { return Vector3(0, 0, 0); }
    static Vector3 fromPoint2(const Point2& p) { return Vector3(p.x, p.y, 0); }
    void setAll(double v) { x = y = z = v; }

    Vector3 operator+(const Vector3& b) const { return Vector3(x + b.x, y + b.y, z + b.z); }
    Vector3 operator-(const Vector3& b) const { return Vector3(x - b.x, y - b.y, z - b.z); }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator+=(const Vector3& b) {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    bool operator==(const Vector3& b) const { return x == b.x && y == b.y && z == b.z; }

    Vector3 scaled(double s) const { return Vector3(s * x, s * y, s * z); }
    double dot(const Vector3& b) const { return x * b.x + y * b.y + z * b.z; }
    // Right-handed: a.cross(b) is a x b.
    Vector3 cross(const Vector3& b) const { return Vector3(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x); }
    double lengthSquared() const { return x * x + y * y + z * z; }
    // 0 also when the squared length is not a number.
    double length() const {
        double q = lengthSquared();
        return q > 0 ? std::sqrt(q) : 0.0;
    }
    static double distance(const Vector3& a, const Vector3& b) { return (a - b).length(); }
    // A zero vector comes back unchanged.
    Vector3 normalized() const {
        double len = length();
        return len != 0 ? scaled(1.0 / len) : *this;
    }

    // 0 is x, 1 is y, every other index z.
    double component(int32_t i) const { return i == 0 ? x : i == 1 ? y : z; }
    double& component(int32_t i) { return i == 0 ? x : i == 1 ? y : z; }
};

} // namespace qx
