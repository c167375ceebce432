// Fuzz target: a TrueType font as the text build opens one, from a file read piece by piece as the tables and the
// glyphs a text reaches are asked for (FontFile, FontFileBytes). Whatever the file holds, the read must end with glyphs
// or an error, never a crash, an overrun or a read past what was loaded.
#include "scene/core/Diagnostics.h"
#include "shapes/fonts/FontFile.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/qx-fuzz-truetype-" + std::to_string(getpid()) + ".ttf";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    int64_t sum = 0;
    if (written) {
        qx::DiagnosticsCapture quiet;
        qx::FontFile font(path.c_str(), 0);
        // Walk everything the reader stored, so a bad record shows up under the sanitizers.
        for (const qx::GlyphOutline& g : font.glyphs)
            for (const qx::GlyphContour& c : g.contours)
                for (const qx::GlyphPoint& p : c) sum += p.x ^ p.y;
    }
    (void)std::remove(path.c_str()); // best effort: the next input writes it again
    return sum == 1 ? 0 : 0;
}
