// ProfileProperty: how an object style divides each curve of its edge profile into stretches of material.
//
// One MtlIntervalSet per edge-profile curve, found by the curve's index; each set divides the parameter range [0, 1]
// into consecutive intervals, each with a material slot 0..5 of the style. Two intervals have the same bounds when
// both ends differ by at most 0.001; materials are not compared.
//
//   ProfileProperty perim;
//   perim.reset();                        // one set, id 0: [0, 1] slot 0
//   perim.findSet(0)->splitAt(0.5);       // [0, 0.5] 0, [0.5, 1] 0
//
// It is not a scene member: each style owns two and writes them inside its own "begin perimProperties" and
// "begin holeProperties" blocks.
#pragma once

#include "scene/core/Array.h"
#include "scene/core/Registry.h"
#include "scene/io/Serializable.h"
#include "scene/math/Range.h"

#include <cstdint>

namespace qx {

class SceneStream;

struct MtlInterval {
    Range range{0, 1};
    int32_t material = 0;

    MtlInterval() = default;
    MtlInterval(double start, double end, int32_t m) : range(start, end), material(m) {}
    double start() const { return range.min; }
    double end() const { return range.max; }
    bool sameBounds(const MtlInterval& other) const;
};

class MtlIntervalSet {
public:
    static constexpr double kSameTolerance = 0.001;
    static constexpr double kBoundaryMargin = 0.003;

    MtlIntervalSet() = default;
    explicit MtlIntervalSet(int32_t id) : id_(id) { resetIntervals(); }

    int32_t id() const { return id_; }
    int32_t count() const { return intervals_.count(); }
    const MtlInterval& interval(int32_t i) const { return intervals_[i]; }
    const Array<MtlInterval>& intervals() const { return intervals_; }
    // Replaces the whole list with a copy of another, as the style does when one list is given to several curves.
    void setIntervals(const Array<MtlInterval>& list) { intervals_ = list; }
    void setMaterial(int32_t i, int32_t material) { intervals_[i].material = material; }

    // Id 0 and the single interval [0, 1], slot 0.
    void reset();
    // The same, keeping the id.
    void resetIntervals();
    int32_t findBoundary(double t) const;
    int32_t splitAt(double t);
    int32_t mergeWithNext(int32_t i, int32_t material);
    // May set *t back to the current boundary when the answer is false.
    bool checkBoundary(int32_t i, double* t) const;
    void moveBoundary(int32_t i, double t, int32_t material);
    void applyInterval(const MtlInterval& interval);

private:
    int32_t id_ = -1;
    Array<MtlInterval> intervals_{0, 8};
};

class ProfileProperty : public Serializable {
public:
    // The most sets a block read from scene text may make.
    static constexpr int32_t kMaxSets = 4096;

    ProfileProperty();
    ProfileProperty(const ProfileProperty& other) = default;
    ProfileProperty& operator=(const ProfileProperty& other) = default;

    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override;
    const char* className() const override { return "ProfileProperty"; }

    void reset();
    MtlIntervalSet* findSet(int32_t id);
    const MtlIntervalSet* findSet(int32_t id) const;
    int32_t addSet(int32_t id);
    bool equals(const ProfileProperty& other) const;

    int32_t setCount() const { return sets_.count(); }
    MtlIntervalSet& set(int32_t i) { return sets_[i]; }
    const MtlIntervalSet& set(int32_t i) const { return sets_[i]; }

private:
    Array<MtlIntervalSet> sets_{0, 4};
};

} // namespace qx
