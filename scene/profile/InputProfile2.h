// InputProfile2: the editable source of a curve-based profile, a list of CompositeCurve2 chains in profile units
// (edge profiles are drawn in the box 0..100, with (0, 0) and (0, 100) as the ends of the profile axis).
//
// It is written and read as a nested block of its profile's scene text, and can import closed outlines from an OBJ
// file ("infileObj <path>").
#pragma once

#include "scene/core/Array.h"
#include "scene/core/Registry.h"
#include "scene/io/Serializable.h"
#include "scene/math/Point2.h"
#include "scene/mesh/PolyMesh2.h"
#include "scene/profile/Curve2.h"

#include <cstdint>

namespace qx {

class SceneStream;

class InputProfile2 : public Serializable {
public:
    InputProfile2();
    InputProfile2(const InputProfile2& other) = default;
    InputProfile2& operator=(const InputProfile2& other) = default;

    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override;
    const char* className() const override { return "InputProfile2"; }

    // Empties this one, then copies every chain's segments and its closed bit (no other flag).
    void assign(const InputProfile2& other);
    // Appends translated copies of the other's chains (no flags copied, nothing emptied first).
    void assignTranslated(const InputProfile2& other, const Point2& offset);
    void scale(double s);
    void clear();
    // Every chain in order into the same outline set, which is not cleared first; 0 or the first failure.
    int32_t flatten(double flatness, double creaseDegrees, PolyMesh2& outlines) const;
    // Turns the profile so that its first open chain that decides runs upwards, then snaps the ends.
    void orient();
    // Control points near the profile axis's ends become exactly (0, 0) or (0, 100).
    void snapEnds();

    int32_t curveCount() const { return curves_.count(); }
    CompositeCurve2& curve(int32_t i) { return curves_[i]; }
    const CompositeCurve2& curve(int32_t i) const { return curves_[i]; }
    CompositeCurve2& addCurve() { return curves_[curves_.appendNew()]; }
    // Room for this many chains in all: a profile assembled chain by chain whose count is known ahead (a text's
    // layout) then never copies the chains already placed, with all their segments, into a larger list.
    void reserveCurves(int32_t count) {
        if (curves_.capacity() < count) curves_.setCapacity(count);
    }

    // The "infileObj" import: one closed chain of one closed Linear segment per polygon of the file, after the
    // chains already present. 0, or -1 when the file cannot be read.
    [[nodiscard]] int32_t importObj(const char* path);

private:
    Array<CompositeCurve2> curves_{0, 2};
};

} // namespace qx
