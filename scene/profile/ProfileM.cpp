/*
 * Stands in for a list of profiles and shows one of them at a time, chosen by the current frame.
 * Profile queries go through currentProfile, which gets a position from indexAtCurrentFrame,
 * resolves the name there to a live profile and receives the call. A profile is touched when it
 * comes due, so consumers that compare stamps rebuild. The random order is a table of positions
 * drawn from the seed on demand; setRandomSeed and copySettings empty it so that it is drawn
 * afresh.
 */
#include "scene/profile/ProfileM.h"

#include "scene/io/SceneStream.h"
#include "scene/member/FrameValues.h"
#include "scene/member/KeywordRows.h"
#include "scene/member/SceneInterface.h"
#include "scene/profile/LayerProfileClass.h"

#include <cstring>

namespace qx {

namespace {

// The order is fixed by the option values 1 to 8: entry option - 1 is the name, so "LOOP", entry
// 2, reads back as 3. The spellings are written to scene text and compared exactly when read.
const char* const kOptionNames[] = {
    "PLAY_ONCE",         "PLAY_THEN_HOLD",         "LOOP",        "PING_PONG", "RANDOMIZE",
    "REVERSE_PLAY_ONCE", "REVERSE_PLAY_THEN_HOLD", "REVERSE_LOOP"};

// Names a missing listed profile is replaced by.
const char* const kDefaultProfileName = "defaultProfileI";

// A number line whose value cannot be read still counts as read; it changes nothing.
template <void (*Apply)(ProfileM&, int32_t)>
int32_t numberLine(SceneStream& stream, Serializable& object) {
    int32_t v = 0;
    if (stream.readBool(v) == 0) Apply(static_cast<ProfileM&>(object), v);
    return 0;
}

// The result is dropped: a start frame outside the composition leaves the old one in place and
// reading goes on.
void applyStart(ProfileM& p, int32_t v) {
    p.setStartFrame(v);
}
void applyCounter(ProfileM& p, int32_t v) {
    p.setChangeCounter(v);
}
void applyShow(ProfileM& p, int32_t v) {
    p.setShowBeforeStart(v);
}
void applySeed(ProfileM& p, int32_t v) {
    p.setRandomSeed(v);
}

int32_t profileNameLine(SceneStream& stream, Serializable& object) {
    char name[SceneStream::kTokenSize];
    if (stream.readToken(name, sizeof name) == 0) static_cast<ProfileM&>(object).addProfileName(name);
    return 0;
}

int32_t cycleOptionLine(SceneStream& stream, Serializable& object) {
    char word[SceneStream::kTokenSize];
    // 0 stands for an unreadable word as well as an unknown one, and either becomes a loop.
    int32_t option = stream.readToken(word, sizeof word) == 0 ? ProfileM::cycleOptionFromName(word) : 0;
    static_cast<ProfileM&>(object).setCycleOption(option != 0 ? option : ProfileM::kLoop);
    return 0;
}

Registry& table() {
    static Registry t;
    return t;
}

// The generator behind the random order: the same seed gives the same order on every run and machine.
int32_t nextRandom(uint32_t& state) {
    // Unsigned arithmetic wraps without harm, and bits 16 to 30 are the number, 0..32767. From
    // state 0 the next state is 2531011, which gives 2531011 >> 16 = 38.
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 32767u);
}

} // namespace

const char* ProfileM::cycleOptionName(int32_t option) {
    return option >= kPlayOnce && option <= kReverseLoop ? kOptionNames[option - 1] : kOptionNames[kLoop - 1];
}

int32_t ProfileM::cycleOptionFromName(const char* name) {
    for (int32_t i = 0; i < 8; ++i)
        if (std::strcmp(name, kOptionNames[i]) == 0) return i + 1;
    return 0;
}

ProfileM::ProfileM(SceneInterface* owner, const char* name) : Profile(owner, name) {
    declareKeywords();
}

