// AccumBuffer: the sums of N x N jittered passes of a frame, 16 bits a channel, averaged into a 32-bit picture
// at the end. Colour is averaged over the passes that covered a pixel, alpha over all passes, so that the edges of
// objects blend with whatever the picture is later composited over.
//
//   GLAccumBuffer acc(width, stride, height, rows);    // rows: pixel (0, 0) of the destination picture
//   acc.beginPasses(alphaBits);
//   for (each pass) { draw; acc.accumulate(); }
//   acc.resolve(flip);                                  // flip: destination row y takes row height - 1 - y
//
// The destination picture is not owned and must outlive the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx {

class AccumBuffer {
public:
    // The largest sum is 25 passes of 255, within 16 bits.
    static constexpr int32_t kMaxPasses = 25;

    AccumBuffer(int32_t width, int32_t stride, int32_t height, uint8_t* rows);
    virtual ~AccumBuffer() = default;
    AccumBuffer(const AccumBuffer&) = delete;
    AccumBuffer& operator=(const AccumBuffer&) = delete;

    // The bytes of row y (blue, green, red, alpha): the base answers the destination's row itself.
    virtual const uint8_t* rowSource(int32_t y);
    virtual void beginPasses();
    // Adds every row once; the first pass copies.
    virtual void accumulate();
    // Colour sums become trunc(S x passes x 255 / A) where the alpha sum A is above 0, held to passes x 255 so that
    // a colour above its alpha (a texture or layer whose alpha is below its colour) cannot wrap; then each byte of
    // the destination is trunc(sum / passes).
    virtual void resolve(bool flip);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t passes() const { return passes_; }
    const int16_t* sums() const { return sums_.data(); }

protected:
    uint8_t* destinationRow(int32_t y) const { return rows_ + static_cast<ptrdiff_t>(y) * stride_; }
    void addRow(int32_t y, const uint8_t* bytes);

    int32_t width_;
    int32_t height_;
    std::vector<int16_t> sums_;
    uint8_t* rows_;
    int32_t stride_;
    int32_t passes_ = 0;
};

// An accumulation buffer that reads its rows from the current OpenGL context. With fewer than 8 alpha bits (bitmap
// targets) alpha comes from the depth buffer: 255 where something was drawn, 0 where the cleared depth remains.
class GLAccumBuffer : public AccumBuffer {
public:
    GLAccumBuffer(int32_t width, int32_t stride, int32_t height, uint8_t* rows);

    const uint8_t* rowSource(int32_t y) override;
    // The target's alpha bits decide where alpha comes from.
    void beginPasses() override;
    // Reads the whole frame with one call per buffer rather than one per row: the same bytes, far fewer calls.
    void accumulate() override;

    bool alphaFromDepth() const { return alphaFromDepth_ != 0; }
    // Tests: the row-by-row reading of the base, to compare with the whole-frame reading.
    void accumulateRowByRow() { AccumBuffer::accumulate(); }

private:
    void readRows(int32_t y, int32_t count, uint8_t* colour, uint32_t* depth);

    uint32_t farDepth_ = 0;
    uint8_t alphaFromDepth_ = 0;
    std::vector<uint32_t> depthRow_;
    std::vector<uint8_t> colorRow_;
    std::vector<uint32_t> depthFrame_;
    std::vector<uint8_t> colorFrame_;
};

} // namespace qx
