#include "scene/io/SceneStream.h"

#include "scene/core/Diagnostics.h"
#include "scene/core/NumberText.h"
#include "scene/io/SceneValueRanges.h"
#include "scene/io/Serializable.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace qx {

namespace {

// "%f" into a float: the digits are rounded once, straight to single precision, as the C library does. Infinities,
// NaN and numbers beyond the float range are refused like any other bad number: they would reach meshes and renders.
bool parseFloatToken(const char* token, float& out, size_t& used) {
    size_t n = std::strlen(token);
    double d = 0.0;
    used = parseDouble(token, n, d);
    if (used == 0 || !std::isfinite(d)) return false;
    const char* p = token;
    while (isCBlank(*p)) ++p;
    const char* end = token + used;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    float f = 0.0f;
    auto r = std::from_chars(p, end, f, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != end)
        f = static_cast<float>(negative ? -d : d);
    else if (negative)
        f = -f;
    if (!std::isfinite(f)) return false;
    out = f;
    return true;
}

int32_t vformatInto(char* at, size_t room, const char* format, va_list args) {
    if (room == 0) return 0;
    int n = std::vsnprintf(at, room, format, args);
    if (n < 0) {
        *at = '\0';
        return 0;
    }
    return static_cast<int32_t>(static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room - 1);
}

} // namespace

SceneStream::SceneStream(Serializable* top) : stack_(0, 12) {
    line_[0] = '\0';
    stack_.push(top);
}

SceneStream::~SceneStream() = default;

void SceneStream::writeHex(const void* data, int32_t n) {
    static const char digits[] = "0123456789abcdef";
    const auto* bytes = static_cast<const uint8_t*>(data);
    int32_t fit = n < 0 ? 0 : n;
    if (fit > (kLineBufferSize - 1) / 2) fit = (kLineBufferSize - 1) / 2;
    for (int32_t i = 0; i < fit; ++i) {
        line_[2 * i] = digits[bytes[i] >> 4];
        line_[2 * i + 1] = digits[bytes[i] & 15];
    }
    line_[2 * fit] = '\0';
}

int32_t SceneStream::writeLine2() {
    return 0;
}

int32_t SceneStream::canRead() {
    return 1;
}

int32_t SceneStream::readDouble(double& out) {
    char token[kTokenSize];
    if (readToken(token, kTokenSize) != 0) return -1;
    double v = 0.0;
    const size_t length = std::strlen(token);
    const size_t used = parseDouble(token, length, v);
    // Not finite (1e400, "inf", "nan"): a bad number, never a value for the scene.
    if (used == 0 || !std::isfinite(v)) {
        noteBadNumber(token);
        return -1;
    }
    // A flipped or stray byte inside a number ("-1\xe04.9", "4x0.5") would otherwise pass as the shorter number it
    // cuts off: the value is taken as before, but the text is known not to be whole.
    if (used < length) noteBadNumber(token, used);
    out = heldNumber(v);
    return 0;
}

void SceneStream::beginCommand(const char* className, const char* keyword) {
    numberIndex_ = 0;
    ranges_ = findSceneValueRanges(className, keyword, rangeCount_);
}

double SceneStream::heldNumber(double value) {
    const int32_t index = numberIndex_++;
    for (int32_t i = 0; i < rangeCount_; ++i) {
        if (ranges_[i].index < 0 || ranges_[i].index == index) return heldSceneValueIn(ranges_[i], value);
    }
    return value;
}

// The command that asked leaves its value as it was, and the read goes on; but the text was not whole, and a caller
// that must know (a render of the project) hears of it rather than drawing the old value as if the file said so.
void SceneStream::noteBadNumber(const char* token, size_t bad) {
    char text[120];
    const int32_t at = tokenStart_ >= 0 ? tokenStart_ + static_cast<int32_t>(bad) : position();
    std::snprintf(text, sizeof text, "Scene error: <<%.40s>> is not a number, at byte %d.", token, at);
    noteProblem(text);
}

int32_t SceneStream::readFloats(float* out, int32_t n) {
    int32_t count = n == 4 ? 4 : 3;
    for (int32_t i = 0; i < count; ++i) {
        char token[kTokenSize];
        if (readToken(token, kTokenSize) != 0) return -1;
        size_t used = 0;
        if (!parseFloatToken(token, out[i], used)) {
            noteBadNumber(token);
            return -1;
        }
        if (token[used] != '\0') noteBadNumber(token, used);
        out[i] = static_cast<float>(heldNumber(out[i]));
    }
    return 0;
}

int32_t SceneStream::readBool(int32_t& out) {
    char token[kTokenSize];
    if (readToken(token, kTokenSize) != 0) return -1;
    if (std::strcmp(token, "on") == 0) {
        out = static_cast<int32_t>(heldNumber(1));
        return 0;
    }
    if (std::strcmp(token, "off") == 0) {
        out = static_cast<int32_t>(heldNumber(0));
        return 0;
    }
    int32_t v = 0;
    const size_t length = std::strlen(token);
    const size_t used = parseInt(token, length, v);
    if (used == 0) {
        noteBadNumber(token);
        return -1;
    }
    if (used < length) noteBadNumber(token, used);
    // Integer fields take the range of their field as whole numbers.
    out = static_cast<int32_t>(heldNumber(v));
    return 0;
}