ProfileM::ProfileM(SceneInterface* owner, const char* name, const ProfileM& source) : Profile(owner, name, source) {
    copySettings(source);
    for (const NameRef& n : source.names_) names_.append(n);
}

// Each source name yields exactly one name here, whichever branch is taken, because frames select
// by position and the count sets the cycle length. The mode matters only for names that resolve in
// the source and are known in this scene; an unknown name leads straight to a copy attempt.
ProfileM::ProfileM(SceneInterface* owner, const ProfileM& source, CopyMode mode) : Profile(owner, source, mode) {
    copySettings(source);
    const LayerProfileClass* layer = layerProfileClass();
    SceneInterface* here = this->owner();
    for (const NameRef& n : source.names_) {
        if (mode == CopyMode::kSnapshot || !here) {
            names_.append(n);
            continue;
        }
        Profile* p = resolve(n);
        if (!p) {
            names_.append(NameRef(here->nameRegistry(), kDefaultProfileName));
            continue;
        }
        Registry::Entry* entry = here->nameRegistry().find(n.name());
        auto copyOf = [&](CopyMode copyMode) {
            // Without a registered class, or for a profile of another class, no copy is made and
            // the source's name is listed instead. A copy may have received a different name, so
            // the list takes the name from the copy.
            Profile* copy =
                layer && layer->copyInto && isLayerProfile(*p) ? layer->copyInto(here, *p, copyMode) : nullptr;
            names_.append(NameRef(here->nameRegistry(), copy ? copy->name() : n.name()));
        };
        if (mode == CopyMode::kCopyAnew || !entry) {
            copyOf(mode);
        } else if (mode == CopyMode::kOverwrite) {
            // Within one scene the name already denotes the source's own profile, so there is
            // nothing to overwrite.
            if (here == source.owner()) {
                names_.append(n);
            } else if (entry->value) {
                SceneMember* m = static_cast<SceneMember*>(entry->value);
                Profile* target = m->kind() == kProfile ? static_cast<Profile*>(m) : nullptr;
                // Only a profile of the same class is made equal; anything else keeps its name and P is copied
                // beside it.
                if (target && layer && layer->assign && isLayerProfile(*target) && isLayerProfile(*p)) {
                    layer->assign(*target, *p);
                    names_.append(NameRef(here->nameRegistry(), n.name()));
                } else {
                    copyOf(CopyMode::kCopyAnew);
                }
            } else {
                // The name is registered but has no object behind it, so there is nothing to
                // assign to.
                copyOf(CopyMode::kOverwrite);
            }
        } else {
            // The other modes use whatever already bears the name in this scene.
            names_.append(NameRef(here->nameRegistry(), n.name()));
        }
    }
}

void ProfileM::declareKeywords() {
    declareMemberKeywords(*this, {{"profileName", profileNameLine},
                                  {"startFrame", numberLine<applyStart>},
                                  {"showBeforeStart", numberLine<applyShow>},
                                  {"changeCounter", numberLine<applyCounter>},
                                  {"cycleOption", cycleOptionLine},
                                  {"randomSeed", numberLine<applySeed>},
                                  {"end", Serializable::endHandler}});
}

Registry& ProfileM::keywordTable() {
    return table();
}

void ProfileM::copySettings(const ProfileM& source) {
    showBeforeStart_ = source.showBeforeStart_;
    startFrame_ = source.startFrame_;
    changeCounter_ = source.changeCounter_;
    cycleOption_ = source.cycleOption_;
    randomSeed_ = source.randomSeed_;
    // -1 matches no position, so the first profile that comes due is touched.
    lastIndex_ = -1;
    randomTable_.setCount(0);
}

