// The main command's --input picture: a file read by the host program's PNG reader, which bounds the size before it
// allocates. The file is built from the input's choices (fuzz/PngBuild.h), or is the input itself when that starts
// as a PNG file does.
#include "fuzz/PngBuild.h"
#include "testhost/PngImage.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/qx-fuzz-input-png-" + std::to_string(getpid()) + ".png";
    const std::vector<uint8_t> png = qxfuzz::pngFromChoices(data, size);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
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
