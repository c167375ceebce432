// Curve2 and CompositeCurve2: the 2D curves every profile keeps its shape in, in profile units.
//
// A Curve2 is one segment: a polyline (Linear) or one Bezier curve of degree count - 1 (Bezier) over its control
// points, or nothing (Empty). A CompositeCurve2 is an ordered chain of segments making one outline: a glyph contour,
// an artwork path, an edge-profile line. Both are parameterised from 0 to 1, by arc length along a polyline and by
// the Bezier parameter along a curve.
//
//   CompositeCurve2 chain;                     // filled from scene text or by the artwork reader
//   chain.flatten(0.1, 20.0, outlines);        // flatness, crease angle in degrees, outline set to append to
//
// Normals throughout are left-hand normals of the direction of travel, (x, y) -> (-y, x). A segment with fewer than
// two points (or a Bezier segment of more than kMaxBezierPoints) has no shape and behaves as Empty whatever its
// type says.
#pragma once

#include "scene/core/Array.h"
#include "scene/core/Registry.h"
#include "scene/io/Serializable.h"
#include "scene/math/Point2.h"
#include "scene/mesh/PolyMesh2.h"

#include <cstdint>

namespace qx {

class SceneStream;

class Curve2 : public Serializable {
public:
    enum Flags : uint16_t { kAttachedHead = 1, kAttachedTail = 2, kClosed = 4 };
    enum Type : int16_t { kLinear = 0, kBezier = 2, kEmpty = 4 };
    // Every Bezier evaluation costs the square of the degree: a curve of more control points than this comes from
    // no artwork or glyph, only from damaged text, and has no shape.
    static constexpr int32_t kMaxBezierPoints = 256;

    Curve2();
    Curve2(const Curve2& other) = default;
    Curve2& operator=(const Curve2& other) = default;

    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override;
    const char* className() const override { return "Curve2"; }

    // Flags 0, type Empty, no points.
    void reset();
    void assign(const Curve2& other) { *this = other; }
    void assignTranslated(const Curve2& other, const Point2& offset);

    void addPoint(const Point2& p) { points_.append(p); }
    void setPoint(const Point2& p, int32_t i) { points_[i] = p; }
    void clearPoints() { points_.setCount(0); }
    int32_t pointCount() const { return points_.count(); }
    const Point2& point(int32_t i) const { return points_[i]; }
    const Array<Point2>& points() const { return points_; }

    // on == 1 sets the bits, any other value clears them.
    void setFlags(uint16_t bits, int32_t on);
    bool testFlags(uint16_t bits) const { return (flags_ & bits) != 0; }
    uint16_t flags() const { return flags_; }
    void setType(int16_t type) { type_ = type; }
    int16_t type() const { return type_; }
    // The cached arc length, valid after updateLength.
    double length() const { return length_; }

    Point2 evaluate(double t, Point2* normal) const;
    // The end point and the unit direction pointing away from the curve there.
    void startPoint(Point2* point, Point2* direction) const;
    void endPoint(Point2* point, Point2* direction) const;
    // Points with their normals; 0, or -1 for an unknown type or a Bezier asked for a flatness that is not positive.
    [[nodiscard]] int32_t flatten(double flatness, Array<Point2>& points, Array<Point2>& normals) const;
    void updateLength();
    void removeShortEdges(int32_t* removed);
    void vertexParameters(double offset, double total, Array<double>& parameters) const;
    bool nearVertex(Point2* point, double radius, double* arcLength) const;
    void scale(double s);
    void reverse();

    // Whether the segment has a shape to evaluate or flatten.
    bool isDrawable() const {
        return points_.count() >= 2 && (type_ == kLinear || (type_ == kBezier && points_.count() <= kMaxBezierPoints));
    }

private:
    Point2 evaluateLinear(double t, Point2* normal) const;
    Point2 evaluateBezier(double t, Point2* normal) const;
    void flattenLinear(Array<Point2>& points, Array<Point2>& normals) const;
    [[nodiscard]] int32_t flattenBezier(double flatness, Array<Point2>& points, Array<Point2>& normals) const;

    uint16_t flags_ = 0;
    int16_t type_ = kLinear;
    Array<Point2> points_{0, 4};
    double length_ = 0;
};

class CompositeCurve2 : public Serializable {
public:
    enum Flags : uint32_t { kClosed = 1 };

    CompositeCurve2();
    CompositeCurve2(const CompositeCurve2& other) = default;
    CompositeCurve2& operator=(const CompositeCurve2& other) = default;

    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override;
    const char* className() const override { return "CompositeCurve2"; }

    void clear();
    void assign(const CompositeCurve2& other) { *this = other; }
    // Appends translated copies of the other chain's segments; the flags stay.
    void assignTranslated(const CompositeCurve2& other, const Point2& offset);
    void setFlags(uint32_t bits, int32_t on);
    bool hasFlags(uint32_t bits) const { return (flags_ & bits) != 0; }
    uint32_t flags() const { return flags_; }

    int32_t segmentCount() const { return segments_.count(); }
    Curve2& segment(int32_t i) { return segments_[i]; }
    const Curve2& segment(int32_t i) const { return segments_[i]; }
    Curve2& addSegment() { return segments_[segments_.appendNew()]; }
    Array<Curve2>& segments() { return segments_; }

    Point2 evaluate(double t, Point2* normal) const;
    // Outlines of the chain, each sampled at the flatness or, where that is tiny beside the chain's size, at a step
    // in proportion to it (at most some tens of points per segment).
    [[nodiscard]] int32_t flatten(double flatness, double creaseDegrees, PolyMesh2& outlines) const;
    // The diagonal of the box around the chain's control points.
    double controlSize() const;
    void linkSegments();
    void cleanUp();
    void vertexParameters(Array<double>& parameters) const;
    bool snapToVertex(Point2* point, double radius, double* parameter) const;
    void reverse();
    double totalLength() const;

private:
    uint32_t flags_ = 0;
    Array<Curve2> segments_{0, 2};
};

} // namespace qx