int32_t ProfileM::write(SceneStream& stream) {
    int32_t r = Profile::write(stream);
    if (r != 0) return r;
    stream.setLine("startFrame %d\n", startFrame_);
    r |= stream.writeLine();
    stream.setLine("changeCounter %d\n", changeCounter_);
    r |= stream.writeLine();
    stream.setLine("cycleOption \"%s\"\n", cycleOptionName(cycleOption_));
    r |= stream.writeLine();
    stream.setLine("randomSeed %d\n", randomSeed_);
    r |= stream.writeLine();
    stream.setLine("showBeforeStart %d\n", showBeforeStart_);
    r |= stream.writeLine();
    for (const NameRef& n : names_) {
        char text[Registry::kMaxNameLength + 1];
        // strncpy leaves a completely filled buffer without a terminator, hence the next line. The
        // quotes are escaped in this local buffer, not in the registered name.
        std::strncpy(text, n.name(), sizeof text - 1);
        text[sizeof text - 1] = '\0';
        escapeQuotes(text);
        stream.setLine("profileName \"%s\"\n", text);
        r |= stream.writeLine();
    }
    return r;
}

Profile* ProfileM::resolve(const NameRef& name) const {
    void* value = name.object();
    if (!value) return nullptr;
    SceneMember* m = static_cast<SceneMember*>(value);
    if (m->kind() != kProfile) return nullptr;
    Profile* p = static_cast<Profile*>(m);
    // A listed ProfileM counts as missing. Otherwise a list naming itself, or two lists naming
    // each other, would pass calls around without end.
    if (dynamic_cast<ProfileM*>(p)) return nullptr;
    return p;
}

void ProfileM::markChanged() {
    setChanged(true);
    // Reaches every listed profile that resolves, not just the one due at this frame.
    for (const NameRef& n : names_)
        if (Profile* p = resolve(n)) p->markChanged();
}

void ProfileM::addProfile(Profile* profile) {
    if (profile) addProfileName(profile->name());
}

void ProfileM::addProfileName(const char* name) {
    // A name reference is made in the owner's registry, so without an owner nothing is added.
    if (!owner()) return;
    names_.append(NameRef(owner()->nameRegistry(), name));
}

void ProfileM::clearProfiles() {
    names_.clear();
}

int32_t ProfileM::setStartFrame(int32_t f) {
    if (f < 0 || f >= frameCount()) return -1;
    startFrame_ = f;
    return 0;
}

void ProfileM::setChangeCounter(int32_t n) {
    changeCounter_ = n;
    // The table repeats each position changeCounter_ times, so a new counter makes it stale. With
    // the table emptied, randomEntry(0) reseeds and draws it again.
    if (cycleOption_ == kRandomize) {
        randomTable_.setCount(0);
        randomEntry(0);
    }
}

void ProfileM::setRandomSeed(int32_t s) {
    randomSeed_ = s;
    // An empty table is what makes randomEntry start again from the seed.
    randomTable_.setCount(0);
}

// Appends one shuffled round in which every position 0..n-1 comes up once, held for c entries.
// With n = 3 and c = 2, the draws 2, 0, 0, 1 append 2 2 0 0 1 1, the second 0 being skipped. On
// false the table is unchanged.
bool ProfileM::appendRandomBlock() {
    const int32_t n = names_.count(), c = changeCounter_;
    // The generator has 32768 distinct values; with more names than that, some position could
    // never be drawn and the loop below would not end. The name limit must stay within this.
    if (n < 1 || c < 1 || n > kMaxRandomNames) return false;
    // Widened before multiplying, so a large counter cannot overflow before the limits are tested.
    const int64_t block = static_cast<int64_t>(n) * c;
    if (block > kMaxRandomBlock || randomTable_.count() + block > INT32_MAX / 2) return false;
    const int32_t start = randomTable_.count();
    while (randomTable_.count() - start < block) {
        // Scales 0..32767 down to 0..n-1: with n = 5, the largest draw gives 163835 / 32768 = 4.
        int32_t k = static_cast<int32_t>(static_cast<int64_t>(n) * nextRandom(randomState_) / 32768);
        bool seen = false;
        // Each accepted position fills c entries, so checking the first of each group is enough.
        for (int32_t i = start; i < randomTable_.count(); i += c)
            if (randomTable_[i] == k) {
                seen = true;
                break;
            }
        if (seen) continue;
        for (int32_t r = 0; r < c; ++r) randomTable_.append(k);
    }
    return true;
}

