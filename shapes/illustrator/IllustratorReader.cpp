// The file side of the reader: the line window, the header checks, comment lines, layers and the tokens of
// operator lines. The operators themselves are in IllustratorPaths.cpp.
#include "shapes/illustrator/IllustratorReader.h"

#include "scene/core/FileLoad.h"
#include "scene/core/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qx {

namespace {

constexpr char kHeader[] = "%!PS-Adobe";
constexpr char kEndSetup[] = "%%EndSetup";

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool isOctal(char c) {
    return c >= '0' && c <= '7';
}

} // namespace

void unescapePostScriptString(char* text) {
    char* out = text;
    const char* in = text;
    while (*in) {
        if (*in == '\\') {
            // A backslash closing the text has nothing to escape: dropping it keeps the terminator where it is.
            if (in[1] == '\0') break;
            if (isOctal(in[1]) && isOctal(in[2]) && isOctal(in[3])) {
                int v = (in[1] - '0') * 64 + (in[2] - '0') * 8 + (in[3] - '0');
                *out++ = static_cast<char>(v & 0xFF);
                in += 4;
                continue;
            }
            // The names end up between double quotes in scene text, so a quote becomes an apostrophe.
            *out++ = in[1] == '"' ? '\'' : in[1];
            in += 2;
            continue;
        }
        *out++ = *in == '"' ? '\'' : *in;
        ++in;
    }
    *out = '\0';
}

IllustratorReader::IllustratorReader(SceneX* owner) : owner_(owner) {}

IllustratorReader::~IllustratorReader() = default;

void IllustratorReader::setFile(const char* path) {
    loaded_.clear();
    // The file is opened by its whole path; only the name the profiles keep is cut to a line's length (its end).
    filePath_ = path ? path : "";
    fileName_ = filePath_;
    if (fileName_.size() > static_cast<size_t>(kLineLength)) fileName_.erase(0, fileName_.size() - kLineLength);
    useMemory_ = false;
    asLayers_ = false;
    storeLayerNames_ = true;
}

void IllustratorReader::setBytes(const char* data, size_t size) {
    loaded_.clear();
    memory_ = data;
    memorySize_ = data ? size : 0;
    memoryPos_ = 0;
    useMemory_ = true;
}

ReadError IllustratorReader::openInput() {
    if (!useMemory_) {
        // Like the other readers, only regular files: a named pipe or a device would block the read for ever or
        // never end. The whole file is read at once and then taken as bytes held in memory.
        if (ReadError e = loadFile(filePath_.c_str(), loaded_, kMaxArtworkFileBytes); !e.ok()) return e;
        memory_ = loaded_.data();
        memorySize_ = loaded_.size();
    }
    memoryPos_ = 0;
    // An empty file has no block but still reads (and is then refused as no artwork).
    if (memory_ == nullptr && useMemory_) return ReadError(ReadCode::kCannotOpen, "No artwork bytes were given.");
    return ReadError();
}

// Moves what is left after the position to the front and reads on behind it; true when new bytes came.
bool IllustratorReader::fillWindow() {
    if (eof_) return false;
    const int32_t keep = pos_ < 0 ? 0 : length_ - pos_;
    if (keep > 0 && pos_ > 0) std::memmove(window_.data(), window_.data() + pos_, static_cast<size_t>(keep));
    const int32_t want = kWindowSize - keep;
    size_t got = 0;
    if (want > 0) {
        got = std::min(static_cast<size_t>(want), memorySize_ - memoryPos_);
        if (got > 0) std::memcpy(window_.data() + keep, memory_ + memoryPos_, got);
        memoryPos_ += got;
        if (got < static_cast<size_t>(want)) eof_ = true;
    }
    length_ = keep + static_cast<int32_t>(got);
    window_[static_cast<size_t>(length_)] = '\0';
    pos_ = 0;
    return got > 0;
}

void IllustratorReader::ensureData() {
    if (!eof_ && length_ - pos_ < kRefillMargin) fillWindow();
}

bool IllustratorReader::nextLine(char* line) {
    std::memset(line, 0, kLineLength + 1);
    for (;;) {
        ensureData();
        if (pos_ >= length_) return false;
        const char c = window_[static_cast<size_t>(pos_)];
        if (c != '\r' && c != '\n') break;
        ++pos_;
    }
    int32_t n = 0;
    while (n < kLineLength && pos_ < length_) {
        const char c = window_[static_cast<size_t>(pos_)];
        if (c == '\r' || c == '\n') break;
        line[n++] = c;
        ++pos_;
    }
    ensureData();
    // A last line with no break after it is not taken: the file may have been cut in the middle of it.
    return pos_ < length_;
}

