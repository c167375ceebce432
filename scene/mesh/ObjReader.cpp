#include "scene/mesh/ObjReader.h"

#include "scene/core/Diagnostics.h"
#include "scene/core/FileLoad.h"
#include "scene/core/NumberText.h"
#include "scene/mesh/PolygonBuilder.h"

#include "scene/core/LargeBlock.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {

namespace {

// A lenient read looks at no more of a number's field than this, as atof of a fixed line buffer did; longer runs of
// digits change nothing that a double can hold.
constexpr size_t kLongestNumberText = 255;
// References of up to this many digits are read in place; longer ones go through parseInt, which clamps them.
constexpr size_t kPlainReferenceDigits = 9;
// A field quoted in an error is cut to this many characters.
constexpr int kQuotedField = 40;

// A decimal that fits a double's mantissa whole is exactly the quotient of two numbers a double holds exactly, so one
// division rounds it as the general parser does; files written by programs are almost all of this form.
constexpr int kExactDigits = 15;
constexpr double kPowersOfTen[kExactDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A field that is wholly "[+-]digits[.digits]" of at most kExactDigits digits: true and its value. Anything else is
// left to parseDouble.
inline bool plainDecimal(const char* p, const char* end, double& value) {
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    uint64_t mantissa = 0;
    int digits = 0, fraction = 0;
    const char* const first = p;
    for (; p < end && static_cast<unsigned>(*p - '0') <= 9; ++p, ++digits) mantissa = mantissa * 10 + (*p - '0');
    if (p == first) return false;
    if (p < end && *p == '.') {
        const char* const dot = ++p;
        for (; p < end && static_cast<unsigned>(*p - '0') <= 9; ++p, ++digits) mantissa = mantissa * 10 + (*p - '0');
        fraction = static_cast<int>(p - dot);
        if (fraction == 0) return false;
    }
    if (p != end || digits > kExactDigits) return false;
    const double magnitude = static_cast<double>(mantissa) / kPowersOfTen[fraction];
    value = negative ? -magnitude : magnitude;
    return true;
}

// Lines of the text: a line ends at a carriage return or a line feed, and breaks met before any character are
// skipped, so CR LF, LF and CR files read alike and blank lines vanish. A line is never cut.
class ObjLines {
public:
    explicit ObjLines(std::string_view text) : text_(text) {}
    bool next(std::string_view& line) {
        const size_t n = text_.size();
        while (pos_ < n && (text_[pos_] == '\r' || text_[pos_] == '\n')) ++pos_;
        if (pos_ >= n) return false;
        start_ = pos_;
        // A plain scan: records are a few dozen bytes, shorter than what a block search needs to pay for its call.
        const char* const data = text_.data();
        size_t end = start_;
        while (end < n && data[end] != '\n' && data[end] != '\r') ++end;
        pos_ = end;
        line = text_.substr(start_, pos_ - start_);
        ++count_;
        return true;
    }
    // Lines handed out so far.
    int64_t count() const { return count_; }
    // The number of the last line handed out as an editor shows it (CR LF is one break), for an error; counted only
    // then, so a good file never pays for it.
    long long lineNumber() const {
        long long number = 1;
        for (size_t i = 0; i < start_; ++i)
            if (text_[i] == '\n' || (text_[i] == '\r' && (i + 1 >= text_.size() || text_[i + 1] != '\n'))) ++number;
        return number;
    }

private:
    std::string_view text_;
    size_t pos_ = 0, start_ = 0;
    int64_t count_ = 0;
};

class ObjParser {
public:
    // What the sink holds: before the read, and while an element is read (its corners add nothing).
    struct Counts {
        int32_t v, t, n;
    };

    ObjParser(MeshSink& sink, const ObjReadOptions& options)
        : sink_(sink), lines_(std::string_view()), options_(options),
          lenient_(options.strictness == ObjStrictness::kLenient), builder_(&sink, kPolygonFace),
          section_(options.section), before_{sink.vertexCount(), sink.uvCount(), sink.normalCount()} {}

    ReadError run(std::string_view text) {
        ReadError e = feed(text);
        if (e.ok()) finish();
        return e;
    }

    // One piece of whole lines; pieces read one after the other read as their joined text would, given that no
    // piece ends inside an element continued on the next line.
    ReadError feed(std::string_view text) {
        lines_ = ObjLines(text);
        std::string_view line;
        while (lines_.next(line)) {
            if (options_.step && ++linesRead_ % kObjLinesPerStep == 0) options_.step();
            if (lenient_ && lenientRecord(line)) continue;
            if (!lenient_) line = line.substr(0, line.find('#'));
            split(line, fields_);
            if (fields_.empty()) continue;
            const std::string_view key = fields_[0];
            bool good = true;
            if (key == "v" || key == "vt" || key == "vn")
                good = vector(key);
            else if (key == "f" || key == "l" || key == "p" || (lenient_ && key == "fo"))
                good = element(key);
            else if (key == "g" && options_.group && fields_.size() >= 2)
                section_ = options_.group(fields_[1]);
            if (!good) return error_;
        }
        return ReadError();
    }

    void finish() {
        if (nonFinite_ > 0) diagOut("OBJ Import: %d numbers out of range read as 0 !\n", nonFinite_);
    }

private:
    bool blank(char c) const { return lenient_ ? c == ' ' || c == '\t' || c == '\n' : isCBlank(c); }

    void split(std::string_view line, std::vector<std::string_view>& fields) const {
        fields.clear();
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && blank(line[i])) ++i;
            const size_t start = i;
            while (i < line.size() && !blank(line[i])) ++i;
            if (i > start) fields.push_back(line.substr(start, i - start));
        }
    }

