// IllustratorReader: turns Illustrator artwork in PostScript text form (version 8 and earlier) into face profiles.
//
//   IllustratorReader reader(scene);
//   reader.setFile("logo.ai");
//   if (!reader.parse(asLayers, nullptr, false, dismantleGroups)) ... reader.error() says why
//   for (const AiProfileRecord& r : reader.profiles()) ... one object per record, named r.name
//
// One reader reads one file once. Reading happens in two steps: the file is read into profile records with their
// source curves, names and colours, then every profile made on the way (also those whose records were dropped,
// which stay in the scene unreferenced) becomes a ProfileI member of the owner scene. Without an owner the second
// step is skipped and the read artwork is available from artwork().
//
// Nothing is printed and nothing throws except the standard allocation exception. A file that cannot be read answers
// false with the loader's error (kCannotOpen: only regular files are opened, a named pipe or a device is never read;
// kTooLarge beyond kMaxArtworkFileBytes; kShortRead); one that is not usable artwork with kUnknownFormat (no
// PostScript header), kUnsupported (a later version's artwork) or kTruncated (no end of the setup section).
#pragma once

#include "scene/core/FileLoad.h"
#include "scene/core/ReadError.h"
#include "scene/math/ColorRGBA.h"
#include "scene/profile/Curve2.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace qx {

class SceneX;
class ProfileI;

// A colour of the artwork, named for the material the caller may make of it.
struct AIColorEntry {
    char name[256] = {};
    ColorRGBA colour;
    int32_t flag = 0; // for the caller's use
};

// One profile the reader made and what the object made from it is to be called and painted with.
struct AIProfileRecord {
    ProfileI* profile = nullptr; // owned by the scene; null until the profiles are made, and without an owner
    int32_t artworkIndex = -1;   // the profile's index in IllustratorReader::artwork()
    char name[256] = {};
    int32_t fillNone = 1;
    ColorRGBA fill;
    int32_t strokeNone = 1;
    ColorRGBA stroke;
};

// A profile as read, before it becomes a scene member.
struct AiArtworkProfile {
    std::string name;  // "Input n"
    std::string layer; // empty outside layer mode
    std::vector<CompositeCurve2> curves;
    bool finished = false;
    bool filled = false;
};

class IllustratorReader {
public:
    // A file is read whole before it is parsed, and the profiles made of it take several times its size again. Artwork
    // of the versions read here runs to a few megabytes (a detailed map to tens); a path to something else - a disk
    // image, a video - would otherwise be held whole in memory before its first line is refused.
    static constexpr uint64_t kMaxArtworkFileBytes = uint64_t{256} << 20;

    static constexpr int32_t kWindowSize = 10240;
    // The window is refilled before a line is taken once fewer than this many bytes follow the position, so a
    // whole line and the breaks before it always lie in the window.
    static constexpr int32_t kRefillMargin = 260;
    static constexpr int32_t kLineLength = 259;
    static constexpr int32_t kMaxTokens = 200;
    static constexpr int32_t kNameSize = 260;

    // Line codes: comment codes come from the whole line, operator codes from an operator line's last token.
    enum Code : int32_t {
        kNote = 0,
        kBeginLayer = 1,
        kEndLayer = 2,
        kPageTrailer = 3,
        kCurveTo = 4,
        kLineTo = 5,
        kMoveTo = 6,
        kCloseStroke = 7,
        kStroke = 8,
        kFill = 9,
        kCloseFill = 10,
        kCurveV = 11,
        kCurveY = 12,
        kCloseNoPaint = 13,
        kNoPaint = 14,
        kGroupBegin = 15,
        kGroupEnd = 16,
        kCompoundBegin = 17,
        kCompoundEnd = 18,
        kBeginCrops = 19,
        kEndCrops = 20,
        kFillGray = 21,
        kStrokeGray = 22,
        kFillCmyk = 23,
        kStrokeCmyk = 24,
        kFillRgb = 25,
        kStrokeRgb = 26,
        kOther = 27,
    };

    // Object kinds when an object is closed.
    enum Kind : int32_t { kFilledKind = 0, kStrokedKind = 1, kGroupKind = 2, kCompoundKind = 3 };

    explicit IllustratorReader(SceneX* owner);
    ~IllustratorReader();
    IllustratorReader(const IllustratorReader&) = delete;
    IllustratorReader& operator=(const IllustratorReader&) = delete;

    // Drops the bytes of a file read before, stores the path, clears asLayers and sets storeLayerNames.
    void setFile(const char* path);
    // Reads from bytes held in memory instead of a file (the bytes are referred to, not copied); the file name the
    // profiles get stays as set.
    void setBytes(const char* data, size_t size);

