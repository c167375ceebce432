/*
 * Keeps each axis as a start and a span with one shared exponent, so that map and unmap undo each
 * other within the two ranges.
 */
#include "kt/controls/SliderCurve.h"

#include <cmath>

namespace qx {

SliderCurve::SliderCurve(double x0, double x1, double y0, double yMid, double y1) {
    setInput(x0, x1);
    setOutput(y0, yMid, y1);
}

void SliderCurve::setInput(double x0, double x1) {
    x0_ = x0;
    xRange_ = x1 - x0;
}

void SliderCurve::setOutput(double y0, double yMid, double y1) {
    y0_ = y0;
    yRange_ = y1 - y0;
    // exp(log(v) / 2) is the square root of v: for 2, 21.8 and 200 the share is 19.8 / 198 = 0.1,
    // v is 10 and the exponent about 3.162. yMid must lie strictly between y0 and y1, or the
    // logarithm or the division breaks down.
    exponent_ = std::exp(std::log(1.0 / ((yMid - y0) / yRange_)) / 2.0);
}

double SliderCurve::map(double x) const {
    return y0_ + yRange_ * std::pow((x - x0_) / xRange_, exponent_);
}

double SliderCurve::unmap(double y) const {
    return x0_ + xRange_ * std::pow((y - y0_) / yRange_, 1.0 / exponent_);
}

} // namespace qx