    bool fail(const char* what, std::string_view field) {
        error_ = ReadError::format(ReadCode::kDamaged, "OBJ line %lld: %s \"%.*s\".", lines_.lineNumber(), what,
                                   static_cast<int>(std::min<size_t>(field.size(), kQuotedField)), field.data());
        return false;
    }

    // A strict number fills its whole field and is finite: 1e400, "inf" and "nan" must not reach the mesh. A lenient
    // one is what atof reads of the field, and one out of range becomes 0.
    bool number(std::string_view field, double& value) {
        if (plainDecimal(field.data(), field.data() + field.size(), value)) return true;
        if (lenient_) {
            value = 0;
            parseDouble(field.data(), std::min(field.size(), kLongestNumberText), value);
            if (!std::isfinite(value)) {
                value = 0;
                ++nonFinite_;
            }
            return true;
        }
        if (parseDouble(field.data(), field.size(), value) == field.size() && std::isfinite(value)) return true;
        return fail("a bad number", field);
    }

    bool vector(std::string_view key) {
        double c[3] = {0, 0, 0};
        const size_t want = key == "vt" ? 2 : 3;
        if (!lenient_ && fields_.size() < want + 1) return fail("too few numbers in the record", key);
        for (size_t k = 0; k < 3 && k + 1 < fields_.size(); ++k)
            if (!number(fields_[k + 1], c[k])) return false;
        const Vector3 v(c[0], c[1], c[2]);
        if (key == "v")
            sink_.addVertex(v);
        else if (key == "vn")
            sink_.addNormal(v);
        else
            sink_.addUV(v);
        return true;
    }

    // The element a reference names among the count read so far: 1-based, or negative to count back from the last;
    // -1 for 0 and for anything outside what was read. A strict reference must fill its field; a lenient one is what
    // atoi reads of it.
    int64_t reference(std::string_view field, int32_t count, bool& whole) const {
        // Plain digits, as most references are: what parseInt reads of them.
        if (!field.empty() && field.size() <= kPlainReferenceDigits) {
            int64_t raw = 0;
            size_t i = 0;
            for (; i < field.size() && static_cast<unsigned>(field[i] - '0') <= 9; ++i) raw = raw * 10 + (field[i] - '0');
            if (i == field.size()) {
                whole = true;
                return raw > 0 ? raw - 1 : raw + count;
            }
        }
        int32_t raw = 0;
        const size_t used =
            parseInt(field.data(), lenient_ ? std::min(field.size(), kLongestNumberText) : field.size(), raw);
        whole = used == field.size();
        return raw > 0 ? static_cast<int64_t>(raw) - 1 : static_cast<int64_t>(raw) + count;
    }

    // A reference of the file's own numbering: a positive number counts from the items held before the read.
    int64_t ownReference(std::string_view field, int32_t count, int32_t before, bool& whole) const {
        const int64_t index = reference(field, count, whole);
        return index >= 0 && !field.empty() && field.front() != '-' ? index + before : index;
    }