    bool parse(bool asLayers, const char* layerName, bool singleProfile, bool dismantleGroups);
    // Why the last parse answered false; ok after one that answered true.
    const ReadError& error() const { return error_; }

    const std::vector<AIProfileRecord>& profiles() const { return records_; }
    std::vector<AIProfileRecord>& profiles() { return records_; }
    const std::vector<AiArtworkProfile>& artwork() const { return artwork_; }
    const std::vector<std::unique_ptr<AIColorEntry>>& colours() const { return colours_; }

    // The entry with exactly these four components, added as "AIColor n" (n the table's new size) when missing.
    AIColorEntry& colourFor(const ColorRGBA& colour);

private:
    // Lines and the window.
    ReadError openInput();
    bool fillWindow();
    void ensureData();
    bool nextLine(char* line);
    ReadError findEndSetup();
    ReadError noEndSetup() const;
    ReadError run();
    // The file as errors name it.
    const char* shownName() const;

    // Comment and operator lines.
    int32_t classifyComment(const char* line);
    int32_t parseOperatorLine(const char* line);
    void tokenize(const char* line);
    void layerBegin();
    void layerName(const char* line);
    void perform(int32_t code);
    bool hasOperands(int32_t n) const { return tokenCount_ - 1 >= n; }
    float operand(int32_t i) const;

    // Paths.
    void setCurrentPoint(int32_t i, int32_t j, bool isCurrent);
    void addPendingStart(bool forced);
    void beginPath();
    void newSegment(int16_t type);
    void endSegment() { segment_ = -1; }
    void addTokenPoint(int32_t i, int32_t j);
    void moveTo();
    void lineTo();
    void curveTo();
    void curveV();
    void curveY();
    void endPath(bool keep);
    void paint(int32_t code);

    // Objects and profiles.
    void closeObject(int32_t kind, bool forced);
    void newProfile();
    void finishProfile(bool filled);
    void dropLastRecord();
    void groupBegin(bool compound);
    void groupEnd(bool compound);
    int32_t nextFreeNumber(const std::string& prefix) const;
    bool isTakenName(const char* name) const;
    void makeUnique(char* name) const;
    void makeSceneProfiles();

    // Colours.
    void grayColour(bool fill);
    void cmykColour(bool fill);
    void rgbColour(bool fill);

    SceneX* owner_;

    int32_t depth_ = 0;
    int32_t keptInGroup_ = 0;
    bool groupFilled_ = false, objectFilled_ = false, layerFilled_ = false;
    bool pathIgnored_ = false, layerNameSeen_ = false, noLayerName_ = false;
    ReadError error_;

    bool wantedLayer_ = false;
    std::string wantedName_;
    std::string layerName_;
    bool skipping_ = false, asLayers_ = false, singleProfile_ = false, storeLayerNames_ = true;
    bool dismantleGroups_ = false, inClipGroup_ = false, inCrops_ = false;

    std::string filePath_; // as given, for opening
    std::string fileName_; // its last kLineLength characters, for the profiles
    const char* memory_ = nullptr;
    size_t memorySize_ = 0, memoryPos_ = 0;
    bool useMemory_ = false;
    FileBytes loaded_; // the file's bytes while a file is parsed
    std::vector<char> window_;
    int32_t pos_ = -1;
    int32_t length_ = 0;
    bool eof_ = false;

    std::unique_ptr<CompositeCurve2> path_;
    int32_t segment_ = -1;

    int32_t current_ = -1; // the current record's index in records_, -1 when no profile is current
    std::vector<AIProfileRecord> records_;
    std::vector<AiArtworkProfile> artwork_;
    std::unordered_set<std::string> ownNames_;
    int32_t inputCounter_ = 1, objectCounter_ = 1, groupCounter_ = 1, unknownCounter_ = 1;

    bool pendingStart_ = false, currentSet_ = false;
    float curX_ = 0, curY_ = 0;
    bool fillSet_ = false, strokeSet_ = false;
    ColorRGBA fill_{0.9f, 0.9f, 0.9f, 1.0f};
    ColorRGBA stroke_{0.9f, 0.9f, 0.9f, 1.0f};
    std::vector<std::unique_ptr<AIColorEntry>> colours_;

    std::string tokens_[kMaxTokens];
    int32_t tokenCount_ = 0;
};

// In place: backslash and three octal digits give that byte, backslash and any other character that character
// (a double quote an apostrophe), a lone double quote an apostrophe, a backslash at the very end nothing.
void unescapePostScriptString(char* text);

} // namespace qx
