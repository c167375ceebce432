/*
 * Finds the thumbnail in the text of an Illustrator file and turns it into a picture. The file
 * reader loads a limited first part of the file, the decoder walks its lines to the thumbnail
 * header, gathers the hex data into bytes, and splits these into a palette and pixel indices,
 * which may be run-length coded. Colours are looked up into a red, green, blue buffer, and the
 * last step copies that into a ktPicture. A bad header makes decoding fail, while short data still
 * succeeds and leaves the remaining pixels black.
 */
#include "kt/files/IllustratorThumbnail.h"

#include "platform/win32/Files.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace qx {

namespace {

// 256 palette entries of three bytes each, so any index byte has an entry.
constexpr size_t kPaletteBytes = 768;
constexpr uint8_t kRunMark = 0xFD;
// "%AI7_Thumbnail" and the one character after it come before the three numbers.
constexpr size_t kThumbnailFieldsStart = 15;

// Lines of the text: CR LF, CR and LF all end a line.
class Lines {
public:
    // The lines handed out are views into this buffer, not copies, so it must outlive them.
    Lines(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool next(std::string_view& line) {
        if (pos_ >= size_) return false;
        size_t start = pos_;
        while (pos_ < size_ && data_[pos_] != '\r' && data_[pos_] != '\n') ++pos_;
        line = std::string_view(reinterpret_cast<const char*>(data_) + start, pos_ - start);
        // Testing CR before LF makes the pair CR LF one line end; LF followed by CR counts as two,
        // with an empty line between.
        if (pos_ < size_ && data_[pos_] == '\r') ++pos_;
        if (pos_ < size_ && data_[pos_] == '\n') ++pos_;
        return true;
    }
    size_t remaining() const { return size_ - pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

bool startsWith(std::string_view line, std::string_view prefix) {
    return line.size() >= prefix.size() && line.substr(0, prefix.size()) == prefix;
}

// Skips blanks, then reads a decimal integer (a missing number reads as 0); false at the end of the line.
bool parseIntField(std::string_view line, size_t& pos, int64_t& value) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size()) return false;
    bool negative = false;
    // The sign is consumed even when no digit follows, and the value is then 0.
    if (line[pos] == '-' || line[pos] == '+') negative = line[pos++] == '-';
    int64_t v = 0;
    constexpr int64_t kCap = int64_t{1} << 40; // far beyond any count a header may give, and no overflow
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') {
        v = std::min(kCap, v * 10 + (line[pos] - '0'));
        ++pos;
    }
    value = negative ? -v : v;
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

// Expands runs until the input ends or limit bytes are out. FD 04 07 gives four bytes of 07, FD FD
// gives a single FD, and other bytes stand for themselves. A run cut off by the end of the input
// is dropped.
std::vector<uint8_t> expandThumbnailRle(const uint8_t* data, size_t size, size_t limit) {
    std::vector<uint8_t> out;
    out.reserve(std::min(limit, size * 3));
    size_t i = 0;
    while (i < size && out.size() < limit) {
        uint8_t b = data[i++];
        if (b != kRunMark) {
            out.push_back(b);
            continue;
        }
        if (i >= size) break;
        uint8_t n = data[i++];
        if (n == kRunMark) {
            out.push_back(kRunMark);
            continue;
        }
        if (i >= size) break;
        uint8_t v = data[i++];
        // The last run is shortened to fit, so the result never exceeds limit.
        size_t count = std::min<size_t>(n, limit - out.size());
        out.insert(out.end(), count, v);
    }
    return out;
}

bool decodeIllustratorThumbnail(const uint8_t* data, size_t size, IllustratorThumbnail& out) {
    out = IllustratorThumbnail();
    if (!data || size == 0) return false;
    Lines lines(data, size);
    std::string_view line;
    int64_t width = 0;
    int64_t height = 0;
    int64_t depth = 0;
    bool found = false;
    while (lines.next(line)) {
        if (!startsWith(line, "%AI7_Thumbnail")) continue;
        size_t pos = kThumbnailFieldsStart;
        // In "%AI7_Thumbnail: 128 96 8" the fields start at the blank after the colon and read as
        // 128, 96 and 8.
        found = pos <= line.size() && parseIntField(line, pos, width) && parseIntField(line, pos, height) &&
                parseIntField(line, pos, depth) && width != 0 && height != 0 && depth != 0;
        break; // only the first such line counts
    }
    // Besides refusing negative sizes, the upper bound limits the pixel buffer allocated below.
    if (!found || width < 1 || height < 1 || width > kMaxThumbnailSide || height > kMaxThumbnailSide) return false;
    if (depth != 8) return false;
    // The data header must be the very next line.
    if (!lines.next(line) || !startsWith(line, "%%BeginData: ")) return false;
    size_t pos = std::strlen("%%BeginData: ");
    int64_t count = 0;
    // The count is in hex digits, two to a byte, so a count of 1 holds no byte and is refused.
    if (!parseIntField(line, pos, count) || count / 2 <= 0) return false;
    // The data cannot be longer than the hex text that is left, whatever the count says.
    size_t budget = std::min(static_cast<size_t>(count / 2), lines.remaining() / 2 + 1);
    std::vector<uint8_t> bytes;
    bytes.reserve(budget);
    while (bytes.size() < budget && lines.next(line)) {
        if (startsWith(line, "%%EndData")) break;
        // The first character of each data line is skipped: "%0A1B" gives the bytes 0A and 1B. An
        // odd digit at the end is ignored.
        for (size_t i = 1; i + 1 < line.size() && bytes.size() < budget; i += 2) {
            int hi = hexValue(line[i]);
            int lo = hexValue(line[i + 1]);
            if (hi < 0 || lo < 0) break; // the rest of a damaged line is not data
            bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
    }
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    out.rgb.assign(pixels * 3, 0);
    if (bytes.size() < kPaletteBytes) return true; // no palette: the picture stays blank
    const uint8_t* palette = bytes.data();
    std::vector<uint8_t> indices;
    // The three letters after the palette mark coded indices; without them the bytes are the
    // indices themselves.
    if (bytes.size() >= kPaletteBytes + 3 && std::memcmp(bytes.data() + kPaletteBytes, "RLE", 3) == 0) {
        indices = expandThumbnailRle(bytes.data() + kPaletteBytes + 3, bytes.size() - kPaletteBytes - 3, pixels);
    } else {
        size_t n = std::min(pixels, bytes.size() - kPaletteBytes);
        indices.assign(bytes.begin() + static_cast<std::ptrdiff_t>(kPaletteBytes),
                       bytes.begin() + static_cast<std::ptrdiff_t>(kPaletteBytes + n));
    }
    for (size_t i = 0; i < indices.size(); ++i) {
        // The highest index, 255, reads bytes 765 to 767, the last of the palette.
        const uint8_t* entry = palette + static_cast<size_t>(indices[i]) * 3;
        std::memcpy(&out.rgb[i * 3], entry, 3);
    }
    // Less than width times height when the data ran short.
    out.filledPixels = indices.size();
    return true;
}

bool readIllustratorThumbnailFile(const char* path, IllustratorThumbnail& out) {
    out = IllustratorThumbnail();
    if (!path || !*path) return false;
    // No sharing is allowed, so opening fails while another handle to the file is open for reading
    // or writing.
    win32::HANDLE h = win32::CreateFileA(path, win32::GENERIC_READ, 0, nullptr, win32::OPEN_EXISTING, 0, nullptr);
    if (h == win32::INVALID_HANDLE_VALUE) return false;
    win32::DWORD high = 0;
    win32::DWORD low = win32::GetFileSize(h, &high);
    uint64_t size = (static_cast<uint64_t>(high) << 32) | low;
    // INVALID_FILE_SIZE can also be the genuine low half of a large size; only the last error
    // tells the two apart.
    if (low == win32::INVALID_FILE_SIZE && win32::GetLastError() != 0) size = 0;
    // Of a longer file only the beginning is searched.
    size = std::min<uint64_t>(size, kMaxThumbnailSearchBytes);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    win32::DWORD got = 0;
    bool read =
        size > 0 && win32::ReadFile(h, bytes.data(), static_cast<win32::DWORD>(size), &got, nullptr) && got == size;
    win32::CloseHandle(h);
    return read && decodeIllustratorThumbnail(bytes.data(), bytes.size(), out);
}

std::unique_ptr<ktPicture> readIllustratorThumbnail(const char* path) {
    IllustratorThumbnail t;
    if (!readIllustratorThumbnailFile(path, t)) return nullptr;
    auto picture = std::make_unique<ktPicture>(t.width, t.height, 24);
    for (int32_t y = 0; y < t.height; ++y) {
        for (int32_t x = 0; x < t.width; ++x) {
            const uint8_t* in =
                &t.rgb[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 3];
            // The address is asked for pixel by pixel, so nothing here depends on the picture's
            // row order or padding.
            uint8_t* out = picture->pixel(x, y); // blue, green, red
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return picture;
}

} // namespace qx
