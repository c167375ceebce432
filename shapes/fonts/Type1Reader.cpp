#include "shapes/fonts/Type1Reader.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

// Tokens longer than this are no keyword, number or glyph name of a real font; the rest of such a token is read
// and dropped.
constexpr size_t kMaxToken = 255;

bool isWhite(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\0';
}

// PostScript's delimiters end a token without white space before them: "dup 32/space put" is the entry
// "dup 32 /space put".
bool isDelimiter(int c) {
    return c == '/' || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '%';
}

int hexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

} // namespace

uint8_t decryptByte(uint8_t cipher, uint16_t& key) {
    uint8_t plain = static_cast<uint8_t>(cipher ^ (key >> 8));
    key = static_cast<uint16_t>((cipher + key) * 52845u + 22719u);
    return plain;
}

void decryptType1(std::vector<uint8_t>& bytes) {
    uint16_t key = 4330;
    for (uint8_t& b : bytes) b = decryptByte(b, key);
}

int32_t tokenInteger(const std::string& token) {
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
    int64_t v = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
        v = std::min<int64_t>(v * 10 + (token[i] - '0'), INT32_MAX);
    return static_cast<int32_t>(negative ? -v : v);
}

Type1Reader::Type1Reader(FontFile& font) : FontReader(font), encodingTable_(&standardEncodingTable()) {}

void Type1Reader::read(const char* path) {
    std::vector<uint8_t> bytes;
    // The reason the loader gives names the path; the font keeps its own message and takes the loader's code.
    if (ReadError e = loadFileBytes(path, bytes); !e.ok()) {
        setError(e.code(), kFontOpenFailed);
        return;
    }
    readBytes(bytes.data(), bytes.size());
}

void Type1Reader::readBytes(const uint8_t* data, size_t size) {
    s_ = ByteCursor(data, size);
    // The first pass runs even on an empty file, whose missing first byte is reported like a wrong one.
    do {
        parse();
    } while (s_.good() && !failed() && !truncated_ && segmentType != kSegmentEOF);
    if (!failed() && tooLarge_) setError(ReadCode::kTooLarge, kFontTooLarge);
    if (!failed() && (truncated_ || s_.failed())) setError(ReadCode::kTruncated, kFontDamaged);
    ownEncoding_.clear();
    encodingTable_ = &standardEncodingTable();
}

bool Type1Reader::readSegmentHeader() {
    int b = s_.get();
    if (b == '%') {
        if (format == kFormatUnknown) format = kFormatBasic;
        segmentType = kSegmentASCII;
        s_.unread();
    } else if (b == 0x80) {
        format = kFormatPC;
        int type = s_.get();
        if (type < 0) {
            setError(ReadCode::kTruncated, kFontDamaged);
            return false;
        }
        if (type == 1) {
            segmentType = kSegmentASCII;
        } else if (type == 2) {
            segmentType = kSegmentBinary;
        } else {
            segmentType = kSegmentEOF;
            return false;
        }
        uint32_t length = s_.u32LE();
        // A segment longer than the rest of the file, or of negative length, belongs to a cut or damaged file.
        if (s_.failed() || length > 0x7FFFFFFFu || length > s_.remaining()) {
            setError(ReadCode::kTruncated, kFontDamaged);
            return false;
        }
        segmentLength = static_cast<int32_t>(length);
    } else {
        segmentLength = 0x7FFFFFFF;
        if (font_.glyphCount() == 0) {
            fontDebugPrint("Unexpected first byte: '%c' (0x%02x).\n", b < 0 ? ' ' : b, b < 0 ? 0 : b);
            setError(ReadCode::kUnknownFormat, kType1BadFirstByte);
        }
        return false;
    }
    segmentEnd =
        std::min<int64_t>(static_cast<int64_t>(s_.position()) + segmentLength, static_cast<int64_t>(s_.size()));

    if (fontDebug()) {
        static const char* const formats[] = {"Unknown", "Basic Postscript", "Mac Format", "PC Format"};
        static const char* const types[] = {"ASCII", "Binary", "End-of-file"};
        std::string rule(61, '-');
        fontDebugPrint("%s\n", rule.c_str());
        fontDebugPrint("  TYPE 1 SEGMENT HEADER: %s: %s, length: %d\n", formats[format], types[segmentType],
                       segmentLength);
        fontDebugPrint("%s\n", rule.c_str());
    }

    if (segmentType == kSegmentASCII && font_.glyphCount() == 0) {
        std::string line = readLine();
        fontDebugPrint("%s\n", line.c_str());
        if (line.compare(0, 2, "%!") != 0) {
            setError(ReadCode::kUnknownFormat, kType1BadHeader);
            return false;
        }
        size_t a = line.find_first_of(" \t");
        size_t start = a == std::string::npos ? a : line.find_first_not_of(" \t", a);
        if (start != std::string::npos) {
            size_t end = line.find_first_of(" \t", start);
            std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
            font_.name = String(word.data(), static_cast<int32_t>(word.size()));
        }
    }
    return true;
}

