// ObjectXStyle: how an extruded object is capped and bevelled. Which of its four parts are built, the edge profiles
// swept along the outside loops and the hole loops, how materials are spread over the edges, the six material slots,
// the depth and a few shaping values. Objects name their style by name; many objects may share one.
//
//   ObjectXStyle* style = new ObjectXStyle(&scene, "gold", 15);   // every part
//   style->setPerimProfile("Bevel, Medium");                        // may name a profile made later
//   style->setMaterial(1, "chrome");
//   if (style->counter(1) != builtEdgeCounter) ... rebuild the edge sweeps
//
// Two rules run through every setter. Tracking: while a track flag is on, the hole side (profile, material intervals,
// x scale) follows the perimeter side, and setting a flag either way copies the perimeter side over. Change
// counters: capsCounter (counter 0) is raised when the front and back faces of objects with this style must be
// rebuilt, edgeCounter (counter 1) when their edge sweeps must; which setter raises which is part of what objects
// rely on, so each setter raises exactly what it changes for the parts that are on.
#pragma once

#include "scene/core/Array.h"
#include "scene/core/Registry.h"
#include "scene/member/MemberClassTable.h"
#include "scene/member/SceneMember.h"
#include "scene/profile/ProfileProperty.h"

#include <cstdint>

namespace qx {

class MaterialX;
class PolyMesh2;
class Profile;

class ObjectXStyle : public SceneMember {
public:
    enum PartBits : uint16_t { kFrontPart = 1, kBackPart = 2, kPerimPart = 4, kHolePart = 8, kAllParts = 15 };
    enum MitreMethod : int32_t { kFastMitre = 0, kComplexMitre = 1 };
    enum CounterIndex : int32_t { kCapsCounter = 0, kEdgeCounter = 1 };
    static constexpr int32_t kMaterialSlots = 6;

    // A new style with the defaults; every creator gives partMask 15.
    ObjectXStyle(SceneInterface* owner, const char* name, int32_t partMask);
    // A copy under a new name: in the source's own scene it names the same profiles and materials. A source from
    // another scene (a bin's swatch) may go first, so there the copy names them in its own scene's table, reusing
    // the members of those names and copying in the ones its scene lacks.
    ObjectXStyle(SceneInterface* owner, const char* name, const ObjectXStyle& source);
    // The copy into another scene with a copy mode 0 .. 5, bringing the profiles and materials it names along
    // (scene/member/SceneCopy.h gives the modes).
    ObjectXStyle(SceneInterface* owner, const ObjectXStyle& source, CopyMode mode);
    ~ObjectXStyle() override = default;

    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override { return classKeywordTable(); }
    const char* className() const override { return "ObjectXStyle"; }
    int32_t kindId() const override { return kObjectStyle; }
    void markChanged() override;
    static Registry& classKeywordTable();

    // Editing. Each raises the counters its change needs (see the file comment).
    void setPart(int32_t on, uint16_t bits);
    void setMitreMethod(int32_t method);
    void setFrontFaceOffset(double v);
    void setSpikeAngle(double v);
    void setPullBackDistance(double v);
    void setPerimXScale(double v);
    void setHoleXScale(double v);
    void setDepth(double v);
    // A name no member holds yet is kept and resolves once such a member is made.
    void setPerimProfile(const char* name);
    void setHoleProfile(const char* name);
    void setFrontMtlidx(int32_t slot);
    void setBackMtlidx(int32_t slot);
    // Slots outside 0 .. 5 are ignored.
    void setMaterial(int32_t slot, const char* name);
    // A negative id sets every curve of the profile; the list is copied.
    void setPerimIntervals(int32_t id, const Array<MtlInterval>& list);
    void setHoleIntervals(int32_t id, const Array<MtlInterval>& list);
    void setTrackProfile(uint8_t on);
    void setTrackProperties(uint8_t on);
    void setTrackXScale(uint8_t on);
    // Adds the interval sets a newly set profile's curves lack.
    void syncPerimPropertySets();
    void syncHolePropertySets();
    // Factory values; the profile names and their cached stamps stay.
    void resetDefaults();
    // Every slot names "defaultMtl" again.
    void resetMaterials();
    // The same, as objects ask it of their style.
    void resolveMaterials();
    // Fetches the outlines of the profiles whose stamps moved since this style last fetched them.
    void refreshProfiles(double flatness, double creaseDegrees);
    // The flattened edge profiles, null without a profile; a profile that changed since raises edgeCounter.
    const PolyMesh2* perimCurves(double flatness, double creaseDegrees);
    const PolyMesh2* holeCurves(double flatness, double creaseDegrees);

