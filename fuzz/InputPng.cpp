// The main command's --input picture: any bytes in a file, read by the host program's PNG reader, which bounds the
// size before it allocates.
#include "testhost/PngImage.h"

#include <unistd.h>

#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/qx-fuzz-input-png-" + std::to_string(getpid()) + ".png";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    if (written) {
        qxhost::ArgbImage image;
        std::string error;
        if (qxhost::readPng(path, image, error) &&
            image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
            __builtin_trap();
    }
    (void)std::remove(path.c_str()); // best effort: the next input writes it again
    return 0;
}
