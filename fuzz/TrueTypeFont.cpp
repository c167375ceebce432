// Fuzz target: the TrueType reader on arbitrary bytes must end with glyphs or an error, never a crash or overrun.
#include "shapes/fonts/TrueTypeReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::FontFile font;
    qx::TrueTypeReader reader(font, 0);
    reader.readBytes(data, size);
    // Walk everything the reader stored, so a bad record shows up under the sanitizers.
    int64_t sum = 0;
    for (const qx::GlyphOutline& g : font.glyphs)
        for (const qx::GlyphContour& c : g.contours)
            for (const qx::GlyphPoint& p : c) sum += p.x ^ p.y;
    return sum == 1 ? 0 : 0;
}