    static bool valid(int64_t index, int32_t count) { return index >= 0 && index < count; }

    // Up to three slash-separated parts of a corner; more tells whether slashes follow the third.
    static int32_t cornerParts(std::string_view corner, std::string_view (&parts)[3], bool& more) {
        int32_t count = 0;
        size_t start = 0;
        more = false;
        while (count < 3) {
            // A plain scan: a corner is a few characters.
            size_t slash = start;
            while (slash < corner.size() && corner[slash] != '/') ++slash;
            parts[count++] = corner.substr(start, slash - start);
            if (slash == corner.size()) return count;
            start = slash + 1;
        }
        more = true;
        return count;
    }


    bool strictCorner(std::string_view corner, Counts counts) {
        std::string_view parts[3];
        bool more = false;
        const int32_t count = cornerParts(corner, parts, more);
        bool whole = false;
        // A file read into a mesh that already holds items numbers its own from 1: its references count from what
        // the mesh held before the read.
        const int64_t v = ownReference(parts[0], counts.v, before_.v, whole);
        if (!whole || !valid(v, counts.v)) return fail("a vertex reference to nothing read", corner);
        builder_.addVertexIndex(static_cast<int32_t>(v));
        if (count >= 2 && !parts[1].empty()) {
            const int64_t t = ownReference(parts[1], counts.t, before_.t, whole);
            if (!whole || !valid(t, counts.t)) return fail("a texture vertex reference to nothing read", corner);
            builder_.addUVIndex(static_cast<int32_t>(t));
        }
        if (count >= 3 && (more || !parts[2].empty())) {
            const int64_t n = ownReference(parts[2], counts.n, before_.n, whole);
            if (more || !whole || !valid(n, counts.n)) return fail("a normal reference to nothing read", corner);
            builder_.addNormalIndex(static_cast<int32_t>(n));
        }
        return true;
    }

    void lenientCorner(std::string_view corner, Counts counts) {
        std::string_view parts[3];
        bool more = false;
        const int32_t count = cornerParts(corner, parts, more);
        const int32_t nV = counts.v, nT = counts.t, nN = counts.n;
        bool whole = false;
        const int64_t v = reference(parts[0], nV, whole);
        if (valid(v, nV))
            builder_.addVertexIndex(static_cast<int32_t>(v));
        else
            diagOut("OBJ Import: vertex reference %lld out of range !\n", static_cast<long long>(v));
        if (count >= 2 && !parts[1].empty()) {
            const int64_t t = reference(parts[1], nT, whole);
            if (valid(t, nT))
                builder_.addUVIndex(static_cast<int32_t>(t));
            else if (t >= nT && valid(t, nN)) // "v/n" written without the double slash
                builder_.addNormalIndex(static_cast<int32_t>(t));
            else
                diagOut("OBJ Import: texture vertex reference %lld out of range !\n", static_cast<long long>(t));
        }
        if (count >= 3) {
            const int64_t n = reference(parts[2], nN, whole);
            if (valid(n, nN))
                builder_.addNormalIndex(static_cast<int32_t>(n));
            else
                diagOut("OBJ Import: normal reference %lld out of range !\n", static_cast<long long>(n));
        }
    }

    // The lenient records that make up large files, read straight from the line: a vertex, texture vertex or
    // normal, or a face not continued on the next line. Each reads as the general path reads it; false, with
    // nothing done, for any other line.
    bool lenientRecord(std::string_view line) {
        const char* p = line.data();
        const char* const end = p + line.size();
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
        while (p < end && blank(*p)) ++p;
        if (end - p < 2) return false;
        // 'v', 't' (a texture vertex), 'n' (a normal) or 'f'.
        char kind = *p;
        const char* keyEnd = p + 1;
        if (kind == 'v' && (p[1] == 't' || p[1] == 'n')) {
            kind = p[1];
            ++keyEnd;
        } else if (kind != 'v' && kind != 'f') {
            return false;
        }
        if (keyEnd < end && !blank(*keyEnd)) return false;
        p = keyEnd;
        if (kind == 'f') {
            if (std::memchr(p, '\\', static_cast<size_t>(end - p)) != nullptr) return false;
            const Counts counts{sink_.vertexCount(), sink_.uvCount(), sink_.normalCount()};
            builder_.reset();
            builder_.setKind(kPolygonFace);
            builder_.setSection(section_);
            while (true) {
                while (p < end && blank(*p)) ++p;
                if (p == end) break;
                const char* const field = p;
                while (p < end && !blank(*p)) ++p;
                lenientCorner(std::string_view(field, static_cast<size_t>(p - field)), counts);
            }
            if (builder_.vertexIndexCount() > 0) builder_.flush();
            return true;
        }
        double c[3] = {0, 0, 0};
        for (double& value : c) {
            while (p < end && blank(*p)) ++p;
            if (p == end) break;
            const char* const field = p;
            while (p < end && !blank(*p)) ++p;
            // Lenient: never fails.
            (void)number(std::string_view(field, static_cast<size_t>(p - field)), value);
        }
        const Vector3 v(c[0], c[1], c[2]);
        if (kind == 'v')
            sink_.addVertex(v);
        else if (kind == 'n')
            sink_.addNormal(v);
        else
            sink_.addUV(v);
        return true;
    }

