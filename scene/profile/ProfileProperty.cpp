/*
 * Keeps the range [0, 1] cut into stretches of material, one set per curve id, and moves them to
 * and from scene text. On reading, readInterval checks a line, makes the set when its id is new
 * and passes the stretch to applyInterval, which carves it out of the [0, 1] interval that a new
 * set starts with. That carving finds its place by the stretch's start, so write puts the
 * intervals out in stored order. The editing calls change both sides of a boundary together, so
 * that neighbours keep touching.
 */
#include "scene/profile/ProfileProperty.h"

#include "scene/io/SceneStream.h"

#include <cmath>

namespace qx {

bool MtlInterval::sameBounds(const MtlInterval& other) const {
    return std::fabs(start() - other.start()) <= MtlIntervalSet::kSameTolerance &&
           std::fabs(end() - other.end()) <= MtlIntervalSet::kSameTolerance;
}

void MtlIntervalSet::reset() {
    id_ = 0;
    resetIntervals();
}

void MtlIntervalSet::resetIntervals() {
    intervals_.setCount(0);
    intervals_.append(MtlInterval(0, 1, 0));
}

// Compares exactly, without kSameTolerance, and leaves out the last interval's end: for [0, 0.5],
// [0.5, 1] the answer is 0 for 0.5 and -1 for 1.
int32_t MtlIntervalSet::findBoundary(double t) const {
    for (int32_t i = 0; i + 1 < intervals_.count(); ++i)
        if (intervals_[i].end() == t) return i;
    return -1;
}

int32_t MtlIntervalSet::splitAt(double t) {
    for (int32_t i = 0; i < intervals_.count(); ++i) {
        MtlInterval& a = intervals_[i];
        if (a.start() < t && t < a.end()) {
            // The upper half is copied before a is shortened, because it needs the old end. Both
            // halves keep the material: [0, 1] slot 2 split at 0.25 gives [0, 0.25] and [0.25, 1],
            // both slot 2. A t on an existing boundary is strictly inside no interval and gives
            // -1.
            MtlInterval upper(t, a.end(), a.material);
            a.range.max = t;
            intervals_.insertAfter(upper, i);
            return 0;
        }
    }
    return -1;
}

int32_t MtlIntervalSet::mergeWithNext(int32_t i, int32_t material) {
    if (i < 0 || i > intervals_.count() - 2) return -1;
    MtlInterval& a = intervals_[i];
    const MtlInterval& b = intervals_[i + 1];
    // Two different materials merge only when the caller names the resulting slot; a negative
    // material means "keep what both have".
    if (a.material != b.material && material < 0) return -1;
    a.range.max = b.end();
    if (material >= 0) a.material = material;
    intervals_.removeRange(i + 1, 1, false);
    return 0;
}

// With i >= 0 this asks whether boundary i may move to *t; with a negative i, whether a new
// boundary may be made there.
bool MtlIntervalSet::checkBoundary(int32_t i, double* t) const {
    if (i > intervals_.count() - 2) return false;
    if (i >= 0) {
        const MtlInterval& a = intervals_[i];
        const MtlInterval& b = intervals_[i + 1];
        if (a.start() <= *t && *t <= b.end()) {
            // The moved boundary must leave both neighbours at least kBoundaryMargin wide. For [0,
            // 0.5], [0.5, 1] and *t = 0.002 the left one would be too narrow, so *t goes back to
            // 0.5 and the answer is false.
            if (a.start() + kBoundaryMargin <= *t && *t <= b.end() - kBoundaryMargin) return true;
            *t = a.end();
            return false;
        }
    }
    // Reached for a new boundary, or for one dragged beyond its two neighbours; here *t is left as
    // it is.
    for (const MtlInterval& a : intervals_)
        if (*t == a.start() || *t == a.end()) return false;
    for (const MtlInterval& a : intervals_) {
        if (a.start() < *t && *t < a.end())
            return !(*t - a.start() < kBoundaryMargin || a.end() - *t < kBoundaryMargin);
    }
    return true;
}

void MtlIntervalSet::moveBoundary(int32_t i, double t, int32_t material) {
    if (i < 0 || i > intervals_.count() - 2) return;
    MtlInterval& a = intervals_[i];
    MtlInterval& b = intervals_[i + 1];
    if (a.start() <= t && t <= b.end()) {
        b.range.min = t;
        a.range.max = t;
        return;
    }
    // The boundary leaves the pair: b swallows a, and the boundary is made anew wherever t now falls.
    b.range.min = a.start();
    if (material >= 0) b.material = material;
    intervals_.removeRange(i, 1, false);
    // Example: boundary 0 of [0, 0.3], [0.3, 0.6], [0.6, 1] moved to 0.8 first gives [0, 0.6],
    // [0.6, 1], then [0, 0.6], [0.6, 0.8], [0.8, 1]. The number of intervals stays the same, but
    // the boundary's index changes.
    splitAt(t);
}

// Reading 0..0.25, 0.25..0.5, 0.5..1 into a fresh [0, 1]: the first cuts the front off and leaves
// [0.25, 1], the second takes the front of that and leaves [0.5, 1], and the third has the bounds
// of what remains and only sets its material.
void MtlIntervalSet::applyInterval(const MtlInterval& in) {
    const double s = in.start(), e = in.end();
    const int32_t m = in.material;
    for (int32_t i = 0; i < intervals_.count(); ++i) {
        MtlInterval& a = intervals_[i];
        if (a.sameBounds(in)) {
            a.material = m;
            return;
        }
        if (i == 0 && s <= kSameTolerance) {
            a.range.min = e;
            MtlInterval front(s, e, m);
            intervals_.insertAfter(front, -1);
            return;
        }
        if (std::fabs(s - a.end()) <= kSameTolerance) {
            if (i == intervals_.count() - 1) {
                intervals_.append(MtlInterval(s, e, m));
            } else {
                MtlInterval& b = intervals_[i + 1];
                if (std::fabs(b.end() - e) <= kSameTolerance) {
                    b.material = m;
                } else if (b.end() > e) {
                    b.range.min = e;
                    intervals_.insertAfter(MtlInterval(s, e, m), i);
                }
            }
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

int32_t readInterval(SceneStream& stream, Serializable& object) {
    int32_t id = 0, material = 0;
    double start = 0, end = 0;
    if (stream.readBool(id) != 0 || stream.readDouble(start) != 0 || stream.readDouble(end) != 0 ||
        stream.readBool(material) != 0)
        return -1;
    // Written as !(start < end) so that a NaN at either end is refused too. The check comes before
    // the set is made, so a refused line adds nothing.
    if (start < 0 || end > 1 || !(start < end)) return -1;
    ProfileProperty& property = static_cast<ProfileProperty&>(object);
    if (!property.findSet(id)) {
        // One set per curve of the edge profile: a block naming more curves than any profile has is damaged.
        if (property.setCount() >= ProfileProperty::kMaxSets) return -1;
        property.addSet(id);
    }
    property.findSet(id)->applyInterval(MtlInterval(start, end, material));
    return 0;
}

// The owning style names the block after its role ("perimProperties", "holeProperties"): any word ends it.
int32_t readEnd(SceneStream& stream, Serializable&) {
    char token[64];
    if (stream.readToken(token, sizeof token) != 0) return -1;
    // Gives the stream back to the object that was reading before this block.
    stream.pop();
    return 0;
}

Registry* makeTable() {
    Registry* t = new Registry();
    Serializable::registerKeyword(*t, "mtlInterval", readInterval);
    Serializable::registerKeyword(*t, "end", readEnd);
    return t;
}

} // namespace

ProfileProperty::ProfileProperty() {
    keywordTable();
}

// One table serves every ProfileProperty; it is built on the first call, which the constructor
// makes.
Registry& ProfileProperty::keywordTable() {
    static Registry* table = makeTable();
    return *table;
}

void ProfileProperty::reset() {
    sets_.setCount(0);
    addSet(0);
}

MtlIntervalSet* ProfileProperty::findSet(int32_t id) {
    for (MtlIntervalSet& s : sets_)
        if (s.id() == id) return &s;
    return nullptr;
}

const MtlIntervalSet* ProfileProperty::findSet(int32_t id) const {
    for (const MtlIntervalSet& s : sets_)
        if (s.id() == id) return &s;
    return nullptr;
}

int32_t ProfileProperty::addSet(int32_t id) {
    if (findSet(id)) return -1;
    sets_.append(MtlIntervalSet(id));
    return 0;
}

// Sets are compared by position and only by their bounds; neither ids nor materials count.
bool ProfileProperty::equals(const ProfileProperty& other) const {
    if (sets_.count() != other.sets_.count()) return false;
    for (int32_t i = 0; i < sets_.count(); ++i) {
        const MtlIntervalSet& a = sets_[i];
        const MtlIntervalSet& b = other.sets_[i];
        if (a.count() != b.count()) return false;
        for (int32_t k = 0; k < a.count(); ++k)
            if (!a.interval(k).sameBounds(b.interval(k))) return false;
    }
    return true;
}

int32_t ProfileProperty::write(SceneStream& stream) {
    int32_t r = 0;
    for (const MtlIntervalSet& s : sets_) {
        for (int32_t k = 0; k < s.count(); ++k) {
            const MtlInterval& a = s.interval(k);
            stream.setLine("mtlInterval %d ", s.id());
            stream.appendFixed(a.start(), 6);
            stream.appendToLine(" ");
            stream.appendFixed(a.end(), 6);
            stream.appendToLine(" %d\n", a.material);
            // A failed line does not stop the others; the results are or-ed, so any failure leaves
            // the answer nonzero.
            r |= stream.writeLine();
        }
    }
    return r;
}

} // namespace qx
