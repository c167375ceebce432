// ProfileM: the profile of a layer-cycling object. It lists profiles of its scene by name and, for every profile
// operation, answers with the one due at the current frame: once, in a loop, back and forth, backwards or in a
// random order that is the same on every run and every machine for one seed.
//
//   ProfileM cycle(&scene, "cycle");
//   cycle.addProfileName("Layer 1"); cycle.addProfileName("Layer 2");
//   cycle.setCycleOption(ProfileM::kPingPong);
//   const PolyMesh2* outlines = cycle.getOutlines(0.1, 20, &stamp);   // those of the profile due now
//
// Only profiles that are not themselves layer-cycling are ever resolved from the list, so a list that names its own
// profile, or another that names it back, cannot recurse.
#pragma once

#include "scene/core/Array.h"
#include "scene/core/Registry.h"
#include "scene/profile/Profile.h"

#include <cstdint>

namespace qx {

class ProfileM : public Profile {
public:
    enum CycleOption : int32_t {
        kPlayOnce = 1,
        kPlayThenHold = 2,
        kLoop = 3,
        kPingPong = 4,
        kRandomize = 5,
        kReversePlayOnce = 6,
        kReversePlayThenHold = 7,
        kReverseLoop = 8,
    };
    // Bounds on what scene text can ask of the random table: a block holds names x counter entries, and a name
    // index is drawn from 15 random bits.
    static constexpr int32_t kMaxRandomNames = 32768;
    static constexpr int64_t kMaxRandomBlock = 1 << 20;

    ProfileM(SceneInterface* owner, const char* name);
    ProfileM(SceneInterface* owner, const char* name, const ProfileM& source);
    ProfileM(SceneInterface* owner, const ProfileM& source, CopyMode mode);

    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override;
    const char* className() const override { return "ProfileM"; }
    void markChanged() override;

    uint32_t stamp() override;
    void touch() override;
    InputProfile2* sourceCurves() override;
    const PolyMesh2* getOutlines(double flatness, double creaseDegrees, uint32_t* stampOut) override;
    Box2 bounds() override;

    ProfileM& assign(const ProfileM& source);
    ProfileM& assignReusing(const ProfileM& source);
    // What an extruded object's copy asks of the target scene's layer-cycling profile.
    ProfileM& copyProfilesTo(const ProfileM& source) { return assign(source); }

    void addProfile(Profile* profile);
    void addProfileName(const char* name);
    void clearProfiles();
    int32_t profileCount() const { return names_.count(); }
    const char* profileName(int32_t i) const { return names_[i].name(); }

    int32_t setStartFrame(int32_t f);
    void setChangeCounter(int32_t n);
    void setRandomSeed(int32_t s);
    void setShowBeforeStart(int32_t on) { showBeforeStart_ = on; }
    void setCycleOption(int32_t option) { cycleOption_ = option; }
    int32_t startFrame() const { return startFrame_; }
    int32_t changeCounter() const { return changeCounter_; }
    int32_t randomSeed() const { return randomSeed_; }
    int32_t showBeforeStart() const { return showBeforeStart_; }
    int32_t cycleOption() const { return cycleOption_; }
    int32_t lastIndex() const { return lastIndex_; }

    int32_t indexAtCurrentFrame();
    Profile* currentProfile();
    const char* currentFileName();
    void setCurrentFileName(const char* text);

    // The random order's entry for a frame, drawing further blocks when the frame lies past the table's end; -1
    // when there is none.
    int32_t randomEntry(int32_t frame);
    const Array<int32_t>& randomTable() const { return randomTable_; }

    static const char* cycleOptionName(int32_t option);
    // 0 for a word that is none of the eight names.
    static int32_t cycleOptionFromName(const char* name);

private:
    void declareKeywords();
    void copySettings(const ProfileM& source);
    // The listed profile a name stands for, or null (unresolved, not a profile, or itself layer-cycling).
    Profile* resolve(const NameRef& name) const;
    bool appendRandomBlock();
    void rebuildFrom(const ProfileM& source, bool reuse);

    Array<NameRef> names_{0, 10};
    Array<int32_t> randomTable_{0, 10};
    uint32_t randomState_ = 0; // the generator after the last block drawn
    int32_t showBeforeStart_ = 1;
    int32_t startFrame_ = 0;
    int32_t changeCounter_ = 1;
    int32_t cycleOption_ = kLoop;
    int32_t randomSeed_ = 1;
    int32_t lastIndex_ = -1;
};

} // namespace qx