    // Profiles and materials as they resolve now; a name held by a member of another kind resolves to none.
    Profile* perimProfile() const;
    Profile* holeProfile() const;
    const NameRef& perimRef() const { return perim_; }
    const NameRef& holeRef() const { return hole_; }
    MtlIntervalSet* perimProperty(int32_t id);
    MtlIntervalSet* holeProperty(int32_t id);
    const ProfileProperty& perimProperties() const { return perimProperties_; }
    const ProfileProperty& holeProperties() const { return holeProperties_; }
    int32_t materialCount() const { return materials_.count(); }
    const NameRef* materialRef(int32_t slot) const;
    MaterialX* material(int32_t slot) const;
    const Array<NameRef>& materialNames() const { return materials_; }

    int32_t frontMtlidx() const { return frontMtlidx_; }
    int32_t backMtlidx() const { return backMtlidx_; }
    int32_t mitreMethod() const { return mitreMethod_; }
    int32_t partMask() const { return static_cast<int16_t>(partMask_); }
    double spikeAngle() const { return spikeAngle_; }
    double pullBackDistance() const { return pullBackDistance_; }
    double frontFaceOffset() const { return frontFaceOffset_; }
    double perimXScale() const { return perimXScale_; }
    double holeXScale() const { return holeXScale_; }
    double depth() const { return depth_; }
    uint8_t trackProfile() const { return trackProfile_; }
    uint8_t trackProperties() const { return trackProperties_; }
    uint8_t trackXScale() const { return trackXScale_; }
    uint32_t perimStamp() const { return perimStamp_; }
    uint32_t holeStamp() const { return holeStamp_; }

    // capsCounter for 0, edgeCounter for 1 (0 for any other index).
    uint32_t counter(int32_t i) const { return i == 0 || i == 1 ? counters_[i] : 0; }
    uint32_t changeCounter(int32_t i) const { return counter(i); }
    // Raises counter i (0 or 1) so that objects with this style rebuild that part.
    void bumpCounter(int32_t i);

    // 1 when the two styles agree in the aspect: 0 perimeter profile, 1 hole profile in force, 2 perimeter
    // intervals, 3 hole intervals in force, 4 the six materials; any other aspect (or no other style) 0.
    int32_t sameAs(int32_t aspect, const ObjectXStyle* other) const;

    // Takes over the source's settings, profiles and materials in place (the name stays): assign overwrites or copies
    // what the source names, assignReusing reuses members of the same name and copies only the missing ones.
    void assign(const ObjectXStyle& source);
    void assignReusing(const ObjectXStyle& source);
    void copyProfilesTo(const ObjectXStyle& source) { assign(source); }

    // The style a handle names, or null (nothing, or a member of another class).
    static ObjectXStyle* resolve(const NameRef& name);

private:
    friend struct ObjectXStyleBlocks;
    void declareKeywords();
    void copySettings(const ObjectXStyle& source);
    void fillDefaultMaterials();
    void raise(int32_t i) { bumpCounter(i); }
    bool partOn(uint16_t bits) const { return (partMask_ & bits) != 0; }
    void setIntervals(ProfileProperty& property, Profile* profile, int32_t id, const Array<MtlInterval>& list);
    // What the copy operations share: the profile and material handles carried into this style's scene.
    NameRef carryProfile(const NameRef& from, CopyMode mode, bool sameScene, const NameRef& unresolved);
    NameRef carryMaterial(const NameRef& from, CopyMode mode, bool sameScene);
    void assignWithMode(const ObjectXStyle& source, CopyMode mode);
    // Moves the handles this style took from a style of another scene into its own scene's table.
    void nameInOwnScene();

    NameRef perim_;
    NameRef hole_;
    int32_t frontMtlidx_ = 0;
    int32_t backMtlidx_ = 0;
    ProfileProperty perimProperties_;
    ProfileProperty holeProperties_;
    Array<NameRef> materials_{0, 10};
    uint16_t partMask_ = kAllParts;
    int32_t mitreMethod_ = kFastMitre;
    double spikeAngle_ = 0;
    double pullBackDistance_ = 0.1;
    double frontFaceOffset_ = 0;
    double perimXScale_ = 1;
    double holeXScale_ = 1;
    double depth_ = 30;
    uint8_t trackProfile_ = 1;
    uint8_t trackProperties_ = 1;
    uint8_t trackXScale_ = 1;
    uint32_t counters_[2] = {1, 1};
    uint32_t perimStamp_ = 0;
    uint32_t holeStamp_ = 0;
};

// The member-class table entry of styles: made by "begin" with every part, copied and assigned by mode.
MemberClass objectStyleMemberClass();

} // namespace qx
