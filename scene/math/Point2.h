// Point2: a point or a direction in 2D, in double precision.
#pragma once

#include <cmath>

namespace qx {

// Holds a pair of doubles with the arithmetic of 2D points and directions, all inline and free of
// shared state. The length-based methods build on lengthSquared, and normalized relies on length
// to recognise a vector it cannot divide by.
struct Point2 {
    double x = 0, y = 0;

    Point2() = default;
    Point2(double x_, double y_) : x(x_), y(y_) {}

    static Point2 zero() { return Point2(0, 0); }
    void setAll(double v) { x = y = v; }

    Point2 operator+(const Point2& b) const { return Point2(x + b.x, y + b.y); }
    Point2 operator-(const Point2& b) const { return Point2(x - b.x, y - b.y); }
    Point2 operator-() const { return Point2(-x, -y); }
    Point2 operator*(double s) const { return Point2(s * x, s * y); }
    Point2 operator+=(const Point2& b) {
        x += b.x;
        y += b.y;
        return *this;
    }
    Point2 operator*=(double s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact comparison with no tolerance, so values that differ only by rounding are unequal, and
    // a NaN coordinate makes a point unequal even to itself.
    bool operator==(const Point2& b) const { return x == b.x && y == b.y; }

    Point2 scaled(double s) const { return Point2(s * x, s * y); }
    double dot(const Point2& b) const { return x * b.x + y * b.y; }
    // The z of the 3D cross product.
    double cross(const Point2& b) const { return x * b.y - y * b.x; }
    double lengthSquared() const { return x * x + y * y; }
    double length() const {
        double q = lengthSquared();
        // The comparison is false for NaN as well, so a NaN squared length gives 0, and normalized
        // then returns such a vector unchanged instead of dividing.
        return q > 0 ? std::sqrt(q) : 0.0;
    }
    static double distanceSquared(const Point2& a, const Point2& b) { return (a - b).lengthSquared(); }
    static double distance(const Point2& a, const Point2& b) { return (a - b).length(); }
    Point2 normalized() const {
        double len = length();
        return len != 0 ? scaled(1.0 / len) : *this;
    }
    // A quarter turn counter-clockwise.
    Point2 perpendicular() const { return Point2(-y, x); }
};

} // namespace qx
