// Edge profile sampling: one curve of an object style's edge profile as the list of points the side sweep makes
// rings from. A point's x says how far the face outline is moved sideways, its y how deep the ring lies, both as
// fractions 0..1 of the profile box; each point carries its texture v (1 at the curve's start, 0 at its end) and the
// material slot of the band that starts at it.
//
//   SweepRecord record;
//   EdgeSampling how{meshingLength, depth, xScale};
//   if (sampleEdgeCurve(curves, i, input, intervals, how, record) != 0) ... the curve cannot be swept
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Point2.h"
#include "scene/mesh/PolyMesh2.h"
#include "scene/profile/InputProfile2.h"
#include "scene/profile/ProfileProperty.h"

#include <cstdint>

namespace qx {

struct SweepRecord {
    Array<Point2> points{0, 20};
    Array<double> v{0, 20};
    Array<int32_t> materials{0, 20};

    void clear() {
        points.clear();
        v.clear();
        materials.clear();
    }
};

struct EdgeSampling {
    // Longest profile segment in object units; 0 or less leaves the segments as they are.
    double meshingLength = 0;
    // Depth and x scale of the sweep, to measure segments in object units.
    double depth = 0;
    double xScale = 1;
};

// Samples polygon `curve` of the flattened edge profile. input (the profile's editable curves, may be null) decides
// the flat ends; intervals (may be null) the materials. 0, or -1 when there are no curves or the intervals end before
// the curve does. A curve index past the flattened polygons gives an empty record.
int32_t sampleEdgeCurve(const PolyMesh2* curves, int32_t curve, const InputProfile2* input,
                        const MtlIntervalSet* intervals, const EdgeSampling& how, SweepRecord& out);

} // namespace qx
