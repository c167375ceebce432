// The distances and fractions the loop kernel and the mesh build treat as "the same place". Outlines come in font
// units scaled to about 100 per glyph height and artwork in points, so these are absolute lengths in that space.
// Changing one changes meshes: each is pinned by the tests that build text and artwork.
#pragma once

namespace qx {

// Corners closer than this are one corner: flattened curves and joined artwork paths repeat their end points with
// rounding noise far below it, while the smallest real feature of a glyph is far above it.
constexpr double kWeldDistance = 0.001;

// Corners closer than this to an edge they are not on count as touching it, and are shaken apart before the
// crossings are split; a crossing found closer than this to an edge's end is taken at the end itself.
constexpr double kTouchDistance = 0.001;

// A corner closer than this to the line through its neighbours adds nothing but a sliver to the outline of the
// union, and is removed: it is ten times the weld, so a welded corner never survives as a spike.
constexpr double kCollinearDistance = 0.01;

// Fraction of an edge within which a cut by a clipping line is taken at the edge's end instead of adding a corner
// a rounding step away from it.
constexpr double kCutEndFraction = 0.001;

// Squared distance below which a corner is the fan's own corner rather than one blocking the fan.
constexpr double kFanCornerDistanceSquared = 0.001;

// Edges whose heights, slopes and intercepts agree within this lie on one line: neither says anything about the
// winding on either side of the other.
constexpr double kSameLineTolerance = 0.001;

} // namespace qx
