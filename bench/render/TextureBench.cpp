// Texture figures: the summed-area build of a 4096 x 4096 RGBA picture, ten million samples of mixed footprints,
// and reading a large Targa and SGI file. When netpbm's tgatoppm / sgitopnm or ImageMagick's convert are on the
// PATH, the same files are read by them too (converted to /dev/null), so the figures stand side by side.
#include "render/image/ImageBuffer.h"
#include "render/image/ImageReaders.h"
#include "render/texture/TextureImage.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// The Targa and SGI headers below spell this size out by hand as the bytes 0x10 0x00 in their own
// byte order, so a change here must be made there too.
constexpr int32_t kSide = 4096;

// The 64 MiB picture is filled on the first call and kept for the process. The static texture in
// BM_MixedFootprintSamples is built from it as well.
qx::ImageBuffer& bigPicture() {
    static qx::ImageBuffer image(kSide, kSide, qx::ImageBuffer::kRGBA, nullptr, 0);
    static bool filled = false;
    if (!filled) {
        uint8_t* p = image.pixelAddressRGBA(0, 0);
        // Multiplying and shifting scatters the byte values, and the cast keeps the low eight
        // bits: i = 0 gives 0, and i = 1 gives 324027 & 255 = 187.
        for (size_t i = 0; i < size_t(kSide) * kSide * 4; ++i) p[i] = uint8_t((i * 2654435761u) >> 13);
        filled = true;
    }
    return image;
}

std::string benchFile(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// A 4096 x 4096 run-length 32-bit Targa of smooth bands (so runs occur), and a verbatim RGBA SGI file.
const std::string& largeTarga() {
    // A non-empty path marks the file as written, so later calls in the same process return the
    // name without writing again.
    static std::string path;
    if (path.empty()) {
        path = benchFile("qx-bench-large.tga");
        std::ofstream out(path, std::ios::binary);
        // Type 10 is run-length true colour. Width and height are little-endian, so 0x00 0x10 is
        // 4096; then come 32 bits a pixel and 8 alpha bits.
        const uint8_t header[18] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x10, 0x00, 0x10, 32, 8};
        out.write(reinterpret_cast<const char*>(header), 18);
        std::vector<char> row;
        for (int32_t y = 0; y < kSide; ++y) {
            row.clear();
            for (int32_t x = 0; x < kSide; x += 16) {
                // The high bit marks a run and the low seven bits hold its length less one, so
                // 0x8F repeats the next pixel 16 times. A row is 256 packets of 5 bytes, 1280 in
                // all.
                row.push_back(char(0x8F)); // a run of 16
                // Targa stores a pixel as blue, green, red, alpha.
                const uint8_t v[4] = {uint8_t(x >> 4), uint8_t(y), uint8_t(x ^ y), 255};
                row.insert(row.end(), v, v + 4);
            }
            out.write(row.data(), std::streamsize(row.size()));
        }
    }
    return path;
}

const std::string& largeSgi() {
    static std::string path;
    if (path.empty()) {
        path = benchFile("qx-bench-large.sgi");
        std::ofstream out(path, std::ios::binary);
        std::vector<char> header(512, 0);
        // SGI fields are big-endian: the magic 0x01DA, a zero for verbatim storage, one byte a
        // channel, three dimensions, 4096 by 4096, and four channels.
        header[0] = 0x01;
        header[1] = char(0xDA);
        header[3] = 1;
        header[5] = 3;
        header[6] = header[8] = 0x10;
        header[11] = 4;
        out.write(header.data(), 512);
        std::vector<char> row(kSide);
        // Verbatim SGI data is planar: all rows of one channel come before the next channel, not
        // interleaved pixels.
        for (int32_t c = 0; c < 4; ++c)
            for (int32_t y = 0; y < kSide; ++y) {
                for (int32_t x = 0; x < kSide; ++x) row[size_t(x)] = char((x * (c + 1) + y) & 0xFF);
                out.write(row.data(), kSide);
            }
    }
    return path;
}

