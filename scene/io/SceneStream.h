// SceneStream: the one interface through which scene text is read and written.
//
//   FileSceneStream s(&scene);        // the top object is pushed: depth 1
//   s.setOutput(&file);
//   scene.writeObject(s);             // begin line, keyword lines one space deeper, end line
//
// Writers format one line into the 4096-byte line buffer (setLine / appendToLine / appendFixed) and call writeLine,
// which indents it by one space per object on the stack. Numbers with a fraction go through appendFixed, never
// through "%f": the text must not depend on the process locale.
//
// Readers take tokens: runs of non-blanks, or a double-quoted string; "#" starts a comment to the end of the line.
// readToken returns 0, or -3 at the end of the input; the typed readers return 0 or -1.
#pragma once

#include "scene/core/PtrArray.h"
#include "scene/core/ReadError.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace qx {

class Serializable;
struct SceneValueRange;

class SceneStream {
public:
    static constexpr int32_t kLineBufferSize = 4096;
    // Typed readers and keyword dispatch read tokens of up to this many characters.
    static constexpr int32_t kTokenSize = 256;

    explicit SceneStream(Serializable* top);
    virtual ~SceneStream();
    SceneStream(const SceneStream&) = delete;
    SceneStream& operator=(const SceneStream&) = delete;

    // Writes the line buffer as one line, indented by the stack depth. 0, or non-zero when the output did not take
    // it (no output, or a failed write; hasWriteError() then stays true).
    virtual int32_t writeLine() = 0;
    virtual int32_t writeBytes(const void* data, int32_t n) = 0;
    // Puts n bytes as lowercase hexadecimal pairs into the line buffer, replacing it; bytes that would not fit the
    // buffer are left out. The caller then writes the line.
    virtual void writeHex(const void* data, int32_t n);
    // Writes the line buffer to the stream's second output; streams without one do nothing. Returns 0.
    virtual int32_t writeLine2();
    virtual int32_t canRead();
    // The byte position named in reader messages.
    virtual int32_t position() = 0;

    // A finite number; -1 for a token that is no number or that stands for no finite value (1e400, inf, nan).
    // A token with bytes after its number ("4x0.5") gives the number before them and is noted as damage.
    [[nodiscard]] virtual int32_t readDouble(double& out);
    // Three (or, with n == 4, four) finite single-precision values; the others are left as they are.
    [[nodiscard]] virtual int32_t readFloats(float* out, int32_t n);
    // "on" 1, "off" 0, else a decimal integer; a token that is none is noted as damage (and -1), one with bytes
    // after its digits gives the digits and is noted.
    [[nodiscard]] virtual int32_t readBool(int32_t& out);
    // The next token, cut to size - 1 characters and NUL-terminated; 0, or -3 at the end of the input.
    [[nodiscard]] virtual int32_t readToken(char* buffer, int32_t size) = 0;
    [[nodiscard]] virtual int32_t readBytes(void* buffer, int32_t n) = 0;

    // Any value type with double fields x, y (and z).
    template <class V>
    [[nodiscard]] int32_t readVector3(V& v) {
        if (readDouble(v.x) != 0 || readDouble(v.y) != 0 || readDouble(v.z) != 0) return -1;
        return 0;
    }
    template <class P>
    [[nodiscard]] int32_t readPoint2(P& p) {
        if (readDouble(p.x) != 0 || readDouble(p.y) != 0) return -1;
        return 0;
    }

    char* lineBuffer() { return line_; }
    // The NUL that ends the text already in the line buffer.
    char* lineEnd();
    // printf-style formatting into the line buffer (replacing it, or after its text); cut at the buffer's end.
    // Returns the length of the text in the buffer.
    int32_t setLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int32_t appendToLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Appends value as "%.*f" would in the "C" locale.
    int32_t appendFixed(double value, int32_t precision);
    // Writes "<keyword> v1 v2 ...": each number with six decimals whatever the process locale, then lineEnd
    // (the stored formats end most such lines with their own "\n", so a blank line follows them). Returns
    // writeLine's code.
    int32_t writeNumbersLine(const char* keyword, const double* values, int32_t n, const char* lineEnd = "\n");
    int32_t writeNumbersLine(const char* keyword, std::initializer_list<double> values, const char* lineEnd = "\n") {
        return writeNumbersLine(keyword, values.begin(), static_cast<int32_t>(values.size()), lineEnd);
    }