// Skips the prolog and setup up to "%%EndSetup". Artwork of later versions carries "%AI9_" or later comments
// there; its body is not of the form read here, so it is refused rather than read into nonsense.
ReadError IllustratorReader::findEndSetup() {
    const int32_t patternLength = static_cast<int32_t>(sizeof(kEndSetup) - 1);
    for (;;) {
        int32_t i = pos_;
        for (; i < length_; ++i) {
            // Keep every pattern whole in the window: refill before a match could run past its end.
            if (!eof_ && length_ - i < 32) break;
            const char* p = window_.data() + i;
            if (*p != '%') continue;
            if (length_ - i >= patternLength && std::memcmp(p, kEndSetup, static_cast<size_t>(patternLength)) == 0) {
                pos_ = i + patternLength;
                return ReadError();
            }
            if (length_ - i >= 5 && p[1] == 'A' && p[2] == 'I' && p[3] >= '0' && p[3] <= '9') {
                int32_t version = 0, k = 3;
                while (k < 8 && i + k < length_ && p[k] >= '0' && p[k] <= '9') version = version * 10 + (p[k++] - '0');
                if (i + k < length_ && p[k] == '_' && version >= 9)
                    return ReadError::format(ReadCode::kUnsupported,
                                             "%s: artwork of version %d; only version 8 and earlier are read.",
                                             shownName(), version);
            }
        }
        if (eof_) return noEndSetup();
        pos_ = i;
        if (!fillWindow()) return noEndSetup();
    }
}

ReadError IllustratorReader::noEndSetup() const {
    return ReadError::format(ReadCode::kTruncated, "%s: the artwork ends before \"%s\".", shownName(), kEndSetup);
}

const char* IllustratorReader::shownName() const {
    return filePath_.empty() ? "The artwork" : filePath_.c_str();
}

ReadError IllustratorReader::run() {
    fillWindow();
    const int32_t headerLength = static_cast<int32_t>(sizeof(kHeader) - 1);
    if (length_ < headerLength || std::memcmp(window_.data(), kHeader, static_cast<size_t>(headerLength)) != 0)
        return ReadError::format(ReadCode::kUnknownFormat, "%s does not begin with \"%s\": it is no artwork read here.",
                                 shownName(), kHeader);
    if (ReadError e = findEndSetup(); !e.ok()) return e;
    char line[kLineLength + 1];
    while (nextLine(line)) {
        int32_t code = classifyComment(line);
        if (code == kOther) code = parseOperatorLine(line);
        if (code == kPageTrailer) break;
    }
    return ReadError();
}

int32_t IllustratorReader::classifyComment(const char* line) {
    if (std::strcmp(line, "%AI3_Note:") == 0 || std::strcmp(line, "%%Note:") == 0) return kNote;
    if (std::strcmp(line, "%AI5_BeginLayer") == 0) {
        if (asLayers_) finishProfile((depth_ > 0 && groupFilled_) || layerFilled_);
        layerFilled_ = false;
        return kBeginLayer;
    }
    if (std::strcmp(line, "%AI5_EndLayer--") == 0) {
        if (!asLayers_) {
            while (depth_ > 0) {
                --depth_;
                closeObject(kGroupKind, false);
            }
        } else {
            const bool filled = (depth_ > 0 && groupFilled_) || layerFilled_;
            closeObject(filled ? kFilledKind : kStrokedKind, true);
        }
        skipping_ = false;
        return kEndLayer;
    }
    if (std::strcmp(line, "%%PageTrailer") == 0) return kPageTrailer;
    if (std::strcmp(line, "%AI3_BeginCrops") == 0) {
        inCrops_ = true;
        return kBeginCrops;
    }
    if (std::strcmp(line, "%AI3_EndCrops") == 0) {
        inCrops_ = false;
        return kEndCrops;
    }
    return kOther;
}

// Tokens are the runs of non-blank characters; each counts once however many blanks separate it from the next.
void IllustratorReader::tokenize(const char* line) {
    tokenCount_ = 0;
    const char* p = line;
    while (*p && tokenCount_ < kMaxTokens) {
        while (*p && isBlank(*p)) ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && !isBlank(*p)) ++p;
        tokens_[tokenCount_++].assign(start, static_cast<size_t>(p - start));
    }
}

float IllustratorReader::operand(int32_t i) const {
    const std::string& t = tokens_[i];
    double v = 0;
    size_t at = 0;
    // "+1.5" is a number to the C library's readers as well.
    if (!t.empty() && t[0] == '+') at = 1;
    if (parseDouble(t.c_str() + at, t.size() - at, v) == 0) v = 0;
    // Coordinates beyond float range would poison every later step of the geometry.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return 0.0f;
    return static_cast<float>(v);
}

