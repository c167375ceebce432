// PNG files built from structured fuzz input. libpng, which parses the bytes of the PNG targets, is not instrumented,
// so mutated bytes give the fuzzer nothing to climb: nearly every mutation dies on a chunk's CRC or the zlib stream,
// and the readers' own checks (the size limits, the row layout, the expansion of every colour type to 8-bit RGB) see
// the same few files over millions of inputs. Here the bytes choose what the file says, and the file is always
// well-formed where the choice is not the point: the header's size (small, at the readers' limits, zero or huge),
// colour type and bit depth (every valid pair, now and then an invalid one), interlacing, a palette of any length, a
// transparency chunk, the filter of every row and the image data (as long as the rows need, or cut short, or longer),
// each chunk with a correct CRC and the data in a correct zlib stream.
//
//     std::vector<uint8_t> png = qxfuzz::pngFromChoices(data, size);
//
// An input that starts with the PNG signature is a file already and is taken as it is, so raw seeds still replay.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qxfuzz {

namespace png {

inline uint32_t crc(const uint8_t* p, size_t n, uint32_t c = 0xFFFFFFFFu) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t v = i;
            for (int k = 0; k < 8; ++k) v = (v & 1) != 0 ? 0xEDB88320u ^ (v >> 1) : v >> 1;
            t[i] = v;
        }
        return t;
    }();
    for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c;
}

inline void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

inline void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    put32(out, static_cast<uint32_t>(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
}

// A zlib stream of stored blocks: no compression, every byte where the fuzzer put it.
inline std::vector<uint8_t> zlibStored(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out{0x78, 0x01};
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(raw.size() - at, 65535);
        const bool last = at + n == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<uint8_t>(n));
        out.push_back(static_cast<uint8_t>(n >> 8));
        out.push_back(static_cast<uint8_t>(~n));
        out.push_back(static_cast<uint8_t>(~n >> 8));
        out.insert(out.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    put32(out, b << 16 | a);
    return out;
}

struct Choices {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
};

// Sides the readers must treat alike: small ones, their limit either side, zero and the format's largest.
inline uint32_t side(Choices& in) {
    const uint8_t b = in.next();
    static const uint32_t odd[] = {0, 16383, 16384, 16385, 0x7FFFFFFFu, 0x80000000u, 65536, 1000000};
    if (b >= 248) return odd[b - 248];
    return 1u + b % 40;
}

} // namespace png

// The largest image data a choice builds, so that every input stays quick; larger images are cut short, which the
// readers must refuse.
constexpr size_t kMostPngData = 32 * 1024;

inline std::vector<uint8_t> pngFromChoices(const uint8_t* data, size_t size) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(data, signature, 8) == 0) return std::vector<uint8_t>(data, data + size);
    png::Choices in{data, size};
    // Colour type and bit depth: the valid pairs, then any byte pair.
    static const uint8_t pairs[][2] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1}, {3, 2},
                                       {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    constexpr size_t kPairs = sizeof pairs / sizeof pairs[0];
    const uint8_t pick = in.next();
    uint8_t type = 0, depth = 8;
    if (pick < 240) {
        type = pairs[pick % kPairs][0];
        depth = pairs[pick % kPairs][1];
    } else {
        type = in.next();
        depth = in.next();
    }
    const uint32_t width = png::side(in);
    const uint32_t height = png::side(in);
    const uint8_t flags = in.next();
    const bool interlaced = (flags & 1) != 0;

    std::vector<uint8_t> out(signature, signature + 8);
    std::vector<uint8_t> body;
    png::put32(body, width);
    png::put32(body, height);
    body.push_back(depth);
    body.push_back(type);
    body.push_back(0);
    body.push_back(0);
    body.push_back(interlaced ? 1 : 0);
    png::chunk(out, "IHDR", body);

    // A palette of any length (0 to 256 entries, or none at all), for palette images and now and then for others.
    if (type == 3 ? (flags & 2) == 0 : (flags & 6) == 6) {
        const size_t entries = in.next() + ((flags & 8) != 0 ? 1 : 0);
        body.clear();
        for (size_t i = 0; i < entries * 3; ++i) body.push_back(in.next());
        png::chunk(out, "PLTE", body);
    }
    if ((flags & 16) != 0) {
        const size_t n = type == 0 ? 2 : type == 2 ? 6 : in.next();
        body.clear();
        for (size_t i = 0; i < n; ++i) body.push_back(in.next());
        png::chunk(out, "tRNS", body);
    }

    // The rows: a filter byte each, then the pixels, for every pass when interlaced.
    const uint32_t channels = type == 0 ? 1 : type == 2 ? 3 : type == 3 ? 1 : type == 4 ? 2 : type == 6 ? 4 : 1;
    const uint64_t bitsPerPixel = static_cast<uint64_t>(channels) * std::max<uint8_t>(depth, 1);
    auto rowBytes = [&](uint64_t w) { return (w * bitsPerPixel + 7) / 8; };
    uint64_t needed = 0;
    if (!interlaced) {
        needed = static_cast<uint64_t>(height) * (1 + rowBytes(width));
    } else {
        static const int x0[] = {0, 4, 0, 2, 0, 1, 0}, dx[] = {8, 8, 4, 4, 2, 2, 1};
        static const int y0[] = {0, 0, 4, 0, 2, 0, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
        for (int p = 0; p < 7; ++p) {
            const uint64_t w = width > static_cast<uint32_t>(x0[p]) ? (width - x0[p] + dx[p] - 1) / dx[p] : 0;
            const uint64_t h = height > static_cast<uint32_t>(y0[p]) ? (height - y0[p] + dy[p] - 1) / dy[p] : 0;
            if (w > 0) needed += h * (1 + rowBytes(w));
        }
    }
    // As long as the rows need, a little short, or longer.
    const uint8_t lengthChoice = in.next();
    if (lengthChoice >= 224) needed = needed > (lengthChoice & 15u) ? needed - (lengthChoice & 15u) - 1 : 0;
    else if (lengthChoice >= 208) needed += (lengthChoice & 15u) + 1;
    const size_t rawSize = static_cast<size_t>(std::min<uint64_t>(needed, kMostPngData));
    const bool validFilters = (flags & 32) == 0;
    std::vector<uint8_t> raw(rawSize);
    const uint64_t stride = interlaced ? 0 : 1 + rowBytes(width);
    for (size_t i = 0; i < rawSize; ++i) {
        uint8_t v = in.next();
        if (validFilters && stride != 0 && i % stride == 0) v %= 5;
        raw[i] = v;
    }
    std::vector<uint8_t> stream = png::zlibStored(raw);
    // Split over one or two IDAT chunks, as writers do.
    const size_t half = (flags & 64) != 0 ? stream.size() / 2 : stream.size();
    png::chunk(out, "IDAT", std::vector<uint8_t>(stream.begin(), stream.begin() + static_cast<long>(half)));
    if (half < stream.size())
        png::chunk(out, "IDAT", std::vector<uint8_t>(stream.begin() + static_cast<long>(half), stream.end()));
    png::chunk(out, "IEND", {});
    return out;
}

} // namespace qxfuzz