int32_t ProfileM::randomEntry(int32_t frame) {
    if (frame < 0) return -1;
    // Seeding happens only for an empty table, which is then filled to cover the whole
    // composition. If a block cannot be added, the loop stops, and a frame beyond the table gives
    // -1.
    if (randomTable_.count() == 0) {
        randomState_ = static_cast<uint32_t>(randomSeed_);
        const int32_t frames = frameCount();
        while (randomTable_.count() < frames)
            if (!appendRandomBlock()) break;
    }
    // Frames past the table (the composition grew since it was built) continue the same sequence.
    while (frame >= randomTable_.count())
        if (!appendRandomBlock()) return -1;
    return randomTable_[frame];
}

int32_t ProfileM::indexAtCurrentFrame() {
    const int32_t f = currentFrame();
    const int32_t n = names_.count();
    const int32_t c = changeCounter_;
    // A counter below 1 must not reach the division by c further down.
    if (n == 0 || c < 1) return -1;
    int32_t result = -1;
    if (f < startFrame_) {
        // What is held before the start is the name due at startFrame_ itself, so nothing jumps
        // when the start is reached: the last name for the reverse options, the table's entry for
        // random order, otherwise the first.
        if (showBeforeStart_ == 0) return -1;
        if (cycleOption_ == kRandomize)
            result = randomEntry(startFrame_);
        else if (cycleOption_ == kReversePlayOnce || cycleOption_ == kReversePlayThenHold ||
                 cycleOption_ == kReverseLoop)
            result = n - 1;
        else
            result = 0;
    } else {
        // Frames group into steps of c, and steps into cycles. With startFrame_ 10, c = 2 and n =
        // 3, frame 17 is step 3, so cycle is 1 and r is 0: a loop shows position 0, while
        // play-then-hold stays on 2.
        const int32_t step = (f - startFrame_) / c;
        // One ping-pong sweep has n - 1 steps, so the end names are not shown twice at the turn:
        // four names run 0 1 2, then 3 2 1, then 0 again.
        const int32_t cycleLength = cycleOption_ == kPingPong ? n - 1 : n;
        // A single name ping-pongs onto itself.
        const int32_t cycle = cycleLength > 0 ? step / cycleLength : 0;
        const int32_t r = cycleLength > 0 ? step % cycleLength : 0;
        switch (cycleOption_) {
        case kPlayOnce:
            result = cycle == 0 ? r : -1;
            break;
        case kPlayThenHold:
            result = cycle == 0 ? r : n - 1;
            break;
        case kLoop:
            result = r;
            break;
        case kPingPong:
            result = cycle % 2 == 0 ? r : cycleLength - r;
            break;
        case kRandomize:
            // Looked up by the frame itself, not by the frames since the start, and not divided by
            // c, since the table already repeats each position.
            result = randomEntry(f);
            break;
        case kReversePlayOnce:
            result = cycle == 0 ? n - 1 - r : -1;
            break;
        case kReversePlayThenHold:
            result = cycle == 0 ? n - 1 - r : 0;
            break;
        case kReverseLoop:
            result = n - 1 - r;
            break;
        default:
            result = -1;
        }
    }
    // Callers get either a position valid in names_ or -1, whatever the branches above produced.
    return result < 0 || result >= n ? -1 : result;
}

Profile* ProfileM::currentProfile() {
    const int32_t index = indexAtCurrentFrame();
    Profile* p = index >= 0 && index < names_.count() ? resolve(names_[index]) : nullptr;
    // A new profile coming due must look changed to everything built from the one before.
    if (p && index != lastIndex_) p->touch();
    // Recorded even when it is -1, so a profile that returns after a gap is touched again.
    lastIndex_ = index;
    return p;
}

