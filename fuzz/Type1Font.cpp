// Fuzz target: the Type 1 reader (both forms) on arbitrary bytes must end with glyphs or an error, never a crash,
// an overrun or a hang.
#include "shapes/fonts/Type1Reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::FontFile font;
    qx::Type1Reader reader(font);
    reader.readBytes(data, size);
    int64_t sum = 0;
    for (const qx::GlyphOutline& g : font.glyphs)
        for (const qx::GlyphContour& c : g.contours)
            for (const qx::GlyphPoint& p : c) sum += p.x ^ p.y;
    return sum == 1 ? 0 : 0;
}
