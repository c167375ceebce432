// The operators of the reader: paths into curves, paint deciding what stays and when an object is complete, groups,
// compound paths and layers gathering paths into one profile, and the colours.
#include "shapes/illustrator/IllustratorReader.h"

#include "scene/core/NumberText.h"
#include "scene/doc/SceneX.h"
#include "shapes/illustrator/ProfileI.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace qx {

namespace {

// Drops segments that have no shape (no two distinct points), last first.
void removeEmptySegments(CompositeCurve2& path) {
    Array<Curve2>& segments = path.segments();
    for (int32_t i = segments.count() - 1; i >= 0; --i) {
        const Curve2& s = segments[i];
        bool empty = s.pointCount() < 2;
        if (!empty) {
            empty = true;
            for (int32_t k = 1; k < s.pointCount() && empty; ++k) {
                if (s.point(k).x != s.point(0).x || s.point(k).y != s.point(0).y) empty = false;
            }
        }
        if (empty) segments.removeRange(i, 1, false);
    }
}

void copyName(char* out, const std::string& text) {
    const size_t n = std::min(text.size(), static_cast<size_t>(255));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

} // namespace

// ---- Points and segments ----

void IllustratorReader::setCurrentPoint(int32_t i, int32_t j, bool isCurrent) {
    curX_ = operand(i);
    curY_ = operand(j);
    // A coordinate that is commented out marks a path that is not to be drawn.
    pathIgnored_ = !tokens_[i].empty() && tokens_[i][0] == '%';
    if (isCurrent)
        currentSet_ = true;
    else
        pendingStart_ = true;
}

void IllustratorReader::addPendingStart(bool forced) {
    if (segment_ >= 0 && (pendingStart_ || (forced && currentSet_)))
        path_->segment(segment_).addPoint(Point2(curX_, curY_));
    pendingStart_ = false;
}

void IllustratorReader::beginPath() {
    if (current_ < 0) newProfile();
    if (!path_) path_ = std::make_unique<CompositeCurve2>();
}

void IllustratorReader::newSegment(int16_t type) {
    Curve2& s = path_->addSegment();
    s.setFlags(Curve2::kAttachedHead | Curve2::kAttachedTail | Curve2::kClosed, 0);
    s.setType(type);
    s.clearPoints();
    segment_ = path_->segmentCount() - 1;
}

void IllustratorReader::addTokenPoint(int32_t i, int32_t j) {
    path_->segment(segment_).addPoint(Point2(operand(i), operand(j)));
}

void IllustratorReader::moveTo() {
    if (!hasOperands(2)) return;
    setCurrentPoint(0, 1, false);
    if (!layerNameSeen_) noLayerName_ = true;
}

void IllustratorReader::lineTo() {
    if (!hasOperands(2) || pathIgnored_) return;
    beginPath();
    if (segment_ < 0 || path_->segment(segment_).type() != Curve2::kLinear) {
        endSegment();
        newSegment(Curve2::kLinear);
    }
    addPendingStart(false);
    addTokenPoint(0, 1);
    setCurrentPoint(0, 1, true);
}

void IllustratorReader::curveTo() {
    if (!hasOperands(6) || pathIgnored_) return;
    beginPath();
    endSegment();
    newSegment(Curve2::kBezier);
    addPendingStart(true);
    addTokenPoint(0, 1);
    addTokenPoint(2, 3);
    addTokenPoint(4, 5);
    setCurrentPoint(4, 5, false);
    endSegment();
}

// "v": the first control point lies on the current point. Written out as the full cubic, so the segment has the
// shape the artwork was drawn with.
void IllustratorReader::curveV() {
    if (!hasOperands(4) || pathIgnored_) return;
    const Point2 start(curX_, curY_);
    beginPath();
    endSegment();
    newSegment(Curve2::kBezier);
    addPendingStart(true);
    path_->segment(segment_).addPoint(start);
    addTokenPoint(0, 1);
    addTokenPoint(2, 3);
    setCurrentPoint(2, 3, false);
    endSegment();
}

// "y": the second control point lies on the end point.
void IllustratorReader::curveY() {
    if (!hasOperands(4) || pathIgnored_) return;
    beginPath();
    endSegment();
    newSegment(Curve2::kBezier);
    addPendingStart(true);
    addTokenPoint(0, 1);
    addTokenPoint(2, 3);
    addTokenPoint(2, 3);
    setCurrentPoint(2, 3, false);
    endSegment();
}

void IllustratorReader::endPath(bool keep) {
    if (!path_) return;
    removeEmptySegments(*path_);
    path_->linkSegments();
    if (keep) {
        if (current_ >= 0) artwork_[records_[current_].artworkIndex].curves.push_back(*path_);
        if (depth_ > 0) ++keptInGroup_;
    } else if (!asLayers_ && depth_ == 0 && current_ >= 0) {
        // An unpainted path on its own makes no object; its profile stays in the scene without a record.
        dropLastRecord();
    }
    path_.reset();
    segment_ = -1;
}

void IllustratorReader::paint(int32_t code) {
    switch (code) {
    case kCloseStroke:
    case kStroke:
        endPath(true);
        closeObject(kStrokedKind, false);
        break;
    case kCloseFill:
    case kFill:
        endPath(true);
        closeObject(kFilledKind, false);
        groupFilled_ = layerFilled_ = objectFilled_ = true;
        break;
    default:
        endPath(false);
        closeObject(kStrokedKind, false);
        break;
    }
}

// ---- Groups and objects ----

void IllustratorReader::groupBegin(bool compound) {
    if (asLayers_ || (!compound && dismantleGroups_)) return;
    if (++depth_ == 1) {
        keptInGroup_ = 0;
        groupFilled_ = false;
        if (!singleProfile_) newProfile();
    }
}

void IllustratorReader::groupEnd(bool compound) {
    if (asLayers_ || (!compound && dismantleGroups_)) return;
    --depth_;
    closeObject(compound ? kCompoundKind : kGroupKind, false);
}

void IllustratorReader::closeObject(int32_t kind, bool forced) {
    if ((!forced && asLayers_) || skipping_ || depth_ != 0) return;
    if (current_ < 0) return;
    const bool keptNothing = kind == kGroupKind && keptInGroup_ == 0;
    char name[256] = {};
    if (asLayers_) {
        copyName(name, layerName_);
        // Objects are named after their layer; when numbered objects of that layer exist the name gets a 1, and
        // the unique-name step below counts on from there.
        if (nextFreeNumber(layerName_) > 0) copyName(name, layerName_.substr(0, 254) + "1");
    } else if (keptNothing) {
        std::snprintf(name, sizeof(name), "%s%d", "AIPARSER_donotkeep", 1);
    } else if (kind == kFilledKind || kind == kStrokedKind || kind == kCompoundKind) {
        std::snprintf(name, sizeof(name), "%s%d", "Object ", objectCounter_++);
    } else if (kind == kGroupKind) {
        std::snprintf(name, sizeof(name), "%s%d", "Group ", groupCounter_++);
    } else {
        std::snprintf(name, sizeof(name), "%s%d", "Unknown ", unknownCounter_++);
    }
    if (isTakenName(name)) makeUnique(name);
    if (!singleProfile_) {
        std::memcpy(records_[current_].name, name, sizeof(name));
        finishProfile(kind == kGroupKind ? groupFilled_ : kind != kStrokedKind);
    }
    if (keptNothing) dropLastRecord();
}

void IllustratorReader::newProfile() {
    if (current_ >= 0) {
        bool filled;
        if (depth_ == 0 && !asLayers_ && !singleProfile_)
            filled = true;
        else if ((depth_ > 0 && groupFilled_) || (asLayers_ && layerFilled_))
            filled = true;
        else
            filled = singleProfile_ ? objectFilled_ : false;
        finishProfile(filled);
    }
    AIProfileRecord record;
    std::snprintf(record.name, sizeof(record.name), "%s%d", "Input ", inputCounter_++);
    AiArtworkProfile profile;
    profile.name = record.name;
    ownNames_.insert(profile.name);
    if (asLayers_) profile.layer = layerName_;
    artwork_.push_back(std::move(profile));
    record.artworkIndex = static_cast<int32_t>(artwork_.size()) - 1;
    records_.push_back(record);
    current_ = static_cast<int32_t>(records_.size()) - 1;
}

void IllustratorReader::finishProfile(bool filled) {
    if (current_ < 0) return;
    AIProfileRecord& record = records_[current_];
    record.fillNone = fillSet_ ? 0 : 1;
    if (fillSet_) record.fill = fill_;
    record.strokeNone = strokeSet_ ? 0 : 1;
    if (strokeSet_) record.stroke = stroke_;
    fillSet_ = strokeSet_ = false;
    AiArtworkProfile& profile = artwork_[record.artworkIndex];
    profile.filled = filled;
    profile.finished = true;
    current_ = -1;
    segment_ = -1;
    path_.reset();
}

void IllustratorReader::dropLastRecord() {
    if (!records_.empty()) records_.pop_back();
    current_ = -1;
}

// The largest n for which the scene or this reader's own profiles hold the name prefix + the digits of n; 0 when
// there is none.
int32_t IllustratorReader::nextFreeNumber(const std::string& prefix) const {
    int32_t best = owner_ ? owner_->nextFreeNumber(prefix.c_str()) : 0;
    for (const AiArtworkProfile& p : artwork_) {
        const char* name = p.name.c_str();
        const size_t n = prefix.size();
        if (std::strncmp(name, prefix.c_str(), n) != 0) continue;
        const char* digits = name + n;
        const size_t len = std::strlen(digits);
        bool allDigits = len > 0;
        for (size_t i = 0; i < len && allDigits; ++i) allDigits = digits[i] >= '0' && digits[i] <= '9';
        if (!allDigits) continue;
        int32_t value = 0;
        parseInt(digits, len, value);
        best = std::max(best, value);
    }
    return best;
}

bool IllustratorReader::isTakenName(const char* name) const {
    if (owner_ && owner_->isLiveName(name)) return true;
    return ownNames_.count(name) != 0;
}

void IllustratorReader::makeUnique(char* name) const {
    if (owner_) {
        owner_->uniqueName(name);
        if (!isTakenName(name)) return;
    }
    // Only this reader's own profile names are in the way: count on behind the name.
    const std::string base = std::string(name).substr(0, 240);
    for (int32_t k = 1; k < 1000000; ++k) {
        copyName(name, base + "." + std::to_string(k));
        if (!isTakenName(name)) return;
    }
}

// ---- Colours ----

AIColorEntry& IllustratorReader::colourFor(const ColorRGBA& colour) {
    for (auto& entry : colours_) {
        if (entry->colour == colour) return *entry;
    }
    auto entry = std::make_unique<AIColorEntry>();
    std::snprintf(entry->name, sizeof(entry->name), "AIColor %d", static_cast<int>(colours_.size()) + 1);
    entry->colour = colour;
    colours_.push_back(std::move(entry));
    return *colours_.back();
}

void IllustratorReader::grayColour(bool fill) {
    if (!hasOperands(1)) return;
    const float g = operand(0);
    if (fill) {
        fillSet_ = true;
        fill_.set(g, g, g, 1);
    } else {
        strokeSet_ = true;
        stroke_.set(g, g, g, 1);
    }
    // The table lists fill colours only, also when a stroke colour is set.
    colourFor(fill_);
}

void IllustratorReader::cmykColour(bool fill) {
    if (!hasOperands(4)) return;
    const float c = operand(0), m = operand(1), y = operand(2), k = operand(3);
    const ColorRGBA colour(1 - std::min(1.0f, c + k), 1 - std::min(1.0f, m + k), 1 - std::min(1.0f, y + k), 1);
    if (fill) {
        fillSet_ = true;
        fill_ = colour;
    } else {
        strokeSet_ = true;
        stroke_ = colour;
    }
    colourFor(fill_);
}

void IllustratorReader::rgbColour(bool fill) {
    const int32_t operands = tokenCount_ - 1;
    int32_t first;
    if (operands == 3)
        first = 0;
    else if (operands >= 7)
        first = 4;
    else
        return;
    const ColorRGBA colour(operand(first), operand(first + 1), operand(first + 2), 1);
    if (fill) {
        fillSet_ = true;
        fill_ = colour;
    } else {
        strokeSet_ = true;
        stroke_ = colour;
    }
    colourFor(fill_);
}

// ---- Scene profiles ----

// Every profile read becomes a member of the owner scene in the order it was made, also those whose records were
// dropped (they stay in the scene under their "Input" names, as they would had they been made while reading).
void IllustratorReader::makeSceneProfiles() {
    if (!owner_) return;
    std::vector<ProfileI*> made(artwork_.size(), nullptr);
    for (size_t i = 0; i < artwork_.size(); ++i) {
        const AiArtworkProfile& a = artwork_[i];
        auto* profile = new ProfileI(owner_, a.name.c_str());
        profile->setFilename(fileName_.c_str());
        profile->setLayerName(a.layer.c_str());
        InputProfile2* curves = profile->sourceCurves();
        for (const CompositeCurve2& c : a.curves) {
            CompositeCurve2& chain = curves->addCurve();
            chain = c;
            for (int32_t k = 0; k < chain.segmentCount(); ++k) chain.segment(k).updateLength();
        }
        if (a.finished) {
            profile->setFilled(a.filled);
            profile->normaliseCurves();
        }
        made[i] = profile;
    }
    for (AIProfileRecord& r : records_) r.profile = made[static_cast<size_t>(r.artworkIndex)];
}

} // namespace qx
