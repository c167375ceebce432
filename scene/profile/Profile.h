// Profile: the 2D shape an extruded object is built from, a scene member of kind 8. The face profile gives the
// outline that is capped and extruded; the edge profiles of an object style give the cross-section swept along it.
//
// Everything that builds from a profile asks it through one contract: a change stamp and a cached outline set.
//
//   uint32_t stamp = 0;
//   const PolyMesh2* outlines = profile.getOutlines(flatness, crease, &stamp);   // null: no outlines
//   ... later: rebuild when profile.stamp() differs from the stamp kept.
//
// Raising a stamp skips 0, so 0 always means "never built".
#pragma once

#include "scene/math/Box2.h"
#include "scene/member/SceneMember.h"
#include "scene/mesh/PolyMesh2.h"
#include "scene/profile/InputProfile2.h"

#include <cstdint>

namespace qx {

class SceneInterface;

// The outline set a profile keeps as its cache.
class ProfileOutline : public PolyMesh2 {};

class Profile : public SceneMember {
public:
    Profile(SceneInterface* owner, const char* name);
    // A copy under a new name in the owner; the class copies its own fields.
    Profile(SceneInterface* owner, const char* name, const Profile& source);
    // A copy into another owner with a copy mode 0 .. 5.
    Profile(SceneInterface* owner, const Profile& source, CopyMode mode);

    int32_t kindId() const override { return kProfile; }

    virtual uint32_t stamp() = 0;
    // Raises the change stamp, so that the next getOutlines rebuilds and every consumer sees a new stamp.
    virtual void touch() = 0;
    virtual InputProfile2* sourceCurves() = 0;
    // The outline set, rebuilt when needed, and through stampOut (when given) the stamp that belongs to it; null
    // when the outlines cannot be built.
    virtual const PolyMesh2* getOutlines(double flatness, double creaseDegrees, uint32_t* stampOut) = 0;
    // The box of all cached outline polygons; empty when there are none.
    virtual Box2 bounds() = 0;

    // Whether objects made from the profile get front and back caps: the artwork reader clears it for profiles of
    // stroked paths only. Every new profile and every copy starts filled.
    bool isFilled() const { return filled_ != 0; }
    void setFilled(bool on) { filled_ = on ? 1 : 0; }

    // The same operations under the names the mesh build uses.
    void invalidate() { touch(); }
    InputProfile2* inputProfile() { return sourceCurves(); }
    const PolyMesh2* getCurves(double flatness, double creaseDegrees, uint32_t* stampOut) {
        return getOutlines(flatness, creaseDegrees, stampOut);
    }

private:
    uint8_t filled_ = 1;
};

// The outline cache of a curve-based profile: the outline set with the stamp and flatness it was built with.
struct OutlineCache {
    ProfileOutline outlines;
    uint32_t cachedStamp = 0; // 0: invalid
    double flatness = 0;

    // The common rule: a cache built for the current stamp and the same flatness is returned as it is (the crease
    // is not part of the test); otherwise the curves are flattened anew, every polygon measured, the change stamp
    // raised and recorded. Null when flattening fails, which leaves the cache invalid.
    const PolyMesh2* get(const InputProfile2& curves, double flatness, double creaseDegrees, uint32_t& changeStamp,
                         uint32_t* stampOut);
    Box2 bounds() const;
};

// The box of every polygon of an outline set.
Box2 outlineBounds(const PolyMesh2& outlines);

} // namespace qx