std::string Type1Reader::readLine() {
    while (isWhite(s_.peek())) s_.get();
    std::string line;
    for (int c = s_.peek(); c >= 0 && c != '\n' && c != '\r'; c = s_.peek()) {
        s_.get();
        if (line.size() < kMaxToken) line.push_back(static_cast<char>(c));
    }
    while (isWhite(s_.peek())) s_.get();
    return line;
}

std::string Type1Reader::readClearToken(bool& lineEnd) {
    std::string token;
    auto keep = [&](int c) {
        if (token.size() < kMaxToken) token.push_back(static_cast<char>(c));
    };
    for (;;) {
        while (isWhite(s_.peek())) s_.get();
        if (s_.peek() != '%') break;
        // A comment runs to the end of its line and is no token.
        while (s_.peek() >= 0 && s_.peek() != '\n' && s_.peek() != '\r') s_.get();
    }
    int c = s_.peek();
    bool regular = c >= 0;
    if (c == '(') {
        // A string is one token whatever it holds ("eexec" or "/Encoding" in a notice): nested parentheses count,
        // a backslash takes the next character literally.
        regular = false;
        int32_t depth = 0;
        while ((c = s_.get()) >= 0) {
            keep(c);
            if (c == '\\') {
                if (s_.peek() >= 0) keep(s_.get());
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                break;
            }
        }
    } else if (c == '/') {
        // A name: its slash (two for an immediately evaluated name) and the regular characters after it.
        keep(s_.get());
        if (s_.peek() == '/') keep(s_.get());
    } else if (regular && isDelimiter(c)) {
        regular = false;
        keep(s_.get());
    }
    if (regular)
        for (c = s_.peek(); c >= 0 && !isWhite(c) && !isDelimiter(c); c = s_.peek()) keep(s_.get());
    lineEnd = s_.peek() == '\n';
    return token;
}

bool Type1Reader::readCustomEncoding(int32_t count) {
    std::vector<EncodingEntry> table(256);
    for (int32_t i = 0; i < 256; ++i) table[static_cast<size_t>(i)].code = i;
    bool named = false;
    bool sawEexec = false;
    bool lineEnd = false;
    for (int32_t i = 0; i < count && s_.good(); ++i) {
        std::string token;
        do {
            token = readClearToken(lineEnd);
        } while (token != "dup" && token != "eexec" && s_.good());
        if (token == "eexec") sawEexec = true;
        if (token != "dup") break;
        std::string codeToken = readClearToken(lineEnd);
        std::string name = readClearToken(lineEnd);
        fontDebugPrint("%s ", codeToken.c_str());
        fontDebugPrint("%s\n", name.c_str());
        if (!name.empty() && name[0] == '/') name.erase(0, 1);
        int32_t code = tokenInteger(codeToken);
        // A code outside the table has no place in it.
        if (code < 0 || code > 255) continue;
        table[static_cast<size_t>(code)].name = name;
        named = true;
    }
    if (named) {
        ownEncoding_ = std::move(table);
        encodingTable_ = &ownEncoding_;
    }
    return sawEexec;
}

bool Type1Reader::morePrivate() const {
    return s_.good() && static_cast<int64_t>(s_.position()) < segmentEnd;
}

uint8_t Type1Reader::readHexByte() {
    while (isWhite(s_.peek())) s_.get();
    int hi = s_.get();
    if (hi < 0) return 0;
    int lo = s_.get();
    if (lo < 0) return 0;
    return static_cast<uint8_t>(hexValue(hi) * 16 + hexValue(lo));
}

