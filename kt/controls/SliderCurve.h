// SliderCurve: the power curve between a slider's thumb position (x, 0 to 1 along the track) and its value (y), so
// that the lower part of a wide range gets most of the track: the middle value yMid sits at x = 1/2 when the
// exponent is the square root of (y1 - y0) / (yMid - y0).
//
//     SliderCurve c(0.0, 1.0, 2.0, 21.8, 200.0);   // exponent sqrt(10)
//     c.map(0.5);                                  // about 24.1
#pragma once

namespace qx {

class SliderCurve {
public:
    SliderCurve(double x0, double x1, double y0, double yMid, double y1);

    void setInput(double x0, double x1);
    void setOutput(double y0, double yMid, double y1);
    // y0 + yRange * ((x - x0) / xRange) ^ exponent.
    double map(double x) const;
    // x0 + xRange * ((y - y0) / yRange) ^ (1 / exponent).
    double unmap(double y) const;

    double exponent() const { return exponent_; }

private:
    double x0_ = 0.0;
    double xRange_ = 0.0;
    double y0_ = 0.0;
    double yRange_ = 0.0;
    double exponent_ = 0.0;
};

} // namespace qx