    bool element(std::string_view key) {
        const Counts counts{sink_.vertexCount(), sink_.uvCount(), sink_.normalCount()};
        builder_.reset();
        builder_.setKind(key == "l" ? kPolygonLine : key == "p" ? kPolygonPoint : kPolygonFace);
        builder_.setSection(section_);
        if (lenient_) {
            corners_.assign(fields_.begin() + 1, fields_.end());
            // A last field beginning with a backslash continues the element on the next line.
            while (!corners_.empty() && corners_.back().front() == '\\') {
                corners_.pop_back();
                std::string_view more;
                if (!lines_.next(more)) break;
                split(more, fields_);
                corners_.insert(corners_.end(), fields_.begin(), fields_.end());
            }
            for (std::string_view corner : corners_) lenientCorner(corner, counts);
        } else {
            for (size_t k = 1; k < fields_.size(); ++k)
                if (!strictCorner(fields_[k], counts)) return false;
        }
        // An element whose every vertex reference failed has nothing to draw.
        if (builder_.vertexIndexCount() > 0) builder_.flush();
        return true;
    }

    MeshSink& sink_;
    ObjLines lines_;
    const ObjReadOptions& options_;
    const bool lenient_;
    PolygonBuilder builder_;
    int32_t section_;
    int32_t nonFinite_ = 0;
    int64_t linesRead_ = 0;
    std::vector<std::string_view> fields_, corners_;
    ReadError error_;
    const Counts before_;
};

} // namespace

ObjRecordCounts countObjRecords(std::string_view text) {
    ObjRecordCounts c;
    const char* p = text.data();
    const char* const end = p + text.size();
    auto separator = [&](const char* q) { return q >= end || *q == ' ' || *q == '\t' || *q == '\r' || *q == '\n'; };
    while (p < end) {
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
        if (p < end) {
            if (*p == 'v') {
                if (separator(p + 1))
                    ++c.vertices;
                else if (p + 1 < end && p[1] == 't' && separator(p + 2))
                    ++c.uvs;
                else if (p + 1 < end && p[1] == 'n' && separator(p + 2))
                    ++c.normals;
            } else if (*p == 'f' || *p == 'l' || *p == 'p') {
                if (separator(p + 1) || (*p == 'f' && p + 1 < end && p[1] == 'o' && separator(p + 2))) ++c.elements;
            }
        }
        const void* next = std::memchr(p, '\n', static_cast<size_t>(end - p));
        if (next == nullptr) break;
        p = static_cast<const char*>(next) + 1;
    }
    return c;
}

ReadError parseObj(MeshSink& sink, std::string_view text, const ObjReadOptions& options) {
    return ObjParser(sink, options).run(text);
}