    PtrArrayOf<Serializable>& stack() { return stack_; }
    int32_t depth() const { return stack_.count(); }
    int32_t push(Serializable* object) { return stack_.push(object); }
    int32_t pop() { return stack_.pop(); }
    Serializable* top() const { return stack_.top(); }

    // Runs one command for the innermost object of the stack; with an empty stack the reader message says so and
    // -1 is returned.
    [[nodiscard]] int32_t processTop();
    // The loaders' command loop: pushes object and runs commands while the stack is deeper than before and input
    // remains. 0 when the object's own end line (or the end of the input) ended it, else the failing command's code.
    [[nodiscard]] int32_t runCommandLoop(Serializable& object);

    bool hasWriteError() const { return writeError_; }

    // The command being read: the numbers it reads are held within the ranges its field has (SceneValueRanges.h),
    // each in its place on the line. Serializable::processCommand starts and ends each command.
    void beginCommand(const char* className, const char* keyword);
    void endCommand() {
        ranges_ = nullptr;
        rangeCount_ = 0;
        numberIndex_ = 0;
    }

    // The reader message of the last command this stream ran: nothing, the command's first warning (code kOk with a
    // text), or its error (kDamaged for a command that failed or was never found); at most kReaderMessageLength
    // characters, which a message box shows whole. Each stream keeps its own, so one read never sees another's.
    static constexpr size_t kReaderMessageLength = 255;
    const ReadError& readerError() const { return readerError_; }
    const char* readerMessage() const { return readerError_.text(); }
    void clearReaderMessage() { readerError_ = ReadError(); }
    void setReaderMessage(ReadCode code, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Loaders that go on after a problem in the text (a block whose command failed, a text cut off inside an object)
    // note it here for a caller that must know whether the text was whole. Only the first note is kept.
    void noteProblem(const char* text);
    // Notes that the input ended inside open, the innermost object still being read.
    void noteEndedInside(const Serializable& open);
    // Notes a token where a number belongs that is none (or not finite); bad is the index in the token of the
    // first byte the number does not use, which the note names.
    void noteBadNumber(const char* token, size_t bad = 0);
    // The byte position of the first byte of the last token read, or -1 where the stream does not know it.
    int32_t tokenStart() const { return tokenStart_; }
    bool hasProblem() const { return problem_[0] != '\0'; }
    const char* problem() const { return problem_; }

protected:
    // The next number of the command, held within its field's range.
    double heldNumber(double value);

    int32_t noteWrite(bool ok) {
        if (!ok) writeError_ = true;
        return ok ? 0 : -1;
    }

    PtrArrayOf<Serializable> stack_;
    char line_[kLineBufferSize];
    bool writeError_ = false;
    int32_t tokenStart_ = -1;
    // The ranges of the command's field, and the place on the line of the next number read.
    const SceneValueRange* ranges_ = nullptr;
    int32_t rangeCount_ = 0;
    int32_t numberIndex_ = 0;
    char problem_[256] = "";
    ReadError readerError_;
};

// The largest size or scale scene text may give an object (its depth, a profile's scale, a font size). Real
// projects stay far below it; a single value such as 1e30 would make a small text cost minutes of building and
// rendering.
constexpr double kMaxSceneExtent = 1e5;

// A number as the hold warnings write it: the shortest text that reads back as the value, in no locale's manner.
struct HeldValueText {
    explicit HeldValueText(double value);
    char text[32];
};

// value held within -limit..limit; a value that is held is said on the error stream, in the same words every time.
double heldSceneValue(const char* keyword, double value, double limit = kMaxSceneExtent);
// value held within low..high, said in the same words.
double heldSceneValue(const char* keyword, double value, double low, double high);

} // namespace qx