int32_t IllustratorReader::parseOperatorLine(const char* line) {
    if (inCrops_) return kOther;
    tokenize(line);
    if (tokenCount_ == 0) return kOther;
    const std::string& op = tokens_[tokenCount_ - 1];
    int32_t code = kOther;
    if (op.size() == 1) {
        switch (op[0]) {
        case 'm':
            code = kMoveTo;
            break;
        case 'l':
        case 'L':
            code = kLineTo;
            break;
        case 'c':
        case 'C':
            code = kCurveTo;
            break;
        case 'v':
        case 'V':
            code = kCurveV;
            break;
        case 'y':
        case 'Y':
            code = kCurveY;
            break;
        case 's':
            code = kCloseStroke;
            break;
        case 'S':
            code = kStroke;
            break;
        case 'b':
        case 'f':
            code = kCloseFill;
            break;
        case 'B':
        case 'F':
            code = kFill;
            break;
        case 'n':
            code = (noLayerName_ || inClipGroup_) ? kCloseFill : kCloseNoPaint;
            break;
        case 'N':
            code = (noLayerName_ || inClipGroup_) ? kFill : kNoPaint;
            break;
        case '*':
            code = kNoPaint;
            break;
        case 'u':
            code = kGroupBegin;
            break;
        case 'U':
            code = kGroupEnd;
            break;
        case 'q':
            inClipGroup_ = true;
            break;
        case 'Q':
            inClipGroup_ = false;
            break;
        case 'g':
            code = kFillGray;
            break;
        case 'G':
            code = kStrokeGray;
            break;
        case 'k':
        case 'x':
            code = kFillCmyk;
            break;
        case 'K':
        case 'X':
            code = kStrokeCmyk;
            break;
        default:
            break;
        }
    } else if (op.size() == 2) {
        if (op == "*u")
            code = kCompoundBegin;
        else if (op == "*U")
            code = kCompoundEnd;
        else if (op == "Xa" || op == "Xx")
            code = kFillRgb;
        else if (op == "XA" || op == "XX")
            code = kStrokeRgb;
        else if (op == "Lb" || op == "lb")
            layerBegin();
        else if (op == "Ln" || op == "ln")
            layerName(line);
    }
    if (code >= kCurveTo && code <= kStrokeRgb && !skipping_) perform(code);
    return code;
}

void IllustratorReader::layerBegin() {
    skipping_ = false;
    // The first operand is the layer's visibility.
    if (tokens_[0] == "0") skipping_ = true;
}

void IllustratorReader::layerName(const char* line) {
    layerNameSeen_ = true;
    if (asLayers_) {
        // "(name) Ln": the name runs from the second character up to the blank before the operator. Lines too short
        // for that give an empty name.
        const int32_t length = static_cast<int32_t>(std::strlen(line));
        const int32_t count = std::clamp(length - 5, 0, kNameSize - 1);
        char name[kNameSize] = {};
        if (count > 0) std::memcpy(name, line + 1, static_cast<size_t>(count));
        unescapePostScriptString(name);
        layerName_ = name;
    }
    if (!skipping_ && wantedLayer_ && layerName_ != wantedName_) skipping_ = true;
    if (asLayers_ && !skipping_) {
        if (current_ < 0 && !singleProfile_) newProfile();
        if (storeLayerNames_ && current_ >= 0) artwork_[records_[current_].artworkIndex].layer = layerName_;
    }
}

void IllustratorReader::perform(int32_t code) {
    switch (code) {
    case kMoveTo:
        moveTo();
        break;
    case kLineTo:
        lineTo();
        break;
    case kCurveTo:
        curveTo();
        break;
    case kCurveV:
        curveV();
        break;
    case kCurveY:
        curveY();
        break;
    case kCloseStroke:
    case kStroke:
    case kFill:
    case kCloseFill:
    case kCloseNoPaint:
    case kNoPaint:
        paint(code);
        break;
    case kGroupBegin:
        groupBegin(false);
        break;
    case kGroupEnd:
        groupEnd(false);
        break;
    case kCompoundBegin:
        groupBegin(true);
        break;
    case kCompoundEnd:
        groupEnd(true);
        break;
    case kFillGray:
        grayColour(true);
        break;
    case kStrokeGray:
        grayColour(false);
        break;
    case kFillCmyk:
        cmykColour(true);
        break;
    case kStrokeCmyk:
        cmykColour(false);
        break;
    case kFillRgb:
        rgbColour(true);
        break;
    case kStrokeRgb:
        rgbColour(false);
        break;
    default:
        break;
    }
}

bool IllustratorReader::parse(bool asLayers, const char* layerName, bool singleProfile, bool dismantleGroups) {
    asLayers_ = asLayers;
    singleProfile_ = singleProfile;
    dismantleGroups_ = dismantleGroups;
    inputCounter_ = 1 + nextFreeNumber("Input ");
    objectCounter_ = 1 + nextFreeNumber("Object ");
    groupCounter_ = 1 + nextFreeNumber("Group ");
    unknownCounter_ = 1 + nextFreeNumber("Unknown ");
    if (!singleProfile && layerName) {
        wantedName_.assign(layerName, std::min(std::strlen(layerName), static_cast<size_t>(kNameSize - 1)));
        wantedLayer_ = true;
        asLayers_ = true;
    }
    error_ = openInput();
    if (!error_.ok()) return false;
    window_.assign(static_cast<size_t>(kWindowSize) + 1, '\0');
    pos_ = -1;
    length_ = 0;
    eof_ = false;
    error_ = run();
    if (!useMemory_) {
        loaded_.clear();
        memory_ = nullptr;
        memorySize_ = 0;
    }
    window_.clear();
    window_.shrink_to_fit();
    if (!error_.ok()) return false;
    if (singleProfile_) closeObject(kFilledKind, true);
    makeSceneProfiles();
    return true;
}

} // namespace qx