namespace {

bool lenientBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

bool lineBreak(char c) {
    return c == '\n' || c == '\r';
}

// Where a piece of text[0, n) may end: just after a line break, and never after a line whose last field begins with
// a backslash (its element continues on the next line, which must come in the same piece). 0 when there is none.
size_t pieceEnd(const char* text, size_t n) {
    size_t end = n;
    while (end > 0) {
        size_t b = end;
        while (b > 0 && !lineBreak(text[b - 1])) --b;
        if (b == 0) return 0;
        // text[b - 1] is a break; the line before it runs back to the break before that.
        size_t last = b - 1;
        while (last > 0 && (lineBreak(text[last - 1]) || lenientBlank(text[last - 1]))) --last;
        size_t field = last;
        while (field > 0 && !lineBreak(text[field - 1]) && !lenientBlank(text[field - 1])) --field;
        if (field == last || text[field] != '\\') return b;
        end = field; // continued: the piece ends before that line
    }
    return 0;
}

// A buffer of the large-block store for the pieces: the same pages serve every piece and every read.
class PieceBuffer {
public:
    explicit PieceBuffer(size_t bytes) : bytes_(bytes), data_(static_cast<char*>(allocateLargeBlock(bytes))) {}
    ~PieceBuffer() { freeLargeBlock(data_, bytes_); }
    PieceBuffer(const PieceBuffer&) = delete;
    PieceBuffer& operator=(const PieceBuffer&) = delete;
    char* data() { return data_; }
    size_t size() const { return bytes_; }
    // Twice the room, the first have bytes kept.
    void grow(size_t have) {
        PieceBuffer bigger(bytes_ * 2);
        std::memcpy(bigger.data_, data_, have);
        std::swap(bytes_, bigger.bytes_);
        std::swap(data_, bigger.data_);
    }

private:
    size_t bytes_;
    char* data_;
};

// Hands the file's size bytes to each in pieces of whole lines; false when the file gives fewer.
bool forEachPiece(int fd, uint64_t size, PieceBuffer& buffer, const std::function<bool(std::string_view)>& each) {
    uint64_t offset = 0;
    size_t have = 0;
    while (true) {
        const uint64_t left = size - offset;
        const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size() - have, left));
        size_t got = 0;
        while (got < want) {
            const ssize_t r = ::pread(fd, buffer.data() + have + got, want - got, static_cast<off_t>(offset + got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            got += static_cast<size_t>(r);
        }
        offset += got;
        have += got;
        if (offset == size) return have == 0 || each(std::string_view(buffer.data(), have));
        const size_t end = pieceEnd(buffer.data(), have);
        if (end == 0) {
            buffer.grow(have);
            continue;
        }
        if (!each(std::string_view(buffer.data(), end))) return false;
        std::memmove(buffer.data(), buffer.data() + end, have - end);
        have -= end;
    }
}

} // namespace

ReadError readObjFileInPieces(MeshSink& sink, const char* path, const ObjReadOptions& options,
                              const std::function<void(const ObjRecordCounts&)>& counted, size_t pieceBytes) {
    if (options.strictness != ObjStrictness::kLenient) {
        std::string text;
        if (ReadError e = loadFile(path, text); !e.ok()) return e;
        if (counted) counted(countObjRecords(text));
        return parseObj(sink, text, options);
    }
    const int fd = openFile(path, O_RDONLY, true);
    if (fd < 0)
        return ReadError::format(ReadCode::kCannotOpen, "%s cannot be opened as a regular file.", path ? path : "");
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } closeAtEnd{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size < 0)
        return ReadError::format(ReadCode::kCannotOpen, "%s cannot be opened as a regular file.", path);
    const auto size = static_cast<uint64_t>(st.st_size);
    PieceBuffer buffer(std::max<size_t>(pieceBytes, kStoredBlockBytes));
    ObjRecordCounts counts;
    const bool whole = forEachPiece(fd, size, buffer, [&counts](std::string_view piece) {
        const ObjRecordCounts c = countObjRecords(piece);
        counts.vertices += c.vertices;
        counts.uvs += c.uvs;
        counts.normals += c.normals;
        counts.elements += c.elements;
        return true;
    });
    if (!whole) return ReadError::format(ReadCode::kShortRead, "%s could not be read whole.", path);
    if (counted) counted(counts);
    ObjParser parser(sink, options);
    // A lenient read never fails on a record.
    if (!forEachPiece(fd, size, buffer, [&parser](std::string_view piece) { return parser.feed(piece).ok(); }))
        return ReadError::format(ReadCode::kShortRead, "%s could not be read whole.", path);
    parser.finish();
    return ReadError();
}

ReadError readObjFile(MeshSink& sink, const char* path, const ObjReadOptions& options) {
    // File names come from scene text: only regular files are read (a device or a pipe would block or never end).
    std::string text;
    if (ReadError e = loadFile(path, text); !e.ok()) return e;
    return parseObj(sink, text, options);
}

} // namespace qx
