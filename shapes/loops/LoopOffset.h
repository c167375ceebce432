// Offsetting loops: a ring moved sideways by a signed distance, and a whole loop set grown or shrunk into the outline
// of what the moved loops fill. Built on the outline offset (OutlineOffset.h), which makes one moved point per input
// point; the sweep's rings take that directly. Positive distances grow the filled area of loops oriented by nesting.
//
//   Rings2 moved = offsetRing(ring, 2.0);                      // no ring, or one
//   PolyShape2 grown = offsetLoops(std::move(loops), 2.0);     // the front-face offset
#pragma once

#include "shapes/loops/PolyShape2.h"
#include "shapes/loops/Rings2.h"

namespace qx {

// The ring moved by the front face's rule (offsetOutline2), with points the move brought within 0.01 of the point
// before them merged into it; no ring when fewer than 3 points remain.
Rings2 offsetRing(const Ring2& ring, double distance);

// Every loop moved as offsetRing moves it (with fresh outline normals), what the moved loops then overlap merged by
// the overlap resolution, and every corner turning by more than 45 degrees standing twice, so that the sweep gives
// each side of it its own normal.
PolyShape2 offsetLoops(PolyShape2 loops, double distance);

} // namespace qx
