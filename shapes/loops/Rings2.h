// Ring2 and Rings2: closed loops of points as plain values, what the loop engines take and give when no caller needs
// the loop set's shared vertices. A ring does not repeat its first point at the end.
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Point2.h"

namespace qx {

using Ring2 = Array<Point2>;
using Rings2 = Array<Ring2>;

} // namespace qx