uint8_t Type1Reader::readEexecByte(bool echo) {
    uint8_t cipher = segmentType == kSegmentBinary ? static_cast<uint8_t>(std::max(s_.get(), 0)) : readHexByte();
    uint8_t plain = decryptByte(cipher, eexecKey);
    if (echo) fontDebugPrint("%c", plain);
    return plain;
}

std::string Type1Reader::readEexecToken() {
    std::string token;
    uint8_t c = ' ';
    while (morePrivate() && isWhite(c = readEexecByte(true))) {}
    if (isWhite(c)) return token;
    token.push_back(static_cast<char>(c));
    while (morePrivate()) {
        c = readEexecByte(true);
        if (isWhite(c)) break;
        if (token.size() < kMaxToken) token.push_back(static_cast<char>(c));
    }
    return token;
}

std::vector<uint8_t> Type1Reader::readEexecBytes(int32_t n) {
    std::vector<uint8_t> bytes;
    // Never more than the file still holds, whatever length the font states.
    if (n > 0) bytes.reserve(std::min<size_t>(static_cast<size_t>(n), s_.remaining()));
    for (int32_t i = 0; i < n && morePrivate(); ++i) bytes.push_back(readEexecByte(false));
    return bytes;
}

void Type1Reader::parse() {
    if (!readSegmentHeader()) return;

    if (segmentType == kSegmentASCII) {
        bool ended = false;
        while (!ended && s_.good() && static_cast<int64_t>(s_.position()) < segmentEnd) {
            bool lineEnd = false;
            std::string token = readClearToken(lineEnd);
            fontDebugPrint("%s%s", token.c_str(), lineEnd ? "\n" : " ");
            if (token == "/Encoding") {
                std::string kind = readClearToken(lineEnd);
                if (kind == "StandardEncoding") {
                    encodingTable_ = &standardEncodingTable();
                    font_.encoding = kStandardEncoding;
                    fontDebugPrint(" %s", kind.c_str());
                } else if (kind == "ISOLatin1Encoding") {
                    encodingTable_ = &isoLatin1EncodingTable();
                    font_.encoding = kISOLatin1Encoding;
                    fontDebugPrint(" %s", kind.c_str());
                } else {
                    fontDebugPrint("\n");
                    // An encoding that lists every code ends before "eexec"; the clear part then runs on to it.
                    ended = readCustomEncoding(tokenInteger(kind));
                    font_.encoding = kOwnEncoding;
                    if (ended) fontDebugPrint("eexec\n\n");
                }
            } else if (token == "eexec") {
                fontDebugPrint("\n\n");
                ended = true;
            }
        }
        if (format == kFormatPC) {
            if (segmentEnd > static_cast<int64_t>(s_.size()) || !s_.seek(static_cast<size_t>(segmentEnd))) return;
            if (!readSegmentHeader()) return;
        }
    }

    if (!s_.good()) {
        fontDebugPrint("Unable to locate \"eexec\" section.\n");
        setError(ReadCode::kTruncated, kType1NoOutlineData);
        return;
    }

    eexecKey = 55665;
    lenIV = 4;
    for (int i = 0; i < 4; ++i) readEexecByte(false);

    bool outlines = false;
    while (morePrivate() && !tooLarge_) {
        std::string token = readEexecToken();
        if (token == "/Subrs") {
            readSubrs();
        } else if (token == "/lenIV") {
            lenIV = tokenInteger(readEexecToken());
        } else if (token == "/CharStrings") {
            readCharStrings();
            outlines = true;
        }
    }
    // A private part that ends before its glyphs was cut short.
    if (!outlines) truncated_ = true;
}

void Type1Reader::readSubrs() {
    std::string token = readEexecToken();
    int32_t count = tokenInteger(token);
    int32_t i = 0;
    for (; i < count && morePrivate(); ++i) {
        while (token != "dup" && morePrivate()) token = readEexecToken();
        if (token != "dup") break;
        Type1Subr subr;
        subr.index = tokenInteger(readEexecToken());
        int32_t length = tokenInteger(readEexecToken());
        readEexecToken();
        if (!morePrivate()) break;
        subr.bytes = readEexecBytes(length);
        // A subroutine shorter than its stated length takes what the file holds, and the file was cut.
        if (static_cast<int64_t>(subr.bytes.size()) < length) truncated_ = true;
        decryptType1(subr.bytes);
        subrs.push_back(std::move(subr));
        if (fontDebug()) {
            steps_ = 0;
            interpretCharString(subrs.back().bytes, lenIV, nullptr);
        }
        fontDebugPrint(" ");
        token.clear();
    }
    if (i < count) truncated_ = true;
}