const char* ProfileM::currentFileName() {
    Profile* p = currentProfile();
    const LayerProfileClass* layer = layerProfileClass();
    if (!p || !layer || !layer->filename || !isLayerProfile(*p)) return nullptr;
    return layer->filename(*p);
}

void ProfileM::setCurrentFileName(const char* text) {
    Profile* p = currentProfile();
    const LayerProfileClass* layer = layerProfileClass();
    if (p && layer && layer->setFilename && isLayerProfile(*p)) layer->setFilename(*p, text);
}

uint32_t ProfileM::stamp() {
    // This call may touch the profile, so it has to come before the stamp is read. 0, the stamp of
    // something never built, reports that no profile is due.
    Profile* p = currentProfile();
    return p ? p->stamp() : 0;
}

void ProfileM::touch() {
    if (Profile* p = currentProfile()) p->touch();
}

InputProfile2* ProfileM::sourceCurves() {
    Profile* p = currentProfile();
    return p ? p->sourceCurves() : nullptr;
}

const PolyMesh2* ProfileM::getOutlines(double flatness, double creaseDegrees, uint32_t* stampOut) {
    Profile* p = currentProfile();
    return p ? p->getOutlines(flatness, creaseDegrees, stampOut) : nullptr;
}

Box2 ProfileM::bounds() {
    Profile* p = currentProfile();
    return p ? p->bounds() : Box2(0, 0, 0, 0);
}

// Like the copying constructor, adds one name per source name, provided there is an owner. With
// reuse, a profile already bearing the name is left as it is; without it, that profile is made
// equal to the source's where the registered class allows.
void ProfileM::rebuildFrom(const ProfileM& source, bool reuse) {
    copySettings(source);
    // Replaces the -1 from copySettings, so a profile the source was already showing is not
    // touched merely because the list was assigned.
    lastIndex_ = source.lastIndex_;
    SceneInterface* here = owner();
    const LayerProfileClass* layer = layerProfileClass();
    // The source may be this very profile: work from a copy of its list.
    Array<NameRef> list(source.names_);
    names_.clear();
    if (!here) return;
    Registry& names = here->nameRegistry();
    for (const NameRef& n : list) {
        Profile* p = resolve(n);
        if (!p) {
            names_.append(NameRef(names, kDefaultProfileName));
            continue;
        }
        Registry::Entry* entry = names.find(n.name());
        SceneMember* live = entry ? static_cast<SceneMember*>(entry->value) : nullptr;
        Profile* target = live && live->kind() == kProfile ? static_cast<Profile*>(live) : nullptr;
        if (target && reuse) {
            names_.append(NameRef(names, n.name()));
        } else if (target && layer && layer->assign && isLayerProfile(*target) && isLayerProfile(*p)) {
            // Both are the same object when the two lists share a scene, and then only the name is
            // needed.
            if (target != p) layer->assign(*target, *p);
            names_.append(NameRef(names, n.name()));
        } else {
            // When a profile holds the name but could not be made equal, kCopyAnew puts the copy
            // beside it. kOverwrite is used only where no profile holds the name.
            Profile* copy =
                layer && layer->copyInto && isLayerProfile(*p)
                    ? layer->copyInto(here, *p,
                                      reuse ? CopyMode::kReuse : (target ? CopyMode::kCopyAnew : CopyMode::kOverwrite))
                    : nullptr;
            names_.append(NameRef(names, copy ? copy->name() : n.name()));
        }
    }
}

ProfileM& ProfileM::assign(const ProfileM& source) {
    rebuildFrom(source, false);
    return *this;
}

ProfileM& ProfileM::assignReusing(const ProfileM& source) {
    rebuildFrom(source, true);
    return *this;
}

} // namespace qx
