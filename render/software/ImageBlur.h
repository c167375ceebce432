// The small blur that ends the blurred anti-aliasing levels: a Gaussian-like n x n kernel, n = 2 ceil(radius - 0.5)
// + 1, over an RGB or RGBA image or over rows of BGRA pixels, every pixel or (selective) only pixels near a colour
// edge. Every read comes from a snapshot, so the result does not depend on the order pixels are visited: an image in
// memory is blurred in bands of rows on the render threads, a paged one row by row.
//
//   blurImage(frame, false, 0.6f, 0.0f, budget);
//   blurImage(frame, false, 0.6f, 0.0f, budget, keptSnapshot);          // a std::vector<uint8_t> kept between frames
//   blurRows(true, 2.5f, 1.0f, BgraRows{width, height, -stride, lastRow}, budget);   // bottom-up rows
//
// The kernel is centred: sample i of n sits at (i - (n - 1) / 2) / radius, so radii such as 0.6 and 1.5 blur
// symmetrically and never shift the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx {

class ImageBuffer;

// Rows of 4-byte B, G, R, A pixels: row y starts at pixels + y x stride (the stride may be negative).
struct BgraRows {
    int32_t width = 0;
    int32_t height = 0;
    std::ptrdiff_t stride = 0;
    uint8_t* pixels = nullptr;
};

// The n x n weights, row after row, summing to 1.
void makeBlurKernel(float radius, int32_t n, std::vector<float>& weights);
int32_t blurKernelSize(float radius);
// 0, or -1 for an image of another kind than RGB or RGBA (nothing allocated). Raises the allocation failure.
[[nodiscard]] int32_t blurImage(ImageBuffer& image, bool selective, float radius, float blurParameter,
                                int64_t memoryBudget);
// The same, an image in memory taking its snapshot in scratch (resized as needed), which a caller blurring frame
// after frame keeps so that the snapshot's memory is not taken afresh each time.
[[nodiscard]] int32_t blurImage(ImageBuffer& image, bool selective, float radius, float blurParameter,
                                int64_t memoryBudget, std::vector<uint8_t>& scratch);
// 0, or -1 for rows that hold no pixels.
int32_t blurRows(bool selective, float radius, float blurParameter, const BgraRows& rows, int64_t memoryBudget);

} // namespace qx