void Type1Reader::readCharStrings() {
    int32_t count = tokenInteger(readEexecToken());
    for (int k = 0; k < 3; ++k) readEexecToken();
    if (!morePrivate()) truncated_ = true;
    // Glyphs that the font's own encoding places at more than one code, copied once their accents are drawn.
    std::vector<std::pair<int32_t, int32_t>> copies;
    int32_t i = 0;
    for (; i < count && morePrivate() && !tooLarge_; ++i) {
        std::string name = readEexecToken();
        // A dictionary may be declared larger than it is filled: its "end" comes where the next name would.
        if (name == "end") {
            i = count;
            break;
        }
        if (name.empty() || name[0] != '/') break;
        int32_t code = lookupEncoding(name);
        int32_t length = tokenInteger(readEexecToken());
        readEexecToken();
        if (!morePrivate()) break;
        std::vector<uint8_t> bytes = readEexecBytes(length);
        if (static_cast<int64_t>(bytes.size()) < length) truncated_ = true;
        decryptType1(bytes);
        if (code < 0) {
            fontDebugPrint("## Unable to find '%s' in the encoding vector. ## ", name.c_str());
        } else {
            int32_t g = font_.glyphs.append(GlyphOutline(code, name.c_str()));
            GlyphBuilder builder(font_.glyphs[g]);
            builder.glyphIndex = g;
            steps_ = 0;
            interpretCharString(bytes, lenIV, &builder);
            dropLoneMoves(font_.glyphs[g]);
            fontDebugPrint(" ");
            for (int32_t further : furtherCodes(name)) copies.emplace_back(g, further);
        }
        keepCharString(name, std::move(bytes));
        readEexecToken();
    }
    if (i < count) truncated_ = true;
    resolveAccents();
    for (const auto& [g, code] : copies) {
        if (tooLarge_) break;
        points_ += font_.glyphs[g].pointCount();
        if (points_ > kMaxFontPoints) {
            tooLarge_ = true;
            break;
        }
        GlyphOutline copy = font_.glyphs[g];
        copy.charCode = code;
        font_.glyphs.append(copy);
    }
}

void Type1Reader::keepCharString(const std::string& glyphName, std::vector<uint8_t> bytes) {
    std::string name = !glyphName.empty() && glyphName[0] == '/' ? glyphName.substr(1) : glyphName;
    // A name defined twice keeps its first charstring, which is the glyph its codes find first.
    if (charStringIndex_.count(name) != 0) return;
    charStringIndex_.emplace(name, charStrings_.size());
    charStrings_.push_back({std::move(name), std::move(bytes)});
}

const NamedCharString* Type1Reader::findCharString(const std::string& name) const {
    auto it = charStringIndex_.find(name);
    return it == charStringIndex_.end() ? nullptr : &charStrings_[it->second];
}

int32_t Type1Reader::lookupEncoding(const std::string& glyphName) const {
    std::string_view name = glyphName;
    if (!name.empty() && name[0] == '/') name.remove_prefix(1);
    for (const EncodingEntry& e : *encodingTable_)
        if (!e.name.empty() && e.name == name) return e.code;
    return -1;
}

std::vector<int32_t> Type1Reader::furtherCodes(const std::string& glyphName) const {
    std::vector<int32_t> codes;
    // The built-in tables place a name once by design (quoteright stays at 39); only the font's own encoding can
    // give one glyph two codes, and neither code may lose it.
    if (encodingTable_ != &ownEncoding_) return codes;
    std::string_view name = glyphName;
    if (!name.empty() && name[0] == '/') name.remove_prefix(1);
    bool first = true;
    for (const EncodingEntry& e : *encodingTable_) {
        if (e.name.empty() || e.name != name) continue;
        if (!first) codes.push_back(e.code);
        first = false;
    }
    return codes;
}

} // namespace qx
