// Fuzz target: the Illustrator thumbnail decoder on arbitrary bytes must give a thumbnail or none, never read past
// its data, write past its image or ask for more memory than the sizes allow.
#include "kt/files/IllustratorThumbnail.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::IllustratorThumbnail t;
    if (qx::decodeIllustratorThumbnail(data, size, t)) {
        if (t.rgb.size() != static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 3) __builtin_trap();
        if (t.filledPixels > static_cast<size_t>(t.width) * static_cast<size_t>(t.height)) __builtin_trap();
    }
    return 0;
}