char* SceneStream::lineEnd() {
    return line_ + std::strlen(line_);
}

int32_t SceneStream::setLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int32_t n = vformatInto(line_, kLineBufferSize, format, args);
    va_end(args);
    return n;
}

int32_t SceneStream::appendToLine(const char* format, ...) {
    char* end = lineEnd();
    size_t used = static_cast<size_t>(end - line_);
    va_list args;
    va_start(args, format);
    int32_t n = vformatInto(end, kLineBufferSize - used, format, args);
    va_end(args);
    return static_cast<int32_t>(used) + n;
}

int32_t SceneStream::writeNumbersLine(const char* keyword, const double* values, int32_t n, const char* lineEnd) {
    // A model's vertex lines are most of a large project's text: the line is made in one pass, each number in the
    // form appendFixed gives it. Only a line too long for the buffer is made piece by piece, which cuts it where
    // it has always been cut.
    char* at = line_;
    char* const last = line_ + kLineBufferSize - 1;
    auto put = [&](const char* text) {
        const size_t length = std::strlen(text);
        if (length > static_cast<size_t>(last - at)) return false;
        std::memcpy(at, text, length);
        at += length;
        return true;
    };
    bool fits = put(keyword);
    for (int32_t i = 0; fits && i < n; ++i) {
        fits = put(" ");
        if (!fits) break;
        // Room for the number and the terminator that follows the line.
        const int32_t room = static_cast<int32_t>(last - at) + 1;
        const int32_t n = formatFixed(at, room, values[i], 6);
        fits = n > 0 && n < room;
        if (fits) at += n;
    }
    fits = fits && put(lineEnd);
    if (fits) {
        *at = '\0';
    } else {
        setLine("%s", keyword);
        for (int32_t i = 0; i < n; ++i) {
            appendToLine(" ");
            appendFixed(values[i], 6);
        }
        appendToLine("%s", lineEnd);
    }
    return writeLine();
}

int32_t SceneStream::appendFixed(double value, int32_t precision) {
    char* end = lineEnd();
    int32_t used = static_cast<int32_t>(end - line_);
    int32_t n = formatFixed(end, kLineBufferSize - used, value, precision);
    return used + (n < kLineBufferSize - used ? n : kLineBufferSize - used - 1);
}

int32_t SceneStream::processTop() {
    if (stack_.count() == 0) {
        setReaderMessage(ReadCode::kDamaged, "Error processing command stack while loading scene.");
        return -1;
    }
    Serializable* object = top();
    if (!object) {
        setReaderMessage(ReadCode::kDamaged, "Error processing command stack while loading scene.");
        return -1;
    }
    return object->processCommand(*this);
}

int32_t SceneStream::runCommandLoop(Serializable& object) {
    int32_t before = depth();
    push(&object);
    while (depth() > before && canRead()) {
        int32_t r = processTop();
        if (r != 0) return r;
    }
    if (depth() > before && top() != nullptr) noteEndedInside(*top());
    return 0;
}

void SceneStream::setReaderMessage(ReadCode code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char text[kReaderMessageLength + 1];
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    readerError_ = ReadError(code, n < 0 ? std::string() : std::string(text));
}

void SceneStream::noteProblem(const char* text) {
    if (hasProblem()) return;
    std::snprintf(problem_, sizeof problem_, "%s", text != nullptr && text[0] != '\0' ? text : "Scene error.");
}

void SceneStream::noteEndedInside(const Serializable& open) {
    char text[160];
    std::snprintf(text, sizeof text, "Scene error: the text ends inside <<%s>> at byte %d.", open.className(),
                  position());
    noteProblem(text);
}

HeldValueText::HeldValueText(double value) {
    // The shortest text that reads back as the value, as %g writes it in the "C" locale: a warning about scene text
    // must not depend on the host's decimal comma any more than the text itself does.
    const auto end = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::general).ptr;
    *end = '\0';
}

double heldSceneValue(const char* keyword, double value, double limit) {
    if (value >= -limit && value <= limit) return value;
    diagErr("Scene text: a %s beyond %s is held at %s.\n", keyword, HeldValueText(limit).text,
            HeldValueText(limit).text);
    return value < 0 ? -limit : limit;
}

double heldSceneValue(const char* keyword, double value, double low, double high) {
    if (value >= low && value <= high) return value;
    if (low == -high) return heldSceneValue(keyword, value, high);
    const double held = value < low ? low : high;
    diagErr("Scene text: a %s %s %s is held at %s.\n", keyword, value < low ? "below" : "beyond",
            HeldValueText(held).text, HeldValueText(held).text);
    return held;
}

} // namespace qx