void BM_SummedAreaBuild4096(benchmark::State& state) {
    qx::ImageBuffer& image = bigPicture();
    for (auto _ : state) {
        // Built and destroyed inside the loop, so each iteration times a whole construction, with
        // the picture already filled.
        qx::TextureImage texture(&image, "big");
        benchmark::DoNotOptimize(texture.hasTable());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_SummedAreaBuild4096)->Unit(benchmark::kMillisecond);

void BM_MixedFootprintSamples(benchmark::State& state) {
    // Static, so the table is built once, outside the timing, even when the library calls this
    // function again with another iteration count.
    static qx::TextureImage texture(&bigPicture(), "big");
    // The fixed seed gives the same rectangles on each run, which keeps the figures comparable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> where(0.0, kSide - 1.0);
    // Footprints from a tenth of a texel to 40 texels: bilinear, blended and area samples.
    std::uniform_real_distribution<double> extent(0.1, 40.0);
    // 4096 rectangles of two corners each, prepared ahead so that random number generation is not
    // timed.
    std::vector<double> rects(4 * 4096);
    for (size_t i = 0; i < rects.size(); i += 4) {
        rects[i] = where(rng);
        rects[i + 1] = where(rng);
        // i steps by 4, so every second rectangle is made narrow here and every third one flat
        // below; one in six is both. At i = 12 the width stays full and the height is scaled by
        // 0.02.
        rects[i + 2] = rects[i] + extent(rng) * (i % 8 == 0 ? 0.02 : 1.0);
        rects[i + 3] = rects[i + 1] + extent(rng) * (i % 12 == 0 ? 0.02 : 1.0);
    }
    constexpr int64_t kSamples = 10000000;
    for (auto _ : state) {
        float sum = 0;
        qx::ColorRGBA c;
        for (int64_t k = 0; k < kSamples; ++k) {
            const double* r = &rects[size_t(k % 4096) * 4];
            texture.sampleArea(r[0], r[1], r[2], r[3], c);
            // Summing a channel gives the samples a use, so the compiler cannot discard them.
            sum += c.r;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_MixedFootprintSamples)->Unit(benchmark::kMillisecond);

void BM_ReadLargeTarga(benchmark::State& state) {
    // The file is written, if need be, before the loop, so only reading is timed.
    const std::string& path = largeTarga();
    for (auto _ : state) {
        qx::ImageBuffer image;
        if (!qx::readTarga(image, path.c_str()).ok()) state.SkipWithError("read failed");
    }
}
BENCHMARK(BM_ReadLargeTarga)->Unit(benchmark::kMillisecond);

void BM_ReadLargeSgi(benchmark::State& state) {
    const std::string& path = largeSgi();
    for (auto _ : state) {
        qx::ImageBuffer image;
        if (!qx::readSGI(image, path.c_str()).ok()) state.SkipWithError("read failed");
    }
}
BENCHMARK(BM_ReadLargeSgi)->Unit(benchmark::kMillisecond);

// The shell's command -v exits with zero only when it finds the tool, and its output is discarded.
bool onPath(const char* tool) {
    std::string probe = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

// The peer reads the same file; the command line is fixed here and the path is the benchmark's own.
void peerRead(benchmark::State& state, const char* tool, const char* form, const std::string& path) {
    if (!onPath(tool)) {
        state.SkipWithError((std::string(tool) + " is not installed").c_str());
        return;
    }
    char command[1024];
    std::snprintf(command, sizeof command, form, path.c_str());
    for (auto _ : state)
        if (std::system(command) != 0) state.SkipWithError("peer failed");
}

void BM_PeerNetpbmTarga(benchmark::State& s) {
    peerRead(s, "tgatoppm", "tgatoppm '%s' >/dev/null 2>&1", largeTarga());
}
void BM_PeerNetpbmSgi(benchmark::State& s) {
    peerRead(s, "sgitopnm", "sgitopnm '%s' >/dev/null 2>&1", largeSgi());
}
void BM_PeerImageMagickTarga(benchmark::State& s) {
    // The rgba:- output is raw pixels, so no image encoder adds to the reading time.
    peerRead(s, "identify", "convert '%s' rgba:- >/dev/null 2>&1", largeTarga());
}
void BM_PeerImageMagickSgi(benchmark::State& s) {
    // The sgi: prefix names the input format outright rather than leaving it to be detected.
    peerRead(s, "identify", "convert 'sgi:%s' rgba:- >/dev/null 2>&1", largeSgi());
}
BENCHMARK(BM_PeerNetpbmTarga)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerNetpbmSgi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerImageMagickTarga)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerImageMagickSgi)->Unit(benchmark::kMillisecond);

} // namespace
